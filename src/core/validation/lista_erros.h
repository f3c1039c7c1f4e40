#pragma once
// The error list (Sistema::slErros) as the user receives it: the report file "TempoErros.txt", the
// cross-table check every reader runs after its last record, and the appendix that describes the
// fields of the three tables.

#include <QString>

namespace brenvo {

class Sistema;

inline const QString ArquivoTempoErros = QStringLiteral("TempoErros.txt");

// Writes slErros to DirCorrente + "TempoErros.txt" (Windows-1252, every line ended by CR LF),
// replacing the file. Throws std::runtime_error with the reason when it cannot be written (the old
// file then stays as it was).
void GravaTempoErros(Sistema& s);

// What one reader says in the cross-table check.
struct TextosConsistencia {
    QString semNotaFiscal;       // after "IE_Produtor " + IE, when no invoice has the IE
    QString semProdutor;         // after "IE_Produtor " + IE, when no producer has it
    bool comparaAparado = false; // the IE is compared trimmed (the line still shows it as it came)
    bool mostraStatus = false;   // "Consistindo integridade entre tabelas..." in the status panel
};

extern const TextosConsistencia ConsistenciaXml;
extern const TextosConsistencia ConsistenciaTexto;
extern const TextosConsistencia ConsistenciaPlanilha;

// Every IE of slIeDados, in order, must have an invoice (cdsNotasFiscais) and a producer
// (cdsProdutores): each missing one appends a line; when any was appended, a separator of 182 "-"
// and the explanation follow. Runs only when slIeDados is not empty and slErros is empty. The IEs of
// the two tables are gathered once per call, so a month of many receipts costs one pass over each.
void ConsisteIntegridadeEntreTabelas(Sistema& s, const TextosConsistencia& textos);

// Appends the field-definition appendix (producers, invoices, receipts: one line per visible field
// with its name, label, type, size and requirement) to slErros.
void AcrescentaMetadadosEmSlErros(Sistema& s);

} // namespace brenvo
