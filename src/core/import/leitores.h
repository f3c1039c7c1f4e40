#pragma once
// The source readers by extension: the import dispatcher asks here which reader takes the chosen file.
// Each reader is one line of the table in leitores.cpp.

#include "import/leitor_fonte.h"

#include <QString>

namespace brenvo {

// The reader for a source extension (".xlsx", ".xml", ".txt", as Periodo.dsExtensaoFonte holds it):
// an extension containing ".xlsx" takes the spreadsheet reader, the others must match exactly. Null
// when no reader takes it.
ImportaTabelas RetornaLeitorPorExtensao(const QString& ext);

} // namespace brenvo
