#pragma once
// The source-file dialog as the import road meets it in tests: its own rules, opened, confirmed (or
// cancelled) and closed as the desktop does, over the main window's declarant list.

#include "import/despachante.h"

namespace brenvo::teste {

DialogoArquivoFonte DialogoFonteTeste(Sistema& s, bool confirma = true);

} // namespace brenvo::teste
