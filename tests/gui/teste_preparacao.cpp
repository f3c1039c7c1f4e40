// The source-file dialog, the import road and the page "Preparação", driven through their widgets
// offscreen with the scripted user.

#include "ambiente_teste.h"
#include "app/atualizacao.h"
#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "gerador_mes.h"
#include "grade_dados.h"
#include "grafico_barras.h"
#include "identificadores_exemplo.h"
#include "modelo_tabela.h"
#include "painel_conferencia.h"
#include "sistema/configuracao.h"
#include "tfprincipal.h"
#include "tfselecionaarquivofonte.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIe = "0623079040081";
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

// The format group's pop-up menu offers the example source files; one that cannot be had is told.
TEST(SelecionaArquivoFonte, MenuDoFormatoOfereceOsExemplos) {
    Janela j;
    j.a.s().CONFIG.GravaTexto(kSecaoRede, kChaveEnderecoSite, QStringLiteral("http://127.0.0.1:1"));
    gui::TfSelecionaArquivoFonte& d = *j.principal->DialogoArquivoFonte();
    const QList<QAction*> itens = Filho<QWidget>(d, "rgFormato")->actions();
    QStringList textos;
    for (QAction* a : itens)
        textos << a->text();
    EXPECT_EQ(textos, kItensExemplos);
    itens.back()->trigger();
    EXPECT_EQ(j.a.ui.Mensagens(), QStringList{"Funcionalidade suspensa!"});
}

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

namespace {

// A generated month of the declarant in the source folder: February 2024, the month the dialog
// proposes on 15/03/2024.
const int kProdutores = 3;
const int kRecebimentos = 4;

// A generated month of the registered declarant in 2024.
gerador::OpcoesMes MesDoDeclarante(int mes, int produtores) {
    gerador::OpcoesMes o;
    o.ie = kIe;
    o.cnpj = "11222333000181";
    o.email = "a@b.com";
    o.nome = "LATICINIO SERRA";
    o.ano = 2024;
    o.mes = mes;
    o.produtores = produtores;
    o.recebimentos = kRecebimentos;
    return o;
}

QString FonteDoMes(Janela& j) {
    const gerador::OpcoesMes o = MesDoDeclarante(2, kProdutores);
    const QString nome = Nome("202402", ".xml");
    j.a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nTipo=1\r\n");
    j.Fonte(nome, gerador::GeraMesXml(o));
    return nome;
}

// The import road as a user takes it: the dialog confirmed as it opens (the expected file is selected)
// and "Importações" answered Yes. dispara starts it: the button or a double click.
void Importa(Janela& j, const std::function<void()>& dispara) {
    j.a.ui.respostas.push_back(true);
    QTimer::singleShot(0, [&j] {
        auto* d = j.principal->DialogoArquivoFonte();
        ASSERT_EQ(QApplication::activeModalWidget(), d);
        Filho<QPushButton>(*d, "btnConfirmar")->click();
    });
    dispara();
}

void Mostra(Janela& j) {
    j.principal->show();
    // A closed dialog hands the focus back only where a window manager does it.
    j.principal->windowHandle()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == j.principal.get(); }));
}

} // namespace

// The month imported through "Importar" (dialog confirmed, "Importações" answered Yes), the main window
// active again as a window manager hands the focus back.
class PreparacaoImportada : public ::testing::Test {
protected:
    void SetUp() override {
        Mostra(j);
        nome = FonteDoMes(j);
        Importa(j, [&] { Filho<QToolButton>(w, "btnImportar")->click(); });
        Mostra(j);
        grade = Filho<gui::GradeDados>(w, "gradeDados");
        visualizacao = Filho<QWidget>(w, "rgTipoDadosSelecionados")->findChildren<QRadioButton*>();
        ASSERT_TRUE(grade);
        ASSERT_EQ(visualizacao.size(), 3);
    }
    // The first receipt's producer IE.
    QString PrimeiraIe() {
        Tabela& d = j.a.s().dados->cdsDados;
        d.Primeiro();
        return d.Texto("CD_PRODUTOR_IE");
    }

    Janela j;
    gui::TfPrincipal& w = *j.principal;
    QString nome;
    gui::GradeDados* grade = nullptr;
    QList<QRadioButton*> visualizacao;
};

TEST_F(PreparacaoImportada, ImportacaoPreencheAGradeDeProdutores) {
    EXPECT_EQ(j.a.ui.Perguntas().size(), 1);
    EXPECT_TRUE(j.a.ui.Perguntas()[0].contains("Aquivo selecionado: " + nome));
    EXPECT_TRUE(j.a.ui.Mensagens().isEmpty()) << j.a.ui.Mensagens().join("|").toStdString();
    EXPECT_EQ(Filho<QTabWidget>(w, "pgcPrincipal")->currentIndex(), 1);
    EXPECT_EQ(Filho<QLabel>(w, "stPeriodo")->text(), "Período selecionado: 01/02/2024 a 29/02/2024");
    EXPECT_EQ(Filho<QPushButton>(w, "btArquivoSelecionado")->text(), nome);
    EXPECT_TRUE(w.centralWidget()->isEnabled());
    EXPECT_TRUE(visualizacao[0]->isChecked());
    EXPECT_EQ(grade->tabela(), &j.a.s().dados->cdsProdutores);
    EXPECT_EQ(grade->model()->rowCount(), kProdutores);
}

// The view selector points the grid at each table.
TEST_F(PreparacaoImportada, VisualizacaoApontaAGradeParaCadaTabela) {
    const struct {
        int item;
        Tabela* tabela;
        int linhas;
    } vistas[] = {{2, &j.a.s().dados->cdsNotasFiscais, kProdutores},
                  {1, &j.a.s().dados->cdsDados, kProdutores * kRecebimentos}};
    for (const auto& v : vistas) {
        visualizacao[v.item]->click();
        EXPECT_EQ(grade->tabela(), v.tabela);
        EXPECT_EQ(grade->model()->rowCount(), v.linhas);
        EXPECT_EQ(Filho<QLabel>(w, "lblDicaPreparacao")->text(),
                  "Grade de dados de " + visualizacao[v.item]->text());
    }
}

// The search box filters the receipts by producer IE; Escape shows them all again.
TEST_F(PreparacaoImportada, PesquisaFiltraPorIeEEscapeMostraTodos) {
    visualizacao[1]->click();
    const QString ie = PrimeiraIe();
    auto* pesquisa = Filho<QLineEdit>(w, "edtPesquisa");
    pesquisa->setFocus();
    QTest::keyClicks(pesquisa, ie.right(6));
    EXPECT_EQ(grade->model()->rowCount(), kRecebimentos);
    QTest::keyClick(pesquisa, Qt::Key_Escape);
    EXPECT_EQ(grade->model()->rowCount(), kProdutores * kRecebimentos);
    EXPECT_EQ(pesquisa->text(), "");
}

// In the grid: Enter on the first column moves two columns; after the plate, the next row's column 4;
// Delete is refused and deletes nothing.
TEST_F(PreparacaoImportada, TeclasEnterEDeleteNaGrade) {
    visualizacao[1]->click();
    Tabela& d = j.a.s().dados->cdsDados;
    grade->setFocus();
    grade->SelecionaCelula(0, 0);
    QTest::keyClick(grade, Qt::Key_Return);
    EXPECT_EQ(grade->currentIndex().column(), 2);
    EXPECT_EQ(grade->currentIndex().row(), 0);
    int placa = -1;
    for (int c = 0; c < grade->model()->columnCount(); ++c)
        if (grade->model()->headerData(c, Qt::Horizontal, gui::ModeloTabela::PapelNomeCampo) == "CD_PLACA")
            placa = c;
    ASSERT_GT(placa, 0);
    grade->SelecionaCelula(0, placa - 1);
    QTest::keyClick(grade, Qt::Key_Return);
    // Column 4, or the last one of a narrower grid.
    EXPECT_EQ(grade->currentIndex(),
              grade->model()->index(1, std::min(4, grade->model()->columnCount() - 1)));
    EXPECT_EQ(d.Posicao(), 1);
    QTest::keyClick(grade, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(j.a.ui.Mensagens(), QStringList{"Exclusão não permitida com esse recurso!"});
    EXPECT_EQ(d.QuantidadeRegistros(), kProdutores * kRecebimentos);
}

// Pop-up menu: filter to the selected cell's value, the grid turns silver, the count shows the
// filtered rows; Escape undoes it.
TEST_F(PreparacaoImportada, MenuFiltraPelaCelulaContaEEscapeDesfaz) {
    visualizacao[1]->click();
    const QString ie = PrimeiraIe();
    auto* filtrar = w.findChild<QAction*>("acFiltrar");
    auto* desfazer = w.findChild<QAction*>("acDesfazerFiltro");
    ASSERT_TRUE(filtrar && desfazer);
    EXPECT_FALSE(desfazer->isEnabled());
    grade->setFocus();
    grade->SelecionaCelula(0, 0);
    j.a.ui.textos.push_back(ie);
    filtrar->trigger();
    EXPECT_EQ(grade->model()->rowCount(), kRecebimentos);
    EXPECT_TRUE(grade->Prateada());
    EXPECT_FALSE(filtrar->isEnabled());
    EXPECT_TRUE(desfazer->isEnabled());
    w.findChild<QAction*>("acContar")->trigger();
    EXPECT_EQ(j.a.ui.Mensagens().last(), QString("Quantidade atual de registros: %1").arg(kRecebimentos));
    QTest::keyClick(grade, Qt::Key_Escape);
    EXPECT_EQ(grade->model()->rowCount(), kProdutores * kRecebimentos);
    EXPECT_FALSE(grade->Prateada());
    EXPECT_TRUE(filtrar->isEnabled());
}

// Outside a grid the menu's items do nothing.
TEST_F(PreparacaoImportada, MenuForaDaGradeNaoFazNada) {
    visualizacao[1]->click();
    auto* filtrar = w.findChild<QAction*>("acFiltrar");
    ASSERT_TRUE(filtrar);
    Filho<QLineEdit>(w, "edtPesquisa")->setFocus();
    filtrar->trigger();
    EXPECT_EQ(grade->model()->rowCount(), kProdutores * kRecebimentos);
    EXPECT_TRUE(filtrar->isEnabled());
}

TEST(Preparacao, GerarMidiaComProdutorSemRecebimentosMostraRelatorioSemMidia) {
    Janela j;
    gui::TfPrincipal& w = *j.principal;
    Mostra(j);
    FonteDoMes(j);
    // A double click on the declarant line runs the same road as the button.
    auto* lista = Filho<QListWidget>(w, "lbxDeclarantes");
    Importa(j, [&] {
        const QPoint ponto = lista->visualItemRect(lista->item(0)).center();
        QTest::mouseClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
        QTest::mouseDClick(lista->viewport(), Qt::LeftButton, Qt::NoModifier, ponto);
    });
    ASSERT_EQ(j.a.s().dados->cdsProdutores.QuantidadeRegistros(), kProdutores);

    // One more producer, with neither receipts nor invoice.
    Tabela& p = j.a.s().dados->cdsProdutores;
    j.a.s().ConsiderarProcedimentoProdutores = false;
    p.Anexa();
    p.DefineTexto("CD_PRODUTOR_IE", gerador::CompletaIeZQ("00999999999"));
    p.DefineTexto("CD_PRODUTOR_CPF", gerador::CompletaCpf("123456789"));
    p.DefineTexto("NM_PRODUTOR", "PRODUTOR PARADO");
    p.Grava();
    j.a.s().ConsiderarProcedimentoProdutores = true;
    j.a.ui.Limpa();

    auto* gerar = Filho<QPushButton>(w, "sbGerarEnvio");
    j.a.ui.respostas.push_back(true); // the confirmation
    gerar->click();
    ASSERT_EQ(j.a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(j.a.ui.Mensagens()[0].startsWith("Não foi possível gerar a mídia para envio"));
    const QStringList relatorio = j.a.ui.Textos(Evento::MostraTexto);
    ASSERT_EQ(relatorio.size(), 1);
    EXPECT_TRUE(relatorio[0].contains("Detectados erros por falta de emissão de Notas Fiscais Globais"));
    EXPECT_FALSE(QFileInfo::exists(j.a.s().Parametros.Arquivo_Xml));
    EXPECT_TRUE(QDir(j.a.s().DirZIB).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w.centralWidget()->isEnabled());

    // Ticked, the producer is declared without movement: no confirmation, the media is written.
    j.a.ui.Limpa();
    Filho<QCheckBox>(w, "cbPermitirSemMovimento")->click();
    EXPECT_TRUE(j.a.s().tela.cbPermitirSemMovimento);
    gerar->click();
    EXPECT_TRUE(j.a.ui.Perguntas().isEmpty());
    EXPECT_TRUE(j.a.ui.Textos(Evento::MostraTexto).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(j.a.s().Parametros.Arquivo_Xml));
    EXPECT_EQ(QDir(j.a.s().DirZIB).entryList(QDir::Files).size(), 1);
}

// The tabs "Conferência" and "Gráficos": the check against January's load copy (one producer fewer) runs
// when the tab is shown and leaves February open; the charts show February's figures.
TEST_F(PreparacaoImportada, ConferenciaEGraficosDoMesImportado) {
    const QString janeiro = "Arquivos_Salvos/BRV_H_01_" + kIe + "_202401_Carga.xml";
    j.a.Grava(janeiro, gerador::GeraMesXml(MesDoDeclarante(1, kProdutores - 1)));

    auto* abas = Filho<QTabWidget>(w, "pgcMovimentacao");
    auto* painel = Filho<gui::PainelConferencia>(w, "tsConferencia");
    abas->setCurrentWidget(painel);
    const ResultadoConferencia& r = painel->resultado();
    EXPECT_EQ(QFileInfo(r.cargaAnterior).fileName(), QFileInfo(janeiro).fileName())
        << r.observacao.toStdString();
    EXPECT_TRUE(r.diferencas.isEmpty());
    ASSERT_EQ(r.avisos.filter("novo neste mês").size(), 1) << r.avisos.join("\n").toStdString();
    EXPECT_EQ(Filho<QListWidget>(w, "lstAvisos")->count(), r.avisos.size());
    EXPECT_TRUE(
        Filho<QLabel>(w, "lblResumoConferencia")->text().startsWith("Período 02/2024: 0 produtor(es)"));
    EXPECT_EQ(j.a.s().Periodo.IniMes, QDate(2024, 2, 1));
    EXPECT_EQ(j.a.s().dados->cdsDados.QuantidadeRegistros(), kProdutores * kRecebimentos);
    EXPECT_EQ(j.a.s().dados->cdsDeclarantes.QuantidadeRegistros(), 1);
    EXPECT_TRUE(j.a.ui.Mensagens().isEmpty()) << j.a.ui.Mensagens().join("|").toStdString();

    // A tolerance typed is kept for the next check.
    auto* variacao = Filho<QDoubleSpinBox>(w, "edtVariacaoMensal");
    variacao->setValue(12.5);
    Filho<QPushButton>(w, "btnConferir")->click();
    EXPECT_EQ(LeToleranciasConferencia(j.a.s()).variacaoMensal, 12.5);

    abas->setCurrentWidget(Filho<QWidget>(w, "tsGraficos"));
    double litros = 0;
    for (int i = 0; i < j.a.s().dados->cdsDados.QuantidadeRegistros(); ++i)
        litros += j.a.s().dados->cdsDados.ValorEm(i, "QT_LITROS").toDouble();
    const Grafico& dias = Filho<gui::GraficoBarras>(w, "graficoLitrosPorDia")->grafico();
    EXPECT_EQ(dias.titulo, "Litros recebidos por dia - 02/2024");
    ASSERT_EQ(dias.itens.size(), 29);
    double soma = 0;
    for (const ItemGrafico& i : dias.itens)
        soma += i.valor;
    EXPECT_NEAR(soma, litros, 0.001);
    const Grafico& maiores = Filho<gui::GraficoBarras>(w, "graficoMaioresProdutores")->grafico();
    ASSERT_EQ(maiores.itens.size(), kProdutores);
    EXPECT_GE(maiores.itens[0].valor, maiores.itens[1].valor);
    EXPECT_GE(maiores.itens[1].valor, maiores.itens[2].valor);
}
