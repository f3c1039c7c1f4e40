/*
 * Tests the table dumps: the XML copy is written line by line and read back, the text copy is
 * checked with its instruction header, and RetornaColunas is checked directly. Bancada fills a
 * January 2022 workspace with three producers of different shapes. Inicio, Mapa, Dados, NotaA,
 * NotaB and Dia build the exact expected XML, whose odd spacing copies the writer's output.
 * Besides the file contents, the tests check what the dumps leave on the tables (filter, active
 * index, frozen updates, progress), both after success and after a failed write.
 */
#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"

#include "base/periodo.h"
#include "import/leitor_xml.h"
#include "media/dump_tabelas.h"
#include "util/codificacao.h"

#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The name holds <, > and &, so the XML copy must escape it (kNomeAXml) while the text copy keeps
// it raw.
const QString kNomeA = "JOSÉ <DA> SILVA & FILHOS";

// Fields not listed are never set, and the tests rely on those null fields, as in B's invoice.
void Linha(Tabela& t, const std::vector<std::pair<QString, QVariant>>& valores) {
    t.Anexa();
    for (const auto& [campo, valor] : valores)
        t.DefineValor(campo, valor);
    t.Grava();
}

// A small month: A with an invoice and three receipts (two on the 5th), B with an invoice and no
// receipt, C with receipts and no invoice.
struct Bancada {
    // Without receipts, cdsDados stays empty. The XML then states "SEM MOVIMENTO DECLARADO" in
    // periodo and has no movimentacaoDiaria.
    explicit Bancada(bool comRecebimentos = true) {
        Sistema& s = a.s();
        s.Periodo = *RetornaPeriodo(2022, 1, ".xml");
        ModuloDados& d = *s.dados;
        Linha(d.cdsDeclarantes, {{"NM_DECLARANTE", "LATICÍNIO & CIA <SUL>"},
                                 {"CD_CNPJ", kCnpj},
                                 {"CD_IE", kIeDecl},
                                 {"DS_EMAIL", kEmail},
                                 {"CD_CNAE", "1052000"}});
        // C is added first, without a CPF, yet every expected output lists producers as A, B, C,
        // so insertion order is not what the dumps follow.
        Linha(d.cdsProdutores, {{"CD_PRODUTOR_IE", kIeC}, {"NM_PRODUTOR", "SEM NOTA"}});
        Linha(d.cdsProdutores,
              {{"CD_PRODUTOR_IE", kIeA}, {"CD_PRODUTOR_CPF", kCpfA}, {"NM_PRODUTOR", kNomeA}});
        Linha(d.cdsProdutores,
              {{"CD_PRODUTOR_IE", kIeB}, {"CD_PRODUTOR_CPF", kCpfB}, {"NM_PRODUTOR", "MARIA"}});
        Linha(d.cdsNotasFiscais, {{"CD_PRODUTOR_IE", kIeA},
                                  {"DT_NF", QDate(2022, 1, 31)},
                                  {"NR_NF", "10"},
                                  {"CD_SERIE", "A&<"},
                                  {"CD_CHAVE", kChave},
                                  {"FL_RESPONSABILIDADE", "P"},
                                  {"QT_LITROS", 3000.0},
                                  {"VR_TOTAL_NF", 7050.5},
                                  {"VR_MERCADORIA", 7050.5},
                                  {"VR_BC", 7050.5},
                                  {"VR_INCENTIVO", 176.2625},
                                  {"VR_DEDUCOES", 0.0},
                                  {"VR_ICMS", 0.0}});
        // Only IE and number are set. The other fields stay null, which the XML writes as
        // 30/12/1899 and 0,00 and the text copy writes as empty cells.
        Linha(d.cdsNotasFiscais, {{"CD_PRODUTOR_IE", kIeB}, {"NR_NF", "11"}});
        if (!comRecebimentos) return;
        // Two receipts fall on the 5th, 100.5 added before 50. Sorting by IE and date keeps that
        // pair in this order and puts the 3rd ahead of them.
        Linha(d.cdsDados, {{"CD_PRODUTOR_IE", kIeA},
                           {"DT_RECEBIMENTO", QDate(2022, 1, 5)},
                           {"QT_LITROS", 100.5},
                           {"CD_PLACA", "ABC1234"}});
        Linha(d.cdsDados, {{"CD_PRODUTOR_IE", kIeA},
                           {"DT_RECEBIMENTO", QDate(2022, 1, 3)},
                           {"QT_LITROS", 200.0},
                           {"CD_PLACA", "ABC1D23"}});
        Linha(d.cdsDados, {{"CD_PRODUTOR_IE", kIeA},
                           {"DT_RECEBIMENTO", QDate(2022, 1, 5)},
                           {"QT_LITROS", 50.0},
                           {"CD_PLACA", "ABC1234"}});
        // C has a receipt but no invoice, and Mapa has no produtor entry for C, so this row never
        // reaches the XML map.
        Linha(d.cdsDados, {{"CD_PRODUTOR_IE", kIeC},
                           {"DT_RECEBIMENTO", QDate(2022, 1, 2)},
                           {"QT_LITROS", 10.0},
                           {"CD_PLACA", "XYZ9876"}});
    }
    // The file's lines, checked to be Windows-1252 with CR LF.
    QStringList Linhas(const QString& nome) {
        const QByteArray b = a.Le(nome);
        // A count of "\r\n" equal to the count of '\n' means no line ends with a bare LF.
        EXPECT_TRUE(b.endsWith("\r\n"));
        EXPECT_EQ(b.count("\r\n"), b.count('\n'));
        QStringList l = DeWindows1252(b).split("\r\n");
        // The final CR LF leaves an empty piece after the split, and it is dropped here.
        l.removeLast();
        return l;
    }
    Sistema& s() { return a.s(); }
    AmbienteTeste a;
};

QString Dados(const QString& recuo, const QString& ie, const QString& cpf, const QString& nome) {
    // Used with a four-space indent under produtoresCadastro and a six-space indent under
    // dadosProdutor.
    return recuo + "<cd_produtor_ie>" + ie + "</cd_produtor_ie>\n" + recuo + "<cd_produtor_cpf>" + cpf +
           "</cd_produtor_cpf>\n" + recuo + "<nm_produtor>" + nome + "</nm_produtor>";
}

const QString kNomeAXml = "JOSÉ &lt;DA&gt; SILVA &amp; FILHOS";

QString Inicio(bool comRecebimentos) {
    // The start and end dates come from RetornaPeriodo(2022, 1). The "SEM MOVIMENTO DECLARADO"
    // line appears only when there are no receipts.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<operacoesRecebimentoLeite>\n"
           "    <dadosDeclarante><nm_declarante>LATICÍNIO &amp; CIA &lt;SUL&gt;</nm_declarante><cd_cnpj>" +
           kCnpj + "</cd_cnpj><cd_ie>" + kIeDecl + "</cd_ie><ds_email>" + kEmail +
           "</ds_email>    </dadosDeclarante>\n"
           "<periodo>\n"
           "  <inicio>01/01/2022</inicio>\n"
           "  <fim>31/01/2022</fim>\n" +
           (comRecebimentos ? "" : "  <operacoes>SEM MOVIMENTO DECLARADO</operacoes>\n") +
           "</periodo>\n"
           "<produtoresCadastro>\n"
           "  <produtor>\n" +
           Dados("    ", kIeA, kCpfA, kNomeAXml) + "\n  </produtor>\n  <produtor>\n" +
           Dados("    ", kIeB, kCpfB, "MARIA") + "\n  </produtor>\n  <produtor>\n" +
           Dados("    ", kIeC, "", "SEM NOTA") +
           "\n  </produtor>\n"
           "</produtoresCadastro>\n";
}

QString NotaA() {
    // Decimals are written with a comma and at least two places: 3000.0 becomes "3000,00" and
    // 176.2625 keeps all four. VR_FRETE is never set yet still appears as 0,00.
    return "      <nota><dt_nf>31/01/2022</dt_nf><nr_nf>10</nr_nf><cd_serie>A&amp;&lt;</cd_serie><cd_chave>" +
           kChave +
           "</cd_chave><fl_responsabilidade>P</fl_responsabilidade><qt_litros>3000,00</qt_litros>"
           "<vr_total_nf>7050,50</vr_total_nf><vr_mercadoria>7050,50</vr_mercadoria><vr_frete>0,00</vr_frete>"
           "<vr_bc>7050,50</vr_bc><vr_incentivo>176,2625</vr_incentivo><vr_deducoes>0,00</vr_deducoes>"
           "<vr_icms>0,00</vr_icms>      </nota>";
}

QString NotaB() {
    return "      <nota><dt_nf>30/12/1899</dt_nf><nr_nf>11</nr_nf><cd_serie></cd_serie><cd_chave></cd_chave>"
           "<fl_responsabilidade></fl_responsabilidade><qt_litros>0,00</qt_litros><vr_total_nf>0,00</"
           "vr_total_nf>"
           "<vr_mercadoria>0,00</vr_mercadoria><vr_frete>0,00</vr_frete><vr_bc>0,00</vr_bc>"
           "<vr_incentivo>0,00</vr_incentivo><vr_deducoes>0,00</vr_deducoes><vr_icms>0,00</vr_icms>      "
           "</nota>";
}

QString Dia(const QString& dd, const QString& litros, const QString& placa) {
    // Each receipt becomes an element named after its day, for example d05, and the full date is
    // repeated inside it.
    return "       <d" + dd + "><dt_recebimento>" + dd + "/01/2022</dt_recebimento><qt_litros>" + litros +
           "</qt_litros><cd_placa>" + placa + "</cd_placa>      </d" + dd + ">";
}

QString Mapa(bool comRecebimentos) {
    // Only producers with an invoice appear in the map: A and B.
    QString m = "<mapaRecebimentos>\n"
                "  <produtor IE=\"" +
                kIeA + "\">\n    <dadosProdutor>\n" + Dados("      ", kIeA, kCpfA, kNomeAXml) +
                "\n    </dadosProdutor>\n    <notasFiscais>\n" + NotaA() + "\n    </notasFiscais>\n";
    // A's receipts come in date order: 03 first, then the two 05 entries in the order they were
    // added.
    if (comRecebimentos)
        m += "    <movimentacaoDiaria>\n" + Dia("03", "200,00", "ABC1D23") + "\n" +
             Dia("05", "100,50", "ABC1234") + "\n" + Dia("05", "50,00", "ABC1234") +
             "\n    </movimentacaoDiaria>\n";
    m += "  </produtor>\n  <produtor IE=\"" + kIeB + "\">\n    <dadosProdutor>\n" +
         Dados("      ", kIeB, kCpfB, "MARIA") + "\n    </dadosProdutor>\n    <notasFiscais>\n" + NotaB() +
         "\n    </notasFiscais>\n  </produtor>\n"
         "</mapaRecebimentos>\n"
         "</operacoesRecebimentoLeite>";
    return m;
}

} // namespace

TEST(DumpTabelas, XmlLinhaALinha) {
    for (bool comRecebimentos : {true, false}) {
        SCOPED_TRACE(comRecebimentos ? "com recebimentos" : "sem recebimentos");
        Bancada b(comRecebimentos);
        // The filter would keep only C's receipt. The expected output still shows all of A's
        // receipts, and afterwards Filtrada is false, so the writer works unfiltered.
        b.s().dados->cdsDados.DefineFiltro("CD_PLACA='XYZ9876'");
        b.s().dados->cdsDados.DefineFiltrada(true);
        GravarTabelasParaXml(b.s(), b.a.Caminho("carga.xml"));
        EXPECT_EQ(b.Linhas("carga.xml"), (Inicio(comRecebimentos) + Mapa(comRecebimentos)).split('\n'));
        // Unfiltered and ordered by IE and date afterwards, on the first receipt.
        const Tabela& dados = b.s().dados->cdsDados;
        EXPECT_FALSE(dados.Filtrada());
        // After writing, receipts stay indexed by IE and date and invoices by IE and invoice date.
        EXPECT_EQ(dados.IndiceAtivo(), "indexIeDtRecebimento");
        EXPECT_EQ(b.s().dados->cdsNotasFiscais.IndiceAtivo(), "indexIeDtNF");
        EXPECT_FALSE(dados.AtualizacoesCongeladas());
        // Progress is reset and a single status message is shown.
        EXPECT_EQ(b.a.ui.progressoMaximo, 0);
        EXPECT_EQ(b.a.ui.Textos(Evento::Status), QStringList({"Gerando tabelas para tipo XML..."}));
    }
}

TEST(DumpTabelas, XmlComSinaisReservadosRelido) {
    Bancada b;
    GravarTabelasParaXml(b.s(), b.a.Caminho("carga.xml"));
    // Read back: "<" and ">" in a name and a series do not break the copy.
    b.s().dados->cdsDeclarantes.Primeiro();
    // The import runs over tables that still hold the same data. The test expects no message, and
    // expects the escaped characters to come back as written.
    ImportaTabelasDoXml(b.s(), b.a.Caminho("carga.xml"));
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty()) << b.a.ui.Mensagens().join("\n").toStdString();
    Tabela& p = b.s().dados->cdsProdutores;
    ASSERT_TRUE(p.Localiza("CD_PRODUTOR_IE", {kIeA}));
    EXPECT_EQ(p.Texto("NM_PRODUTOR"), kNomeA);
    Tabela& n = b.s().dados->cdsNotasFiscais;
    ASSERT_TRUE(n.Localiza("CD_PRODUTOR_IE", {kIeA}));
    EXPECT_EQ(n.Texto("CD_SERIE"), "A&<");
}

TEST(DumpTabelas, TextoComInstrucoes) {
    Bancada b;
    GravarTabelasParaTxt(b.s(), b.a.Caminho("carga.txt"));
    // The text copy writes values raw and decimals without trailing zeros: 100.5 becomes "100,5"
    // and 200.0 becomes "200". Unset fields become empty cells, and unlike the XML, VR_FRETE here
    // is empty rather than 0. Each block closes with a count line: 299|4, 399|2, 499|3.
    const QStringList esperado = {
        "{",
        "1ª coluna = Tipo",
        "Tipo 100 = Tabela de dados da empresa declarante - titulo  das colunas de cabeçalho.",
        "     111 = Tabela de dados da empresa declarante - valores das colunas.",
        "     200 = Tabela de Movimentação das recebimentos diários de leite - titulo das colunas de "
        "cabeçalho.",
        "     211 = Tabela de Movimentação das recebimentos diários de leite - valores das colunas.",
        "     300 = Tabela de Notas Fiscais - titulo das colunas de cabeçalho.",
        "     311 = Tabela de Notas Fiscais - valores das colunas.",
        "     400 = Tabela de dados cadastrais dos Produtores - titulo das colunas de cabeçalho.",
        "     411 = Tabela de dados cadastrais dos Produtores - valores das colunas.",
        "Tipo 999 = Indicador de final do arquivo.",
        "Certificar da correta correspondência entre os campos da linha de títulos das colunas com as linhas "
        "de "
        "valores.",
        "Ver detalhamento das estruturas das tabelas de destino no manual.",
        "Descartar estas instruções ao gerar o arquivo",
        "}",
        "100|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|",
        "200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|",
        "300|CD_PRODUTOR_IE|DT_NF|NR_NF|CD_SERIE|CD_CHAVE|FL_RESPONSABILIDADE|QT_LITROS|VR_TOTAL_NF|VR_"
        "MERCADORIA|"
        "VR_FRETE|VR_BC|VR_INCENTIVO|VR_DEDUCOES|VR_ICMS|",
        "400|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|",
        "111|LATICÍNIO & CIA <SUL>|" + kCnpj + "|" + kIeDecl + "|" + kEmail + "|",
        // The tables' current order: receipts as added, producers by IE.
        "211|" + kIeA + "|05/01/2022|100,5|ABC1234|",
        "211|" + kIeA + "|03/01/2022|200|ABC1D23|",
        "211|" + kIeA + "|05/01/2022|50|ABC1234|",
        "211|" + kIeC + "|02/01/2022|10|XYZ9876|",
        "299|4|",
        "311|" + kIeA + "|31/01/2022|10|A&<|" + kChave + "|P|3000|7050,5|7050,5||7050,5|176,2625|0|0|",
        "311|" + kIeB + "||11||||||||||||",
        "399|2|",
        "411|" + kIeA + "|" + kCpfA + "|JOSÉ <DA> SILVA & FILHOS|",
        "411|" + kIeB + "|" + kCpfB + "|MARIA|",
        "411|" + kIeC + "||SEM NOTA|",
        "499|3|",
        "999|FIM|",
    };
    EXPECT_EQ(b.Linhas("carga.txt"), esperado);
    // Unlike the XML dump, the text dump leaves the status empty.
    EXPECT_EQ(b.a.ui.UltimoStatus(), "");
    EXPECT_EQ(b.a.ui.progressoMaximo, 0);
}

TEST(DumpTabelas, TextoRecusaTabelaVazia) {
    AmbienteTeste a;
    GravarTabelasParaTxt(a.s(), a.Caminho("carga.txt"));
    // All the empty tables are reported together in one message, in the order receipts, producers,
    // invoices, and no file is created.
    EXPECT_EQ(a.ui.Mensagens(), QStringList({"Arquivo de dados de operações de recebimentos de leite vazio!\n"
                                             "Arquivo de dados do cadastro de produtores vazio!\n"
                                             "Arquivo de dados de notas fiscais vazio!\n"}));
    EXPECT_FALSE(QFile::exists(a.Caminho("carga.txt")));

    Bancada b;
    b.s().dados->cdsNotasFiscais.Esvazia();
    GravarTabelasParaTxt(b.s(), b.a.Caminho("carga.txt"));
    // When only the invoices are empty, only their line is reported, and the file is still not
    // written.
    EXPECT_EQ(b.a.ui.Mensagens(), QStringList({"Arquivo de dados de notas fiscais vazio!\n"}));
    EXPECT_FALSE(QFile::exists(b.a.Caminho("carga.txt")));
}

TEST(DumpTabelas, RetornaColunas) {
    Bancada b;
    const Tabela& d = b.s().dados->cdsDeclarantes;
    // Mode 1 gives the field names and mode 2 the current row's values. Each entry is followed by
    // the separator, including the last.
    EXPECT_EQ(RetornaColunas(d, 1, ";"), "NM_DECLARANTE;CD_CNPJ;CD_IE;DS_EMAIL;");
    EXPECT_EQ(RetornaColunas(d, 2, "|"),
              "LATICÍNIO & CIA <SUL>|" + kCnpj + "|" + kIeDecl + "|" + kEmail + "|");
    Tabela vazia;
    // A Tabela with no fields gives an empty string.
    EXPECT_EQ(RetornaColunas(vazia, 2, "|"), "");
}

TEST(DumpTabelas, FalhaDeGravacaoPassaAoChamadorEDevolveAsTabelas) {
    Bancada b;
    // Opening /dev/full succeeds but writing to it fails, so the error surfaces as
    // std::runtime_error. Before the throw, the tables are unfrozen, the position goes back to the
    // first row, and progress is reset.
    EXPECT_THROW(GravarTabelasParaXml(b.s(), "/dev/full"), std::runtime_error);
    const Tabela& dados = b.s().dados->cdsDados;
    EXPECT_FALSE(dados.AtualizacoesCongeladas());
    EXPECT_EQ(dados.Posicao(), 0);
    EXPECT_EQ(b.a.ui.progressoMaximo, 0);
    // A folder where the file should be: not even created.
    QDir().mkpath(b.a.Caminho("pasta.txt"));
    EXPECT_THROW(GravarTabelasParaTxt(b.s(), b.a.Caminho("pasta.txt")), std::runtime_error);
    // After the failed text dump, each of the three dumped tables has its updates unfrozen.
    for (const Tabela* t :
         {&b.s().dados->cdsDados, &b.s().dados->cdsNotasFiscais, &b.s().dados->cdsProdutores})
        EXPECT_FALSE(t->AtualizacoesCongeladas());
    EXPECT_EQ(b.a.ui.UltimoStatus(), "");
}
