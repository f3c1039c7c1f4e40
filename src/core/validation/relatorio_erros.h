#pragma once
// The problems of a refused import as data: "TempoErros.csv" and "TempoErros.json" beside
// "TempoErros.txt", one record per problem line. The readers write their problems as text lines; what a
// line says of its place (sheet, row, column, XML element, text line), its field and its value is read
// back from the line, and the line itself travels whole.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenvo {

class Sistema;

inline const QString ArquivoTempoErrosCsv = QStringLiteral("TempoErros.csv");
inline const QString ArquivoTempoErrosJson = QStringLiteral("TempoErros.json");

struct ProblemaImportacao {
    QString planilha;               // the workbook sheet, empty when not a workbook line
    std::optional<qint64> linha;    // the row (workbook) or the line (text file)
    std::optional<qint64> coluna;   // the workbook column, from 1
    std::optional<qint64> elemento; // the element position in an XML source
    QString produtor;               // the producer's IE an XML source's line names
    QString campo;                  // the field's name, empty when the line names none
    std::optional<QString> valor;   // the value the line quotes, when it quotes one
    QString texto;                  // the line as in "TempoErros.txt"
};

// One record per problem line; separator lines (only "-" or "=") and empty lines are left out.
QList<ProblemaImportacao> ProblemasDasLinhas(const QStringList& linhas);

// The report as JSON (UTF-8): {"arquivo": ..., "problemas": [...]}; unknown places are null.
QByteArray RelatorioErrosJson(const QString& arquivoFonte, const QList<ProblemaImportacao>& problemas);
// The report as CSV (UTF-8, comma-separated, quoted where needed, lines ended by CR LF, a header line).
QByteArray RelatorioErrosCsv(const QString& arquivoFonte, const QList<ProblemaImportacao>& problemas);

// Writes both files to DirCorrente, replacing them. Throws std::runtime_error with the reason when one
// cannot be written.
void GravaRelatoriosErros(Sistema& s, const QString& arquivoFonte, const QStringList& problemas);

} // namespace brenvo
