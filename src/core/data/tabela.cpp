#include "data/tabela.h"

#include "util/formatos.h"

#include "data/filtro_tabela.h"

#include <QRegularExpression>
#include <QTime>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace brenvo {

namespace tabela_interno {

constexpr std::int64_t Nulo64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t Nulo32 = std::numeric_limits<std::int32_t>::min();
constexpr std::uint16_t TextoNulo = 0xFFFF;
constexpr qsizetype MaxTexto = 0xFFFE; // longest text a cell keeps

// How much of a text of `tamanho` characters a text field keeps: its size, and never past a cell's limit.
inline qsizetype TamanhoGuardado(const Campo& c, qsizetype tamanho) {
    if (c.Tamanho() > 0) tamanho = std::min<qsizetype>(tamanho, c.Tamanho());
    return std::min(tamanho, MaxTexto);
}
constexpr std::int64_t MsDia = 86400000;
constexpr std::uint32_t PassoOrdem = 16;

// ---------------------------------------------------------------------------------------------------
// Values in their Brazilian text form.

QString DecimalParaTexto(double v) {
    return FormataFloatGeral(v);
}

QString DataParaTexto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}
QString DataHoraParaTexto(const QDateTime& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

bool LeInteiroBr(QStringView s, qint64& r) {
    s = s.trimmed();
    bool ok = false;
    r = s.toLongLong(&ok);
    return ok;
}

// "1234,56", "-0,5", "12": decimal comma, no thousands separators. aceitaPonto also takes "1234.56".
bool LeDecimalBr(QStringView s, double& r, bool aceitaPonto = false) {
    s = s.trimmed();
    int digitos = 0, separadores = 0;
    QString t;
    t.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digitos;
            t += c;
        } else if (c == QLatin1Char(',') || (aceitaPonto && c == QLatin1Char('.'))) {
            ++separadores;
            t += QLatin1Char('.');
        } else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0) {
            t += c;
        } else {
            return false;
        }
    }
    if (digitos == 0 || separadores > 1) return false;
    bool ok = false;
    r = t.toDouble(&ok);
    return ok && std::isfinite(r);
}

bool LeDataBr(QStringView s, QDate& r) {
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})$"));
    const auto m = re.match(s.trimmed().toString());
    if (!m.hasMatch()) return false;
    r = QDate(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    return r.isValid();
}

bool LeDataHoraBr(QStringView s, QDateTime& r) {
    static const QRegularExpression re(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(s.trimmed().toString());
    if (!m.hasMatch()) return false;
    const QDate d(m.capturedView(3).toInt(), m.capturedView(2).toInt(), m.capturedView(1).toInt());
    if (!d.isValid()) return false;
    QTime h(0, 0);
    if (m.hasCaptured(4)) {
        h = QTime(m.capturedView(4).toInt(), m.capturedView(5).toInt(),
                  m.hasCaptured(6) ? m.capturedView(6).toInt() : 0);
        if (!h.isValid()) return false;
    }
    r = QDateTime(d, h);
    return true;
}

QString NomeTipo(TipoCampo t) {
    switch (t) {
    case TipoCampo::Texto:
        return QStringLiteral("texto");
    case TipoCampo::Inteiro:
        return QStringLiteral("inteiro");
    case TipoCampo::Decimal:
        return QStringLiteral("decimal");
    case TipoCampo::Data:
        return QStringLiteral("data");
    case TipoCampo::DataHora:
        return QStringLiteral("data e hora");
    }
    return QString();
}

// ---------------------------------------------------------------------------------------------------
// Texts as stored: one byte per character while the column is Latin-1, UTF-16 otherwise.

struct VisaoTexto {
    const void* p = nullptr;
    qsizetype n = 0;
    bool largo = false;

    QLatin1String Latin() const { return QLatin1String(static_cast<const char*>(p), n); }
    QStringView Larga() const { return QStringView(static_cast<const char16_t*>(p), n); }
    char16_t Unidade(qsizetype i) const {
        return largo ? static_cast<const char16_t*>(p)[i] : static_cast<const unsigned char*>(p)[i];
    }
    QString ParaQString() const { return largo ? Larga().toString() : QString(Latin()); }
    VisaoTexto Esquerda(qsizetype k) const { return VisaoTexto{p, std::min(n, k), largo}; }
};

VisaoTexto Visao(const QString& s) {
    return VisaoTexto{s.utf16(), s.size(), true};
}

// Code point order: UTF-16 units compare as code points once surrogates are moved above U+FFFF.
inline int CodigoUnidade(char16_t u) {
    if (u >= 0xD800) return u >= 0xE000 ? u - 0x800 : u + 0x2000;
    return u;
}

int ComparaTexto(const VisaoTexto& a, const VisaoTexto& b, bool semCaixa) {
    if (semCaixa) {
        if (!a.largo && !b.largo) return a.Latin().compare(b.Latin(), Qt::CaseInsensitive);
        if (a.largo && b.largo) return a.Larga().compare(b.Larga(), Qt::CaseInsensitive);
        if (a.largo) return a.Larga().compare(b.Latin(), Qt::CaseInsensitive);
        return -b.Larga().compare(a.Latin(), Qt::CaseInsensitive);
    }
    const qsizetype n = std::min(a.n, b.n);
    if (!a.largo && !b.largo) {
        const int c = n ? std::memcmp(a.p, b.p, static_cast<size_t>(n)) : 0;
        if (c) return c;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t x = a.Unidade(i), y = b.Unidade(i);
            if (x != y) return CodigoUnidade(x) < CodigoUnidade(y) ? -1 : 1;
        }
    }
    return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
}

bool ComecaCom(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs) {
    return a.largo ? a.Larga().startsWith(p, cs) : a.Latin().startsWith(QStringView(p), cs);
}
bool TerminaCom(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs) {
    return a.largo ? a.Larga().endsWith(p, cs) : a.Latin().endsWith(QStringView(p), cs);
}
bool Contem(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs) {
    return a.largo ? a.Larga().contains(p, cs) : a.Latin().contains(QStringView(p), cs);
}

// True when comparing this text without regard to case is the same as comparing it exactly: it holds
// nothing that has a case (digits, punctuation, blanks).
bool SemCaixaIndiferente(const QString& s) {
    for (const QChar c : s) {
        if (c.isSurrogate() || c.isLetter() || c.isMark() || c.toCaseFolded() != c || c.toUpper() != c ||
            c.toLower() != c)
            return false;
    }
    return true;
}

// Memory about to be filled from start to end: its pages are asked for in one call, instead of one
// fault each on first touch (in a long fill the faults cost more than the writes). Only whole pages
// inside the range; without the call the first touches fault as usual.
void AntecipaPaginas(const void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    static const std::uintptr_t pagina = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto inicio = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t ini = (inicio + pagina - 1) & ~(pagina - 1);
    const std::uintptr_t fim = (inicio + bytes) & ~(pagina - 1);
    if (fim >= ini + 16 * pagina) madvise(reinterpret_cast<void*>(ini), fim - ini, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

// Rows are kept in blocks of 65 536 so that a growing table never copies what it holds (copying and
// the page faults of fresh copies were most of the cost of a long fill). The first block grows as a
// vector does, so that small tables stay small. Each item is `largura` elements of T.
template <typename T> class Blocos {
public:
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr unsigned Bits = 16;
    static constexpr std::size_t Cap = std::size_t(1) << Bits;

    explicit Blocos(std::size_t largura = 1) : largura_(largura) {}
    // A moved-from Blocos is left empty, its cursor with it (it must not write into blocks it gave away).
    Blocos(Blocos&& o) noexcept : largura_(o.largura_) { *this = std::move(o); }
    Blocos& operator=(Blocos&& o) noexcept {
        largura_ = o.largura_;
        n_ = std::exchange(o.n_, 0);
        capPrimeiro_ = std::exchange(o.capPrimeiro_, 0);
        pronto_ = std::exchange(o.pronto_, 0);
        fim_ = std::exchange(o.fim_, nullptr);
        limite_ = std::exchange(o.limite_, nullptr);
        blocos_ = std::move(o.blocos_);
        o.blocos_.clear();
        return *this;
    }

    std::size_t Tamanho() const { return n_; }
    T* Em(std::size_t i) { return blocos_[i >> Bits].get() + (i & (Cap - 1)) * largura_; }
    const T* Em(std::size_t i) const { return blocos_[i >> Bits].get() + (i & (Cap - 1)) * largura_; }
    T& operator[](std::size_t i) { return *Em(i); }
    const T& operator[](std::size_t i) const { return *Em(i); }
    // A new item, its first element set to `inicial` and the rest left as they come.
    T* Acrescenta(const T& inicial) {
        if (fim_ == limite_) [[unlikely]]
            AbreEspaco();
        T* r = fim_;
        *r = inicial;
        fim_ += largura_;
        ++n_;
        return r;
    }
    // Room for n items, taken at once with its pages: the caller is about to fill it.
    void Reserva(std::size_t n) {
        if (n <= n_) return;
        if (blocos_.size() <= 1 && n > capPrimeiro_) CresceoPrimeiro(n);
        const std::size_t blocos = (n + Cap - 1) >> Bits;
        blocos_.reserve(blocos);
        while (blocos_.size() < blocos)
            blocos_.emplace_back(new T[Cap * largura_]);
        for (std::size_t b = n_ >> Bits; b < blocos; ++b) {
            const std::size_t de = b == (n_ >> Bits) ? (n_ & (Cap - 1)) : 0;
            const std::size_t ate = std::min(Cap, n - b * Cap);
            AntecipaPaginas(blocos_[b].get() + de * largura_, (ate - de) * largura_ * sizeof(T));
        }
        AtualizaPronto();
        AjustaCursor();
    }
    void Limpa() {
        blocos_.clear();
        blocos_.shrink_to_fit();
        n_ = 0;
        capPrimeiro_ = 0;
        pronto_ = 0;
        AjustaCursor();
    }
    std::size_t Memoria() const {
        std::size_t r = blocos_.capacity() * sizeof(void*);
        if (!blocos_.empty()) r += (capPrimeiro_ + (blocos_.size() - 1) * Cap) * largura_ * sizeof(T);
        return r;
    }

private:
    // Room for item n_: the next block taken by Reserva, a new one, or a bigger first block.
    void AbreEspaco() {
        if (n_ >= pronto_) {
            const std::size_t j = n_ & (Cap - 1);
            if (j == 0 && n_ > 0) {
                if ((n_ >> Bits) == blocos_.size()) blocos_.emplace_back(new T[Cap * largura_]);
            } else if (j >= capPrimeiro_ && blocos_.size() <= 1) {
                CresceoPrimeiro(std::max<std::size_t>(16, capPrimeiro_ * 2));
            }
            AtualizaPronto();
            // Item n_ always has room now, whatever pronto_ says of the items after it.
            if (pronto_ <= n_) pronto_ = n_ + 1;
        }
        AjustaCursor();
    }
    // The cursor of Acrescenta: item n_ and the end of the ready items of its block (both null when
    // item n_ has no room yet). Whatever moves blocks or n_ but Acrescenta itself sets it again.
    void AjustaCursor() {
        if (n_ >= pronto_) {
            fim_ = limite_ = nullptr;
            return;
        }
        const std::size_t b = n_ >> Bits;
        T* base = blocos_[b].get();
        fim_ = base + (n_ & (Cap - 1)) * largura_;
        limite_ = base + (std::min(pronto_, (b + 1) * Cap) - b * Cap) * largura_;
    }
    // How many items the blocks at hand hold without any step of AbreEspaco (the first block may be
    // shorter than the others while it is the only one).
    void AtualizaPronto() {
        if (blocos_.empty())
            pronto_ = 0;
        else if (blocos_.size() == 1)
            pronto_ = std::min(capPrimeiro_, Cap);
        else
            pronto_ = blocos_.size() * Cap;
    }
    // The first block grows as a vector does, so that small tables stay small.
    void CresceoPrimeiro(std::size_t cap) {
        cap = std::min(cap, Cap);
        if (cap <= capPrimeiro_) return;
        std::unique_ptr<T[]> novo(new T[cap * largura_]);
        if (n_) std::memcpy(novo.get(), blocos_[0].get(), std::min(n_, capPrimeiro_) * largura_ * sizeof(T));
        if (blocos_.empty())
            blocos_.push_back(std::move(novo));
        else
            blocos_[0] = std::move(novo);
        capPrimeiro_ = cap;
    }

    std::size_t largura_;
    std::size_t n_ = 0;
    std::size_t capPrimeiro_ = 0;
    std::size_t pronto_ = 0; // below it, Acrescenta only writes
    T* fim_ = nullptr;
    T* limite_ = nullptr;
    std::vector<std::unique_ptr<T[]>> blocos_;
};

// Texts of a field of size 1 to 32 sit in fixed cells: a length and the characters (one byte each
// while the column is Latin-1, two after). Longer or unsized fields keep their texts in an arena, with
// a start and a length per row.
constexpr int MaxTextoFixo = 32;

// Up to 32 bytes in at most two fixed-size moves that may overlap: for the few bytes of a cell a call to
// memcpy costs more than the copy.
[[gnu::always_inline]] inline void CopiaCurta(void* destino, const void* origem, std::size_t n) {
    auto* d = static_cast<unsigned char*>(destino);
    const auto* o = static_cast<const unsigned char*>(origem);
    if (n >= 16) {
        std::memcpy(d, o, 16);
        std::memcpy(d + n - 16, o + n - 16, 16);
    } else if (n >= 8) {
        std::memcpy(d, o, 8);
        std::memcpy(d + n - 8, o + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(d, o, 4);
        std::memcpy(d + n - 4, o + n - 4, 4);
    } else if (n > 0) {
        d[0] = o[0];
        d[n / 2] = o[n / 2];
        d[n - 1] = o[n - 1];
    }
}

struct ColunaTexto {
    int fixo = 0; // characters of a fixed cell; 0: arena
    bool ehLargo = false;
    Blocos<unsigned char> celLatin; // [length (0xFF null)][fixo bytes]
    Blocos<char16_t> celLargo;      // [length (0xFFFF null)][fixo units]
    std::vector<unsigned char> latin;
    std::vector<char16_t> largo;
    Blocos<std::uint32_t> ini;
    Blocos<std::uint16_t> tam;
    std::size_t lixo = 0;

    void Configura(int tamanho) {
        Limpa();
        fixo = tamanho > 0 && tamanho <= MaxTextoFixo ? tamanho : 0;
        celLatin = Blocos<unsigned char>(static_cast<std::size_t>(fixo) + 1);
        celLargo = Blocos<char16_t>(static_cast<std::size_t>(fixo) + 1);
    }
    std::size_t Arena() const { return ehLargo ? largo.size() : latin.size(); }
    bool Nulo(IdLinha l) const {
        if (fixo) return ehLargo ? *celLargo.Em(l) == TextoNulo : *celLatin.Em(l) == 0xFF;
        return tam[l] == TextoNulo;
    }
    VisaoTexto Ve(IdLinha l) const {
        if (fixo) {
            if (ehLargo) {
                const char16_t* c = celLargo.Em(l);
                return VisaoTexto{c + 1, c[0] == TextoNulo ? 0 : c[0], true};
            }
            const unsigned char* c = celLatin.Em(l);
            return VisaoTexto{c + 1, c[0] == 0xFF ? 0 : c[0], false};
        }
        const std::uint16_t n = tam[l];
        if (n == TextoNulo) return VisaoTexto{nullptr, 0, ehLargo};
        if (ehLargo) return VisaoTexto{largo.data() + ini[l], n, true};
        return VisaoTexto{latin.data() + ini[l], n, false};
    }
    void Reserva(std::size_t n) {
        if (fixo) {
            (ehLargo ? celLargo.Reserva(n) : celLatin.Reserva(n));
            return;
        }
        ini.Reserva(n);
        tam.Reserva(n);
    }
    void Limpa() {
        celLatin.Limpa();
        celLargo.Limpa();
        latin = {};
        largo = {};
        ehLargo = false;
        ini.Limpa();
        tam.Limpa();
        lixo = 0;
    }
    void Libera(IdLinha l) {
        if (fixo) {
            if (ehLargo)
                *celLargo.Em(l) = TextoNulo;
            else
                *celLatin.Em(l) = 0xFF;
            return;
        }
        if (tam[l] != TextoNulo) lixo += tam[l];
        tam[l] = TextoNulo;
    }
    // The first character beyond Latin-1 turns the column to two bytes per character.
    void Alarga() {
        if (fixo) {
            const std::size_t n = celLatin.Tamanho();
            celLargo = Blocos<char16_t>(static_cast<std::size_t>(fixo) + 1);
            celLargo.Reserva(n);
            for (std::size_t l = 0; l < n; ++l) {
                const unsigned char* o = celLatin.Em(l);
                char16_t* d = celLargo.Acrescenta(0);
                d[0] = o[0] == 0xFF ? TextoNulo : o[0];
                for (int i = 1; i <= fixo; ++i)
                    d[i] = o[i];
            }
            celLatin = Blocos<unsigned char>(static_cast<std::size_t>(fixo) + 1);
        } else {
            largo.assign(latin.begin(), latin.end());
            latin = {};
        }
        ehLargo = true;
    }
    void Compacta() {
        std::vector<unsigned char> nl;
        std::vector<char16_t> nw;
        if (ehLargo)
            nw.reserve(Arena() - lixo);
        else
            nl.reserve(Arena() - lixo);
        for (std::size_t l = 0; l < tam.Tamanho(); ++l) {
            if (tam[l] == TextoNulo) continue;
            const std::uint32_t novo = static_cast<std::uint32_t>(ehLargo ? nw.size() : nl.size());
            if (ehLargo)
                nw.insert(nw.end(), largo.begin() + ini[l], largo.begin() + ini[l] + tam[l]);
            else
                nl.insert(nl.end(), latin.begin() + ini[l], latin.begin() + ini[l] + tam[l]);
            ini[l] = novo;
        }
        latin.swap(nl);
        largo.swap(nw);
        lixo = 0;
    }
    void Grava(IdLinha l, QStringView s) { GravaUnidades(l, s.utf16(), s.size()); }
    // Latin-1 bytes, as they are.
    void GravaLatin1(IdLinha l, std::string_view s) {
        GravaUnidades(l, reinterpret_cast<const unsigned char*>(s.data()), static_cast<qsizetype>(s.size()));
    }
    // UTF-16 units or Latin-1 bytes (C = char16_t or unsigned char).
    template <typename C> void GravaUnidades(IdLinha l, const C* o, qsizetype tamanho) {
        if (tamanho == 0) {
            Libera(l);
            return;
        }
        const qsizetype n = std::min<qsizetype>(tamanho, fixo ? fixo : MaxTexto);
        if constexpr (sizeof(C) == 2) {
            if (!ehLargo) {
                char16_t unidades = 0; // without an early exit the loop runs several units a step
                for (qsizetype i = 0; i < n; ++i)
                    unidades |= o[i];
                if (unidades > 0xFF) Alarga();
            }
        }
        if (fixo) {
            if (ehLargo) {
                char16_t* d = celLargo.Em(l);
                d[0] = static_cast<char16_t>(n);
                Copia(d + 1, o, n);
            } else {
                unsigned char* d = celLatin.Em(l);
                d[0] = static_cast<unsigned char>(n);
                Copia(d + 1, o, n);
            }
            return;
        }
        std::size_t destino;
        if (tam[l] != TextoNulo && tam[l] >= n) {
            destino = ini[l];
            lixo += tam[l] - n;
        } else {
            Libera(l);
            if (lixo > (1u << 20) && lixo > Arena() / 2) Compacta();
            destino = Arena();
            if (destino + static_cast<std::size_t>(n) > 0xFFFFFFFFu) {
                Compacta();
                destino = Arena();
                if (destino + static_cast<std::size_t>(n) > 0xFFFFFFFFu)
                    throw ErroTabela(QStringLiteral("Textos demais para a memória de uma coluna"));
            }
            if (ehLargo)
                largo.resize(destino + n);
            else
                latin.resize(destino + n);
        }
        if (ehLargo)
            Copia(largo.data() + destino, o, n);
        else
            Copia(latin.data() + destino, o, n);
        ini[l] = static_cast<std::uint32_t>(destino);
        tam[l] = static_cast<std::uint16_t>(n);
    }
    template <typename D, typename C> static void Copia(D* d, const C* o, qsizetype n) {
        if constexpr (sizeof(D) == sizeof(C)) {
            std::memcpy(d, o, static_cast<std::size_t>(n) * sizeof(C));
        } else {
            for (qsizetype i = 0; i < n; ++i)
                d[i] = static_cast<D>(o[i]);
        }
    }
    std::size_t Memoria() const {
        return celLatin.Memoria() + celLargo.Memoria() + latin.capacity() + largo.capacity() * 2 +
               ini.Memoria() + tam.Memoria();
    }
};

// A value being edited, or a value to look for, in the field's own type: texto for text, i for
// integer, Julian day for date, milliseconds (Julian day * 86 400 000 + time) for date-time, d for
// decimal.
struct Celula {
    bool nulo = true;
    // A text given as Latin-1 bytes (a reader's) is kept in them instead of texto: stored into a Latin-1
    // column they are copied as they are, and most values being filled are never read back. Up to a
    // fixed cell's size the bytes sit in `curto` (a reader's row then takes no allocation and no call),
    // longer ones in `longo`.
    bool emLatin1 = false;
    std::uint32_t nLatin1 = 0;
    QString texto;
    std::int64_t i = 0;
    double d = 0;
    char curto[MaxTextoFixo] = {};
    std::string longo;

    const char* Latin1() const { return nLatin1 <= MaxTextoFixo ? curto : longo.data(); }
    std::string_view VistaLatin1() const { return std::string_view(Latin1(), nLatin1); }
    // Copies the bytes: the value must not depend on the caller's after the call.
    void DefineLatin1(const char* p, std::size_t n) {
        emLatin1 = true;
        nLatin1 = static_cast<std::uint32_t>(n);
        if (n <= static_cast<std::size_t>(MaxTextoFixo))
            CopiaCurta(curto, p, n);
        else
            longo.assign(p, n);
    }
    QString Texto() const { return emLatin1 ? QString::fromLatin1(Latin1(), nLatin1) : texto; }
};

VisaoTexto Visao(const Celula& c) {
    return c.emLatin1 ? VisaoTexto{c.Latin1(), static_cast<qsizetype>(c.nLatin1), false} : Visao(c.texto);
}

struct Coluna {
    TipoCampo tipo = TipoCampo::Texto;
    // Where a new row's value goes, kept up to date so that appending a row asks one thing per column.
    enum class Forma : std::uint8_t { CelulaLatin, CelulaLarga, Arena, Int64, Int32, Dbl };
    Forma forma = Forma::Arena;
    ColunaTexto txt;
    Blocos<std::int64_t> i64; // integer, date-time
    Blocos<std::int32_t> i32; // date
    Blocos<double> dbl;       // decimal; NaN is null

    void Configura(TipoCampo t, int tamanho) {
        tipo = t;
        Limpa();
        txt.Configura(t == TipoCampo::Texto ? tamanho : 0);
        AtualizaForma();
    }
    void AtualizaForma() {
        switch (tipo) {
        case TipoCampo::Texto:
            forma = !txt.fixo ? Forma::Arena : (txt.ehLargo ? Forma::CelulaLarga : Forma::CelulaLatin);
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            forma = Forma::Int64;
            break;
        case TipoCampo::Data:
            forma = Forma::Int32;
            break;
        case TipoCampo::Decimal:
            forma = Forma::Dbl;
            break;
        }
    }
    bool Nulo(IdLinha l) const {
        switch (tipo) {
        case TipoCampo::Texto:
            return txt.Nulo(l);
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            return i64[l] == Nulo64;
        case TipoCampo::Data:
            return i32[l] == Nulo32;
        case TipoCampo::Decimal:
            return std::isnan(dbl[l]);
        }
        return true;
    }
    // Whether a new row takes the value as it is made: a reader's Latin-1 bytes for a Latin-1 column of
    // fixed cells (copied as they are, nothing can fail). Such bytes were cut to the field's size, so
    // they sit in the cell's `curto`.
    bool RecebeLatin1(const Celula& c) const {
        return forma == Forma::CelulaLatin && !c.nulo && c.emLatin1 && c.nLatin1 &&
               c.nLatin1 <= static_cast<std::uint32_t>(txt.fixo);
    }
    // A new row holding c, but for a text that RecebeLatin1 refuses: that one starts null and true is
    // answered, for Grava to write it once the row is whole (writing it may fail).
    bool AnexaNova(const Celula& c) {
        switch (forma) {
        case Forma::CelulaLatin:
            if (RecebeLatin1(c)) {
                unsigned char* d = txt.celLatin.Acrescenta(static_cast<unsigned char>(c.nLatin1));
                CopiaCurta(d + 1, c.curto, c.nLatin1);
                return false;
            }
            txt.celLatin.Acrescenta(0xFF);
            return !c.nulo;
        case Forma::CelulaLarga:
            txt.celLargo.Acrescenta(TextoNulo);
            return !c.nulo;
        case Forma::Arena:
            txt.ini.Acrescenta(0);
            txt.tam.Acrescenta(TextoNulo);
            return !c.nulo;
        case Forma::Int64:
            i64.Acrescenta(c.nulo ? Nulo64 : c.i);
            return false;
        case Forma::Int32:
            i32.Acrescenta(c.nulo ? Nulo32 : static_cast<std::int32_t>(c.i));
            return false;
        case Forma::Dbl:
            dbl.Acrescenta(c.nulo ? std::numeric_limits<double>::quiet_NaN() : c.d);
            return false;
        }
        return false;
    }
    void Grava(IdLinha l, const Celula& c) {
        switch (tipo) {
        case TipoCampo::Texto:
            if (c.nulo)
                txt.Libera(l);
            else if (c.emLatin1)
                txt.GravaLatin1(l, c.VistaLatin1());
            else
                txt.Grava(l, c.texto);
            AtualizaForma(); // the text may have turned the column to two bytes a character
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            i64[l] = c.nulo ? Nulo64 : c.i;
            break;
        case TipoCampo::Data:
            i32[l] = c.nulo ? Nulo32 : static_cast<std::int32_t>(c.i);
            break;
        case TipoCampo::Decimal:
            dbl[l] = c.nulo ? std::numeric_limits<double>::quiet_NaN() : c.d;
            break;
        }
    }
    Celula Le(IdLinha l) const {
        Celula c;
        if (Nulo(l)) return c;
        c.nulo = false;
        switch (tipo) {
        case TipoCampo::Texto:
            c.texto = txt.Ve(l).ParaQString();
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            c.i = i64[l];
            break;
        case TipoCampo::Data:
            c.i = i32[l];
            break;
        case TipoCampo::Decimal:
            c.d = dbl[l];
            break;
        }
        return c;
    }
    void Limpa() {
        txt.Limpa();
        i64.Limpa();
        i32.Limpa();
        dbl.Limpa();
        AtualizaForma();
    }
    void Reserva(std::size_t n) {
        switch (tipo) {
        case TipoCampo::Texto:
            txt.Reserva(n);
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            i64.Reserva(n);
            break;
        case TipoCampo::Data:
            i32.Reserva(n);
            break;
        case TipoCampo::Decimal:
            dbl.Reserva(n);
            break;
        }
    }
    std::size_t Memoria() const { return txt.Memoria() + i64.Memoria() + i32.Memoria() + dbl.Memoria(); }
};

template <typename T> int Sinal(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares a stored value with a wanted one of the same type (no nulls).
int ComparaCelulaColuna(const Coluna& col, IdLinha l, const Celula& v, bool semCaixa) {
    switch (col.tipo) {
    case TipoCampo::Texto:
        return ComparaTexto(col.txt.Ve(l), Visao(v), semCaixa);
    case TipoCampo::Inteiro:
    case TipoCampo::DataHora:
        return Sinal<std::int64_t>(col.i64[l], v.i);
    case TipoCampo::Data:
        return Sinal<std::int64_t>(col.i32[l], v.i);
    case TipoCampo::Decimal:
        return Sinal(col.dbl[l], v.d);
    }
    return 0;
}

QDateTime MsParaDataHora(std::int64_t ms) {
    std::int64_t dia = ms / MsDia, resto = ms % MsDia;
    if (resto < 0) {
        resto += MsDia;
        --dia;
    }
    return QDateTime(QDate::fromJulianDay(dia), QTime::fromMSecsSinceStartOfDay(static_cast<int>(resto)));
}

QVariant CelulaParaVariant(TipoCampo tipo, const Celula& c) {
    if (c.nulo) return QVariant();
    switch (tipo) {
    case TipoCampo::Texto:
        return c.Texto();
    case TipoCampo::Inteiro:
        return QVariant(static_cast<int>(c.i));
    case TipoCampo::Decimal:
        return c.d;
    case TipoCampo::Data:
        return QDate::fromJulianDay(c.i);
    case TipoCampo::DataHora:
        return MsParaDataHora(c.i);
    }
    return QVariant();
}

QString CelulaParaTexto(TipoCampo tipo, const Celula& c) {
    if (c.nulo) return QString();
    switch (tipo) {
    case TipoCampo::Texto:
        return c.Texto();
    case TipoCampo::Inteiro:
        return QString::number(c.i);
    case TipoCampo::Decimal:
        return DecimalParaTexto(c.d);
    case TipoCampo::Data:
        return DataParaTexto(QDate::fromJulianDay(c.i));
    case TipoCampo::DataHora:
        return DataHoraParaTexto(MsParaDataHora(c.i));
    }
    return QString();
}

QStringList DivideCampos(const QString& campos) {
    QStringList r;
    for (const QString& p : campos.split(QLatin1Char(';'))) {
        const QString t = p.trimmed();
        if (!t.isEmpty()) r << t;
    }
    return r;
}

bool ListaContem(const QString& lista, const QString& nome) {
    for (const QString& p : DivideCampos(lista))
        if (p.compare(nome, Qt::CaseInsensitive) == 0) return true;
    return false;
}

} // namespace tabela_interno

using namespace tabela_interno;

// -------------------------------------------------------------------------------------------------------
// Field definitions and display text.

Campo::Campo(const QString& nome, TipoCampo tipo, int tamanho)
    : nome_(nome), tipo_(tipo), tamanho_(tipo == TipoCampo::Texto ? std::max(0, tamanho) : 0) {}

int Campo::LarguraExibicao() const {
    if (larguraExibicao > 0) return larguraExibicao;
    switch (tipo_) {
    case TipoCampo::Texto:
        return tamanho_ > 0 ? tamanho_ : 20;
    case TipoCampo::Inteiro:
        return 11;
    case TipoCampo::Decimal:
        return 16;
    case TipoCampo::Data:
        return 10;
    case TipoCampo::DataHora:
        return 19;
    }
    return 10;
}

QString AplicaFormatoExibicao(const Campo& campo, const QVariant& valor) {
    if (!valor.isValid() || valor.isNull()) return QString();
    switch (campo.Tipo()) {
    case TipoCampo::Texto:
        return valor.toString();
    case TipoCampo::Inteiro:
        if (!campo.formatoExibicao.isEmpty())
            return FormataNumero(double(valor.toLongLong()), campo.formatoExibicao);
        return QString::number(valor.toLongLong());
    case TipoCampo::Decimal:
        if (!campo.formatoExibicao.isEmpty()) return FormataNumero(valor.toDouble(), campo.formatoExibicao);
        return DecimalParaTexto(valor.toDouble());
    case TipoCampo::Data:
        return DataParaTexto(valor.toDate());
    case TipoCampo::DataHora:
        return DataHoraParaTexto(valor.toDateTime());
    }
    return valor.toString();
}

// -------------------------------------------------------------------------------------------------------
// The table's rows, active index, filter and view.

namespace tabela_interno {

struct Chave {
    int campo = 0;
    bool desc = false;
    bool semCaixa = false;
};

// A condition of a filter or a lookup, typed for its field.
struct Condicao {
    enum class Padrao { Exato, Inicio, Fim, Contem };
    int campo = 0;
    Padrao padrao = Padrao::Exato;
    Celula valor; // nulo: matches null cells (only with Exato)
    bool semCaixa = false;
};

// What happened while frozen: bit n for the TipoAviso of value n.
enum AvisoPendente : unsigned { PendReinicio = 1, PendLinha = 2, PendAtual = 4, PendEstado = 8 };
static_assert(PendReinicio == 1u << static_cast<unsigned>(TipoAviso::Reinicio) &&
              PendLinha == 1u << static_cast<unsigned>(TipoAviso::LinhaAlterada) &&
              PendAtual == 1u << static_cast<unsigned>(TipoAviso::LinhaAtual) &&
              PendEstado == 1u << static_cast<unsigned>(TipoAviso::Estado));

} // namespace tabela_interno

struct Tabela::Dados {
    Tabela& t;
    explicit Dados(Tabela& tabela) : t(tabela) {}

    std::vector<Coluna> cols;
    Blocos<std::uint32_t> ordem; // natural order of each row (gaps leave room for inserts)
    std::vector<bool> excluida;  // rows past its end are alive: an append writes nothing here
    std::size_t vivas = 0;
    std::uint32_t ultimaOrdem = 0;
    bool ordemPorLinha = true; // no insert in the middle yet: natural order = IdLinha order
    std::uint32_t geracao = 1;

    // Active index: every live row, sorted; rows appended out of order wait in `pendentes`. Without
    // keys, rows appended at the end of the natural order wait as a count, `adiadas`: they are the rows
    // from `primeiraAdiada` on, and go to the end of perm before anything reads it (GaranteIndice).
    std::vector<Chave> chaves;
    std::vector<IdLinha> perm;
    std::vector<IdLinha> pendentes;
    IdLinha primeiraAdiada = 0;
    std::size_t adiadas = 0;

    // Filter, typed for the fields.
    std::vector<Condicao> filtro;

    // The current order: perm[vIni, vFim) or, with conditions no range answers, `mat`.
    bool visaoSuja = true;
    bool usaMat = false;
    std::size_t vIni = 0, vFim = 0;
    std::vector<IdLinha> mat;

    // Current row, its position in the view while the view is clean.
    IdLinha atual = SemLinha;
    int posAtual = -1;
    bool posValida = false;

    // Row being edited or inserted; `preenchidas` counts its cells that hold a value (a post with every
    // cell filled has no required field to look for). Every change of a cell's null flag goes through
    // PoeValor, PoeNulo, PoeData or LimpaBuf.
    std::vector<Celula> buf;
    std::size_t preenchidas = 0;
    IdLinha editada = SemLinha;
    IdLinha antesInsercao = SemLinha;
    bool anexando = true;

    void PoeValor(Celula& c) {
        preenchidas += c.nulo;
        c.nulo = false;
    }
    void PoeNulo(Celula& c) {
        preenchidas -= !c.nulo;
        c.nulo = true;
    }
    // A date's cell: its value already in c.i when `valor`; otherwise null, as a fresh cell.
    void PoeData(Celula& c, bool valor) {
        if (valor) {
            PoeValor(c);
        } else {
            PoeNulo(c);
            c = Celula();
        }
    }
    void LimpaBuf() {
        if (preenchidas == 0) return; // every cell null already
        for (Celula& c : buf)
            c.nulo = true;
        preenchidas = 0;
    }
    void ContaBuf() {
        preenchidas = 0;
        for (const Celula& c : buf)
            preenchidas += !c.nulo;
    }

    // ---- rows ----
    void Cria() {
        cols.clear();
        cols.resize(t.campos_.size());
        for (std::size_t i = 0; i < cols.size(); ++i)
            cols[i].Configura(t.campos_[i].Tipo(), t.campos_[i].Tamanho());
        buf.assign(t.campos_.size(), Celula());
        preenchidas = 0;
        LimpaLinhas();
    }
    void LimpaLinhas() {
        for (auto& c : cols)
            c.Limpa();
        ordem.Limpa();
        excluida = {};
        vivas = 0;
        ultimaOrdem = 0;
        ordemPorLinha = true;
        perm = {};
        pendentes = {};
        adiadas = 0;
        mat = {};
        ++geracao;
        atual = SemLinha;
        Suja();
    }
    void Suja() {
        visaoSuja = true;
        posValida = false;
    }
    std::size_t Linhas() const { return ordem.Tamanho(); }
    bool Excluida(IdLinha l) const { return l < excluida.size() && excluida[l]; }
    bool Viva(IdLinha l) const { return l < Linhas() && !Excluida(l); }

    // A new row holding the values being inserted, at natural order o.
    IdLinha NovaLinha(std::uint32_t o) {
        if (Linhas() >= 0xFFFFFFF0u) RecusaLinhasDemais();
        const IdLinha l = static_cast<IdLinha>(Linhas());
        // A reader's Latin-1 value for a cell of its size is written as the row is made. Other texts
        // may fail (an arena fills up, a column turns to two bytes a character), so they are written
        // once the row is whole. (cols and buf have a cell per field while the table is open.) A cell
        // whose value the row took is left null on the way: the next insert then finds the buffer clear.
        std::size_t depois = 0;
        Coluna* c = cols.data();
        Celula* v = buf.data();
        for (std::size_t i = 0, n = static_cast<std::size_t>(t.nCampos_); i < n; ++i) {
            if (c[i].AnexaNova(v[i]))
                ++depois;
            else
                v[i].nulo = true;
        }
        preenchidas = depois;
        ordem.Acrescenta(o);
        ++vivas;
        if (depois) GravaTextosDepois(l);
        return l;
    }
    [[noreturn, gnu::noinline]] void RecusaLinhasDemais() const {
        throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
    }
    [[gnu::noinline]] void GravaTextosDepois(IdLinha l) {
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (!buf[i].nulo && cols[i].tipo == TipoCampo::Texto && !cols[i].RecebeLatin1(buf[i]))
                cols[i].Grava(l, buf[i]);
    }

    std::vector<IdLinha> LinhasEmOrdemNatural() const {
        std::vector<IdLinha> r;
        LinhasEmOrdemNatural(r);
        return r;
    }
    // The same into r, whose room is kept (the active index reuses its own).
    void LinhasEmOrdemNatural(std::vector<IdLinha>& r) const {
        r.clear();
        if (vivas == Linhas()) { // nothing deleted (an import's tables): every row
            r.resize(vivas);
            std::iota(r.begin(), r.end(), IdLinha(0));
        } else {
            r.reserve(vivas);
            for (IdLinha l = 0; l < Linhas(); ++l)
                if (!Excluida(l)) r.push_back(l);
        }
        if (!ordemPorLinha)
            std::sort(r.begin(), r.end(), [&](IdLinha a, IdLinha b) { return ordem[a] < ordem[b]; });
    }

    void Renumera() {
        const auto linhas = LinhasEmOrdemNatural();
        std::uint64_t passo = PassoOrdem;
        while (passo > 2 && (linhas.size() + 2) * passo > 0xFFFFFFFFull)
            passo /= 2;
        if ((linhas.size() + 2) * passo > 0xFFFFFFFFull)
            throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
        std::uint32_t o = 0;
        for (IdLinha l : linhas)
            ordem[l] = o += static_cast<std::uint32_t>(passo);
        ultimaOrdem = o;
    }

    std::uint32_t OrdemNoFim() {
        if (ultimaOrdem > 0xFFFFFFFFu - PassoOrdem) Renumera();
        if (ultimaOrdem > 0xFFFFFFFFu - 2)
            throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
        ultimaOrdem += ultimaOrdem > 0xFFFFFFFFu - PassoOrdem ? 1 : PassoOrdem;
        return ultimaOrdem;
    }

    // Natural order just before row `c`.
    std::uint32_t OrdemAntesDe(IdLinha c) {
        for (int tentativa = 0; tentativa < 2; ++tentativa) {
            const std::uint32_t oc = ordem[c];
            std::uint32_t op = 0;
            for (IdLinha l = 0; l < Linhas(); ++l)
                if (!Excluida(l) && ordem[l] < oc && ordem[l] > op) op = ordem[l];
            if (oc - op >= 2) return op + (oc - op) / 2;
            Renumera();
        }
        throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
    }

    // ---- comparisons ----
    int ComparaChave(const Chave& k, IdLinha a, IdLinha b) const {
        const Coluna& c = cols[k.campo];
        int r;
        const bool na = c.Nulo(a), nb = c.Nulo(b);
        if (na || nb) {
            r = na == nb ? 0 : (na ? -1 : 1);
        } else {
            switch (c.tipo) {
            case TipoCampo::Texto:
                r = ComparaTexto(c.txt.Ve(a), c.txt.Ve(b), k.semCaixa);
                break;
            case TipoCampo::Inteiro:
            case TipoCampo::DataHora:
                r = Sinal(c.i64[a], c.i64[b]);
                break;
            case TipoCampo::Data:
                r = Sinal(c.i32[a], c.i32[b]);
                break;
            case TipoCampo::Decimal:
                r = Sinal(c.dbl[a], c.dbl[b]);
                break;
            default:
                r = 0;
            }
        }
        return k.desc ? -r : r;
    }
    int ComparaChaves(IdLinha a, IdLinha b) const {
        for (const Chave& k : chaves)
            if (const int r = ComparaChave(k, a, b)) return r;
        return 0;
    }
    bool MenorCompleto(IdLinha a, IdLinha b) const {
        if (const int r = ComparaChaves(a, b)) return r < 0;
        return ordem[a] < ordem[b];
    }
    // Stored value of row l against a wanted value, in the order of index key k.
    int ComparaValor(const Chave& k, IdLinha l, const Celula& v) const {
        const Coluna& c = cols[k.campo];
        const bool nl = c.Nulo(l);
        int r;
        if (nl || v.nulo)
            r = nl == v.nulo ? 0 : (nl ? -1 : 1);
        else
            r = ComparaCelulaColuna(c, l, v, k.semCaixa);
        return k.desc ? -r : r;
    }
    int ComparaPrefixo(const Chave& k, IdLinha l, const QString& prefixo) const {
        const Coluna& c = cols[k.campo];
        const int r =
            c.Nulo(l) ? -1 : ComparaTexto(c.txt.Ve(l).Esquerda(prefixo.size()), Visao(prefixo), k.semCaixa);
        return k.desc ? -r : r;
    }

    bool Satisfaz(const Condicao& q, IdLinha l) const {
        const Coluna& c = cols[q.campo];
        if (c.Nulo(l)) return q.valor.nulo;
        if (q.valor.nulo) return false;
        if (c.tipo != TipoCampo::Texto) return ComparaCelulaColuna(c, l, q.valor, false) == 0;
        const VisaoTexto v = c.txt.Ve(l);
        const Qt::CaseSensitivity cs = q.semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
        switch (q.padrao) {
        case Condicao::Padrao::Exato:
            if (!q.semCaixa && v.n != q.valor.texto.size()) return false;
            return ComparaTexto(v, Visao(q.valor.texto), q.semCaixa) == 0;
        case Condicao::Padrao::Inicio:
            return ComecaCom(v, q.valor.texto, cs);
        case Condicao::Padrao::Fim:
            return TerminaCom(v, q.valor.texto, cs);
        case Condicao::Padrao::Contem:
            return Contem(v, q.valor.texto, cs);
        }
        return false;
    }

    // ---- active index ----
    void GaranteIndice() {
        AplicaAdiadas();
        if (pendentes.empty()) return;
        if (pendentes.size() > 4096 && pendentes.size() * 8 > perm.size()) {
            ReconstroiIndice(); // a long fill out of order: one sort of everything is cheaper
            return;
        }
        auto menor = [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); };
        std::sort(pendentes.begin(), pendentes.end(), menor);
        const std::size_t meio = perm.size();
        perm.insert(perm.end(), pendentes.begin(), pendentes.end());
        pendentes.clear();
        std::inplace_merge(perm.begin(), perm.begin() + static_cast<std::ptrdiff_t>(meio), perm.end(), menor);
    }
    // Sorting by a comparator that reads the columns jumps all over memory; instead, when every key field
    // has a fixed-width form whose bytes sort as the field does, each row's key (natural order last, so
    // that ties keep it) is written into one contiguous record and the records are sorted.
    std::size_t LarguraNormal(const Chave& k) const {
        const Coluna& c = cols[k.campo];
        switch (c.tipo) {
        case TipoCampo::Texto:
            if (k.semCaixa || !c.txt.fixo) return 0;
            return 2 + static_cast<std::size_t>(c.txt.fixo) * (c.txt.ehLargo ? 2 : 1);
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
        case TipoCampo::Decimal:
            return 9;
        case TipoCampo::Data:
            return 5;
        }
        return 0;
    }
    static void BigEndian(std::uint64_t v, unsigned char* o, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            o[i] = static_cast<unsigned char>(v);
            v >>= 8;
        }
    }
    void EscreveNormal(const Chave& k, IdLinha l, unsigned char* o, std::size_t w) const {
        const Coluna& c = cols[k.campo];
        if (!c.Nulo(l)) {
            o[0] = 1;
            switch (c.tipo) {
            case TipoCampo::Texto: {
                // Characters, zero padding, then the length: a text that is a prefix of another sorts first.
                const VisaoTexto v = c.txt.Ve(l);
                if (c.txt.ehLargo)
                    for (qsizetype i = 0; i < v.n; ++i)
                        BigEndian(static_cast<std::uint64_t>(CodigoUnidade(v.Unidade(i))), o + 1 + 2 * i, 2);
                else if (v.n)
                    std::memcpy(o + 1, v.p, static_cast<std::size_t>(v.n));
                o[w - 1] = static_cast<unsigned char>(v.n);
                break;
            }
            case TipoCampo::Inteiro:
            case TipoCampo::DataHora:
                BigEndian(static_cast<std::uint64_t>(c.i64[l]) ^ (1ull << 63), o + 1, 8);
                break;
            case TipoCampo::Data:
                BigEndian(static_cast<std::uint32_t>(c.i32[l]) ^ (1u << 31), o + 1, 4);
                break;
            case TipoCampo::Decimal: {
                const double d = c.dbl[l] == 0 ? 0.0 : c.dbl[l]; // -0 and 0 tie
                std::uint64_t b;
                std::memcpy(&b, &d, 8);
                b = (b >> 63) ? ~b : b ^ (1ull << 63);
                BigEndian(b, o + 1, 8);
                break;
            }
            }
        }
        if (k.desc)
            for (std::size_t i = 0; i < w; ++i)
                o[i] = static_cast<unsigned char>(~o[i]);
    }
    template <std::size_t K> void OrdenaNormal(const std::vector<std::size_t>& larguras) {
        struct Registro {
            unsigned char k[K];
            IdLinha l;
        };
        std::vector<Registro> v(perm.size());
        for (std::size_t i = 0; i < perm.size(); ++i) {
            Registro& r = v[i];
            r.l = perm[i];
            unsigned char* o = r.k;
            for (std::size_t j = 0; j < chaves.size(); ++j) {
                EscreveNormal(chaves[j], r.l, o, larguras[j]);
                o += larguras[j];
            }
            BigEndian(ordem[r.l], o, 4);
        }
        auto palavra = [](const unsigned char* p) {
            std::uint64_t x;
            std::memcpy(&x, p, 8);
            return __builtin_bswap64(x);
        };
        std::sort(v.begin(), v.end(), [&](const Registro& a, const Registro& b) {
            for (std::size_t i = 0; i < K; i += 8) {
                const std::uint64_t x = palavra(a.k + i), y = palavra(b.k + i);
                if (x != y) return x < y;
            }
            return false;
        });
        for (std::size_t i = 0; i < perm.size(); ++i)
            perm[i] = v[i].l;
    }
    bool OrdenaPorChaveNormal() {
        std::vector<std::size_t> larguras;
        std::size_t total = 4;
        for (const Chave& k : chaves) {
            const std::size_t w = LarguraNormal(k);
            if (!w) return false;
            larguras.push_back(w);
            total += w;
        }
        switch ((total + 7) / 8) {
        case 1:
            OrdenaNormal<8>(larguras);
            return true;
        case 2:
            OrdenaNormal<16>(larguras);
            return true;
        case 3:
            OrdenaNormal<24>(larguras);
            return true;
        case 4:
            OrdenaNormal<32>(larguras);
            return true;
        case 5:
            OrdenaNormal<40>(larguras);
            return true;
        case 6:
            OrdenaNormal<48>(larguras);
            return true;
        case 7:
            OrdenaNormal<56>(larguras);
            return true;
        case 8:
            OrdenaNormal<64>(larguras);
            return true;
        default:
            return false;
        }
    }
    void ReconstroiIndice() {
        pendentes.clear();
        adiadas = 0;
        LinhasEmOrdemNatural(perm);
        if (!chaves.empty()) {
            auto menor = [this](IdLinha a, IdLinha b) { return ComparaChaves(a, b) < 0; };
            if (!std::is_sorted(perm.begin(), perm.end(), menor) && !OrdenaPorChaveNormal())
                std::stable_sort(perm.begin(), perm.end(), menor);
        }
        Suja();
    }
    // The row being edited written back; true when its place in the current order may have changed.
    [[gnu::noinline]] bool GravaEdicao() {
        const IdLinha l = editada;
        atual = l;
        bool mudaChave = false;
        for (const Chave& k : chaves)
            if (ComparaValor(k, l, buf[k.campo]) != 0) mudaChave = true;
        if (mudaChave) TiraDoIndice(l);
        for (std::size_t i = 0; i < cols.size(); ++i)
            cols[i].Grava(l, buf[i]);
        if (mudaChave) RecolocaNoIndice(l);
        return mudaChave || FiltroAtivo();
    }
    // noFim: the row's natural order is the last one.
    void PoeNoIndice(IdLinha l, bool noFim) {
        // Without keys, a row at the end of the natural order goes last (the common append): it only
        // waits to be put there.
        if (noFim && chaves.empty() && pendentes.empty()) {
            if (adiadas == 0) primeiraAdiada = l;
            ++adiadas;
            return;
        }
        AplicaAdiadas();
        if (pendentes.empty() && (perm.empty() || (chaves.empty() && noFim) || MenorCompleto(perm.back(), l)))
            perm.push_back(l);
        else
            pendentes.push_back(l);
    }
    void AplicaAdiadas() {
        if (adiadas == 0) return;
        const std::size_t n = perm.size();
        perm.resize(n + adiadas);
        std::iota(perm.begin() + static_cast<std::ptrdiff_t>(n), perm.end(), primeiraAdiada);
        adiadas = 0;
    }
    std::size_t PosicaoNoIndice(IdLinha l) {
        GaranteIndice();
        auto it = std::lower_bound(perm.begin(), perm.end(), l,
                                   [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); });
        return static_cast<std::size_t>(it - perm.begin());
    }
    void TiraDoIndice(IdLinha l) {
        const std::size_t p = PosicaoNoIndice(l);
        if (p < perm.size() && perm[p] == l) perm.erase(perm.begin() + static_cast<std::ptrdiff_t>(p));
    }
    void RecolocaNoIndice(IdLinha l) {
        GaranteIndice();
        auto it = std::lower_bound(perm.begin(), perm.end(), l,
                                   [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); });
        perm.insert(it, l);
    }

    // ---- narrowing a sorted run of rows by conditions ----
    // Which conditions a range of the active index answers: returns, for each key in turn, the condition
    // used; `consumida` tells whether the range alone decides it.
    struct Uso {
        int condicao = -1;
        bool consumida = false;
        bool prefixo = false;
    };
    std::vector<Uso> PlanoIndice(const std::vector<Condicao>& conds) const {
        std::vector<Uso> plano;
        std::vector<bool> usada(conds.size(), false);
        for (const Chave& k : chaves) {
            Uso melhor;
            for (std::size_t j = 0; j < conds.size(); ++j) {
                const Condicao& q = conds[j];
                if (usada[j] || q.campo != k.campo) continue;
                if (q.padrao == Condicao::Padrao::Fim || q.padrao == Condicao::Padrao::Contem) continue;
                Uso u;
                u.condicao = static_cast<int>(j);
                u.prefixo = q.padrao == Condicao::Padrao::Inicio;
                if (u.prefixo && q.valor.nulo) continue;
                if (cols[k.campo].tipo != TipoCampo::Texto || q.valor.nulo || q.semCaixa == k.semCaixa) {
                    u.consumida = true;
                } else if (k.semCaixa) {
                    u.consumida = false; // a range without regard to case, then the exact test
                } else if (SemCaixaIndiferente(q.valor.texto)) {
                    u.consumida = true;
                } else {
                    continue;
                }
                if (melhor.condicao < 0 || (u.consumida && !melhor.consumida) ||
                    (!u.prefixo && melhor.prefixo))
                    melhor = u;
            }
            if (melhor.condicao < 0) break;
            usada[melhor.condicao] = true;
            plano.push_back(melhor);
            if (melhor.prefixo) break; // later keys are not in order inside a prefix range
        }
        return plano;
    }
    // Narrows [ini, fim) of base (sorted by the active index) by the plan.
    void Estreita(const IdLinha* base, std::size_t& ini, std::size_t& fim, const std::vector<Condicao>& conds,
                  const std::vector<Uso>& plano) const {
        for (std::size_t i = 0; i < plano.size() && ini < fim; ++i) {
            const Chave& k = chaves[i];
            const Condicao& q = conds[plano[i].condicao];
            const IdLinha* b = base + ini;
            const IdLinha* e = base + fim;
            auto cmp = [&](IdLinha l) {
                return plano[i].prefixo ? ComparaPrefixo(k, l, q.valor.texto) : ComparaValor(k, l, q.valor);
            };
            const IdLinha* lo = std::partition_point(b, e, [&](IdLinha l) { return cmp(l) < 0; });
            // The end of the range is usually near its start: gallop forward, then bisect.
            std::size_t passo = 1;
            while (lo + passo < e && cmp(lo[passo]) <= 0)
                passo *= 2;
            const IdLinha* hi = std::partition_point(lo + passo / 2, std::min(lo + passo, e),
                                                     [&](IdLinha l) { return cmp(l) <= 0; });
            ini = static_cast<std::size_t>(lo - base);
            fim = static_cast<std::size_t>(hi - base);
        }
    }
    static std::vector<int> Residuais(const std::vector<Condicao>& conds, const std::vector<Uso>& plano) {
        std::vector<bool> feita(conds.size(), false);
        for (const Uso& u : plano)
            if (u.consumida) feita[u.condicao] = true;
        std::vector<int> r;
        for (std::size_t j = 0; j < conds.size(); ++j)
            if (!feita[j]) r.push_back(static_cast<int>(j));
        return r;
    }
    bool SatisfazTodas(const std::vector<Condicao>& conds, const std::vector<int>& quais, IdLinha l) const {
        for (int j : quais)
            if (!Satisfaz(conds[j], l)) return false;
        return true;
    }

    // ---- the current order ----
    bool FiltroAtivo() const { return t.filtrada_ && !filtro.empty(); }
    void GaranteVisao() {
        if (!visaoSuja) return;
        GaranteIndice();
        usaMat = false;
        mat.clear();
        vIni = 0;
        vFim = perm.size();
        if (FiltroAtivo()) {
            const auto plano = PlanoIndice(filtro);
            Estreita(perm.data(), vIni, vFim, filtro, plano);
            const auto resto = Residuais(filtro, plano);
            if (!resto.empty()) {
                usaMat = true;
                for (std::size_t i = vIni; i < vFim; ++i)
                    if (SatisfazTodas(filtro, resto, perm[i])) mat.push_back(perm[i]);
            }
        }
        visaoSuja = false;
        posValida = false;
    }
    const IdLinha* BaseVisao() {
        GaranteVisao();
        return usaMat ? mat.data() : perm.data() + vIni;
    }
    std::size_t TamanhoVisao() {
        GaranteVisao();
        return usaMat ? mat.size() : vFim - vIni;
    }
    // Position of row l in the view, or -1.
    int PosicaoNaVisao(IdLinha l) {
        if (!Viva(l)) return -1;
        const IdLinha* b = BaseVisao();
        const std::size_t n = TamanhoVisao();
        const IdLinha* it =
            std::lower_bound(b, b + n, l, [this](IdLinha a, IdLinha c) { return MenorCompleto(a, c); });
        return (it != b + n && *it == l) ? static_cast<int>(it - b) : -1;
    }
    // Inline while nothing moved: the rules read another table's current row for every row imported.
    int PosAtual() {
        if (!visaoSuja && posValida) return posAtual;
        return CalculaPosAtual();
    }
    [[gnu::noinline]] int CalculaPosAtual() {
        GaranteVisao();
        if (posValida) return posAtual;
        const IdLinha* b = BaseVisao();
        const std::size_t n = TamanhoVisao();
        if (n == 0) {
            atual = SemLinha;
            posAtual = -1;
        } else if (!Viva(atual)) {
            posAtual = 0;
            atual = b[0];
        } else {
            const IdLinha* it = std::lower_bound(
                b, b + n, atual, [this](IdLinha a, IdLinha c) { return MenorCompleto(a, c); });
            std::size_t p = static_cast<std::size_t>(it - b);
            if (p >= n) p = n - 1; // the row left the filter: the nearest one takes its place
            posAtual = static_cast<int>(p);
            atual = b[p];
        }
        posValida = true;
        return posAtual;
    }
    void VaiPara(int p) {
        const IdLinha* b = BaseVisao();
        atual = b[p];
        posAtual = p;
        posValida = true;
        // Rows of one producer lie far apart in memory: ask for the next rows' cells ahead of time.
        const std::size_t n = TamanhoVisao();
        for (std::size_t k = static_cast<std::size_t>(p) + 1; k <= static_cast<std::size_t>(p) + 2 && k < n;
             ++k)
            PreBusca(b[k]);
    }
    void PreBusca(IdLinha l) const {
        for (const Coluna& c : cols) {
            switch (c.tipo) {
            case TipoCampo::Texto:
                if (c.txt.fixo)
                    __builtin_prefetch(c.txt.ehLargo ? static_cast<const void*>(c.txt.celLargo.Em(l))
                                                     : static_cast<const void*>(c.txt.celLatin.Em(l)));
                else
                    __builtin_prefetch(c.txt.ini.Em(l));
                break;
            case TipoCampo::Inteiro:
            case TipoCampo::DataHora:
                __builtin_prefetch(c.i64.Em(l));
                break;
            case TipoCampo::Data:
                __builtin_prefetch(c.i32.Em(l));
                break;
            case TipoCampo::Decimal:
                __builtin_prefetch(c.dbl.Em(l));
                break;
            }
        }
    }
    // The row whose stored values the current row shows (SemLinha when there is none).
    IdLinha Lida() { return PosAtual() < 0 ? SemLinha : atual; }
};

// -------------------------------------------------------------------------------------------------------

Tabela::Tabela(const QString& nome) : nome_(nome), d_(std::make_unique<Dados>(*this)) {}

Tabela::~Tabela() {
    const auto obs = observadores_;
    for (auto* o : obs)
        o->TabelaDestruida(*this);
}

// ---- fields ----

Campo& Tabela::AdicionaCampo(const QString& nome, TipoCampo tipo, int tamanho) {
    if (Aberta())
        throw ErroTabela(QStringLiteral("Feche a tabela %1 antes de alterar seus campos").arg(nome_));
    if (nome.trimmed().isEmpty()) throw ErroTabela(QStringLiteral("Campo sem nome na tabela %1").arg(nome_));
    if (ProcuraCampo(nome) >= 0)
        throw ErroTabela(QStringLiteral("O campo %1 já existe na tabela %2").arg(nome, nome_));
    campos_.emplace_back(nome, tipo, tamanho);
    nCampos_ = static_cast<int>(campos_.size());
    ++versaoCampos_;
    return campos_.back();
}

void Tabela::LimpaCampos() {
    if (Aberta())
        throw ErroTabela(QStringLiteral("Feche a tabela %1 antes de alterar seus campos").arg(nome_));
    campos_.clear();
    nCampos_ = 0;
    ++versaoCampos_;
}

int Tabela::ProcuraCampo(QAnyStringView nome) const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (QAnyStringView::equal(campos_[i].Nome(), nome)) return static_cast<int>(i);
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (QAnyStringView::compare(campos_[i].Nome(), nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int Tabela::ResolveNome(const RefCampo& campo) const {
    if (campo.indice_ >= 0) {
        if (campo.indice_ >= static_cast<int>(campos_.size()))
            throw ErroTabela(
                QStringLiteral("A tabela %1 não tem o campo número %2").arg(nome_).arg(campo.indice_));
        return campo.indice_;
    }
    const int i = ProcuraCampo(campo.nome_);
    if (i < 0)
        throw ErroTabela(
            QStringLiteral("Campo '%1' não encontrado na tabela %2").arg(campo.nome_.toString(), nome_));
    return i;
}

int Tabela::IndiceCampo(RefCampo campo) const {
    return Resolve(campo);
}
const Campo& Tabela::CampoDef(RefCampo campo) const {
    return campos_[Resolve(campo)];
}

Campo& Tabela::EditaCampo(RefCampo campo) {
    Campo& c = campos_[Resolve(campo)];
    AvisaReinicio();
    return c;
}

// ---- checks ----

void Tabela::RecusaFechada() const {
    throw ErroTabela(QStringLiteral("A tabela %1 está fechada").arg(nome_));
}

void Tabela::RecusaSomenteLeitura() const {
    throw ErroTabela(QStringLiteral("A tabela %1 é somente leitura").arg(nome_));
}

void Tabela::RecusaEdicao(int campo) const {
    if (!EmEdicao())
        throw ErroTabela(QStringLiteral("A tabela %1 não está em edição nem em inserção").arg(nome_));
    throw ErroTabela(QStringLiteral("O campo %1 não pode ser modificado").arg(campos_[campo].Nome()));
}

// ---- observers ----

// Observers unfrozen (Avisa keeps the notices of a frozen table).
void Tabela::AvisaObservadores(TipoAviso tipo, int posicao) {
    const AvisoTabela aviso{tipo, posicao};
    const auto obs = observadores_;
    for (auto* o : obs)
        if (std::find(observadores_.begin(), observadores_.end(), o) != observadores_.end())
            o->TabelaAvisa(*this, aviso);
}

void Tabela::AvisaLinhaAtual() {
    if (observadores_.empty()) return;
    Avisa(TipoAviso::LinhaAtual, congelamentos_ > 0 ? -1 : Posicao());
}

void Tabela::CongelaAtualizacoes() {
    ++congelamentos_;
}

void Tabela::RetomaAtualizacoes() {
    if (congelamentos_ == 0) return;
    if (--congelamentos_ > 0) return;
    const unsigned p = pendentes_;
    pendentes_ = 0;
    if (p & (PendReinicio | PendLinha))
        Avisa(TipoAviso::Reinicio);
    else if (p & PendAtual)
        AvisaLinhaAtual();
    else if (p & PendEstado)
        Avisa(TipoAviso::Estado);
}

void Tabela::AdicionaObservador(ObservadorTabela* observador) {
    if (observador &&
        std::find(observadores_.begin(), observadores_.end(), observador) == observadores_.end())
        observadores_.push_back(observador);
}

void Tabela::RemoveObservador(ObservadorTabela* observador) {
    observadores_.erase(std::remove(observadores_.begin(), observadores_.end(), observador),
                        observadores_.end());
}

// ---- open, close, empty ----

namespace {
std::vector<Chave> ResolveChaves(const Tabela& t, const DefinicaoIndice& def) {
    std::vector<Chave> r;
    for (const QString& nome : DivideCampos(def.campos)) {
        const int i = t.ProcuraCampo(nome);
        if (i < 0)
            throw ErroTabela(QStringLiteral("O campo %1 do índice %2 não existe na tabela %3")
                                 .arg(nome, def.nome, t.Nome()));
        Chave k;
        k.campo = i;
        k.desc = def.descendente || ListaContem(def.camposDescendentes, nome);
        k.semCaixa = def.semCaixa || ListaContem(def.camposSemCaixa, nome);
        r.push_back(k);
    }
    if (r.empty())
        throw ErroTabela(QStringLiteral("O índice %1 da tabela %2 não tem campos").arg(def.nome, t.Nome()));
    return r;
}

const DefinicaoIndice* AchaIndice(const std::vector<DefinicaoIndice>& v, const QString& nome) {
    for (const auto& d : v)
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

// Typed conditions of a filter text for the table's fields.
std::vector<Condicao> CompilaFiltro(const Tabela& t, const QString& texto, bool semCaixa) {
    std::vector<Condicao> r;
    auto falha = [&](const QString& detalhe) { throw ErroFiltro(MensagemFiltroInvalido(texto, detalhe)); };
    for (const CondicaoFiltro& c : AnalisaFiltro(texto)) {
        const int i = t.ProcuraCampo(c.campo);
        if (i < 0) falha(QStringLiteral("o campo %1 não existe na tabela %2").arg(c.campo, t.Nome()));
        const Campo& campo = t.CampoDef(i);
        const QString valorDito = c.entreApostrofos ? ApostrofaTexto(c.valor) : c.valor;
        Condicao q;
        q.campo = i;
        q.valor.nulo = false;
        if (c.operador == OperadorFiltro::Como) {
            if (campo.Tipo() != TipoCampo::Texto)
                falha(QStringLiteral("LIKE só se aplica a campos texto; o campo %1 é do tipo %2 (valor %3)")
                          .arg(campo.Nome(), NomeTipo(campo.Tipo()), valorDito));
            QString v = c.valor;
            const bool ini = v.startsWith(QLatin1Char('%')),
                       fim = v.size() > (ini ? 1 : 0) && v.endsWith(QLatin1Char('%'));
            if (ini) v.remove(0, 1);
            if (fim) v.chop(1);
            if (v.contains(QLatin1Char('%')))
                falha(QStringLiteral("no LIKE do campo %1 o % só é aceito no início ou no fim do valor %2")
                          .arg(campo.Nome(), valorDito));
            q.padrao = ini && fim ? Condicao::Padrao::Contem
                                  : (ini ? Condicao::Padrao::Fim
                                         : (fim ? Condicao::Padrao::Inicio : Condicao::Padrao::Exato));
            q.valor.texto = v;
            if (q.padrao == Condicao::Padrao::Exato && v.isEmpty()) q.valor.nulo = true;
            q.semCaixa = semCaixa;
            r.push_back(q);
            continue;
        }
        switch (campo.Tipo()) {
        case TipoCampo::Texto:
            if (!c.entreApostrofos)
                falha(QStringLiteral("o campo %1 é texto e o valor %2 deve estar entre apóstrofos")
                          .arg(campo.Nome(), c.valor));
            // A text longer than the field holds matches nothing, as it should; '' matches the empty ones.
            q.valor.texto = c.valor;
            q.valor.nulo = c.valor.isEmpty();
            q.semCaixa = semCaixa;
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::Decimal: {
            if (c.entreApostrofos)
                falha(QStringLiteral("o campo %1 é numérico e o valor %2 deve ser um número sem apóstrofos")
                          .arg(campo.Nome(), valorDito));
            double v = 0;
            if (!LeDecimalBr(c.valor, v, true))
                falha(
                    QStringLiteral("o valor %1 não é um número para o campo %2").arg(c.valor, campo.Nome()));
            if (campo.Tipo() == TipoCampo::Inteiro) {
                if (v != std::floor(v) || std::fabs(v) > 9.0e15)
                    falha(QStringLiteral("o valor %1 não é um número inteiro para o campo %2")
                              .arg(c.valor, campo.Nome()));
                q.valor.i = static_cast<std::int64_t>(v);
            } else {
                q.valor.d = v;
            }
            break;
        }
        case TipoCampo::Data: {
            QDate d;
            if (!c.entreApostrofos || !LeDataBr(c.valor, d))
                falha(QStringLiteral("o valor %1 não é uma data 'dd/mm/aaaa' para o campo %2")
                          .arg(valorDito, campo.Nome()));
            q.valor.i = d.toJulianDay();
            break;
        }
        case TipoCampo::DataHora: {
            QDateTime d;
            if (!c.entreApostrofos || !LeDataHoraBr(c.valor, d))
                falha(QStringLiteral(
                          "o valor %1 não é uma data 'dd/mm/aaaa' ou 'dd/mm/aaaa hh:mm:ss' para o campo %2")
                          .arg(valorDito, campo.Nome()));
            q.valor.i = d.date().toJulianDay() * MsDia + d.time().msecsSinceStartOfDay();
            break;
        }
        }
        r.push_back(q);
    }
    return r;
}
} // namespace

void Tabela::Abre() {
    if (Aberta()) return;
    if (campos_.empty()) throw ErroTabela(QStringLiteral("A tabela %1 não tem campos definidos").arg(nome_));
    if (ganchos.AntesAbrir) ganchos.AntesAbrir(*this);
    std::vector<Chave> chaves;
    if (!indiceAtivo_.isEmpty()) {
        const DefinicaoIndice* def = AchaIndice(indices_, indiceAtivo_);
        if (!def)
            throw ErroTabela(
                QStringLiteral("Índice %1 não encontrado na tabela %2").arg(indiceAtivo_, nome_));
        chaves = ResolveChaves(*this, *def);
    }
    std::vector<Condicao> filtro;
    if (filtrada_) filtro = CompilaFiltro(*this, filtroTexto_, filtroSemCaixa_);
    d_->Cria();
    d_->chaves = std::move(chaves);
    d_->filtro = std::move(filtro);
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    bof_ = eof_ = true;
    AvisaReinicio();
    if (ganchos.AposAbrir) ganchos.AposAbrir(*this);
}

void Tabela::Fecha() {
    if (!Aberta()) return;
    d_->LimpaLinhas();
    d_->cols.clear();
    d_->buf.clear();
    d_->preenchidas = 0;
    estado_ = EstadoTabela::Fechada;
    modificada_ = false;
    bof_ = eof_ = true;
    AvisaReinicio();
}

void Tabela::Esvazia() {
    ExigeAberta();
    d_->LimpaLinhas();
    d_->LimpaBuf();
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    bof_ = eof_ = true;
    AvisaReinicio();
}

void Tabela::Reserva(int linhas) {
    ExigeAberta();
    if (linhas <= 0) return;
    const auto n = static_cast<std::size_t>(linhas);
    for (auto& c : d_->cols)
        c.Reserva(n);
    d_->ordem.Reserva(n);
    if (d_->perm.capacity() < n) {
        d_->perm.reserve(n);
        AntecipaPaginas(d_->perm.data(), n * sizeof(IdLinha));
    }
}

std::size_t Tabela::MemoriaUsada() const {
    std::size_t r = 0;
    for (const auto& c : d_->cols)
        r += c.Memoria();
    r += d_->ordem.Memoria() + d_->excluida.capacity() / 8 + d_->perm.capacity() * 4 +
         d_->pendentes.capacity() * 4 + d_->mat.capacity() * 4;
    return r;
}

// ---- row operations ----

void Tabela::DeixaEdicao() {
    if (modificada_)
        Grava();
    else
        Cancela();
}

void Tabela::ComecaInsercao(bool anexar) {
    ExigeAberta();
    VerificaModoNavegacao();
    ExigeModificavel();
    if (ganchos.AntesInserir) ganchos.AntesInserir(*this);
    // An append needs no position (a long fill must not sort or filter at every row).
    if (!anexar) d_->PosAtual();
    d_->antesInsercao = d_->atual;
    d_->anexando = anexar || d_->atual == SemLinha;
    d_->LimpaBuf();
    estado_ = EstadoTabela::Insercao;
    modificada_ = false;
    bof_ = eof_ = false;
    Avisa(TipoAviso::Estado);
    if (ganchos.AposInserir) ganchos.AposInserir(*this);
}

void Tabela::Anexa() {
    ComecaInsercao(true);
}
void Tabela::Insere() {
    ComecaInsercao(false);
}

void Tabela::Edita() {
    ExigeAberta();
    if (EmEdicao()) return;
    if (QuantidadeRegistros() == 0) {
        Insere();
        return;
    }
    ExigeModificavel();
    if (ganchos.AntesEditar) ganchos.AntesEditar(*this);
    d_->PosAtual();
    d_->editada = d_->atual;
    for (std::size_t i = 0; i < d_->cols.size(); ++i)
        d_->buf[i] = d_->cols[i].Le(d_->editada);
    d_->ContaBuf();
    estado_ = EstadoTabela::Edicao;
    modificada_ = false;
    Avisa(TipoAviso::Estado);
    if (ganchos.AposEditar) ganchos.AposEditar(*this);
}

void Tabela::Grava() {
    if (!EmEdicao()) return;
    try {
        if (ganchos.AntesGravar) ganchos.AntesGravar(*this);
        if (!EmEdicao()) return; // the hook itself posted or cancelled
        // A row with every cell filled lacks no required value.
        if (d_->preenchidas != static_cast<std::size_t>(nCampos_)) ExigeObrigatorios();
    } catch (const ErroPost& e) {
        if (ganchos.AoErroGravar) ganchos.AoErroGravar(*this, e);
        throw;
    }
    Dados& d = *d_;
    bool reinicio = true;
    if (estado_ == EstadoTabela::Insercao) {
        const std::uint32_t o =
            d.anexando || !d.Viva(d.antesInsercao) ? d.OrdemNoFim() : d.OrdemAntesDe(d.antesInsercao);
        const IdLinha l = d.NovaLinha(o);
        if (!d.anexando) d.ordemPorLinha = false;
        d.PoeNoIndice(l, o == d.ultimaOrdem);
        d.atual = l;
    } else {
        reinicio = d.GravaEdicao();
    }
    // The buffer is read only while editing, and every edit or insert starts by filling it.
    d.Suja();
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    if (reinicio) {
        AvisaReinicio();
    } else if (!observadores_.empty()) {
        Avisa(TipoAviso::LinhaAlterada, congelamentos_ > 0 ? -1 : Posicao());
        Avisa(TipoAviso::Estado);
    }
    if (ganchos.AposGravar) ganchos.AposGravar(*this);
}

void Tabela::ExigeObrigatorios() const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].obrigatorio && d_->buf[i].nulo)
            throw ErroPost(QStringLiteral("Campo '%1' deve ter um valor").arg(campos_[i].RotuloExibicao()));
}

void Tabela::Cancela() {
    if (!EmEdicao()) return;
    if (ganchos.AntesCancelar) ganchos.AntesCancelar(*this);
    if (!EmEdicao()) return;
    const bool insercao = estado_ == EstadoTabela::Insercao;
    d_->LimpaBuf();
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    if (insercao) {
        d_->atual = d_->antesInsercao;
        d_->posValida = false;
        Avisa(TipoAviso::Estado);
        AvisaLinhaAtual();
    } else {
        if (!observadores_.empty()) Avisa(TipoAviso::LinhaAlterada, congelamentos_ > 0 ? -1 : Posicao());
        Avisa(TipoAviso::Estado);
    }
    if (ganchos.AposCancelar) ganchos.AposCancelar(*this);
}

void Tabela::Exclui() {
    ExigeAberta();
    if (estado_ == EstadoTabela::Insercao) {
        Cancela();
        return;
    }
    if (QuantidadeRegistros() == 0)
        throw ErroTabela(QStringLiteral("Não há linha a excluir: a tabela %1 está vazia").arg(nome_));
    ExigeModificavel();
    if (ganchos.AntesExcluir) ganchos.AntesExcluir(*this);
    Dados& d = *d_;
    const int p = d.PosAtual();
    const IdLinha l = d.atual;
    d.TiraDoIndice(l);
    for (auto& c : d.cols)
        if (c.tipo == TipoCampo::Texto) c.txt.Libera(l);
    if (d.excluida.size() <= l) d.excluida.resize(d.Linhas(), false);
    d.excluida[l] = true;
    --d.vivas;
    d.LimpaBuf();
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    d.Suja();
    const std::size_t n = d.TamanhoVisao();
    if (n == 0) {
        d.atual = SemLinha;
        d.posAtual = -1;
        d.posValida = true;
    } else {
        d.VaiPara(std::min(p, static_cast<int>(n) - 1));
    }
    bof_ = n == 0;
    eof_ = n == 0;
    AvisaReinicio();
    if (ganchos.AposExcluir) ganchos.AposExcluir(*this);
}

// ---- values of the current row ----

[[gnu::always_inline]] inline IdLinha Tabela::LinhaLida() const {
    return Aberta() ? d_->Lida() : SemLinha;
}

bool Tabela::NuloNoCampo(int i) const {
    if (EmEdicao()) return d_->buf[i].nulo;
    if (!Aberta()) return true;
    // The current row known already (the rules ask another table's for every row imported).
    const Dados& d = *d_;
    if (!d.visaoSuja && d.posValida) return d.posAtual < 0 || d.cols[i].Nulo(d.atual);
    return NuloNaLinhaLida(i);
}

bool Tabela::NuloNaLinhaLida(int i) const {
    const IdLinha l = LinhaLida();
    return l == SemLinha || d_->cols[i].Nulo(l);
}

QVariant Tabela::Valor(RefCampo campo) const {
    const int i = Resolve(campo);
    if (EmEdicao()) return CelulaParaVariant(campos_[i].Tipo(), d_->buf[i]);
    const IdLinha l = LinhaLida();
    if (l == SemLinha) return QVariant();
    return CelulaParaVariant(campos_[i].Tipo(), d_->cols[i].Le(l));
}

QString Tabela::TextoNoCampo(int i) const {
    if (EmEdicao()) return CelulaParaTexto(campos_[i].Tipo(), d_->buf[i]);
    const IdLinha l = LinhaLida();
    if (l == SemLinha) return QString();
    return CelulaParaTexto(campos_[i].Tipo(), d_->cols[i].Le(l));
}

qint64 Tabela::Inteiro(RefCampo campo) const {
    const int i = Resolve(campo);
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Inteiro:
        if (!EmEdicao()) {
            const IdLinha l = LinhaLida();
            return l == SemLinha || d_->cols[i].Nulo(l) ? 0 : d_->cols[i].i64[l];
        }
        return d_->buf[i].nulo ? 0 : d_->buf[i].i;
    case TipoCampo::Decimal:
        return static_cast<qint64>(std::llrint(Decimal(i)));
    case TipoCampo::Texto: {
        const QString s = Texto(i);
        qint64 r = 0;
        if (s.isEmpty()) return 0;
        if (!LeInteiroBr(s, r))
            throw ErroTabela(
                QStringLiteral("'%1' não é um valor inteiro válido (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não numérico").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

double Tabela::Decimal(RefCampo campo) const {
    const int i = Resolve(campo);
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Decimal:
        if (!EmEdicao()) {
            const IdLinha l = LinhaLida();
            return l == SemLinha || d_->cols[i].Nulo(l) ? 0.0 : d_->cols[i].dbl[l];
        }
        return d_->buf[i].nulo ? 0.0 : d_->buf[i].d;
    case TipoCampo::Inteiro:
        return static_cast<double>(Inteiro(i));
    case TipoCampo::Texto: {
        const QString s = Texto(i);
        double r = 0;
        if (s.isEmpty()) return 0;
        if (!LeDecimalBr(s, r))
            throw ErroTabela(QStringLiteral("'%1' não é um número válido (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não numérico").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

QDate Tabela::Data(RefCampo campo) const {
    const int i = Resolve(campo);
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Data:
        if (!EmEdicao()) {
            const IdLinha l = LinhaLida();
            return l == SemLinha || d_->cols[i].Nulo(l) ? QDate() : QDate::fromJulianDay(d_->cols[i].i32[l]);
        }
        return d_->buf[i].nulo ? QDate() : QDate::fromJulianDay(d_->buf[i].i);
    case TipoCampo::DataHora:
        return DataHora(i).date();
    case TipoCampo::Texto: {
        const QString s = Texto(i);
        QDate r;
        if (s.isEmpty()) return r;
        if (!LeDataBr(s, r))
            throw ErroTabela(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não data").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

QDateTime Tabela::DataHora(RefCampo campo) const {
    const int i = Resolve(campo);
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::DataHora:
        if (!EmEdicao()) {
            const IdLinha l = LinhaLida();
            return l == SemLinha || d_->cols[i].Nulo(l) ? QDateTime() : MsParaDataHora(d_->cols[i].i64[l]);
        }
        return d_->buf[i].nulo ? QDateTime() : MsParaDataHora(d_->buf[i].i);
    case TipoCampo::Data: {
        const QDate d = Data(i);
        return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
    }
    case TipoCampo::Texto: {
        const QString s = Texto(i);
        QDateTime r;
        if (s.isEmpty()) return r;
        if (!LeDataHoraBr(s, r))
            throw ErroTabela(QStringLiteral("'%1' não é uma data e hora válida (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não data").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

QString Tabela::TextoExibicao(RefCampo campo) const {
    const int i = Resolve(campo);
    const QVariant v = Valor(i);
    const QString s = AplicaFormatoExibicao(campos_[i], v);
    return campos_[i].aoObterTexto ? campos_[i].aoObterTexto(v, s) : s;
}

// ---- writes ----

namespace {
[[noreturn]] void RecusaDataForaDoAlcance(const QString& campo) {
    throw ErroTabela(QStringLiteral("Data fora do alcance no campo %1").arg(campo));
}
// A date's value in a cell, its Julian day; false (null) for an invalid date.
inline bool ValorData(const QDate& d, const QString& campo, std::int64_t& r) {
    if (!d.isValid()) return false;
    const qint64 jd = d.toJulianDay();
    if (jd <= Nulo32 || jd > std::numeric_limits<std::int32_t>::max()) RecusaDataForaDoAlcance(campo);
    r = jd;
    return true;
}
bool ValorDataHora(const QDateTime& d, const QString& campo, std::int64_t& r) {
    if (!d.isValid()) return false;
    const qint64 jd = d.date().toJulianDay();
    if (jd < -1000000000LL || jd > 1000000000LL) RecusaDataForaDoAlcance(campo);
    r = jd * MsDia + d.time().msecsSinceStartOfDay();
    return true;
}
void MarcaData(Celula& c, const QDate& d, const QString& campo) {
    if (ValorData(d, campo, c.i))
        c.nulo = false;
    else
        c = Celula();
}
void MarcaDataHora(Celula& c, const QDateTime& d, const QString& campo) {
    if (ValorDataHora(d, campo, c.i))
        c.nulo = false;
    else
        c = Celula();
}
} // namespace

void Tabela::DefineNuloNoCampo(int i) {
    ExigeEdicao(i);
    d_->PoeNulo(d_->buf[i]);
    ValorDefinido();
}

void Tabela::DefineTextoNoCampo(int i, const QString& texto) {
    ExigeEdicao(i);
    const Campo& c = campos_[i];
    Celula& cel = d_->buf[i];
    auto invalido = [&](const QString& tipo) {
        return ErroTabela(QStringLiteral("'%1' não é %2 válido para o campo %3").arg(texto, tipo, c.Nome()));
    };
    if (c.Tipo() == TipoCampo::Texto) {
        const qsizetype n = TamanhoGuardado(c, texto.size());
        if (n == 0) {
            d_->PoeNulo(cel);
        } else {
            // Copied into the buffer's own string, reused row after row: sharing the caller's string
            // would cost two atomic counts per value.
            cel.emLatin1 = false;
            cel.texto.resize(n);
            std::memcpy(cel.texto.data(), texto.constData(), static_cast<std::size_t>(n) * sizeof(QChar));
            d_->PoeValor(cel);
        }
    } else if (texto.trimmed().isEmpty()) {
        d_->PoeNulo(cel);
    } else {
        switch (c.Tipo()) {
        case TipoCampo::Inteiro: {
            qint64 v = 0;
            if (!LeInteiroBr(texto, v) || v < std::numeric_limits<std::int32_t>::min() ||
                v > std::numeric_limits<std::int32_t>::max())
                throw invalido(QStringLiteral("um valor inteiro"));
            cel.i = v;
            d_->PoeValor(cel);
            break;
        }
        case TipoCampo::Decimal: {
            double v = 0;
            if (!LeDecimalBr(texto, v)) throw invalido(QStringLiteral("um número"));
            cel.d = v;
            d_->PoeValor(cel);
            break;
        }
        case TipoCampo::Data: {
            QDate v;
            if (!LeDataBr(texto, v)) throw invalido(QStringLiteral("uma data"));
            d_->PoeData(cel, ValorData(v, c.Nome(), cel.i));
            break;
        }
        case TipoCampo::DataHora: {
            QDateTime v;
            if (!LeDataHoraBr(texto, v)) throw invalido(QStringLiteral("uma data e hora"));
            d_->PoeData(cel, ValorDataHora(v, c.Nome(), cel.i));
            break;
        }
        default:
            break;
        }
    }
    ValorDefinido();
}

// The writes a reader makes for every row go straight when nothing is out of the ordinary: a value of
// the field's own type, the row in edit, the field writable (a text short enough for a fixed cell).
// Anything else takes the general path, which checks and refuses as always.

void Tabela::DefineTextoLatin1NoCampo(int i, QLatin1StringView texto) {
    const Campo& c = campos_[i];
    const qsizetype n = TamanhoGuardado(c, texto.size());
    if (c.Tipo() == TipoCampo::Texto && n > 0 && n <= MaxTextoFixo && Gravavel(i)) [[likely]] {
        Celula& cel = d_->buf[i];
        cel.emLatin1 = true;
        cel.nLatin1 = static_cast<std::uint32_t>(n);
        CopiaCurta(cel.curto, texto.data(), static_cast<std::size_t>(n));
        d_->PoeValor(cel);
        ValorDefinido();
        return;
    }
    DefineTextoLatin1Geral(i, texto);
}

void Tabela::DefineTextoLatin1Geral(int i, QLatin1StringView texto) {
    const Campo& c = campos_[i];
    if (c.Tipo() != TipoCampo::Texto) {
        DefineTexto(i, QString(texto));
        return;
    }
    ExigeEdicao(i);
    Celula& cel = d_->buf[i];
    const qsizetype n = TamanhoGuardado(c, texto.size());
    if (n == 0) {
        d_->PoeNulo(cel);
    } else {
        cel.DefineLatin1(texto.data(), static_cast<std::size_t>(n));
        d_->PoeValor(cel);
    }
    ValorDefinido();
}

void Tabela::AvisaValorDefinido() {
    Avisa(TipoAviso::LinhaAlterada, estado_ == EstadoTabela::Edicao && !congelamentos_ ? Posicao() : -1);
}

void Tabela::DefineInteiroNoCampo(int i, qint64 valor) {
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, QString::number(valor));
        return;
    case TipoCampo::Decimal:
        DefineDecimal(i, static_cast<double>(valor));
        return;
    case TipoCampo::Inteiro:
        ExigeEdicao(i);
        if (valor < std::numeric_limits<std::int32_t>::min() ||
            valor > std::numeric_limits<std::int32_t>::max())
            throw ErroTabela(
                QStringLiteral("O valor %1 não cabe no campo inteiro %2").arg(valor).arg(c.Nome()));
        d_->buf[i].i = valor;
        d_->PoeValor(d_->buf[i]);
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe o número %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()))
                             .arg(valor));
    }
    ValorDefinido();
}

void Tabela::DefineDecimalNoCampo(int i, double valor) {
    if (campos_[i].Tipo() == TipoCampo::Decimal && std::isfinite(valor) && Gravavel(i)) [[likely]] {
        Celula& cel = d_->buf[i];
        cel.d = valor;
        d_->PoeValor(cel);
        ValorDefinido();
        return;
    }
    DefineDecimalGeral(i, valor);
}

void Tabela::DefineDecimalGeral(int i, double valor) {
    const Campo& c = campos_[i];
    if (!std::isfinite(valor))
        throw ErroTabela(QStringLiteral("Valor numérico inválido para o campo %1").arg(c.Nome()));
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, DecimalParaTexto(valor));
        return;
    case TipoCampo::Inteiro:
        if (valor != std::floor(valor))
            throw ErroTabela(
                QStringLiteral("O valor %1 não é inteiro (campo %2)").arg(DecimalParaTexto(valor), c.Nome()));
        DefineInteiro(i, static_cast<qint64>(std::max(-9.0e18, std::min(9.0e18, valor))));
        return;
    case TipoCampo::Decimal:
        ExigeEdicao(i);
        d_->buf[i].d = valor;
        d_->PoeValor(d_->buf[i]);
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe o número %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), DecimalParaTexto(valor)));
    }
    ValorDefinido();
}

void Tabela::DefineDataNoCampo(int i, const QDate& valor) {
    if (campos_[i].Tipo() == TipoCampo::Data && valor.isValid() && Gravavel(i)) [[likely]] {
        const qint64 jd = valor.toJulianDay();
        if (jd > Nulo32 && jd <= std::numeric_limits<std::int32_t>::max()) {
            Celula& cel = d_->buf[i];
            cel.i = jd;
            d_->PoeValor(cel);
            ValorDefinido();
            return;
        }
    }
    DefineDataGeral(i, valor);
}

void Tabela::DefineDataGeral(int i, const QDate& valor) {
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, valor.isValid() ? DataParaTexto(valor) : QString());
        return;
    case TipoCampo::DataHora:
        DefineDataHora(i, valor.isValid() ? QDateTime(valor, QTime(0, 0)) : QDateTime());
        return;
    case TipoCampo::Data:
        ExigeEdicao(i);
        d_->PoeData(d_->buf[i], ValorData(valor, c.Nome(), d_->buf[i].i));
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe a data %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), DataParaTexto(valor)));
    }
    ValorDefinido();
}

void Tabela::DefineDataHoraNoCampo(int i, const QDateTime& valor) {
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, valor.isValid() ? DataHoraParaTexto(valor) : QString());
        return;
    case TipoCampo::Data:
        DefineData(i, valor.date());
        return;
    case TipoCampo::DataHora:
        ExigeEdicao(i);
        d_->PoeData(d_->buf[i], ValorDataHora(valor, c.Nome(), d_->buf[i].i));
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe a data %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), DataHoraParaTexto(valor)));
    }
    ValorDefinido();
}

void Tabela::DefineValor(RefCampo campo, const QVariant& valor) {
    const int i = Resolve(campo);
    if (!valor.isValid() || valor.isNull()) {
        DefineNulo(i);
        return;
    }
    switch (valor.typeId()) {
    case QMetaType::QString:
        DefineTexto(i, valor.toString());
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        DefineInteiro(i, valor.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        DefineDecimal(i, valor.toDouble());
        break;
    case QMetaType::QDate:
        DefineData(i, valor.toDate());
        break;
    case QMetaType::QDateTime:
        DefineDataHora(i, valor.toDateTime());
        break;
    default:
        if (!valor.canConvert<QString>())
            throw ErroTabela(QStringLiteral("Valor de tipo %1 não aceito pelo campo %2")
                                 .arg(QString::fromLatin1(valor.typeName()), campos_[i].Nome()));
        DefineTexto(i, valor.toString());
    }
}

// ---- reading by position ----

IdLinha Tabela::LinhaEm(int posicao) const {
    ExigeAberta();
    const std::size_t n = d_->TamanhoVisao();
    if (posicao < 0 || static_cast<std::size_t>(posicao) >= n)
        throw ErroTabela(
            QStringLiteral("A posição %1 está fora da tabela %2 (%3 linhas)").arg(posicao).arg(nome_).arg(n));
    return d_->BaseVisao()[posicao];
}

QVariant Tabela::ValorEm(int posicao, RefCampo campo) const {
    const int i = Resolve(campo);
    const IdLinha l = LinhaEm(posicao);
    if (estado_ == EstadoTabela::Edicao && l == d_->editada)
        return CelulaParaVariant(campos_[i].Tipo(), d_->buf[i]);
    return CelulaParaVariant(campos_[i].Tipo(), d_->cols[i].Le(l));
}

void Tabela::TextoEm(int posicao, RefCampo campo, QString& destino) const {
    const int i = Resolve(campo);
    const IdLinha l = LinhaEm(posicao);
    const Coluna& c = d_->cols[i];
    if (c.tipo != TipoCampo::Texto || (estado_ == EstadoTabela::Edicao && l == d_->editada)) {
        destino = TextoEmNoCampo(posicao, i);
        return;
    }
    if (c.txt.Nulo(l)) {
        destino = QString();
        return;
    }
    const VisaoTexto v = c.txt.Ve(l);
    destino.resize(v.n);
    QChar* d = destino.data();
    for (qsizetype k = 0; k < v.n; ++k)
        d[k] = QChar(v.Unidade(k));
}

QString Tabela::TextoEmNoCampo(int posicao, int i) const {
    const IdLinha l = LinhaEm(posicao);
    if (estado_ == EstadoTabela::Edicao && l == d_->editada)
        return CelulaParaTexto(campos_[i].Tipo(), d_->buf[i]);
    const Coluna& c = d_->cols[i];
    // A stored text straight from its cell (the walks over a whole column read millions).
    if (c.tipo == TipoCampo::Texto) return c.txt.Nulo(l) ? QString() : c.txt.Ve(l).ParaQString();
    return CelulaParaTexto(campos_[i].Tipo(), c.Le(l));
}

QString Tabela::TextoExibicaoEm(int posicao, RefCampo campo) const {
    const int i = Resolve(campo);
    const QVariant v = ValorEm(posicao, i);
    const QString s = AplicaFormatoExibicao(campos_[i], v);
    return campos_[i].aoObterTexto ? campos_[i].aoObterTexto(v, s) : s;
}

bool Tabela::NuloEm(int posicao, RefCampo campo) const {
    const int i = Resolve(campo);
    const IdLinha l = LinhaEm(posicao);
    if (estado_ == EstadoTabela::Edicao && l == d_->editada) return d_->buf[i].nulo;
    return d_->cols[i].Nulo(l);
}

// ---- navigation ----

int Tabela::QuantidadeRegistros() const {
    if (!Aberta()) return 0;
    return static_cast<int>(d_->TamanhoVisao());
}

int Tabela::Posicao() const {
    if (!Aberta()) return -1;
    return d_->PosAtual();
}

IdLinha Tabela::LinhaAtual() const {
    if (!Aberta() || d_->PosAtual() < 0) return SemLinha;
    return d_->atual;
}

void Tabela::Primeiro() {
    ExigeAberta();
    VerificaModoNavegacao();
    const std::size_t n = d_->TamanhoVisao();
    if (n) d_->VaiPara(0);
    bof_ = true;
    eof_ = n == 0;
    AvisaLinhaAtual();
}

void Tabela::Ultimo() {
    ExigeAberta();
    VerificaModoNavegacao();
    const std::size_t n = d_->TamanhoVisao();
    if (n) d_->VaiPara(static_cast<int>(n) - 1);
    eof_ = true;
    bof_ = n == 0;
    AvisaLinhaAtual();
}

void Tabela::Proximo() {
    ExigeAberta();
    VerificaModoNavegacao();
    const int n = static_cast<int>(d_->TamanhoVisao());
    const int p = d_->PosAtual();
    if (p + 1 < n) {
        d_->VaiPara(p + 1);
        bof_ = eof_ = false;
        AvisaLinhaAtual();
    } else {
        eof_ = true;
    }
}

void Tabela::Anterior() {
    ExigeAberta();
    VerificaModoNavegacao();
    const int p = d_->PosAtual();
    if (p > 0) {
        d_->VaiPara(p - 1);
        bof_ = eof_ = false;
        AvisaLinhaAtual();
    } else {
        bof_ = true;
    }
}

void Tabela::VaiParaPosicao(int posicao) {
    ExigeAberta();
    VerificaModoNavegacao();
    const int n = static_cast<int>(d_->TamanhoVisao());
    if (posicao < 0 || posicao >= n)
        throw ErroTabela(
            QStringLiteral("A posição %1 está fora da tabela %2 (%3 linhas)").arg(posicao).arg(nome_).arg(n));
    d_->VaiPara(posicao);
    bof_ = eof_ = false;
    AvisaLinhaAtual();
}

// ---- bookmarks ----

Marcador Tabela::MarcaLinhaAtual() const {
    if (!Aberta() || estado_ == EstadoTabela::Insercao || d_->PosAtual() < 0) return Marcador();
    return Marcador{d_->atual, d_->geracao};
}

bool Tabela::MarcadorValido(const Marcador& m) const {
    return Aberta() && !m.Vazio() && m.geracao == d_->geracao && d_->Viva(m.linha);
}

bool Tabela::VaiParaMarcador(const Marcador& m) {
    ExigeAberta();
    VerificaModoNavegacao();
    if (!MarcadorValido(m)) return false;
    const int p = d_->PosicaoNaVisao(m.linha);
    if (p < 0) return false;
    d_->VaiPara(p);
    bof_ = eof_ = false;
    AvisaLinhaAtual();
    return true;
}

// ---- indexes ----

void Tabela::AdicionaIndice(const DefinicaoIndice& definicao) {
    if (definicao.nome.trimmed().isEmpty())
        throw ErroTabela(QStringLiteral("Índice sem nome na tabela %1").arg(nome_));
    if (DivideCampos(definicao.campos).isEmpty())
        throw ErroTabela(
            QStringLiteral("O índice %1 da tabela %2 não tem campos").arg(definicao.nome, nome_));
    const bool ativo =
        !indiceAtivo_.isEmpty() && definicao.nome.compare(indiceAtivo_, Qt::CaseInsensitive) == 0;
    std::vector<Chave> chaves;
    if (ativo && Aberta()) {
        VerificaModoNavegacao();
        chaves = ResolveChaves(*this, definicao);
    }
    bool trocou = false;
    for (auto& d : indices_)
        if (d.nome.compare(definicao.nome, Qt::CaseInsensitive) == 0) {
            d = definicao;
            trocou = true;
        }
    if (!trocou) indices_.push_back(definicao);
    if (ativo && Aberta()) {
        indiceAtivo_ = definicao.nome;
        d_->chaves = std::move(chaves);
        d_->ReconstroiIndice();
        AvisaReinicio();
    }
}

void Tabela::RemoveIndice(const QString& nome) {
    if (!indiceAtivo_.isEmpty() && nome.compare(indiceAtivo_, Qt::CaseInsensitive) == 0)
        DefineIndiceAtivo(QString());
    indices_.erase(std::remove_if(indices_.begin(), indices_.end(),
                                  [&](const DefinicaoIndice& d) {
                                      return d.nome.compare(nome, Qt::CaseInsensitive) == 0;
                                  }),
                   indices_.end());
}

void Tabela::LimpaIndices() {
    DefineIndiceAtivo(QString());
    indices_.clear();
}

bool Tabela::ExisteIndice(const QString& nome) const {
    return AchaIndice(indices_, nome) != nullptr;
}

void Tabela::DefineIndiceAtivo(const QString& nome) {
    const DefinicaoIndice* def = nullptr;
    if (!nome.isEmpty()) {
        def = AchaIndice(indices_, nome);
        if (!def) throw ErroTabela(QStringLiteral("Índice %1 não encontrado na tabela %2").arg(nome, nome_));
    }
    if (!Aberta()) {
        indiceAtivo_ = def ? def->nome : QString();
        return;
    }
    VerificaModoNavegacao();
    std::vector<Chave> chaves;
    if (def) chaves = ResolveChaves(*this, *def);
    d_->PosAtual(); // the current row stays current
    indiceAtivo_ = def ? def->nome : QString();
    d_->chaves = std::move(chaves);
    d_->ReconstroiIndice();
    AvisaReinicio();
}

QString Tabela::CamposIndiceAtivo() const {
    const DefinicaoIndice* def = indiceAtivo_.isEmpty() ? nullptr : AchaIndice(indices_, indiceAtivo_);
    return def ? def->campos : QString();
}

namespace {
// A looked-for value in the field's own type.
Celula CelulaDe(const Campo& c, const QVariant& v) {
    Celula r;
    if (!v.isValid() || v.isNull()) return r;
    auto invalido = [&]() {
        return ErroTabela(QStringLiteral("O valor '%1' não serve para o campo %2 (%3)")
                              .arg(v.toString(), c.Nome(), NomeTipo(c.Tipo())));
    };
    const int tipo = v.typeId();
    const bool ehTexto = tipo == QMetaType::QString;
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        r.texto = v.toString();
        r.nulo = r.texto.isEmpty();
        break;
    case TipoCampo::Inteiro: {
        qint64 x = 0;
        bool ok = false;
        if (ehTexto)
            ok = LeInteiroBr(v.toString(), x);
        else if (tipo != QMetaType::QDate && tipo != QMetaType::QDateTime) {
            const double dv = v.toDouble(&ok);
            ok = ok && dv == std::floor(dv) && std::fabs(dv) < 9.0e15;
            x = static_cast<qint64>(dv);
        }
        if (!ok) throw invalido();
        r.nulo = false;
        r.i = x;
        break;
    }
    case TipoCampo::Decimal: {
        double x = 0;
        bool ok = false;
        if (ehTexto)
            ok = LeDecimalBr(v.toString(), x, true);
        else if (tipo != QMetaType::QDate && tipo != QMetaType::QDateTime)
            x = v.toDouble(&ok);
        if (!ok) throw invalido();
        r.nulo = false;
        r.d = x;
        break;
    }
    case TipoCampo::Data: {
        QDate d;
        if (tipo == QMetaType::QDate)
            d = v.toDate();
        else if (tipo == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else if (!ehTexto || !LeDataBr(v.toString(), d))
            throw invalido();
        MarcaData(r, d, c.Nome());
        break;
    }
    case TipoCampo::DataHora: {
        QDateTime d;
        if (tipo == QMetaType::QDateTime)
            d = v.toDateTime();
        else if (tipo == QMetaType::QDate)
            d = QDateTime(v.toDate(), QTime(0, 0));
        else if (!ehTexto || !LeDataHoraBr(v.toString(), d))
            throw invalido();
        MarcaDataHora(r, d, c.Nome());
        break;
    }
    }
    return r;
}
} // namespace

Faixa Tabela::FaixaIndice(const QVariantList& valores) const {
    ExigeAberta();
    Dados& d = *d_;
    if (d.chaves.empty())
        throw ErroTabela(
            QStringLiteral("A tabela %1 não tem índice ativo para a busca por faixa").arg(nome_));
    if (valores.isEmpty() || valores.size() > static_cast<qsizetype>(d.chaves.size()))
        throw ErroTabela(QStringLiteral("O índice %1 da tabela %2 tem %3 campo(s); foram dados %4 valor(es)")
                             .arg(indiceAtivo_, nome_)
                             .arg(d.chaves.size())
                             .arg(valores.size()));
    std::vector<Condicao> conds;
    std::vector<Dados::Uso> plano;
    for (qsizetype i = 0; i < valores.size(); ++i) {
        const Chave& k = d.chaves[static_cast<std::size_t>(i)];
        Condicao q;
        q.campo = k.campo;
        q.valor = CelulaDe(campos_[k.campo], valores[i]);
        q.semCaixa = k.semCaixa;
        conds.push_back(q);
        plano.push_back(Dados::Uso{static_cast<int>(i), true, false});
    }
    const IdLinha* base = d.BaseVisao();
    std::size_t ini = 0, fim = d.TamanhoVisao();
    d.Estreita(base, ini, fim, conds, plano);
    return Faixa{static_cast<int>(ini), static_cast<int>(fim)};
}

// ---- filter ----

void Tabela::DefineFiltro(const QString& texto) {
    if (filtrada_ && Aberta()) {
        VerificaModoNavegacao();
        auto conds = CompilaFiltro(*this, texto, filtroSemCaixa_);
        filtroTexto_ = texto;
        d_->filtro = std::move(conds);
        d_->Suja();
        AvisaReinicio();
        Primeiro();
    } else {
        filtroTexto_ = texto;
    }
}

void Tabela::DefineFiltrada(bool sim) {
    if (sim == filtrada_) return;
    if (!Aberta()) {
        filtrada_ = sim;
        return;
    }
    VerificaModoNavegacao();
    std::vector<Condicao> conds;
    if (sim) conds = CompilaFiltro(*this, filtroTexto_, filtroSemCaixa_);
    filtrada_ = sim;
    d_->filtro = std::move(conds);
    d_->Suja();
    AvisaReinicio();
    Primeiro();
}

void Tabela::DefineFiltroSemCaixa(bool sim) {
    if (sim == filtroSemCaixa_) return;
    if (filtrada_ && Aberta()) {
        VerificaModoNavegacao();
        auto conds = CompilaFiltro(*this, filtroTexto_, sim);
        filtroSemCaixa_ = sim;
        d_->filtro = std::move(conds);
        d_->Suja();
        AvisaReinicio();
        Primeiro();
    } else {
        filtroSemCaixa_ = sim;
    }
}

bool Tabela::FiltroUsaIndice() const {
    if (!Aberta() || !d_->FiltroAtivo()) return false;
    d_->GaranteVisao();
    return !d_->usaMat;
}

bool Tabela::Localiza(const QString& campos, const QVariantList& valores, OpcoesLocaliza opcoes) {
    ExigeAberta();
    VerificaModoNavegacao();
    const QStringList nomes = DivideCampos(campos);
    if (nomes.isEmpty() || nomes.size() != valores.size())
        throw ErroTabela(QStringLiteral("Localiza na tabela %1: %2 campo(s) e %3 valor(es)")
                             .arg(nome_)
                             .arg(nomes.size())
                             .arg(valores.size()));
    Dados& d = *d_;
    std::vector<Condicao> conds;
    for (qsizetype i = 0; i < nomes.size(); ++i) {
        const int c = Resolve(nomes[i]);
        Condicao q;
        q.campo = c;
        q.valor = CelulaDe(campos_[c], valores[i]);
        q.semCaixa = opcoes.semCaixa;
        if (opcoes.parcial && i == nomes.size() - 1 && campos_[c].Tipo() == TipoCampo::Texto && !q.valor.nulo)
            q.padrao = Condicao::Padrao::Inicio;
        conds.push_back(q);
    }
    const IdLinha* base = d.BaseVisao();
    std::size_t ini = 0, fim = d.TamanhoVisao();
    const auto plano = d.PlanoIndice(conds);
    d.Estreita(base, ini, fim, conds, plano);
    const auto resto = Dados::Residuais(conds, plano);
    for (std::size_t p = ini; p < fim; ++p) {
        if (d.SatisfazTodas(conds, resto, base[p])) {
            d.VaiPara(static_cast<int>(p));
            bof_ = eof_ = false;
            AvisaLinhaAtual();
            return true;
        }
    }
    return false;
}

} // namespace brenvo
