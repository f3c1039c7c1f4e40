#pragma once
// A workspace for feeding one reader a month of one producer and one receipt, with the text of that
// month changed where a test wants a value of its own.

#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"
#include "planilhas_teste.h"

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

// The month as a workbook's three sheets: one producer, one receipt of the date, litres and plate given,
// one invoice.
inline std::vector<FolhaTeste> FolhasUmRecebimento(const QString& data, const QString& litros,
                                                   const QString& placa) {
    return {{"Produtores",
             {{"CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"}, {kIeA, kCpfA, "JOSÉ DA SILVA"}}},
            {"Recebimentos",
             {{"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"}, {kIeA, data, litros, placa}}},
            {"Notas",
             {{"CD_PRODUTOR_IE", "DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE", "FL_RESPONSABILIDADE", "QT_LITROS",
               "VR_TOTAL_NF", "VR_MERCADORIA", "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"},
              {kIeA, "31/01/2022", "1001", "1", kChave, "P", "108,53", "500", "500", "0", "500", "12,5", "0",
               "0"}}}};
}

} // namespace brenvo::teste
