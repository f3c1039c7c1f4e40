#pragma once
// The text source reader: a month of one declarant read from a pipe-delimited text file into the
// producer, receipt and invoice tables, every problem appended to slErros.
//
// The file describes itself: a column-declaration line per table (100 declarant, 200 receipts,
// 300 invoices, 400 producers) names the columns, and the data lines of that table (111, 211, 311,
// 411) give the values in the declared order, each followed by "|". 299, 399, 499 and 999 are
// accepted and not read. The text dump (GravarTabelasParaTxt) writes this format once its block of
// instructions is removed.
//
// Bytes are Windows-1252 unless a UTF-8 or UTF-16 byte-order mark says otherwise; lines end in CR LF
// or LF, and a last line without its end counts. The file is held whole in memory (a UTF-16 file turned
// into UTF-8) and gone over twice: once to check the column declarations, once to read the records. A
// line repeats an earlier one when both read the same with every character outside ASCII taken as "?"
// (as the digest of a short text reads it).
//
// Choices of our own, where the format leaves them open:
// - a CD_CHAVE value that fails the access-key check gives
//   "Linha " + NUM + " Tipo " + type + " - campo CD_CHAVE(" + value + ") - chave de acesso inválida."
//   (an empty key is not checked: it gets the usual "não informado" line instead);
// - a declared column that is no field of the table is not read at all: its value, empty or not, is
//   neither stored nor reported;
// - the last value of a data line may go without its closing "|";
// - a line with a bad record type gets one line: the leading "|" first, then the short line, then the
//   unknown type.
//
// Where we depart from the format as first written, so that what the text dump writes reads back:
// - a value may hold "|" written "\|" (and a "\" before "\" or "|", or ending the value, written "\\";
//   EscapaBarraVertical); the escapes are undone before the value is read;
// - a data line with more values than its block's declaration names is a problem line, not read by its
//   first values;
// - a number is refused beyond the layout's eleven integer digits (ConfereLimiteNumero), not by its
//   length in characters;
// - a value holding a character the media cannot carry (a control, DEL, a C1 control, a character
//   outside Windows-1252) is a problem line.

#include "import/leitor_fonte.h"

#include <QString>

namespace brenvo {

class Sistema;

// Reads the file at caminho. The reading always ends with an empty line in slErros (followed by the
// structure lines, if any); true when that line is all it left and the reading was not cancelled, so that
// a flawless text month gets its load copy like the other formats. Throws std::runtime_error when the file
// cannot be opened or read; the tables are then left as a finished reading leaves them.
bool ImportaTabelasDoTxt(Sistema& s, const QString& caminho);

} // namespace brenvo
