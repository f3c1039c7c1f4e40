#pragma once
// Hiding personal data: the F2 masking of what the window shows (EmbaralhaTexto's rules: "?" at fixed
// positions, up to 51 rows of the focused grid, labelled lines of memo boxes) and the developer's
// scrambling of one table's personal fields (EmbaralhaDadosPessoais, RetornaStringEmbaralhada), after
// which the declarant register is no longer written in the run. Neither can be undone.

#include "sistema/sistema.h"

#include <QString>
#include <QStringList>

namespace brenvo {

class Tabela;

inline constexpr QChar kCaractereMascara = u'?';
// Positions beyond this are never masked by a position set.
inline constexpr int kUltimaPosicaoMascaravel = 47;
// Rows of the focused grid masked by one F2: the current one and those after it.
inline constexpr int kLinhasMascaradasGrade = 51;
// Rich-text lines are masked up to this position.
inline constexpr int kLimiteMascaraTextoRico = 150;

enum class ConjuntoMascara { Cpf, Grade };

// Whether position p (from 1) of a text belongs to the set.
bool PosicaoMascarada(ConjuntoMascara conjunto, int p);
// The text with "?" at the set's positions; same length.
QString MascaraTexto(const QString& texto, ConjuntoMascara conjunto);

// Field-name triggers (the name contains one of the texts, case counts).
bool CampoQualificaMascaraGrade(const QString& nomeCampo);
bool CampoQualificaEmbaralhamento(const QString& nomeCampo);

// Line triggers of memo and rich-text masking.
bool LinhaQualificaMascara(const QString& linha);
// One line masked: from its first ":" plus 2 (from 2 without ":") at every multiple of 3, up to limite
// (0: to the end).
QString MascaraLinha(const QString& linha, int limite = 0);
// The lines of a memo box: from the third on, those a trigger selects. limite as for MascaraLinha.
QStringList MascaraLinhasMemo(const QStringList& linhas, int limite = 0);

// F2 on a grid: for the current row and the following ones, at most kLinhasMascaradasGrade, every
// qualifying text field masked by the grid set and posted; the current row kept. Nothing when the table
// is closed. The rows are posted as an import posts them, so no rule for users' edits refuses them.
void MascaraGrade(Sistema& s, Tabela* tabela);

// Letters through a fixed substitution, digits through a fixed permutation, every other character a
// blank; same length. The input unchanged should anything fail.
QString RetornaStringEmbaralhada(const QString& texto);

// Every row of the table: its qualifying text fields scrambled, in natural order; the index restored and
// the first row current at the end, also after a failure (which passes on).
void EmbaralhaTabela(Sistema& s, Tabela& tabela);

// The developer's "tempo": marks the run as scrambled and scrambles the table of the first grid of the
// main window whose table is open (the data grid's view, then the media grid). Answers that table, or
// null when none is open.
Tabela* EmbaralhaDadosPessoais(Sistema& s, bool SomenteDataSet = true);

// A click on the tool bar hides the developer's item of the declarant list's pop-up menu.
void ClicaBarraFerramentas(Sistema& s);

} // namespace brenvo
