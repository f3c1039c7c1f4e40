// The media list: loading and refreshing the media table from the media folder, and ticking its rows.

#include "ambiente_teste.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "sistema/configuracao.h"
#include "transmission/abre_midia.h"
#include "transmission/lista_midias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Builds a media XML in Latin-1, to match its declared ISO-8859-1 encoding. With an empty number
// the protocol keeps its empty data, hora and numero elements, as an untransmitted media has;
// otherwise all three are filled, with the hour fixed at 10:11:12.
QByteArray MidiaXml(const QString& ie, const QString& numeroProtocolo,
                    const QString& dataProtocolo = QStringLiteral("20/02/2024")) {
    // `%1` takes the number and `%2` the date. The multi-argument `arg` fills both in one pass, so
    // a date holding a `%` is not substituted again.
    const QString protocolo = numeroProtocolo.isEmpty()
                                  ? QStringLiteral("<protocolo><data/><hora/><numero/></protocolo>")
                                  : QStringLiteral("<protocolo><data>%2</data><hora>10:11:12</hora>"
                                                   "<numero>%1</numero></protocolo>")
                                        .arg(numeroProtocolo, dataProtocolo);
    // The declarant name is 70 characters on purpose, so the tests can check that the load cuts it
    // to 60. The CNPJ, operation count (7) and generation date are the same in every media.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho>%1"
               "<verificador_integridade>ABC</verificador_integridade></cabecalho><dados>"
               "<dadosDeclarante><ambiente>MODO PRODUCAO</ambiente><nm_declarante>%2</nm_declarante>"
               "<cd_cnpj>11222333000181</cd_cnpj><cd_ie>%3</cd_ie></dadosDeclarante>"
               "<parametrosGerais><quantidadeOperacoes>7</quantidadeOperacoes>"
               "<dataGeracaoXml>01/02/2024 08:00:00</dataGeracaoXml></parametrosGerais></dados></arquivo>")
        .arg(protocolo, QString(70, QLatin1Char('N')), ie)
        .toLatin1();
}

// Each test gets a fresh environment. `t` is declared after `amb` so that it binds to the media
// table of this test's environment, and `midias` carries state from one `Carrega` to the next
// within a test.
class ListaMidias : public ::testing::Test {
protected:
    AmbienteTeste amb;
    EstadoMidias midias;
    Tabela& t = amb.s().dados->cdsArquivosTransmissiveis;

    // Creates the folders first, so that `DirZIB` exists before any `CriaMidia` compresses into
    // it.
    void SetUp() override { CriaDiretorios(amb.s()); }

    // A media in the media folder, compressed from `conteudo`.
    void CriaMidia(const QString& nome, const QByteArray& conteudo) {
        // Every call overwrites the same `fonte.xml`; only the compressed copy under the given
        // name remains distinct.
        const QString xml = amb.Caminho(QStringLiteral("fonte.xml"));
        QFile f(xml);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        f.close();
        Comprimir(xml, QDir(amb.s().DirZIB).filePath(nome));
    }
    // Passing the same `EstadoMidias` on every call is what lets a second load build on the first.
    void Carrega() { DescompactaArquivosZib(amb.s(), midias); }
    // With these options the lookup finds a row whatever the case of the name: the second-load
    // test finds "BRV_P_01_1_202401.zib" as "brv_p_01_1_202401.ZIB".
    bool VaiPara(const QString& nome) {
        return t.Localiza(QStringLiteral("NM_ARQUIVO"), {nome}, OpcoesLocaliza{true, false});
    }
};

// With no media at all, the table stays empty and the status line tells the user why.
TEST_F(ListaMidias, PastaVaziaDizQueNaoHaMidias) {
    Carrega();
    EXPECT_TRUE(t.Vazia());
    EXPECT_EQ(amb.s().tela.stLocalizacaoArquivosXML,
              QStringLiteral("Não há mídias geradas nem transmitidas até o momento"));
}

TEST_F(ListaMidias, SegundaCargaAcrescentaNovaEGuardaMarcas) {
    CriaMidia("BRV_P_01_1_202401.zib", MidiaXml("0000000000183", ""));
    CriaMidia("BRV_P_01_1_202402.zib", MidiaXml("0000000000183", ""));
    Carrega();
    ASSERT_EQ(t.QuantidadeRegistros(), 2);
    ASSERT_TRUE(VaiPara("brv_p_01_1_202401.ZIB"));
    // The name cut to 60, the header's values in the row.
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), QString(60, QLatin1Char('N')));
    // The cut is kept in the catalog too, not only in the row shown: 70 characters become 60 in
    // both.
    EXPECT_EQ(midias.CatalogoXmlMidia.NM_DECLARANTE.size(), 60);
    EXPECT_EQ(t.Inteiro("QT_OPERACOES"), 7);
    EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Não"));
    ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);

    // The third media carries protocol "123", so it arrives already transmitted. The first media's
    // tick must survive the reload.
    CriaMidia("BRV_P_01_1_202403.zib", MidiaXml("0000000000183", "123"));
    Carrega();
    ASSERT_EQ(t.QuantidadeRegistros(), 3);
    ASSERT_TRUE(VaiPara("BRV_P_01_1_202401.zib"));
    EXPECT_EQ(t.Texto("FL_ENVIAR"), QStringLiteral("S"));
    ASSERT_TRUE(VaiPara("BRV_P_01_1_202403.zib"));
    EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
    EXPECT_EQ(t.Texto("NR_PROTOCOLO"), QStringLiteral("123"));
    EXPECT_TRUE(amb.ui.Mensagens().isEmpty());
}

// All three contents say production and differ only in their names and protocols, so the
// homologation state of the first comes from its name.
TEST_F(ListaMidias, MarcacaoSegueOEstadoDaLinha) {
    CriaMidia("BRV_H_01_1_202401.zib", MidiaXml("0000000000183", ""));
    CriaMidia("BRV_P_01_1_202402.zib", MidiaXml("0000000000183", "9876"));
    CriaMidia("BRV_P_01_1_202403.zib", MidiaXml("0000000000183", ""));
    Carrega();

    ASSERT_TRUE(VaiPara("BRV_H_01_1_202401.zib"));
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Homologacao);
    ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
    ASSERT_EQ(amb.ui.Mensagens().size(), 1);
    EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith(
        "O arquivo selecionado foi gerado no modo <H>omologação cuja transmissão não é permitida aqui."));
    EXPECT_TRUE(t.Nulo("FL_ENVIAR"));

    amb.ui.Limpa();
    ASSERT_TRUE(VaiPara("BRV_P_01_1_202402.zib"));
    // A transmitted row refuses the tick and shows its protocol, date and hour instead. The send
    // button stays off because nothing is ticked.
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Transmitida);
    ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
    ASSERT_EQ(amb.ui.Mensagens().size(), 1);
    EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith("Arquivo transmitido!\n\nProtocolo: 9876\nData: 20/02/2024"))
        << amb.ui.Mensagens()[0].toStdString();
    EXPECT_TRUE(amb.ui.Mensagens()[0].contains("\nHora: 10:11:12\n\n"));
    EXPECT_TRUE(t.Nulo("FL_ENVIAR"));
    EXPECT_FALSE(amb.s().tela.botaoEnviarMidiasHabilitado);

    amb.ui.Limpa();
    ASSERT_TRUE(VaiPara("BRV_P_01_1_202403.zib"));
    // A click on any other column only selects the row, which changes the caption, and leaves
    // FL_ENVIAR null.
    ClicaCelulaMidia(amb.s(), "NM_ARQUIVO"); // another column ticks nothing
    EXPECT_TRUE(t.Nulo("FL_ENVIAR"));
    EXPECT_EQ(amb.s().tela.captionDeclaranteSelecionado, QStringLiteral("BRV_P_01_1_202403.zib"));
    ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Selecionada);
    EXPECT_TRUE(amb.s().tela.botaoEnviarMidiasHabilitado);
    // A second click on FL_ENVIAR unticks the row. The row goes back to Transmissivel, and with
    // nothing ticked the button is disabled again.
    ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
    EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Transmissivel);
    EXPECT_FALSE(amb.s().tela.botaoEnviarMidiasHabilitado);
    EXPECT_TRUE(amb.ui.Mensagens().isEmpty());
}

// The protocol number says a media was transmitted, whatever its date reads as; the date is shown as it
// came.
TEST_F(ListaMidias, NumeroDoProtocoloBastaParaTransmitida) {
    // The three dates are an impossible date, a valid one and none at all. All three must still
    // read as transmitted, with DT_PROTOCOLO shown exactly as written.
    for (const QString& data : {QStringLiteral("31/02/2024"), QStringLiteral("20/02/2024"), QString()}) {
        SCOPED_TRACE(data.toStdString());
        t.ZeraContadorAlteracoes();
        // Clears the recorded messages each pass, so the count of one below belongs to this date
        // alone.
        amb.ui.Limpa();
        // The same file name is rewritten each pass, so each load reads only this date's media.
        CriaMidia("BRV_P_01_1_202402.zib", MidiaXml("0000000000183", "9876", data));
        Carrega();
        ASSERT_TRUE(VaiPara("BRV_P_01_1_202402.zib"));
        EXPECT_EQ(RetornaEstadoMidia(t), EstadoMidia::Transmitida);
        EXPECT_EQ(t.Texto("FL_TRANSMITIDO"), QStringLiteral("Sim"));
        EXPECT_EQ(t.Texto("DT_PROTOCOLO"), data);
        ClicaCelulaMidia(amb.s(), "FL_ENVIAR");
        EXPECT_TRUE(t.Nulo("FL_ENVIAR"));
        ASSERT_EQ(amb.ui.Mensagens().size(), 1);
        EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith(
            "Arquivo transmitido!\n\nProtocolo: 9876\nData: " + data + "\nHora: 10:11:12\n"))
            << amb.ui.Mensagens()[0].toStdString();
    }
}

// Of the four files, one holds compressed text that is not XML and one is not compressed at all.
// Only the first of these is reported; the uncompressed one produces no message. Two media are
// readable, one for IE 183 and one for IE 264.
TEST_F(ListaMidias, MidiaDanificadaNaoImpedeAsOutras) {
    CriaMidia("BRV_P_01_1_202401.zib", MidiaXml("0000000000183", ""));
    CriaMidia("BRV_P_01_1_202402.zib", "isto nao e xml <");
    CriaMidia("BRV_P_01_2_202401.zib", MidiaXml("0000000000264", ""));
    amb.Grava("Arquivos_ZIB/BRV_P_01_1_202403.zib", "nem zlib");
    Carrega();
    // The load ends filtered on the first IE of the list, none being stored yet.
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    EXPECT_TRUE(amb.s().tela.botaoExibirTodosHabilitado);
    ASSERT_EQ(amb.ui.Mensagens().size(), 1);
    EXPECT_TRUE(amb.ui.Mensagens()[0].endsWith("\nArquivo: BRV_P_01_1_202402.zib"))
        << amb.ui.Mensagens()[0].toStdString();
    EXPECT_EQ(amb.s().tela.ListaInscricoes, QStringList({"0000000000183", "0000000000264"}));

    // The filter by IE, and "Exibir todos".
    ListaInscricoesClick(amb.s(), 1);
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    EXPECT_EQ(amb.s().CONFIG.LeTexto("KORMAD30_PARAMETROS", "IeDeclarante"), QStringLiteral("0000000000264"));
    ExibirTodos(amb.s());
    EXPECT_EQ(t.QuantidadeRegistros(), 2);
    EXPECT_FALSE(amb.s().tela.botaoExibirTodosHabilitado);
}

// The developer's "Descomprimir": the dialog starts in the folder last used (the media folder at first),
// the media is expanded beside itself as ".xml", the folder is kept; failures are told.
TEST_F(ListaMidias, DescomprimirExpandeAoLadoEGuardaAPasta) {
    const QString outra = amb.Caminho(QStringLiteral("outra"));
    ASSERT_TRUE(QDir().mkpath(outra));
    CriaMidia("BRV_P_01_1_202401.zib", MidiaXml("0000000000183", ""));
    // The media is moved out of the media folder, so the folder it is chosen from differs from the
    // one the dialog first opens in.
    ASSERT_TRUE(QFile::rename(QDir(amb.s().DirZIB).filePath("BRV_P_01_1_202401.zib"), outra + "/m.zib"));
    amb.Grava("outra/ruim.zib", "nem zlib");

    amb.ui.arquivos = {outra + "/m.zib"};
    DescomprimeArquivoEscolhido(amb.s());
    EXPECT_EQ(amb.ui.Textos(Evento::Arquivo), QStringList{amb.s().DirZIB});
    EXPECT_EQ(amb.Le("outra/m.xml"), MidiaXml("0000000000183", ""));
    EXPECT_EQ(amb.ui.Mensagens(), QStringList{"Descompressão OK"});
    EXPECT_EQ(amb.s().CONFIG.LeTexto(kSecaoParametros, "DirDescomp"), outra);

    amb.ui.Limpa();
    // The queued answers are a damaged file, then a cancelled dialog.
    amb.ui.arquivos = {outra + "/ruim.zib", std::nullopt};
    DescomprimeArquivoEscolhido(amb.s());
    DescomprimeArquivoEscolhido(amb.s()); // cancelled: nothing
    // Both dialogs open in `outra`, which the earlier success stored. A failed expansion leaves no
    // `.xml` behind.
    EXPECT_EQ(amb.ui.Textos(Evento::Arquivo), QStringList({outra, outra}));
    EXPECT_FALSE(QFile::exists(outra + "/ruim.xml"));
    EXPECT_EQ(amb.ui.Mensagens(), QStringList{"Erro ao descompactar o arquivo!"});

    // Replacing CONFIG.ini with a folder makes saving the folder fail. That error is reported, but
    // the expansion still runs and still reports success.
    QFile::remove(amb.Caminho("CONFIG.ini"));
    ASSERT_TRUE(QDir().mkpath(amb.Caminho("CONFIG.ini")));
    amb.ui.Limpa();
    amb.ui.arquivos = {outra + "/m.zib"};
    DescomprimeArquivoEscolhido(amb.s());
    EXPECT_EQ(amb.ui.Mensagens(), QStringList({MensagemErroConfig("9"), "Descompressão OK"}));
}

// One MiB of zeros compresses to very little, so only the ceiling on the expanded size can stop
// it. A ceiling of 102400 bytes throws and leaves no output file. A ceiling of exactly 1048576
// bytes succeeds, so output equal to the ceiling is allowed.
TEST(ExpansaoMidia, AcimaDoTetoERecusadaSemDeixarArquivo) {
    QTemporaryDir pasta;
    const QString xml = pasta.filePath("zeros.xml"), zib = pasta.filePath("zeros.zib"),
                  saida = pasta.filePath("saida.xml");
    QFile f(xml);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1 << 20, '\0'));
    f.close();
    Comprimir(xml, zib);
    EXPECT_THROW(Descomprimir(zib, saida, 100 * 1024), ErroCompressao);
    EXPECT_FALSE(QFileInfo::exists(saida));
    Descomprimir(zib, saida, 1 << 20);
    EXPECT_EQ(QFileInfo(saida).size(), 1 << 20);
}

} // namespace

namespace {

// The shell's failures have their texts; success and unknown codes give none.
TEST(ErroShellExecute, TextosDosCodigos) {
    // Each code is paired with the text expected for it. An empty text means the function must
    // return nothing for that code, as for 1, 33 and 42.
    const struct {
        int codigo;
        const char* texto;
    } casos[] = {
        {0, "The operating system is out of memory or resources.1"},
        {2, "The specified file was not found"},
        {16, "Attempt to load a second instance of an application with non-readonly data segments"},
        {kErroShellSemAssociacao, "There is no application associated with the given filename extension."},
        {32, "Windows 95 only: The specified dynamic-link library was not found."},
        {1, ""},
        {33, ""},
        {42, ""},
    };
    // The code is streamed with any failure, so a wrong case names itself.
    for (const auto& c : casos)
        EXPECT_EQ(RetornaErroShellExecute(c.codigo), QString::fromUtf8(c.texto)) << c.codigo;
}

} // namespace
