#pragma once
// The XML source reader: a month of one declarant read from an XML file (a source chosen in the
// source-file dialog, or the period's load copy written by GravarTabelasParaXml) into the producer,
// receipt and invoice tables, with every problem appended to slErros.
//
// Encoding: a UTF-8 or UTF-16 byte-order mark selects that encoding. Without one, a file whose XML
// declaration names UTF-8 is read as UTF-8 when its bytes are UTF-8 (older systems declare UTF-8 over
// Windows-1252 bytes: such a file reads as Windows-1252, as it always did); any other declaration
// (ISO-8859-1, as our own files declare, whose bytes are Windows-1252) or none: Windows-1252.
//
// Besides the checks of the format, a value holding a character the media cannot carry (DEL, a C1
// control, a character outside Windows-1252) and a number beyond the layout's limits (a sign, more than
// eleven integer digits; ConfereLimiteNumero) are problem lines naming the producer, the field and
// where the value stands. The document is checked whole
// before anything is read (a malformed file changes no table), without DTD validation: a document type
// is skipped, and no DTD or external entity is ever fetched or expanded.
//
// The file is never held as one tree: a first pass checks it and maps where each producer element lies,
// then each producer is parsed on its own. "The XML text of an element" (shown in messages and digested
// to spot repeated elements) is the element as pugixml writes it in raw format.

#include "import/leitor_fonte.h"

#include <QString>

namespace brenvo {

class Sistema;

// Reads the file at caminho. True when it was read to its end, nothing was appended to slErros and the
// reading was not cancelled. A missing or empty file answers false and reports nothing; a malformed
// file or a media file shows its message and answers false. Throws ErroValorFonte when a value does not
// convert to its field's type (the dispatcher shows its unexpected-failure message).
bool ImportaTabelasDoXml(Sistema& s, const QString& caminho);

// The message shown when the chosen file is a generated media file.
QString MensagemArquivoMidia();

} // namespace brenvo
