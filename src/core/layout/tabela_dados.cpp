#include "layout/tabela_dados.h"

#include "sistema/sistema.h"
#include "util/erro_conversao.h"
#include "util/formatos.h"

#include <QSet>

#include <optional>
#include <vector>

namespace brenvo {

namespace {

const QString kMsgSemCatalogo = QStringLiteral("Não foi possível resolver o download do arquivo de laiaute!");
const QString kNomeIndice = QStringLiteral("indexChave");
QString MensagemCatalogoMalFormado(const QString& motivo) {
    return QStringLiteral("Erro: ") + motivo + QStringLiteral("Tente novamente!") + QStringLiteral("\n\n") +
           QStringLiteral("Se persistir o problema favor comunicar ao responsável pelo email <a definir>");
}

// One column to be created, with every number already read, so that a bad catalogue stops the
// rebuild before the table loses anything.
struct Coluna {
    const DescritorCampo* campo;
    QString nome;
    TipoCampo tipo;
    int tamanho;
    std::optional<int> largura;
};

std::optional<TipoCampo> TipoDaColuna(const QString& tipo) {
    // "C", "N" or "CN": any non-empty text contained in "CN".
    if (!tipo.isEmpty() && QStringLiteral("CN").contains(tipo)) return TipoCampo::Texto;
    if (tipo == QLatin1String("F")) return TipoCampo::Decimal;
    if (tipo == QLatin1String("I")) return TipoCampo::Inteiro;
    if (tipo == QLatin1String("D")) return TipoCampo::Data;
    if (tipo == QLatin1String("DH")) return TipoCampo::DataHora;
    return std::nullopt;
}

int TamanhoDaColuna(const DescritorCampo& d) {
    // "0-N" allows any length: the column has no limit.
    if (d.tamanhosPossiveis == QLatin1String("0-N")) return 0;
    return RetornaTamanhoCampo(d);
}

std::optional<int> LarguraDaColuna(const DescritorCampo& d) {
    if (d.displayWith.isEmpty()) return std::nullopt;
    bool ok = false;
    const int v = LeInteiro(d.displayWith, &ok);
    if (!ok)
        throw ErroConversao::Inteiro(d.displayWith,
                                     QStringLiteral("displayWith do campo %1 do leiaute").arg(d.nome));
    return v;
}

// The columns of the field structure, in order. A field element whose column name repeats an earlier
// one is left out: the first element of a name counts, as everywhere in the catalogue.
std::vector<Coluna> PlanejaColunas(const std::vector<DescritorCampo>& estrutura) {
    std::vector<Coluna> colunas;
    QSet<QString> nomes;
    for (const DescritorCampo& d : estrutura) {
        const auto tipo = TipoDaColuna(d.tipo);
        const QString nome = d.NomeColuna();
        if (!tipo || nome.isEmpty() || nomes.contains(nome)) continue;
        nomes.insert(nome);
        colunas.push_back({&d, nome, *tipo, TamanhoDaColuna(d), LarguraDaColuna(d)});
    }
    return colunas;
}

// Closed, no active index, no filter, no columns.
void Reinicia(Tabela& t) {
    t.Fecha();
    t.DefineIndiceAtivo(QString());
    t.DefineFiltrada(false);
    t.DefineFiltro(QString());
    t.LimpaCampos();
}

void AplicaPropriedades(Campo& c, const DescritorCampo& d, std::optional<int> largura) {
    c.rotulo = d.descCampo;
    c.somenteLeitura = d.somenteLeitura == QLatin1String("S");
    c.visivel = d.campoInvisivel != QLatin1String("S");
    if (largura) c.larguraExibicao = *largura;
    c.formatoExibicao.clear();
    c.formatoEdicao.clear();
    c.mascaraEdicao.clear();
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        c.mascaraEdicao = d.mascaraEdit;
        break;
    case TipoCampo::Inteiro:
        c.formatoExibicao = QStringLiteral("#,###,##0");
        c.formatoEdicao = QStringLiteral("0");
        break;
    case TipoCampo::Decimal:
        c.formatoExibicao = QStringLiteral("#,###,##0.00");
        c.formatoEdicao = QStringLiteral("0.00####");
        break;
    case TipoCampo::Data:
        c.formatoExibicao = QStringLiteral("dd/mm/yyyy");
        c.mascaraEdicao = QStringLiteral("!99/99/9999;1;_");
        break;
    case TipoCampo::DataHora:
        // Shown and edited in the table's own "dd/mm/yyyy hh:mm:ss".
        break;
    }
}

void AcrescentaHint(Tabela& hints, const QString& nome, const QString& hint) {
    if (hint.isEmpty()) return;
    if (hints.Localiza(QStringLiteral("NM_CAMPO"), {nome})) return;
    hints.Anexa();
    hints.DefineTexto(QStringLiteral("NM_CAMPO"), nome);
    hints.DefineTexto(QStringLiteral("DS_HINT"), hint);
    hints.Grava();
}

// The selected segment's keys, and the table's only index on CampoIndex.
void DefineChaves(Sistema& s, Tabela& t) {
    Leiautes& l = s.leiautes;
    l.LeChavesDoSegmento(s.SegmentoSelecionado.Codigo);
    t.LimpaIndices();
    if (l.CampoIndex.trimmed().isEmpty()) return;
    DefinicaoIndice indice;
    indice.nome = kNomeIndice;
    indice.campos = l.CampoIndex;
    t.AdicionaIndice(indice);
    t.DefineIndiceAtivo(kNomeIndice);
}

// Why the loaded catalogue has no structure to build from; empty when it has one.
QString FaltaNaEstrutura(const Leiautes& l, const std::vector<Coluna>* colunas) {
    const LeiauteSegmento* seg = l.SegmentoDoCodigo(kSegmentoEstrutura);
    if (!seg) return QStringLiteral("leiaute sem o elemento segmento_01.\n");
    if (!seg->temEstruturaTabela)
        return QStringLiteral("leiaute sem o elemento segmento_01/estruturaTabela.\n");
    if (colunas && colunas->empty())
        return QStringLiteral("leiaute sem campos de tipo conhecido em segmento_01/estruturaTabela.\n");
    return QString();
}

} // namespace

void PreparaDataSetDados(Sistema& s) {
    Tabela& t = s.dados->cdsDados;
    Leiautes& l = s.leiautes;
    t.DefineSomenteLeitura(false);
    CongelamentoTabela congela(t);

    l.Segmentos.GaranteSelecaoPadrao();

    if (!l.Carregado()) {
        Reinicia(t);
        s.ui.Mensagem(kMsgSemCatalogo);
        DefineChaves(s, t);
        return;
    }

    QString falta = FaltaNaEstrutura(l, nullptr);
    std::vector<Coluna> colunas;
    if (falta.isEmpty()) {
        colunas = PlanejaColunas(l.NodeEstru()); // may throw ErroConversao: nothing touched yet
        falta = FaltaNaEstrutura(l, &colunas);
    }
    if (!falta.isEmpty()) {
        Reinicia(t);
        s.ui.Mensagem(MensagemCatalogoMalFormado(falta));
        s.ui.Status(QString());
        DefineChaves(s, t);
        return;
    }

    Reinicia(t);
    for (const Coluna& c : colunas)
        t.AdicionaCampo(c.nome, c.tipo, c.tamanho);
    t.Abre();

    Tabela& hints = s.dados->cdsHints;
    if (!hints.Aberta()) hints.Abre();
    hints.Esvazia();
    for (const Coluna& c : colunas) {
        AplicaPropriedades(t.EditaCampo(c.nome), *c.campo, c.largura);
        AcrescentaHint(hints, c.nome, c.campo->hint);
    }

    DefineChaves(s, t);
}

void FinalizaColunasDados(Sistema& s) {
    Tabela& t = s.dados->cdsDados;
    {
        CongelamentoTabela congela(t);
        QSet<QString> vistos;
        for (const DescritorCampo& d : s.leiautes.NodeEstru()) {
            const QString nome = d.NomeColuna();
            if (nome.isEmpty() || vistos.contains(nome)) continue;
            vistos.insert(nome);
            const int i = t.ProcuraCampo(nome);
            if (i < 0 || !t.CampoDef(i).visivel || d.tipoComponente) continue;
            Campo& c = t.EditaCampo(i);
            switch (c.Tipo()) {
            case TipoCampo::Decimal:
                c.formatoEdicao = QStringLiteral("0.00#####");
                break;
            case TipoCampo::Inteiro:
                c.formatoEdicao = QStringLiteral("0");
                break;
            default:
                c.mascaraEdicao = d.mascaraEdit;
                break;
            }
        }
    }
    // The grid of the preparation page and its search box are the desktop's: it binds them itself.
    s.ConsiderarProcedimentoDados = true;
    s.ui.Status(QStringLiteral("Concluído"));
}

} // namespace brenvo
