// The XML source reader on a whole file. A refusal is an Erro (a message for the user);
// anything else that escapes, and any memory or undefined-behaviour fault, is a finding.

#include "import/leitor_xml.h"
#include "apoio_fuzz.h"

#include "util/erro.h"

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    Sistema& s = fuzz::SistemaDoFuzz(QStringLiteral(".xml"));
    const QString caminho = fuzz::GravaEntrada(dados, tamanho, QStringLiteral("fonte.xml"));
    try {
        ImportaTabelasDoXml(s, caminho);
    } catch (const Erro&) {
    }
    return 0;
}
