// The source-file dialog, the import road and the page "Preparação", driven through their widgets
// offscreen with the scripted user.

#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "grade_dados.h"
#include "tfprincipal.h"
#include "tfselecionaarquivofonte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIe = "0623079040081";
const QByteArray kUmDeclarante =
    "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
    "1|LATICINIO SERRA|11222333000181|0623079040081|a@b.com|0000000|01|01 - Brenvo|\r\n";
const QString kVer =
    "Ver tópico \"OBTENDO OS DADOS DAS OPERAÇÕES DE RECEBIMENTOS DIÁRIOS DE LEITE\" no Manual da aplicação.";

QString Nome(const QString& anoMes, const QString& ext) {
    return "BRV_H_01_" + kIe + "_" + anoMes + ext;
}

template <class T> T* Filho(QWidget& janela, const char* nome) {
    T* w = janela.findChild<T*>(QLatin1String(nome));
    EXPECT_TRUE(w) << nome;
    return w;
}

void ClicaItem(QListWidget* lista, const QString& texto) {
    const auto itens = lista->findItems(texto, Qt::MatchExactly);
    ASSERT_EQ(itens.size(), 1) << texto.toStdString();
    const QRect r = lista->visualItemRect(itens.first());
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
}

QStringList Itens(QListWidget* lista) {
    QStringList r;
    for (int i = 0; i < lista->count(); ++i)
        r << lista->item(i)->text();
    return r;
}

// A workspace with one declarant, its main window activated.
struct Janela {
    Janela() {
        a.Grava("Declarantes.txt", kUmDeclarante);
        a.s().ambiente.rede = true;
        principal = std::make_unique<gui::TfPrincipal>(a.s());
        principal->Ativa();
        a.ui.Limpa();
    }
    void Fonte(const QString& nome, const QByteArray& bytes = "x") {
        a.Grava("Arquivos_FonteDados/" + nome, bytes);
    }

    AmbienteTeste a; // 15/03/2024: the dialog proposes February 2024
    std::unique_ptr<gui::TfPrincipal> principal;
};

} // namespace

TEST(SelecionaArquivoFonte, JanelaEspelhaRegrasRecusaNomeErradoEConfirma) {
    Janela j;
    j.a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nTipo=1\r\n");
    j.Fonte(Nome("202401", ".xml"));
    j.Fonte("BRV_H_01_" + kIe + "_2024.csv");
    gui::TfSelecionaArquivoFonte& d = *j.principal->DialogoArquivoFonte();
    d.show();

    EXPECT_EQ(d.size(), QSize(900, 500));
    EXPECT_EQ(d.minimumSize(), d.maximumSize());
    EXPECT_EQ(d.windowTitle(), "1.0.0.1 - ß - Seleção de Arquivo-Fonte - Parâmetros modo Homologação");
    EXPECT_EQ(Filho<QLabel>(d, "lblBanner")->text(), "062307904-0081 LATICINIO SERRA");
    EXPECT_TRUE(Filho<QWidget>(d, "rgFormato")->findChildren<QAbstractButton*>()[1]->isChecked());
    EXPECT_EQ(Filho<QComboBox>(d, "cbAno")->currentText(), "2024");
    EXPECT_TRUE(Filho<QWidget>(d, "rgMes")->findChildren<QAbstractButton*>()[1]->isChecked());
    // February is missing: the red message stands where the list would.
    auto* lista = Filho<QListWidget>(d, "lbArquivosFontes");
    auto* mensagem = Filho<QLabel>(d, "lblMensagemArquivos");
    EXPECT_EQ(Filho<QStackedWidget>(d, "pilhaArquivos")->currentWidget(), lista);
    EXPECT_EQ(Itens(lista), QStringList{Nome("202401", ".xml")});
    auto* confirmar = Filho<QPushButton>(d, "btnConfirmar");
    EXPECT_FALSE(confirmar->isEnabled());

    Filho<QWidget>(d, "rgFormato")->findChildren<QAbstractButton*>()[2]->click();
    EXPECT_EQ(Filho<QStackedWidget>(d, "pilhaArquivos")->currentWidget(), mensagem);
    EXPECT_TRUE(mensagem->text().contains("Arquivo-fonte <" + Nome("202402", ".txt") +
                                          "> não disponibilizado para os parâmetros de Formato, Ano e Mês, "
                                          "selecionados!"));
    EXPECT_EQ(Filho<QLabel>(d, "stStatus")->text(), "Arquivos não localizados");
    Filho<QWidget>(d, "rgFormato")->findChildren<QAbstractButton*>()[1]->click();

    // Every file of the IE and mode; the badly named one is refused with its message.
    Filho<QCheckBox>(d, "cbTodosArquivos")->click();
    EXPECT_EQ(Itens(lista), (QStringList{"BRV_H_01_" + kIe + "_2024.csv", Nome("202401", ".xml")}));
    ClicaItem(lista, "BRV_H_01_" + kIe + "_2024.csv");
    EXPECT_EQ(
        j.a.ui.Mensagens(),
        QStringList{"Tamanho do nome do arquivo deve corresponder a 33 para xml/txt ou 34 caracteres para "
                    "xlsx!\nExtensão do arquivo deve corresponder a um tipo .xlsx, .xml ou txt!\n\n\n" +
                    kVer});
    EXPECT_FALSE(confirmar->isEnabled());
    EXPECT_TRUE(lista->selectedItems().isEmpty());
    EXPECT_TRUE(d.isVisible());

    // The January file: its month is selected and "Confirmar" closes with the period fixed.
    ClicaItem(lista, Nome("202401", ".xml"));
    EXPECT_TRUE(Filho<QWidget>(d, "rgMes")->findChildren<QAbstractButton*>()[0]->isChecked());
    ASSERT_TRUE(confirmar->isEnabled());
    EXPECT_EQ(lista->currentItem()->text(), Nome("202401", ".xml"));
    confirmar->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    const EstadoSelecaoArquivoFonte& e = d.Selecao().estado;
    EXPECT_EQ(e.ArquivoDeOrigemDosDadosSelecionado, j.a.s().DirFonteDados + "/" + Nome("202401", ".xml"));
    EXPECT_EQ(j.a.s().Periodo.dsAnoMes, "202401");
    EXPECT_EQ(j.a.s().tela.stPeriodo, "Período selecionado: 01/01/2024 a 31/01/2024");
    EXPECT_EQ(j.a.s().CONFIG.LeTexto(kSecaoParametros, "Mes"), "0");
    EXPECT_TRUE(Itens(lista).isEmpty());
    EXPECT_EQ(j.a.ui.Mensagens().size(), 1);
}

TEST(SelecionaArquivoFonte, CancelarFechaSemSelecaoEExecutaResponde) {
    Janela j;
    j.Fonte(Nome("202402", ".xlsx"));
    gui::TfSelecionaArquivoFonte& d = *j.principal->DialogoArquivoFonte();
    // Modal: the answer comes from inside its own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_EQ(QApplication::activeModalWidget(), &d);
        EXPECT_TRUE(Filho<QPushButton>(d, "btnConfirmar")->isEnabled());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EstadoSelecaoArquivoFonte e;
    EXPECT_FALSE(d.Executa(e));
    EXPECT_TRUE(e.ArquivoDeOrigemDosDadosSelecionado.isEmpty());
    EXPECT_FALSE(d.Selecao().estado.ativo);
    // The settings are written on every closing.
    EXPECT_EQ(j.a.s().CONFIG.LeTexto(kSecaoParametros, "Tipo"), "0");
    EXPECT_TRUE(QFileInfo::exists(j.a.Caminho("Estágios-Processo.txt")));

    QTimer::singleShot(0, [&] { Filho<QPushButton>(d, "btnConfirmar")->click(); });
    EXPECT_TRUE(d.Executa(e));
    EXPECT_TRUE(e.ArquivoDeOrigemDosDadosSelecionado.endsWith(Nome("202402", ".xlsx")));
}
