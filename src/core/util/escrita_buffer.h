#pragma once
// The one writer of the program's generated text files (load copy, text dump, media data part): bytes
// gathered in a large buffer and handed to the file a megabyte at a time. Markup and formatted numbers
// go in as the ASCII they are; texts are converted to Windows-1252 (and escaped for XML when asked) in
// one pass, an ASCII text without anything to escape copied as a block.

#include "util/gravacao.h"

#include <QStringView>

#include <optional>
#include <string>
#include <string_view>

namespace brenvo {

class EscritaBuffer {
public:
    // A new version of the file at caminho (ArquivoNovo), put in place by Conclui.
    explicit EscritaBuffer(const QString& caminho);
    // Into a file its owner concludes; Descarrega hands it the last bytes.
    explicit EscritaBuffer(ArquivoNovo& destino);
    EscritaBuffer(const EscritaBuffer&) = delete;
    EscritaBuffer& operator=(const EscritaBuffer&) = delete;

    // ASCII bytes as they are: markup, formatted numbers.
    EscritaBuffer& A(std::string_view s) {
        buf_.append(s);
        return *this;
    }
    EscritaBuffer& A(char c) {
        buf_ += c;
        return *this;
    }
    // A text in Windows-1252, as it is; a character outside the code page becomes one "?".
    EscritaBuffer& T(QStringView s) {
        Codifica(s, false);
        return *this;
    }
    // A value placed between tags or in quotes: "&", "<", ">", '"' and "'" become entities.
    EscritaBuffer& V(QStringView s) {
        Codifica(s, true);
        return *this;
    }
    // A whole number in decimal digits.
    EscritaBuffer& Inteiro(qint64 v);
    // CR LF; a full buffer goes to the file.
    EscritaBuffer& Fim() {
        buf_ += "\r\n";
        return DescarregaSeCheio();
    }
    // A full buffer goes to the file (for writers whose lines are not ended here).
    EscritaBuffer& DescarregaSeCheio() {
        if (buf_.size() >= kPedaco) Descarrega();
        return *this;
    }
    // Bytes given to the file so far plus those waiting: the offset of the next byte.
    qint64 Posicao() const { return f_.Escritos() + qint64(buf_.size()); }
    // The buffer itself, for the formatting that appends bytes (util/formatos' Anexa*).
    std::string& Bytes() { return buf_; }

    // Everything gathered goes to the file.
    void Descarrega();
    // Descarrega, then the new file in place (only for the writer that owns its file).
    void Conclui();

private:
    static constexpr std::size_t kPedaco = 1 << 20;
    void Codifica(QStringView s, bool escapa);

    std::optional<ArquivoNovo> proprio_;
    ArquivoNovo& f_;
    std::string buf_;
};

} // namespace brenvo
