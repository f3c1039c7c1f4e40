/*
 * Builds a period's file paths from one shared stem, derives the chosen segment from the
 * selector's items, and records a stage mark when the names are kept. GeraNomesPeriodo reads the
 * mode letter, SegmentoSelecionado, Periodo and the working folders of Sistema, so all of these
 * must be set before it runs, or the paths start at the bare stem.
 */
#include "sistema/nomes_periodo.h"

#include "base/estagios.h"

namespace brenvo {

QString RetornaRadicalNomesPeriodo(const QString& letraModo, const QString& codigoSegmento, const QString& ie,
                                   const QString& dsAnoMes) {
    return QStringLiteral("/BRV_") + letraModo + QLatin1Char('_') + codigoSegmento + QLatin1Char('_') + ie +
           QLatin1Char('_') + dsAnoMes;
}

void GeraNomesPeriodo(Sistema& s, const QString& ieDeclarante) {
    const QString r = RetornaRadicalNomesPeriodo(s.LetraModo(), s.SegmentoSelecionado.Codigo, ieDeclarante,
                                                 s.Periodo.dsAnoMes);
    TParametros& p = s.Parametros;
    // The source and load tables share the saved-files folder and differ only by suffix: a stem S
    // gives S.xml for the sources and S_Carga.xml for the load.
    const QString salvos = s.DirArquivosSalvos + r;
    p.TabelasFontes_xml = salvos + QStringLiteral(".xml");
    p.TabelasFontes_txt = salvos + QStringLiteral(".txt");
    p.TabelasFontes_xlsx = salvos + QStringLiteral(".xlsx");
    p.TabelasCarga_xml = salvos + QStringLiteral("_Carga.xml");
    p.TabelasCarga_txt = salvos + QStringLiteral("_Carga.txt");
    p.TabelasCarga_xlsx = salvos + QStringLiteral("_Carga.xlsx");
    p.TabelaCarga_Produtores_xml = salvos + QStringLiteral("_Carga_Produtores.xml");
    p.TabelaCarga_Dados_xml = salvos + QStringLiteral("_Carga_Dados.xml");
    p.TabelaCarga_NotasFiscais_xml = salvos + QStringLiteral("_Carga_NotasFiscais.xml");
    const QString exemplos = s.DirExemplos + r;
    p.TabelasCargaExemplo_xml = exemplos + QStringLiteral("_Carga_Exemplo.xml");
    p.TabelasCargaExemplo_txt = exemplos + QStringLiteral("_Carga_Exemplo.txt");
    p.TabelasCargaExemplo_xlsx = exemplos + QStringLiteral("_Carga_Exemplo.xlsx");
    // The binary, spreadsheet and XML outputs each go to their own folder under the same stem, so
    // one period's files share a base name.
    p.Arquivo_Bin = s.DirBIN + r + QStringLiteral(".bin");
    p.Arquivo_Xls = s.DirXLS + r + QStringLiteral(".xlsx");
    p.Arquivo_Xml = s.DirXML + r + QStringLiteral(".xml");
}

TSegmento RetornaSegmentoSelecionado(const QStringList& itensSegmento, int indiceSelecionado) {
    TSegmento seg;
    // The struct's defaults ("01", "01 - Brenvo") are cleared so that no selection reads as empty
    // and not as segment 01.
    seg.Codigo.clear();
    seg.Descricao.clear();
    // Any index outside the list, -1 included, returns the two empty texts.
    if (indiceSelecionado < 0 || indiceSelecionado >= itensSegmento.size()) return seg;
    seg.Descricao = itensSegmento.at(indiceSelecionado).left(100);
    // The code comes from the already-cut description: the item "01 - Brenvo" gives code "01".
    seg.Codigo = seg.Descricao.left(2);
    return seg;
}

void MantemNomesPeriodo(Sistema& s) {
    // Only the stage mark is recorded; the names in Parametros are left untouched.
    RegistraEstagio(s.slEstagios, kFormPrincipal, QStringLiteral(" Processo - 09"));
}

} // namespace brenvo
