#pragma once
// The taxpayer lookup of the register form: the registration fields read from the registry's answer and
// the double click that fills a new declarant from them. The call to the service comes in as a function,
// so these rules never touch the network.

#include "sistema/sistema.h"

#include <QString>

#include <functional>

namespace brenvo {

// The registration fields of a taxpayer; longer texts are cut.
struct TCamposCadastro {
    QString cdIE;    // 13
    QString cdCNPJ;  // 14
    QString cdCPF;   // 11, not filled
    QString dsRazao; // 70
    QString dsEmail; // 60
};

// The registry's answer for an identifier (the document with the root "geral"); empty on any failure.
using ConsultaContribuinte = std::function<QString(const QString& identificador)>;

inline const QString kSucessoConsultaCadastro = QStringLiteral("realizada com sucesso");

// The fields of an answer document; all empty when it does not parse or its "mensagem" lacks the
// success text.
TCamposCadastro LeCamposCadastro(const QString& resposta);
TCamposCadastro RetornaDadosCadastraisCampos(const ConsultaContribuinte& consulta,
                                             const QString& identificador);

// The problem of a typed IE or CNPJ, first failure wins; empty when it may be looked up.
QString ValidaIdentificadorConsulta(const Sistema& s, const QString& valor);

// The double click on the CNPJ or IE box of the register form (legenda: the box's group caption, texto:
// the box's text). Acts only while a declarant is being inserted, the box is empty, the machine is in the
// maker's network and the user name holds ".". Answers whether the new row was stored.
bool BuscaEPreencheDadosDeDeclarante(Sistema& s, const QString& legenda, const QString& texto,
                                     const ConsultaContribuinte& consulta, bool redeFabricante,
                                     const QString& usuario);

} // namespace brenvo
