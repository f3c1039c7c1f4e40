/*
 * Gives the import road a source-file dialog that runs SelecaoArquivoFonte without a window. The
 * hooks point to the Sistema's main-window declarant line, its register lookup and the layout
 * loader. The selection is opened, confirmed when asked, its state copied out, and then closed.
 */
#include "dialogo_fonte_teste.h"

#include "declarants/declarantes.h"
#include "layout/carga_leiautes.h"
#include "sistema/sistema.h"

namespace brenvo::teste {

DialogoArquivoFonte DialogoFonteTeste(Sistema& s, bool confirma) {
    // Captures s by reference, so the Sistema must outlive the returned function.
    return [&s, confirma](EstadoSelecaoArquivoFonte& e) {
        GanchosSelecaoArquivoFonte g;
        g.LinhaDeclaranteSelecionada = [&s] { return s.tela.LinhaDeclaranteSelecionada(); };
        g.LocalizaRegistroDeclarante = [&s] { LocalizaRegistroDeclarante(s); };
        g.CarregaLeiautes = [&s] { return CarregaLeiautes(s); };
        SelecaoArquivoFonte sel(s, g);
        sel.Abre();
        // When confirma is false, Confirma is never called and the answer is false; the state is
        // still copied and the selection closed.
        const bool ok = confirma && sel.Confirma();
        e = sel.estado;
        sel.Fecha();
        return ok;
    };
}

} // namespace brenvo::teste
