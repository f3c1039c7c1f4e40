#include "import/leitor_txt.h"

#include "app/sistema.h"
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
constexpr std::size_t kPedaco = std::size_t(1) << 20;

// ---- the file's lines ------------------------------------------------------------------------------

// The lines of a text file, read a megabyte at a time. Windows-1252 and UTF-8 bytes are handed over as
// they are; UTF-16 is turned into UTF-8 on the way, so that the reader deals with two byte encodings
// only. A line is valid until the next call.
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
            utf16_ = marca[0] == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE;
            inicio_ = 2;
        }
        buf_.resize(kPedaco);
        Rebobina();
    }

    void Rebobina() {
        if (!arquivo_.seek(inicio_)) Falha();
        ini_ = fim_ = 0;
        fimArquivo_ = false;
        if (utf16_) decodificador_.emplace(*utf16_);
    }

    qint64 Tamanho() const { return arquivo_.size(); }
    bool Utf8() const { return utf8_; }

    // The next lines of the file: those the buffer holds whole, at most `maximo` (at least one, unless
    // the file is over). They stay valid until the next call.
    bool ProximoBloco(std::vector<std::string_view>& linhas, std::size_t maximo = 4096) {
        linhas.clear();
        for (;;) {
            while (linhas.size() < maximo) {
                const void* nl = std::memchr(buf_.data() + ini_, '\n', fim_ - ini_);
                if (!nl) break;
                const std::size_t fim = static_cast<std::size_t>(static_cast<const char*>(nl) - buf_.data());
                linhas.push_back(Corta(ini_, fim));
                ini_ = fim + 1;
            }
            if (!linhas.empty()) return true;
            if (fimArquivo_) {
                if (ini_ == fim_) return false;
                linhas.push_back(Corta(ini_, fim_));
                ini_ = fim_;
                return true;
            }
            // What is left of the buffer goes to its start; a line longer than the buffer makes it grow.
            const std::size_t resto = fim_ - ini_;
            if (ini_ > 0) {
                std::memmove(buf_.data(), buf_.data() + ini_, resto);
                ini_ = 0;
                fim_ = resto;
            }
            if (fim_ == buf_.size()) buf_.resize(buf_.size() * 2);
            Enche();
        }
    }

private:
    [[noreturn]] void Falha() {
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                     .arg(caminho_, arquivo_.errorString())
                                     .toStdString());
    }

    std::string_view Corta(std::size_t ini, std::size_t fim) const {
        if (fim > ini && buf_[fim - 1] == '\r') --fim;
        return {buf_.data() + ini, fim - ini};
    }

    void Enche() {
        if (!utf16_) {
            const qint64 n = arquivo_.read(buf_.data() + fim_, static_cast<qint64>(buf_.size() - fim_));
            if (n < 0) Falha();
            if (n == 0) fimArquivo_ = true;
            fim_ += static_cast<std::size_t>(n);
            return;
        }
        bruto_.resize(static_cast<qsizetype>(kPedaco));
        const qint64 n = arquivo_.read(bruto_.data(), bruto_.size());
        if (n < 0) Falha();
        if (n == 0) {
            fimArquivo_ = true;
            return;
        }
        const QByteArray utf8 =
            QString(decodificador_->decode(QByteArrayView(bruto_.constData(), n))).toUtf8();
        const auto tamanho = static_cast<std::size_t>(utf8.size());
        if (buf_.size() - fim_ < tamanho) buf_.resize(fim_ + tamanho);
        std::memcpy(buf_.data() + fim_, utf8.constData(), tamanho);
        fim_ += tamanho;
    }

    QString caminho_;
    QFile arquivo_;
    qint64 inicio_ = 0; // past the byte-order mark
    bool utf8_ = false;
    std::optional<QStringDecoder::Encoding> utf16_;
    std::optional<QStringDecoder> decodificador_;
    std::vector<char> buf_;
    QByteArray bruto_;
    std::size_t ini_ = 0, fim_ = 0;
    bool fimArquivo_ = false;
};

// ---- repeated lines -----------------------------------------------------------------------------------

struct Digesto {
    quint64 a = 0, b = 0;
    bool Zero() const { return a == 0 && b == 0; }
    bool operator==(const Digesto& o) const { return a == o.a && b == o.b; }
};

// The digests of the lines read so far: open addressing over a flat array, sized once from the number
// of lines the first pass counted (a digest is already a good hash). A month's table is some
// megabytes probed at random: it asks for huge pages, which spare most of the address-translation
// misses. Such a table is mapped straight from the system and its pages asked for at once: they come
// zeroed, so no pass of ours clears them again.
class ConjuntoDigestos {
public:
    ConjuntoDigestos() = default;
    ConjuntoDigestos(const ConjuntoDigestos&) = delete;
    ConjuntoDigestos& operator=(const ConjuntoDigestos&) = delete;
    ~ConjuntoDigestos() { Libera(slots_, capacidade_); }

    void Reserva(std::size_t n) {
        std::size_t capacidade = 1024;
        while (capacidade * 5 < n * 8)
            capacidade *= 2;
        if (capacidade > capacidade_) Redimensiona(capacidade);
    }

    // Brings the digest's first slot towards the cache ahead of its Insere.
    void Antecipa(const Digesto& d) const {
        if (capacidade_) __builtin_prefetch(slots_ + (static_cast<std::size_t>(d.a) & (capacidade_ - 1)));
    }

    // False when the digest was already there.
    bool Insere(const Digesto& d) {
        if (d.Zero()) {
            if (temZero_) return false;
            temZero_ = true;
            return true;
        }
        if ((usados_ + 1) * 8 > capacidade_ * 5) Redimensiona(std::max<std::size_t>(capacidade_ * 2, 1024));
        const std::size_t mascara = capacidade_ - 1;
        for (std::size_t i = static_cast<std::size_t>(d.a) & mascara;; i = (i + 1) & mascara) {
            Digesto& s = slots_[i];
            if (s.Zero()) {
                s = d;
                ++usados_;
                return true;
            }
            if (s == d) return false;
        }
    }

private:
    static constexpr std::size_t kPaginaGrande = std::size_t(1) << 21;

    // Zeroed slots: from the heap while they fill less than a huge page, else a mapping of their own,
    // aligned to huge pages (one more is mapped, and what lies outside the alignment given back).
    static Digesto* Aloca(std::size_t capacidade) {
        const std::size_t bytes = capacidade * sizeof(Digesto);
        if (bytes < kPaginaGrande) {
            auto* p = static_cast<Digesto*>(std::calloc(capacidade, sizeof(Digesto)));
            if (!p) throw std::bad_alloc();
            return p;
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
        return reinterpret_cast<Digesto*>(alinhado);
    }
    static void Libera(Digesto* p, std::size_t capacidade) {
        if (!p) return;
        const std::size_t bytes = capacidade * sizeof(Digesto);
        if (bytes < kPaginaGrande)
            std::free(p);
        else
            munmap(p, bytes);
    }

    void Redimensiona(std::size_t capacidade) {
        Digesto* novos = Aloca(capacidade);
        Digesto* antigos = slots_;
        const std::size_t capacidadeAntiga = capacidade_;
        slots_ = novos;
        capacidade_ = capacidade;
        usados_ = 0;
        for (std::size_t i = 0; i < capacidadeAntiga; ++i)
            if (!antigos[i].Zero()) Insere(antigos[i]);
        Libera(antigos, capacidadeAntiga);
    }

    Digesto* slots_ = nullptr;
    std::size_t capacidade_ = 0;
    std::size_t usados_ = 0;
    bool temZero_ = false;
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
// one comma ("5," is 5, ",5" is 0,5). The digits make an exact whole number and the comma a power of
// ten, so the one division rounds as a decimal reading does.
bool LeDecimalDigitos(std::string_view s, double& v) {
    static constexpr double kPotencias[] = {1e0, 1e1, 1e2, 1e3,  1e4,  1e5,  1e6,
                                            1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13};
    if (s.size() >= 14) return false;
    qint64 numero = 0;
    int casas = 0, algarismos = 0;
    bool virgula = false;
    for (char c : s) {
        if (c == ',') {
            if (virgula) return false;
            virgula = true;
        } else {
            numero = numero * 10 + (c - '0');
            ++algarismos;
            if (virgula) ++casas;
        }
    }
    if (algarismos == 0) return false;
    v = static_cast<double>(numero) / kPotencias[casas];
    return true;
}

// ---- the lines read ahead -----------------------------------------------------------------------------

// The digests of lines, taken as GeraMD5Texto takes a text: every character outside ASCII counts as "?".
class DigestorLinhas {
public:
    void Digere(const std::vector<std::string_view>& linhas, bool utf8, std::vector<Digesto>& digestos) {
        const std::size_t n = linhas.size();
        // The copies first, the views of them after: a growing list of copies moves them.
        std::size_t copias = 0;
        copiaDaLinha_.assign(n, -1);
        for (std::size_t i = 0; i < n; ++i) {
            if (SoAscii(linhas[i])) continue;
            if (copias == copiasAscii_.size()) copiasAscii_.emplace_back();
            std::string& ascii = copiasAscii_[copias];
            ascii.clear();
            for (char c : linhas[i]) {
                const auto b = static_cast<unsigned char>(c);
                if (b < 0x80)
                    ascii += c;
                else if (!utf8 || (b & 0xC0) != 0x80) // one "?" per character, not per byte
                    ascii += '?';
            }
            copiaDaLinha_[i] = static_cast<int>(copias++);
        }
        textos_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            textos_[i] = copiaDaLinha_[i] < 0 ? linhas[i] : std::string_view(copiasAscii_[copiaDaLinha_[i]]);
        md5_.resize(n);
        Md5Varios(textos_.data(), n, md5_.data());
        digestos.resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            std::memcpy(&digestos[i].a, md5_[i].data(), 8);
            std::memcpy(&digestos[i].b, md5_[i].data() + 8, 8);
        }
    }

private:
    std::vector<std::string> copiasAscii_; // the lines with other characters, as digested
    std::vector<int> copiaDaLinha_;
    std::vector<std::string_view> textos_;
    std::vector<DigestoMd5> md5_;
};

// Some thousand lines of the file, held in their own bytes, each told whether an earlier line of the
// file had the same digest.
struct PedacoLinhas {
    std::vector<char> bytes;
    std::vector<std::string_view> linhas;
    std::vector<unsigned char> repetida;
};

// The second pass's lines, read, split, digested and looked up among the earlier ones on a thread of
// their own, a few pieces ahead of the reading. Only that pure work on bytes goes there; everything the
// user sees, the tables and the lists stay with the caller's thread, in the file's order. A failure to
// read reaches the caller when it comes to the piece that could not be read.
class LinhasAntecipadas {
public:
    // Reads from arquivo's current position; `linhas` (as the first pass counted them) sizes the digests.
    LinhasAntecipadas(ArquivoLinhas& arquivo, std::size_t linhas) : arquivo_(arquivo) {
        vistos_.Reserva(linhas);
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

    // The next piece, valid until the next call; null at the end of the file. Rethrows the reading's
    // failure once the pieces read before it are used.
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
            std::vector<std::string_view> linhas;
            std::vector<Digesto> digestos;
            // A short first piece: the reading waits for it.
            std::size_t maximo = 256;
            while (arquivo_.ProximoBloco(linhas, maximo)) {
                maximo = 4096;
                std::unique_ptr<PedacoLinhas> p = Livre();
                if (!p) return;
                Preenche(*p, linhas, digestos);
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

    void Preenche(PedacoLinhas& p, const std::vector<std::string_view>& linhas,
                  std::vector<Digesto>& digestos) {
        // The lines of a block lie one after the other in the reading's buffer: one copy keeps them.
        const char* inicio = linhas.front().data();
        const std::size_t tamanho =
            static_cast<std::size_t>(linhas.back().data() + linhas.back().size() - inicio);
        p.bytes.assign(inicio, inicio + tamanho);
        p.linhas.resize(linhas.size());
        for (std::size_t i = 0; i < linhas.size(); ++i)
            p.linhas[i] = std::string_view(p.bytes.data() + (linhas[i].data() - inicio), linhas[i].size());
        digestor_.Digere(p.linhas, arquivo_.Utf8(), digestos);
        // Each digest is looked up in a table far larger than the cache: the slots of the next lines are
        // fetched while this one is looked up.
        constexpr std::size_t kAntecipa = 8;
        const std::size_t m = digestos.size();
        for (std::size_t i = 0; i < std::min(kAntecipa, m); ++i)
            vistos_.Antecipa(digestos[i]);
        p.repetida.resize(m);
        for (std::size_t i = 0; i < m; ++i) {
            if (i + kAntecipa < m) vistos_.Antecipa(digestos[i + kAntecipa]);
            p.repetida[i] = !vistos_.Insere(digestos[i]);
        }
    }

    ArquivoLinhas& arquivo_;
    DigestorLinhas digestor_;
    ConjuntoDigestos vistos_;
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

struct Bloco {
    Tabela* tabela = nullptr;
    QStringList visiveis;          // the visible fields of the table
    QStringList visiveisSeparador; // the same, each followed by "|"
    QString colunas;               // the column list of the last declaration ("" before any)
    bool temSeparador = false;     // colunas holds a "|"
    std::vector<Coluna> lista;
    int declaracoes = 0;
};

class LeitorTxt {
public:
    explicit LeitorTxt(Sistema& s)
        : s_(s), produtores_(s.dados->cdsProdutores), dados_(s.dados->cdsDados),
          notas_(s.dados->cdsNotasFiscais) {}

    bool Importa(const QString& caminho);

private:
    void Prepara();
    bool Passo1();
    void Passo2();
    // Segue: on to the next line; FimDoPasso: the pass ends here (Escape, a wrong 111 line);
    // Cancelada: a problem met before a declaration line, the reading ends without its last steps.
    enum class Desfecho { Segue, FimDoPasso, Cancelada };
    Desfecho LeLinha(std::string_view linha, bool repetida, qint64 n);
    void Estrutura();
    void Finaliza();
    void DefineColunas(Bloco& b, std::string_view lista);
    void LeRegistro(IndiceBloco ib, std::string_view linha, qint64 n);
    void LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor);
    bool ConfereDeclarante(std::string_view linha);

    // Bytes as text, after the file's encoding.
    QString Texto(std::string_view b) const;
    void Texto(std::string_view b, QString& destino) const;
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
    QString valor_; // reused for the text values
};

QString LeitorTxt::Texto(std::string_view b) const {
    QString r;
    Texto(b, r);
    return r;
}

void LeitorTxt::Texto(std::string_view b, QString& destino) const {
    if (arquivo_.Utf8() && !SoAscii(b)) {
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

void LeitorTxt::DefineColunas(Bloco& b, std::string_view lista) {
    b.colunas = Texto(lista);
    b.temSeparador = b.colunas.contains(QLatin1Char('|'));
    b.lista.clear();
    // A name counts only when a "|" follows it.
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype barra = b.colunas.indexOf(QLatin1Char('|'), inicio);
        if (barra < 0) break;
        Coluna c;
        c.nome = b.colunas.mid(inicio, barra - inicio).toUpper();
        c.campo = b.tabela->ProcuraCampo(c.nome);
        if (c.campo >= 0) {
            const Campo& campo = b.tabela->CampoDef(c.campo);
            c.tipo = campo.Tipo();
            c.numerico = campo.Numerico();
        }
        if (c.nome == QLatin1String("CD_PRODUTOR_IE"))
            c.papel = Papel::Ie;
        else if (c.nome == QLatin1String("CD_CHAVE"))
            c.papel = Papel::Chave;
        b.lista.push_back(std::move(c));
        inicio = barra + 1;
    }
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

void LeitorTxt::LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor) {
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
        const QString chave = Texto(valor);
        bool valida = false;
        try {
            valida = TestaChaveNFe(chave);
        } catch (const ErroConversao&) {
            valida = false; // a blank among the digits: as wrong as any other key
        }
        if (!valida)
            erros << Cabecalho(c) + QLatin1Char('(') + chave +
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
            for (char ch : valor)
                v = v * 10 + (ch - '0');
            if (!valor.empty() && v <= std::numeric_limits<qint32>::max())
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

void LeitorTxt::LeRegistro(IndiceBloco ib, std::string_view l, qint64 n) {
    Bloco& b = blocos_[ib];
    if (b.colunas.isEmpty()) return; // before its block's declaration
    if (!b.temSeparador) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Linha de cabeçalho ") +
                          QLatin1Char('(') + b.colunas +
                          QStringLiteral(
                              ") não contém o separador de lista esperado (tipo barra vertical -|-)");
        return;
    }
    Tabela& t = *b.tabela;
    errosAntesDaLinha_ = s_.slErros.size();
    t.Anexa();
    std::string_view resto = l.substr(4);
    for (const Coluna& c : b.lista) {
        // Values missing at the end of the line are empty.
        std::string_view valor;
        const std::size_t barra = resto.find('|');
        if (barra == std::string_view::npos) {
            valor = resto;
            resto = {};
        } else {
            valor = resto.substr(0, barra);
            resto.remove_prefix(barra + 1);
        }
        LeValor(ib, c, valor);
    }
    if (s_.slErros.size() == errosAntesDaLinha_)
        t.Grava();
    else
        t.Cancela();
}

void LeitorTxt::Passo2() {
    s_.slIeDados.clear();
    produtores_.Esvazia();
    for (int i = bDados; i < kBlocos; ++i)
        blocos_[i].tabela->Reserva(static_cast<int>(std::min<std::size_t>(registros_[i], 0x7FFFFFFF)));
    arquivo_.Rebobina();
    tamanho_ = arquivo_.Tamanho();
    qint64 n = 0;
    Desfecho desfecho = Desfecho::Segue;
    {
        LinhasAntecipadas leitura(arquivo_, linhasPasso1_);
        while (desfecho == Desfecho::Segue) {
            const PedacoLinhas* p = leitura.Proximo();
            if (!p) break;
            for (std::size_t i = 0; i < p->linhas.size() && desfecho == Desfecho::Segue; ++i)
                desfecho = LeLinha(p->linhas[i], p->repetida[i] != 0, ++n);
        }
    }
    s_.ui.Progresso(tamanho_, tamanho_);
    if (desfecho == Desfecho::Cancelada) return;

    s_.ui.Status(QStringLiteral("Consistindo integridade entre tabelas..."));
    ConsisteIntegridadeEntreTabelas(s_, ConsistenciaTexto);
    Estrutura();
}

LeitorTxt::Desfecho LeitorTxt::LeLinha(std::string_view l, bool repetida, qint64 n) {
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
        DefineColunas(b, l.substr(4));
        ++b.declaracoes;
        break;
    }
    case 111:
        ++linhas111_;
        if (!ConfereDeclarante(l)) return Desfecho::FimDoPasso;
        break;
    case 211:
        LeRegistro(bDados, l, n);
        break;
    case 311:
        LeRegistro(bNotas, l, n);
        break;
    case 411:
        LeRegistro(bProdutores, l, n);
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
    return LeitorTxt(s).Importa(caminho);
}

} // namespace brenvo
