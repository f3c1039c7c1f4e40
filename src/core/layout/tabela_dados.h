#pragma once
// The receipt table (cdsDados) built from the layout catalogue: one column per field element of the
// current field structure, with the element's label, flags, width and the formats of its type; the
// hints of its fields; the key and index fields of the selected segment and the index "indexChave".

#include <QString>

namespace brenvo {

class Sistema;

// Rebuilds cdsDados from the loaded catalogue (empty and open when done) and refills cdsHints.
// CampoChave and CampoIndex are read from "segmento_" + the code of SegmentoSelecionado, and the
// table's only index becomes "indexChave" on CampoIndex, active.
// - No catalogue: shows "Não foi possível resolver o download do arquivo de laiaute!"; the table is
//   left closed with no columns (the keys and index are still set).
// - A loaded catalogue without segmento_01 / estruturaTabela, or with no field of a known type there:
//   shows "Erro: " + the reason + "Tente novamente!..." and clears the status panel; the table is left
//   closed with no columns.
// - A tamanhosPossiveis (of a text field) or displayWith that is not a whole number throws
//   ErroConversao naming the element, field and text, before the table is touched: it keeps its
//   columns and rows. A tamanhosPossiveis of "0-N" gives an unlimited text column.
// - An index field that is not a column throws ErroTabela; the table stays open, in natural order.
void PreparaDataSetDados(Sistema& s);

// The core part of finishing the receipt columns before a reader fills them: for each field element
// with a visible column and no tipoComponente, decimals edit with "0.00#####", whole numbers with
// "0", any other column takes mascaraEdit as its edit mask. Then switches interactive receipt editing
// (ConsiderarProcedimentoDados) on and shows "Concluído".
void FinalizaColunasDados(Sistema& s);

} // namespace brenvo
