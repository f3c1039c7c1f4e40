// The main window's test-data tools: F2 masking of what it shows, the developer's items, the hidden
// layout tab.

#include "ambiente_teste.h"
#include "app/embaralhamento.h"
#include "tfprincipal.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(Mascara, F2MascaraCaixasDeCpfEMemosDaJanelaAbaDoLeiauteOculta) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
                               "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - "
                               "Brenvo|\r\n");
    a.s().ambiente.rede = true;
    gui::TfPrincipal janela(a.s());
    janela.Ativa();

    // The built-in layout copy sits on a fourth tab that is never shown.
    auto* paginas = janela.findChild<QTabWidget*>("pgcPrincipal");
    ASSERT_EQ(paginas->count(), 4);
    EXPECT_EQ(paginas->tabText(3), "LeiauteXmlContingencial");
    EXPECT_FALSE(paginas->isTabVisible(3));
    auto* leiaute = janela.findChild<QPlainTextEdit*>("mmLeiauteXmlContingencial");
    ASSERT_TRUE(leiaute);
    EXPECT_TRUE(leiaute->toPlainText().contains("<versao>1.00</versao>"));

    // The developer's item shows only to the developer account; a click on the tool bar hides it.
    auto* tempo = janela.findChild<QAction*>("acTempo");
    ASSERT_TRUE(tempo);
    EXPECT_FALSE(tempo->isVisible());
    a.s().tela.itemDesenvolvedorListaVisivel = true;
    janela.EspelhaEstado();
    EXPECT_TRUE(tempo->isVisible());
    QTest::mouseClick(janela.findChild<QToolBar*>("tbPrincipal"), Qt::LeftButton);
    janela.EspelhaEstado();
    EXPECT_FALSE(tempo->isVisible());

    // A CPF box and a memo of the window, as other pages hold them.
    auto* cpf = new QLineEdit("123.456.789-01", paginas->widget(0));
    cpf->setObjectName("edtCPFResponsavel");
    auto* memo =
        new QPlainTextEdit("Nome: PRIMEIRA\nLinha 2\nNome: FULANO DA SILVA\nSem gatilho", paginas->widget(0));
    memo->setReadOnly(true);
    const QString copia = leiaute->toPlainText();

    janela.show();
    janela.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&janela));
    auto* lista = janela.findChild<QListWidget*>("lbxDeclarantes");
    lista->setFocus();
    ASSERT_TRUE(lista->hasFocus());
    QTest::keyClick(lista, Qt::Key_F2);

    EXPECT_EQ(cpf->text(), MascaraTexto("123.456.789-01", ConjuntoMascara::Cpf));
    EXPECT_EQ(memo->toPlainText(), "Nome: PRIMEIRA\nLinha 2\nNome: FU?AN? D? S?LV?\nSem gatilho");
    EXPECT_TRUE(memo->isReadOnly());
    // Every memo of the window, the hidden one too; its first two lines never.
    EXPECT_EQ(leiaute->toPlainText().size(), copia.size());
    EXPECT_EQ(leiaute->toPlainText().section('\n', 0, 1), copia.section('\n', 0, 1));
    EXPECT_TRUE(leiaute->isReadOnly());
    EXPECT_FALSE(a.s().EmbaralhamentoExecutado);
}
