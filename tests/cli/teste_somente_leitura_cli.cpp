// A read-only workspace (a disk mounted read-only): the commands that only read run and write nothing;
// the media list lists and says what it could not recover; a command that writes is refused with the
// system's reason.

#include "disco_pequeno.h"
#include "executa_cli.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using brenvo::teste::DiscoPequeno;
using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

const QString kMidia = "BRV_H_01_0000000000183_202201";

TEST(SomenteLeituraCli, ComandosQueSoLeemRodamEmPastaSomenteLeitura) {
    DiscoPequeno disco(16 * 1024 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const QString pasta = disco.Caminho() + "/ws";
    ASSERT_EQ(ExecutaCli({"demo", "--pasta", pasta}).saida, 0);
    // The transmitter delivered the media's copy, and nothing read the protocol back yet.
    QProcess vex;
    vex.start(DIR_BIN "/VexQor.exe", {pasta + "/Arquivos_XML/" + kMidia + ".xml"});
    ASSERT_TRUE(vex.waitForFinished());
    ASSERT_EQ(vex.exitCode(), 0);
    ASSERT_TRUE(disco.SomenteLeitura());

    const struct {
        QStringList args;
        QString saida; // in standard output
    } leituras[] = {
        {{"declarante", "listar"}, "0000000000183"},
        {{"visualizar", kMidia + ".zib"}, "LATIC"},
        {{"arquivo"}, "CD_IE\tPERIODO\tMIDIA\tPDF\tPROTOCOLO"},
        {{"versao"}, "."},
    };
    for (const auto& c : leituras) {
        const Resultado r = ExecutaCli(c.args + QStringList{"--pasta", pasta});
        EXPECT_EQ(r.saida, 0) << c.args.join(' ').toStdString() << "\n" << r.saidaErro.toStdString();
        EXPECT_TRUE(r.saidaPadrao.contains(c.saida)) << c.args.join(' ').toStdString();
    }

    const Resultado midias = ExecutaCli({"midias", "--pasta", pasta});
    EXPECT_EQ(midias.saida, 0) << midias.saidaErro.toStdString();
    EXPECT_TRUE(midias.saidaPadrao.startsWith("NM_ARQUIVO\t")) << midias.saidaPadrao.toStdString();
    EXPECT_TRUE(midias.saidaPadrao.contains(kMidia + ".zib\t")) << midias.saidaPadrao.toStdString();
    EXPECT_TRUE(midias.saidaErro.contains("Recuperação de protocolos pendente"))
        << midias.saidaErro.toStdString();
    EXPECT_TRUE(midias.saidaErro.contains(kMidia + ".zib: protocolo ")) << midias.saidaErro.toStdString();

    const Resultado escrita = ExecutaCli(
        {"declarante", "incluir", "--pasta", pasta, "--nome", "Laticínio Serra", "--cnpj", "11222333000181",
         "--ie", "0623079040081", "--email", "leite@serra.com.br", "--segmento", "01"});
    EXPECT_EQ(escrita.saida, 2);
    EXPECT_TRUE(escrita.saidaErro.contains("Não foi possível reservar a pasta de trabalho ") &&
                escrita.saidaErro.contains("Read-only file system"))
        << escrita.saidaErro.toStdString();
}

} // namespace
