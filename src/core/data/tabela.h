#pragma once
// Tabela: the in-memory table every window and rule works on, in the manner of a client dataset.
//
// Storage is by column, in blocks that never move once filled: one typed array per field; texts of
// fields sized up to 32 characters sit in fixed cells, longer ones in one arena per column; one byte per
// character while the column holds only Latin-1. A million receipts take about 44 bytes a row.
// Rows have a fixed identity (IdLinha) for their whole life; bookmarks hold it, so they survive
// re-indexing and filtering. The active index is a stable sorted permutation of the rows: rows that
// compare equal keep the order in which they were added, nulls sort first, text compares by code point
// (or without regard to case where the index says so). A filter or a lookup on the leading fields of
// the active index is a binary-searched range of that permutation; anything else is a scan.
//
// Field values:
//   - an empty text stored in a text field makes it null (as the client dataset does); null reads as
//     an empty text, 0, or an invalid QDate/QDateTime;
//   - a text longer than its field's size is cut to the size (size 0: no limit);
//   - read-only fields refuse writes (clear the flag for a moment to write one from code);
//   - texts given to number and date fields are read, and their values shown, by util/formatos
//     (LeInteiro, LeDecimal, LeData, LeDataHora; FormataFloatGeral, FormataData, FormataDataHora):
//     "1234,56", "1,5E3", "dd/mm/yyyy", "dd/mm/yyyy hh:mm:ss"; thousands marks are refused; a blank
//     text makes the field null. Filters and lookups also take a point for the comma ("1.25").
//
// Hooks run inside the operations, as the client dataset's events do: Antes* hooks may refuse by
// throwing Abort (nothing changes, the exception reaches the caller); a refused post leaves the row in
// edit or insert with the user's values. Moving to another row, inserting, or changing the index or
// filter while a row is being edited first posts it when it was changed and cancels it otherwise;
// closing or emptying the table discards it.
//
// Observers (the grid) hear every change; wrap long fills and walks in CongelaAtualizacoes /
// RetomaAtualizacoes (or a CongelamentoTabela) so that they hear once, at the end.

#include "data/erros_tabela.h"
#include "data/filtro_tabela.h"

#include <QAnyStringView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace brenvo {

class Tabela;

enum class TipoCampo { Texto, Inteiro, Decimal, Data, DataHora };

// Fechada: no rows, fields may be redefined. Navegacao = browse; Edicao = edit; Insercao = insert.
enum class EstadoTabela { Fechada, Navegacao, Edicao, Insercao };

// A field definition. Name, type and size are fixed once added; the rest may change at any time
// (through Tabela::EditaCampo, so that the grid hears of it).
class Campo {
public:
    Campo(const QString& nome, TipoCampo tipo, int tamanho = 0);

    const QString& Nome() const { return nome_; }
    TipoCampo Tipo() const { return tipo_; }
    int Tamanho() const { return tamanho_; }
    bool Numerico() const { return tipo_ == TipoCampo::Inteiro || tipo_ == TipoCampo::Decimal; }

    QString rotulo; // display label; empty: the field name
    bool visivel = true;
    bool obrigatorio = false; // a post with this field null fails with ErroPost
    bool somenteLeitura = false;
    QString formatoExibicao; // display pattern ("#,##0", "dd/mm/yyyy", ...)
    QString formatoEdicao;   // edit pattern of number fields ("0.00")
    QString mascaraEdicao;   // edit mask ("!99/99/9999;1;_")
    int larguraExibicao = 0; // in characters; 0: the type's default (see LarguraExibicao)
    // Replaces the display text (the client dataset's OnGetText): given the value and the text the
    // table would show, answers the text to show.
    std::function<QString(const QVariant& valor, const QString& texto)> aoObterTexto;

    QString RotuloExibicao() const { return rotulo.isEmpty() ? nome_ : rotulo; }
    // larguraExibicao, or the default: text = size (20 when 0), integer 11, decimal 16, date 10,
    // date-time 19.
    int LarguraExibicao() const;

private:
    QString nome_;
    TipoCampo tipo_;
    int tamanho_;
};

// The display text of a value of a field: null -> "", dates "dd/mm/yyyy", date-times
// "dd/mm/yyyy hh:mm:ss", decimals in general form with a decimal comma, integers in decimal.
// Numbers follow the field's display pattern (formatoExibicao) when it has one.
QString AplicaFormatoExibicao(const Campo& campo, const QVariant& valor);

// A field named or numbered (0-based); a name is matched without regard to case.
class RefCampo {
public:
    RefCampo(int indice) : indice_(indice) {}
    RefCampo(const QString& nome) : nome_(nome) {}
    RefCampo(const char* nome) : nome_(nome) {}
    RefCampo(QLatin1String nome) : nome_(nome) {}
    RefCampo(QStringView nome) : nome_(nome) {}

private:
    friend class Tabela;
    int indice_ = -1;
    QAnyStringView nome_;
};

// Fixed identity of a row.
using IdLinha = std::uint32_t;
constexpr IdLinha SemLinha = 0xFFFFFFFFu;

// A row remembered for later: survives re-indexing and filtering, not emptying or closing the table.
struct Marcador {
    IdLinha linha = SemLinha;
    std::uint32_t geracao = 0;
    bool Vazio() const { return linha == SemLinha; }
};

// An index definition: fields joined by ";". descendente and semCaixa apply to every field listed,
// camposDescendentes and camposSemCaixa to the fields they list. A descending field reverses its whole
// order (its nulls then come last); rows that tie always keep the order in which they were added.
struct DefinicaoIndice {
    QString nome;
    QString campos;
    bool descendente = false;
    bool semCaixa = false;
    QString camposDescendentes;
    QString camposSemCaixa;

    static DefinicaoIndice De(const QString& nome, const QString& campos, bool descendente = false) {
        DefinicaoIndice d;
        d.nome = nome;
        d.campos = campos;
        d.descendente = descendente;
        return d;
    }
};

// Positions [inicio, fim) of the table's current order (active index and filter).
struct Faixa {
    int inicio = 0;
    int fim = 0;
    int Quantidade() const { return fim - inicio; }
    bool Vazia() const { return fim <= inicio; }
};

struct OpcoesLocaliza {
    bool semCaixa = false; // texts compared without regard to case
    bool parcial = false;  // the last text value matches the start of the field's text
};

// What observers hear. Reinicio: rows, order, fields or filter changed — read everything again
// (current row and state included). LinhaAlterada: the values of the row at `posicao` changed (-1: the
// row being inserted). LinhaAtual: the current row moved to `posicao`. Estado: browse/edit/insert
// changed.
enum class TipoAviso { Reinicio, LinhaAlterada, LinhaAtual, Estado };
struct AvisoTabela {
    TipoAviso tipo = TipoAviso::Reinicio;
    int posicao = -1;
};

class ObservadorTabela {
public:
    virtual ~ObservadorTabela() = default;
    virtual void TabelaAvisa(Tabela& tabela, const AvisoTabela& aviso) = 0;
    // The table is going away; forget it.
    virtual void TabelaDestruida(Tabela& tabela) {}
};

// The hooks of a table's operations. Each receives the table; Antes* may throw Abort to refuse.
// AoErroGravar hears every ErroPost of a post (thrown by the table or by AntesGravar) before it reaches
// the caller; to show the message and then fail silently, it throws Abort.
struct GanchosTabela {
    using Gancho = std::function<void(Tabela&)>;
    Gancho AntesAbrir, AposAbrir;
    Gancho AntesInserir, AposInserir;
    Gancho AntesEditar, AposEditar;
    Gancho AntesGravar, AposGravar;
    Gancho AntesCancelar, AposCancelar;
    Gancho AntesExcluir, AposExcluir;
    std::function<void(Tabela&, const ErroPost&)> AoErroGravar;
};

class Tabela {
public:
    explicit Tabela(const QString& nome = QString());
    ~Tabela();
    Tabela(const Tabela&) = delete;
    Tabela& operator=(const Tabela&) = delete;

    const QString& Nome() const { return nome_; }
    GanchosTabela ganchos;

    // ---- fields (only while closed, except EditaCampo) ----
    Campo& AdicionaCampo(const QString& nome, TipoCampo tipo, int tamanho = 0);
    void LimpaCampos();
    int QuantidadeCampos() const { return static_cast<int>(campos_.size()); }
    const Campo& CampoDef(RefCampo campo) const;
    // Display properties of a field; observers get a Reinicio.
    Campo& EditaCampo(RefCampo campo);
    // -1 when there is no such field; IndiceCampo throws ErroTabela instead.
    int ProcuraCampo(QAnyStringView nome) const;
    int IndiceCampo(RefCampo campo) const;
    // Changes whenever the field list does: a field number looked up once stays good while it holds.
    std::uint32_t VersaoCampos() const { return versaoCampos_; }

    // ---- open, close, empty ----
    // Opens empty (hooks AntesAbrir/AposAbrir); a table without fields cannot open.
    void Abre();
    // Discards the rows (a pending edit is discarded too).
    void Fecha();
    bool Aberta() const { return estado_ != EstadoTabela::Fechada; }
    // Removes every row; fields, indexes and filter stay. No hooks.
    void Esvazia();
    void Reserva(int linhas);
    EstadoTabela Estado() const { return estado_; }
    bool EmEdicao() const { return estado_ == EstadoTabela::Edicao || estado_ == EstadoTabela::Insercao; }
    // Refuses inserts, edits and deletes while on.
    void DefineSomenteLeitura(bool sim) { somenteLeitura_ = sim; }
    bool SomenteLeitura() const { return somenteLeitura_; }

    // ---- row operations ----
    void Anexa();  // append: a new row, placed at the end of the natural order on post
    void Insere(); // insert: a new row, placed before the current row in the natural order on post
    void Edita();  // on an empty table, inserts
    void Grava();  // post
    void Cancela();
    void Exclui(); // delete the current row; the next one becomes current
    // Posts a changed row being edited, cancels an unchanged one.
    void VerificaModoNavegacao() {
        if (EmEdicao()) DeixaEdicao();
    }
    bool Modificada() const { return modificada_; }

    // ---- the current row's values ----
    bool Nulo(RefCampo campo) const { return NuloNoCampo(Resolve(campo)); }
    QVariant Valor(RefCampo campo) const;                                        // null: an invalid QVariant
    QString Texto(RefCampo campo) const { return TextoNoCampo(Resolve(campo)); } // Brazilian form; null: ""
    qint64 Inteiro(RefCampo campo) const;
    double Decimal(RefCampo campo) const;
    QDate Data(RefCampo campo) const;
    QDateTime DataHora(RefCampo campo) const;
    QString TextoExibicao(RefCampo campo) const;
    // Writes (edit or insert state only).
    void DefineNulo(RefCampo campo) { DefineNuloNoCampo(Resolve(campo)); }
    void DefineValor(RefCampo campo, const QVariant& valor); // invalid or null QVariant: null
    // Read by the field's type; "" = null.
    void DefineTexto(RefCampo campo, const QString& texto) { DefineTextoNoCampo(Resolve(campo), texto); }
    // The same for a text in Latin-1 (a reader's bytes), without making a QString first.
    void DefineTextoLatin1(RefCampo campo, QLatin1StringView texto) {
        DefineTextoLatin1NoCampo(Resolve(campo), texto);
    }
    void DefineInteiro(RefCampo campo, qint64 valor) { DefineInteiroNoCampo(Resolve(campo), valor); }
    void DefineDecimal(RefCampo campo, double valor) { DefineDecimalNoCampo(Resolve(campo), valor); }
    void DefineData(RefCampo campo, const QDate& valor) { DefineDataNoCampo(Resolve(campo), valor); }
    void DefineDataHora(RefCampo campo, const QDateTime& valor) {
        DefineDataHoraNoCampo(Resolve(campo), valor);
    }

    // ---- reading any row of the current order without moving (the grid) ----
    // At the current row while it is being edited these give the values being edited.
    QVariant ValorEm(int posicao, RefCampo campo) const;
    QString TextoEm(int posicao, RefCampo campo) const { return TextoEmNoCampo(posicao, Resolve(campo)); }
    // The same into destino, whose room is reused: a walk over a whole column makes no text per row.
    void TextoEm(int posicao, RefCampo campo, QString& destino) const;
    QString TextoExibicaoEm(int posicao, RefCampo campo) const;
    bool NuloEm(int posicao, RefCampo campo) const;
    IdLinha LinhaEm(int posicao) const;

    // ---- navigation, in the current filter and active index order ----
    void Primeiro();
    void Ultimo();
    void Proximo();
    void Anterior();
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    int QuantidadeRegistros() const;
    bool Vazia() const { return QuantidadeRegistros() == 0; }
    int Posicao() const; // 0-based; -1 when there is no current row
    void VaiParaPosicao(int posicao);
    IdLinha LinhaAtual() const;

    // ---- bookmarks ----
    Marcador MarcaLinhaAtual() const;
    // False (and nothing moves) when the row is gone or outside the current filter.
    bool VaiParaMarcador(const Marcador& marcador);
    bool MarcadorValido(const Marcador& marcador) const;

    // ---- indexes ----
    // Adds or replaces (same name, without regard to case) a definition.
    void AdicionaIndice(const DefinicaoIndice& definicao);
    void RemoveIndice(const QString& nome);
    void LimpaIndices();
    bool ExisteIndice(const QString& nome) const;
    const std::vector<DefinicaoIndice>& Indices() const { return indices_; }
    // Makes a definition the active index; "" = natural (insertion) order. On a closed table the name is
    // kept and checked at opening. The current row stays current.
    void DefineIndiceAtivo(const QString& nome);
    QString IndiceAtivo() const { return indiceAtivo_; }
    // Leading fields of the active index ("F1;F2"), "" for natural order.
    QString CamposIndiceAtivo() const;
    // Rows whose leading active-index fields equal `valores` (compared as the index compares them):
    // a binary search, never a scan. Positions in the current order; the current row does not move.
    Faixa FaixaIndice(const QVariantList& valores) const;

    // ---- filter ----
    // The text is read when filtering is (or gets) on; a bad text throws ErroFiltro and leaves the
    // filter as it was. Switching the filter on or changing it goes to the first row.
    void DefineFiltro(const QString& texto);
    QString Filtro() const { return filtroTexto_; }
    void DefineFiltrada(bool sim);
    bool Filtrada() const { return filtrada_; }
    void DefineFiltroSemCaixa(bool sim);
    bool FiltroSemCaixa() const { return filtroSemCaixa_; }
    // True when the active filter is answered by a range of the active index without a scan.
    bool FiltroUsaIndice() const;

    // Moves to the first row of the current order (filter included) whose fields ("F1;F2") equal the
    // values; false, and nothing moves, when there is none. Uses the active index when the fields are its
    // leading fields, otherwise scans. A null (invalid) QVariant looks for null fields.
    bool Localiza(const QString& campos, const QVariantList& valores, OpcoesLocaliza opcoes = {});

    // ---- change counter and change log flag ----
    int ContadorAlteracoes() const { return contadorAlteracoes_; }
    void IncrementaContadorAlteracoes(int n = 1) { contadorAlteracoes_ += n; }
    void ZeraContadorAlteracoes() { contadorAlteracoes_ = 0; }
    // Kept for the rules that set it; the table holds no undo log.
    void DefineRegistraAlteracoes(bool sim) { registraAlteracoes_ = sim; }
    bool RegistraAlteracoes() const { return registraAlteracoes_; }

    // ---- freeze/resume and observers ----
    // Nestable. While frozen, observers hear nothing; on the last resume they hear once what happened.
    void CongelaAtualizacoes();
    void RetomaAtualizacoes();
    bool AtualizacoesCongeladas() const { return congelamentos_ > 0; }
    void AdicionaObservador(ObservadorTabela* observador);
    void RemoveObservador(ObservadorTabela* observador);

    // Bytes held by rows and indexes (capacities), for measuring.
    std::size_t MemoriaUsada() const;

private:
    struct Dados;
    // The checks and notices of every row operation, inline: an import makes millions of them.
    void ExigeAberta() const {
        if (!Aberta()) RecusaFechada();
    }
    [[noreturn]] void RecusaFechada() const;
    // The checks of every write, inline: an import makes millions of them.
    void ExigeEdicao(int campo) const {
        if (!Gravavel(campo)) RecusaEdicao(campo);
    }
    bool Gravavel(int campo) const {
        return EmEdicao() && !campos_[static_cast<std::size_t>(campo)].somenteLeitura;
    }
    [[noreturn]] void RecusaEdicao(int campo) const;
    void ExigeModificavel() const {
        ExigeAberta();
        if (somenteLeitura_) RecusaSomenteLeitura();
    }
    [[noreturn]] void RecusaSomenteLeitura() const;
    int Resolve(const RefCampo& campo) const {
        if (campo.indice_ >= 0 && campo.indice_ < nCampos_) return campo.indice_;
        return ResolveNome(campo);
    }
    int ResolveNome(const RefCampo& campo) const;
    // The value operations on a field already resolved. The public ones resolve inline, so that a
    // caller giving a field number builds no reference to pass: an import makes millions of calls.
    bool NuloNoCampo(int i) const;
    bool NuloNaLinhaLida(int i) const;
    QString TextoNoCampo(int i) const;
    QString TextoEmNoCampo(int posicao, int i) const;
    void DefineNuloNoCampo(int i);
    void DefineTextoNoCampo(int i, const QString& texto);
    void DefineTextoLatin1NoCampo(int i, QLatin1StringView texto);
    void DefineInteiroNoCampo(int i, qint64 valor);
    void DefineDecimalNoCampo(int i, double valor);
    void DefineDataNoCampo(int i, const QDate& valor);
    void DefineDataHoraNoCampo(int i, const QDateTime& valor);
    void DeixaEdicao();
    // What every write ends with (frozen, the notice is only remembered, as Avisa does).
    void ValorDefinido() {
        modificada_ = true;
        if (observadores_.empty()) return;
        if (congelamentos_ > 0)
            pendentes_ |= 1u << static_cast<unsigned>(TipoAviso::LinhaAlterada);
        else
            AvisaValorDefinido();
    }
    void AvisaValorDefinido();
    IdLinha LinhaLida() const;
    // Without observers nothing is heard, nor kept for later; while frozen a notice is only remembered
    // (one bit per kind, in TipoAviso's order).
    void Avisa(TipoAviso tipo, int posicao = -1) {
        if (observadores_.empty()) return;
        if (congelamentos_ > 0)
            pendentes_ |= 1u << static_cast<unsigned>(tipo);
        else
            AvisaObservadores(tipo, posicao);
    }
    void AvisaObservadores(TipoAviso tipo, int posicao);
    void AvisaReinicio() { Avisa(TipoAviso::Reinicio); }
    void AvisaLinhaAtual();
    void ComecaInsercao(bool anexar);
    // A post's check of the required fields.
    void ExigeObrigatorios() const;

    QString nome_;
    std::vector<Campo> campos_;
    int nCampos_ = 0; // campos_.size(), without the division every lookup of a field number would make
    std::uint32_t versaoCampos_ = 0;
    std::unique_ptr<Dados> d_;
    EstadoTabela estado_ = EstadoTabela::Fechada;
    bool somenteLeitura_ = false;
    bool modificada_ = false;
    bool eof_ = true, bof_ = true;
    std::vector<DefinicaoIndice> indices_;
    QString indiceAtivo_;
    QString filtroTexto_;
    bool filtrada_ = false;
    bool filtroSemCaixa_ = false;
    int contadorAlteracoes_ = 0;
    bool registraAlteracoes_ = true;
    int congelamentos_ = 0;
    unsigned pendentes_ = 0; // what happened while frozen
    std::vector<ObservadorTabela*> observadores_;
};

// Freezes a table for a scope.
class CongelamentoTabela {
public:
    explicit CongelamentoTabela(Tabela& t) : t_(t) { t_.CongelaAtualizacoes(); }
    ~CongelamentoTabela() { t_.RetomaAtualizacoes(); }
    CongelamentoTabela(const CongelamentoTabela&) = delete;
    CongelamentoTabela& operator=(const CongelamentoTabela&) = delete;

private:
    Tabela& t_;
};

} // namespace brenvo
