// "Enviar mídias selecionadas": ticked media handed to the transmitter and its protocols read back into
// the table and into the media.

#include "ambiente_teste.h"
#include "executa_cli.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "media/envelope_midia.h"
#include "sistema/configuracao.h"
#include "transmission/entrega_midias.h"
#include "transmission/lista_midias.h"
#include "transmission/transmissor.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QByteArray kMidia =
    "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho>"
    "<protocolo><data/><hora/><numero/></protocolo>"
    "<verificador_integridade>ABC</verificador_integridade></cabecalho><dados>"
    "<dadosDeclarante><ambiente>MODO PRODUCAO</ambiente><nm_declarante>LATICINIO</nm_declarante>"
    "<cd_cnpj>11222333000181</cd_cnpj><cd_ie>0000000000183</cd_ie></dadosDeclarante>"
    "<parametrosGerais><quantidadeOperacoes>7</quantidadeOperacoes>"
    "<dataGeracaoXml>01/02/2024 08:00:00</dataGeracaoXml></parametrosGerais></dados></arquivo>";

class EntregaMidias : public ::testing::Test {
protected:
    AmbienteTeste amb;
    EstadoMidias midias;
    Tabela& t = amb.s().dados->cdsArquivosTransmissiveis;
    QString vex;

    void SetUp() override {
        CriaDiretorios(amb.s());
        vex = amb.Caminho(QStringLiteral("vex/"));
        ASSERT_TRUE(QDir().mkpath(vex));
        amb.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, vex);
    }
    void CriaMidia(const QString& nome) {
        amb.Grava(QStringLiteral("fonte.xml"), kMidia);
        Comprimir(amb.Caminho(QStringLiteral("fonte.xml")), QDir(amb.s().DirZIB).filePath(nome));
    }
    QString Zib(const QString& nome) { return QDir(amb.s().DirZIB).filePath(nome); }
    QByteArray Le(const QString& caminho) {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void Marca(const QString& nome) {
        ASSERT_TRUE(t.Localiza(QStringLiteral("NM_ARQUIVO"), {nome}));
        ClicaCelulaMidia(amb.s(), QStringLiteral("FL_ENVIAR"));
    }
    void VaiPara(const QString& nome) { ASSERT_TRUE(t.Localiza(QStringLiteral("NM_ARQUIVO"), {nome})); }
    void InstalaTransmissor(const QByteArray& script) {
        QFile f(vex + QStringLiteral("VexQor.exe"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
};

TEST_F(EntregaMidias, TransmissorEntregaUmaDeDuas) {
    const QString entregue = QStringLiteral("BRV_P_01_1_202401.zib"),
                  recusada = QStringLiteral("BRV_P_01_1_202402.zib"),
                  danificada = QStringLiteral("BRV_P_01_1_202403.zib");
    for (const QString& nome : {entregue, recusada, danificada})
        CriaMidia(nome);
    ASSERT_TRUE(QFile::copy(QStringLiteral(DIR_BIN "/VexQor.exe"), vex + QStringLiteral("VexQor.exe")));
    DescompactaArquivosZib(amb.s(), midias);
    for (const QString& nome : {entregue, recusada, danificada})
        Marca(nome);
    amb.Grava(QStringLiteral("Arquivos_ZIB/") + danificada, "nem zlib");
    const QByteArray zibRecusada = Le(Zib(recusada));

    qputenv("VEXQOR_RECUSAR", "BRV_P_01_1_202402.xml");
    amb.ui.respostas = {true};
    const ResultadoEntrega r = EnviaMidiasSelecionadas(amb.s(), midias);
    qunsetenv("VEXQOR_RECUSAR");

    EXPECT_TRUE(r.executado);
    EXPECT_EQ(r.entregues, 2);
    EXPECT_FALSE(r.erroTransmissaoVisivel);
    EXPECT_EQ(amb.ui.Perguntas(),
              QStringList{QStringLiteral("Confirma transmissão dos arquivos selecionados?")});
    EXPECT_EQ(amb.ui.Mensagens(), QStringList{QStringLiteral("Erro ao descompactar o arquivo!")});
    EXPECT_EQ(amb.ui.UltimoStatus(), QStringLiteral("Transmissão concluída"));
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado); // the refused ones stay ticked

    VaiPara(entregue);
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Transmitida);
    EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(t.Texto("FL_ENVIAR"), QStringLiteral("N"));
    const QString numero = t.Texto("NR_PROTOCOLO");
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_FALSE(t.Texto("HR_PROTOCOLO").isEmpty());
    // The media itself carries the protocol and still expands.
    const QString expandido = amb.Caminho(QStringLiteral("expandido.xml"));
    Descomprimir(Zib(entregue), expandido);
    const std::optional<TProtocoloMidia> p = LeProtocoloMidia(expandido);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->numero, numero);

    VaiPara(recusada);
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Selecionada);
    EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Não"));
    EXPECT_TRUE(t.Nulo("NR_PROTOCOLO"));
    EXPECT_EQ(Le(Zib(recusada)), zibRecusada);

    // A later load (a restart) finds the delivered media transmitted.
    t.ZeraContadorAlteracoes();
    DescompactaArquivosZib(amb.s(), midias);
    VaiPara(entregue);
    EXPECT_EQ(t.Texto("NR_PROTOCOLO"), numero);
}

// Without the transmitter nothing is expanded and the button comes back; a log of the day is offered at once,
// one of an earlier day is not.
TEST_F(EntregaMidias, TransmissorAusenteELogDoDia) {
    const QString nome = QStringLiteral("BRV_P_01_1_202401.zib");
    CriaMidia(nome);
    DescompactaArquivosZib(amb.s(), midias);
    Marca(nome);
    amb.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, amb.Caminho(QStringLiteral("ausente")));
    amb.ui.respostas = {true};
    EXPECT_FALSE(EnviaMidiasSelecionadas(amb.s(), midias).executado);
    EXPECT_FALSE(QFile::exists(QDir(amb.s().DirXML).filePath(QStringLiteral("BRV_P_01_1_202401.xml"))));
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);
    EXPECT_EQ(amb.ui.UltimoStatus(), QStringLiteral("Transmissão concluída"));

    // A folder without the program offers the installer's download.
    amb.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, vex);
    amb.s().ambiente.rede = true;
    amb.ui.Limpa();
    amb.ui.respostas = {true, true};
    EXPECT_FALSE(EnviaMidiasSelecionadas(amb.s(), midias).executado);
    EXPECT_EQ(
        amb.ui.Textos(Evento::Endereco),
        QStringList{QStringLiteral("http://www.qor.zq.gov.br/empresas/vexqor/files/InstalacaoVEXQOR.exe")});
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);

    amb.Grava(QStringLiteral("vex/LogExcecaoVEXQOR.txt"), "14/03/2024 17:00:00 Falha de conexão\r\n");
    amb.ui.Limpa();
    EXPECT_FALSE(AtualizaTransmissoes(amb.s(), midias, vex));
    EXPECT_TRUE(amb.ui.Perguntas().isEmpty());
    EXPECT_FALSE(amb.s().tela.botaoErroTransmissaoVisivel);

    amb.Grava(QStringLiteral("vex/LogExcecaoVEXQOR.txt"), "15/03/2024 09:30:00 Arquivo recusado\r\n");
    amb.ui.respostas = {true};
    EXPECT_TRUE(AtualizaTransmissoes(amb.s(), midias, vex));
    EXPECT_TRUE(amb.s().tela.botaoErroTransmissaoVisivel);
    ASSERT_EQ(amb.ui.Perguntas().size(), 1);
    EXPECT_TRUE(amb.ui.Perguntas()[0].startsWith(QStringLiteral(
        "Detectado indício de erros em sessão de tramissão de arquivos à QOR-ZQ, nesta data!")));
    EXPECT_EQ(amb.ui.Textos(Evento::MostraTexto),
              QStringList{QStringLiteral("15/03/2024 09:30:00 Arquivo recusado\r\n")});
}

// A transmitter that gives back something that is no longer a media: the earlier ".zib" stays and the row
// stays untransmitted.
TEST_F(EntregaMidias, ArquivoReescritoMalFormadoNaoSubstituiAMidia) {
    const struct {
        const char* conteudo;
        bool mensagemDoParser;
    } casos[] = {
        {"<arquivo><cabecalho><protocolo><data>15/03/2024", true},
        {"<arquivo><dados><x/></dados></arquivo>", false},
        {"<arquivo><cabecalho><protocolo><data>15/03/2024</data><hora>10:00:00</hora><numero>1</numero>"
         "</protocolo></cabecalho></arquivo>",
         false},
    };
    const QString nome = QStringLiteral("BRV_P_01_1_202401.zib");
    CriaMidia(nome);
    DescompactaArquivosZib(amb.s(), midias);
    Marca(nome);
    const QByteArray antes = Le(Zib(nome));
    for (const auto& c : casos) {
        InstalaTransmissor(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s' '") + c.conteudo +
                           "' > \"$a\"; done\n");
        amb.ui.Limpa();
        amb.ui.respostas = {true};
        EnviaMidiasSelecionadas(amb.s(), midias);
        EXPECT_EQ(Le(Zib(nome)), antes) << c.conteudo;
        VaiPara(nome);
        EXPECT_EQ(t.Texto("FL_ENVIAR"), QStringLiteral("S")) << c.conteudo;
        EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Não")) << c.conteudo;
        EXPECT_TRUE(t.Nulo("NR_PROTOCOLO")) << c.conteudo;
        EXPECT_EQ(amb.ui.Mensagens().size(), c.mensagemDoParser ? 1 : 0) << c.conteudo;
    }
}

} // namespace

namespace {

// The demo workspace under raiz with two production copies of its media (p1, p2 of the callers) and the
// stand-in transmitter as "PathVEX".
void PreparaDemoComTransmissor(const QString& raiz, const QString& demo) {
    ASSERT_EQ(ExecutaCli({QStringLiteral("demo"), QStringLiteral("--pasta"), demo}).saida, 0);
    const QString zib = demo + QStringLiteral("/Arquivos_ZIB/");
    const QString h = QStringLiteral("BRV_H_01_0000000000183_202201.zib");
    ASSERT_TRUE(QFile::copy(zib + h, zib + QStringLiteral("BRV_P_01_0000000000183_202201.zib")));
    ASSERT_TRUE(QFile::copy(zib + h, zib + QStringLiteral("BRV_P_01_0000000000183_202202.zib")));
    const QString vex = raiz + QStringLiteral("/vex/");
    ASSERT_TRUE(QDir().mkpath(vex));
    ASSERT_TRUE(QFile::copy(QStringLiteral(DIR_BIN "/VexQor.exe"), vex + QStringLiteral("VexQor.exe")));
    QFile config(demo + QStringLiteral("/CONFIG.ini"));
    ASSERT_TRUE(config.open(QIODevice::Append));
    config.write("\r\n[PATH]\r\nPathVEX=" + vex.toUtf8() + "\r\n");
    config.close();
}

// brenvo-cli transmitir on the demo workspace: its homologation media is refused; production copies are
// handed over, and the exit status says whether every named one came back with a protocol.
TEST(TransmitirCli, RecusaHomologacaoESaiPeloProtocolo) {
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-vex-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString demo = pasta.path() + QStringLiteral("/demo");
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(pasta.path(), demo));
    const QString zib = demo + QStringLiteral("/Arquivos_ZIB/");
    const QString h = QStringLiteral("BRV_H_01_0000000000183_202201.zib");
    const QString p1 = QStringLiteral("BRV_P_01_0000000000183_202201.zib"),
                  p2 = QStringLiteral("BRV_P_01_0000000000183_202202.zib");

    const QStringList base = {QStringLiteral("--pasta"), demo, QStringLiteral("--sim"),
                              QStringLiteral("transmitir")};
    // A path names a media only inside the media folder.
    const Resultado fora =
        ExecutaCli(base + QStringList{demo + QStringLiteral("/Arquivos_XML/../Arquivos_ZIB/") + p1,
                                      demo + QStringLiteral("/CONFIG.ini")});
    EXPECT_EQ(fora.saida, 2);
    EXPECT_TRUE(fora.saidaErro.contains(QStringLiteral("Mídia fora da pasta Arquivos_ZIB: ") + demo +
                                        QStringLiteral("/CONFIG.ini")))
        << fora.saidaErro.toStdString();

    const Resultado recusada = ExecutaCli(base + QStringList{p1, h});
    EXPECT_EQ(recusada.saida, 2);
    EXPECT_TRUE(recusada.saidaPadrao.startsWith(
        QStringLiteral("O arquivo selecionado foi gerado no modo <H>omologação")));

    const Resultado r = ExecutaCli(base + QStringList{p1, zib + p2}, [](QProcess& pr) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VEXQOR_RECUSAR"), QStringLiteral("BRV_P_01_0000000000183_202202.xml"));
        pr.setProcessEnvironment(env);
    });
    EXPECT_EQ(r.saida, 1) << r.saidaErro.toStdString();
    const QStringList linhas = r.saidaPadrao.split(u'\n');
    QString linhaP1, linhaP2;
    for (const QString& l : linhas) {
        if (l.startsWith(p1)) linhaP1 = l;
        if (l.startsWith(p2)) linhaP2 = l;
    }
    EXPECT_EQ(linhaP1.split(u'\t').value(5), QStringLiteral("Sim")) << linhaP1.toStdString();
    EXPECT_EQ(linhaP1.split(u'\t').value(9), QStringLiteral("N"));
    EXPECT_EQ(linhaP2.split(u'\t').value(5), QStringLiteral("Não")) << linhaP2.toStdString();
    EXPECT_EQ(linhaP2.split(u'\t').value(9), QStringLiteral("S"));

    EXPECT_EQ(ExecutaCli(base + QStringList{p2}).saida, 0);
}

} // namespace

namespace {

// Each media that comes back with a protocol is kept, with its protocol as PDF, under its declarant's IE
// and period; a refused one only after it is accepted; "arquivo" lists them, all or by IE.
TEST(TransmitirCli, ProtocoladasVaoParaOArquivoComOPdf) {
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-arq-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString demo = pasta.path() + QStringLiteral("/demo");
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(pasta.path(), demo));
    const QString zib = demo + QStringLiteral("/Arquivos_ZIB/");
    const QString p1 = QStringLiteral("BRV_P_01_0000000000183_202201.zib"),
                  p2 = QStringLiteral("BRV_P_01_0000000000183_202202.zib");
    const QStringList base = {QStringLiteral("--pasta"), demo, QStringLiteral("--sim")};
    auto arquivo = [&](const QStringList& args) {
        const Resultado r = ExecutaCli(base + QStringList{QStringLiteral("arquivo")} + args);
        EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
        return r.saidaPadrao.split(u'\n');
    };
    const QString cabecalho = QStringLiteral("CD_IE\tPERIODO\tMIDIA\tPDF");
    EXPECT_EQ(arquivo({}), QStringList{cabecalho});

    const Resultado r =
        ExecutaCli(base + QStringList{QStringLiteral("transmitir"), p1, p2}, [](QProcess& pr) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("VEXQOR_RECUSAR"), QStringLiteral("BRV_P_01_0000000000183_202202.xml"));
            pr.setProcessEnvironment(env);
        });
    ASSERT_EQ(r.saida, 1) << r.saidaErro.toStdString();
    // The demo media are all of January: the period comes from the media, not from its name.
    const QString mes = demo + QStringLiteral("/Arquivos_Protocolos/0000000000183/2022-01/");
    const QString linhaP1 = QStringList{QStringLiteral("0000000000183"), QStringLiteral("2022-01"), mes + p1,
                                        mes + QStringLiteral("BRV_P_01_0000000000183_202201.pdf")}
                                .join(u'\t');
    EXPECT_EQ(arquivo({}), (QStringList{cabecalho, linhaP1}));
    // The archived media is the one with its protocol, and its PDF is a drawn document.
    QFile copia(mes + p1), original(zib + p1), pdf(mes + QStringLiteral("BRV_P_01_0000000000183_202201.pdf"));
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly) &&
                pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), original.readAll());
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    ASSERT_EQ(ExecutaCli(base + QStringList{QStringLiteral("transmitir"), p2}).saida, 0);
    EXPECT_EQ(arquivo({QStringLiteral("--ie"), QStringLiteral("0000000000183")}).size(), 3);
    EXPECT_EQ(arquivo({QStringLiteral("--ie"), QStringLiteral("0000000000191")}), QStringList{cabecalho});
    EXPECT_EQ(arquivo({QStringLiteral("--ie"), QStringLiteral("../..")}), QStringList{cabecalho});
}

} // namespace
