// The layout catalogue loader on any bytes: a refusal is an ErroCatalogo.

#include "catalogo/catalogo_leiautes.h"

#include <cstddef>
#include <cstdint>

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    try {
        const CatalogoLeiautes c =
            CatalogoLeiautes::Le(QByteArrayView(reinterpret_cast<const char*>(dados), qsizetype(tamanho)));
        (void)c;
    } catch (const ErroCatalogo&) {
    }
    return 0;
}
