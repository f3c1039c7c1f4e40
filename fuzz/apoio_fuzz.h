#pragma once
// What the harnesses share: a scratch folder for the bytes under test and a workspace whose Sistema
// lives for the whole run (made once: the harness then spends its time in the reader, not in start-up).

#include "sistema/sistema.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace brenvo::fuzz {

// The input written to a file of that name in the scratch folder; answers its path.
QString GravaEntrada(const std::uint8_t* dados, std::size_t tamanho, const QString& nome);

// The run's workspace: the built-in layout catalogue loaded, January 2022 as the period of a source
// of the given extension (".xml", ".txt", ".xlsx"), nobody to answer (every question is No). The error
// list is emptied on every call.
Sistema& SistemaDoFuzz(const QString& extensaoFonte = QStringLiteral(".xml"));

} // namespace brenvo::fuzz
