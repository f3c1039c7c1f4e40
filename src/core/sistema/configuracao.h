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

// The seven working folders, computed and created (each only when missing) in their order; a run that
// only reads the workspace computes them and creates none. Throws std::runtime_error naming the folder that
// could not be created.
void CriaDiretorios(Sistema& s);

// The numbered text of a failed CONFIG.ini write ("5", "11.a", ...).
QString MensagemErroConfig(const QString& numero);
// Runs a CONFIG.ini write; on failure shows the numbered message and answers false. Work goes on.
bool GravaConfigProtegido(Sistema& s, const QString& numero, const std::function<void()>& gravacao);

// The tax office's addresses, settings of [REDE] in CONFIG.ini (README lists them with their defaults).
inline const QString kSecaoRede = QStringLiteral("REDE");
// The site's base address, without a trailing "/": BRENVO_SITE, else "EnderecoSite", else ours.
inline const QString kChaveEnderecoSite = QStringLiteral("EnderecoSite");
inline const QString kEnderecoSitePadrao = QStringLiteral("https://www.qor.zq.gov.br");
QString EnderecoSiteBase(const Sistema& s);
// The address of `caminho` ("/...") on the site: over `esquema` ("https", "http") on our default site,
// as the base address says when one is set.
QString EnderecoNoSitioQor(const Sistema& s, const QString& esquema, const QString& caminho);
// The program's download folder on the site, with its trailing "/".
QString EnderecoSitePastaArquivos(const Sistema& s);
// The service page of this declaration ("EnderecoSitePaginaServico").
QString EnderecoSitePaginaServico(const Sistema& s);
// The public reference page on HTTP status codes ("EnderecoSiteReferenciaHttp").
QString EnderecoSiteReferenciaHttp(const Sistema& s);
// The taxpayer lookup's endpoint: BRENVO_CADASTRO, else "EnderecoCadastro", else ours.
QString EnderecoCadastro(const Sistema& s);
// The lookup's access password ("SenhaCadastro", empty by default); never shown or logged.
QString SenhaCadastro(const Sistema& s);

// The month's check against its invoices and the previous month, settings of [CONFERENCIA] in
// CONFIG.ini: a producer's litre difference is listed when it is above both tolerances (litres, and
// percent of its invoices' litres); a producer's litres changing from one month to the next by more
// than `variacaoMensal` percent is a warning.
inline const QString kSecaoConferencia = QStringLiteral("CONFERENCIA");
struct ToleranciasConferencia {
    double litros = 0;
    double percentual = 0;
    double variacaoMensal = 50;
};
// Missing, unreadable or negative values read as their defaults.
ToleranciasConferencia LeToleranciasConferencia(const Sistema& s);
// Keeps the tolerances for the next checks; when CONFIG.ini cannot be written, says so through s.ui and
// answers false (the check goes on with the tolerances given).
bool GravaToleranciasConferencia(Sistema& s, const ToleranciasConferencia& t);

} // namespace brenvo
