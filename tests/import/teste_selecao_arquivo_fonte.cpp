/*
 * Checks how a source-data file is chosen: the naming rules for BRV_ files, the wildcard patterns
 * that list them, the dialog state kept by SelecaoArquivoFonte, and direct selection by path.
 * Dialog tests go through a Bancada with a fixed clock and declarant. They call Abre, the Altera
 * and Clica handlers, Confirma and Fecha in the order a user would, then read the resulting
 * estado, the messages the test UI collected, the CONFIG.ini positions and the stage log.
 * Confirmation fixes the period and the output names in Sistema; closing stores the list positions
 * and clears the listing.
 */
#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "base/estagios.h"
#include "base/versao.h"
#include "import/nome_arquivo_fonte.h"
#include "import/selecao_arquivo_fonte.h"
#include "util/codificacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIe = "0623079040081";
const QString kOutraIe = "1234567890179";
const QString kVer =
    "Ver tópico \"OBTENDO OS DADOS DAS OPERAÇÕES DE RECEBIMENTOS DIÁRIOS DE LEITE\" no Manual da aplicação.";

// Builds a name in the BRV_ layout. With a six-character year-month, the part before the extension
// is 4 + 1 + 4 + 13 + 1 + 6 = 29 characters, so the name is 33 with .xml or .txt and 34 with
// .xlsx.
QString Nome(const QString& letra, const QString& anoMes, const QString& ext, const QString& ie = kIe) {
    return "BRV_" + letra + "_01_" + ie + "_" + anoMes + ext;
}

// A workspace with one declarant, its source folder and the dialog's rules.
struct Bancada {
    // The default clock, 15/03/2024, makes 2024 the last year listed and February 2024 the
    // proposed period. primeiraPagina counts calls to MostraPrimeiraPagina, and CarregaLeiautes
    // returns catalogoCarrega, so a test can make confirmation fail when loading layouts. The
    // hooks capture this, so a Bancada must stay in place while sel lives.
    explicit Bancada(const QDateTime& agora = QDateTime(QDate(2024, 3, 15), QTime(10, 0)),
                     int modo = moModoOperacionalHomologacao)
        : a(agora) {
        CriaDiretorios(a.s());
        a.s().Declarante.CD_IE = kIe;
        a.s().Declarante.NM_DECLARANTE = "LATICINIO BOA VISTA";
        a.s().ModoOperacional = modo;
        GanchosSelecaoArquivoFonte g;
        g.MostraPrimeiraPagina = [this] { ++primeiraPagina; };
        g.CarregaLeiautes = [this] { return catalogoCarrega; };
        sel = std::make_unique<SelecaoArquivoFonte>(a.s(), g);
    }
    void Fonte(const QString& nome) { a.Grava("Arquivos_FonteDados/" + nome, "dados"); }
    // Replaces CONFIG.ini with the parameters section followed by the given lines, each ending in
    // CRLF.
    void Config(const QByteArray& linhas) { a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\n" + linhas); }
    QString Selecionado() const {
        const auto& e = sel->estado;
        // Gives an empty string when no entry is selected (index -1).
        return e.indiceArquivo >= 0 ? e.arquivos[e.indiceArquivo] : QString();
    }

    AmbienteTeste a;
    std::unique_ptr<SelecaoArquivoFonte> sel;
    int primeiraPagina = 0;
    bool catalogoCarrega = true;
};

} // namespace

TEST(NomeArquivoFonte, VerificacoesDaConfirmacao) {
    const QString tamanho =
        "Tamanho do nome do arquivo deve corresponder a 33 para xml/txt ou 34 caracteres para xlsx!\n";
    const QString anoFora = "Ano de referência da apuração deve estar entre 2022 e 2024\n";
    struct Caso {
        QString nome, letra, item, problema;
        int ano = 0, mes = 0;
    };
    // Each case gives the name, format letter, format item, expected problem text, and the year
    // and month the check still fills in; reference year 2024 allows 2022 to 2024. ano and mes are
    // reported even with a problem whenever their positions parse. Month 13 leaves ano 2024 and
    // mes 0, and a letter O in the year leaves ano 0 and mes 1.
    const Caso casos[] = {
        {Nome("H", "202401", ".xml"), "H", ".XML", "", 2024, 1},   // 33 characters
        {Nome("H", "202402", ".xlsx"), "H", ".XLSX", "", 2024, 2}, // 34
        {Nome("H", "2024021", ".xlsx"), "H", ".XLSX", tamanho},    // 35
        {Nome("h", "202403", ".txt").toLower(), "H", ".TXT", "", 2024, 3},
        {Nome("P", "202401", ".xml"), "H", ".XML", MensagemModoDifere("P") + "\n"},
        {Nome("H", "202401", ".xml"), "P", ".XML", MensagemModoDifere("H") + "\n"},
        // At confirmation the mode and format come before the structure.
        {Nome("P", "2024011", ".xml"), "H", ".XML", MensagemModoDifere("P") + "\n"},
        {Nome("H", "202401", ".xml"), "H", ".XLSX",
         "A extensão do arquivo selecionado (.XML) difere do padrão selecionado na caixa \"Opções de "
         "Formato\" .XLSX\n"},
        {Nome("H", "202401", ".xml", "0623079040082"), "H", ".XML",
         "Inscrição estadual do Declarante no arquivo inválida!\n"},
        {"BRX_H_01_" + kIe + "_202401.xml", "H", ".XML",
         "4 primeiros caracteres do nome do arquivo deve corresponder ao prefixo \"BRV_\"!\n"},
        {Nome("H", "202413", ".xml"), "H", ".XML",
         "Posição referente ao mês não encontrada no nome do arquivo!\n", 2024},
        {Nome("H", "2024AB", ".xml"), "H", ".XML", "Posição referente ao mês inválida!\n", 2024},
        {Nome("H", "2O2401", ".xml"), "H", ".XML", "Posição referente ao ano inválida!\n", 0, 1},
        {Nome("H", "2O2413", ".xml"), "H", ".XML",
         "Posição referente ao mês não encontrada no nome do arquivo!\n"},
        {Nome("H", "202112", ".xml"), "H", ".XML", anoFora, 0, 12},
        {Nome("H", "202501", ".xml"), "H", ".XML", anoFora, 0, 1},
        {Nome("H", "202306", ".xml"), "H", ".XML", "", 2023, 6},
        {Nome("P", "202306", ".xml"), "P", ".XML",
         "Referências de arquivos em modo Produção devem ser considerados somente a partir de 07/2023.\n", 0,
         6},
        {Nome("P", "202307", ".xml"), "P", ".XML", "", 2023, 7},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.letra + " " + c.item + " " + c.nome).toStdString());
        const VerificacaoNomeFonte v = VerificaNomeFonteNaConfirmacao(c.nome, c.letra, c.item, 2024);
        EXPECT_EQ(v.problema, c.problema);
        EXPECT_EQ(v.ano, c.ano);
        EXPECT_EQ(v.mes, c.mes);
    }
}

TEST(NomeArquivoFonte, PadroesDaListagem) {
    AmbienteTeste a;
    CriaDiretorios(a.s());
    // Only the first three names fit the year pattern. The .xlsx, 202312, .bak, extensionless,
    // production and other-IE names each differ somewhere. A directory with a matching name is
    // created to show that only files are listed.
    for (const QString& n :
         {Nome("H", "202401", ".xml"), Nome("H", "202402", ".xml"), Nome("H", "202403", ".xml").toLower(),
          Nome("H", "202401", ".xlsx"), Nome("H", "202312", ".xml"), Nome("H", "202401", ".xml.bak"),
          "BRV_H_01_" + kIe, Nome("P", "202401", ".xml"), Nome("H", "202401", ".xml", kOutraIe)})
        a.Grava("Arquivos_FonteDados/" + n, "x");
    QDir().mkpath(
        a.Caminho("Arquivos_FonteDados/" + Nome("H", "202404", ".xml"))); // a folder is never listed

    const auto nomes = [&](const QString& padrao) {
        QStringList r;
        for (const QString& c : RetornaArquivosDoFiltro(a.s().DirFonteDados, padrao)) {
            EXPECT_TRUE(c.startsWith(a.s().DirFonteDados + "/"));
            r << QFileInfo(c).fileName();
        }
        return r;
    };

    // With false, the pattern keeps the chosen year, puts two wildcard characters for the month
    // and lowercases the extension. Matching ignores case, since the lowercased name is listed.
    const QString doAno = RetornaPadraoArquivosFonte("H", kIe, false, "2024", ".XML");
    EXPECT_EQ(doAno, "BRV_H_01_" + kIe + "_2024??.xml");
    EXPECT_EQ(nomes(doAno), (QStringList{Nome("H", "202401", ".xml"), Nome("H", "202402", ".xml"),
                                         Nome("H", "202403", ".xml").toLower()}));

    // With true, the pattern drops year and extension, so the extensionless and .bak names are
    // listed too. Results come in case-sensitive name order, which puts the lowercased name last.
    const QString todos = RetornaPadraoArquivosFonte("H", kIe, true, "2024", ".XML");
    EXPECT_EQ(todos, "BRV_H_01_" + kIe + "*.*");
    EXPECT_EQ(nomes(todos),
              (QStringList{"BRV_H_01_" + kIe, Nome("H", "202312", ".xml"), Nome("H", "202401", ".xlsx"),
                           Nome("H", "202401", ".xml"), Nome("H", "202401", ".xml.bak"),
                           Nome("H", "202402", ".xml"), Nome("H", "202403", ".xml").toLower()}));
    // A missing folder yields an empty list rather than an error.
    EXPECT_TRUE(RetornaArquivosDoFiltro(a.Caminho("nao_existe"), todos).isEmpty());
}

TEST(SelecaoArquivoFonte, AberturaPropoeOMesAnteriorOuOGravado) {
    struct Caso {
        QDateTime agora;
        QByteArray config;
        int formato;
        QString ano;
        int mes;
    };
    // Month indices are 0-based and the year list starts at 2022. With nothing stored, the
    // previous month is proposed: 15/03/2025 gives index 1 (February) of 2025, and 10/01/2025
    // gives index 11 (December) of 2024. Stored Tipo, Ano and Mes are list positions, so Ano=1 is
    // 2023. In the last case, Tipo=7 becomes format 2 and Mes=15 becomes 11, while Ano=9 selects
    // no year.
    const Caso casos[] = {
        {QDateTime(QDate(2025, 3, 15), QTime(9, 0)), "", 0, "2025", 1},
        {QDateTime(QDate(2025, 1, 10), QTime(9, 0)), "", 0, "2024", 11},
        {QDateTime(QDate(2025, 3, 15), QTime(9, 0)), "Tipo=2\r\nAno=1\r\nMes=4\r\n", 2, "2023", 4},
        // A stored year beyond the list selects none; a month beyond the group its last item.
        {QDateTime(QDate(2025, 3, 15), QTime(9, 0)), "Tipo=7\r\nAno=9\r\nMes=15\r\n", 2, "", 11},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.agora.toString().toStdString() + " " + c.config.toStdString());
        Bancada b(c.agora);
        b.Config(c.config);
        b.sel->Abre();
        const auto& e = b.sel->estado;
        EXPECT_EQ(e.itensAno.first(), "2022");
        EXPECT_EQ(e.itensAno.last(), QString::number(c.agora.date().year()));
        EXPECT_EQ(e.indiceFormato, c.formato);
        EXPECT_EQ(e.TextoAno(), c.ano);
        EXPECT_EQ(e.indiceMes, c.mes);
        EXPECT_TRUE(e.armado);
    }

    Bancada b(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    b.Config("Ano=9\r\n");
    b.sel->Abre();
    EXPECT_EQ(b.sel->estado.caption,
              VersaoAtual() + " - ß - Seleção de Arquivo-Fonte - Parâmetros modo Homologação");
    // With no year selected, the period cannot be computed. The result is one message, an error
    // period text, confirmation disabled and an invalid start date.
    const TPeriodo p = RetornaPeriodoCorrente(b.a.s(), b.sel->estado, 0);
    EXPECT_EQ(b.a.ui.Mensagens(), QStringList{"Erro ao identificar o valor na caixa <Ano>"});
    EXPECT_EQ(b.sel->estado.stPeriodo, "Período indeterminado (erro)");
    EXPECT_FALSE(b.sel->estado.confirmarHabilitado);
    EXPECT_FALSE(p.IniMes.isValid());

    // Closing stores the list positions.
    b.sel->AlteraAno(0);
    b.sel->AlteraMes(6);
    b.sel->AlteraFormato(1);
    b.sel->Fecha();
    EXPECT_EQ(b.a.s().CONFIG.LeInteiro(kSecaoParametros, "Tipo", -1), 1);
    EXPECT_EQ(b.a.s().CONFIG.LeInteiro(kSecaoParametros, "Ano", -1), 0);
    EXPECT_EQ(b.a.s().CONFIG.LeInteiro(kSecaoParametros, "Mes", -1), 6);
}

TEST(SelecaoArquivoFonte, ArquivoEsperadoAusenteEPresente) {
    Bancada b; // 15/03/2024: February 2024 is proposed
    b.Config("Tipo=1\r\n");
    b.sel->Abre();
    const auto& e = b.sel->estado;
    EXPECT_FALSE(e.listaVisivel);
    EXPECT_TRUE(e.MensagemVisivel());
    EXPECT_EQ(e.status, "Arquivos não localizados");
    // The message is a list of lines with blank separators. It names the expected file built from
    // the IE, year and month, and kVer closes it.
    EXPECT_EQ(e.mensagem,
              (QStringList{
                  "",
                  "Arquivo-fonte <" + Nome("H", "202402", ".xml") +
                      "> não disponibilizado para os parâmetros de Formato, Ano e Mês, selecionados!",
                  "",
                  "Disponibilize, na pasta-raiz da aplicação \"..\\Arquivos_FonteDados\" o arquivo indicado "
                  "acima para o tipo selecionado (.XML)",
                  "", kVer}));
    EXPECT_FALSE(e.confirmarHabilitado);
    EXPECT_EQ(e.banner, "062307904-0081 LATICINIO BOA VISTA");

    // Another month of the year is listed but not chosen for the user.
    b.Fonte(Nome("H", "202401", ".xml"));
    // Setting the format again rebuilds the list, which now shows the January file. It is not the
    // expected February name, so nothing is selected and the status asks the user to pick one.
    b.sel->AlteraFormato(1);
    EXPECT_TRUE(e.listaVisivel);
    EXPECT_FALSE(e.MensagemVisivel());
    EXPECT_EQ(e.indiceArquivo, -1);
    EXPECT_EQ(b.a.ui.UltimoStatus(),
              "Selecione um arquivo da lista e clique em <Confirmar> ou revise os parâmetros do filtro");

    // The expected file is matched without regard to case.
    b.Fonte(Nome("H", "202402", ".xml").toLower());
    // Setting the month to February rebuilds the list, and the expected name matches the
    // lowercased file.
    b.sel->AlteraMes(1);
    EXPECT_EQ(b.Selecionado(), Nome("H", "202402", ".xml").toLower());
    EXPECT_TRUE(e.confirmarHabilitado);
    EXPECT_EQ(e.TipoArquivoDeOrigemDosDadosSelecionado, ".xml");
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());
}

TEST(SelecaoArquivoFonte, CliquesNaListaComTodosOsArquivos) {
    Bancada b;
    b.Config("Tipo=1\r\n");
    const QString curto = "BRV_H_01_" + kIe + "_2024.csv";
    // Five files: the expected February one, a December 2023 one, an .xlsx, one with month 13 and
    // a short .csv. Abre selects the expected name before the all-files box is ticked.
    for (const QString& n : {Nome("H", "202402", ".xml"), Nome("H", "202312", ".xml"),
                             Nome("H", "202401", ".xlsx"), Nome("H", "202413", ".xml"), curto})
        b.Fonte(n);
    b.sel->Abre();
    auto& e = b.sel->estado;
    ASSERT_EQ(b.Selecionado(), Nome("H", "202402", ".xml"));
    b.sel->AlteraTodosArquivos(true);
    ASSERT_EQ(e.arquivos.size(), 5);
    // clica passes the name's index in the current listing, so it must run while the list holds
    // that name.
    const auto clica = [&](const QString& nome) { b.sel->ClicaArquivo(e.arquivos.indexOf(nome)); };

    // A file of another year and month moves the selectors to it.
    clica(Nome("H", "202312", ".xml"));
    EXPECT_EQ(e.TextoAno(), "2023");
    EXPECT_EQ(e.indiceMes, 11);
    EXPECT_EQ(b.Selecionado(), Nome("H", "202312", ".xml"));
    EXPECT_TRUE(e.confirmarHabilitado);
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());

    // Another format: told at once, but only refused at confirmation.
    clica(Nome("H", "202401", ".xlsx"));
    EXPECT_EQ(
        b.a.ui.Mensagens(),
        QStringList{
            "A extensão do arquivo selecionado (.XLSX) difere do padrão selecionado na caixa \"Opções de "
            "Formato\" .XML"});
    // The click accepted the .xlsx, yet Confirma refuses on format and repeats the text followed
    // by kVer.
    EXPECT_FALSE(b.sel->Confirma());
    EXPECT_EQ(b.a.ui.Mensagens().last(),
              "A extensão do arquivo selecionado (.XLSX) difere do padrão selecionado na "
              "caixa \"Opções de Formato\" .XML\n\n" +
                  kVer);
    // Clears the collected messages so the next checks see only new ones.
    b.a.ui.Limpa();

    // A bad name right after a selected entry is refused without a message...
    clica(Nome("H", "202413", ".xml"));
    // The month-13 name fails the checks. Because an entry was selected before the click, the
    // selection is dropped without a message, confirmation is disabled and the first-page hook
    // runs once.
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());
    EXPECT_EQ(e.indiceArquivo, -1);
    EXPECT_FALSE(e.confirmarHabilitado);
    EXPECT_EQ(b.primeiraPagina, 1);
    // ...and with nothing selected before, the problems are shown, in the click's order.
    clica(curto);
    // With nothing selected, both problems of the short .csv name are shown in one message, and
    // the hook runs again, making two calls.
    EXPECT_EQ(
        b.a.ui.Mensagens(),
        QStringList{
            "Tamanho do nome do arquivo deve corresponder a 33 para xml/txt ou 34 caracteres para xlsx!\n"
            "Extensão do arquivo deve corresponder a um tipo .xlsx, .xml ou txt!\n\n\n" +
            kVer});
    EXPECT_EQ(e.indiceArquivo, -1);
    EXPECT_EQ(b.primeiraPagina, 2);
    EXPECT_FALSE(b.sel->Confirma());
    EXPECT_EQ(b.a.ui.Mensagens().last(),
              "Selecione o arquivo-fonte disponibilizado para o Declarante selecionado!\n" + kVer);

    // Choosing a year unticks the all-files box.
    b.sel->AlteraAno(2);
    EXPECT_FALSE(e.todosArquivos);
    EXPECT_EQ(e.arquivos, (QStringList{Nome("H", "202402", ".xml"), Nome("H", "202413", ".xml")}));
}

TEST(SelecaoArquivoFonte, ConfirmacaoFixaPeriodoNomesEEstagios) {
    Bancada b;
    b.Config("Tipo=1\r\n");
    b.Fonte(Nome("H", "202402", ".xml"));
    Sistema& s = b.a.s();
    b.sel->Abre();
    // Abre already selected the expected February file, so Confirma succeeds without a click.
    ASSERT_TRUE(b.sel->Confirma());
    const auto& e = b.sel->estado;
    const QString caminho = s.DirCorrente + "Arquivos_FonteDados/" + Nome("H", "202402", ".xml");
    EXPECT_EQ(e.ArquivoDeOrigemDosDadosSelecionado, caminho);
    EXPECT_EQ(e.TipoArquivoDeOrigemDosDadosSelecionado, ".xml");
    EXPECT_EQ(s.Periodo.dsAnoMes, "202402");
    EXPECT_EQ(s.Periodo.dsExtensaoFonte, ".xml");
    // Confirming February 2024 gives the period 01/02 to 29/02 and FimMesSubsequente 29/03/2024.
    // The load-table name is the source name with _Carga.xml in place of the extension, under
    // DirArquivosSalvos.
    EXPECT_EQ(s.Periodo.FimMesSubsequente, QDate(2024, 3, 29));
    EXPECT_EQ(e.stPeriodo, "Período selecionado: 01/02/2024 a 29/02/2024");
    EXPECT_EQ(s.Parametros.TabelasCarga_xml, s.DirArquivosSalvos + "/" + Nome("H", "202402", "_Carga.xml"));
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());

    b.sel->Fecha();
    EXPECT_TRUE(e.arquivos.isEmpty());
    EXPECT_EQ(s.CONFIG.LeInteiro(kSecaoParametros, "Ano", -1), 2);
    EXPECT_EQ(s.CONFIG.LeInteiro(kSecaoParametros, "Mes", -1), 1);
    const QString f = "fSelecionaArquivoFonte Processo - ";
    // Stage lines are written in order to Estágios-Processo.txt in Windows-1252, with CRLF after
    // each line including the last; stage 07-B carries the chosen path.
    const QStringList linhas{f + "01",   f + "02",   f + "03 ",  f + "04-A",
                             f + "04-B", f + "05-A", f + "05-B", f + "07-B " + caminho,
                             f + "09",   f + "09-A", f + "09-B", f + "10-A"};
    EXPECT_EQ(b.a.Le("Estágios-Processo.txt"), ParaWindows1252(linhas.join("\r\n") + "\r\n"));

    // Once closed, a recomputation keeps the names fixed at confirmation.
    const QString antes = s.Parametros.TabelasCarga_xml;
    s.ModoOperacional = moModoOperacionalProducao;
    GeraNomesDestinoXml(s, b.sel->estado, kIe, kFormPrincipal);
    EXPECT_EQ(s.Parametros.TabelasCarga_xml, antes);
}

TEST(SelecaoArquivoFonte, ConfirmacaoRecusada) {
    // Production before 07/2023 is refused at confirmation; the same month in test mode is not.
    for (const int modo : {moModoOperacionalProducao, moModoOperacionalHomologacao}) {
        Bancada b(QDateTime(QDate(2024, 3, 15), QTime(10, 0)), modo);
        // Ano=1 and Mes=5 are 2023 and June. The file name uses the bench's own mode letter, so
        // only the period rule differs between the two modes.
        b.Config("Tipo=1\r\nAno=1\r\nMes=5\r\n");
        b.Fonte(Nome(b.a.s().LetraModo(), "202306", ".xml"));
        b.sel->Abre();
        ASSERT_EQ(b.Selecionado(), Nome(b.a.s().LetraModo(), "202306", ".xml"));
        if (modo == moModoOperacionalProducao) {
            EXPECT_FALSE(b.sel->Confirma());
            EXPECT_EQ(b.a.ui.Mensagens(),
                      QStringList{
                          "Referências de arquivos em modo Produção devem ser considerados somente a partir "
                          "de 07/2023.\n\n" +
                          kVer});
        } else {
            EXPECT_TRUE(b.sel->Confirma());
            EXPECT_EQ(b.a.s().Periodo.dsPeriodo, "01/06/2023 a 30/06/2023");
        }
    }

    Bancada b;
    b.Config("Tipo=1\r\n");
    b.sel->Abre();
    // With no file present, confirmation refuses with the no-files message.
    EXPECT_FALSE(b.sel->Confirma());
    EXPECT_EQ(b.a.ui.Mensagens().last(), "Não há arquivos disponíveis para este Declarante\n" + kVer);

    b.Fonte(Nome("H", "202402", ".xml"));
    b.sel->AlteraMes(1);
    // The layouts hook now returns false, so confirmation fails with the table-structure message.
    b.catalogoCarrega = false;
    EXPECT_FALSE(b.sel->Confirma());
    EXPECT_EQ(b.a.ui.Mensagens().last(), "Não possível criar a estrutura da tabela de dados!");

    b.catalogoCarrega = true;
    // The file is deleted while still selected, and the existence check at confirmation catches
    // it.
    QFile::remove(b.a.Caminho("Arquivos_FonteDados/" + Nome("H", "202402", ".xml")));
    EXPECT_FALSE(b.sel->Confirma());
    EXPECT_EQ(b.a.ui.Mensagens().last(), "Arquivo selecionado não encontrado!");

    // Settings that cannot be written: numbered message, and the dialog still closes.
    QFile::remove(b.a.Caminho("CONFIG.ini"));
    // A directory named CONFIG.ini makes the settings write fail. Fecha reports message 15, still
    // logs stage 10-B and marks the dialog inactive.
    QDir().mkpath(b.a.Caminho("CONFIG.ini"));
    b.sel->Fecha();
    EXPECT_EQ(b.a.ui.Mensagens().last(), MensagemErroConfig("15"));
    EXPECT_EQ(b.a.s().slEstagios.last(), "fSelecionaArquivoFonte Processo - 10-B");
    EXPECT_FALSE(b.sel->estado.ativo);
}

TEST(SelecaoArquivoFonte, SelecaoDiretaPeloCaminho) {
    Bancada b;
    Sistema& s = b.a.s();
    const auto fonte = [&](const QString& nome) {
        b.a.Grava("entrada/" + nome, "dados");
        return b.a.Caminho("entrada/" + nome);
    };
    const QString outraIe = Nome("H", "202402", ".xml", kOutraIe);
    struct Caso {
        QString caminho, mensagem;
    };
    // Each refusal leaves the period untouched. The cases are a wrong extension, a production
    // letter in test mode, a year beyond 2024, another IE, and a path that does not exist. The
    // other-IE case gets the expected-file message for this declarant and February.
    const Caso recusas[] = {
        {fonte("BRV_H_01_" + kIe + "_202402.csv"),
         "Extensão do arquivo deve corresponder a um tipo .xlsx, .xml ou txt!\n\n" + kVer},
        {fonte(Nome("P", "202402", ".xml")), MensagemModoDifere("P") + "\n\n" + kVer},
        {fonte(Nome("H", "202502", ".xlsx")),
         "Ano de referência da apuração deve estar entre 2022 e 2024\n\n" + kVer},
        {fonte(outraIe), RetornaMensagemArquivoEsperado(Nome("H", "202402", ".xml"), ".XML").join("\n")},
        {b.a.Caminho(Nome("H", "202402", ".txt")), "Arquivo selecionado não encontrado!"},
    };
    for (const Caso& c : recusas) {
        SCOPED_TRACE(c.caminho.toStdString());
        const ResultadoSelecaoArquivoFonte r = SelecionaArquivoFonte(s, c.caminho);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.mensagem, c.mensagem);
    }
    EXPECT_TRUE(s.Periodo.dsAnoMes.isEmpty());

    // An all-lowercase name is accepted. The returned path is absolute and the type is the
    // lowercase extension. Arquivo_Xls under DirXLS uses the canonical name, with an uppercase H.
    // January 2024 gives FimMesSubsequente 29/02/2024.
    const QString caminho = fonte(Nome("h", "202401", ".XLSX").toLower());
    const ResultadoSelecaoArquivoFonte r = SelecionaArquivoFonte(s, caminho);
    ASSERT_TRUE(r.ok) << r.mensagem.toStdString();
    EXPECT_EQ(r.ArquivoDeOrigemDosDadosSelecionado, QFileInfo(caminho).absoluteFilePath());
    EXPECT_EQ(r.TipoArquivoDeOrigemDosDadosSelecionado, ".xlsx");
    EXPECT_EQ(s.Periodo.dsPeriodoDescricaoCombos, "Janeiro/2024");
    EXPECT_EQ(s.Periodo.FimMesSubsequente, QDate(2024, 2, 29));
    EXPECT_EQ(s.Parametros.Arquivo_Xls, s.DirXLS + "/" + Nome("H", "202401", ".xlsx"));
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());
}
