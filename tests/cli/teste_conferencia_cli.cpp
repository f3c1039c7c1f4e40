// brenvo-cli conferir: the month imported, then its litre differences and warnings; the exit status
// says whether anything was listed.

#include "executa_cli.h"
#include "gerador_mes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;
using namespace brenvo;

TEST(ConferenciaCli, SaidaDizSeAlgoFoiListado) {
    QTemporaryDir pasta, fora;
    // Every command gets --pasta with the temporary workspace, while the month files are kept in a
    // separate folder, fora.
    const auto executa = [&](QStringList args) { return ExecutaCli(args << "--pasta" << pasta.path()); };
    const auto texto = [](const Resultado& r) { return (r.saidaPadrao + r.saidaErro).toStdString(); };
    gerador::OpcoesMes o;
    o.produtores = 3;
    o.recebimentos = 2;
    // The declarant is registered with the same CNPJ, IE and email the month generator uses,
    // before any month is checked.
    Resultado r = executa({"declarante", "incluir", "--nome", "Laticínio Exemplo", "--cnpj", o.cnpj, "--ie",
                           o.ie, "--email", o.email});
    ASSERT_EQ(r.saida, 0) << texto(r);

    // A tolerance that is not a number is refused with exit status 2 and a message naming the
    // option and the value.
    r = executa({"conferir", "--tolerancia-litros", "dez", fora.filePath("x.xml")});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaErro.contains("Valor inválido para --tolerancia-litros: dez")) << texto(r);

    const QString janeiro = fora.filePath("BRV_H_01_0000000000183_202201.xml");
    gerador::GravaMesXml(o, janeiro);
    // January has no earlier month in the workspace. Nothing is listed and the exit status is 0.
    r = executa({"conferir", janeiro, "--sim"});
    EXPECT_EQ(r.saida, 0) << texto(r);
    EXPECT_TRUE(r.saidaPadrao.contains("Nenhum produtor com diferença acima das tolerâncias.")) << texto(r);

    // February: a fourth producer.
    o.mes = 2;
    o.produtores = 4;
    const QString fevereiro = fora.filePath("BRV_H_01_0000000000183_202202.xml");
    gerador::GravaMesXml(o, fevereiro);
    // "1,5" with a decimal comma is accepted and echoed as 1.5. The exit status is 1 because
    // warnings are listed, even though no producer exceeds the tolerances.
    r = executa(
        {"conferir", fevereiro, "--tolerancia-litros", "1,5", "--tolerancia-percentual", "2", "--sim"});
    EXPECT_EQ(r.saida, 1) << texto(r);
    EXPECT_TRUE(r.saidaPadrao.contains("Conferência de litros (tolerâncias: 1.5 litros e 2%):")) << texto(r);
    EXPECT_TRUE(r.saidaPadrao.contains("Nenhum produtor com diferença acima das tolerâncias.")) << texto(r);
    // The previous month is the Carga file that the January run left under Arquivos_Salvos in the
    // workspace.
    EXPECT_TRUE(r.saidaPadrao.contains("Avisos (mês anterior: " +
                                       pasta.filePath("Arquivos_Salvos/"
                                                      "BRV_H_01_0000000000183_202201_Carga.xml")))
        << texto(r);
    EXPECT_TRUE(r.saidaPadrao.contains("novo neste mês (não constava no mês anterior)")) << texto(r);
    // The rise from 555,68 to 955,68 is 400 litres, and 400 / 555,68 gives the +71,98% shown.
    EXPECT_TRUE(
        r.saidaPadrao.contains("litros recebidos passaram de 555,68 no mês anterior para 955,68 (+71,98%)"))
        << texto(r);

    // The tolerances given are kept.
    QFile config(pasta.filePath("CONFIG.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    const QByteArray ini = config.readAll();
    EXPECT_TRUE(ini.contains("[CONFERENCIA]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ToleranciaLitros=1.5")) << ini.toStdString();
}
