/*
 * Implements the scripted user: every shown text, question, input box, file dialog, status and
 * address is appended to eventos, and answers are popped from the front of their queues, in the
 * order the test queued them. An empty queue records a gtest failure and falls back to No or
 * Cancel. Answers still queued fail the test when VerificaRespostasUsadas runs, whether called by
 * the test or by the destructor.
 */
#include "interacao_roteirizada.h"

#include <gtest/gtest.h>

namespace brenvo::teste {

namespace {

std::string Texto(const QString& s) {
    return s.toStdString();
}

// Reports an unscripted dialog as a non-fatal gtest failure, naming the dialog kind, its title and
// its text, so the test keeps running.
void FalhaSemRoteiro(const char* caixa, const QString& titulo, const QString& texto) {
    ADD_FAILURE() << caixa << " sem resposta roteirizada: \"" << Texto(titulo) << "\": \"" << Texto(texto)
                  << "\"";
}

// Shows a queued text answer in quotes, or <cancelar> for nullopt.
QString Descreve(const std::optional<QString>& r) {
    return r ? QStringLiteral("\"") + *r + QStringLiteral("\"") : QStringLiteral("<cancelar>");
}

} // namespace

InteracaoRoteirizada::~InteracaoRoteirizada() {
    VerificaRespostasUsadas();
}

void InteracaoRoteirizada::VerificaRespostasUsadas() {
    for (bool r : respostas)
        ADD_FAILURE() << "resposta roteirizada não usada (Pergunta): " << (r ? "Sim" : "Não");
    for (const auto& r : textos)
        ADD_FAILURE() << "resposta roteirizada não usada (PedeTexto): " << Texto(Descreve(r));
    for (const auto& r : arquivos)
        ADD_FAILURE() << "resposta roteirizada não usada (EscolheArquivo): " << Texto(Descreve(r));
    // Emptied so a later call, such as the destructor's, does not report the same answers twice.
    respostas.clear();
    textos.clear();
    arquivos.clear();
}

void InteracaoRoteirizada::Mensagem(const QString& texto, const QString& titulo, Icone) {
    eventos.push_back({Evento::Mensagem, titulo, texto});
}

bool InteracaoRoteirizada::Pergunta(const QString& titulo, const QString& texto) {
    eventos.push_back({Evento::Pergunta, titulo, texto});
    // respostaSempre answers only once the queue is empty; queued answers still come first.
    if (respostas.empty()) {
        if (respostaSempre) return *respostaSempre;
        FalhaSemRoteiro("Pergunta", titulo, texto);
        return false;
    }
    const bool r = respostas.front();
    respostas.pop_front();
    return r;
}

bool InteracaoRoteirizada::PedeTexto(const QString& titulo, const QString& rotulo, QString& valor) {
    eventos.push_back(
        {Evento::PedeTexto, titulo, rotulo + QStringLiteral(" [") + valor + QStringLiteral("]")});
    if (textos.empty()) {
        FalhaSemRoteiro("PedeTexto", titulo, rotulo + QStringLiteral(" [") + valor + QStringLiteral("]"));
        return false;
    }
    const auto r = textos.front();
    textos.pop_front();
    // A queued nullopt is Cancel: valor is left as it was.
    if (!r) return false;
    valor = *r;
    return true;
}

void InteracaoRoteirizada::MostraTexto(const QString& titulo, const QString& texto) {
    eventos.push_back({Evento::MostraTexto, titulo, texto});
}

void InteracaoRoteirizada::Status(const QString& texto) {
    eventos.push_back({Evento::Status, QString(), texto});
}

void InteracaoRoteirizada::Progresso(qint64 posicao, qint64 maximo) {
    progressoPosicao = posicao;
    progressoMaximo = maximo;
    if (aoProgresso) aoProgresso(posicao);
}

bool InteracaoRoteirizada::EscapePressionado() {
    ++chamadasEscape;
    // Example: escapeApos = 2 gives false on calls 1 and 2 and true from call 3 on; 0 gives true
    // at once.
    return escapeApos >= 0 && chamadasEscape > escapeApos;
}

bool InteracaoRoteirizada::EscolheArquivo(bool, const QString& titulo, const QString&, QString& caminho) {
    eventos.push_back({Evento::Arquivo, titulo, caminho});
    if (arquivos.empty()) {
        FalhaSemRoteiro("EscolheArquivo", titulo, caminho);
        return false;
    }
    const auto r = arquivos.front();
    arquivos.pop_front();
    if (!r) return false;
    caminho = *r;
    return true;
}

bool InteracaoRoteirizada::AbreEndereco(const QString& endereco) {
    eventos.push_back({Evento::Endereco, QString(), endereco});
    return abreEnderecos;
}

QStringList InteracaoRoteirizada::Textos(Evento::Tipo tipo) const {
    QStringList r;
    for (const auto& e : eventos)
        if (e.tipo == tipo) r << e.texto;
    return r;
}

// Walks the events backwards, so the newest status wins; empty text when none was recorded.
QString InteracaoRoteirizada::UltimoStatus() const {
    for (auto it = eventos.rbegin(); it != eventos.rend(); ++it)
        if (it->tipo == Evento::Status) return it->texto;
    return QString();
}

} // namespace brenvo::teste
