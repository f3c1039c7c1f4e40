// The media viewer's window, offscreen, on a media written to the scratch copy.

#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "grade_dados.h"
#include "layout/carga_leiautes.h"
#include "sistema/configuracao.h"
#include "tfvisualizador.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Wraps the given mapaRecebimentos fragment in a whole arquivo document whose protocol fields
// data, hora and numero are empty, and encodes it as Latin-1 to match the ISO-8859-1 declaration;
// the nomeEnvio value is the name the viewer's label later shows.
QByteArray Midia(const QString& mapa) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho><protocolo><data/>"
               "<hora/><numero/></protocolo></cabecalho><dados><parametrosGerais><nomeEnvio>"
               "BRV_H_01_0623079040081_202402.xml</nomeEnvio><segmentoDescricao>01 - Brenvo"
               "</segmentoDescricao></parametrosGerais>%1</dados></arquivo>")
        .arg(mapa)
        .toLatin1();
}

// One producer with one invoice and two daily receipts, d05 and d06, with decimals written with a
// comma; these give the grid row counts the first test expects: 1 producer, 1 invoice, 2 receipts.
const QString kUmProdutor = QStringLiteral(
    "<mapaRecebimentos><produtor IE=\"0012345678901\"><dadosProdutor><nm_produtor>ANA</nm_produtor>"
    "</dadosProdutor><notasFiscais><nota><nr_nf>1</nr_nf><vr_icms>2,5</vr_icms></nota></notasFiscais>"
    "<movimentacaoDiaria><d05><dt_recebimento>05/02/2024</dt_recebimento><qt_litros>10,5</qt_litros>"
    "<cd_placa>ABC1234</cd_placa></d05><d06><dt_recebimento>06/02/2024</dt_recebimento>"
    "<qt_litros>7</qt_litros><cd_placa>ABC1234</cd_placa></d06></movimentacaoDiaria></produtor>"
    "</mapaRecebimentos>");

// Each test gets a fresh AmbienteTeste, and SetUp creates the directories and loads the layouts
// before any viewer is built.
class Visualizador : public ::testing::Test {
protected:
    AmbienteTeste a;
    void SetUp() override {
        CriaDiretorios(a.s());
        CarregaLeiautes(a.s());
    }
    // Always writes to TempoImpress.xml, overwriting what an earlier call left there, and returns
    // that path for CarregaDocumento.
    QString Copia(const QString& mapa) {
        a.Grava("TempoImpress.xml", Midia(mapa));
        return a.Caminho("TempoImpress.xml");
    }
};

} // namespace

TEST_F(Visualizador, AbreNasTresPaginasERecusaExclusoes) {
    gui::TfVisualizador w(a.s());
    // Loading only has to succeed here; every check on pages, texts and grids is made after show
    // and Ativa.
    ASSERT_TRUE(w.CarregaDocumento(Copia(kUmProdutor)));
    w.show();
    w.Ativa();
    // A normal media must raise no message; on failure the collected messages are printed, one per
    // line.
    EXPECT_TRUE(a.ui.Mensagens().isEmpty()) << a.ui.Mensagens().join('\n').toStdString();

    auto* paginas = w.findChild<QTabWidget*>("pgcFormatos");
    ASSERT_TRUE(paginas);
    // Page 0 holds the XML text, page 1 the listing and page 2 the sheets, and all three must be
    // visible for a media with movement.
    ASSERT_EQ(paginas->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(paginas->isTabVisible(i)) << i;
    EXPECT_EQ(paginas->tabText(2), "   Planilhas   ");
    // The listing is what the viewer shows first.
    EXPECT_EQ(paginas->currentIndex(), 1);
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>("mmXml")->toPlainText().contains("<mapaRecebimentos>"));
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>("mmTexto")->toPlainText().startsWith(
        QStringLiteral("VISUALIZAÇÃO PARA SIMPLES CONFERÊNCIA\nArquivo XML de origem")));
    EXPECT_EQ(w.findChild<QLabel*>("stArquivoSelecionado")->text(),
              QStringLiteral("Mídia selecionada: BRV_H_01_0623079040081_202402.xml"));
    EXPECT_TRUE(w.findChild<QPushButton*>("btnGerarProtocolo")->isVisible());
    for (const char* grade : {"GradeProdutores", "GradeNotasFiscais", "GradeRecebimentos"})
        ASSERT_TRUE(w.findChild<gui::GradeDados*>(grade)) << grade;
    // Row counts follow kUmProdutor: one producer element, one nota and the two receipt days.
    EXPECT_EQ(w.findChild<gui::GradeDados*>("GradeProdutores")->model()->rowCount(), 1);
    EXPECT_EQ(w.findChild<gui::GradeDados*>("GradeNotasFiscais")->model()->rowCount(), 1);
    EXPECT_EQ(w.findChild<gui::GradeDados*>("GradeRecebimentos")->model()->rowCount(), 2);

    // Entering "Planilhas" shows its first sheet; Delete on the receipts and Ctrl+Delete are refused.
    paginas->setCurrentIndex(2);
    // Switching the outer pages to Planilhas must leave its inner tab widget on its first sheet.
    EXPECT_EQ(w.findChild<QTabWidget*>("pgcPlanilhas")->currentIndex(), 0);
    auto* recebimentos = w.findChild<gui::GradeDados*>("GradeRecebimentos");
    w.findChild<QTabWidget*>("pgcPlanilhas")->setCurrentIndex(2);
    // Activating the window and focusing the grid makes QTest's key events reach the receipts grid
    // instead of another widget.
    w.activateWindow();
    recebimentos->setFocus();
    // Earlier messages are cleared so the comparison sees only the two refusals, plain Delete
    // first and then Ctrl+Delete.
    a.ui.Limpa();
    QTest::keyClick(recebimentos, Qt::Key_Delete);
    QTest::keyClick(recebimentos, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(a.ui.Mensagens(),
              (QStringList{"Exclusão não permitida por esse método!", "Ação não permitida neste contexto!"}));
    // Both refused deletions leave the two receipt rows in cdsDadosTempo.
    EXPECT_EQ(w.estado().cdsDadosTempo.QuantidadeRegistros(), 2);

    // accept must save CamposEstruturais to CONFIG; the default 0 passed to LeInteiro means a
    // value that was never saved reads 0, not kTitulosEstruturais, and the listing text is
    // emptied.
    w.estado().CamposEstruturais = kTitulosEstruturais;
    w.accept();
    EXPECT_EQ(a.s().CONFIG.LeInteiro(kSecaoParametros, "CamposEstruturais", 0), kTitulosEstruturais);
    EXPECT_TRUE(w.findChild<QPlainTextEdit*>("mmTexto")->toPlainText().isEmpty());
}

// A movimentacaoDiaria holding only the no-movement text raises one warning and leaves just the
// XML page visible and current.
TEST_F(Visualizador, SemMovimentoGeralSoNaPaginaXml) {
    gui::TfVisualizador w(a.s());
    ASSERT_TRUE(w.CarregaDocumento(
        Copia("<mapaRecebimentos><movimentacaoDiaria>SEM MOVIMENTACAO GERAL</movimentacaoDiaria>"
              "</mapaRecebimentos>")));
    w.show();
    w.Ativa();
    EXPECT_EQ(a.ui.Mensagens(),
              QStringList{"Transmissão de declaração como: SEM MOVIMENTO - GERAL\n\nClique OK "
                          "para acessar o XML correspondente."});
    auto* paginas = w.findChild<QTabWidget*>("pgcFormatos");
    EXPECT_EQ(paginas->currentIndex(), 0);
    EXPECT_TRUE(paginas->isTabVisible(0));
    EXPECT_FALSE(paginas->isTabVisible(1));
    EXPECT_FALSE(paginas->isTabVisible(2));
    // The window is closed before the same object is reused for the malformed load below.
    w.reject();

    // A file that is not XML is refused with the parser's own words, and nothing opens.
    a.Grava("TempoImpress.xml", "<arquivo>");
    a.ui.Limpa();
    EXPECT_FALSE(w.CarregaDocumento(a.Caminho("TempoImpress.xml")));
    EXPECT_EQ(a.ui.Mensagens().size(), 1);
}

// "Gerar protocolo" refuses a media not yet transmitted and shows a transmitted one in the print preview.
TEST_F(Visualizador, GerarProtocoloSoDeMidiaTransmitida) {
    // The refusal expected while the protocol's data, hora and numero are still empty.
    const QString kSemProtocolo = QStringLiteral(
        "Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo deve ser precedida da "
        "transmissão do arquivo à QOR/ZQ!");
    {
        // Built in an inner scope so this window is destroyed before the second one is made.
        gui::TfVisualizador w(a.s());
        ASSERT_TRUE(w.CarregaDocumento(Copia(kUmProdutor)));
        w.show();
        w.Ativa();
        a.ui.Limpa();
        QTest::mouseClick(w.findChild<QPushButton*>("btnGerarProtocolo"), Qt::LeftButton);
        EXPECT_EQ(a.ui.Mensagens(), QStringList{kSemProtocolo});
        w.reject();
    }

    QByteArray transmitida = Midia(kUmProdutor);
    // Filling the empty protocol fields is what makes the media count as transmitted.
    transmitida.replace("<data/><hora/><numero/>",
                        "<data>13/12/2026</data><hora>10:11:12</hora><numero>987654</numero>");
    a.Grava("TempoImpress.xml", transmitida);
    gui::TfVisualizador w(a.s());
    ASSERT_TRUE(w.CarregaDocumento(a.Caminho("TempoImpress.xml")));
    w.show();
    w.Ativa();
    a.ui.Limpa();
    bool previa = false;
    // Queued before the click: the preview opened by the click is modal, and its event loop runs
    // this timer, which records whether the active modal widget is a QPrintPreviewDialog and
    // closes it so mouseClick can return instead of blocking the test.
    QTimer::singleShot(0, [&] {
        auto* dialogo = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        previa = dialogo != nullptr;
        if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
    });
    QTest::mouseClick(w.findChild<QPushButton*>("btnGerarProtocolo"), Qt::LeftButton);
    EXPECT_TRUE(previa);
    EXPECT_TRUE(a.ui.Mensagens().isEmpty()) << a.ui.Mensagens().join('\n').toStdString();
    w.reject();
}

// Closed while the producers are read (the reading lets events through): the reading stops at the next
// producer and only then does the window let go of the document and the tables.
TEST_F(Visualizador, FechadoDuranteALeituraParaEFechaDepois) {
    // A second producer element with the wrapper tags stripped and a different IE, spliced in
    // before the closing tag so the media has two producers.
    const QString outro = QString(kUmProdutor)
                              .replace("<mapaRecebimentos>", "")
                              .replace("</mapaRecebimentos>", "")
                              .replace("0012345678901", "0098765432109");
    gui::TfVisualizador w(a.s());
    ASSERT_TRUE(w.CarregaDocumento(
        Copia(QString(kUmProdutor).replace("</mapaRecebimentos>", outro + "</mapaRecebimentos>"))));
    w.show();
    int lidos = 0;
    // Position 0 is skipped; the first nonzero position, 1, closes the window while reading is
    // still under way, and lidos counts every nonzero call.
    a.ui.aoProgresso = [&](qint64 posicao) {
        if (posicao == 0) return;
        ++lidos;
        if (posicao == 1) w.reject();
    };
    w.Ativa();
    // Cleared so no later progress report touches w.
    a.ui.aoProgresso = nullptr;
    // A single nonzero report shows that reading stopped before the second producer.
    EXPECT_EQ(lidos, 1);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.result(), QDialog::Rejected);
    // The table still holds the one producer read before the stop.
    EXPECT_EQ(w.estado().cdsProdutoresTempo.QuantidadeRegistros(), 1);
}
