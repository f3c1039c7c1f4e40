// brenvo-cli visualizar on the demo's media, and the media it cannot show.

#include "executa_cli.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo::teste;

// The demo command fills a temporary workspace, and its ZIB media is then shown by name and by
// path.
TEST(VisualizacaoCli, ListagemEXmlDaMidiaDoDemo) {
    QTemporaryDir pasta;
    const Resultado demo = ExecutaCli({"demo", "--pasta", pasta.path()});
    ASSERT_EQ(demo.saida, 0) << demo.saidaPadrao.toStdString() << demo.saidaErro.toStdString();
    const QString nome = QStringLiteral("BRV_H_01_0000000000183_202201.zib");

    // By name in the media folder, and by path.
    for (const QString& midia : {nome, pasta.filePath("Arquivos_ZIB/" + nome)}) {
        // A bare name is looked up in the workspace's Arquivos_ZIB folder, and a full path is used
        // as it is; both must give the same listing.
        const Resultado r = ExecutaCli({"visualizar", midia, "--pasta", pasta.path()});
        ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
        const QStringList linhas = r.saidaPadrao.split('\n');
        EXPECT_EQ(linhas.value(0), QStringLiteral("VISUALIZAÇÃO PARA SIMPLES CONFERÊNCIA"));
        EXPECT_EQ(linhas.value(1), "Arquivo XML de origem.........: BRV_H_01_0000000000183_202201.xml");
        // indexOf returns -1 when the title is missing. Requiring a value above 0 also guarantees
        // a line above it, the ruler read at titulo - 1.
        const int titulo = linhas.indexOf("IE-Produtor   |Data de recebimento|Quantidade de litros|Nr.Placa");
        ASSERT_GT(titulo, 0);
        // Six producers of 31 receipts, between the title's rulers and the closing one.
        EXPECT_EQ(linhas.value(titulo + 1 + 6 * 31 + 1), linhas.value(titulo - 1));
    }
    // With --xml the XML is printed instead of the listing: the ISO-8859-1 declaration first and
    // "</arquivo>" last, so there is no trailing newline.
    const Resultado x = ExecutaCli({"visualizar", nome, "--xml", "--pasta", pasta.path()});
    EXPECT_EQ(x.saida, 0);
    EXPECT_TRUE(x.saidaPadrao.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(x.saidaPadrao.endsWith("</arquivo>"));

    struct Caso {
        QStringList args;
        int saida;
        QString texto;
    } casos[] = {
        {{"visualizar", "NAO_EXISTE.zib"}, 1, "Arquivo não localizado!"},
        {{"visualizar", pasta.filePath("Declarantes.txt")}, 1, "Erro ao descompactar o arquivo!"},
        {{"visualizar", nome, "--xml", "--texto"}, 2, ""},
        {{"visualizar"}, 2, ""},
    };
    // Declarantes.txt exists but is not compressed media, so it fails with exit 1. Conflicting
    // flags and a missing media name are usage errors (exit 2). Their empty text always matches,
    // so only the exit code counts there.
    for (const Caso& c : casos) {
        const Resultado r = ExecutaCli(c.args + QStringList{"--pasta", pasta.path()});
        EXPECT_EQ(r.saida, c.saida) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.saidaPadrao.contains(c.texto)) << r.saidaPadrao.toStdString();
    }
}
