/*
 * Builds the stage log in memory one line at a time. The log is written whole in one go, and a
 * failed write becomes false instead of an exception.
 */
#include "base/estagios.h"

#include "util/codificacao.h"

namespace brenvo {

void RegistraEstagio(QStringList& slEstagios, const QString& formulario, const QString& marca) {
    slEstagios.append(formulario + marca);
}

bool GravaEstagios(const QString& dirCorrente, const QStringList& slEstagios) {
    try {
        GravaLinhasArquivo(dirCorrente + kArquivoEstagios, slEstagios);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace brenvo
