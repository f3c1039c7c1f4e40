// The spreadsheet source reader on the bytes of a workbook package. A refusal is an Erro (a message for the
// user); anything else that escapes, and any memory or undefined-behaviour fault, is a finding.

#include "import/leitor_xlsx.h"
#include "apoio_fuzz.h"

#include "util/erro.h"

using namespace brenvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    Sistema& s = fuzz::SistemaDoFuzz(QStringLiteral(".xlsx"));
    const QString caminho = fuzz::GravaEntrada(dados, tamanho, QStringLiteral("fonte.xlsx"));
    try {
        ImportaTabelasDoXLS(s, caminho);
    } catch (const Erro&) {
    }
    return 0;
}
