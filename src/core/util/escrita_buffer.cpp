#include "util/escrita_buffer.h"

#include "util/codificacao.h"

#include <charconv>
#include <cstring>

namespace brenvo {

namespace {

// The entity of each ASCII character an XML value cannot carry as it is; null for the others.
struct TabelaEntidades {
    const char* e[128] = {};
    constexpr TabelaEntidades() {
        e['&'] = "&amp;";
        e['<'] = "&lt;";
        e['>'] = "&gt;";
        e['"'] = "&quot;";
        e['\''] = "&apos;";
    }
};
constexpr TabelaEntidades kEntidades;
// The longest entity: room reserved per character when escaping.
constexpr std::size_t kMaiorEntidade = 6;

} // namespace

EscritaBuffer::EscritaBuffer(const QString& caminho) : proprio_(std::in_place, caminho), f_(*proprio_) {
    buf_.reserve(kPedaco + 64 * 1024);
}

EscritaBuffer::EscritaBuffer(ArquivoNovo& destino) : f_(destino) {
    buf_.reserve(kPedaco + 64 * 1024);
}

EscritaBuffer& EscritaBuffer::Inteiro(qint64 v) {
    char b[24];
    const auto r = std::to_chars(b, b + sizeof b, v);
    buf_.append(b, std::size_t(r.ptr - b));
    return *this;
}

void EscritaBuffer::Codifica(QStringView s, bool escapa) {
    const std::size_t ini = buf_.size();
    const std::size_t n = std::size_t(s.size());
    buf_.resize(ini + n * (escapa ? kMaiorEntidade : 1));
    char* d = buf_.data() + ini;
    const char16_t* p = s.utf16();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (c < 0x80) {
            const char* e = escapa ? kEntidades.e[c] : nullptr;
            if (e) {
                const std::size_t t = std::strlen(e);
                std::memcpy(d, e, t);
                d += t;
            } else {
                *d++ = char(c);
            }
            continue;
        }
        const unsigned char b = CaractereWindows1252(c);
        *d++ = b ? char(b) : '?';
        // A character beyond the code page is one "?", even when it takes two code units.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) ++i;
    }
    buf_.resize(std::size_t(d - buf_.data()));
}

void EscritaBuffer::Descarrega() {
    if (buf_.empty()) return;
    f_.Escreve(QByteArrayView(buf_.data(), qsizetype(buf_.size())));
    buf_.clear();
}

void EscritaBuffer::Conclui() {
    Descarrega();
    f_.Conclui();
}

} // namespace brenvo
