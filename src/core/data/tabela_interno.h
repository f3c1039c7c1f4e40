#pragma once
// The table's insides, shared by the files of the engine (tabela.cpp, tabela_armazenamento.cpp,
// tabela_indices.cpp, filtro_tabela.cpp): how rows are stored, the cell of a value being edited or
// looked for, and Tabela::Dados, which holds the rows, the active index, the filter and the view.

#include "data/tabela.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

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

QString NomeTipo(TipoCampo t);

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

inline VisaoTexto Visao(const QString& s) {
    return VisaoTexto{s.utf16(), s.size(), true};
}

// Code point order: UTF-16 units compare as code points once surrogates are moved above U+FFFF.
inline int CodigoUnidade(char16_t u) {
    if (u >= 0xD800) return u >= 0xE000 ? u - 0x800 : u + 0x2000;
    return u;
}

int ComparaTexto(const VisaoTexto& a, const VisaoTexto& b, bool semCaixa);
bool ComecaCom(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs);
bool TerminaCom(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs);
bool Contem(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs);
// True when comparing this text without regard to case is the same as comparing it exactly: it holds
// nothing that has a case (digits, punctuation, blanks).
bool SemCaixaIndiferente(const QString& s);

// Rows are kept in blocks of 65 536 so that a growing table never copies what it holds. The first block
// grows as a vector does, so that small tables stay small. Each item is `largura` elements of T.
template <typename T> class Blocos {
public:
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr unsigned Bits = 16;
    static constexpr std::size_t Cap = std::size_t(1) << Bits;

    explicit Blocos(std::size_t largura = 1) : largura_(largura) {}
    Blocos(Blocos&& o) noexcept : largura_(o.largura_) { *this = std::move(o); }
    // A moved-from Blocos is left empty.
    Blocos& operator=(Blocos&& o) noexcept {
        largura_ = o.largura_;
        n_ = std::exchange(o.n_, 0);
        capPrimeiro_ = std::exchange(o.capPrimeiro_, 0);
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
        if (n_ >= Capacidade()) AbreEspaco(n_ + 1);
        T* r = Em(n_);
        *r = inicial;
        ++n_;
        return r;
    }
    // Room for n items.
    void Reserva(std::size_t n) {
        if (n > Capacidade()) AbreEspaco(n);
    }
    void Limpa() {
        blocos_.clear();
        blocos_.shrink_to_fit();
        n_ = 0;
        capPrimeiro_ = 0;
    }
    std::size_t Memoria() const {
        std::size_t r = blocos_.capacity() * sizeof(void*);
        if (!blocos_.empty()) r += (capPrimeiro_ + (blocos_.size() - 1) * Cap) * largura_ * sizeof(T);
        return r;
    }

private:
    // Items the blocks at hand hold (the first block may be shorter while it is the only one).
    std::size_t Capacidade() const { return blocos_.size() <= 1 ? capPrimeiro_ : blocos_.size() * Cap; }
    void AbreEspaco(std::size_t n) {
        if (blocos_.size() <= 1 && capPrimeiro_ < Cap)
            CresceoPrimeiro(std::max({n, std::size_t(16), capPrimeiro_ * 2}));
        const std::size_t blocos = (n + Cap - 1) >> Bits;
        blocos_.reserve(blocos);
        while (blocos_.size() < blocos)
            blocos_.push_back(std::unique_ptr<T[]>(new T[Cap * largura_]));
    }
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
    std::vector<std::unique_ptr<T[]>> blocos_;
};

// Texts of a field of size 1 to 32 sit in fixed cells: a length and the characters (one byte each
// while the column is Latin-1, two after). Longer or unsized fields keep their texts in an arena, with
// a start and a length per row.
constexpr int MaxTextoFixo = 32;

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

    void Configura(int tamanho);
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
    // A new row, null.
    void AnexaNula();
    void Reserva(std::size_t n);
    void Limpa();
    void Libera(IdLinha l);
    // The first character beyond Latin-1 turns the column to two bytes per character.
    void Alarga();
    void Compacta();
    // An empty text makes the cell null; a longer one than the cell holds is cut.
    void Grava(IdLinha l, QStringView s);
    std::size_t Memoria() const;
};

// A value being edited, or a value to look for, in the field's own type: texto for text, i for
// integer, Julian day for date, milliseconds (Julian day * 86 400 000 + time) for date-time, d for
// decimal.
struct Celula {
    bool nulo = true;
    QString texto;
    std::int64_t i = 0;
    double d = 0;
};

inline VisaoTexto Visao(const Celula& c) {
    return Visao(c.texto);
}

struct Coluna {
    TipoCampo tipo = TipoCampo::Texto;
    ColunaTexto txt;
    Blocos<std::int64_t> i64; // integer, date-time
    Blocos<std::int32_t> i32; // date
    Blocos<double> dbl;       // decimal; NaN is null

    void Configura(TipoCampo t, int tamanho);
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
    // A new row l holding c. A text of a fixed cell is written at once (nothing there can fail); one for
    // an arena is left for Grava once the row is whole, and true is answered.
    bool AnexaNova(IdLinha l, const Celula& c);
    void Grava(IdLinha l, const Celula& c);
    Celula Le(IdLinha l) const;
    void Limpa();
    void Reserva(std::size_t n);
    std::size_t Memoria() const { return txt.Memoria() + i64.Memoria() + i32.Memoria() + dbl.Memoria(); }
};

template <typename T> int Sinal(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Compares a stored value with a wanted one of the same type (no nulls).
int ComparaCelulaColuna(const Coluna& col, IdLinha l, const Celula& v, bool semCaixa);
QDateTime MsParaDataHora(std::int64_t ms);
QVariant CelulaParaVariant(TipoCampo tipo, const Celula& c);
QString CelulaParaTexto(TipoCampo tipo, const Celula& c);
// The fields of a list "F1;F2", blanks around each name dropped.
QStringList DivideCampos(const QString& campos);
bool ListaContem(const QString& lista, const QString& nome);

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

// The keys of an index definition (throws ErroTabela for a field the table lacks).
std::vector<Chave> ResolveChaves(const Tabela& t, const DefinicaoIndice& def);
const DefinicaoIndice* AchaIndice(const std::vector<DefinicaoIndice>& v, const QString& nome);
// A date's value in a cell, its Julian day; false (null) for an invalid date. A date out of the
// cell's reach throws ErroTabela naming the field.
bool ValorData(const QDate& d, const QString& campo, std::int64_t& r);
bool ValorDataHora(const QDateTime& d, const QString& campo, std::int64_t& r);

// Typed conditions of a filter text for the table's fields (throws ErroFiltro).
std::vector<Condicao> CompilaFiltro(const Tabela& t, const QString& texto, bool semCaixa);

} // namespace tabela_interno

struct Tabela::Dados {
    using Celula = tabela_interno::Celula;
    using Chave = tabela_interno::Chave;
    using Coluna = tabela_interno::Coluna;
    using Condicao = tabela_interno::Condicao;
    template <typename T> using Blocos = tabela_interno::Blocos<T>;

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

    // Row being edited or inserted.
    std::vector<Celula> buf;
    IdLinha editada = SemLinha;
    IdLinha antesInsercao = SemLinha;
    bool anexando = true;
    void LimpaBuf() {
        for (Celula& c : buf)
            c.nulo = true;
    }

    // ---- rows ----
    void Cria();
    void LimpaLinhas();
    void Suja();
    std::size_t Linhas() const { return ordem.Tamanho(); }
    bool Excluida(IdLinha l) const { return l < excluida.size() && excluida[l]; }
    bool Viva(IdLinha l) const { return l < Linhas() && !Excluida(l); }
    // A new row holding the values being inserted, at natural order o.
    IdLinha NovaLinha(std::uint32_t o);
    [[noreturn]] void RecusaLinhasDemais() const;
    std::vector<IdLinha> LinhasEmOrdemNatural() const;
    // The same into r, whose room is kept (the active index reuses its own).
    void LinhasEmOrdemNatural(std::vector<IdLinha>& r) const;
    void Renumera();
    std::uint32_t OrdemNoFim();
    // Natural order just before row `c`.
    std::uint32_t OrdemAntesDe(IdLinha c);
    // ---- comparisons ----
    int ComparaChave(const Chave& k, IdLinha a, IdLinha b) const;
    int ComparaChaves(IdLinha a, IdLinha b) const;
    bool MenorCompleto(IdLinha a, IdLinha b) const;
    // Stored value of row l against a wanted value, in the order of index key k.
    int ComparaValor(const Chave& k, IdLinha l, const Celula& v) const;
    int ComparaPrefixo(const Chave& k, IdLinha l, const QString& prefixo) const;
    bool Satisfaz(const Condicao& q, IdLinha l) const;
    // ---- active index ----
    void GaranteIndice();
    // A sort by normalised keys, when every key field has one (see tabela_indices.cpp).
    std::size_t LarguraNormal(const Chave& k) const;
    void EscreveNormal(const Chave& k, IdLinha l, unsigned char* o, std::size_t w) const;
    bool OrdenaPorChaveNormal();
    void ReconstroiIndice();
    // The row being edited written back; true when its place in the current order may have changed.
    bool GravaEdicao();
    // noFim: the row's natural order is the last one.
    void PoeNoIndice(IdLinha l, bool noFim);
    void AplicaAdiadas();
    std::size_t PosicaoNoIndice(IdLinha l);
    void TiraDoIndice(IdLinha l);
    void RecolocaNoIndice(IdLinha l);

    // ---- narrowing a sorted run of rows by conditions ----
    // Which conditions a range of the active index answers: for each key in turn, the condition used;
    // `consumida` tells whether the range alone decides it.
    struct Uso {
        int condicao = -1;
        bool consumida = false;
        bool prefixo = false;
    };
    std::vector<Uso> PlanoIndice(const std::vector<Condicao>& conds) const;
    static std::vector<int> Residuais(const std::vector<Condicao>& conds, const std::vector<Uso>& plano);
    bool SatisfazTodas(const std::vector<Condicao>& conds, const std::vector<int>& quais, IdLinha l) const;
    // Narrows [ini, fim) of base (sorted by the active index) by the plan.
    void Estreita(const IdLinha* base, std::size_t& ini, std::size_t& fim, const std::vector<Condicao>& conds,
                  const std::vector<Uso>& plano) const;

    // ---- the current order ----
    bool FiltroAtivo() const { return t.filtrada_ && !filtro.empty(); }
    void GaranteVisao();
    const IdLinha* BaseVisao();
    std::size_t TamanhoVisao();
    // Position of row l in the view, or -1.
    int PosicaoNaVisao(IdLinha l);
    // Inline while nothing moved: the rules read another table's current row for every row imported.
    int PosAtual() {
        if (!visaoSuja && posValida) return posAtual;
        return CalculaPosAtual();
    }
    int CalculaPosAtual();
    void VaiPara(int p);
    // The row whose stored values the current row shows (SemLinha when there is none).
    IdLinha Lida() { return PosAtual() < 0 ? SemLinha : atual; }
};

} // namespace brenvo
