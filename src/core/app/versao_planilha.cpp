/*
 * Builds the source-file dialog hooks with a version-bar refresh that asks the dialog's state at
 * the moment it runs.
 */
#include "app/versao_planilha.h"

#include "app/janela_principal.h"
#include "import/leitor_xlsx.h"

namespace brenvo {

void AtualizaVersaoExcel(Sistema& s, const QString& itemFormato) {
    s.tela.versaoExcel = TextoIndicadorVersaoExcel(itemFormato);
}

GanchosSelecaoArquivoFonte
RetornaGanchosComVersaoExcel(Sistema& s, std::function<const EstadoSelecaoArquivoFonte*()> estado) {
    GanchosSelecaoArquivoFonte g = RetornaGanchosSelecaoArquivoFonte(s);
    g.AtualizaVersaoExcel = [&s, estado = std::move(estado)] {
        // With no state function, or a null state, the bar is left as it is.
        if (const EstadoSelecaoArquivoFonte* e = estado ? estado() : nullptr)
            AtualizaVersaoExcel(s, e->ItemFormato());
    };
    return g;
}

} // namespace brenvo
