#pragma once
// The bar of the declarant list with the spreadsheet program version: refreshed by the source-file
// dialog when it opens and when it confirms.

#include "import/selecao_arquivo_fonte.h"
#include "sistema/sistema.h"

#include <functional>

namespace brenvo {

// The bar's text for the dialog's format item (empty for any format but ".XLSX").
void AtualizaVersaoExcel(Sistema& s, const QString& itemFormato);

// The main window's hooks for the source-file dialog, with the version bar following the format that
// estado answers (the dialog's own state, read when the hook runs).
GanchosSelecaoArquivoFonte
RetornaGanchosComVersaoExcel(Sistema& s, std::function<const EstadoSelecaoArquivoFonte*()> estado);

} // namespace brenvo
