// The page "Mídias geradas/transmitidas" driven through its widgets, offscreen, with the scripted user.

#include "ambiente_teste.h"
#include "base/compressao.h"
#include "data/tabela.h"
#include "grade_midias.h"
#include "identificadores_exemplo.h"
#include "modelo_tabela.h"
#include "sistema/configuracao.h"
#include "tfprincipal.h"
#include "tfvisualizador.h"
#include "transmission/entrega_midias.h"
#include "transmission/transmissor.h"
#include "util/digestos.h"
#include "util/formatos.h"
#include "util/texto.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The two media share this inscription and differ in the letter after BRV_ and in the month; the
// grid treats the H one as a homologation media.
const QString kIe = QStringLiteral("0623079040081");
const QString kProducao = QStringLiteral("BRV_P_01_0623079040081_202402.zib");
const QString kHomologacao = QStringLiteral("BRV_H_01_0623079040081_202401.zib");

// A minimal Latin-1 media XML with an empty protocol, the declarant, kIe and the given generation
// date.
QByteArray MidiaXml(const QString& geracao) {
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho>"
                          "<protocolo><data/><hora/><numero/></protocolo><verificador_integridade>ABC"
                          "</verificador_integridade></cabecalho><dados><dadosDeclarante>"
                          "<nm_declarante>LATICINIO SERRA</nm_declarante><cd_cnpj>11222333000181</cd_cnpj>"
                          "<cd_ie>%1</cd_ie></dadosDeclarante><parametrosGerais><quantidadeOperacoes>4"
                          "</quantidadeOperacoes><dataGeracaoXml>%2</dataGeracaoXml></parametrosGerais>"
                          "</dados></arquivo>")
        .arg(kIe, geracao)
        .toLatin1();
}

// Each test starts from an activated main window with one declarant and the network on.
class PaginaMidias : public ::testing::Test {
protected:
    void SetUp() override {
        a.Grava("Declarantes.txt", kUmDeclarante);
        a.s().ambiente.rede = true;
        w = std::make_unique<gui::TfPrincipal>(a.s());
        w->Ativa();
        // The month of the selected declarant counts as imported: the page opens without sending back to
        // the list.
        a.s().CONFIG.GravaTexto(kSecaoParametros, "ImportacaoAtual",
                                GeraMD5Texto(TrimDelphi(a.s().tela.LinhaDeclaranteSelecionada())));
        // Clears what the setup recorded, so each test sees only its own events.
        a.ui.Limpa();
    }
    // Writes the XML to fonte.xml, overwriting any earlier one, and compresses it into DirZIB
    // under the given name.
    void CriaMidia(const QString& nome, const QString& geracao) {
        a.Grava("fonte.xml", MidiaXml(geracao));
        Comprimir(a.Caminho("fonte.xml"), QDir(a.s().DirZIB).filePath(nome));
    }
    // Shows the media page (index 2), mirrors the state and finds the grid; the ASSERT only leaves
    // this helper.
    void MostraPagina() {
        w->findChild<QTabWidget*>("pgcPrincipal")->setCurrentIndex(2);
        w->EspelhaEstado();
        grade = w->findChild<gui::GradeMidias*>("GradeMidias");
        ASSERT_TRUE(grade);
    }
    // The grid cell of a media's field.
    QModelIndex Celula(const QString& arquivo, const QString& campo) {
        const Tabela& t = *grade->tabela();
        int linha = -1;
        for (int i = 0; i < t.QuantidadeRegistros(); ++i)
            if (t.TextoEm(i, "NM_ARQUIVO") == arquivo) linha = i;
        for (int c = 0; c < grade->model()->columnCount(); ++c)
            if (grade->model()->headerData(c, Qt::Horizontal, gui::ModeloTabela::PapelNomeCampo) == campo)
                return grade->model()->index(linha, c);
        return {};
    }
    void Clica(const QModelIndex& i) {
        // The cell is scrolled into view first, so that its rectangle's centre can be clicked.
        grade->scrollTo(i);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier, grade->visualRect(i).center());
    }
    QString Enviar(const QString& arquivo) {
        // Reads FL_ENVIAR from the table at that row: "S" when ticked, empty otherwise.
        return grade->tabela()->TextoEm(Celula(arquivo, "FL_ENVIAR").row(), "FL_ENVIAR");
    }

    AmbienteTeste a;
    EstadoMidias midias;
    std::unique_ptr<gui::TfPrincipal> w;
    gui::GradeMidias* grade = nullptr;
};

} // namespace

TEST_F(PaginaMidias, PastaVaziaMostraALegendaSemGrade) {
    MostraPagina();
    // With no media files, only the caption shows: the status group is hidden and the grid is
    // empty.
    EXPECT_EQ(w->findChild<QLabel*>("stLocalizacaoArquivosXML")->text(),
              "Não há mídias geradas nem transmitidas até o momento");
    EXPECT_TRUE(w->findChild<QGroupBox*>("gbStatusEnvios")->isHidden());
    EXPECT_EQ(grade->model()->rowCount(), 0);
}

TEST_F(PaginaMidias, ListaMidiasMarcaProducaoEExplicaHomologacao) {
    CriaMidia(kProducao, "01/03/2024 08:00:00");
    CriaMidia(kHomologacao, "01/02/2024 08:00:00");
    MostraPagina();
    EXPECT_EQ(grade->model()->rowCount(), 2);
    EXPECT_FALSE(w->findChild<QGroupBox*>("gbStatusEnvios")->isHidden());
    auto* lista = w->findChild<QListWidget*>("ListaInscricoes");
    // Both media share kIe, so the list holds one inscription.
    ASSERT_EQ(lista->count(), 1);
    EXPECT_EQ(lista->item(0)->text(), kIe);
    EXPECT_TRUE(w->findChild<QLabel*>("stLocalizacaoArquivosXML")
                    ->text()
                    .startsWith("Local de origem dos arquivos gerados: "));

    // Another column changes nothing; the tick column ticks and unticks a production media.
    Clica(Celula(kProducao, "NM_ARQUIVO"));
    EXPECT_EQ(Enviar(kProducao), "");
    Clica(Celula(kProducao, "FL_ENVIAR"));
    EXPECT_EQ(Enviar(kProducao), "S");
    // Ticking a media enables the send flag and button; unticking clears both, with no message.
    EXPECT_TRUE(a.s().tela.botaoEnviarMidiasHabilitado);
    EXPECT_TRUE(w->findChild<QPushButton*>("btEnviar")->isEnabled());
    Clica(Celula(kProducao, "FL_ENVIAR"));
    EXPECT_EQ(Enviar(kProducao), "");
    EXPECT_FALSE(a.s().tela.botaoEnviarMidiasHabilitado);
    EXPECT_FALSE(w->findChild<QPushButton*>("btEnviar")->isEnabled());
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());

    // A homologation media shows one message explaining its mode and stays unticked.
    Clica(Celula(kHomologacao, "FL_ENVIAR"));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("O arquivo selecionado foi gerado no modo <H>omologação"));
    EXPECT_EQ(Enviar(kHomologacao), "");
}

TEST_F(PaginaMidias, DuploCliqueMostraAMidiaNoVisualizadorEDesfazAMarca) {
    CriaMidia(kProducao, "01/03/2024 08:00:00");
    MostraPagina();
    const QModelIndex i = Celula(kProducao, "FL_ENVIAR");
    const QPoint p = grade->visualRect(i).center();
    // The first click ticks the media; after the double click the tick is gone again.
    QTest::mouseClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    // The viewer opens on the expanded copy; it is closed once it has loaded.
    QString xmlNoVisualizador;
    QTimer vigia;
    // The double click blocks in the viewer's modal loop, so this timer closes the viewer once it
    // has loaded a file, keeping its XML.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        auto* v = qobject_cast<gui::TfVisualizador*>(QApplication::activeModalWidget());
        if (!v || v->estado().stArquivoSelecionado.isEmpty()) return;
        xmlNoVisualizador = v->findChild<QPlainTextEdit*>("mmXml")->toPlainText();
        v->accept();
    });
    vigia.start(20);
    QTest::mouseDClick(grade->viewport(), Qt::LeftButton, Qt::NoModifier, p);
    vigia.stop();
    EXPECT_TRUE(xmlNoVisualizador.contains("<cd_ie>0623079040081</cd_ie>"));
    // No text window was shown, and the grid is enabled again after the viewer closes.
    EXPECT_TRUE(a.ui.Textos(Evento::MostraTexto).isEmpty());
    EXPECT_EQ(Enviar(kProducao), "");
    EXPECT_TRUE(grade->isEnabled());
}

// The developer's button follows its state and opens the file dialog; the transmitter's link goes to the
// browser and leaves its menu item enabled again.
TEST_F(PaginaMidias, DescomprimirDoDesenvolvedorELinkDoTransmissor) {
    MostraPagina();
    auto* botao = w->findChild<QPushButton*>("btDescomprimir");
    ASSERT_TRUE(botao);
    // The button stays hidden until the state flag is set and mirrored.
    EXPECT_TRUE(botao->isHidden());
    a.s().tela.botaoDescomprimirVisivel = true;
    w->EspelhaEstado();
    EXPECT_FALSE(botao->isHidden());
    // The dialog is cancelled; its recorded event holds DirZIB as the folder offered.
    a.ui.arquivos = {std::nullopt};
    QTest::mouseClick(botao, Qt::LeftButton);
    EXPECT_EQ(a.ui.Textos(Evento::Arquivo), QStringList{a.s().DirZIB});

    auto* link = w->findChild<QAction*>("acPaginaVexqor");
    ASSERT_TRUE(link);
    // Triggering the link records one address event and leaves the action enabled.
    link->trigger();
    EXPECT_EQ(a.ui.Textos(Evento::Endereco),
              QStringList{"https://www.qor.zq.gov.br/empresas/vexqor/index.html"});
    EXPECT_TRUE(link->isEnabled());
}

TEST_F(PaginaMidias, LocalVexqorGravaAPastaComBarraFinal) {
    // The folder holds an executable with owner read and execute rights; the queued text picks it
    // and the queued yes confirms, and it is stored with a trailing slash.
    const QString pasta = a.Caminho("Transmissor");
    a.Grava("Transmissor/VexQor.exe", "x");
    QFile(pasta + "/VexQor.exe").setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    a.ui.textos.push_back(pasta);
    a.ui.respostas.push_back(true);
    w->findChild<QAction*>("acLocalVexqor")->trigger();
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoPath, kChavePathVex), pasta + "/");
}

// The error button follows the transmitter's log of the day and offers the log again when clicked.
TEST_F(PaginaMidias, BotaoErroTransmissaoSegueOLogDoDia) {
    const QString pasta = a.Caminho("vex");
    auto* botao = w->findChild<QToolButton*>("sbErroTransmissao");
    ASSERT_TRUE(botao);
    MostraPagina();
    EXPECT_TRUE(botao->isHidden());

    // A log line dated today, with a no queued as the answer, makes AtualizaTransmissoes ask once
    // and show the error button.
    const QByteArray linha = FormataData(a.s().Parametros.Hoje.date()).toLatin1() + " Arquivo recusado\r\n";
    a.Grava("vex/LogExcecaoVEXQOR.txt", linha);
    a.ui.respostas = {false};
    AtualizaTransmissoes(a.s(), pasta);
    w->EspelhaEstado();
    EXPECT_FALSE(botao->isHidden());
    EXPECT_EQ(a.ui.Perguntas().size(), 1);

    // With the transmitter path set, clicking the button asks once and, answered yes, shows the
    // log line as text.
    a.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, pasta + "/");
    a.ui.Limpa();
    a.ui.respostas = {true};
    QTest::mouseClick(botao, Qt::LeftButton);
    ASSERT_EQ(a.ui.Perguntas().size(), 1);
    EXPECT_TRUE(a.ui.Perguntas()[0].startsWith("Detectado indício de erros"));
    EXPECT_EQ(a.ui.Textos(Evento::MostraTexto), QStringList{QString::fromLatin1(linha)});

    // A line with an old date hides the button again and asks nothing.
    a.Grava("vex/LogExcecaoVEXQOR.txt", "01/01/2001 Falha\r\n");
    a.ui.Limpa();
    AtualizaTransmissoes(a.s(), pasta);
    w->EspelhaEstado();
    EXPECT_TRUE(botao->isHidden());
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
}

TEST_F(PaginaMidias, MenuDaGradeFiltraAsMidiasPelaCelula) {
    CriaMidia(kProducao, "01/03/2024 08:00:00");
    CriaMidia(kHomologacao, "01/02/2024 08:00:00");
    MostraPagina();
    w->show();
    // Clicking the homologation name makes it the current cell; the filter takes its value,
    // confirmed by the queued text, leaving one row and the grid silvered.
    Clica(Celula(kHomologacao, "NM_ARQUIVO"));
    grade->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == grade; }));
    a.ui.textos.push_back(kHomologacao); // the proposed value, confirmed
    w->findChild<QAction*>("acFiltrar")->trigger();
    EXPECT_EQ(grade->model()->rowCount(), 1);
    EXPECT_EQ(grade->tabela()->Texto("NM_ARQUIVO"), kHomologacao);
    EXPECT_TRUE(grade->Prateada());
}
