// The table's order: the active index (a stable sorted permutation of the rows), the filter and the
// lookups answered by ranges of it, the current order and row, and the index, filter and lookup calls.
#include "data/tabela_interno.h"

#include "util/formatos.h"

#include <QtEndian>

#include <numeric>

namespace brenvo {

using namespace tabela_interno;

namespace {
// Writes the low `bytes` bytes of v into o, most significant first, so that comparing the output
// byte by byte orders as the unsigned value does; bits above those bytes are dropped. For example,
// v = 0x0102 with bytes = 2 gives o[0] = 0x01, o[1] = 0x02.
void BigEndian(std::uint64_t v, unsigned char* o, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        o[i] = static_cast<unsigned char>(v);
        v >>= 8;
    }
}
} // namespace

// Three-way comparison of rows a and b on one key. Nulls tie with each other and sort before any
// value; a type not listed ties.
int Tabela::Dados::ComparaChave(const Chave& k, IdLinha a, IdLinha b) const {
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
    // The sign is flipped after the null test, so a descending key also puts its nulls last.
    return k.desc ? -r : r;
}

// Lexicographic over the keys in order: the first key that differs decides. The result is 0 when
// every key ties or there are no keys.
int Tabela::Dados::ComparaChaves(IdLinha a, IdLinha b) const {
    for (const Chave& k : chaves)
        if (const int r = ComparaChave(k, a, b)) return r;
    return 0;
}

// The order perm is kept in: the keys, then the natural order `ordem` as a tiebreak, so rows with
// equal keys stay in natural order. Every lower_bound below searches with this same comparator.
bool Tabela::Dados::MenorCompleto(IdLinha a, IdLinha b) const {
    if (const int r = ComparaChaves(a, b)) return r < 0;
    return ordem[a] < ordem[b];
}

// Nulls are placed as in ComparaChave, so the runs that Estreita finds with this comparison agree
// with the order of perm. A null wanted value ties only with null rows.
int Tabela::Dados::ComparaValor(const Chave& k, IdLinha l, const Celula& v) const {
    const Coluna& c = cols[k.campo];
    const bool nl = c.Nulo(l);
    int r;
    if (nl || v.nulo)
        r = nl == v.nulo ? 0 : (nl ? -1 : 1);
    else
        r = ComparaCelulaColuna(c, l, v, k.semCaixa);
    return k.desc ? -r : r;
}

// Only the first prefixo.size() characters of the row count, so every row starting with the prefix
// compares 0 and the matches form one run. With prefix "AB", row "ABC" gives 0, and row "A"
// (Esquerda stops at its length) gives a negative result. A null row counts as below before the
// desc flip.
int Tabela::Dados::ComparaPrefixo(const Chave& k, IdLinha l, const QString& prefixo) const {
    const Coluna& c = cols[k.campo];
    const int r =
        c.Nulo(l) ? -1 : ComparaTexto(c.txt.Ve(l).Esquerda(prefixo.size()), Visao(prefixo), k.semCaixa);
    return k.desc ? -r : r;
}

bool Tabela::Dados::Satisfaz(const Condicao& q, IdLinha l) const {
    const Coluna& c = cols[q.campo];
    // A null cell matches only a null wanted value, and a non-null cell never does.
    if (c.Nulo(l)) return q.valor.nulo;
    if (q.valor.nulo) return false;
    // For non-text fields the pattern is not consulted: the condition is plain equality.
    if (c.tipo != TipoCampo::Texto) return ComparaCelulaColuna(c, l, q.valor, false) == 0;
    const VisaoTexto v = c.txt.Ve(l);
    const Qt::CaseSensitivity cs = q.semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive;
    switch (q.padrao) {
    case Condicao::Padrao::Exato:
        // When the case counts, texts of different lengths cannot be equal, so the comparison is
        // skipped.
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

// Brings perm up to date before it is read. perm must already be sorted by MenorCompleto. Rows
// waiting in `pendentes` are sorted and merged in, which keeps perm sorted. With 5 000 rows
// pending and 30 000 in perm, 40 000 > 30 000 and the index is rebuilt; with 100 000 rows in perm,
// the pending rows are merged.
void Tabela::Dados::GaranteIndice() {
    AplicaAdiadas();
    if (pendentes.empty()) return;
    if (pendentes.size() > 4096 && pendentes.size() * 8 > perm.size()) {
        ReconstroiIndice(); // a long fill out of order: one sort of everything is cheaper
        return;
    }
    auto menor = [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); };
    std::sort(pendentes.begin(), pendentes.end(), menor);
    // Where the sorted pending run starts, once it has been appended after the old contents.
    const std::size_t meio = perm.size();
    perm.insert(perm.end(), pendentes.begin(), pendentes.end());
    pendentes.clear();
    std::inplace_merge(perm.begin(), perm.begin() + static_cast<std::ptrdiff_t>(meio), perm.end(), menor);
}

// Bytes that key k takes in a normalised record, or 0 when it has no such form; one 0 makes
// OrdenaPorChaveNormal give up. A text key counts only when it is case-sensitive and has a fixed
// cell: one presence byte, the characters, and one length byte. For fixo 14 that is 16 bytes in
// Latin-1 and 30 in UTF-16. A number takes a presence byte plus 8 bytes, and a date a presence
// byte plus 4.
std::size_t Tabela::Dados::LarguraNormal(const Chave& k) const {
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

// Writes one key of row l into the w bytes at o, which must be zero on entry. A null row leaves
// o[0] at 0 and a value sets it to 1, so nulls sort first, as in ComparaChave. For a descending
// key every byte is inverted, which reverses the byte order just as `-r` does.
void Tabela::Dados::EscreveNormal(const Chave& k, IdLinha l, unsigned char* o, std::size_t w) const {
    const Coluna& c = cols[k.campo];
    if (!c.Nulo(l)) {
        o[0] = 1;
        switch (c.tipo) {
        case TipoCampo::Texto: {
            // Characters, zero padding, then the length: a text that is a prefix of another sorts first.
            const VisaoTexto v = c.txt.Ve(l);
            // UTF-16 units are written as their CodigoUnidade value, two bytes each, so the bytes
            // sort in code point order; Latin-1 bytes are copied as they are.
            if (c.txt.ehLargo)
                for (qsizetype i = 0; i < v.n; ++i)
                    BigEndian(static_cast<std::uint64_t>(CodigoUnidade(v.Unidade(i))), o + 1 + 2 * i, 2);
            else if (v.n)
                std::memcpy(o + 1, v.p, static_cast<std::size_t>(v.n));
            // The length sits in the last byte, after the zero padding. With fixo 3, "AB" is 01 41
            // 42 00 02 and "ABC" is 01 41 42 43 03; they first differ at 00 < 43, so "AB" comes
            // first.
            o[w - 1] = static_cast<unsigned char>(v.n);
            break;
        }
        case TipoCampo::Inteiro:
        case TipoCampo::DataHora:
            // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFF…FF
            // and 0 becomes 0x8000…00.
            BigEndian(static_cast<std::uint64_t>(c.i64[l]) ^ (1ull << 63), o + 1, 8);
            break;
        case TipoCampo::Data:
            BigEndian(static_cast<std::uint32_t>(c.i32[l]) ^ (1u << 31), o + 1, 4);
            break;
        case TipoCampo::Decimal: {
            const double d = c.dbl[l] == 0 ? 0.0 : c.dbl[l]; // -0 and 0 tie
            std::uint64_t b;
            std::memcpy(&b, &d, 8);
            // Negative doubles have every bit inverted, so a larger magnitude sorts lower;
            // positive ones get the sign bit set, so they sort above every negative. For 1.0,
            // 0x3FF0… becomes 0xBFF0…; for -1.0, 0xBFF0… becomes 0x400F…, so -1 comes before 1.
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

// Sorting by a comparator that reads the columns jumps all over memory (four times slower on a
// million receipts); instead, when every key field has a fixed-width form whose bytes sort as the
// field does and the whole key fits a record, each row's key (natural order last, so that ties keep
// it) is written into one contiguous record and the records are sorted as bytes. The record holds the
// widest key the program sorts by (a Latin-1 IE and a date, 24 bytes with the order): the fresh pages
// of a million records cost as much as sorting them, so they are kept no wider.
bool Tabela::Dados::OrdenaPorChaveNormal() {
    // The key bytes come first and are the only part the comparison reads; l carries the row back
    // out.
    struct Registro {
        unsigned char k[24];
        IdLinha l;
    };
    std::vector<std::size_t> larguras;
    // Starts at 4 for the natural-order bytes written after the keys.
    std::size_t w = 4;
    for (const Chave& k : chaves) {
        const std::size_t lk = LarguraNormal(k);
        if (!lk) return false;
        larguras.push_back(lk);
        w += lk;
    }
    // For example, two integer keys need 9 + 9 + 4 = 22 bytes and fit, while three need 31 and
    // fall back to the comparator sort.
    if (w > sizeof(Registro::k)) return false;
    std::vector<Registro> v(perm.size()); // zeroed: the padding of texts shorter than their cell
    for (std::size_t i = 0; i < perm.size(); ++i) {
        Registro& r = v[i];
        r.l = perm[i];
        unsigned char* o = r.k;
        for (std::size_t j = 0; j < chaves.size(); ++j) {
            EscreveNormal(chaves[j], r.l, o, larguras[j]);
            o += larguras[j];
        }
        // The natural order comes last, so rows with equal keys are ordered by it. The unstable
        // std::sort therefore gives the same order as MenorCompleto.
        BigEndian(ordem[r.l], o, 4);
    }
    // Compared eight bytes at a time, and only as far as the keys go (the rest is zero in every record).
    const std::size_t palavras = (w + 7) / 8;
    // Each 8-byte word, read as a big-endian number, compares as its bytes do one by one. A full
    // tie answers false, as a strict ordering needs.
    std::sort(v.begin(), v.end(), [&](const Registro& a, const Registro& b) {
        for (std::size_t i = 0; i < palavras; ++i) {
            const auto x = qFromBigEndian<std::uint64_t>(a.k + 8 * i);
            const auto y = qFromBigEndian<std::uint64_t>(b.k + 8 * i);
            if (x != y) return x < y;
        }
        return false;
    });
    for (std::size_t i = 0; i < perm.size(); ++i)
        perm[i] = v[i].l;
    return true;
}

// perm is refilled from LinhasEmOrdemNatural, so rows that were pending or deferred are dropped
// from their queues rather than applied. Because the list starts in natural order, a stable sort
// on the keys alone gives the MenorCompleto order. A list already in key order, such as rows
// loaded in index order, is not sorted at all. Without keys, perm stays in natural order.
void Tabela::Dados::ReconstroiIndice() {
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

// Writes buf back into row `editada` and makes that row current. When any key value changes, the
// row is taken out of perm while its old values still place it for TiraDoIndice's binary search;
// after the write it goes back at its new place. Taking it out after the write would search with
// the new values and miss it. A change outside the keys can still move the row into or out of an
// active filter, hence the result.
bool Tabela::Dados::GravaEdicao() {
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

// When rows are already waiting in `pendentes`, each new row joins them. It cannot be placed in
// perm ahead of rows not yet merged.
void Tabela::Dados::PoeNoIndice(IdLinha l, bool noFim) {
    // Without keys, a row at the end of the natural order goes last (the common append): it only
    // waits to be put there.
    if (noFim && chaves.empty() && pendentes.empty()) {
        // Only consecutive row ids can be counted this way: AplicaAdiadas rebuilds them as a run
        // starting at primeiraAdiada.
        if (adiadas == 0) primeiraAdiada = l;
        ++adiadas;
        return;
    }
    AplicaAdiadas();
    // Appending keeps perm sorted only when l sorts after the last row. Otherwise it waits for the
    // merge in GaranteIndice.
    if (pendentes.empty() && (perm.empty() || (chaves.empty() && noFim) || MenorCompleto(perm.back(), l)))
        perm.push_back(l);
    else
        pendentes.push_back(l);
}

// Appends the deferred run: primeiraAdiada 100 with adiadas 3 adds 100, 101, 102.
void Tabela::Dados::AplicaAdiadas() {
    if (adiadas == 0) return;
    const std::size_t n = perm.size();
    perm.resize(n + adiadas);
    std::iota(perm.begin() + static_cast<std::ptrdiff_t>(n), perm.end(), primeiraAdiada);
    adiadas = 0;
}

// The first slot of perm not below l in MenorCompleto order; it holds l when l is indexed, and
// perm.size() when every row sorts below l. GaranteIndice runs first so that pending rows are in
// perm.
std::size_t Tabela::Dados::PosicaoNoIndice(IdLinha l) {
    GaranteIndice();
    auto it = std::lower_bound(perm.begin(), perm.end(), l,
                               [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); });
    return static_cast<std::size_t>(it - perm.begin());
}

void Tabela::Dados::TiraDoIndice(IdLinha l) {
    const std::size_t p = PosicaoNoIndice(l);
    // Nothing is erased when the slot found holds another row, for example when l is not in the
    // index.
    if (p < perm.size() && perm[p] == l) perm.erase(perm.begin() + static_cast<std::ptrdiff_t>(p));
}

// l must not already be in perm; GravaEdicao removes it first. The insertion point keeps perm
// sorted.
void Tabela::Dados::RecolocaNoIndice(IdLinha l) {
    GaranteIndice();
    auto it = std::lower_bound(perm.begin(), perm.end(), l,
                               [this](IdLinha a, IdLinha b) { return MenorCompleto(a, b); });
    perm.insert(it, l);
}

// ---- narrowing a sorted run of rows by conditions ----
std::vector<Tabela::Dados::Uso> Tabela::Dados::PlanoIndice(const std::vector<Condicao>& conds) const {
    // Walks the keys in order and, for each, picks one unused condition on that key's field that a
    // contiguous run can answer: Exato or Inicio. It stops at the first key without one, because a
    // later key is sorted only among rows equal on the earlier keys. A consumed condition is
    // preferred over one that needs retesting, and an exact one over a prefix.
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
            // A null prefix has no run to narrow to.
            if (u.prefixo && q.valor.nulo) continue;
            if (cols[k.campo].tipo != TipoCampo::Texto || q.valor.nulo || q.semCaixa == k.semCaixa) {
                u.consumida = true;
            } else if (k.semCaixa) {
                u.consumida = false; // a range without regard to case, then the exact test
            } else if (SemCaixaIndiferente(q.valor.texto)) {
                u.consumida = true;
            } else {
                // A case-insensitive test on a case-sensitive key matches rows spread over the
                // order, so no run answers it.
                continue;
            }
            if (melhor.condicao < 0 || (u.consumida && !melhor.consumida) || (!u.prefixo && melhor.prefixo))
                melhor = u;
        }
        if (melhor.condicao < 0) break;
        usada[melhor.condicao] = true;
        plano.push_back(melhor);
        // With keys (Nome, Cidade) and the prefix "AB", rows "ABC/Rio" and "ABD/Porto" fall in one
        // run but are not ordered by Cidade across it.
        if (melhor.prefixo) break; // later keys are not in order inside a prefix range
    }
    return plano;
}

void Tabela::Dados::Estreita(const IdLinha* base, std::size_t& ini, std::size_t& fim,
                             const std::vector<Condicao>& conds, const std::vector<Uso>& plano) const {
    // Step i narrows by key i: PlanoIndice adds one entry per key, in key order. Each step works
    // inside the previous run, where key i is sorted. The loop stops early once the run is empty.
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
        // A run of 5 equal rows starting at lo tests lo[1], lo[2] and lo[4], all ≤ 0, then lo[8],
        // which is > 0. Bisecting [lo+4, lo+8) gives hi = lo+5. When lo is e or lo sorts above the
        // value, hi ends at lo and the run is empty.
        while (lo + passo < e && cmp(lo[passo]) <= 0)
            passo *= 2;
        const IdLinha* hi = std::partition_point(lo + passo / 2, std::min(lo + passo, e),
                                                 [&](IdLinha l) { return cmp(l) <= 0; });
        ini = static_cast<std::size_t>(lo - base);
        fim = static_cast<std::size_t>(hi - base);
    }
}

// The conditions still to be tested row by row: those left out of the plan, plus those whose run
// only approximates them, such as a case-sensitive test on a case-insensitive key.
std::vector<int> Tabela::Dados::Residuais(const std::vector<Condicao>& conds,
                                          const std::vector<Tabela::Dados::Uso>& plano) {
    std::vector<bool> feita(conds.size(), false);
    for (const Uso& u : plano)
        if (u.consumida) feita[u.condicao] = true;
    std::vector<int> r;
    for (std::size_t j = 0; j < conds.size(); ++j)
        if (!feita[j]) r.push_back(static_cast<int>(j));
    return r;
}

// An empty list is satisfied by every row.
bool Tabela::Dados::SatisfazTodas(const std::vector<Condicao>& conds, const std::vector<int>& quais,
                                  IdLinha l) const {
    for (int j : quais)
        if (!Satisfaz(conds[j], l)) return false;
    return true;
}

// Rebuilds the view when it is dirty: the index, then the whole of perm narrowed by the filter's
// plan. The view stays a slice of perm unless some condition must be tested row by row. In that
// case the matching rows are copied to `mat`, still in perm order, so binary searches on the view
// still work.
void Tabela::Dados::GaranteVisao() {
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
    // Positions in the view may have moved, so the current row's position is found again on
    // demand.
    posValida = false;
}

const IdLinha* Tabela::Dados::BaseVisao() {
    GaranteVisao();
    // The pointer refers into perm or mat and is valid only until either of them changes.
    return usaMat ? mat.data() : perm.data() + vIni;
}

std::size_t Tabela::Dados::TamanhoVisao() {
    GaranteVisao();
    return usaMat ? mat.size() : vFim - vIni;
}

// The view is sorted by MenorCompleto, so a binary search finds l. The result is -1 for a dead row
// or a row the filter leaves out.
int Tabela::Dados::PosicaoNaVisao(IdLinha l) {
    if (!Viva(l)) return -1;
    const IdLinha* b = BaseVisao();
    const std::size_t n = TamanhoVisao();
    const IdLinha* it =
        std::lower_bound(b, b + n, l, [this](IdLinha a, IdLinha c) { return MenorCompleto(a, c); });
    return (it != b + n && *it == l) ? static_cast<int>(it - b) : -1;
}

// With no rows, there is no current row. A dead or unset current row gives way to the first row.
// Otherwise the current row is searched for; if it left the view, the first row after it in index
// order takes its place. If it fell past the end, the last row does: a row that would sort between
// positions 3 and 4 becomes position 4.
int Tabela::Dados::CalculaPosAtual() {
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
        const IdLinha* it =
            std::lower_bound(b, b + n, atual, [this](IdLinha a, IdLinha c) { return MenorCompleto(a, c); });
        std::size_t p = static_cast<std::size_t>(it - b);
        if (p >= n) p = n - 1; // the row left the filter: the nearest one takes its place
        posAtual = static_cast<int>(p);
        atual = b[p];
    }
    posValida = true;
    return posAtual;
}

// p must be a position in the view, from 0 to TamanhoVisao() - 1.
void Tabela::Dados::VaiPara(int p) {
    const IdLinha* b = BaseVisao();
    atual = b[p];
    posAtual = p;
    posValida = true;
}

// -------------------------------------------------------------------------------------------------------

namespace tabela_interno {
// One key per field name, in the order listed. A key is descending when the whole index is or the
// field is listed as descending; it ignores case by the same rule. An unknown field or an empty
// list throws.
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

// The first definition whose name matches, ignoring case. The pointer refers into v and is valid
// while v is unchanged.
const DefinicaoIndice* AchaIndice(const std::vector<DefinicaoIndice>& v, const QString& nome) {
    for (const auto& d : v)
        if (d.nome.compare(nome, Qt::CaseInsensitive) == 0) return &d;
    return nullptr;
}

} // namespace tabela_interno

// ---- indexes ----

void Tabela::AdicionaIndice(const DefinicaoIndice& definicao) {
    if (definicao.nome.trimmed().isEmpty())
        throw ErroTabela(QStringLiteral("Índice sem nome na tabela %1").arg(nome_));
    if (DivideCampos(definicao.campos).isEmpty())
        throw ErroTabela(
            QStringLiteral("O índice %1 da tabela %2 não tem campos").arg(definicao.nome, nome_));
    // The definition replaces the active index when the names match, ignoring case. Its keys are
    // resolved before anything changes, so an unknown field throws and leaves indices_ untouched.
    const bool ativo =
        !indiceAtivo_.isEmpty() && definicao.nome.compare(indiceAtivo_, Qt::CaseInsensitive) == 0;
    std::vector<Chave> chaves;
    if (ativo && Aberta()) {
        VerificaModoNavegacao();
        chaves = ResolveChaves(*this, definicao);
    }
    bool trocou = false;
    // Every entry with the same name, ignoring case, takes the new definition.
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
    // Removing the active index first switches to no index, which puts the rows back in natural
    // order when the table is open.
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

// An empty name means no index, and perm is then left in natural order. An unknown name throws
// before anything changes. On a closed table, only the name is stored.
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
    // This runs before the keys change, so a dead or unset current row is settled against the old
    // order. The row is then found again in the rebuilt one.
    d_->PosAtual(); // the current row stays current
    indiceAtivo_ = def ? def->nome : QString();
    d_->chaves = std::move(chaves);
    d_->ReconstroiIndice();
    AvisaReinicio();
}

QString Tabela::CamposIndiceAtivo() const {
    // An empty result means there is no active index, or its name matches no definition.
    const DefinicaoIndice* def = indiceAtivo_.isEmpty() ? nullptr : AchaIndice(indices_, indiceAtivo_);
    return def ? def->campos : QString();
}

namespace {
// An invalid date makes the cell null. ValorData throws for a date out of the cell's reach.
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

// A looked-for value in the field's own type.
Celula CelulaDe(const Campo& c, const QVariant& v) {
    // An invalid or null QVariant gives a null cell. An empty text is null too, as a stored text
    // is.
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
            x = LeInteiroLongo(v.toString(), &ok);
        else if (tipo != QMetaType::QDate && tipo != QMetaType::QDateTime) {
            const double dv = v.toDouble(&ok);
            // Only whole numbers below 9.0e15 in magnitude are accepted: 3.0 becomes 3, while 3.5
            // throws. Dates and date-times are rejected, because ok stays false.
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
            x = LeDecimalPontoOuVirgula(v.toString(), &ok);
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
        else if (bool ok = false; !ehTexto || (d = LeData(v.toString(), &ok), !ok))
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
        else if (bool ok = false; !ehTexto || (d = LeDataHora(v.toString(), &ok), !ok))
            throw invalido();
        MarcaDataHora(r, d, c.Nome());
        break;
    }
    }
    return r;
}
} // namespace

// Finds the run of the current view whose first keys equal the given values: value i is for key i,
// and 1 to chaves.size() values may be given. Each value becomes an exact condition with its key's
// case rule, so the run alone decides it. The result is a range of positions [ini, fim) in the
// view, so the filter applies. With index (Cidade, Nome) and values ["Rio"], it covers every row
// whose Cidade is "Rio".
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
    // The filter is compiled before anything is stored, so ErroFiltro leaves the old text and
    // conditions in place. On a closed table, or while not filtering, only the text is kept.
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
    // Turning filtering off leaves no conditions, so FiltroAtivo answers false.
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
        // The conditions are compiled with the new case rule before the flag changes.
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

// True when the filter is active and index ranges alone decide every condition, so no copy of the
// matching rows is made.
bool Tabela::FiltroUsaIndice() const {
    if (!Aberta() || !d_->FiltroAtivo()) return false;
    d_->GaranteVisao();
    return !d_->usaMat;
}

// Looks for the first row of the current view, in index order, that matches every field/value
// pair. The filter applies to the search. With `parcial`, the last text value matches as a prefix.
// Index runs narrow the search where the plan allows, and the remaining conditions are tested row
// by row. On a match, the row becomes current; otherwise false is returned and the current row
// stays as it was.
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
