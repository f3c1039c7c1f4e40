// The declarant register file (Declarantes.txt) loaded into the declarant table. A bad file is told to
// the user and refused; nothing may escape.

#include "apoio_fuzz.h"

#include "data/modulo_dados.h"
#include "declarants/registro_declarantes.h"

#include <QFile>

#include <cstdlib>

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    Sistema& s = fuzz::SistemaDoFuzz();
    const QString arquivo = s.Parametros.ArquivoDeclarante_txt;
    QFile::remove(RetornaArquivoBackupDeclarantes(arquivo));
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho)) != qint64(tamanho))
        std::abort();
    f.close();
    s.dados->cdsDeclarantes.Esvazia();
    s.CadastroDeclarantesBloqueado = false;
    RecuperaBackupDeclarante(s);
    return 0;
}
