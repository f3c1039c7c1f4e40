#include "import/leitor_txt.h"

#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/md5.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/validadores.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace brenvo {

namespace {

const QString kTracos182 = QString(182, QLatin1Char('-'));

// ---- the file's lines ------------------------------------------------------------------------------

// The lines of a text file, read a megabyte at a time. Windows-1252 and UTF-8 bytes are handed over as
// they are; UTF-16 is turned into UTF-8 first, the whole file at once, so that the reader deals with two
// byte encodings only. A line is valid until the next call; LinhaEm reads one again by where it starts.
class ArquivoLinhas {
public:
    // Throws std::runtime_error when the file cannot be opened or read.
    void Abre(const QString& caminho) {
        caminho_ = caminho;
        arquivo_.setFileName(caminho);
        if (!arquivo_.open(QIODevice::ReadOnly)) Falha();
        unsigned char marca[3] = {};
        const qint64 lidos = arquivo_.read(reinterpret_cast<char*>(marca), 3);
        if (lidos < 0) Falha();
        if (lidos >= 3 && marca[0] == 0xEF && marca[1] == 0xBB && marca[2] == 0xBF) {
            utf8_ = true;
            inicio_ = 3;
        } else if (lidos >= 2 &&
                   ((marca[0] == 0xFF && marca[1] == 0xFE) || (marca[0] == 0xFE && marca[1] == 0xFF))) {
            utf8_ = true;
            inicio_ = 2;
            if (!arquivo_.seek(inicio_)) Falha();
            const QByteArray bruto = arquivo_.readAll();
            if (arquivo_.error() != QFileDevice::NoError) Falha();
            QStringDecoder decodificador(marca[0] == 0xFF ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
            const QByteArray utf8 = QString(decodificador.decode(bruto)).toUtf8();
            convertido_.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            emMemoria_ = true;
        }
        if (!emMemoria_) buf_.resize(kPedaco);
        Rebobina();
    }

    void Rebobina() {
        if (emMemoria_) {
            ini_ = 0;
            fim_ = convertido_.size();
            base_ = 0;
            fimArquivo_ = true;
            return;
        }
        if (!arquivo_.seek(inicio_)) Falha();
        ini_ = fim_ = 0;
        base_ = 0;
        fimArquivo_ = false;
    }

    qint64 Tamanho() const { return arquivo_.size(); }
    bool Utf8() const { return utf8_; }

    // The next lines of the file: those the buffer holds whole, at most `maximo` (at least one, unless
    // the file is over), and where each starts. They stay valid until the next call.
    bool ProximoBloco(std::vector<std::string_view>& linhas, std::size_t maximo = 4096,
                      std::vector<std::uint64_t>* inicios = nullptr) {
        linhas.clear();
        if (inicios) inicios->clear();
        const char* d = Dados();
        for (;;) {
            while (linhas.size() < maximo) {
                const void* nl = std::memchr(d + ini_, '\n', fim_ - ini_);
                if (!nl) break;
                const std::size_t fim = static_cast<std::size_t>(static_cast<const char*>(nl) - d);
                Junta(linhas, inicios, ini_, fim);
                ini_ = fim + 1;
            }
            if (!linhas.empty()) return true;
            if (fimArquivo_) {
                if (ini_ == fim_) return false;
                Junta(linhas, inicios, ini_, fim_);
                ini_ = fim_;
                return true;
            }
            // What is left of the buffer goes to its start; a line longer than the buffer makes it grow.
            const std::size_t resto = fim_ - ini_;
            if (ini_ > 0) {
                std::memmove(buf_.data(), buf_.data() + ini_, resto);
                base_ += ini_;
                ini_ = 0;
                fim_ = resto;
            }
            if (fim_ == buf_.size()) buf_.resize(buf_.size() * 2);
            Enche();
            d = Dados();
        }
    }

    // The line that starts at `inicio` (as ProximoBloco told), read again; `copia` may hold its bytes.
    // Reading again from the file spares keeping every line of a month in memory.
    std::string_view LinhaEm(std::uint64_t inicio, std::string& copia) const {
        if (emMemoria_) {
            const void* nl = std::memchr(convertido_.data() + inicio, '\n', convertido_.size() - inicio);
            const std::size_t fim =
                nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - convertido_.data())
                   : convertido_.size();
            return Sem0D(std::string_view(convertido_.data() + inicio, fim - inicio));
        }
        copia.clear();
        char pedaco[4096];
        for (std::uint64_t pos = static_cast<std::uint64_t>(inicio_) + inicio;;) {
            const ssize_t n = ::pread(arquivo_.handle(), pedaco, sizeof pedaco, static_cast<off_t>(pos));
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(
                    QStringLiteral("Não foi possível ler o arquivo %1").arg(caminho_).toStdString());
            }
            if (n == 0) break;
            const void* nl = std::memchr(pedaco, '\n', static_cast<std::size_t>(n));
            if (nl) {
                copia.append(pedaco, static_cast<std::size_t>(static_cast<const char*>(nl) - pedaco));
                break;
            }
            copia.append(pedaco, static_cast<std::size_t>(n));
            pos += static_cast<std::uint64_t>(n);
        }
        return Sem0D(copia);
    }

private:
    static constexpr std::size_t kPedaco = std::size_t(1) << 20;

    [[noreturn]] void Falha() {
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                     .arg(caminho_, arquivo_.errorString())
                                     .toStdString());
    }

    const char* Dados() const { return emMemoria_ ? convertido_.data() : buf_.data(); }
    static std::string_view Sem0D(std::string_view l) {
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        return l;
    }
    void Junta(std::vector<std::string_view>& linhas, std::vector<std::uint64_t>* inicios, std::size_t ini,
               std::size_t fim) const {
        linhas.push_back(Sem0D(std::string_view(Dados() + ini, fim - ini)));
        if (inicios) inicios->push_back(base_ + ini);
    }

    void Enche() {
        const qint64 n = arquivo_.read(buf_.data() + fim_, static_cast<qint64>(buf_.size() - fim_));
        if (n < 0) Falha();
        if (n == 0) fimArquivo_ = true;
        fim_ += static_cast<std::size_t>(n);
    }

    QString caminho_;
    QFile arquivo_;
    qint64 inicio_ = 0; // past the byte-order mark
    bool utf8_ = false;
    bool emMemoria_ = false; // a UTF-16 file, held converted
    std::string convertido_; // its UTF-8 bytes
    std::vector<char> buf_;
    std::uint64_t base_ = 0; // where buf_[0] lies in the lines' bytes
    std::size_t ini_ = 0, fim_ = 0;
    bool fimArquivo_ = false;
};

// ---- repeated lines -----------------------------------------------------------------------------------

// The text a line is digested as, GeraMD5Texto's reading of it: every character outside ASCII counts
// as "?". An ASCII line is its own text; any other is written into `copia`.
std::string_view TextoDigerido(std::string_view linha, bool utf8, std::string& copia);

// A 64-bit fingerprint of a text: equal texts have equal fingerprints, and unequal ones almost never do.
std::uint64_t Impressao(std::string_view t) {
    constexpr std::uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
    const auto mistura = [](std::uint64_t a, std::uint64_t b) {
        const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(r) ^ static_cast<std::uint64_t>(r >> 64);
    };
    const char* p = t.data();
    const std::size_t n = t.size();
    std::uint64_t h = n * k2 ^ k1;
    std::uint64_t w;
    if (n >= 8) {
        std::size_t i = 0;
        for (; i + 16 <= n; i += 16) {
            std::uint64_t w2;
            std::memcpy(&w, p + i, 8);
            std::memcpy(&w2, p + i + 8, 8);
            h = mistura(w ^ h ^ k1, w2 ^ k2);
        }
        if (i + 8 <= n) {
            std::memcpy(&w, p + i, 8);
            h = mistura(w ^ h ^ k1, k2);
        }
        std::memcpy(&w, p + n - 8, 8); // the last eight bytes, overlapping what was read
        h = mistura(w ^ h ^ k2, k1);
    } else {
        w = 0;
        std::memcpy(&w, p, n);
        h = mistura(w ^ h ^ k2, k1);
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// Zeroed memory about to be written all over at random: a mapping of its own, aligned to huge pages and
// its pages taken in one call, so that some megabytes cost a few page faults instead of thousands.
// Small buffers come from the heap.
class Regiao {
public:
    Regiao() = default;
    Regiao(const Regiao&) = delete;
    Regiao& operator=(const Regiao&) = delete;
    Regiao(Regiao&& o) noexcept { Troca(o); }
    Regiao& operator=(Regiao&& o) noexcept {
        Troca(o);
        return *this;
    }
    ~Regiao() { Libera(); }
    void Troca(Regiao& o) noexcept {
        std::swap(p_, o.p_);
        std::swap(bytes_, o.bytes_);
        std::swap(mapeada_, o.mapeada_);
    }

    void Aloca(std::size_t bytes) {
        Libera();
        if (bytes < kPaginaGrande) {
            p_ = static_cast<char*>(std::calloc(bytes ? bytes : 1, 1));
            if (!p_) throw std::bad_alloc();
            bytes_ = bytes;
            mapeada_ = false;
            return;
        }
        const std::size_t mapeados = bytes + kPaginaGrande;
        void* m = mmap(nullptr, mapeados, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        const auto ini = reinterpret_cast<std::uintptr_t>(m);
        const std::uintptr_t alinhado = (ini + kPaginaGrande - 1) & ~(kPaginaGrande - 1);
        if (alinhado > ini) munmap(m, alinhado - ini);
        const std::size_t depois = mapeados - (alinhado - ini) - bytes;
        if (depois > 0) munmap(reinterpret_cast<void*>(alinhado + bytes), depois);
#ifdef MADV_HUGEPAGE
        madvise(reinterpret_cast<void*>(alinhado), bytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
        madvise(reinterpret_cast<void*>(alinhado), bytes, MADV_POPULATE_WRITE);
#endif
        p_ = reinterpret_cast<char*>(alinhado);
        bytes_ = bytes;
        mapeada_ = true;
    }
    void Libera() {
        if (!p_) return;
        if (mapeada_)
            munmap(p_, bytes_);
        else
            std::free(p_);
        p_ = nullptr;
        bytes_ = 0;
    }
    char* Dados() const {
        return p_;
    }

private:
    static constexpr std::size_t kPaginaGrande = std::size_t(1) << 21;
    char* p_ = nullptr;
    std::size_t bytes_ = 0;
    bool mapeada_ = false;
};

// The lines read so far, to tell a repeated one. A line repeats an earlier one when their MD5 digests
// are equal; the digests are taken only of lines whose fingerprints match, since digesting every line
// of a month was the costliest step of the reading. Open addressing over a flat array sized once from
// the number of lines the first pass counted; each slot holds where its line starts and part of its
// fingerprint.
class ConjuntoLinhas {
public:
    explicit ConjuntoLinhas(const ArquivoLinhas& arquivo) : arquivo_(arquivo) {}
    ConjuntoLinhas(const ConjuntoLinhas&) = delete;
    ConjuntoLinhas& operator=(const ConjuntoLinhas&) = delete;

    void Reserva(std::size_t n) {
        std::size_t capacidade = 1024;
        while (capacidade * 5 < n * 8)
            capacidade *= 2;
        if (capacidade > capacidade_) Redimensiona(capacidade);
    }

    // Brings the fingerprint's first slot towards the cache ahead of its Insere.
    void Antecipa(std::uint64_t impressao) const {
        if (capacidade_) __builtin_prefetch(Slots() + (impressao & (capacidade_ - 1)));
    }

    // False when an earlier line has the same digest. `texto` is the line as digested, `inicio` where it
    // starts in the file's lines.
    bool Insere(std::uint64_t impressao, std::uint64_t inicio, std::string_view texto) {
        if (inicio + 1 >= (std::uint64_t(1) << (64 - kBitsMarca)))
            throw std::runtime_error("Arquivo grande demais para a leitura");
        if ((usados_ + 1) * 8 > capacidade_ * 5) Redimensiona(std::max<std::size_t>(capacidade_ * 2, 1024));
        const std::size_t mascara = capacidade_ - 1;
        const std::uint64_t marca = Marca(impressao);
        std::optional<DigestoMd5> digesto;
        std::uint64_t* slots = Slots();
        for (std::size_t i = impressao & mascara;; i = (i + 1) & mascara) {
            std::uint64_t& s = slots[i];
            if (s == 0) {
                s = ((inicio + 1) << kBitsMarca) | marca;
                ++usados_;
                return true;
            }
            if ((s & kMascaraMarca) != marca) continue;
            // Most likely the same fingerprint: the digests decide.
            if (!digesto) digesto = Md5(texto.data(), texto.size());
            const std::string_view anterior = Digerido(s);
            if (Md5(anterior.data(), anterior.size()) == *digesto) return false;
        }
    }

private:
    // A slot holds where its line starts, plus one, above 24 more bits of the line's fingerprint (the
    // slot's place holds the lowest ones); 0 is a free slot. Eight bytes a line keep the set's pages
    // few: taking fresh pages is dear.
    static constexpr unsigned kBitsMarca = 24;
    static constexpr std::uint64_t kMascaraMarca = (std::uint64_t(1) << kBitsMarca) - 1;
    static std::uint64_t Marca(std::uint64_t impressao) { return impressao >> (64 - kBitsMarca); }

    std::uint64_t* Slots() const { return reinterpret_cast<std::uint64_t*>(slots_.Dados()); }

    // The line a slot stands for, as digested, read again from the file.
    std::string_view Digerido(std::uint64_t slot) {
        return TextoDigerido(arquivo_.LinhaEm((slot >> kBitsMarca) - 1, linha_), arquivo_.Utf8(), copia_);
    }

    // A slot's place comes from bits of the fingerprint it does not keep: growing reads its line again
    // (only a file that gained lines after the first pass counted them makes the set grow once filled).
    void Redimensiona(std::size_t capacidade) {
        Regiao novos;
        novos.Aloca(capacidade * sizeof(std::uint64_t));
        const std::uint64_t* antigos = Slots();
        const std::size_t capacidadeAntiga = capacidade_;
        auto* s = reinterpret_cast<std::uint64_t*>(novos.Dados());
        const std::size_t mascara = capacidade - 1;
        for (std::size_t i = 0; i < capacidadeAntiga; ++i) {
            if (antigos[i] == 0) continue;
            std::size_t j = Impressao(Digerido(antigos[i])) & mascara;
            while (s[j] != 0)
                j = (j + 1) & mascara;
            s[j] = antigos[i];
        }
        std::swap(slots_, novos);
        capacidade_ = capacidade;
    }

    const ArquivoLinhas& arquivo_;
    Regiao slots_;
    std::size_t capacidade_ = 0;
    std::size_t usados_ = 0;
    std::string linha_, copia_;
};

// ---- small readings on bytes -------------------------------------------------------------------------

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

bool SoDigitos(std::string_view v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!Digito(c)) return false;
    return true;
}

bool SoAscii(std::string_view v) {
    // Eight bytes at a time: every line and most values pass here. What is left of a long text is read
    // as its last eight bytes, and a short one as two overlapping halves, not byte by byte.
    constexpr std::uint64_t kAlto = 0x8080808080808080ull;
    const char* p = v.data();
    const std::size_t n = v.size();
    if (n >= 8) {
        std::uint64_t w;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&w, p + i, 8);
            if (w & kAlto) return false;
        }
        std::memcpy(&w, p + n - 8, 8);
        return (w & kAlto) == 0;
    }
    if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return ((a | b) & 0x80808080u) == 0;
    }
    unsigned char o = 0;
    for (std::size_t i = 0; i < n; ++i)
        o |= static_cast<unsigned char>(p[i]);
    return o < 0x80;
}

// A value of fewer than 14 digits and commas, read as LeDecimal reads it: at least one digit, at most
// one comma ("5," is 5, ",5" is 0,5); false for anything else. The digits make an exact whole number
// and the comma a power of ten, so the one division rounds as a decimal reading does.
bool LeDecimalDigitos(std::string_view s, double& v) {
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
    if (s.size() >= 14) return false;
    qint64 numero = 0;
    int casas = 0, algarismos = 0;
    bool virgula = false;
    for (char c : s) {
        if (Digito(c)) {
            numero = numero * 10 + (c - '0');
            ++algarismos;
            if (virgula) ++casas;
        } else if (c == ',' && !virgula) {
            virgula = true;
        } else {
            return false;
        }
    }
    if (algarismos == 0) return false;
    v = static_cast<double>(numero) / kPotencias[casas];
    return true;
}

// A value of fewer than 14 digits read as an integer field takes it: at least one digit, at most the
// largest 32-bit integer.
bool LeInteiroDigitos(std::string_view s, qint64& v) {
    if (s.size() >= 14 || !SoDigitos(s)) return false;
    qint64 n = 0;
    for (char c : s)
        n = n * 10 + (c - '0');
    if (n > std::numeric_limits<qint32>::max()) return false;
    v = n;
    return true;
}

// ---- declared columns ----------------------------------------------------------------------------------

// Bytes as text, after the file's encoding (Windows-1252, or UTF-8 when `utf8`).
void BytesParaTexto(std::string_view b, bool utf8, QString& destino) {
    if (utf8 && !SoAscii(b)) {
        destino = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
        return;
    }
    destino.resize(static_cast<qsizetype>(b.size()));
    QChar* d = destino.data();
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        d[i] = QChar(c < 0x80 ? char16_t(c) : DeByteWindows1252(c));
    }
}

QString BytesParaTexto(std::string_view b, bool utf8) {
    QString r;
    BytesParaTexto(b, utf8, r);
    return r;
}

std::string_view TextoDigerido(std::string_view linha, bool utf8, std::string& copia) {
    if (SoAscii(linha)) return linha;
    copia.clear();
    for (char c : linha) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            copia += c;
        else if (!utf8 || (b & 0xC0) != 0x80) // one "?" per character, not per byte
            copia += '?';
    }
    return copia;
}

bool ChaveValida(const QString& chave) {
    try {
        return TestaChaveNFe(chave);
    } catch (const ErroConversao&) {
        return false; // a blank among the digits: as wrong as any other key
    }
}

enum class Papel { Outro, Ie, Chave };

// One declared column of a block, resolved once per declaration line.
struct Coluna {
    QString nome; // upper-cased, as the messages show it
    int campo = -1;
    TipoCampo tipo = TipoCampo::Texto;
    bool numerico = false;
    Papel papel = Papel::Outro;
};

enum IndiceBloco { bDeclarante, bDados, bNotas, bProdutores, kBlocos };

constexpr std::uint64_t kNenhuma = ~std::uint64_t(0);

// What the last declaration line of a block made of its columns.
struct Colunas {
    QString texto;             // the column list ("" before any declaration)
    bool temSeparador = false; // texto holds a "|"
    std::vector<Coluna> lista;
    std::uint64_t declaracao = kNenhuma; // where the declaration line they come from starts
};

// The columns a declaration line declares, resolved against its table's fields (which it only reads).
void ResolveColunas(Colunas& r, const Tabela& t, std::string_view linha, std::uint64_t onde, bool utf8) {
    r.declaracao = onde;
    r.texto = BytesParaTexto(linha.substr(4), utf8);
    r.temSeparador = r.texto.contains(QLatin1Char('|'));
    r.lista.clear();
    // A name counts only when a "|" follows it.
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype barra = r.texto.indexOf(QLatin1Char('|'), inicio);
        if (barra < 0) break;
        Coluna c;
        c.nome = r.texto.mid(inicio, barra - inicio).toUpper();
        c.campo = t.ProcuraCampo(c.nome);
        if (c.campo >= 0) {
            const Campo& campo = t.CampoDef(c.campo);
            c.tipo = campo.Tipo();
            c.numerico = campo.Numerico();
        }
        if (c.nome == QLatin1String("CD_PRODUTOR_IE"))
            c.papel = Papel::Ie;
        else if (c.nome == QLatin1String("CD_CHAVE"))
            c.papel = Papel::Chave;
        r.lista.push_back(std::move(c));
        inicio = barra + 1;
    }
}

// The record type of a line that starts with three digits and "|" (-1 for any other start).
int TipoDaLinha(std::string_view l) {
    if (l.size() < 4 || !Digito(l[0]) || !Digito(l[1]) || !Digito(l[2]) || l[3] != '|') return -1;
    return (l[0] - '0') * 100 + (l[1] - '0') * 10 + (l[2] - '0');
}

// The next value of a record line: up to the next "|", or the rest; values missing at the end are empty.
std::string_view ProximoValor(std::string_view& resto) {
    const std::size_t barra = resto.find('|');
    if (barra == std::string_view::npos) {
        const std::string_view v = resto;
        resto = {};
        return v;
    }
    const std::string_view v = resto.substr(0, barra);
    resto.remove_prefix(barra + 1);
    return v;
}

// ---- the lines read ahead -----------------------------------------------------------------------------

// A value of a record line read ahead: its bytes and, for a number, a date or an access key, its
// reading when the quick one settles it.
// Small, since every one of them passes from one thread to the other.
struct ValorPreparado {
    std::uint16_t inicio = 0, tamanho = 0; // where the value lies in its line
    bool ascii = false;                    // its bytes are all ASCII
    bool lido = false;                     // numero or inteiro holds the value
    bool chaveConferida = false;           // chaveValida says whether the access key is valid
    bool chaveValida = false;
    union {
        double numero = 0; // a decimal
        qint64 inteiro;    // an integer, or the Julian day of a date
    };

    std::string_view Bytes(std::string_view linha) const { return linha.substr(inicio, tamanho); }
};
static_assert(sizeof(ValorPreparado) == 16);

// Lines longer than this are not read ahead (their values could not be placed in a ValorPreparado).
constexpr std::size_t kLinhaPreparada = 0xFFFF;

// A record line read ahead: its block, the declaration its values follow, where its values start.
struct RegistroPreparado {
    std::uint64_t declaracao = kNenhuma;
    std::int32_t bloco = -1; // -1: not read ahead
    std::uint32_t primeiro = 0;
};

// Some thousand lines of the file, each told whether an earlier line of the file had the same digest,
// and the record lines among them split and read.
struct PedacoLinhas {
    std::vector<char> bytes;
    std::vector<std::string_view> linhas;
    std::vector<std::uint64_t> inicios; // where each line starts in the file's lines
    std::vector<unsigned char> repetida;
    std::vector<RegistroPreparado> registros;
    std::vector<ValorPreparado> valores;
};

// The record lines of a piece as they are read ahead; the first nValores values are the piece's (the
// list keeps its room from piece to piece).
struct RegistrosPreparados {
    std::vector<RegistroPreparado> registros;
    std::vector<ValorPreparado> valores;
    std::size_t nValores = 0;
};

// Splits and reads the values of record lines ahead of the reader, following the declaration lines as
// the reader does. The reader uses a line's values only when both followed the same declaration.
class PreparadorRegistros {
public:
    PreparadorRegistros(const Tabela* const (&tabelas)[kBlocos], bool utf8) : utf8_(utf8) {
        for (int i = 0; i < kBlocos; ++i)
            tabelas_[i] = tabelas[i];
    }

    // `ascii`: the line's bytes are all ASCII.
    // `valores`: a record line's values are read too (else only the declarations are followed).
    void Prepara(std::string_view l, std::uint64_t inicio, bool repetida, bool ascii, bool valores,
                 RegistrosPreparados& p) {
        RegistroPreparado r;
        const int tipo = repetida ? -1 : TipoDaLinha(l);
        switch (tipo) {
        case 100:
        case 200:
        case 300:
        case 400: {
            const int ib = tipo / 100 - 1;
            ResolveColunas(colunas_[ib], *tabelas_[ib], l, inicio, utf8_);
            break;
        }
        case 211:
        case 311:
        case 411: {
            const int ib = tipo / 100 - 1;
            const Colunas& c = colunas_[ib];
            if (!valores || c.texto.isEmpty() || !c.temSeparador || l.size() > kLinhaPreparada) break;
            r.bloco = ib;
            r.declaracao = c.declaracao;
            r.primeiro = static_cast<std::uint32_t>(p.nValores);
            p.nValores += c.lista.size();
            if (p.nValores > p.valores.size()) p.valores.resize(std::max(p.nValores, p.valores.size() * 2));
            ValorPreparado* v = p.valores.data() + r.primeiro;
            std::string_view resto = l.substr(4);
            for (const Coluna& col : c.lista) {
                const std::string_view valor = ProximoValor(resto);
                *v = ValorPreparado();
                v->inicio = static_cast<std::uint16_t>(valor.empty() ? 0 : valor.data() - l.data());
                v->tamanho = static_cast<std::uint16_t>(valor.size());
                v->ascii = ascii || SoAscii(valor);
                Le(col, valor, *v++);
            }
            break;
        }
        default:
            break;
        }
        p.registros.push_back(r);
    }

private:
    void Le(const Coluna& c, std::string_view valor, ValorPreparado& v) {
        if (c.papel == Papel::Chave && !valor.empty()) {
            BytesParaTexto(valor, utf8_, texto_);
            v.chaveConferida = true;
            v.chaveValida = ChaveValida(texto_);
        }
        if (c.campo < 0 || valor.empty()) return;
        switch (c.tipo) {
        case TipoCampo::Decimal:
        case TipoCampo::Inteiro: {
            // What LeValor stores without a word: fewer than 14 digits (and one comma, for a decimal).
            v.lido = c.tipo == TipoCampo::Decimal ? LeDecimalDigitos(valor, v.numero)
                                                  : LeInteiroDigitos(valor, v.inteiro);
            break;
        }
        case TipoCampo::Data: {
            QDate d;
            if (LeDataRapida(valor, d)) {
                v.lido = true;
                v.inteiro = d.toJulianDay();
            }
            break;
        }
        default:
            break;
        }
    }

    const Tabela* tabelas_[kBlocos] = {};
    bool utf8_ = false;
    Colunas colunas_[kBlocos];
    QString texto_;
};

// The second pass's lines, split, fingerprinted, looked up among the earlier ones and their values read
// on a thread of their own, a few pieces ahead of the reading. Only that pure work on bytes goes there;
// everything the user sees, the tables and the lists stay with the caller's thread, in the file's order.
class LinhasAntecipadas {
public:
    // Reads from arquivo's current position; `linhas` (as the first pass counted them) sizes the set of
    // lines seen, whose room the thread takes while the caller's tables take theirs.
    LinhasAntecipadas(ArquivoLinhas& arquivo, std::size_t linhas, PreparadorRegistros& preparador,
                      ValoresAntecipados modo)
        : arquivo_(arquivo), preparador_(preparador), vistos_(arquivo), linhas_(linhas), modo_(modo) {
        trabalho_ = std::thread([this] { Trabalha(); });
    }
    ~LinhasAntecipadas() {
        {
            std::lock_guard<std::mutex> trava(m_);
            parar_ = true;
        }
        livre_.notify_all();
        trabalho_.join();
    }
    LinhasAntecipadas(const LinhasAntecipadas&) = delete;
    LinhasAntecipadas& operator=(const LinhasAntecipadas&) = delete;

    // The next piece, valid until the next call; null at the end of the file. Rethrows a failure of the
    // work ahead once the pieces made before it are used.
    const PedacoLinhas* Proximo() {
        std::unique_lock<std::mutex> trava(m_);
        if (atual_) {
            livres_.push_back(std::move(atual_));
            livre_.notify_one();
        }
        pronto_.wait(trava, [this] { return !prontos_.empty() || fim_; });
        if (prontos_.empty()) {
            if (erro_) std::rethrow_exception(erro_);
            return nullptr;
        }
        atual_ = std::move(prontos_.front());
        prontos_.pop_front();
        return atual_.get();
    }

private:
    static constexpr std::size_t kPedacos = 4;

    void Trabalha() {
        try {
            vistos_.Reserva(linhas_);
            std::vector<std::string_view> linhas;
            std::vector<std::uint64_t> inicios;
            // A short first piece: the reading waits for it.
            std::size_t maximo = 256;
            while (arquivo_.ProximoBloco(linhas, maximo, &inicios)) {
                maximo = 4096;
                std::unique_ptr<PedacoLinhas> p = Livre();
                if (!p) return;
                Preenche(*p, linhas, inicios);
                std::lock_guard<std::mutex> trava(m_);
                prontos_.push_back(std::move(p));
                pronto_.notify_one();
            }
        } catch (...) {
            std::lock_guard<std::mutex> trava(m_);
            erro_ = std::current_exception();
        }
        std::lock_guard<std::mutex> trava(m_);
        fim_ = true;
        pronto_.notify_one();
    }

    // A piece to fill: a returned one, a new one while there are few, else the wait for one; null when
    // the reading stopped.
    std::unique_ptr<PedacoLinhas> Livre() {
        std::unique_lock<std::mutex> trava(m_);
        livre_.wait(trava, [this] { return parar_ || !livres_.empty() || criados_ < kPedacos; });
        if (parar_) return nullptr;
        if (livres_.empty()) {
            ++criados_;
            return std::make_unique<PedacoLinhas>();
        }
        std::unique_ptr<PedacoLinhas> p = std::move(livres_.back());
        livres_.pop_back();
        return p;
    }

    void Preenche(PedacoLinhas& p, const std::vector<std::string_view>& lidas,
                  const std::vector<std::uint64_t>& inicios) {
        const std::size_t m = lidas.size();
        // The lines of a block lie one after the other in the reading's buffer: one copy keeps them.
        const char* inicio = lidas.front().data();
        const std::size_t tamanho =
            static_cast<std::size_t>(lidas.back().data() + lidas.back().size() - inicio);
        p.bytes.assign(inicio, inicio + tamanho);
        p.linhas.resize(m);
        for (std::size_t i = 0; i < m; ++i)
            p.linhas[i] = std::string_view(p.bytes.data() + (lidas[i].data() - inicio), lidas[i].size());
        p.inicios.assign(inicios.begin(), inicios.end());
        const std::vector<std::string_view>& linhas = p.linhas;
        // The lines with characters outside ASCII are digested as copies: the copies first, the views
        // of them after (a growing list of copies moves them).
        const bool utf8 = arquivo_.Utf8();
        textos_.resize(m);
        copiaDaLinha_.assign(m, -1);
        std::size_t copias = 0;
        for (std::size_t i = 0; i < m; ++i) {
            if (SoAscii(linhas[i])) continue;
            if (copias == copias_.size()) copias_.emplace_back();
            std::string& copia = copias_[copias];
            TextoDigerido(linhas[i], utf8, copia);
            copiaDaLinha_[i] = static_cast<int>(copias++);
        }
        impressoes_.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            textos_[i] = copiaDaLinha_[i] < 0 ? linhas[i] : std::string_view(copias_[copiaDaLinha_[i]]);
            impressoes_[i] = Impressao(textos_[i]);
        }
        // Each fingerprint is looked up in a table far larger than the cache: the slots of the next
        // lines are fetched while this one is looked up.
        constexpr std::size_t kAntecipa = 8;
        for (std::size_t i = 0; i < std::min(kAntecipa, m); ++i)
            vistos_.Antecipa(impressoes_[i]);
        p.repetida.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            if (i + kAntecipa < m) vistos_.Antecipa(impressoes_[i + kAntecipa]);
            p.repetida[i] = !vistos_.Insere(impressoes_[i], inicios[i], textos_[i]);
        }
        // The values are read here only while the reader has a piece at hand; when it waits, the piece
        // goes at once and the reader splits its lines itself, so neither thread idles.
        bool valores = modo_ == ValoresAntecipados::Sempre;
        if (modo_ == ValoresAntecipados::ConformeORitmo) {
            std::lock_guard<std::mutex> trava(m_);
            valores = !prontos_.empty();
        }
        rascunho_.registros.clear();
        rascunho_.nValores = 0;
        for (std::size_t i = 0; i < m; ++i)
            preparador_.Prepara(linhas[i], inicios[i], p.repetida[i] != 0, copiaDaLinha_[i] < 0, valores,
                                rascunho_);
        p.registros.assign(rascunho_.registros.begin(), rascunho_.registros.end());
        p.valores.assign(rascunho_.valores.begin(),
                         rascunho_.valores.begin() + static_cast<std::ptrdiff_t>(rascunho_.nValores));
    }

    ArquivoLinhas& arquivo_;
    PreparadorRegistros& preparador_;
    ConjuntoLinhas vistos_;
    std::size_t linhas_ = 0;
    ValoresAntecipados modo_;
    // The values are gathered where only this thread writes and reach the piece in one copy: written
    // one by one into a piece the reader has just read, each costs a transfer between the processors.
    RegistrosPreparados rascunho_;
    std::vector<std::string> copias_;
    std::vector<int> copiaDaLinha_;
    std::vector<std::string_view> textos_;
    std::vector<std::uint64_t> impressoes_;
    std::mutex m_;
    std::condition_variable pronto_, livre_;
    std::deque<std::unique_ptr<PedacoLinhas>> prontos_;
    std::vector<std::unique_ptr<PedacoLinhas>> livres_;
    std::unique_ptr<PedacoLinhas> atual_;
    std::size_t criados_ = 0;
    bool fim_ = false, parar_ = false;
    std::exception_ptr erro_;
    std::thread trabalho_; // last: it starts once everything above is ready
};

// ---- the reader ----------------------------------------------------------------------------------------

struct Bloco {
    Tabela* tabela = nullptr;
    QStringList visiveis;          // the visible fields of the table
    QStringList visiveisSeparador; // the same, each followed by "|"
    Colunas colunas;
    int declaracoes = 0;
};

class LeitorTxt {
public:
    LeitorTxt(Sistema& s, ValoresAntecipados modo)
        : s_(s), produtores_(s.dados->cdsProdutores), dados_(s.dados->cdsDados),
          notas_(s.dados->cdsNotasFiscais), modo_(modo) {}

    bool Importa(const QString& caminho);

private:
    void Prepara();
    bool Passo1();
    void Passo2();
    // Segue: on to the next line; FimDoPasso: the pass ends here (Escape, a wrong 111 line);
    // Cancelada: a problem met before a declaration line, the reading ends without its last steps.
    enum class Desfecho { Segue, FimDoPasso, Cancelada };
    // `preparado`: the line as read ahead; `valores`: the values read ahead of its piece.
    // `inicio`: where the line starts in the file's lines.
    Desfecho LeLinha(std::string_view linha, std::uint64_t inicio, bool repetida, qint64 n,
                     const RegistroPreparado& preparado, const ValorPreparado* valores);
    void Estrutura();
    void Finaliza();
    // `valores`: the line's values as read ahead, or null.
    void LeRegistro(IndiceBloco ib, std::string_view linha, qint64 n, const RegistroPreparado& preparado,
                    const ValorPreparado* valores);
    // `preparado`: the value as read ahead (its access-key check), or null.
    void LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor, const ValorPreparado* preparado);
    // Stores a value read ahead that needs no problem line; false leaves it to LeValor.
    bool GuardaPreparado(IndiceBloco ib, const Coluna& c, std::string_view linha, const ValorPreparado& v);
    bool ConfereDeclarante(std::string_view linha);

    // Bytes as text, after the file's encoding.
    QString Texto(std::string_view b) const { return BytesParaTexto(b, arquivo_.Utf8()); }
    void Texto(std::string_view b, QString& destino) const { BytesParaTexto(b, arquivo_.Utf8(), destino); }
    // The first four characters of a line (sixteen bytes hold them in any encoding).
    QString Inicio(std::string_view linha) const { return Texto(linha.substr(0, 16)).left(4); }
    static int BlocoDeclaracao(std::string_view linha);
    // The start of the problem lines of a value: "Linha " + NUM + " Tipo " + type + " - campo " + name.
    QString Cabecalho(const Coluna& c) const;
    QString Num(qint64 n) const { return PadRight(QString::number(n), 8, QLatin1Char(' ')); }

    Sistema& s_;
    Tabela& produtores_;
    Tabela& dados_;
    Tabela& notas_;
    ArquivoLinhas arquivo_;
    Bloco blocos_[kBlocos];
    std::vector<std::string_view> linhas_;
    std::size_t linhasPasso1_ = 0;
    qint64 tamanho_ = 0, progresso_ = 0;
    qsizetype ColunasNaoIdentificadas_ = 0;
    std::size_t registros_[kBlocos] = {}; // data lines per table, as pass 1 counted them
    int linhas111_ = 0;
    TabelasEmLeitura tabelas_{s_};
    QString cnpjDeclarante_, ieDeclarante_;

    // The line being read.
    std::string_view LinhaTxtLida_;
    qint64 PosLinhaLida_ = 0;
    qsizetype errosAntesDaLinha_ = 0;

    // Consecutive lines of one producer repeat his IE: the last one checked, and the IEs of receipts
    // already in slIeDados.
    std::string ultimaIe_;
    bool ultimaIeValida_ = false;
    bool ultimaIeEmDados_ = false; // already looked up in iesDados_
    QString ultimaIeTexto_;
    QSet<QString> iesDados_;
    QString valor_;                  // reused for the text values
    qint64 iniMes_ = 0, fimMes_ = 0; // the period, as Julian days
    ValoresAntecipados modo_;
};

int LeitorTxt::BlocoDeclaracao(std::string_view l) {
    if (l.size() < 3 || l[1] != '0' || l[2] != '0') return -1;
    switch (l[0]) {
    case '1':
        return bDeclarante;
    case '2':
        return bDados;
    case '3':
        return bNotas;
    case '4':
        return bProdutores;
    default:
        return -1;
    }
}

QString LeitorTxt::Cabecalho(const Coluna& c) const {
    return QStringLiteral("Linha ") + Num(PosLinhaLida_) + QStringLiteral(" Tipo ") + Inicio(LinhaTxtLida_) +
           QStringLiteral(" - campo ") + c.nome;
}

void LeitorTxt::Prepara() {
    s_.ConsiderarProcedimentoDados = false;
    s_.ConsiderarProcedimentoProdutores = false;
    s_.ConsiderarProcedimentoNotas = false;
    s_.slErros.clear();
    s_.slIeDados.clear();
    s_.ProcessandoFontes = true;
    s_.Cancelado = false;

    Tabela* tabelas[kBlocos] = {&s_.dados->cdsDeclarantes, &dados_, &notas_, &produtores_};
    for (int i = 0; i < kBlocos; ++i) {
        Bloco& b = blocos_[i];
        b.tabela = tabelas[i];
        for (int k = 0; k < b.tabela->QuantidadeCampos(); ++k) {
            const Campo& c = b.tabela->CampoDef(k);
            if (!c.visivel) continue;
            b.visiveis << c.Nome();
            b.visiveisSeparador << c.Nome() + QLatin1Char('|');
        }
    }
    const Tabela& decl = s_.dados->cdsDeclarantes;
    if (decl.QuantidadeRegistros() > 0) {
        cnpjDeclarante_ = decl.Texto(QStringLiteral("CD_CNPJ"));
        ieDeclarante_ = decl.Texto(QStringLiteral("CD_IE"));
    }
}

bool LeitorTxt::Passo1() {
    std::size_t linhas = 0;
    while (arquivo_.ProximoBloco(linhas_))
        for (const std::string_view l : linhas_) {
            if ((++linhas & 0x3F) == 0) s_.ui.ProcessaEventosSeDevido();
            // 211, 311 and 411 lines counted, so that the tables take their room at once.
            if (l.size() >= 4 && l[1] == '1' && l[2] == '1' && l[3] == '|' && l[0] >= '2' && l[0] <= '4')
                ++registros_[l[0] - '1'];
            const int ib = BlocoDeclaracao(l);
            if (ib < 0) continue;
            const Bloco& b = blocos_[ib];
            const QString linha = Texto(l);
            for (qsizetype k = 0; k < b.visiveis.size(); ++k)
                if (!linha.contains(b.visiveisSeparador[k]))
                    s_.slErros << QStringLiteral("Campo ") + PadLeft(b.visiveis[k], 25, QLatin1Char('.')) +
                                      QStringLiteral(
                                          " não localizado na linha de declaração de colunas tipo (") +
                                      linha + QStringLiteral(") ou não grafado corretamente.");
        }
    ColunasNaoIdentificadas_ = s_.slErros.size();
    if (ColunasNaoIdentificadas_ != 0) return false;
    linhasPasso1_ = linhas;
    return true;
}

bool LeitorTxt::ConfereDeclarante(std::string_view l) {
    const QString linha = Texto(l);
    // An empty registration is in no line.
    bool ok = true;
    if (cnpjDeclarante_.isEmpty() || !linha.contains(cnpjDeclarante_)) {
        s_.slErros << QStringLiteral("CNPJ do declarante não contido na linha tipo ") + QStringLiteral("111");
        ok = false;
    }
    if (ieDeclarante_.isEmpty() || !linha.contains(ieDeclarante_)) {
        s_.slErros << QStringLiteral("Inscrição do declarante não contida na linha tipo ") +
                          QStringLiteral("111");
        ok = false;
    }
    return ok;
}

void LeitorTxt::LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor,
                        const ValorPreparado* preparado) {
    QStringList& erros = s_.slErros;
    std::string preenchida;
    if (c.papel == Papel::Ie) {
        // Left-padded with zeros to 13 characters; a longer value keeps its last 13.
        if (SoAscii(valor)) {
            if (valor.size() != 13) {
                preenchida = valor.size() < 13 ? std::string(13 - valor.size(), '0') + std::string(valor)
                                               : std::string(valor.substr(valor.size() - 13));
                valor = preenchida;
            }
        } else {
            QString t = Texto(valor);
            t = t.size() < 13 ? QString(13 - t.size(), QLatin1Char('0')) + t : t.right(13);
            const QByteArray b = arquivo_.Utf8() ? t.toUtf8() : ParaWindows1252(t);
            preenchida.assign(b.constData(), static_cast<std::size_t>(b.size()));
            valor = preenchida;
        }
        if (valor != ultimaIe_) {
            ultimaIe_.assign(valor);
            ultimaIeTexto_ = Texto(valor);
            ultimaIeValida_ = false;
            ultimaIeEmDados_ = false;
            if (!SoDigitos(valor)) {
                erros << Cabecalho(c) + QLatin1Char('(') + ultimaIeTexto_ +
                             QStringLiteral(") deve conter somente dígitos [0..9].");
                ultimaIe_.clear(); // the line must come again on the next record
            } else if (!ChecaInscZQ(ultimaIeTexto_)) {
                erros << Cabecalho(c) + QLatin1Char('(') + ultimaIeTexto_ +
                             QStringLiteral(") - inscrição inválida.");
                ultimaIe_.clear();
            } else {
                ultimaIeValida_ = true;
            }
        }
        if (ultimaIeValida_ && ib == bDados && !ultimaIeEmDados_) {
            ultimaIeEmDados_ = true;
            if (!iesDados_.contains(ultimaIeTexto_)) {
                iesDados_.insert(ultimaIeTexto_);
                s_.slIeDados << ultimaIeTexto_;
            }
        }
    } else if (c.papel == Papel::Chave && !valor.empty()) {
        if (preparado && preparado->chaveConferida ? !preparado->chaveValida : !ChaveValida(Texto(valor)))
            erros << Cabecalho(c) + QLatin1Char('(') + Texto(valor) +
                         QStringLiteral(") - chave de acesso inválida.");
    }

    if (erros.size() != errosAntesDaLinha_ || c.campo < 0) return;
    Tabela& t = *blocos_[ib].tabela;
    if (valor.empty())
        erros << Cabecalho(c) + (c.numerico
                                     ? QStringLiteral(" não informado - informar 0 (zero) ao invés de vazio")
                                     : QStringLiteral(" não informado"));
    auto linhaValor = [&](const char* resto) {
        return Cabecalho(c) + QLatin1Char('(') + Texto(valor) + QString::fromUtf8(resto);
    };
    switch (c.tipo) {
    case TipoCampo::Texto:
        if (SoAscii(valor)) {
            t.DefineTextoLatin1(c.campo,
                                QLatin1StringView(valor.data(), static_cast<qsizetype>(valor.size())));
        } else {
            Texto(valor, valor_);
            t.DefineTexto(c.campo, valor_);
        }
        break;
    case TipoCampo::Decimal:
    case TipoCampo::Inteiro: {
        const bool decimal = c.tipo == TipoCampo::Decimal;
        bool permitido = true;
        for (char ch : valor)
            if (!Digito(ch) && !(decimal && ch == ',')) permitido = false;
        if (!permitido) {
            erros << linhaValor(
                ") deve conter somente a vírgula como separador de decimais e SEM separador de milhares");
        } else if (valor.size() >= 14) {
            erros << linhaValor(
                decimal ? ") quantidade de dígitos excede o tamanho esperado para um tipo decimal"
                        : ") quantidade de dígitos excede o tamanho esperado para um tipo inteiro");
        } else if (decimal) {
            double v = 0;
            if (LeDecimalDigitos(valor, v))
                t.DefineDecimal(c.campo, v);
            else
                erros << linhaValor(") inválido: use o formato 999999999,99 (sem separador de milhares)");
        } else {
            qint64 v = 0;
            if (LeInteiroDigitos(valor, v))
                t.DefineInteiro(c.campo, v);
            else
                erros << linhaValor(") inválido: use o formato 999999999,99 (sem separador de milhares)");
        }
        break;
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
        const bool soData = c.tipo == TipoCampo::Data;
        QDate d;
        QDateTime dh;
        bool ok = soData && LeDataRapida(valor, d);
        if (!ok) {
            if (soData) {
                d = LeData(Texto(valor), &ok);
            } else {
                dh = LeDataHora(Texto(valor), &ok);
                d = dh.date();
            }
        }
        if (!ok) {
            erros << linhaValor(") não informado ou inválido!");
        } else if (ib == bDados && (d < s_.Periodo.IniMes || d > s_.Periodo.FimMes)) {
            erros << linhaValor(" não contida no intervalo do período selecionado!");
        } else if (ib == bNotas && d < s_.Periodo.IniMes) {
            erros << linhaValor(") com emissão anterior ao período selecionado!");
        } else if (soData) {
            t.DefineData(c.campo, d);
        } else {
            t.DefineDataHora(c.campo, dh);
        }
        break;
    }
    }
}

bool LeitorTxt::GuardaPreparado(IndiceBloco ib, const Coluna& c, std::string_view linha,
                                const ValorPreparado& v) {
    // Only a value LeValor would store without a word: the rest goes to it.
    if (c.campo < 0 || v.tamanho == 0 || s_.slErros.size() != errosAntesDaLinha_) return false;
    const std::string_view bytes = v.Bytes(linha);
    if (c.papel == Papel::Chave) return false;
    if (c.papel == Papel::Ie &&
        (!ultimaIeValida_ || bytes != ultimaIe_ || (ib == bDados && !ultimaIeEmDados_)))
        return false;
    Tabela& t = *blocos_[ib].tabela;
    switch (c.tipo) {
    case TipoCampo::Texto:
        if (!v.ascii) return false;
        t.DefineTextoLatin1(c.campo, QLatin1StringView(bytes.data(), static_cast<qsizetype>(bytes.size())));
        return true;
    case TipoCampo::Decimal:
        if (!v.lido) return false;
        t.DefineDecimal(c.campo, v.numero);
        return true;
    case TipoCampo::Inteiro:
        if (!v.lido) return false;
        t.DefineInteiro(c.campo, v.inteiro);
        return true;
    case TipoCampo::Data:
        if (!v.lido || (ib == bDados && (v.inteiro < iniMes_ || v.inteiro > fimMes_)) ||
            (ib == bNotas && v.inteiro < iniMes_))
            return false;
        t.DefineData(c.campo, QDate::fromJulianDay(v.inteiro));
        return true;
    default:
        return false;
    }
}

void LeitorTxt::LeRegistro(IndiceBloco ib, std::string_view l, qint64 n, const RegistroPreparado& preparado,
                           const ValorPreparado* valores) {
    Bloco& b = blocos_[ib];
    const Colunas& colunas = b.colunas;
    if (colunas.texto.isEmpty()) return; // before its block's declaration
    if (!colunas.temSeparador) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Linha de cabeçalho ") +
                          QLatin1Char('(') + colunas.texto +
                          QStringLiteral(
                              ") não contém o separador de lista esperado (tipo barra vertical -|-)");
        return;
    }
    // The values read ahead count only when they followed the same declaration as this reading.
    const ValorPreparado* v = valores && preparado.bloco == ib && preparado.declaracao == colunas.declaracao
                                  ? valores + preparado.primeiro
                                  : nullptr;
    Tabela& t = *b.tabela;
    errosAntesDaLinha_ = s_.slErros.size();
    t.Anexa();
    if (v) {
        for (const Coluna& c : colunas.lista) {
            if (!GuardaPreparado(ib, c, l, *v)) LeValor(ib, c, v->Bytes(l), v);
            ++v;
        }
    } else {
        std::string_view resto = l.substr(4);
        for (const Coluna& c : colunas.lista)
            LeValor(ib, c, ProximoValor(resto), nullptr);
    }
    if (s_.slErros.size() == errosAntesDaLinha_)
        t.Grava();
    else
        t.Cancela();
}

void LeitorTxt::Passo2() {
    iniMes_ = s_.Periodo.IniMes.toJulianDay();
    fimMes_ = s_.Periodo.FimMes.toJulianDay();
    arquivo_.Rebobina();
    tamanho_ = arquivo_.Tamanho();
    qint64 n = 0;
    Desfecho desfecho = Desfecho::Segue;
    {
        // The work ahead only reads the tables' fields: it starts while the tables take their room.
        const Tabela* const tabelas[kBlocos] = {blocos_[0].tabela, blocos_[1].tabela, blocos_[2].tabela,
                                                blocos_[3].tabela};
        PreparadorRegistros preparador(tabelas, arquivo_.Utf8());
        LinhasAntecipadas leitura(arquivo_, linhasPasso1_, preparador, modo_);
        s_.slIeDados.clear();
        produtores_.Esvazia();
        for (int i = bDados; i < kBlocos; ++i)
            blocos_[i].tabela->Reserva(static_cast<int>(std::min<std::size_t>(registros_[i], 0x7FFFFFFF)));
        while (desfecho == Desfecho::Segue) {
            const PedacoLinhas* p = leitura.Proximo();
            if (!p) break;
            for (std::size_t i = 0; i < p->linhas.size() && desfecho == Desfecho::Segue; ++i)
                desfecho = LeLinha(p->linhas[i], p->inicios[i], p->repetida[i] != 0, ++n, p->registros[i],
                                   p->valores.data());
        }
    }
    s_.ui.Progresso(tamanho_, tamanho_);
    if (desfecho == Desfecho::Cancelada) return;

    s_.ui.Status(QStringLiteral("Consistindo integridade entre tabelas..."));
    ConsisteIntegridadeEntreTabelas(s_, ConsistenciaTexto);
    Estrutura();
}

LeitorTxt::Desfecho LeitorTxt::LeLinha(std::string_view l, std::uint64_t inicio, bool repetida, qint64 n,
                                       const RegistroPreparado& preparado, const ValorPreparado* valores) {
    if (s_.ui.EscapePressionado() &&
        s_.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"), QStringLiteral("Confirma cancelamento?"))) {
        s_.Cancelado = true;
        return Desfecho::FimDoPasso;
    }
    LinhaTxtLida_ = l;
    PosLinhaLida_ = n;
    s_.PosLinhaLida = static_cast<int>(n); // the producer rules number their lines by it
    if (repetida) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" Tipo ") + Inicio(l) +
                          QStringLiteral(" - informação duplicada para todo conteúdo da linha: ") + Texto(l);
        return Desfecho::Segue;
    }
    progresso_ += static_cast<qint64>(l.size()) + 2;
    // Every line would do, but reading the clock costs more than most lines.
    if ((n & 0x3F) == 0) {
        s_.ui.ProcessaEventosSeDevido();
        if ((n & 0x3FF) == 0) s_.ui.Progresso(std::min(progresso_, tamanho_), tamanho_);
    }

    const int ib = BlocoDeclaracao(l);
    if (ib >= 0) {
        const QString linha = Texto(l);
        const Bloco& b = blocos_[ib];
        for (qsizetype k = 0; k < b.visiveis.size(); ++k)
            if (!linha.contains(b.visiveisSeparador[k]))
                s_.slErros << QStringLiteral("Campo ") + b.visiveis[k] +
                                  QStringLiteral(" não localizado no conjunto de colunas tipo (") + linha +
                                  QLatin1Char(')');
        // A problem met before a later declaration stops the reading there.
        if (!s_.slErros.isEmpty()) {
            s_.slErros << kTracos182;
            s_.Cancelado = true;
            return Desfecho::Cancelada;
        }
    }

    if (!l.empty() && l[0] == '|') {
        s_.slErros << QStringLiteral("Linha ") + Num(n) +
                          QStringLiteral(" - Linha do registro NÃO deve iniciar com a barra vertical \"|\".");
        return Desfecho::Segue;
    }
    // Four characters, not bytes: a UTF-8 line may be short in characters and long in bytes.
    if (l.size() < 4 || (!SoAscii(l.substr(0, 4)) && Inicio(l).size() < 4)) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Tipo de registro (") + Texto(l) +
                          QStringLiteral(") não contido na lista: 100| 200| 300| 400| 111| 211| 299| 311| "
                                         "399| 411| 499| 999| - Use a barra separadora logo após o código");
        return Desfecho::Segue;
    }
    int tipo = -1;
    if (Digito(l[0]) && Digito(l[1]) && Digito(l[2]) && l[3] == '|') {
        tipo = (l[0] - '0') * 100 + (l[1] - '0') * 10 + (l[2] - '0');
        switch (tipo) {
        case 100:
        case 111:
        case 200:
        case 211:
        case 299:
        case 300:
        case 311:
        case 399:
        case 400:
        case 411:
        case 499:
        case 999:
            break;
        default:
            tipo = -1;
        }
    }
    if (tipo < 0) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Tipo de registro (") +
                          Inicio(l) +
                          QStringLiteral(") não contido na lista: 100| 200| 300| 400| 111| 211| 299| 311| "
                                         "399| 411| 499| 999| (Linha lida - ") +
                          Texto(l) + QStringLiteral(" -> Ver Manual)");
        return Desfecho::Segue;
    }

    switch (tipo) {
    case 100:
    case 200:
    case 300:
    case 400: {
        Bloco& b = blocos_[ib];
        ResolveColunas(b.colunas, *b.tabela, l, inicio, arquivo_.Utf8());
        ++b.declaracoes;
        break;
    }
    case 111:
        ++linhas111_;
        if (!ConfereDeclarante(l)) return Desfecho::FimDoPasso;
        break;
    case 211:
        LeRegistro(bDados, l, n, preparado, valores);
        break;
    case 311:
        LeRegistro(bNotas, l, n, preparado, valores);
        break;
    case 411:
        LeRegistro(bProdutores, l, n, preparado, valores);
        break;
    default: // 299, 399, 499 and 999 carry nothing to read
        break;
    }
    return Desfecho::Segue;
}

void LeitorTxt::Estrutura() {
    QStringList& e = s_.slErros;
    if (ColunasNaoIdentificadas_ != 0) {
        AcrescentaMetadadosEmSlErros(s_);
        return;
    }
    // The blank line separates the structure lines from the problems found before them. With no such
    // problem it would stand first and make a file that lacks its declarations pass for a flawless one
    // (the import is judged by its first line), so it is then left out.
    const bool semProblemasAntes = e.isEmpty();
    e << QString();
    static const char* const kAusente[kBlocos] = {
        "Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - não encontrada no "
        "arquivo-fonte! "
        "Linhas de cabeçalho devem iniciar com 100| 200| 300| e 400|)",
        "Linha  de registro de cabeçalho tipo 200 (operações de recebimentos <1-1>) não encontrada no "
        "arquivo-fonte!",
        "Linha  de registro de cabeçalho tipo 300 (dados de notas fiscais globais <1-1>) não encontrada no "
        "arquivo-fonte!",
        "Linha  de registro de cabeçalho tipo 400 (dados dos produtores <1-1>) não encontrada no "
        "arquivo-fonte!"};
    static const char* const kExcedente[kBlocos] = {
        "Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - quantidade informada excede "
        "o "
        "parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 200 (operações de recebimentos <1-1>) quantidade informada "
        "excede o "
        "parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 300 (dados de notas fiscais globais <1-1>) quantidade "
        "informada "
        "excede o parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 400 (dados dos produtores <1-1>) quantidade informada excede o "
        "parâmetro esperado de 1 ocorrência!"};
    for (int i = 0; i < kBlocos; ++i) {
        if (blocos_[i].declaracoes == 0)
            e << QString::fromUtf8(kAusente[i]);
        else if (blocos_[i].declaracoes > 1)
            e << QString::fromUtf8(kExcedente[i]);
    }
    if (linhas111_ == 0)
        e << QStringLiteral(
            "Linha  de registro tipo 111 (dados do Declarante <1-1>) não encontrada no arquivo-fonte!");
    if (semProblemasAntes && e.size() > 1) e.removeFirst();
}

void LeitorTxt::Finaliza() {
    s_.ProcessandoFontes = false;
    s_.ui.Status(QString());
    if (s_.Cancelado)
        s_.ui.Mensagem(QStringLiteral("Importação cancelada ou interrompida por erros de formatação!"));
    s_.ui.Progresso(0, 0);
    tabelas_.Encerra();
}

bool LeitorTxt::Importa(const QString& caminho) {
    Prepara();
    try {
        arquivo_.Abre(caminho);
        s_.ui.Progresso(0, arquivo_.Tamanho());
        tabelas_.Prepara(true);
        if (Passo1()) {
            Passo2();
        } else {
            s_.slErros << kTracos182;
            AcrescentaMetadadosEmSlErros(s_);
        }
    } catch (...) {
        Finaliza();
        throw;
    }
    Finaliza();
    return s_.slErros.isEmpty() && !s_.Cancelado;
}

} // namespace

bool ImportaTabelasDoTxt(Sistema& s, const QString& caminho) {
    return ImportaTabelasDoTxt(s, caminho, ValoresAntecipados::ConformeORitmo);
}

bool ImportaTabelasDoTxt(Sistema& s, const QString& caminho, ValoresAntecipados modo) {
    return LeitorTxt(s, modo).Importa(caminho);
}

} // namespace brenvo
