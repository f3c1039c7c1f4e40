#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"
#include "planilhas_teste.h"

#include "base/periodo.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"
#include "import/planilha_xlsx.h"
#include "layout/carga_leiautes.h"
#include "media/dump_tabelas.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// An IE typed as a number (kIeA starts with a zero: so written it loses it).
Cel Numero(const QString& ie) {
    return Cel(ie.toLongLong());
}

// SHEET of the messages.
QString Folha(const QString& nome) {
    return (QStringLiteral("Planilha ") + nome).leftJustified(35, QLatin1Char('.'), true);
}

// A workbook of January 2022 that imports without a problem; each test changes what it is about.
struct Livro {
    FolhaTeste produtores{"Produtores",
                          {{"CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"},
                           {Numero(kIeA), kCpfA, "JOSÉ DA SILVA"},
                           {Numero(kIeB), kCpfB, "MARIA SOUZA"}}};
    FolhaTeste recebimentos{"Recebimentos",
                            {{"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"},
                             {Numero(kIeA), Cel::Dia(QDate(2022, 1, 3)), Cel(100.5), "ABC1234"},
                             {Numero(kIeA), Cel::Dia(QDate(2022, 1, 4)), Cel(110), "ABC1D23"},
                             {Numero(kIeB), Cel::Dia(QDate(2022, 1, 3)), Cel(50.25), "XYZ9876"}}};
    FolhaTeste notas{
        "Notas",
        {{"CD_PRODUTOR_IE", "DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE", "FL_RESPONSABILIDADE", "QT_LITROS",
          "VR_TOTAL_NF", "VR_MERCADORIA", "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"},
         {Numero(kIeA), Cel::Dia(QDate(2022, 1, 31)), Cel(1001), "1", kChave, "P", Cel(210.5), Cel(500.0),
          Cel(500.0), Cel(0), Cel(500.0), Cel(12.5), Cel(0), Cel(0)},
         {Numero(kIeB), Cel::Dia(QDate(2022, 1, 31)), Cel(1002), "1", kChave, "L", Cel(50.25), Cel(120.0),
          Cel(115.0), Cel(5.0), Cel(115.0), Cel(2.88), Cel(0), Cel(0)}}};
    std::vector<FolhaTeste> Folhas() const { return {produtores, recebimentos, notas}; }
};

struct Bancada {
    explicit Bancada(int modo = moModoOperacionalHomologacao) {
        EXPECT_TRUE(CarregaLeiautes(s()));
        s().Periodo = *RetornaPeriodo(2022, 1, ".xlsx");
        s().ModoOperacional = modo;
    }
    bool Importa(const std::vector<FolhaTeste>& folhas) {
        GravaPastaXlsx(a.Caminho("fonte.xlsx"), folhas);
        return ImportaTabelasDoXLS(s(), a.Caminho("fonte.xlsx"));
    }
    bool Importa(const Livro& l) { return Importa(l.Folhas()); }
    Sistema& s() { return a.s(); }
    Tabela& Produtores() { return s().dados->cdsProdutores; }
    Tabela& Recebimentos() { return s().dados->cdsDados; }
    Tabela& Notas() { return s().dados->cdsNotasFiscais; }
    QString Erros() { return s().slErros.join("\n"); }

    AmbienteTeste a;
};

const QString kExplicacaoTitulos =
    "As mensagens contendo a expressão (\"Coluna não reconhecida na estrutura da tabela padrão\") referem-se "
    "a "
    "nomes de colunas não definidos corretamente no arquivo-fonte, portanto diferentes do esperado para a "
    "estrutura da tabela criada para receber os respectivos valores.";

} // namespace

// The same synthetic month read from its XML and from its workbook (IEs as numbers, real date cells)
// fills the tables alike, down to the bytes of the load copy.
TEST(LeitorXlsx, MesGeradoIgualAoMesmoMesEmXml) {
    gerador::OpcoesMes o;
    o.cnpj = "11222333000181";
    o.email = "leite@exemplo.com.br";
    o.produtores = 60;
    o.recebimentos = 7;
    Bancada xml, xlsx;
    for (Bancada* b : {&xml, &xlsx})
        AnexaDeclarante(b->s(), o.nome, o.cnpj, o.ie, o.email);
    gerador::GravaMesXml(o, xml.a.Caminho("mes.xml"));
    ASSERT_TRUE(ImportaTabelasDoXml(xml.s(), xml.a.Caminho("mes.xml"))) << xml.Erros().toStdString();
    gerador::GravaMesXlsx(o, xlsx.a.Caminho("mes.xlsx"));
    ASSERT_TRUE(ImportaTabelasDoXLS(xlsx.s(), xlsx.a.Caminho("mes.xlsx"))) << xlsx.Erros().toStdString();

    EXPECT_TRUE(xlsx.s().slErros.isEmpty());
    EXPECT_EQ(xlsx.Produtores().QuantidadeRegistros(), 60);
    EXPECT_EQ(xlsx.Recebimentos().QuantidadeRegistros(), 420);
    EXPECT_EQ(xlsx.Notas().QuantidadeRegistros(), 60);
    EXPECT_EQ(xlsx.s().slIeDados.size(), 60); // each receipt IE once
    bool zeroAEsquerda = false;
    for (xlsx.Produtores().Primeiro(); !xlsx.Produtores().Eof(); xlsx.Produtores().Proximo())
        zeroAEsquerda = zeroAEsquerda || xlsx.Produtores().Texto("CD_PRODUTOR_IE").startsWith('0');
    EXPECT_TRUE(zeroAEsquerda) << "o mês deveria ter uma IE que começa com zero";

    // As the XML reader leaves them: ordered, following their grids, test-mode flags off.
    Sistema& s = xlsx.s();
    EXPECT_FALSE(s.ProcessandoFontes);
    EXPECT_FALSE(s.ConsiderarProcedimentoDados);
    EXPECT_EQ(s.dados->cdsDados.CamposIndiceAtivo(), "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    EXPECT_EQ(s.dados->cdsNotasFiscais.IndiceAtivo(), "indexIeDataNota");
    EXPECT_EQ(s.dados->cdsProdutores.IndiceAtivo(), "indexIeProdutores");
    for (Tabela* t : {&xlsx.Produtores(), &xlsx.Recebimentos(), &xlsx.Notas()})
        EXPECT_FALSE(t->AtualizacoesCongeladas()) << t->Nome().toStdString();
    const QStringList status = xlsx.a.ui.Textos(Evento::Status);
    ASSERT_GE(status.size(), 4);
    EXPECT_EQ(status.mid(0, 4),
              QStringList({"Importando . Aguarde...", "Importando dados da planilha Produtores. Aguarde...",
                           "Consistindo integridade entre tabelas...",
                           "Excluindo dados temporários de importações anteriores..."}));
    EXPECT_TRUE(status.contains("Importando Produtores. Aguarde..."));

    GravarTabelasParaXml(xml.s(), xml.a.Caminho("copia.xml"));
    GravarTabelasParaXml(xlsx.s(), xlsx.a.Caminho("copia.xml"));
    EXPECT_EQ(xlsx.a.Le("copia.xml"), xml.a.Le("copia.xml"));
}

// Titles in any case and order; an IE typed as a number gets its zero back; an empty cell before the
// last column ends the row, which is still posted with what came before it.
TEST(LeitorXlsx, ValoresPorTituloETipo) {
    Livro l;
    l.recebimentos.linhas = {{"Dt_Recebimento", "cd_produtor_ie", "QT_LITROS", "cd_placa"},
                             {Cel::Dia(QDate(2022, 1, 3)), Numero(kIeA), Cel(100.5), "ABC1234"},
                             {Cel::Dia(QDate(2022, 1, 4)), Numero(kIeA), Cel(), "ABC1D23"},
                             {Cel::Dia(QDate(2022, 1, 3)), Numero(kIeB), "1234,5", "XYZ9876"}};
    Bancada b;
    ASSERT_TRUE(b.Importa(l)) << b.Erros().toStdString();
    Tabela& p = b.Produtores();
    EXPECT_EQ(p.Texto("CD_PRODUTOR_IE"), kIeA);
    EXPECT_TRUE(kIeA.startsWith('0'));
    EXPECT_EQ(p.Texto("CD_PRODUTOR_CPF"), kCpfA);
    EXPECT_EQ(p.Texto("NM_PRODUTOR"), "JOSÉ DA SILVA");
    Tabela& r = b.Recebimentos();
    ASSERT_EQ(r.QuantidadeRegistros(), 3);
    // By IE and date: A 03/01, A 04/01 (cut at the empty litres: no plate), B 03/01.
    EXPECT_EQ(r.Texto("CD_PLACA"), "ABC1234");
    EXPECT_DOUBLE_EQ(r.Decimal("QT_LITROS"), 100.5);
    r.Proximo();
    EXPECT_EQ(r.Texto("CD_PRODUTOR_IE"), kIeA);
    EXPECT_EQ(r.Data("DT_RECEBIMENTO"), QDate(2022, 1, 4));
    EXPECT_TRUE(r.Nulo("QT_LITROS"));
    EXPECT_TRUE(r.Nulo("CD_PLACA"));
    r.Proximo();
    EXPECT_EQ(r.Texto("CD_PRODUTOR_IE"), kIeB);
    EXPECT_DOUBLE_EQ(r.Decimal("QT_LITROS"), 1234.5);
    EXPECT_EQ(b.s().slIeDados, QStringList({kIeA, kIeB}));
    Tabela& n = b.Notas();
    EXPECT_EQ(n.Texto("NR_NF"), "1001");
    EXPECT_EQ(n.Data("DT_NF"), QDate(2022, 1, 31));
    EXPECT_DOUBLE_EQ(n.Decimal("VR_INCENTIVO"), 12.5);
    EXPECT_EQ(n.Texto("CD_CHAVE"), kChave);
}

// One problem per case, with the reader's exact lines; the row with a problem stays out of its table.
// Row problems bring neither the explanation of titles nor the field definitions, on any sheet.
TEST(LeitorXlsx, LinhasDeErroDoLeitor) {
    const QString rec = Folha("Recebimentos");
    const QString prod = Folha("Produtores");
    const QString ieErrada = kIeA.left(12) + QString::number((kIeA[12].digitValue() + 1) % 10);
    struct Caso {
        const char* nome;
        std::function<void(Livro&)> muda;
        QStringList linhas;
        int recebimentos = 2;
    };
    const std::vector<Caso> casos = {
        {"placa inválida",
         [](Livro& l) { l.recebimentos.linhas[1][3] = "AB12345"; },
         {rec +
          ": Erro ao importar linha 2 coluna 4 (CD_PLACA Nr.Placa(AB12345)) Placa não informada ou inválida. "
          "Preencher com zeros se inexistente (0000000)"}},
        {"placa vazia na última coluna",
         [](Livro& l) { l.recebimentos.linhas[1][3] = Cel(); },
         {rec + ": Erro ao importar linha 2 coluna 4 (CD_PLACA Nr.Placa()) Placa não informada ou inválida. "
                "Preencher com zeros se inexistente (0000000)"}},
        {"data no mês seguinte",
         [](Livro& l) { l.recebimentos.linhas[1][1] = Cel::Dia(QDate(2022, 2, 1)); },
         {rec +
          ": Erro ao importar linha 2 coluna 2 (DT_RECEBIMENTO Data de recebimento (01/02/2022)) - Data não "
          "pertinente ao período selecionado"}},
        {"data zero",
         [](Livro& l) { l.recebimentos.linhas[1][1] = Cel(0.0, "dd/mm/yyyy"); },
         {rec +
          ": Erro ao importar linha 2 coluna-nr. 2 (DT_RECEBIMENTO Data de recebimento(30/12/1899)) - Data "
          "não informada"}},
        {"data que não é data",
         [](Livro& l) { l.recebimentos.linhas[1][1] = "31/02/2022"; },
         {rec + ": Erro ao importar linha 2 coluna 2 (DT_RECEBIMENTO: Data de recebimento)"}},
        {"litros que não são número",
         [](Livro& l) { l.recebimentos.linhas[1][2] = "1.234,5"; },
         {rec + ": Erro ao importar linha 2 coluna 3 (QT_LITROS: Quantidade de litros)"}},
        {"IE com letras",
         [](Livro& l) { l.recebimentos.linhas[1][0] = "12AB"; },
         {rec + ": Linha        1 - campo CD_PRODUTOR_IE(00000000012AB) deve conter somente dígitos"}},
        {"IE com dígito errado",
         [&](Livro& l) { l.recebimentos.linhas[1][0] = Numero(ieErrada); },
         {rec + ": Linha        1 - campo CD_PRODUTOR_IE(" + ieErrada + ") - inscrição inválida."}},
        {"produtor repetido",
         [](Livro& l) {
             l.produtores.linhas.push_back({Numero(kIeA), kCpfA, "JOSÉ DA SILVA"});
         },
         {prod + ": Linha        3 - campo CD_PRODUTOR_IE(" + kIeA + ") inscrição repetida."},
         0}, // a problem on a sheet leaves the next sheets unread
        {"ICMS vazio na última coluna da nota",
         [](Livro& l) { l.notas.linhas[1][13] = Cel(); },
         {Folha("Notas") + ": Erro ao importar linha 2 coluna 14 (VR_ICMS: Vr.ICMS)"},
         3},
        {"recebimento sem nota nem produtor",
         [](Livro& l) {
             l.produtores.linhas.pop_back();
             l.notas.linhas.pop_back();
         },
         {"IE_Produtor " + kIeB +
              " - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal.",
          "IE_Produtor " + kIeB +
              " - ocorrência de operação de recebimento sem correspondência na tabela de Produtores.",
          QString(182, '-'),
          "Esta consistência se baseou nos registros de declaração de recebimentos em relação à existência "
          "dos "
          "respectivos registros de Produtores e de Notas Fiscais esperados em contrapartida."},
         3},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.nome);
        Livro l;
        k.muda(l);
        Bancada b;
        EXPECT_FALSE(b.Importa(l));
        const QStringList& e = b.s().slErros;
        EXPECT_EQ(e, k.linhas);
        EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), k.recebimentos);
    }
}

// Formulas written by a script and never calculated carry no result: each is a problem line, never
// an empty cell.
TEST(LeitorXlsx, FormulaSemValorCalculado) {
    Livro l;
    l.recebimentos.linhas[1][2] = 98765;
    l.notas.linhas[2][7] = 43210;
    Bancada b;
    const QString c = b.a.Caminho("fonte.xlsx");
    GravaPastaXlsx(c, l.Folhas());
    TrocaNaParte(c, "xl/worksheets/sheet2.xml", "<v>98765</v>", "<f>C3*2</f>");
    TrocaNaParte(c, "xl/worksheets/sheet3.xml", "<v>43210</v>", "<f>SUM(A1:A2)</f>");
    EXPECT_FALSE(ImportaTabelasDoXLS(b.s(), c));
    const QString fim = " - fórmula sem valor calculado — abra e salve a planilha no programa de planilhas";
    EXPECT_EQ(b.s().slErros,
              QStringList({Folha("Recebimentos") +
                               ": Erro ao importar linha 2 coluna 3 (QT_LITROS Quantidade de litros)" + fim,
                           Folha("Notas") +
                               ": Erro ao importar linha 3 coluna 8 (VR_TOTAL_NF Vr.Total Nota)" + fim}));
    EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
}

// The access key is checked in production only; production leaves the edit rules on.
TEST(LeitorXlsx, ChaveConferidaSoEmProducao) {
    Livro l;
    const QString errada = kChave.left(43) + QString::number((kChave[43].digitValue() + 1) % 10);
    l.notas.linhas[2][4] = errada;
    {
        Bancada b(moModoOperacionalHomologacao);
        EXPECT_TRUE(b.Importa(l)) << b.Erros().toStdString();
        EXPECT_FALSE(b.s().ConsiderarProcedimentoNotas);
    }
    Bancada b(moModoOperacionalProducao);
    EXPECT_FALSE(b.Importa(l));
    EXPECT_EQ(b.s().slErros,
              QStringList({Folha("Notas") + ": Erro ao importar linha 3 coluna 5 (CD_CHAVE Chave-acesso(" +
                           errada + ")) Chave inválida quanto ao cálculo do DV"}));
    EXPECT_EQ(b.Notas().QuantidadeRegistros(), 1);
    EXPECT_TRUE(b.s().ConsiderarProcedimentoNotas);
    EXPECT_TRUE(b.s().ConsiderarProcedimentoDados);
}

// A title that names no field stops the records of that sheet and the next ones (the titles of the
// next sheets are still checked), and the report ends with the field definitions.
TEST(LeitorXlsx, TituloNaoReconhecido) {
    Livro l;
    l.recebimentos.linhas[0][3] = "Placa";
    l.notas.linhas[0][2] = "NUMERO";
    Bancada b;
    EXPECT_FALSE(b.Importa(l));
    const QStringList& e = b.s().slErros;
    ASSERT_GE(e.size(), 6);
    const QString fim =
        " não reconhecida na estrutura da tabela padrão. Ver tabela de definição de campos no final "
        "deste relatório ou no manual.";
    EXPECT_EQ(
        e.mid(0, 5),
        QStringList(
            {Folha("Recebimentos") + ": Linha de títulos de colunas: Coluna " +
                 QString("Placa").leftJustified(30, '.') + fim,
             Folha("Notas") + ": Linha de títulos de colunas: Coluna " +
                 QString("NUMERO").leftJustified(30, '.') + fim,
             QString(182, '-'), kExplicacaoTitulos,
             "Consulte o manual para os tópicos \"IMPORTANDO DADOS PARA UM ARQUIVO...(EXCEL, XML ou TEXTO) "
             "para mais informações."}));
    EXPECT_EQ(e[5], QString());
    EXPECT_TRUE(e.contains("TABELA AUXILIAR DE DEFINIÇÃO DE CAMPOS"));
    EXPECT_EQ(b.Produtores().QuantidadeRegistros(), 2); // read before the title problem
    EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
    EXPECT_EQ(b.Notas().QuantidadeRegistros(), 0);
}

// Error cells: named by the field at the column's position; past the table's fields, the other line and
// the rest of the row unchecked. No records are read after them; with every title right the report
// explains no titles.
TEST(LeitorXlsx, CelulasDeErro) {
    Livro l;
    l.recebimentos.linhas[2][2] = Cel::ErroCelula("#N/A");
    l.recebimentos.linhas[3].push_back(Cel::ErroCelula("#VALUE!"));
    l.recebimentos.linhas[3].push_back(Cel::ErroCelula("#REF!"));
    Bancada b;
    EXPECT_FALSE(b.Importa(l));
    const QString rec = Folha("Recebimentos");
    const QStringList& e = b.s().slErros;
    EXPECT_EQ(
        e,
        QStringList(
            {rec +
                 ": Linha: 3  -> Campo QT_LITROS...........: erro de leitura (valor não informado, nulo ou "
                 "inválido) - verificar e preencher - admitido zero \"0\" para (valor) ou vazio (\"\") para "
                 "texto",
             rec + ": Linha: 4 - Provável valor numérico não atribuído à coluna ou com indicador #N/D na "
                   "célula. Substituir por \"0\" ou pelo texto exigido para o tipo da coluna."}));
    EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
    EXPECT_EQ(b.Notas().QuantidadeRegistros(), 0);
}

// A receipts sheet with its titles only gives no receipts and no line of its own; a text "#N/D" is
// skipped like an empty value.
TEST(LeitorXlsx, PlanilhaSoComTitulos) {
    Livro l;
    l.recebimentos.linhas.resize(1);
    l.notas.linhas[1][9] = "#N/D";
    Bancada b;
    EXPECT_TRUE(b.Importa(l)) << b.Erros().toStdString();
    EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
    EXPECT_EQ(b.Notas().QuantidadeRegistros(), 2);
    EXPECT_TRUE(b.Notas().Nulo("VR_FRETE"));
}

// The sheet stops once the list holds 1000 lines, and its row problems end the report.
TEST(LeitorXlsx, MilLinhasEncerramAPlanilha) {
    Livro l;
    for (int i = 0; i < 1100; ++i)
        l.produtores.linhas.push_back({"X", kCpfA, "NOME"});
    Bancada b;
    EXPECT_FALSE(b.Importa(l));
    const QStringList& e = b.s().slErros;
    ASSERT_EQ(e.size(), 1000);
    EXPECT_EQ(e[999],
              Folha("Produtores") +
                  ": Linha     1002 - campo CD_PRODUTOR_IE(000000000000X) deve conter somente dígitos");
    EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
}

TEST(LeitorXlsx, EscapeCancelaALeitura) {
    Bancada b;
    b.a.ui.escapeApos = 0;
    b.a.ui.respostas = {false, true};
    EXPECT_FALSE(b.Importa(Livro()));
    EXPECT_TRUE(b.s().Cancelado);
    EXPECT_EQ(b.a.ui.Perguntas(), QStringList({"Confirma cancelamento?", "Confirma cancelamento?"}));
    EXPECT_EQ(b.Produtores().QuantidadeRegistros(), 0);
    EXPECT_TRUE(b.s().slErros.isEmpty());
    EXPECT_FALSE(b.s().ProcessandoFontes);
}

// A workbook that cannot be read reaches the dispatcher as an exception with its reason; nothing read
// stays and the flags are restored.
TEST(LeitorXlsx, PastaIlegivelChegaAoDespachante) {
    Bancada b;
    Livro l;
    ASSERT_TRUE(b.Importa(l));
    GravaPastaXlsx(b.a.Caminho("duas.xlsx"), {l.produtores, l.recebimentos});
    b.a.Grava("texto.xlsx", "não é uma pasta");
    const std::vector<std::pair<QString, QString>> casos = {
        {"duas.xlsx",
         "A pasta de trabalho tem 2 planilha(s); são lidas as três primeiras: produtores, recebimentos e "
         "notas fiscais."},
        {"texto.xlsx",
         "Não foi possível ler a pasta de trabalho texto.xlsx: o arquivo não é uma pasta de trabalho "
         ".xlsx (não é um pacote zip)."},
    };
    for (const auto& [arquivo, mensagem] : casos) {
        SCOPED_TRACE(arquivo.toStdString());
        b.s().slErros << "antiga";
        try {
            ImportaTabelasDoXLS(b.s(), b.a.Caminho(arquivo));
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroPlanilha& e) {
            EXPECT_EQ(e.Mensagem(), mensagem);
            EXPECT_EQ(QString::fromUtf8(e.what()), mensagem);
        }
        EXPECT_EQ(b.Produtores().QuantidadeRegistros(), 0);
        EXPECT_EQ(b.Recebimentos().QuantidadeRegistros(), 0);
        EXPECT_FALSE(b.s().ProcessandoFontes);
        for (Tabela* t : {&b.Produtores(), &b.Recebimentos(), &b.Notas()})
            EXPECT_FALSE(t->AtualizacoesCongeladas());
    }
}

TEST(LeitorXlsx, IndicadorDeVersaoNomeiaOLeitorProprio) {
    EXPECT_EQ(TextoIndicadorVersaoExcel(".XLSX"), "Opção de formato: .XLSX versão Excel não requerida - "
                                                  "leitor próprio de arquivos .xlsx (Excel 2007 ou "
                                                  "posterior, LibreOffice e outros)");
    EXPECT_EQ(RetornaVersaoExcel(".XML"), QString());
    EXPECT_EQ(TextoIndicadorVersaoExcel(".TXT"), QString());
}
