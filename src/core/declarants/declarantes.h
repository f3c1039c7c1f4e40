#pragma once
// The declarant register's rules over the main window's state (Sistema::tela): the two validations,
// the list lines, making a line's declarant current and accepting it for work, the caption, the
// declarant block of the error list and the declarant tabs. The table is s.dados->cdsDeclarantes; its
// file is in data/registro_declarantes.h, its post and delete rules in data/regras_tabelas.h.

#include "sistema/sistema.h"

#include <QString>
#include <QStringList>

namespace brenvo {

// Columns of a list line: IE, ID, segment code, name; each left-aligned, blank-filled and cut.
constexpr int kLarguraListaIe = 15;
constexpr int kLarguraListaId = 9;
constexpr int kLarguraListaSegmento = 15;
constexpr int kLarguraListaNome = 70;
inline const QString kCabecalhoListaDeclarantes =
    QStringLiteral("IE             ID       Segmento       Nome declarante ");

// The full validation of the current declarant row, run by the post rule: every problem, each line
// ended by "\n"; empty when valid, or without checking when the list tab is shown or interactive
// editing (ConsiderarProcedimentoDados) is off. A valid row takes the selected segment.
QString ValidaDadosDeclarante(Sistema& s);

// The basic validation of the current row of t, run before a declarant is accepted for work. Leaves
// the segment list with its default entry selected when it was empty or held one entry.
QString ValidacaoBasicaDeclarante(Sistema& s, Tabela& t);

// The problems of a "|", a line break or another control character, or a character Windows-1252 cannot
// hold, in any text of the current row (the register file has no escaping, one line per declarant, and
// is written in that code page, as the media is); empty when there is none.
QString ProblemasSeparadorDeclarante(const Tabela& t);

// The list line of the current row, and of the row at a position of the current order.
QString RetornaItemApuracaoDeclarantes(const Tabela& t);
QString RetornaItemApuracaoDeclarantesEm(const Tabela& t, int posicao);
// The ID of a list line: characters 15 to 23, blanks removed (a nine-digit ID reads as its first
// eight). -1 when they hold no number.
int RetornaIdLinhaDeclarante(const QString& linha);
// The IE of a list line: its first column, blanks removed.
QString RetornaIeLinhaDeclarante(const QString& linha);
// The position of the list line of an ID, or of an IE (its digits: the display format's points and
// dashes are ignored); -1 when no line has it.
int ProcuraLinhaDeclarantePorId(const QStringList& linhas, int id);
int ProcuraLinhaDeclarantePorIe(const QStringList& linhas, const QString& ie);
// The position, in the declarant table's natural order, of the row of an IE (digits compared); -1 when
// none has it. The table's current row stays where it is.
int ProcuraPosicaoDeclarantePorIe(const Tabela& declarantes, const QString& ie);

// Rebuilds the list lines and the registered companies list, reselects the line saved in
// "PosListEmp" and makes its declarant current.
void GeraListaDeclarantes(Sistema& s);

// The declarant steps of the main window's activation: the error list and the registered companies
// list emptied, the list built, the segment list given its default entry, interactive editing off.
void PreparaListaDeclarantes(Sistema& s);

// Makes the declarant of the selected list line current (the first line when none is selected).
// True when its row was found. Leaves stage marks " Processo - LD-1" .. " Processo - LD-6-C".
bool LocalizaRegistroDeclarante(Sistema& s);

// Selects and accepts the declarant of the selected line for the work that follows. False (its
// problems shown, the register form opened) when the basic validation refuses it.
bool SelecionaDeclarante(Sistema& s);

// The caption above the pages: with preencher, "ID n_IE_segment_name (segment)"; without, empty.
void DefineCaptionDeclaranteSelecionado(Sistema& s, bool preencher);

// The snapshot of the current row of t.
TParametrosCadastro RetornaParametrosCadastro(const Tabela& t);

// Puts the declarant block (processing time, source file, name, IE, CNPJ, e-mail) at the top of the
// error list. arquivoFonte may be empty (no "Arquivo-fonte" line then).
void PreencheDadosDeclarante(Sistema& s, const QString& arquivoFonte);

// ---- events of the declarant page ----

// A change of the declarant page control's tab. Leaving the register form posts a pending edit; false
// (and the tab stays) when that post or the change itself is refused.
bool AlteraAbaDeclarantes(Sistema& s, AbaDeclarantes nova);
// Shows the list tab (from code or by the user): any pending edit is cancelled and the list rebuilt.
void MostraAbaListaDeclarantes(Sistema& s);
// "Cadastrar uma nova empresa ": a new row on the register form, unless an edit is pending.
void CadastraNovaEmpresa(Sistema& s);
// Any click of the register form's maintenance bar switches interactive declarant editing on.
void AcionaBarraManutencao(Sistema& s);
// A click on a list line.
void ClicaLinhaDeclarante(Sistema& s, int indice);

} // namespace brenvo
