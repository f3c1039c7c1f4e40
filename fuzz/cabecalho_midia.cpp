// The media header reader on any document, parsed as the media list parses an expanded media.

#include "transmission/lista_midias.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    pugi::xml_document doc;
    if (!doc.load_buffer(dados, tamanho, pugi::parse_default, pugi::encoding_auto)) return 0;
    try {
        const TCatalogoXml c = RetornaCatalogoXml(doc);
        (void)c;
    } catch (const ErroCatalogoXml&) {
    }
    return 0;
}
