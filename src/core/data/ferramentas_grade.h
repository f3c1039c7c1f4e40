#pragma once
// The tools every data grid offers on its table and selected column: filter to the selected cell's
// value, undo that filter, sort by the column (ascending and descending in turn), count the rows, sum a
// numeric column; and the reset of a table before it is rebuilt. The grid passes its table (possibly
// none) and its selected column; questions and messages go through the Interacao.

#include "base/interacao.h"
#include "data/tabela.h"

namespace brenvo {

// The column's display name: its label, or its field name when it has none.
QString NomeExibicaoColuna(const Tabela& t, RefCampo coluna);

// Asks for a value (pre-filled with the current cell) and filters the table to the rows whose column
// equals it. False when nothing could be asked (no table, no rows, empty cell); true otherwise, also
// after Cancel or a refusal (the filter then stays as it was). A number column takes only a number.
// Errors of the table's filter engine reach the caller (ErroFiltro).
bool Filtrar(Interacao& ui, Tabela* t, RefCampo coluna);

// Switches the table's filter off and clears it.
void DesfazerFiltro(Tabela* t);

// Sorts by the column: ascending, then descending, then ascending again (indexes "CAMPO_ASC" and
// "CAMPO_DESC", added once and kept).
void Classificar(Interacao& ui, Tabela* t, RefCampo coluna);

// Shows "Quantidade atual de registros: n" for the rows in the current filter; nothing for an empty
// table or none. The current row stays current.
void ContarRegistros(Interacao& ui, Tabela* t);

// Shows the sum of a number column over the current filter, to one decimal. The current row stays.
void SomarColuna(Interacao& ui, Tabela* t, RefCampo coluna);

// Closes the table, drops its active index and its filter; its fields stay for the caller to redefine.
void LimpaDataSet(Tabela& t);

} // namespace brenvo
