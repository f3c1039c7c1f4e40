#pragma once
// The system's CONFIG.ini sections and the protected write with its numbered messages, and the working
// folders of the installation: what every layer above needs of the configuration and the workspace.

#include "sistema/sistema.h"

#include <QString>

#include <functional>

namespace brenvo {

inline const QString kSecaoParametros = QStringLiteral("KORMAD30_PARAMETROS");
inline const QString kSecaoPath = QStringLiteral("PATH");
inline const QString kSecaoDesenvolvimento = QStringLiteral("DESENVOLVIMENTO");

// The tax office's site: the host (with a port, or a whole base address with its scheme, when set so)
// under which the program's links lie. Set in CONFIG.ini, "KORMAD30_PARAMETROS" / "SitioQOR".
inline const QString kChaveSitioQor = QStringLiteral("SitioQOR");
inline const QString kSitioQorPadrao = QStringLiteral("www.qor.zq.gov.br");
QString RetornaSitioQor(const Sistema& s);
// The address of `caminho` ("/..." ) on the site, over `esquema` ("https", "http") unless the setting
// names its own.
QString EnderecoNoSitioQor(const Sistema& s, const QString& esquema, const QString& caminho);

// The seven working folders, computed and created (each only when missing) in their order.
// Throws std::runtime_error naming the folder that could not be created.
void CriaDiretorios(Sistema& s);

// The numbered text of a failed CONFIG.ini write ("5", "11.a", ...).
QString MensagemErroConfig(const QString& numero);
// Runs a CONFIG.ini write; on failure shows the numbered message and answers false. Work goes on.
bool GravaConfigProtegido(Sistema& s, const QString& numero, const std::function<void()>& gravacao);

} // namespace brenvo
