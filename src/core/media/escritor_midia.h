#pragma once
// The media's data part: the declarant, the period's general parameters and, producer by producer in
// IE order, the global invoices and the daily receipts. While writing it checks the completeness a
// media needs (every producer with receipts and a global invoice, or declared without movement; the
// required fields filled) and lists each problem in slErros. Written line by line to a text file
// (Windows-1252, CR LF): a large month never sits whole in memory. Per producer, the invoices and
// receipts are reached through their tables' indexes, never by a scan.

#include <QString>

namespace brenvo {

class Sistema;

// Writes the data part to ArqTempo, replacing it. Empties slErros first; every problem found becomes
// a line there and the writing goes on, so that one run reports them all. True when the writing ran to
// its end (with or without problems); false when a failure interrupted it (the file could not be
// written, a table could not be read), with the reason in *motivoFalha when given; an earlier file of
// that name then stays as it was. With no producers and no "sem movimento" acceptance the file stays empty.
// Leaves the three tables unfiltered, ordered by the writer's indexes, on their first rows.
bool GeraDadosParaTransmissao(Sistema& s, const QString& ArqTempo, QString* motivoFalha = nullptr);

} // namespace brenvo
