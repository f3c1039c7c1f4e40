#pragma once
// The month's import as the terminal runs it, shared by importar, gerar-midia and demo.

#include "contexto_cli.h"

#include <QString>

namespace brenvo::cli {

// Selects the declarant of the IE given (or the only one registered), brings arquivo into
// "Arquivos_FonteDados" when it is elsewhere (asking before replacing a different file of that name),
// confirms it as the source-file dialog would and runs the import. Answers the exit status: kSaidaOk
// when the month was imported (the counts printed), kSaidaDadosRecusados when its data were refused,
// kSaidaNaoExecutou when a check or a question stopped it.
int ImportaMes(Sistema& s, const QString& arquivo, const QString& ie);

} // namespace brenvo::cli
