#pragma once
// A workspace for feeding one reader a month of one producer and one receipt, with the text of that
// month changed where a test wants a value of its own.

#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"

#include "base/periodo.h"
#include "layout/carga_leiautes.h"
#include "util/codificacao.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace brenvo::teste {

// The example declarant registered, the catalogue loaded and January 2022 as the period of `extensao`.
struct BancadaUmRecebimento {
    explicit BancadaUmRecebimento(const char* extensao) {
        EXPECT_TRUE(CarregaLeiautes(s()));
        AnexaDeclarante(s(), "LATICÍNIO EXEMPLO LTDA", kCnpj, kIeDecl, kEmail);
        s().Periodo = *RetornaPeriodo(2022, 1, extensao);
    }
    Sistema& s() { return a.s(); }
    AmbienteTeste a;
};

inline gerador::OpcoesMes UmRecebimento() {
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    o.ie = kIeDecl;
    o.produtores = 1;
    o.recebimentos = 1;
    return o;
}

// The Windows-1252 month as text, with every match of `padrao` (multi-line) replaced.
inline QString Troca(const QByteArray& bytes, const QString& padrao, const QString& por) {
    QString t = DeWindows1252(bytes);
    const QRegularExpression re(padrao, QRegularExpression::MultilineOption);
    EXPECT_TRUE(t.contains(re)) << padrao.toStdString();
    return t.replace(re, por);
}

} // namespace brenvo::teste
