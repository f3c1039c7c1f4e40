/*
 * Writes the month's producer, receipt and invoice tables as example XML, text and workbook files,
 * and finds and reloads a saved load copy by reading its file name. The name pattern kNomeCarga
 * ties the reloading functions together. RetornaUltimaCarga picks a copy by its mode letter,
 * IeDaCarga and LeNomeCarga take its IE and period, and CarregaMesDaCarga selects the declarant of
 * that IE before LeMesDaCarga reads the file back. Failures are shown through s.ui and returned as
 * false or a DesfechoExemplos value rather than thrown.
 */
#include "app/tabelas_exemplo.h"

#include "base/periodo.h"
#include "declarants/declarantes.h"
#include "export/exportacao.h"
#include "import/despachante.h"
#include "import/leitor_xml.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "media/dump_tabelas.h"
#include "sistema/nomes_periodo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <stdexcept>

namespace brenvo {

QString PerguntaGravacaoExemplos() {
    return QStringLiteral("A finalidade desta rotina é criar os 3 tipos de arquivos a título de exemplo para "
                          "os 3 tipos utilizados (XLS,XML,TXT).\n\nDeseja continuar?");
}

QString RetornaFinalPasta(const QString& pasta) {
    // Either separator: the folder may be written the Windows way.
    const qsizetype ultima =
        std::max(pasta.lastIndexOf(QLatin1Char('/')), pasta.lastIndexOf(QLatin1Char('\\')));
    // Example: "C:\dados\Arquivos_Salvos" has its last separator at index 8 and gives
    // "\Arquivos_Salvos". A name with no separator gets -1 from both searches, which is clamped to
    // 0.
    return pasta.mid(std::max<qsizetype>(ultima, 0), 30);
}

QString MensagemExemplosSalvos(const QString& pastaArquivosSalvos) {
    return QStringLiteral("Tabelas de \"Exemplo\" salvas como sucesso em ..") +
           RetornaFinalPasta(pastaArquivosSalvos);
}

DesfechoExemplos GeraTabelasExemplo(Sistema& s) {
    // Declining writes nothing.
    if (!s.ui.Pergunta(kTituloGravacaoExemplos, PerguntaGravacaoExemplos()))
        return DesfechoExemplos::Declinado;
    const TParametros& p = s.Parametros;
    ModuloDados& d = *s.dados;
    try {
        GravarTabelasParaXml(s, p.TabelasCargaExemplo_xml);
        GravarTabelasParaTxt(s, p.TabelasCargaExemplo_txt);
        // The workbook writer reports failure by its return value; turning false into an exception
        // sends it to the same failure message as the other writers.
        if (!ExportaParaExcelFormatadoMultiDataSet(s, p.TabelasCargaExemplo_xlsx,
                                                   {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais}))
            throw std::runtime_error("workbook not written");
        s.ui.Mensagem(MensagemExemplosSalvos(s.DirArquivosSalvos));
    } catch (const std::exception&) {
        s.ui.Mensagem(kMsgErroExemplos, QString(), Icone::Erro);
        return DesfechoExemplos::Falhou;
    }
    return DesfechoExemplos::Gravados;
}

namespace {

// "BRV_H_01_0000000000183_202201_Carga.xml": mode, segment, IE, year and month.
const QRegularExpression
    kNomeCarga(QStringLiteral("^BRV_([HP])_(\\d{2})_(\\d+)_(\\d{4})(\\d{2})_Carga\\.xml$"));

} // namespace

QString RetornaUltimaCarga(const Sistema& s) {
    const QFileInfoList arquivos =
        QDir(s.DirArquivosSalvos).entryInfoList({QStringLiteral("BRV_*_Carga.xml")}, QDir::Files, QDir::Time);
    for (const QFileInfo& f : arquivos) {
        const QRegularExpressionMatch m = kNomeCarga.match(f.fileName());
        if (m.hasMatch() && m.captured(1) == s.LetraModo()) return f.filePath();
    }
    return QString();
}

namespace {

// The period and IE a load copy's name gives; false, told, when the name is not one of ours.
bool LeNomeCarga(Sistema& s, const QString& carga, TPeriodo& periodo, QString& ie) {
    const QRegularExpressionMatch m = kNomeCarga.match(QFileInfo(carga).fileName());
    // A name that does not match, or whose year and month RetornaPeriodo does not accept, gives an
    // empty optional.
    const auto lido =
        m.hasMatch() ? RetornaPeriodo(m.captured(4).toInt(), m.captured(5).toInt(), QStringLiteral(".xml"))
                     : std::nullopt;
    if (!lido) {
        s.ui.Mensagem(
            QStringLiteral("Cópia de carga de nome não reconhecido: %1").arg(QDir::toNativeSeparators(carga)),
            QString(), Icone::Erro);
        return false;
    }
    periodo = *lido;
    ie = m.captured(3);
    return true;
}

} // namespace

QString IeDaCarga(const QString& carga) {
    const QRegularExpressionMatch m = kNomeCarga.match(QFileInfo(carga).fileName());
    // Unlike LeNomeCarga, this tells the user nothing.
    return m.hasMatch() ? m.captured(3) : QString();
}

bool CarregaMesDaCarga(Sistema& s, const QString& carga) {
    TPeriodo periodo;
    QString ie;
    if (!LeNomeCarga(s, carga, periodo, ie)) return false;
    // The IE is searched in the screen's declarant rows, and clicking the row found makes that
    // declarant current before the month is read.
    const int linha = ProcuraLinhaDeclarantePorIe(s.tela.linhasDeclarantes, ie);
    if (linha < 0) {
        s.ui.Mensagem(QStringLiteral("Declarante de IE %1 não encontrado no cadastro.").arg(ie), QString(),
                      Icone::Erro);
        return false;
    }
    ClicaLinhaDeclarante(s, linha);
    return LeMesDaCarga(s, carga);
}

bool LeMesDaCarga(Sistema& s, const QString& carga) {
    TPeriodo periodo;
    QString ie;
    if (!LeNomeCarga(s, carga, periodo, ie)) return false;
    // The order matters: the layouts come first, then the receipt table built from them, then the
    // period and its names, all before the import that fills the tables.
    if (!CarregaLeiautes(s)) return false;
    PreparaDataSetDados(s);
    s.Periodo = periodo;
    GeraNomesPeriodo(s, ie);
    // The error list is cleared so that it holds only this import's problems.
    s.slErros.clear();
    bool lido = false;
    try {
        lido = ImportaTabelasDoXml(s, carga);
    } catch (const std::exception& e) {
        s.ui.Mensagem(QString::fromUtf8(e.what()), QString(), Icone::Erro);
    }
    // A false return, a thrown error and a failed import all end in the same message naming the
    // copy.
    if (!lido || ImportacaoFalhou(s)) {
        s.ui.Mensagem(QStringLiteral("O mês da cópia de carga %1 não foi lido sem problemas.")
                          .arg(QDir::toNativeSeparators(carga)),
                      QString(), Icone::Erro);
        return false;
    }
    return true;
}

} // namespace brenvo
