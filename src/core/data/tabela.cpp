/*
 * An in-memory table: a list of field definitions, typed column storage in Dados (d_), an optional
 * active index and compiled filter, a cursor on the current row, and an edit buffer. Abre resolves
 * the index keys and compiles the filter before creating the storage. Insere, Anexa and Edita fill
 * buf and change the state. Every setter writes only to buf; Grava moves buf into a row through
 * Dados, and Cancela drops it. Reads use buf while editing and the current row's columns
 * otherwise. Hooks in ganchos run around each operation and can throw to veto it. Observers get
 * notices, which are held back while updates are frozen. Fields can be added or cleared only while
 * the table is closed.
 */
#include "data/tabela_interno.h"

#include "util/formatos.h"

namespace brenvo {

using namespace tabela_interno;

// -------------------------------------------------------------------------------------------------------
// Field definitions and display text.

Campo::Campo(const QString& nome, TipoCampo tipo, int tamanho)
    : nome_(nome), tipo_(tipo), tamanho_(tipo == TipoCampo::Texto ? std::max(0, tamanho) : 0) {}

// An explicit width wins. Otherwise a text field uses its declared size, or 20 when the size is 0,
// and the other types use fixed widths; for example, a 13-character text shows 13 wide.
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

// Null or invalid values give an empty text. A format applies only to integers and decimals; an
// integer goes through FormataNumero as a double, so "#,##0" shows 1234 as a grouped number. Text
// ignores the format.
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
        return FormataFloatGeral(valor.toDouble());
    case TipoCampo::Data:
        return FormataData(valor.toDate());
    case TipoCampo::DataHora:
        return FormataDataHora(valor.toDateTime());
    }
    return valor.toString();
}

// -------------------------------------------------------------------------------------------------------
// The table's rows, active index, filter and view.

// -------------------------------------------------------------------------------------------------------

Tabela::Tabela(const QString& nome) : nome_(nome), d_(std::make_unique<Dados>(*this)) {}

// The loop walks a copy of the list, so an observer that removes itself in TabelaDestruida does
// not disturb it.
Tabela::~Tabela() {
    const auto obs = observadores_;
    for (auto* o : obs)
        o->TabelaDestruida(*this);
}

// ---- fields ----

Campo& Tabela::AdicionaCampo(const QString& nome, TipoCampo tipo, int tamanho) {
    // A field can be added only while the table is closed, and its name must not be blank. Because
    // ProcuraCampo falls back to a case-insensitive match, a name differing from an existing one
    // only in case is refused as a duplicate. versaoCampos_ counts every change to the field list.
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

// The exact pass comes first so that an exact name wins; only then does the case-insensitive pass
// run. Gives -1 when neither pass matches.
int Tabela::ProcuraCampo(QAnyStringView nome) const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (QAnyStringView::equal(campos_[i].Nome(), nome)) return static_cast<int>(i);
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (QAnyStringView::compare(campos_[i].Nome(), nome, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// A RefCampo holds either an index (0 or more), which must be below the field count, or a name,
// which must exist. Either failure throws ErroTabela.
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

// Unlike AdicionaCampo, this works on an open table too. The reset notice lets observers redraw
// with the changed label or format.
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

// Says the table is not editing, or, if it is, that this field cannot be modified.
void Tabela::RecusaEdicao(int campo) const {
    if (!EmEdicao())
        throw ErroTabela(QStringLiteral("A tabela %1 não está em edição nem em inserção").arg(nome_));
    throw ErroTabela(QStringLiteral("O campo %1 não pode ser modificado").arg(campos_[campo].Nome()));
}

// ---- observers ----

// Observers unfrozen (Avisa keeps the notices of a frozen table).
void Tabela::AvisaObservadores(TipoAviso tipo, int posicao) {
    // Each observer is checked against the live list before it is notified, so one removed while
    // an earlier observer handled the notice is skipped.
    const AvisoTabela aviso{tipo, posicao};
    const auto obs = observadores_;
    for (auto* o : obs)
        if (std::find(observadores_.begin(), observadores_.end(), o) != observadores_.end())
            o->TabelaAvisa(*this, aviso);
}

// While frozen the position is sent as -1. With no observers, nothing is computed at all.
void Tabela::AvisaLinhaAtual() {
    if (observadores_.empty()) return;
    Avisa(TipoAviso::LinhaAtual, congelamentos_ > 0 ? -1 : Posicao());
}

// Freezes nest: each call needs a matching RetomaAtualizacoes before notices flow again.
void Tabela::CongelaAtualizacoes() {
    ++congelamentos_;
}

// Only the outermost resume sends a notice, and the pending bits collapse into one of them: a
// reset if a reset or a line change was pending, otherwise the current row, otherwise the state.
// For example, editing two rows while frozen ends in a single Reinicio. A resume with no freeze
// does nothing.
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

// Null pointers and observers already on the list are ignored.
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

// Only rows, columns and buffer are dropped; fields, indexes and filter text stay, so Abre can
// reopen the table. Any edit in progress is discarded without hooks.
void Tabela::Fecha() {
    if (!Aberta()) return;
    d_->LimpaLinhas();
    d_->cols.clear();
    d_->buf.clear();
    estado_ = EstadoTabela::Fechada;
    modificada_ = false;
    bof_ = eof_ = true;
    AvisaReinicio();
}

// Rows and buffer are cleared while the columns and compiled filter stay. No hooks run, and an
// edit in progress is dropped.
void Tabela::Esvazia() {
    ExigeAberta();
    d_->LimpaLinhas();
    d_->LimpaBuf();
    estado_ = EstadoTabela::Navegacao;
    modificada_ = false;
    bof_ = eof_ = true;
    AvisaReinicio();
}

// Pre-allocates room for the given number of rows in every column and in the ordering arrays. A
// count of 0 or less does nothing.
void Tabela::Reserva(int linhas) {
    ExigeAberta();
    if (linhas <= 0) return;
    const auto n = static_cast<std::size_t>(linhas);
    for (auto& c : d_->cols)
        c.Reserva(n);
    d_->ordem.Reserva(n);
    d_->perm.reserve(n);
}

// An estimate from capacities: column memory, one bit per entry of excluida, and 4 bytes per entry
// of perm, pendentes and mat.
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

// AntesInserir can veto before the state changes. AposInserir runs with an empty buffer in insert
// state, so it can set default values. With no current row the insert is treated as an append.
void Tabela::ComecaInsercao(bool anexar) {
    ExigeAberta();
    VerificaModoNavegacao();
    ExigeModificavel();
    if (ganchos.AntesInserir) ganchos.AntesInserir(*this);
    // An append needs no position (a long fill must not sort or filter at every row).
    if (!anexar) d_->PosAtual();
    // The row current before insertion is kept for Cancela, and for placing the new row just
    // before it.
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

// Already editing returns at once, and an empty table turns the edit into an insert. The buffer is
// filled from the current row, so reads during the edit see the old values until a setter changes
// them.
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
    estado_ = EstadoTabela::Edicao;
    modificada_ = false;
    Avisa(TipoAviso::Estado);
    if (ganchos.AposEditar) ganchos.AposEditar(*this);
}

// AntesGravar runs before the required-field check, so it can fill required fields, or post or
// cancel by itself. Only ErroPost goes to AoErroGravar; it is rethrown afterwards, and other
// exceptions pass straight through. An insert goes at the end when appending or when the
// remembered row has been deleted; otherwise it goes just before that row.
void Tabela::Grava() {
    if (!EmEdicao()) return;
    try {
        if (ganchos.AntesGravar) ganchos.AntesGravar(*this);
        if (!EmEdicao()) return; // the hook itself posted or cancelled
        ExigeObrigatorios();
    } catch (const ErroPost& e) {
        if (ganchos.AoErroGravar) ganchos.AoErroGravar(*this, e);
        throw;
    }
    Dados& d = *d_;
    // An insert always sends a reset. For an edit, GravaEdicao decides between a reset and a
    // lighter line-changed plus state notice.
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

// The first required field whose buffer cell is null throws ErroPost with the field's label, which
// Grava hands to AoErroGravar.
void Tabela::ExigeObrigatorios() const {
    for (std::size_t i = 0; i < campos_.size(); ++i)
        if (campos_[i].obrigatorio && d_->buf[i].nulo)
            throw ErroPost(QStringLiteral("Campo '%1' deve ter um valor").arg(campos_[i].RotuloExibicao()));
}

// AntesCancelar may end the edit by itself, hence the second check. A cancelled insert returns to
// the row that was current before it, with its position marked for recomputing. A cancelled edit
// leaves the row as stored and only asks for a redraw.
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

// During an insert this cancels it, and no delete hooks run. The row is only marked in excluida,
// which grows to the row count when needed, and its text cells are freed. The cursor stays at the
// same position, or moves to the new last row; for example, deleting position 4 of 5 rows goes to
// 3. An emptied view leaves no current row, with bof and eof both set.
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

// The fast path uses the cached position when the view is clean: posAtual below 0 means there is
// no row, which reads as null.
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

// While editing, the buffer is read. With no current row, the result is an invalid QVariant.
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

// Null or a missing row gives 0. A decimal is rounded by llrint in the current rounding mode,
// which by default sends 2.5 to 2. Text is parsed; empty text gives 0 and an unparsable one
// throws. Date types throw.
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
        bool ok = false;
        if (s.isEmpty()) return 0;
        const qint64 r = LeInteiroLongo(s, &ok);
        if (!ok)
            throw ErroTabela(
                QStringLiteral("'%1' não é um valor inteiro válido (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não numérico").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

// Null or a missing row gives 0.0, and integers are widened. Text follows the same rules as in
// Inteiro: empty gives 0, an unparsable one throws.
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
        bool ok = false;
        if (s.isEmpty()) return 0;
        const double r = LeDecimal(s, &ok);
        if (!ok) throw ErroTabela(QStringLiteral("'%1' não é um número válido (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não numérico").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

// Dates are stored as Julian day numbers in 32-bit cells, and a date-time field gives its date
// part. Null or a missing row gives an invalid QDate.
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
        bool ok = false;
        if (s.isEmpty()) return QDate();
        const QDate r = LeData(s, &ok);
        if (!ok) throw ErroTabela(QStringLiteral("'%1' não é uma data válida (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não data").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

// Date-time cells hold milliseconds that MsParaDataHora turns back into a QDateTime. A date field
// gives its midnight, or an invalid value when null.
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
        bool ok = false;
        if (s.isEmpty()) return QDateTime();
        const QDateTime r = LeDataHora(s, &ok);
        if (!ok)
            throw ErroTabela(QStringLiteral("'%1' não é uma data e hora válida (campo %2)").arg(s, c.Nome()));
        return r;
    }
    default:
        throw ErroTabela(
            QStringLiteral("O campo %1 é do tipo %2, não data").arg(c.Nome(), NomeTipo(c.Tipo())));
    }
}

// The field's display format is applied first; aoObterTexto then gets both the raw value and that
// text.
QString Tabela::TextoExibicao(RefCampo campo) const {
    const int i = Resolve(campo);
    const QVariant v = Valor(i);
    const QString s = AplicaFormatoExibicao(campos_[i], v);
    return campos_[i].aoObterTexto ? campos_[i].aoObterTexto(v, s) : s;
}

// ---- writes ----

void Tabela::DefineNuloNoCampo(int i) {
    ExigeEdicao(i);
    d_->buf[i].nulo = true;
    ValorDefinido();
}

// For text fields, only the first n characters are copied, with n from TamanhoGuardado, and n of 0
// makes the cell null, so an empty text is stored as null. A blank text on any other type also
// gives null. Date values go through ValorData or ValorDataHora, which decide whether the cell
// ends up null.
void Tabela::DefineTextoNoCampo(int i, const QString& texto) {
    ExigeEdicao(i);
    const Campo& c = campos_[i];
    Celula& cel = d_->buf[i];
    auto invalido = [&](const QString& tipo) {
        return ErroTabela(QStringLiteral("'%1' não é %2 válido para o campo %3").arg(texto, tipo, c.Nome()));
    };
    if (c.Tipo() == TipoCampo::Texto) {
        // Copied into the cell's own string, whose room serves row after row: a fill makes no string
        // per value.
        const qsizetype n = TamanhoGuardado(c, texto.size());
        cel.nulo = n == 0;
        cel.texto.resize(n);
        std::copy_n(texto.constData(), n, cel.texto.data());
    } else if (texto.trimmed().isEmpty()) {
        cel.nulo = true;
    } else {
        bool ok = false;
        switch (c.Tipo()) {
        case TipoCampo::Inteiro: {
            const int v = LeInteiro(texto, &ok);
            if (!ok) throw invalido(QStringLiteral("um valor inteiro"));
            cel.i = v;
            cel.nulo = false;
            break;
        }
        case TipoCampo::Decimal: {
            const double v = LeDecimal(texto, &ok);
            if (!ok) throw invalido(QStringLiteral("um número"));
            cel.d = v;
            cel.nulo = false;
            break;
        }
        case TipoCampo::Data: {
            const QDate v = LeData(texto, &ok);
            if (!ok) throw invalido(QStringLiteral("uma data"));
            cel.nulo = !ValorData(v, c.Nome(), cel.i);
            break;
        }
        case TipoCampo::DataHora: {
            const QDateTime v = LeDataHora(texto, &ok);
            if (!ok) throw invalido(QStringLiteral("uma data e hora"));
            cel.nulo = !ValorDataHora(v, c.Nome(), cel.i);
            break;
        }
        default:
            break;
        }
    }
    ValorDefinido();
}

// Each byte is widened to one UTF-16 unit, which is Latin-1's own mapping. Non-text fields are
// converted through DefineTexto.
void Tabela::DefineTextoLatin1NoCampo(int i, QLatin1StringView texto) {
    const Campo& c = campos_[i];
    if (c.Tipo() != TipoCampo::Texto) {
        DefineTexto(i, QString(texto));
        return;
    }
    ExigeEdicao(i);
    Celula& cel = d_->buf[i];
    const qsizetype n = TamanhoGuardado(c, texto.size());
    cel.nulo = n == 0;
    cel.texto.resize(n);
    const auto* bytes = reinterpret_cast<const unsigned char*>(texto.data());
    std::copy_n(bytes, n, reinterpret_cast<char16_t*>(cel.texto.data()));
    ValorDefinido();
}

// A position is sent only while editing an existing row and not frozen; an inserted row has no
// position yet, so it gets -1.
void Tabela::AvisaValorDefinido() {
    Avisa(TipoAviso::LinhaAlterada, estado_ == EstadoTabela::Edicao && !congelamentos_ ? Posicao() : -1);
}

// Text gets the decimal digits and decimals get the converted value. An integer field takes only
// values in the 32-bit range, so 3000000000 throws. Date fields refuse numbers.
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
        d_->buf[i].nulo = false;
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe o número %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()))
                             .arg(valor));
    }
    ValorDefinido();
}

void Tabela::DefineDecimalNoCampo(int i, double valor) {
    const Campo& c = campos_[i];
    if (!std::isfinite(valor))
        throw ErroTabela(QStringLiteral("Valor numérico inválido para o campo %1").arg(c.Nome()));
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, FormataFloatGeral(valor));
        return;
    case TipoCampo::Inteiro:
        if (valor != std::floor(valor))
            throw ErroTabela(QStringLiteral("O valor %1 não é inteiro (campo %2)")
                                 .arg(FormataFloatGeral(valor), c.Nome()));
        DefineInteiro(i, static_cast<qint64>(std::max(-9.0e18, std::min(9.0e18, valor))));
        return;
    case TipoCampo::Decimal:
        ExigeEdicao(i);
        d_->buf[i].d = valor;
        d_->buf[i].nulo = false;
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe o número %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), FormataFloatGeral(valor)));
    }
    ValorDefinido();
}

// Text fields get the formatted date, and date-time fields its midnight. An invalid date passes on
// as an invalid QDateTime.
void Tabela::DefineDataNoCampo(int i, const QDate& valor) {
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, FormataData(valor));
        return;
    case TipoCampo::DataHora:
        DefineDataHora(i, valor.isValid() ? QDateTime(valor, QTime(0, 0)) : QDateTime());
        return;
    case TipoCampo::Data:
        ExigeEdicao(i);
        d_->buf[i].nulo = !ValorData(valor, c.Nome(), d_->buf[i].i);
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe a data %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), FormataData(valor)));
    }
    ValorDefinido();
}

// Text fields get the formatted value, and date fields only the date part.
void Tabela::DefineDataHoraNoCampo(int i, const QDateTime& valor) {
    const Campo& c = campos_[i];
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        DefineTexto(i, FormataDataHora(valor));
        return;
    case TipoCampo::Data:
        DefineData(i, valor.date());
        return;
    case TipoCampo::DataHora:
        ExigeEdicao(i);
        d_->buf[i].nulo = !ValorDataHora(valor, c.Nome(), d_->buf[i].i);
        break;
    default:
        throw ErroTabela(QStringLiteral("O campo %1 é do tipo %2 e não recebe a data %3")
                             .arg(c.Nome(), NomeTipo(c.Tipo()), FormataDataHora(valor)));
    }
    ValorDefinido();
}

// Invalid or null variants clear the field. Otherwise the variant's type picks the setter.
// Unlisted types are stored as text when they convert to a string, and throw otherwise.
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

// The row being edited is read from the buffer, so a grid shows unposted changes.
QVariant Tabela::ValorEm(int posicao, RefCampo campo) const {
    const int i = Resolve(campo);
    const IdLinha l = LinhaEm(posicao);
    if (estado_ == EstadoTabela::Edicao && l == d_->editada)
        return CelulaParaVariant(campos_[i].Tipo(), d_->buf[i]);
    return CelulaParaVariant(campos_[i].Tipo(), d_->cols[i].Le(l));
}

// Writes into the caller's string and reuses its capacity, copying the stored UTF-16 units one by
// one. Other types, and the row being edited, go through TextoEmNoCampo.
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

// The edited row answers from its buffer, as in ValorEm.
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

// Gives -1 when the table is closed or the view is empty.
int Tabela::Posicao() const {
    if (!Aberta()) return -1;
    return d_->PosAtual();
}

IdLinha Tabela::LinhaAtual() const {
    if (!Aberta() || d_->PosAtual() < 0) return SemLinha;
    return d_->atual;
}

// bof is always set here, and eof only when the view is empty.
void Tabela::Primeiro() {
    ExigeAberta();
    VerificaModoNavegacao();
    const std::size_t n = d_->TamanhoVisao();
    if (n) d_->VaiPara(0);
    bof_ = true;
    eof_ = n == 0;
    AvisaLinhaAtual();
}

// eof is always set here, and bof only when the view is empty.
void Tabela::Ultimo() {
    ExigeAberta();
    VerificaModoNavegacao();
    const std::size_t n = d_->TamanhoVisao();
    if (n) d_->VaiPara(static_cast<int>(n) - 1);
    eof_ = true;
    bof_ = n == 0;
    AvisaLinhaAtual();
}

// On the last row only eof is set; the row does not change and no notice is sent. For example,
// with 3 rows at position 2, the cursor stays at 2.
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

// On the first row only bof is set, with no move and no notice.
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

// A bookmark holds only while the table is open, the generation matches and its row has not been
// deleted.
bool Tabela::MarcadorValido(const Marcador& m) const {
    return Aberta() && !m.Vazio() && m.geracao == d_->geracao && d_->Viva(m.linha);
}

// Returns false and leaves the cursor where it was when the bookmark is invalid, or when its row
// is not in the current view, for example because it is filtered out.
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

} // namespace brenvo
