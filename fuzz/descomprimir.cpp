// The ".zib" expansion on any bytes, under a small ceiling so that each input stays quick. A refusal is
// an ErroCompressao; a refused expansion must leave nothing in the target's place.

#include "apoio_fuzz.h"

#include "base/compressao.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QString zib = fuzz::GravaEntrada(dados, tamanho, QStringLiteral("midia.zib"));
    const QString xml = QFileInfo(zib).dir().filePath(QStringLiteral("midia.xml"));
    QFile::remove(xml);
    try {
        Descomprimir(zib, xml, 4 << 20);
    } catch (const ErroCompressao&) {
        if (QFileInfo::exists(xml)) std::abort();
    }
    return 0;
}
