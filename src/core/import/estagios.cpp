/*
 * Appends form-plus-mark stage lines to slEstagios and writes them to kArquivoEstagios in
 * DirCorrente, answering false instead of throwing.
 */
#include "import/estagios.h"

#include "util/codificacao.h"

namespace brenvo {

void RegistraEstagio(Sistema& s, const QString& formulario, const QString& marca) {
    s.slEstagios.append(formulario + marca);
}

bool GravaEstagios(Sistema& s) {
    try {
        GravaLinhasArquivo(s.DirCorrente + kArquivoEstagios, s.slEstagios);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace brenvo
