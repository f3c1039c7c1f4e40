/*
 * Reads a generated media back into three tables. CarregaTabelasDaMidia finds the file, expands it
 * into a temporary folder, decodes its text and parses it as XML. It then gives each target table
 * the field layout of the matching data-module dataset. Each producer element adds rows to those
 * tables, keyed by the producer's IE. The tables stay frozen while they are filled and are moved
 * to their first row afterwards. ExportaMidia then writes the three tables to one workbook or to
 * three CSV files.
 */
#include "export/tabelas_midia.h"

#include "base/compressao.h"
#include "data/modulo_dados.h"
#include "export/exportacao.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace brenvo {

namespace {

// The table is closed and emptied of indices, filter and fields before the copy, so it reopens
// with the model's layout and no rows. The label, visibility, display format and width are copied
// as well, so exports show the same columns.
void CopiaCampos(const Tabela& modelo, Tabela& t) {
    t.Fecha();
    t.LimpaIndices();
    t.DefineFiltrada(false);
    t.LimpaCampos();
    for (int i = 0; i < modelo.QuantidadeCampos(); ++i) {
        const Campo& m = modelo.CampoDef(i);
        Campo& c = t.AdicionaCampo(m.Nome(), m.Tipo(), m.Tamanho());
        c.rotulo = m.rotulo;
        c.visivel = m.visivel;
        c.formatoExibicao = m.formatoExibicao;
        c.larguraExibicao = m.larguraExibicao;
    }
    t.Abre();
}

// One row from the children of an element: each child named as a field (upper case) sets it.
void AnexaLinha(Tabela& t, const QString& ie, const pugi::xml_node& registro, bool vazioEhZero) {
    // The IE is set first. Children with no matching field are skipped, and vazioEhZero turns a
    // blank numeric value into "0". A value that fails to convert cancels the pending row and
    // throws with the producer, the field and the value.
    t.Anexa();
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
    for (const pugi::xml_node& filho : registro.children()) {
        if (filho.type() != pugi::node_element) continue;
        const QString nome = QString::fromUtf8(filho.name()).toUpper();
        const int i = t.ProcuraCampo(nome);
        if (i < 0) continue;
        QString valor = QString::fromUtf8(filho.text().get());
        if (vazioEhZero && t.CampoDef(i).Numerico() && valor.trimmed().isEmpty()) valor = QStringLiteral("0");
        try {
            t.DefineTexto(i, valor);
        } catch (const std::exception&) {
            t.Cancela();
            throw ErroMidiaExportacao(
                QStringLiteral("Produtor %1: valor inválido no campo %2: %3").arg(ie, nome, valor));
        }
    }
    t.Grava();
}

// Only element children count, so an empty or text-only node yields no row.
bool TemFilhos(const pugi::xml_node& n) {
    return n.find_child([](const pugi::xml_node& c) { return c.type() == pugi::node_element; });
}

} // namespace

// A path that exists is used as given; otherwise the name is looked up inside DirZIB. An empty
// result means neither was found.
QString LocalizaMidia(const Sistema& s, const QString& zib) {
    if (QFileInfo(zib).isFile()) return zib;
    const QString naPasta = QDir(s.DirZIB).filePath(zib);
    return QFileInfo(naPasta).isFile() ? naPasta : QString();
}

void CarregaTabelasDaMidia(Sistema& s, const QString& zib, Tabela& produtores, Tabela& recebimentos,
                           Tabela& notas) {
    const QString arquivo = LocalizaMidia(s, zib);
    if (arquivo.isEmpty())
        throw ErroMidiaExportacao(
            QStringLiteral("Arquivo não localizado: %1").arg(QDir::toNativeSeparators(zib)));
    // The temporary folder and the expanded XML are removed when pasta leaves scope, on success or
    // on a throw.
    QTemporaryDir pasta;
    if (!pasta.isValid())
        throw ErroMidiaExportacao(QStringLiteral("Não foi possível criar uma pasta temporária"));
    const QString xml = pasta.filePath(QStringLiteral("midia.xml"));
    try {
        Descomprimir(arquivo, xml);
    } catch (const ErroCompressao& e) {
        throw ErroMidiaExportacao(e.motivo());
    }
    bool lido = false;
    // Whatever encoding DecodificaTexto reads is re-encoded as UTF-8, matching the encoding_utf8
    // given to the parser.
    const QByteArray texto = DecodificaTexto(LeBytesArquivo(xml, &lido)).toUtf8();
    if (!lido) throw ErroMidiaExportacao(QStringLiteral("Não foi possível ler a mídia expandida"));
    pugi::xml_document doc;
    const pugi::xml_parse_result r = doc.load_buffer(texto.constData(), std::size_t(texto.size()),
                                                     pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        throw ErroMidiaExportacao(QStringLiteral("A mídia não é um XML válido: %1 (posição %2)")
                                      .arg(QString::fromUtf8(r.description()))
                                      .arg(r.offset));
    // Any missing level of the chain yields a null node, caught by the test below.
    const pugi::xml_node mapa = doc.child("arquivo").child("dados").child("mapaRecebimentos");
    if (!mapa)
        throw ErroMidiaExportacao(
            QStringLiteral("O arquivo não contém as tags <mapaRecebimentos> de uma mídia"));

    ModuloDados& d = *s.dados;
    CopiaCampos(d.cdsProdutores, produtores);
    CopiaCampos(d.cdsDados, recebimentos);
    CopiaCampos(d.cdsNotasFiscais, notas);
    CongelamentoTabela c1(produtores), c2(recebimentos), c3(notas);
    for (const pugi::xml_node& produtor : mapa.children()) {
        if (produtor.type() != pugi::node_element) continue;
        const QString ie = QString::fromUtf8(produtor.attribute("IE").value());
        const pugi::xml_node dados = produtor.child("dadosProdutor");
        // A producer without data gets no producer row, yet its invoices and receipts are still
        // added; only those two fill blank numbers with zero.
        if (TemFilhos(dados)) AnexaLinha(produtores, ie, dados, false);
        for (const pugi::xml_node& nota : produtor.child("notasFiscais").children())
            if (TemFilhos(nota)) AnexaLinha(notas, ie, nota, true);
        for (const pugi::xml_node& dia : produtor.child("movimentacaoDiaria").children())
            if (TemFilhos(dia)) AnexaLinha(recebimentos, ie, dia, true);
        s.ui.ProcessaEventosSeDevido();
    }
    // Each table is left on its first row once filling ends.
    produtores.Primeiro();
    recebimentos.Primeiro();
    notas.Primeiro();
}

bool ExportaMidia(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                  FormatoExportacaoMidia formato, const QString& destino, const QString& nomeMidia) {
    if (formato == FormatoExportacaoMidia::Xlsx)
        return ExportaParaExcelFormatadoMultiDataSet(s, destino, {&produtores, &recebimentos, &notas});
    // completeBaseName drops only the last extension: with "mapa.zib" the files are
    // destino/mapa_Produtores.csv and so on. The first failed file stops the loop, and files
    // already written stay.
    const QString base = QDir(destino).filePath(QFileInfo(nomeMidia).completeBaseName());
    const std::pair<Tabela*, const char*> arquivos[] = {{&produtores, "_Produtores.csv"},
                                                        {&recebimentos, "_Recebimentos.csv"},
                                                        {&notas, "_NotasFiscais.csv"}};
    for (const auto& [tabela, sufixo] : arquivos)
        if (!ExpCSV(s, *tabela, base + QLatin1String(sufixo), true)) return false;
    return true;
}

} // namespace brenvo
