#pragma once
// Windows-1252, the code page of every text file the program writes, and the reading rule for the
// files it reads: Windows-1252 unless a byte-order mark says UTF-8 or UTF-16.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brenvo {

// Text -> Windows-1252 bytes; a character outside the code page becomes "?".
QByteArray ParaWindows1252(QStringView texto);
// Windows-1252 bytes -> text. The five bytes the code page leaves undefined map to U+0081 etc.
QString DeWindows1252(QByteArrayView bytes);
// One character of Windows-1252, or 0 when it has no byte there.
unsigned char CaractereWindows1252(char16_t c);
// The character of one Windows-1252 byte.
char16_t DeByteWindows1252(unsigned char b);

// Decodes a file's bytes: a UTF-8 or UTF-16 (LE/BE) byte-order mark decides; otherwise Windows-1252.
QString DecodificaTexto(QByteArrayView bytes);

// Reads a whole text file (decoded as above). Throws std::runtime_error when it cannot be read.
QString LeArquivoTexto(const QString& caminho);
// The file's bytes; *ok (when given) tells whether it was opened and read whole. Empty when it could not be
// opened.
QByteArray LeBytesArquivo(const QString& caminho, bool* ok = nullptr);
// Reads a text file as lines (CR LF or LF; a last line without its end counts).
QStringList LeLinhasArquivo(const QString& caminho);

// Writes lines in Windows-1252, each ended by CR LF, replacing the file through a temporary file and
// a rename (ArquivoNovo, util/gravacao.h). Throws ErroGravacao with the system's reason on failure; the
// old file then stays as it was.
void GravaLinhasArquivo(const QString& caminho, const QStringList& linhas);
// Writes a text in Windows-1252; line ends in the text become CR LF. Same failure rule.
void GravaTextoArquivo(const QString& caminho, const QString& texto);
// Writes bytes through a temporary file and a rename. Same failure rule.
void GravaBytesArquivo(const QString& caminho, const QByteArray& bytes);

} // namespace brenvo
