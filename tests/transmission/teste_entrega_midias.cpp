// "Enviar mídias selecionadas": ticked media handed to the transmitter and its protocols read back into
// the table and into the media.

#include "ambiente_teste.h"
#include "demo_transmissor.h"
#include "disco_pequeno.h"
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
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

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
    // A copy left damaged in the work folder, read before the others: named once, the others read.
    CriaMidia(QStringLiteral("BRV_P_01_1_202312.zib"));
    amb.Grava(QStringLiteral("Arquivos_XML/BRV_P_01_1_202312.xml"), "<arquivo><cabecalho>interrompido");

    qputenv("VEXQOR_RECUSAR", "BRV_P_01_1_202402.xml");
    amb.ui.respostas = {true};
    const ResultadoEntrega r = EnviaMidiasSelecionadas(amb.s());
    qunsetenv("VEXQOR_RECUSAR");

    EXPECT_TRUE(r.executado);
    EXPECT_EQ(r.entregues, 2);
    EXPECT_FALSE(r.erroTransmissaoVisivel);
    EXPECT_EQ(amb.ui.Perguntas(),
              QStringList{QStringLiteral("Confirma transmissão dos arquivos selecionados?")});
    ASSERT_EQ(amb.ui.Mensagens().size(), 2);
    EXPECT_EQ(amb.ui.Mensagens()[0], QStringLiteral("Erro ao descompactar o arquivo!"));
    EXPECT_EQ(amb.ui.Mensagens()[1], QStringLiteral("Arquivo ignorado na leitura dos protocolos: "
                                                    "BRV_P_01_1_202312.xml (cabeçalho de mídia ilegível)"));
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
    EXPECT_FALSE(EnviaMidiasSelecionadas(amb.s()).executado);
    EXPECT_FALSE(QFile::exists(QDir(amb.s().DirXML).filePath(QStringLiteral("BRV_P_01_1_202401.xml"))));
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);
    EXPECT_EQ(amb.ui.UltimoStatus(), QStringLiteral("Transmissão concluída"));

    // A folder without the program offers the installer's download.
    amb.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, vex);
    amb.s().ambiente.rede = true;
    amb.ui.Limpa();
    amb.ui.respostas = {true, true};
    EXPECT_FALSE(EnviaMidiasSelecionadas(amb.s()).executado);
    EXPECT_EQ(
        amb.ui.Textos(Evento::Endereco),
        QStringList{QStringLiteral("http://www.qor.zq.gov.br/empresas/vexqor/files/InstalacaoVEXQOR.exe")});
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);

    amb.Grava(QStringLiteral("vex/LogExcecaoVEXQOR.txt"), "14/03/2024 17:00:00 Falha de conexão\r\n");
    amb.ui.Limpa();
    EXPECT_FALSE(AtualizaTransmissoes(amb.s(), vex));
    EXPECT_TRUE(amb.ui.Perguntas().isEmpty());
    EXPECT_FALSE(amb.s().tela.botaoErroTransmissaoVisivel);

    amb.Grava(QStringLiteral("vex/LogExcecaoVEXQOR.txt"), "15/03/2024 09:30:00 Arquivo recusado\r\n");
    amb.ui.respostas = {true};
    EXPECT_TRUE(AtualizaTransmissoes(amb.s(), vex));
    EXPECT_TRUE(amb.s().tela.botaoErroTransmissaoVisivel);
    ASSERT_EQ(amb.ui.Perguntas().size(), 1);
    EXPECT_TRUE(amb.ui.Perguntas()[0].startsWith(QStringLiteral(
        "Detectado indício de erros em sessão de tramissão de arquivos à QOR-ZQ, nesta data!")));
    EXPECT_EQ(amb.ui.Textos(Evento::MostraTexto),
              QStringList{QStringLiteral("15/03/2024 09:30:00 Arquivo recusado\r\n")});
}

// A transmitter that gives back something that is no longer a media: the earlier ".zib" stays, the row
// stays untransmitted, and a file that cannot be read is named in one line (a document that is not this
// media, without its digest, is another media's copy and left alone).
TEST_F(EntregaMidias, ArquivoReescritoMalFormadoNaoSubstituiAMidia) {
    const struct {
        const char* conteudo;
        bool linha;
    } casos[] = {
        {"<arquivo><cabecalho><protocolo><data>15/03/2024", true},
        {"<arquivo><dados><x/></dados></arquivo>", true},
        {"<arquivo><cabecalho><protocolo><data>15/03/2024</data><hora>10:00:00</hora><numero>1</numero>"
         "</protocolo></cabecalho></arquivo>",
         false},
        {"<arquivo><cabecalho><protocolo><data>15/03/2024</data><hora>10:00:00</hora><numero>1</numero>"
         "</protocolo><verificador_integridade>ABC</verificador_integridade></cabecalho></arquivo>",
         true},
    };
    const QString nome = QStringLiteral("BRV_P_01_1_202401.zib");
    CriaMidia(nome);
    DescompactaArquivosZib(amb.s(), midias);
    Marca(nome);
    const QByteArray antes = Le(Zib(nome));
    for (const auto& [conteudo, linha] : casos) {
        InstalaTransmissor(QByteArray("#!/bin/sh\nfor a in \"$@\"; do printf '%s' '") + conteudo +
                           "' > \"$a\"; done\n");
        amb.ui.Limpa();
        amb.ui.respostas = {true};
        EnviaMidiasSelecionadas(amb.s());
        EXPECT_EQ(Le(Zib(nome)), antes) << conteudo;
        VaiPara(nome);
        EXPECT_EQ(t.Texto("FL_ENVIAR"), QStringLiteral("S")) << conteudo;
        EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Não")) << conteudo;
        EXPECT_TRUE(t.Nulo("NR_PROTOCOLO")) << conteudo;
        ASSERT_EQ(amb.ui.Mensagens().size(), linha ? 1 : 0) << conteudo;
        if (linha)
            EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith(
                "Arquivo ignorado na leitura dos protocolos: BRV_P_01_1_202401.xml ("))
                << amb.ui.Mensagens()[0].toStdString();
    }
}

} // namespace

namespace {

struct Demo {
    QTemporaryDir raiz{QDir::tempPath() + QStringLiteral("/brenvo-vex-XXXXXX")};
    QString pasta = raiz.path() + QStringLiteral("/demo");
    QString vex = raiz.path() + QStringLiteral("/vex/");
    QStringList base = {QStringLiteral("--pasta"), pasta, QStringLiteral("--sim")};

    Resultado Executa(const QStringList& args, const QString& recusar = {}) const {
        return ExecutaCli(base + args, [&](QProcess& pr) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (!recusar.isEmpty()) env.insert(QStringLiteral("VEXQOR_RECUSAR"), recusar);
            pr.setProcessEnvironment(env);
        });
    }
    // The table's line of a media, split in its fields.
    static QStringList Linha(const Resultado& r, const QString& midia) {
        for (const QString& l : r.saidaPadrao.split(u'\n'))
            if (l.startsWith(midia)) return l.split(u'\t');
        return {};
    }
    // "arquivo": its lines after the header, each split in its fields.
    QList<QStringList> Arquivo() const {
        const Resultado r = Executa({QStringLiteral("arquivo")});
        EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
        QStringList linhas = r.saidaPadrao.split(u'\n');
        EXPECT_EQ(linhas.value(0), QStringLiteral("CD_IE\tPERIODO\tMIDIA\tPDF\tPROTOCOLO"));
        QList<QStringList> itens;
        for (const QString& l : linhas.mid(1))
            itens << l.split(u'\t');
        return itens;
    }
};

QString Copia(const Demo& d, const QString& zib) {
    return d.pasta + QStringLiteral("/Arquivos_XML/") + QString(zib).replace(QStringLiteral(".zib"), ".xml");
}

QString NumeroNaMidia(const Demo& d, const QString& zib) {
    const std::optional<TCabecalhoMidia> c = LeCabecalhoMidia(
        DescomprimirInicio(d.pasta + QStringLiteral("/Arquivos_ZIB/") + zib, kLimiteCabecalhoMidia));
    return c ? c->protocolo.numero : QStringLiteral("?");
}

// Tries the condition until it holds (each try once), for at most half a minute.
bool Espera(const std::function<bool()>& condicao) {
    for (int i = 0; i < 600; ++i) {
        if (condicao()) return true;
        QThread::msleep(50);
    }
    return false;
}

// brenvo-cli transmitir on the demo workspace: its homologation media is refused; production copies are
// handed over, and the exit status says whether every named one came back with a protocol.
TEST(TransmitirCli, RecusaHomologacaoESaiPeloProtocolo) {
    const Demo d;
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(d.pasta, d.vex));
    const QString zib = d.pasta + QStringLiteral("/Arquivos_ZIB/");
    const QString h = QStringLiteral("BRV_H_01_0000000000183_202201.zib");
    const QString p1 = kMidiaDemoP1, p2 = kMidiaDemoP2;

    // A path names a media only inside the media folder.
    const Resultado fora = d.Executa({QStringLiteral("transmitir"),
                                      d.pasta + QStringLiteral("/Arquivos_XML/../Arquivos_ZIB/") + p1,
                                      d.pasta + QStringLiteral("/CONFIG.ini")});
    EXPECT_EQ(fora.saida, 2);
    EXPECT_TRUE(fora.saidaErro.contains(QStringLiteral("Mídia fora da pasta Arquivos_ZIB: ") + d.pasta +
                                        QStringLiteral("/CONFIG.ini")))
        << fora.saidaErro.toStdString();

    const Resultado recusada = d.Executa({QStringLiteral("transmitir"), p1, h});
    EXPECT_EQ(recusada.saida, 2);
    EXPECT_TRUE(recusada.saidaPadrao.startsWith(
        QStringLiteral("O arquivo selecionado foi gerado no modo <H>omologação")));

    const Resultado r =
        d.Executa({QStringLiteral("transmitir"), p1, zib + p2}, QString(p2).replace(".zib", ".xml"));
    EXPECT_EQ(r.saida, 1) << r.saidaErro.toStdString();
    EXPECT_EQ(Demo::Linha(r, p1).value(5), QStringLiteral("Sim")) << r.saidaPadrao.toStdString();
    EXPECT_EQ(Demo::Linha(r, p1).value(9), QStringLiteral("N"));
    EXPECT_EQ(Demo::Linha(r, p2).value(5), QStringLiteral("Não"));
    EXPECT_EQ(Demo::Linha(r, p2).value(9), QStringLiteral("S"));

    EXPECT_EQ(d.Executa({QStringLiteral("transmitir"), p2}).saida, 0);
}

// Each transmission that comes back with a protocol is kept apart in the archive, with its protocol as
// PDF: a refused media only after it is accepted, a later hand-over archives only what it protocoled and
// never rewrites an earlier PDF; "arquivo" lists them newest first, all or by IE.
TEST(TransmitirCli, CadaTransmissaoVaiParaOArquivoComOPdf) {
    const Demo d;
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(d.pasta, d.vex));
    const QString zib = d.pasta + QStringLiteral("/Arquivos_ZIB/");
    const QString p1 = kMidiaDemoP1, p2 = kMidiaDemoP2;
    EXPECT_TRUE(d.Arquivo().isEmpty());

    ASSERT_EQ(d.Executa({QStringLiteral("transmitir"), p1, p2}, QString(p2).replace(".zib", ".xml")).saida,
              1);
    // The demo media are all of January: the period comes from the media, not from its name.
    const QString mes = d.pasta + QStringLiteral("/Arquivos_Protocolos/0000000000183/2022-01/");
    QList<QStringList> itens = d.Arquivo();
    ASSERT_EQ(itens.size(), 1);
    const QString numero1 = NumeroNaMidia(d, p1);
    const QStringList linhaP1 = {QStringLiteral("0000000000183"), QStringLiteral("2022-01"),
                                 mes + numero1 + "/" + p1,
                                 mes + numero1 + "/BRV_P_01_0000000000183_202201.pdf", numero1};
    EXPECT_EQ(itens[0], linhaP1);
    // The archived media is the one with its protocol, and its PDF is a drawn document.
    QFile copia(linhaP1[2]), original(zib + p1), pdf(linhaP1[3]);
    ASSERT_TRUE(copia.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly) &&
                pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(copia.readAll(), original.readAll());
    const QByteArray bytesPdf = pdf.readAll();
    EXPECT_TRUE(bytesPdf.startsWith("%PDF-"));
    const QDateTime datadoPdf = QFileInfo(linhaP1[3]).lastModified();

    ASSERT_EQ(d.Executa({QStringLiteral("transmitir"), p2}).saida, 0);
    itens = d.Arquivo();
    ASSERT_EQ(itens.size(), 2);
    EXPECT_TRUE(itens[0][2].endsWith(QStringLiteral("/") + p2)) << itens[0][2].toStdString();
    EXPECT_EQ(itens[1], linhaP1);
    pdf.close();
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdf.readAll(), bytesPdf);
    EXPECT_EQ(QFileInfo(linhaP1[3]).lastModified(), datadoPdf);

    EXPECT_EQ(d.Executa({QStringLiteral("arquivo"), QStringLiteral("--ie"), QStringLiteral("0000000000183")})
                  .saidaPadrao.split(u'\n')
                  .size(),
              3);
    for (const QString& ie : {QStringLiteral("0000000000191"), QStringLiteral("../..")})
        EXPECT_EQ(d.Executa({QStringLiteral("arquivo"), QStringLiteral("--ie"), ie}).saidaPadrao,
                  QStringLiteral("CD_IE\tPERIODO\tMIDIA\tPDF\tPROTOCOLO"));
}

// brenvo-cli killed while the transmitter runs, which still writes its protocol into the copy: while the
// transmitter runs the media is not handed over again; the next list puts the protocol into the media
// and the archive and says so; the media is then transmitted and is refused.
TEST(TransmitirCli, MortoDuranteATransmissaoNaoPerdeOProtocolo) {
    const Demo d;
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(d.pasta, d.vex));
    const QString libera = d.raiz.path() + QStringLiteral("/libera");
    ASSERT_NO_FATAL_FAILURE(InstalaTransmissorRoteirizado(
        d.vex, QStringLiteral("while [ ! -e '%1' ]; do sleep 0.05; done").arg(libera)));
    const QString registro = d.pasta + QStringLiteral("/EntregaVEXQOR.txt");

    QProcess cli;
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(DIR_BIN "/brenvo-cli"),
              d.base + QStringList{QStringLiteral("transmitir"), kMidiaDemoP1});
    // Written down before the transmitter starts, its process added once it runs.
    ASSERT_TRUE(Espera([&] {
        QFile f(registro);
        const QByteArray texto = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        return texto.contains("transmissor=") && !texto.contains("transmissor=0\r");
    }));
    ::kill(pid_t(cli.processId()), SIGKILL);
    cli.waitForFinished();

    const Resultado denovo = d.Executa({QStringLiteral("transmitir"), kMidiaDemoP1});
    EXPECT_EQ(denovo.saida, 2);
    EXPECT_TRUE(denovo.saidaPadrao.contains(QStringLiteral("ainda está em andamento")))
        << denovo.saidaPadrao.toStdString();

    // The transmitter goes on and delivers.
    QFile(libera).open(QIODevice::WriteOnly);
    ASSERT_TRUE(Espera([&] {
        const std::optional<TProtocoloMidia> p = LeProtocoloMidia(Copia(d, kMidiaDemoP1));
        return p && !p->numero.isEmpty();
    }));
    const QString numero = LeProtocoloMidia(Copia(d, kMidiaDemoP1))->numero;
    EXPECT_EQ(NumeroNaMidia(d, kMidiaDemoP1), QString());

    Resultado lista;
    ASSERT_TRUE(Espera([&] {
        lista = d.Executa({QStringLiteral("midias")});
        return Demo::Linha(lista, kMidiaDemoP1).value(5) == QStringLiteral("Sim");
    })) << lista.saidaPadrao.toStdString()
        << lista.saidaErro.toStdString();
    EXPECT_EQ(lista.saida, 0);
    EXPECT_EQ(Demo::Linha(lista, kMidiaDemoP1).value(8), numero);
    EXPECT_TRUE(
        lista.saidaErro.contains(QStringLiteral("foi interrompida antes de o Brenvo ler os seus resultados")))
        << lista.saidaErro.toStdString();
    EXPECT_EQ(NumeroNaMidia(d, kMidiaDemoP1), numero);
    EXPECT_FALSE(QFile::exists(registro));
    const QList<QStringList> itens = d.Arquivo();
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0].value(4), numero);

    const Resultado outra = d.Executa({QStringLiteral("transmitir"), kMidiaDemoP1});
    EXPECT_EQ(outra.saida, 2);
    EXPECT_TRUE(outra.saidaPadrao.startsWith(QStringLiteral("Arquivo transmitido!")))
        << outra.saidaPadrao.toStdString();
}

// A full disk: a protocol that cannot be written into its media is told, the command says it could not
// be carried out and the media is not sent again; a media the list cannot read for want of room is not
// "not found"; once there is room, the next list puts the protocol into the media and the archive.
TEST(TransmitirCli, DiscoCheioNaoPerdeOProtocolo) {
    DiscoPequeno disco(24 * 1024 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    Demo d;
    d.pasta = disco.Caminho() + QStringLiteral("/demo");
    d.base = {QStringLiteral("--pasta"), d.pasta, QStringLiteral("--sim")};
    ASSERT_NO_FATAL_FAILURE(PreparaDemoComTransmissor(d.pasta, d.vex));
    // The transmitter delivers, then the disk fills up.
    ASSERT_NO_FATAL_FAILURE(InstalaTransmissorRoteirizado(
        d.vex, QString(),
        QStringLiteral("cat /dev/zero > '%1/.enchimento' 2>/dev/null").arg(disco.Caminho())));

    const Resultado r = d.Executa({QStringLiteral("transmitir"), kMidiaDemoP1});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaPadrao.contains(QStringLiteral("Não foi possível gravar o protocolo ")) &&
                r.saidaPadrao.contains(QStringLiteral("No space left on device")))
        << r.saidaPadrao.toStdString();
    EXPECT_EQ(Demo::Linha(r, kMidiaDemoP1).value(5), QStringLiteral("Sim"));
    const QString numero = LeProtocoloMidia(Copia(d, kMidiaDemoP1))->numero;
    EXPECT_FALSE(numero.isEmpty());
    EXPECT_EQ(NumeroNaMidia(d, kMidiaDemoP1), QString());

    // What the failed write gave back is taken again.
    disco.Enche();
    const Resultado semEspaco = d.Executa({QStringLiteral("transmitir"), kMidiaDemoP2});
    EXPECT_EQ(semEspaco.saida, 2);
    EXPECT_TRUE(
        semEspaco.saidaErro.contains(QStringLiteral("Não foi possível ler a mídia %1: ").arg(kMidiaDemoP2)))
        << semEspaco.saidaErro.toStdString();
    EXPECT_TRUE(semEspaco.saidaErro.contains(QStringLiteral("No space left on device")));

    disco.Esvazia();
    const Resultado lista = d.Executa({QStringLiteral("midias")});
    EXPECT_EQ(lista.saida, 0);
    EXPECT_EQ(Demo::Linha(lista, kMidiaDemoP1).value(8), numero);
    EXPECT_TRUE(lista.saidaErro.contains(QStringLiteral("Protocolos recuperados")))
        << lista.saidaErro.toStdString();
    EXPECT_EQ(NumeroNaMidia(d, kMidiaDemoP1), numero);
    ASSERT_EQ(d.Arquivo().size(), 1);
    EXPECT_EQ(d.Arquivo()[0].value(4), numero);
}

} // namespace
