#include "interacao_roteirizada.h"

namespace brenvo::teste {

void InteracaoRoteirizada::Mensagem(const QString& texto, const QString& titulo, Icone) {
    eventos.push_back({Evento::Mensagem, titulo, texto});
}

bool InteracaoRoteirizada::Pergunta(const QString& titulo, const QString& texto) {
    eventos.push_back({Evento::Pergunta, titulo, texto});
    if (respostas.empty()) return false;
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
}

bool InteracaoRoteirizada::PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) {
    eventos.push_back({Evento::PedeTexto, titulo, rotulo + QStringLiteral(" [") + valor + QStringLiteral("]")});
    if (textos.empty()) return false;
    const auto r = textos.front();
    textos.pop_front();
    if (!r) return false;
    valor = *r;
    return true;
}

void InteracaoRoteirizada::MostraTexto(const QString& titulo, const QString& texto) {
    eventos.push_back({Evento::MostraTexto, titulo, texto});
}

void InteracaoRoteirizada::Status(const QString& texto) { eventos.push_back({Evento::Status, QString(), texto}); }

void InteracaoRoteirizada::Progresso(qint64 posicao, qint64 maximo) {
    progressoPosicao = posicao;
    progressoMaximo = maximo;
}

bool InteracaoRoteirizada::EscapePressionado() {
    ++chamadasEscape;
    return escapeApos >= 0 && chamadasEscape > escapeApos;
}

bool InteracaoRoteirizada::EscolheArquivo(bool, const QString& titulo, const QString&, QString& caminho) {
    eventos.push_back({Evento::Arquivo, titulo, caminho});
    if (arquivos.empty()) return false;
    const auto r = arquivos.front();
    arquivos.pop_front();
    if (!r) return false;
    caminho = *r;
    return true;
}

QStringList InteracaoRoteirizada::Textos(Evento::Tipo tipo) const {
    QStringList r;
    for (const auto& e : eventos)
        if (e.tipo == tipo) r << e.texto;
    return r;
}

QString InteracaoRoteirizada::UltimoStatus() const {
    for (auto it = eventos.rbegin(); it != eventos.rend(); ++it)
        if (it->tipo == Evento::Status) return it->texto;
    return QString();
}

} // namespace brenvo::teste
