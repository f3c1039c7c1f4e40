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

// UTF-8 taken a byte at a time (a file read piece by piece): each character as its last byte comes.
// Overlong forms, surrogates and codes beyond U+10FFFF are no UTF-8.
class DecodificadorUtf8 {
public:
    static constexpr char32_t kIncompleto = 0xFFFFFFFF; // a character under way
    static constexpr char32_t kInvalido = 0xFFFFFFFE;   // no UTF-8 holds this byte here
    // The character the byte completes, or one of the two marks. After kInvalido a new character starts.
    char32_t Byte(unsigned char b) {
        if (faltam_ == 0) {
            if (b < 0x80) return b;
            total_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
            if (total_ == 0 || b > 0xF4) return kInvalido;
            faltam_ = total_;
            atual_ = b & (0x3F >> total_);
            return kIncompleto;
        }
        if ((b & 0xC0) != 0x80) {
            faltam_ = 0;
            return kInvalido;
        }
        atual_ = (atual_ << 6) | (b & 0x3F);
        if (--faltam_ > 0) return kIncompleto;
        static constexpr char32_t kMenor[4] = {0, 0x80, 0x800, 0x10000}; // below these: overlong forms
        if (atual_ < kMenor[total_] || atual_ > 0x10FFFF || (atual_ >= 0xD800 && atual_ <= 0xDFFF))
            return kInvalido;
        return atual_;
    }
    // The bytes so far end inside a character.
    bool NoMeio() const { return faltam_ > 0; }

private:
    int faltam_ = 0, total_ = 0;
    char32_t atual_ = 0;
};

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
