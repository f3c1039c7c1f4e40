// The window holds its workspace for its whole life: a command that writes is refused while it is open,
// one that only reads runs beside it (the media list telling what it leaves to the window to recover),
// and the window does not open while a command holds the workspace.

#include "ambiente_teste.h"
#include "arquivo_protocolos_exemplo.h"
#include "demo_transmissor.h"
#include "executa_cli.h"
#include "identificadores_exemplo.h"

#include "app/janela_principal.h"
#include "base/compressao.h"
#include "data/tabela.h"
#include "sistema/configuracao.h"
#include "tfprincipal.h"
#include "util/digestos.h"
#include "util/texto.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kMidia = QStringLiteral("BRV_P_01_0623079040081_202402");

const QStringList kIncluir = {"declarante", "incluir",           "--nome",     "Laticínio Vale",
                              "--cnpj",     "11444777000161",    "--ie",       "0000000000264",
                              "--email",    "leite@vale.com.br", "--segmento", "01"};

TEST(PastaDaJanela, ComandoQueGravaERecusadoEnquantoAJanelaEstaAberta) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", kUmDeclarante);
    const QString pasta = a.pasta.path();
    bool recusada = true;
    auto trava = ReservaPastaDaJanela(pasta, "/usr/bin/brenvo", a.ui, &recusada);
    ASSERT_TRUE(trava);
    ASSERT_FALSE(recusada);
    a.s().ambiente.rede = true;
    gui::TfPrincipal w(a.s());
    w.Ativa();
    a.s().CONFIG.GravaTexto(kSecaoParametros, "ImportacaoAtual",
                            GeraMD5Texto(TrimDelphi(a.s().tela.LinhaDeclaranteSelecionada())));
    // A media whose copy came back from the transmitter with a protocol the media lacks.
    a.Grava("fonte.xml", MidiaArquivoExemplo(kIeArquivoComNome, "2024-02", QString()));
    Comprimir(a.Caminho("fonte.xml"), a.Caminho("Arquivos_ZIB/" + kMidia + ".zib"));
    a.Grava("Arquivos_XML/" + kMidia + ".xml",
            MidiaArquivoExemplo(kIeArquivoComNome, "2024-02", "2024000333"));
    a.ui.Limpa();

    const QByteArray registro = a.Le("Declarantes.txt");
    const Resultado incluir = ExecutaCli(kIncluir + QStringList{"--pasta", pasta});
    EXPECT_EQ(incluir.saida, 2);
    EXPECT_TRUE(incluir.saidaErro.contains("está em uso pela janela do Brenvo"))
        << incluir.saidaErro.toStdString();
    EXPECT_EQ(a.Le("Declarantes.txt"), registro);

    const Resultado listar = ExecutaCli({"declarante", "listar", "--pasta", pasta});
    EXPECT_EQ(listar.saida, 0) << listar.saidaErro.toStdString();
    EXPECT_TRUE(listar.saidaPadrao.contains("LATICINIO SERRA"));
    const Resultado midias = ExecutaCli({"midias", "--pasta", pasta});
    EXPECT_EQ(midias.saida, 0);
    EXPECT_TRUE(midias.saidaPadrao.contains(kMidia + ".zib\t")) << midias.saidaPadrao.toStdString();
    EXPECT_TRUE(midias.saidaErro.contains("Recuperação de protocolos pendente"))
        << midias.saidaErro.toStdString();

    // The window's own list puts the protocol into the media.
    w.findChild<QTabWidget*>("pgcPrincipal")->setCurrentIndex(2);
    w.EspelhaEstado();
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Protocolos recuperados"))
        << a.ui.Mensagens()[0].toStdString();
    Tabela& t = a.s().dados->cdsArquivosTransmissiveis;
    ASSERT_TRUE(t.Localiza(QStringLiteral("NM_ARQUIVO"), {kMidia + ".zib"}));
    EXPECT_EQ(t.Texto("NR_PROTOCOLO"), QStringLiteral("2024000333"));
    // ...and the archive, with its protocol drawn as PDF.
    EXPECT_TRUE(QFile::exists(
        a.Caminho("Arquivos_Protocolos/" + kIeArquivoComNome + "/2024-02/2024000333/" + kMidia + ".pdf")));

    // Closed, the workspace is free again.
    trava.reset();
    EXPECT_EQ(ExecutaCli(kIncluir + QStringList{"--pasta", pasta}).saida, 0);
}

TEST(PastaDaJanela, JanelaNaoAbreEnquantoUmComandoTemAPasta) {
    // Named by us: the default name would take the window's title, blanks included.
    QTemporaryDir raiz(QDir::tempPath() + "/brenvo-janela-XXXXXX");
    const QString demo = raiz.filePath("demo"), vex = raiz.filePath("vex") + "/",
                  libera = raiz.filePath("libera");
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(demo, vex));
    ASSERT_NO_FATAL_FAILURE(InstalaTransmissorRoteirizado(
        vex, QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done").arg(libera)));
    QProcess cli;
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(DIR_BIN "/brenvo-cli", {"--pasta", demo, "--sim", "transmitir", kMidiaDemoP1});
    // The hand-over is written down once the command holds the workspace.
    for (int i = 0; i < 600 && !QFile::exists(demo + "/EntregaVEXQOR.txt"); ++i)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(demo + "/EntregaVEXQOR.txt"));

    InteracaoRoteirizada ui;
    bool recusada = false;
    EXPECT_FALSE(ReservaPastaDaJanela(demo, "/usr/bin/brenvo", ui, &recusada));
    EXPECT_TRUE(recusada);
    EXPECT_EQ(ui.Mensagens(), QStringList{MensagemPastaRecusadaAJanela(demo)});

    QFile(libera).open(QIODevice::WriteOnly);
    ASSERT_TRUE(cli.waitForFinished(60000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardOutput().toStdString();
    EXPECT_TRUE(ReservaPastaDaJanela(demo, "/usr/bin/brenvo", ui, &recusada));
    EXPECT_FALSE(recusada);
}

} // namespace
