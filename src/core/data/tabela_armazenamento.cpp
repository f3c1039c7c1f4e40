// The table's storage: typed columns in blocks, texts in fixed cells or an arena, the natural order of
// the rows, and the conversions of a cell to a value or a text.
#include "data/tabela_interno.h"

#include "util/formatos.h"

#include <numeric>

namespace brenvo {

namespace tabela_interno {

// An enum value outside the five cases falls through to an empty name.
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

// Without case, the four mixes of Latin-1 and UTF-16 views go to Qt's case-insensitive compare.
// With case, the shared prefix is compared first. If the prefix is equal, the shorter text sorts
// first, so "ab" against "abc" gives -1.
int ComparaTexto(const VisaoTexto& a, const VisaoTexto& b, bool semCaixa) {
    if (semCaixa) {
        if (!a.largo && !b.largo) return a.Latin().compare(b.Latin(), Qt::CaseInsensitive);
        if (a.largo && b.largo) return a.Larga().compare(b.Larga(), Qt::CaseInsensitive);
        if (a.largo) return a.Larga().compare(b.Latin(), Qt::CaseInsensitive);
        // Only b is wide, so b is compared against a and the sign is flipped to keep the result in
        // a-to-b terms.
        return -b.Larga().compare(a.Latin(), Qt::CaseInsensitive);
    }
    const qsizetype n = std::min(a.n, b.n);
    if (!a.largo && !b.largo) {
        // Unsigned bytes compare in Latin-1 code order. The call is skipped when the shorter text
        // is empty.
        const int c = n ? std::memcmp(a.p, b.p, static_cast<size_t>(n)) : 0;
        if (c) return c;
    } else {
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t x = a.Unidade(i), y = b.Unidade(i);
            // Two different units give -1 or 1 by their CodigoUnidade, not by the raw difference.
            if (x != y) return CodigoUnidade(x) < CodigoUnidade(y) ? -1 : 1;
        }
    }
    return a.n < b.n ? -1 : (a.n > b.n ? 1 : 0);
}

bool ComecaCom(const VisaoTexto& a, const QString& p, Qt::CaseSensitivity cs) {
    // Each of these three tests runs on whichever store the view points at, so neither side is
    // converted first.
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
    // Any surrogate, letter or mark counts as having case, even without case forms. So "12-3"
    // passes and "a1" does not.
    for (const QChar c : s) {
        if (c.isSurrogate() || c.isLetter() || c.isMark() || c.toCaseFolded() != c || c.toUpper() != c ||
            c.toLower() != c)
            return false;
    }
    return true;
}

// ---- text columns ----

void ColunaTexto::Configura(int tamanho) {
    // The column is reset first. A width from 1 to MaxTextoFixo gives fixed cells and any other
    // width gives 0, which means an arena. A fixed cell has fixo+1 units: the first holds the
    // length or the null mark and the rest hold the text. For example, a width of 10 gives cells
    // of 11 units.
    Limpa();
    fixo = tamanho > 0 && tamanho <= MaxTextoFixo ? tamanho : 0;
    celLatin = Blocos<unsigned char>(static_cast<std::size_t>(fixo) + 1);
    celLargo = Blocos<char16_t>(static_cast<std::size_t>(fixo) + 1);
}

void ColunaTexto::AnexaNula() {
    // In an arena a null is a length of TextoNulo. In fixed Latin-1 cells a length byte of 0xFF
    // marks the null.
    if (!fixo) {
        ini.Acrescenta(0);
        tam.Acrescenta(TextoNulo);
    } else if (ehLargo) {
        celLargo.Acrescenta(TextoNulo);
    } else {
        celLatin.Acrescenta(0xFF);
    }
}

void ColunaTexto::Reserva(std::size_t n) {
    // Only the store the column writes to now is reserved, which is the fixed cells of its width
    // or the arena's two index columns.
    if (fixo) {
        (ehLargo ? celLargo.Reserva(n) : celLatin.Reserva(n));
        return;
    }
    ini.Reserva(n);
    tam.Reserva(n);
}

void ColunaTexto::Limpa() {
    // The width fixo is kept and the column goes back to Latin-1 storage.
    celLatin.Limpa();
    celLargo.Limpa();
    latin = {};
    largo = {};
    ehLargo = false;
    ini.Limpa();
    tam.Limpa();
    lixo = 0;
}

void ColunaTexto::Libera(IdLinha l) {
    // A fixed cell is marked null in place. An arena text keeps its units, and its length is added
    // to lixo so that Compacta can take the space back later.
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

void ColunaTexto::Alarga() {
    // The switch to UTF-16 is one-way. A fixed cell turns its 0xFF null byte into TextoNulo, and
    // lengths and units widen as they are. Arena offsets in ini and tam stay valid, because they
    // count units and not bytes.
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

void ColunaTexto::Compacta() {
    // The arena is rebuilt with only the live texts, in row order, and each ini is rewritten to
    // its new place. The reserve assumes lixo counts exactly the dead units.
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
    // The unused store is swapped with an empty vector, so it stays empty.
    latin.swap(nl);
    largo.swap(nw);
    lixo = 0;
}

namespace {
// UTF-16 units into a wide column.
void Copia(char16_t* d, const char16_t* o, qsizetype n) {
    std::memcpy(d, o, static_cast<std::size_t>(n) * sizeof(char16_t));
}
// UTF-16 units into a Latin-1 column; false when one does not fit (d then holds nothing of use). One
// pass that copies and checks at once: a fill writes millions of short texts.
bool Copia(unsigned char* d, const char16_t* o, qsizetype n) {
    // The OR of all units is above 0xFF exactly when some unit is. For example, 0x41 | 0x100 =
    // 0x141 fails.
    char16_t todas = 0;
    for (qsizetype i = 0; i < n; ++i) {
        todas |= o[i];
        d[i] = static_cast<unsigned char>(o[i]);
    }
    return todas <= 0xFF;
}
} // namespace

void ColunaTexto::Grava(IdLinha l, QStringView s) {
    // An empty text is stored as null.
    if (s.isEmpty()) {
        Libera(l);
        return;
    }
    const char16_t* o = s.utf16();
    // Texts are cut to the cell width, or to MaxTexto in an arena. With a width of 8, a text of 12
    // units keeps 8.
    const qsizetype n = std::min<qsizetype>(s.size(), fixo ? fixo : MaxTexto);
    if (fixo) {
        if (!ehLargo) {
            unsigned char* d = celLatin.Em(l);
            if (Copia(d + 1, o, n)) {
                // The length is written only after the copy fits. If the copy fails, the column
                // widens and the text is written again in UTF-16.
                d[0] = static_cast<unsigned char>(n);
                return;
            }
            Alarga();
        }
        char16_t* d = celLargo.Em(l);
        d[0] = static_cast<char16_t>(n);
        Copia(d + 1, o, n);
        return;
    }
    // Widening happens before a slot is picked, so the copy below never meets a unit that does not
    // fit.
    if (!ehLargo && std::any_of(o, o + n, [](char16_t u) { return u > 0xFF; })) Alarga();
    std::size_t destino;
    // An old text at least as long as the new one is overwritten in place. With old 10 and new 6,
    // 4 units become garbage.
    if (tam[l] != TextoNulo && tam[l] >= n) {
        destino = ini[l];
        lixo += tam[l] - n;
    } else {
        Libera(l);
        // The arena is compacted when garbage passes 2^20 units and half of the arena, for example
        // 2M units dead out of 3M.
        if (lixo > (1u << 20) && lixo > Arena() / 2) Compacta();
        destino = Arena();
        // Offsets in ini are 32-bit, so the arena must end at or below 0xFFFFFFFF units.
        // Compaction is tried once before ErroTabela is thrown.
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
        Copia(latin.data() + destino, o, n); // known to fit
    ini[l] = static_cast<std::uint32_t>(destino);
    tam[l] = static_cast<std::uint16_t>(n);
}

std::size_t ColunaTexto::Memoria() const {
    // The UTF-16 store counts two bytes per unit of capacity.
    return celLatin.Memoria() + celLargo.Memoria() + latin.capacity() + largo.capacity() * 2 + ini.Memoria() +
           tam.Memoria();
}

// ---- columns ----

void Coluna::Configura(TipoCampo t, int tamanho) {
    tipo = t;
    Limpa();
    // Only text columns use a width. Other types get 0 and leave the text store empty.
    txt.Configura(t == TipoCampo::Texto ? tamanho : 0);
}

bool Coluna::AnexaNova(IdLinha l, const Celula& c) {
    // Each call appends exactly one cell to the store of the column's type. It returns true only
    // for a non-null text bound for an arena. That row holds a null until the caller writes the
    // text with Grava.
    switch (tipo) {
    case TipoCampo::Texto:
        txt.AnexaNula();
        if (c.nulo) break;
        if (!txt.fixo) return true;
        txt.Grava(l, c.texto);
        break;
    case TipoCampo::Inteiro:
    case TipoCampo::DataHora:
        // Nulls are kept as the sentinel Nulo64 or Nulo32, or as NaN for decimals. Dates are
        // 32-bit Julian days.
        i64.Acrescenta(c.nulo ? Nulo64 : c.i);
        break;
    case TipoCampo::Data:
        i32.Acrescenta(c.nulo ? Nulo32 : static_cast<std::int32_t>(c.i));
        break;
    case TipoCampo::Decimal:
        dbl.Acrescenta(c.nulo ? std::numeric_limits<double>::quiet_NaN() : c.d);
        break;
    }
    return false;
}

void Coluna::Grava(IdLinha l, const Celula& c) {
    switch (tipo) {
    case TipoCampo::Texto:
        if (c.nulo)
            txt.Libera(l);
        else
            txt.Grava(l, c.texto);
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

Celula Coluna::Le(IdLinha l) const {
    // A null row gives back the default cell. Texts are copied out of the column into a QString.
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

void Coluna::Limpa() {
    txt.Limpa();
    i64.Limpa();
    i32.Limpa();
    dbl.Limpa();
}

void Coluna::Reserva(std::size_t n) {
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

// ---- cells ----

// Compares a stored value with a wanted one of the same type (no nulls).
int ComparaCelulaColuna(const Coluna& col, IdLinha l, const Celula& v, bool semCaixa) {
    // Date cells are widened to 64 bits so they compare against the wanted value's i.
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
    // The value is milliseconds counted from Julian day 0. The division is corrected to floor, so
    // -1 gives the last millisecond of day -1, not day 0.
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
        return c.texto;
    case TipoCampo::Inteiro:
        // Integers go to the variant as int.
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
        return c.texto;
    case TipoCampo::Inteiro:
        return QString::number(c.i);
    case TipoCampo::Decimal:
        return FormataFloatGeral(c.d);
    case TipoCampo::Data:
        return FormataData(QDate::fromJulianDay(c.i));
    case TipoCampo::DataHora:
        return FormataDataHora(MsParaDataHora(c.i));
    }
    return QString();
}

QStringList DivideCampos(const QString& campos) {
    // Names are split on ';', trimmed, and blanks are dropped. " a; ;b " gives "a" and "b".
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

namespace {
// This never returns, so callers may treat it as the end of their path.
[[noreturn]] void RecusaDataForaDoAlcance(const QString& campo) {
    throw ErroTabela(QStringLiteral("Data fora do alcance no campo %1").arg(campo));
}
} // namespace

bool ValorData(const QDate& d, const QString& campo, std::int64_t& r) {
    // An invalid date returns false and leaves r as it was.
    if (!d.isValid()) return false;
    const qint64 jd = d.toJulianDay();
    // A day must stay above Nulo32 so that a real date never equals the null mark, and it must fit
    // in 32 bits.
    if (jd <= Nulo32 || jd > std::numeric_limits<std::int32_t>::max()) RecusaDataForaDoAlcance(campo);
    r = jd;
    return true;
}
bool ValorDataHora(const QDateTime& d, const QString& campo, std::int64_t& r) {
    if (!d.isValid()) return false;
    const qint64 jd = d.date().toJulianDay();
    // The limit of ±1e9 days keeps jd * MsDia within 64 bits, since 1e9 days is about 8.6e16 ms.
    if (jd < -1000000000LL || jd > 1000000000LL) RecusaDataForaDoAlcance(campo);
    r = jd * MsDia + d.time().msecsSinceStartOfDay();
    return true;
}

} // namespace tabela_interno

using namespace tabela_interno;

// ---- rows ----

void Tabela::Dados::Cria() {
    // There is one column per field, set by the field's type and width. buf holds one staging cell
    // per field, which NovaLinha reads.
    cols.clear();
    cols.resize(t.campos_.size());
    for (std::size_t i = 0; i < cols.size(); ++i)
        cols[i].Configura(t.campos_[i].Tipo(), t.campos_[i].Tamanho());
    buf.assign(t.campos_.size(), Celula());
    LimpaLinhas();
}

void Tabela::Dados::LimpaLinhas() {
    // All rows go, along with every derived order and view state. geracao advances and the current
    // row is unset.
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

void Tabela::Dados::Suja() {
    visaoSuja = true;
    posValida = false;
}

IdLinha Tabela::Dados::NovaLinha(std::uint32_t o) {
    // Row ids stop short of 0xFFFFFFF0.
    if (Linhas() >= 0xFFFFFFF0u) RecusaLinhasDemais();
    const IdLinha l = static_cast<IdLinha>(Linhas());
    // A text for an arena may fail (the arena fills up), so those are written once the row is whole.
    bool arena = false;
    // Numbers and fixed-width texts are written from buf here. Arena texts are written in the
    // second pass.
    for (std::size_t i = 0; i < cols.size(); ++i)
        arena |= cols[i].AnexaNova(l, buf[i]);
    ordem.Acrescenta(o);
    ++vivas;
    if (arena)
        for (std::size_t i = 0; i < cols.size(); ++i)
            if (!buf[i].nulo && cols[i].tipo == TipoCampo::Texto && !cols[i].txt.fixo)
                cols[i].Grava(l, buf[i]);
    return l;
}

void Tabela::Dados::RecusaLinhasDemais() const {
    throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
}

std::vector<IdLinha> Tabela::Dados::LinhasEmOrdemNatural() const {
    std::vector<IdLinha> r;
    LinhasEmOrdemNatural(r);
    return r;
}

void Tabela::Dados::LinhasEmOrdemNatural(std::vector<IdLinha>& r) const {
    r.clear();
    // When no row is deleted, the ids 0..n-1 are the rows.
    if (vivas == Linhas()) { // nothing deleted (an import's tables): every row
        r.resize(vivas);
        std::iota(r.begin(), r.end(), IdLinha(0));
    } else {
        r.reserve(vivas);
        for (IdLinha l = 0; l < Linhas(); ++l)
            if (!Excluida(l)) r.push_back(l);
    }
    // ordemPorLinha means the order keys already rise with the row id. Otherwise the rows are
    // sorted by key.
    if (!ordemPorLinha)
        std::sort(r.begin(), r.end(), [&](IdLinha a, IdLinha b) { return ordem[a] < ordem[b]; });
}

void Tabela::Dados::Renumera() {
    const auto linhas = LinhasEmOrdemNatural();
    std::uint64_t passo = PassoOrdem;
    // The step is halved until the rows plus two spare slots fit in 32 bits. For example, 3 rows
    // with a step of 1024 get the keys 1024, 2048 and 3072, which leaves a gap before the first
    // row.
    while (passo > 2 && (linhas.size() + 2) * passo > 0xFFFFFFFFull)
        passo /= 2;
    if ((linhas.size() + 2) * passo > 0xFFFFFFFFull)
        throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
    std::uint32_t o = 0;
    for (IdLinha l : linhas)
        ordem[l] = o += static_cast<std::uint32_t>(passo);
    ultimaOrdem = o;
}

std::uint32_t Tabela::Dados::OrdemNoFim() {
    // Renumbering happens when a full step no longer fits above the last key. Near the top of the
    // range the step shrinks to 1, and the range fails only within 2 of the maximum.
    if (ultimaOrdem > 0xFFFFFFFFu - PassoOrdem) Renumera();
    if (ultimaOrdem > 0xFFFFFFFFu - 2)
        throw ErroTabela(QStringLiteral("Linhas demais na tabela %1").arg(t.nome_));
    ultimaOrdem += ultimaOrdem > 0xFFFFFFFFu - PassoOrdem ? 1 : PassoOrdem;
    return ultimaOrdem;
}

std::uint32_t Tabela::Dados::OrdemAntesDe(IdLinha c) {
    // Each try scans for the largest live key below c's key, or 0 if there is none, and takes the
    // midpoint. For example, 1024 and 2048 give 1536. With no gap left, as with 1024 and 1025, the
    // rows are renumbered and the scan runs once more.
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

} // namespace brenvo
