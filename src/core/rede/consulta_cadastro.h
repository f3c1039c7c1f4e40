#pragma once
// The client of the state's taxpayer registry service (SOAP 1.1, document/literal, UTF-8).

#include "sistema/sistema.h"

#include <QString>

namespace brenvo {

// The body element's namespace of the service's operations.
inline const QString kNamespaceCadastro = QStringLiteral("http://ws.cadastro.qor.zq.gov.br/");

// The SOAP request of an identifier (11 digits: by CPF, 13: by IE, 14: by CNPJ); empty for any other
// length or when a number-typed identifier is no number.
QByteArray MontaEnvelopeCadastro(const QString& identificador, const QString& senha);
// The text of the operation's "...Return" element in a SOAP answer, whatever the prefixes; empty for a
// fault or an answer that does not parse.
QString LeRetornoCadastro(const QByteArray& envelope);

// Asks the service for the identifier (blanks at both ends removed) and answers the returned document
// with the single root "geral"; empty on any failure.
QString RetornaEnderecoContribuinteORVAL(Sistema& s, const QString& identificador);

} // namespace brenvo
