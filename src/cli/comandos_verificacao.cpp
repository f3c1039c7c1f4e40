// verificar / formatar: identifier checks from the terminal.

#include "contexto_cli.h"

namespace brenvo::cli {

QList<Comando> ComandosVerificacao() { return {}; }

} // namespace brenvo::cli
