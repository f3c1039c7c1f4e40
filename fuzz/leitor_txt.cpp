// The text source reader on a whole file. A refusal is an Erro (a message for the user);
// anything else that escapes, and any memory or undefined-behaviour fault, is a finding.

#include "import/leitor_txt.h"
#include "apoio_fuzz.h"

#include "util/erro.h"

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    Sistema& s = fuzz::SistemaDoFuzz(QStringLiteral(".txt"));
    const QString caminho = fuzz::GravaEntrada(dados, tamanho, QStringLiteral("fonte.txt"));
    try {
        ImportaTabelasDoTxt(s, caminho);
    } catch (const Erro&) {
    }
    return 0;
}
