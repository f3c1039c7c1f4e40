// brenvo-cli exemplos: the month last imported, read back from its load copy, written as the three
// example source files.

#include "executa_cli.h"
#include "gerador_mes.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;
using namespace brenvo;

TEST(ExemplosCli, GravaOsTresExemplosDoUltimoMesImportado) {
    QTemporaryDir pasta, fora;
    // The arguments are taken by value, so appending "--pasta" changes only this call's copy, and
    // every run of the test shares the one temporary workspace.
    const auto executa = [&](QStringList args) { return ExecutaCli(args << "--pasta" << pasta.path()); };
    gerador::OpcoesMes o;
    o.produtores = 3;
    o.recebimentos = 2;

    // Nothing imported yet.
    Resultado r = executa({"declarante", "incluir", "--nome", "Laticínio Exemplo", "--cnpj", o.cnpj, "--ie",
                           o.ie, "--email", o.email});
    // A declarant is registered first, so the later refusal of "exemplos" comes from the missing
    // import and not from an empty register.
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString();
    r = executa({"exemplos", "--sim"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaErro.contains("Nenhum mês importado")) << r.saidaErro.toStdString();

    // The source's file name sets the stem of every expected output: the same stem with
    // "_Carga_Exemplo" and one of the three extensions, under "Exemplos".
    const QString fonte = fora.filePath("BRV_H_01_0000000000183_202201.xml");
    gerador::GravaMesXml(o, fonte);
    r = executa({"importar", fonte, "--sim"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();

    // Without --sim the question is answered No: nothing written.
    r = executa({"exemplos"});
    // Exit code 2 here is the declined question, and the absent XML shows nothing was written.
    EXPECT_EQ(r.saida, 2);
    EXPECT_FALSE(
        QFileInfo::exists(pasta.filePath("Exemplos/BRV_H_01_0000000000183_202201_Carga_Exemplo.xml")));

    r = executa({"exemplos", "--sim"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("Tabelas de \"Exemplo\" salvas como sucesso em ../Arquivos_Salvos"))
        << r.saidaPadrao.toStdString();
    // Each of the three formats must be non-empty and have its absolute path printed after
    // "Exemplo: ".
    for (const char* ext : {"xml", "txt", "xlsx"}) {
        const QString arquivo =
            pasta.filePath(QString("Exemplos/BRV_H_01_0000000000183_202201_Carga_Exemplo.%1").arg(ext));
        EXPECT_TRUE(QFileInfo(arquivo).size() > 0) << ext;
        EXPECT_TRUE(r.saidaPadrao.contains("Exemplo: " + QFileInfo(arquivo).absoluteFilePath())) << ext;
    }
}
