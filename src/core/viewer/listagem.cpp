/*
 * Lays out the viewer's data table as fixed-width text: a header block from the media's catalogue,
 * a title row, one row per record with columns joined by "|", and the field hints. Colunas decides
 * which fields appear and how wide each is. Both the title row (RetornaComprimentoColunasTitulos)
 * and the value rows (ColunasDeValores) are built from that same list, so titles and values line
 * up. The title row is kept in v.slTitulos and its length in v.Complin sizes the rulers.
 * FormataComoTexto instead lays out the current record as one labelled line per field.
 */
#include "viewer/listagem.h"

#include "base/interacao.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "viewer/visualizador.h"

#include <pugixml.hpp>

#include <algorithm>
#include <vector>

namespace brenvo {

namespace {

// campo is the field's index in the table, largura its width in characters, and tipo chooses how a
// value is formatted and padded.
struct ColunaListagem {
    int campo;
    int largura;
    TipoCampo tipo;
};

// The listing's columns: the visible fields, each as wide as its title or its display width.
std::vector<ColunaListagem> Colunas(const EstadoVisualizador& v, const Tabela& t) {
    std::vector<ColunaListagem> r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (!c.visivel) continue;
        // With structural titles, name "NR_DOC" (6) and display width 10 give max(6,10)+1 = 11.
        // With labels, "Valor total do item" (19) and width 10 give max(19,11) = 19, so a label as
        // long as the column gets no extra space.
        const int largura = v.CamposEstruturais == kTitulosEstruturais
                                ? std::max<int>(c.Nome().size(), c.LarguraExibicao()) + 1
                                : std::max<int>(c.RotuloExibicao().size(), c.LarguraExibicao() + 1);
        r.push_back({i, largura, c.Tipo()});
    }
    return r;
}

QString TituloColuna(const EstadoVisualizador& v, const Campo& c) {
    return v.CamposEstruturais == kTitulosEstruturais ? c.Nome() : c.RotuloExibicao();
}

QString ColunasDeValores(const Tabela& t, const std::vector<ColunaListagem>& colunas, int posicao) {
    QString linha;
    for (std::size_t k = 0; k < colunas.size(); ++k) {
        const ColunaListagem& c = colunas[k];
        if (k > 0) linha += QLatin1Char('|');
        // An invalid date or date-time variant gives an empty text, padded to the column like any
        // value.
        const QVariant valor = t.ValorEm(posicao, c.campo);
        switch (c.tipo) {
        case TipoCampo::Data:
            linha += PadC(valor.isValid() ? FormataData(valor.toDate()) : QString(), c.largura);
            break;
        case TipoCampo::DataHora:
            linha += PadC(valor.isValid() ? FormataDataHora(valor.toDateTime()) : QString(), c.largura);
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::Decimal:
            // Numbers use the table's display text, so their formatting follows the field's
            // display settings.
            linha += PadR(t.TextoExibicaoEm(posicao, c.campo), c.largura);
            break;
        case TipoCampo::Texto:
            linha += PadL(t.TextoEm(posicao, c.campo), c.largura);
            break;
        }
    }
    return linha;
}

QString LinhaRotulo(const QString& rotulo, const QString& valor) {
    // The label is padded with dots to 30 characters before ": " and the value.
    return PadLeft(rotulo, 30, QLatin1Char('.')) + QStringLiteral(": ") + valor;
}

} // namespace

int RetornaComprimentoColunasTitulos(EstadoVisualizador& v, const Tabela& DataSet) {
    // The list is cleared so that it holds only this row, at index 0, which GeraVisaoTextoDados
    // reads.
    v.slTitulos.clear();
    QString linha;
    const std::vector<ColunaListagem> colunas = Colunas(v, DataSet);
    for (std::size_t k = 0; k < colunas.size(); ++k) {
        const ColunaListagem& c = colunas[k];
        if (k > 0) linha += QLatin1Char('|');
        const Campo& campo = DataSet.CampoDef(c.campo);
        // Numeric titles are aligned right, the others left, matching the alignment of the values
        // below them.
        linha += Pad(TituloColuna(v, campo), c.largura,
                     campo.Numerico() ? Alinhamento::Direita : Alinhamento::Esquerda);
    }
    v.slTitulos << linha;
    // The length includes the separators: columns of 11 and 19 give 11+1+19 = 31.
    return linha.size();
}

QString RetornaColunasDeValores(const EstadoVisualizador& v, const Tabela& DataSet, int posicao) {
    try {
        // A negative position means the table's current record; if there is none either, the
        // answer is "Erro", the same as for any exception.
        if (posicao < 0) posicao = DataSet.Posicao();
        if (posicao < 0) return QStringLiteral("Erro");
        return ColunasDeValores(DataSet, Colunas(v, DataSet), posicao);
    } catch (const std::exception&) {
        return QStringLiteral("Erro");
    }
}

void GeraVisaoTextoDados(Sistema& s, EstadoVisualizador& v, const pugi::xml_document& DocXml) {
    try {
        // If the header cannot be read now, the catalogue from the earlier load is kept.
        v.CatalogoXmlMidia = RetornaCatalogoXml(DocXml);
    } catch (const ErroCatalogoXml&) {
        // The load read the same header a moment ago; what it read stands.
    }
    const TCatalogoXml& c = v.CatalogoXmlMidia;
    Tabela& dados = v.cdsDadosTempo;
    // A closed table gives Complin 0, so the rulers below are empty lines.
    v.Complin = dados.Aberta() ? RetornaComprimentoColunasTitulos(v, dados) : 0;
    s.ui.Status(QStringLiteral("Carregando dados para visualização em formato texto..."));

    QStringList& l = v.linhasTexto;
    l.clear();
    l << QStringLiteral("VISUALIZAÇÃO PARA SIMPLES CONFERÊNCIA");
    l << LinhaRotulo(QStringLiteral("Arquivo XML de origem"), c.NM_ARQUIVO);
    l << LinhaRotulo(QStringLiteral("Arquivo XML gerado em"), c.DT_GERACAO_XML);
    // With no protocol number, a single "not transmitted" line replaces the three transmission
    // lines.
    if (c.NR_PROTOCOLO.trimmed().isEmpty()) {
        l << LinhaRotulo(QStringLiteral("Status VEX"), QStringLiteral("Arquivo não transmitido"));
    } else {
        l << LinhaRotulo(QStringLiteral("Data transmissão"), c.DT_PROTOCOLO);
        l << LinhaRotulo(QStringLiteral("Hora transmissão"), c.HR_PROTOCOLO);
        l << LinhaRotulo(QStringLiteral("Número protocolo"), c.NR_PROTOCOLO);
    }
    l << LinhaRotulo(QStringLiteral("Segmento"), c.DS_SEGMENTO);
    l << LinhaRotulo(QStringLiteral("Período referência"), c.DT_INICIAL + QStringLiteral(" a ") + c.DT_FINAL);
    l << LinhaRotulo(QStringLiteral("Declarante"), c.NM_DECLARANTE);
    l << LinhaRotulo(QStringLiteral("CNPJ"), c.CD_CNPJ);
    l << LinhaRotulo(QStringLiteral("Inscrição Estadual"), c.CD_IE);
    l << LinhaRotulo(QStringLiteral("Email"), c.DS_EMAIL);

    const QString regua = QString(v.Complin, QLatin1Char('='));
    // value(0) gives an empty line when no title row is held.
    l << regua << v.slTitulos.value(0) << regua;
    if (dados.Aberta()) {
        // The columns are computed once for all rows rather than once per record.
        const std::vector<ColunaListagem> colunas = Colunas(v, dados);
        const int n = dados.QuantidadeRegistros();
        for (int p = 0; p < n; ++p) {
            l << ColunasDeValores(dados, colunas, p);
            s.ui.Progresso(p + 1, n);
            // Events are let through during a long listing so the window keeps answering while it
            // fills.
            s.ui.ProcessaEventosSeDevido();
        }
    }
    l << regua;
    const QString nomenclatura =
        QStringLiteral("Nomenclatura utilizada para o tipo de informação: ") + c.DS_SEGMENTO;
    l << nomenclatura << QString(nomenclatura.size(), QLatin1Char('-'));

    Tabela& hints = s.dados->cdsHints;
    // An empty hint table gives an explanatory line; otherwise each visible field with a hint gets
    // one line.
    if (hints.Vazia()) {
        l << QString(v.Complin, QLatin1Char('-'));
        l << QStringLiteral("Arquivo sem informações de apuração. Mais informações no contexto de dados do "
                            "arquivo xml da aba <Formato Xml>");
    } else if (dados.Aberta()) {
        for (int i = 0; i < dados.QuantidadeCampos(); ++i) {
            const Campo& campo = dados.CampoDef(i);
            if (!campo.visivel) continue;
            if (!hints.Localiza(QStringLiteral("NM_CAMPO"), {campo.Nome()})) continue;
            const QString texto =
                v.CamposEstruturais == kTitulosEstruturais
                    ? campo.Nome() + QStringLiteral(" (") + campo.RotuloExibicao() + QLatin1Char(')')
                    : campo.RotuloExibicao() + QStringLiteral(" (") + campo.Nome() + QLatin1Char(')');
            l << PadLeft(texto, 50, QLatin1Char('.')) + QStringLiteral(": ") +
                     hints.Texto(QStringLiteral("DS_HINT"));
        }
    }

    // Each open table of the viewer is put back on its first record before the text page is shown.
    for (Tabela* t : {&v.cdsProdutoresTempo, &v.cdsNotasFiscaisTempo, &dados})
        if (t->Aberta()) t->Primeiro();
    s.ui.Progresso(0, 0);
    v.pagina = PaginaVisualizador::Texto;
    s.ui.Status(QStringLiteral("   Texto   "));
    s.ui.Status(QStringLiteral("Reposicionando cursor..."));
    // muitoGrande only chooses the final status text; the listing itself is the same.
    s.ui.Status(v.muitoGrande
                    ? QStringLiteral("Concluído. Caso esta tela se mostre aparentemente travada, aguarde "
                                     "alguns instantes e teste a funcionalidade desejada como próximo "
                                     "passo desta sessão")
                    : QStringLiteral("Carga de dados para visualização concluída"));
}

// Values come from the table's current record; dates and date-times not after 1 January 1900 are
// left blank.
QString FormataComoTexto(const Tabela& t) {
    QStringList l;
    l << PadL(QStringLiteral("T Í T U L O"), 35) + QStringLiteral("  C O N T E Ú D O");
    l << QString(120, QLatin1Char('-'));
    const QDate limite(1900, 1, 1);
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (!c.visivel) continue;
        QString valor;
        switch (c.Tipo()) {
        case TipoCampo::Texto:
            valor = t.Texto(i);
            break;
        case TipoCampo::Inteiro:
            // Integers and decimals are both formatted with the same "#,##0" pattern.
            valor = FormataNumero(static_cast<double>(t.Inteiro(i)), QStringLiteral("#,##0"));
            break;
        case TipoCampo::Decimal:
            valor = FormataNumero(t.Decimal(i), QStringLiteral("#,##0"));
            break;
        case TipoCampo::Data:
            if (t.Data(i).isValid() && t.Data(i) > limite) valor = FormataData(t.Data(i));
            break;
        case TipoCampo::DataHora:
            if (t.DataHora(i).isValid() && t.DataHora(i).date() > limite)
                valor = t.DataHora(i).toString(QStringLiteral("dd/MM/yyyy - hh:mm:ss"));
            break;
        }
        l << PadLeft(c.RotuloExibicao(), 35, QLatin1Char('.')) + QStringLiteral(": ") + valor;
    }
    return l.join(QLatin1Char('\n'));
}

} // namespace brenvo
