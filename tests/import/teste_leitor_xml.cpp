/*
 * These tests run ImportaTabelasDoXml on source documents and check what it leaves behind: the
 * producer, invoice and receipt tables, the error lines in slErros, and the messages and status
 * events recorded by the test UI. Each document is either assembled from string fragments or
 * produced by the month generator. Produtor, Nota, Recebimento and Mapa build the fragments, and
 * Documento holds one document as replaceable pieces that it encodes to Windows-1252. Bancada
 * prepares a workspace with layouts, declarant, a January 2022 period and an operating mode, and
 * writes each document to fonte.xml before reading it. Each test or case builds its own Bancada,
 * so no state passes between them.
 */
#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"

#include "base/periodo.h"
#include "import/leitor_xml.h"
#include "layout/carga_leiautes.h"
#include "media/dump_tabelas.h"
#include "util/codificacao.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Values are pasted in unescaped, so a value can carry markup of its own; the nested-element test
// relies on this.
QString Produtor(const QString& ie, const QString& cpf, const QString& nome) {
    return "<produtor><cd_produtor_ie>" + ie + "</cd_produtor_ie><cd_produtor_cpf>" + cpf +
           "</cd_produtor_cpf><nm_produtor>" + nome + "</nm_produtor></produtor>";
}

// An invoice valid for January 2022; `troca` replaces children by name (an empty value empties it).
QString Nota(const std::map<QString, QString>& troca = {}) {
    // The children keep this fixed order, and a replacement keeps its slot. Numbers use a decimal
    // comma, as in "3000,00". A second invoice for the same producer differs only by {"nr_nf",
    // "2"}, which is what keeps it from being reported as a repeated record.
    std::vector<std::pair<QString, QString>> c = {{"dt_nf", "31/01/2022"},
                                                  {"nr_nf", "1001"},
                                                  {"cd_serie", "1"},
                                                  {"cd_chave", kChave},
                                                  {"fl_responsabilidade", "P"},
                                                  {"qt_litros", "3000,00"},
                                                  {"vr_total_nf", "7050,00"},
                                                  {"vr_mercadoria", "7050,00"},
                                                  {"vr_frete", "0,00"},
                                                  {"vr_bc", "7050,00"},
                                                  {"vr_incentivo", "176,25"},
                                                  {"vr_deducoes", "0,00"},
                                                  {"vr_icms", "0,00"}};
    QString r = "<nota>";
    for (auto& [nome, valor] : c) {
        const auto it = troca.find(nome);
        // Only the thirteen names listed above are visited, so a key in troca that is not among
        // them is ignored. An empty replacement writes "<nome></nome>".
        r += "<" + nome + ">" + (it == troca.end() ? valor : it->second) + "</" + nome + ">";
    }
    return r + "</nota>";
}

// The element is named from the first two characters of the date, so "04/01/2022" gives <d04>. The
// error message expected in the value-conversion test names that same <d04>.
QString Recebimento(const QString& data, const QString& litros = "100,00", const QString& placa = "ABC1234") {
    return "<d" + data.left(2) + "><dt_recebimento>" + data + "</dt_recebimento><qt_litros>" + litros +
           "</qt_litros><cd_placa>" + placa + "</cd_placa></d" + data.left(2) + ">";
}

// The IE is written only as the attribute. An empty notas string gives an empty <notasFiscais>,
// which is how the cross-check tests describe a producer that has receipts but no invoice.
QString Mapa(const QString& ie, const QString& dados, const QString& notas, const QString& recebimentos) {
    return "<produtor IE=\"" + ie + "\"><dadosProdutor>" + dados + "</dadosProdutor><notasFiscais>" + notas +
           "</notasFiscais><movimentacaoDiaria>" + recebimentos + "</movimentacaoDiaria></produtor>";
}

QString DadosProdutor(const QString& ie, const QString& cpf, const QString& nome) {
    QString p = Produtor(ie, cpf, nome);
    // "<produtor>" is 10 characters and "</produtor>" is 11, so skipping 10 and dropping 21 in
    // total leaves the three child elements for <dadosProdutor>.
    return p.mid(10, p.size() - 21); // the children only
}

// A source document in pieces; each test changes the piece it is about.
struct Documento {
    // The defaults match the declarant Bancada attaches, so an unchanged Documento imports with no
    // error lines.
    QString declarante = "<dadosDeclarante><cd_cnpj>" + kCnpj + "</cd_cnpj><cd_ie>" + kIeDecl +
                         "</cd_ie><ds_email>" + kEmail + "</ds_email></dadosDeclarante>";
    // The period matches RetornaPeriodo(2022, 1), which is the period Bancada selects.
    QString periodo = "<periodo><inicio>01/01/2022</inicio><fim>31/01/2022</fim></periodo>";
    // Producer A appears both in the register and in the map, with the same name and CPF.
    QString cadastro = Produtor(kIeA, kCpfA, "JOSÉ DA SILVA");
    // The invoice is dated 31/01/2022 and the receipts 03/01 and 04/01, all inside the selected
    // period.
    QString mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"), Nota(),
                        Recebimento("03/01/2022") + Recebimento("04/01/2022"));

    QString Texto() const {
        // The declaration says ISO-8859-1 and lines end in CRLF. The encoding test shows that the
        // declaration is not what decides the decoding.
        return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<operacoesRecebimentoLeite>" + declarante +
               periodo + "<produtoresCadastro>" + cadastro + "</produtoresCadastro><mapaRecebimentos>" +
               mapa + "</mapaRecebimentos></operacoesRecebimentoLeite>\r\n";
    }
    // No byte-order mark is written, so the accented "JOSÉ" exercises the decoding used when no
    // mark is present.
    QByteArray Bytes() const { return ParaWindows1252(Texto()); }
};

// A workspace whose selected declarant and period match Documento.
struct Bancada {
    // The default is homologation. The check-key test also builds a bench in production mode,
    // where more problems are reported.
    explicit Bancada(int modo = moModoOperacionalHomologacao) {
        Sistema& s = a.s();
        EXPECT_TRUE(CarregaLeiautes(s));
        AnexaDeclarante(s, "LATICÍNIO BOA VISTA", kCnpj, kIeDecl, kEmail);
        // The period is taken from RetornaPeriodo's result by dereferencing it, with no check, and
        // the ".xml" argument is passed along with the year and month.
        s.Periodo = *RetornaPeriodo(2022, 1, ".xml");
        s.ModoOperacional = modo;
    }
    bool Importa(const QByteArray& bytes) {
        // Each call overwrites fonte.xml, so one bench can import several times in a row;
        // ArquivoDeMidiaRecusado does this.
        a.Grava("fonte.xml", bytes);
        return ImportaTabelasDoXml(a.s(), a.Caminho("fonte.xml"));
    }
    bool Importa(const Documento& doc) { return Importa(doc.Bytes()); }
    Sistema& s() { return a.s(); }
    int Produtores() { return s().dados->cdsProdutores.QuantidadeRegistros(); }
    int Notas() { return s().dados->cdsNotasFiscais.QuantidadeRegistros(); }
    int Recebimentos() { return s().dados->cdsDados.QuantidadeRegistros(); }

    // Public so that tests can read a.ui, which holds the recorded events, messages and questions,
    // and can drive its escape and answer settings.
    AmbienteTeste a;
};

// The table rules of the producers add lines of their own in import mode; these checks look for the
// reader's lines, in order, among them.
::testing::AssertionResult ContemEmOrdem(const QStringList& lista, const QStringList& esperadas) {
    // The match is a greedy subsequence: each expected line must appear after the one matched
    // before it. For example, {x, A, y, B} contains {A, B} but not {B, A}, because matching B
    // consumes the list up to its end. A duplicated expected line needs two occurrences.
    qsizetype i = 0;
    for (const QString& e : esperadas) {
        while (i < lista.size() && lista[i] != e)
            ++i;
        if (i == lista.size())
            return ::testing::AssertionFailure() << "falta a linha \"" << e.toStdString() << "\" em:\n"
                                                 << lista.join("\n").toStdString();
        ++i;
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// With 40 producers and 5 receipts each, the month gives 40 invoices (one per producer) and 40 × 5
// = 200 receipt records.
TEST(LeitorXml, MesGeradoLidoSemErrosComIndicesNoFim) {
    Bancada b;
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    o.produtores = 40;
    o.recebimentos = 5;
    ASSERT_TRUE(b.Importa(gerador::GeraMesXml(o))) << b.s().slErros.join("\n").toStdString();
    EXPECT_TRUE(b.s().slErros.isEmpty());
    EXPECT_EQ(b.Produtores(), 40);
    EXPECT_EQ(b.Notas(), 40);
    EXPECT_EQ(b.Recebimentos(), 200);
    EXPECT_EQ(b.s().slIeDados.size(), 200); // one entry per receipt
    EXPECT_FALSE(b.s().ProcessandoFontes);
    EXPECT_FALSE(b.s().ConsiderarProcedimentoProdutores);
    const ModuloDados& d = *b.s().dados;
    EXPECT_EQ(d.cdsProdutores.IndiceAtivo(), "indexIeProdutores");
    EXPECT_EQ(d.cdsNotasFiscais.IndiceAtivo(), "indexIeDataNota");
    EXPECT_EQ(d.cdsDados.IndiceAtivo(), "indexChave");
    // At the end, receipts are ordered by producer IE and then by receipt date.
    EXPECT_EQ(d.cdsDados.CamposIndiceAtivo(), "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    // After the import, each of the three tables has updates unfrozen and its cursor on the first
    // record.
    for (const Tabela* t : {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais}) {
        EXPECT_FALSE(t->AtualizacoesCongeladas()) << t->Nome().toStdString();
        EXPECT_EQ(t->Posicao(), 0) << t->Nome().toStdString();
    }
    // Status texts start with the file being loaded and end with "Finalizando...", with at least
    // one in between.
    const QStringList status = b.a.ui.Textos(Evento::Status);
    ASSERT_GE(status.size(), 3);
    EXPECT_TRUE(status.first().startsWith("Carregando arquivo "));
    EXPECT_EQ(status.last(), "Finalizando...");
}

// "A&amp;1" must come back as "A&1", showing the entity is decoded. "1234,5" is read with a
// decimal comma, and an empty vr_frete leaves the field null. The 04/01 receipt is written before
// 03/01, yet 03/01 is read first because of the final index; Proximo then reaches the 04/01
// record, whose plate ABC1D23 has the letter-in-fifth-place form.
TEST(LeitorXml, ValoresDoMapaNosCamposPeloTipo) {
    Bancada b;
    Documento doc;
    doc.mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"),
                    Nota({{"cd_serie", "A&amp;1"}, {"vr_frete", ""}, {"qt_litros", "1234,5"}}),
                    Recebimento("04/01/2022", "10,25", "ABC1D23") + Recebimento("03/01/2022"));
    ASSERT_TRUE(b.Importa(doc)) << b.s().slErros.join("\n").toStdString();
    Tabela& p = b.s().dados->cdsProdutores;
    EXPECT_EQ(p.Texto("NM_PRODUTOR"), "JOSÉ DA SILVA"); // Windows-1252 without a mark
    EXPECT_EQ(p.Texto("CD_PRODUTOR_CPF"), kCpfA);
    Tabela& n = b.s().dados->cdsNotasFiscais;
    EXPECT_EQ(n.Texto("CD_PRODUTOR_IE"), kIeA);
    EXPECT_EQ(n.Data("DT_NF"), QDate(2022, 1, 31));
    EXPECT_EQ(n.Texto("CD_SERIE"), "A&1");
    EXPECT_DOUBLE_EQ(n.Decimal("QT_LITROS"), 1234.5);
    EXPECT_TRUE(n.Nulo("VR_FRETE")); // an empty text clears a number
    Tabela& r = b.s().dados->cdsDados;
    // Ordered by IE and date at the end.
    EXPECT_EQ(r.Data("DT_RECEBIMENTO"), QDate(2022, 1, 3));
    r.Proximo();
    EXPECT_EQ(r.Texto("CD_PRODUTOR_IE"), kIeA);
    EXPECT_DOUBLE_EQ(r.Decimal("QT_LITROS"), 10.25);
    EXPECT_EQ(r.Texto("CD_PLACA"), "ABC1D23");
}

// One problem per case, with the reader's exact lines.
TEST(LeitorXml, LinhasDeErroDoLeitor) {
    const QString nome = "JOSÉ DA SILVA";
    const QString dados = DadosProdutor(kIeA, kCpfA, nome);
    const QString rec = Recebimento("03/01/2022");
    const QString cab = "Produtor IE " + kIeA;
    // Only the last digit changes (+1 mod 10, so 9 becomes 0). Length and characters stay valid,
    // and only the inscription check itself can fail.
    const QString ieErrada = kIeA.left(12) + QString::number((kIeA[12].digitValue() + 1) % 10);
    // The same single-digit change is made at index 10 of the CPF, so only its validity check can
    // fail.
    const QString cpfErrado = kCpfA.left(10) + QString::number((kCpfA[10].digitValue() + 1) % 10);
    // linhas is compared in full when exatas is true. Otherwise it is looked for in order among
    // the other lines.
    struct Caso {
        const char* nome;
        std::function<void(Documento&)> muda;
        QStringList linhas;
        bool exatas = true; // false: lines the producer rules may join
    };
    // The trailing "" entries are the blank line the reader writes after one producer's problems
    // in the map. Register-pass lines get no blank. Missing dadosDeclarante compares the workspace
    // values with empty ones, giving three lines. An empty invoice lists every missing field in
    // the reader's order. A duplicate Nota() is reported at sequence 0.
    const Caso casos[] = {
        {"sem dadosDeclarante",
         [](Documento& d) { d.declarante.clear(); },
         {"CNPJ do declarante indicado no cadastro (" + kCnpj +
              ") é diferente do CNPJ informado em dados do declarante no xml ()!",
          "IE do declarante indicado no cadastro (" + kIeDecl +
              ") é diferente da IE informada em dados do declarante no xml ()!",
          "E-mail do declarante indicado no cadastro (" + kEmail +
              ") é diferente do e-mail informado em dados do declarante no xml ()!"}},
        {"período",
         [](Documento& d) {
             // Only the start date differs (02/01 instead of 01/01), and the single line quotes
             // both dates.
             d.periodo = "<periodo><inicio>02/01/2022</inicio><fim>31/01/2022</fim></periodo>";
         },
         {"Período inicial selecionado (01/01/2022, não corresponde ao informado no .xml (02/01/2022"}},
        {"datas da nota",
         [&](Documento& d) {
             // The 15/02/2022 invoice is accepted because it falls in the next period, which ends
             // 28/02/2022. Only the March date and the December 2021 date are reported.
             d.mapa = Mapa(kIeA, dados,
                           Nota({{"dt_nf", "15/02/2022"}}) + Nota({{"dt_nf", "01/03/2022"}, {"nr_nf", "2"}}) +
                               Nota({{"dt_nf", "31/12/2021"}, {"nr_nf", "3"}}),
                           rec);
         },
         {cab + " - Data NF 01/03/2022 maior que fim do período subsequente ao período de referência "
                "selecionado "
                "(28/02/2022)!",
          cab + " - Data NF 31/12/2021  não contida nos períodos de referencia selecionado e o período "
                "subsequente "
                "(01/02/2022)!",
          ""}},
        {"frete PL aceito, p recusado",
         [&](Documento& d) {
             // "PL" is an accepted flag value, while lower-case "p" is rejected, so the check is
             // case-sensitive.
             d.mapa = Mapa(kIeA, dados,
                           Nota({{"fl_responsabilidade", "PL"}}) +
                               Nota({{"fl_responsabilidade", "p"}, {"nr_nf", "2"}}),
                           rec);
         },
         {cab + " - \"Flag\" Frete sob responsabilidade do <P>rodutor ou <L>aticínio!", ""}},
        {"nota vazia",
         [&](Documento& d) { d.mapa = Mapa(kIeA, dados, "<nota><cd_serie>1</cd_serie></nota>", rec); },
         {cab + " - Chave da NFe não informada", cab + " - Data da recebimento não informada",
          cab + " - Quantidade de litros não informada", cab + " - Número da NF não informado",
          cab + " - data  não informada", cab + " - Valor total da nota não informado",
          cab + " - \"Flag\" Frete sob responsabilidade do <P>rodutor ou <L>aticínio!",
          cab + " - Valor da mercadoria não informado", cab + " - Valor da base de cálculo não informado",
          cab + " - Valor do ICMS não informado", ""}},
        {"número da nota",
         [&](Documento& d) {
             // One non-digit character in the invoice number is enough to be reported.
             d.mapa = Mapa(kIeA, dados, Nota({{"nr_nf", "12A"}}), rec);
         },
         {cab + " - Número da NF deve conter somente dígitos [0..9]", ""}},
        {"nota repetida",
         [&](Documento& d) { d.mapa = Mapa(kIeA, dados, Nota() + Nota(), rec); },
         {"Produtor IE - " + kIeA + " - Registro repetido - Sequencial do elemento lido =  0", ""}},
        {"recebimentos",
         [&](Documento& d) {
             // Four receipts give one line each: an empty plate, plate AB12345, a date before the
             // period start and a date after the period end.
             d.mapa =
                 Mapa(kIeA, dados, Nota(),
                      Recebimento("03/01/2022", "1,00", "") + Recebimento("04/01/2022", "1,00", "AB12345") +
                          Recebimento("31/12/2021") + Recebimento("01/02/2022"));
         },
         {cab + " - Placa não informada (): preencher com zeros se inexistente (0000000)",
          cab + " - Numeração de Placa: AB12345 - inválida.",
          cab + " - Data recebimento 31/12/2021  menor que início do período de referência selecionado "
                "(01/01/2022)!",
          cab + " - Data recebimento 01/02/2022 maior que fim do período de referência selecionado "
                "(31/01/2022)!",
          ""}},
        {"IE do atributo, posição alinhada em 8",
         [&](Documento& d) {
             // The first four <produtor> elements are empty apart from the IE attribute. Their
             // positions 0 to 3 are printed right-aligned in eight columns, and each line is
             // followed by a blank. The attribute values test, in turn: missing, non-digit, fewer
             // than 13 digits, and a failed check.
             d.mapa = "<produtor IE=\"\"/><produtor IE=\"12A\"/><produtor IE=\"123\"/><produtor IE=\"" +
                      ieErrada + "\"/>" + Mapa(kIeA, dados, Nota(), rec);
         },
         {"Tag/Item - Produtor        0 - campo CD_PRODUTOR_IE não informado.", "",
          "Tag/Item - Produtor        1 - campo CD_PRODUTOR_IE (12A) deve conter somente dígitos [0..9].", "",
          "Tag/Item - Produtor        2 - campo CD_PRODUTOR_IE (123) deve conter 13 dígitos.", "",
          "Tag/Item - Produtor        3 - campo CD_PRODUTOR_IE (" + ieErrada + ") - inscrição inválida.",
          ""}},
        {"IE repetida nas duas listas",
         [&](Documento& d) {
             // Producer A is repeated at position 1 in both lists; in the map it has another
             // invoice number. Each list reports its own line, and only the map line is followed
             // by a blank.
             d.cadastro += Produtor(kIeA, kCpfA, nome);
             d.mapa += Mapa(kIeA, dados, Nota({{"nr_nf", "9"}}), rec);
         },
         {"Produtor IE - " + kIeA +
              " - Inscrição repetida no elemento <produtoresCadastro> - Sequencial do elemento lido =  1 "
              "Node: produtor",
          "Produtor IE - " + kIeA + " - Inscrição repetida - Sequencial do elemento lido =  1 Node: produtor",
          ""}},
        {"IE do cadastro",
         [&](Documento& d) {
             // Register errors use the "Linha/Posição Elemento Xml" prefix. Only the missing-IE
             // line quotes the element group, with the empty IE written as <cd_produtor_ie/>. The
             // valid A at the end keeps the rest of the document importable.
             d.cadastro = Produtor("", kCpfB, "SEM IE") + Produtor("12A", kCpfB, "X") +
                          Produtor("123", kCpfB, "X") + Produtor(ieErrada, kCpfB, "X") +
                          Produtor(kIeA, kCpfA, nome);
         },
         {"Linha/Posição Elemento Xml 0 - campo CD_PRODUTOR_IE não informada - Grupo de elementos:"
          "<produtor><cd_produtor_ie/><cd_produtor_cpf>" +
              kCpfB + "</cd_produtor_cpf><nm_produtor>SEM IE</nm_produtor></produtor>",
          "Linha/Posição Elemento Xml 1 - campo CD_PRODUTOR_IE (12A) deve conter somente dígitos [0..9].",
          "Linha/Posição Elemento Xml 2 - campo CD_PRODUTOR_IE (123) deve conter 13 dígitos.",
          "Linha/Posição Elemento Xml 3 - campo CD_PRODUTOR_IE (" + ieErrada + ") - inscrição inválida."}},
        {"CPF de 12 dígitos",
         [&](Documento& d) { d.cadastro = Produtor(kIeA, "123456789012", nome); },
         {cab + " - cpf/cnpj(123456789012) Tamanho inválido para CNPJ/CPF!"},
         false},
        {"CPF e nome",
         [&](Documento& d) {
             // A gets a CPF with a wrong digit and an empty name, and B is registered with an
             // empty CPF. B also gets a map element and an invoice of its own, so its only problem
             // is the CPF.
             d.cadastro = Produtor(kIeA, cpfErrado, "") + Produtor(kIeB, "", "MARIA");
             d.mapa += Mapa(kIeB, DadosProdutor(kIeB, "", "MARIA"), Nota({{"nr_nf", "7"}}), rec);
         },
         {cab + " - CPF (" + cpfErrado + ") inválido!", cab + " - Nome não informado!",
          "Produtor CPF  - CPF não informado!"},
         false},
    };
    // Every case starts from a fresh bench and the unchanged document, then applies its one
    // change.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Bancada b;
        Documento doc;
        c.muda(doc);
        EXPECT_FALSE(b.Importa(doc));
        if (c.exatas)
            EXPECT_EQ(b.s().slErros, c.linhas);
        else
            EXPECT_TRUE(ContemEmOrdem(b.s().slErros, c.linhas));
        // Reader problems go only to slErros; none of them is shown as a message.
        EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());
    }
}

// Without the declarant element the reading stops before any table is filled, not just before the
// map.
TEST(LeitorXml, SemDeclaranteNadaELido) {
    Bancada b;
    Documento doc;
    doc.declarante.clear();
    EXPECT_FALSE(b.Importa(doc));
    EXPECT_EQ(b.Produtores(), 0);
    EXPECT_EQ(b.Notas(), 0);
    EXPECT_EQ(b.Recebimentos(), 0);
}

// A is in the register and, with another name, in the map. B is only in the map.
TEST(LeitorXml, ProdutorNasDuasListasEntraUmaVez) {
    Bancada b;
    Documento doc;
    doc.mapa =
        Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "OUTRO NOME"), Nota(), Recebimento("03/01/2022")) +
        Mapa(kIeB, DadosProdutor(kIeB, kCpfB, "MARIA"), Nota({{"nr_nf", "2"}}), Recebimento("03/01/2022"));
    EXPECT_TRUE(b.Importa(doc)) << b.s().slErros.join("\n").toStdString();
    ASSERT_EQ(b.Produtores(), 2); // A from the register, B from his map element
    Tabela& p = b.s().dados->cdsProdutores;
    // The record at the cursor has the register's name, not the map's "OUTRO NOME".
    EXPECT_EQ(p.Texto("NM_PRODUTOR"), "JOSÉ DA SILVA");
}

// The import result is ignored here. What matters is that the producer is still stored, with the
// CPF field left null.
TEST(LeitorXml, CpfDe12DigitosNaoGuardado) {
    Bancada b;
    Documento doc;
    doc.cadastro = Produtor(kIeA, "123456789012", "JOSÉ DA SILVA");
    b.Importa(doc);
    ASSERT_EQ(b.Produtores(), 1);
    EXPECT_TRUE(b.s().dados->cdsProdutores.Nulo("CD_PRODUTOR_CPF"));
}

TEST(LeitorXml, ChaveInvalidaSoEmProducao) {
    QString chave = kChave;
    // Only the character at index 43 changes, by +1 mod 10, so the key keeps its length and digits
    // but fails the DV computation.
    chave[43] = QChar(u'0' + (chave[43].digitValue() + 1) % 10);
    for (int modo : {moModoOperacionalHomologacao, moModoOperacionalProducao}) {
        Bancada b(modo);
        Documento doc;
        doc.mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"), Nota({{"cd_chave", chave}}),
                        Recebimento("03/01/2022"));
        const bool ok = b.Importa(doc);
        if (modo == moModoOperacionalHomologacao) {
            // In homologation the bad key is not reported, and the import succeeds.
            EXPECT_TRUE(ok);
        } else {
            EXPECT_EQ(b.s().slErros, QStringList({"Produtor IE " + kIeA + " - Chave da NFe " + chave +
                                                      " inválida para o cálculo do DV",
                                                  ""}));
        }
    }
}

// The cross-check runs only when the earlier checks found nothing. It writes one line per receipt
// that has no match, followed by a row of 182 dashes and the explanation.
TEST(LeitorXml, VerificacaoCruzadaSoSemOutrosErros) {
    const QString linhaNota =
        "IE_Produtor " + kIeB +
        " - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal.";
    const QString linhaProd =
        "IE_Produtor " + kIeB +
        " - ocorrência de operação de recebimento sem correspondência na tabela de produtores.";
    const QString explica =
        "Esta consistência se baseou nos registros de declaração de recebimentos em relação à "
        "existência dos respectivos registros de Produtores e de Notas Fiscais esperados em "
        "contrapartida.";
    {
        // B is in the register and has two receipts but no invoice: one line per receipt.
        Bancada b;
        Documento doc;
        // B is added to both lists but gets an empty <notasFiscais>, so its two receipts give two
        // identical lines.
        doc.cadastro += Produtor(kIeB, kCpfB, "MARIA");
        doc.mapa += Mapa(kIeB, DadosProdutor(kIeB, kCpfB, "MARIA"), "",
                         Recebimento("03/01/2022") + Recebimento("04/01/2022"));
        EXPECT_FALSE(b.Importa(doc));
        EXPECT_EQ(b.s().slErros, QStringList({linhaNota, linhaNota, QString(182, '-'), explica}));
    }
    {
        // Another problem first: no cross-check.
        Bancada b;
        Documento doc;
        // The invalid invoice number "X" for A stops the cross-check, so B, which has no invoice
        // and is not in the register, gets neither cross-check line.
        doc.mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"), Nota({{"nr_nf", "X"}}),
                        Recebimento("03/01/2022")) +
                   Mapa(kIeB, DadosProdutor(kIeB, kCpfB, "MARIA"), "", Recebimento("03/01/2022"));
        EXPECT_FALSE(b.Importa(doc));
        EXPECT_FALSE(b.s().slErros.contains(linhaNota));
        EXPECT_FALSE(b.s().slErros.contains(linhaProd));
    }
}

// A missing file (the dispatcher has said so) reports nothing; an empty one is refused with its reason.
TEST(LeitorXml, ArquivoAusenteOuVazio) {
    Bancada b;
    // The entry put in slErros beforehand shows that neither path below clears or adds to slErros.
    b.s().slErros << "anterior";
    // This call passes a path that was never written, and it returns false with no event at all.
    EXPECT_FALSE(ImportaTabelasDoXml(b.s(), b.a.Caminho("nao_existe.xml")));
    EXPECT_TRUE(b.a.ui.eventos.empty());
    // An empty file throws instead of returning, after showing one message that names the file.
    EXPECT_THROW(b.Importa(QByteArray()), ErroFonteIlegivel);
    EXPECT_EQ(b.a.ui.Mensagens(), QStringList({"O arquivo fonte.xml está vazio."}));
    EXPECT_EQ(b.s().slErros, QStringList({"anterior"}));
}

TEST(LeitorXml, XmlMalformadoMostraErroSemTocarTabelas) {
    struct Caso {
        QByteArray xml;
        QString mensagem; // empty: only the start is checked
    };
    const Caso casos[] = {
        {"<a><b></a>",
         "Erro de sintaxe XML na linha 1, coluna 7: a marca de fim </a> não corresponde à marca de "
         "início <b>."},
        {"<a>\r\n  <b>x</b>\r\n",
         "Erro de sintaxe XML na linha 3, coluna 1: o documento terminou antes do fim do "
         "elemento <a>."},
        {"texto", "Erro de sintaxe XML na linha 1, coluna 1: texto antes do elemento raiz."},
        {"<a/><b/>", ""},
        {"<a>JOSÉ & FILHOS</a>", ""},
        {"<a>&nbsp;</a>", "Erro de sintaxe XML na linha 1, coluna 4: entidade não declarada: &nbsp;."},
        {"<a x=1/>", ""},
        {"<a x=\"1\" x=\"2\"/>", ""},
        {"<a x=\"<\"/>", ""},
        {"<a>\x01</a>", ""},
        {"<a><!-- x -- y --></a>", ""},
        {"<a/>lixo", ""},
        {"<a>&#0;</a>", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.xml.toStdString());
        Bancada b;
        Tabela& p = b.s().dados->cdsProdutores;
        // One producer is stored before the import, and the count must still be 1 afterwards, so a
        // syntax error leaves the tables as they were.
        p.Anexa();
        p.DefineTexto("CD_PRODUTOR_IE", kIeA);
        p.Grava();
        EXPECT_THROW(b.Importa(c.xml), ErroFonteIlegivel);
        const QStringList m = b.a.ui.Mensagens();
        ASSERT_EQ(m.size(), 1);
        if (!c.mensagem.isEmpty())
            EXPECT_EQ(m[0], c.mensagem);
        else
            EXPECT_TRUE(m[0].startsWith("Erro de sintaxe XML na linha ")) << m[0].toStdString();
        EXPECT_FALSE(m[0].contains('\n'));
        EXPECT_EQ(b.s().UltimoErroParse, m[0]);
        EXPECT_EQ(b.Produtores(), 1);
    }
}

// A document whose header carries a digest in verificador_integridade is refused with one message,
// and the import returns false without throwing.
TEST(LeitorXml, ArquivoDeMidiaRecusado) {
    Bancada b;
    const QByteArray midia =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><arquivo><cabecalho><versao>1.0</versao>"
        "<verificador_integridade>0123abcd</verificador_integridade></cabecalho><dados/>"
        "</arquivo>";
    EXPECT_FALSE(b.Importa(midia));
    EXPECT_EQ(b.a.ui.Mensagens(), QStringList({MensagemArquivoMidia()}));
    EXPECT_TRUE(MensagemArquivoMidia().contains("pasta <..\\Arquivos_FonteDados>.\n\nAo prosseguir"));
    // A header without its digest is no media file.
    Documento doc;
    // The same bench then imports a header whose digest is empty, placed before the declarant, and
    // it is read as an ordinary source.
    doc.declarante = "<cabecalho><versao>1.0</versao><verificador_integridade/></cabecalho>" + doc.declarante;
    EXPECT_TRUE(b.Importa(doc));
}

// A value that will not convert throws ErroValorFonte. Its message gives the value, the element,
// the producer's position in <mapaRecebimentos> and the receipt's element and position.
TEST(LeitorXml, ValorQueNaoConverteTerminaComErroNomeandoElementoEValor) {
    {
        Bancada b;
        Documento doc;
        doc.mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"), Nota(),
                        Recebimento("03/01/2022") + Recebimento("04/01/2022", "abc"));
        try {
            b.Importa(doc);
            ADD_FAILURE() << "sem exceção";
        } catch (const ErroValorFonte& e) {
            EXPECT_EQ(e.Mensagem(),
                      "O valor 'abc' do elemento <qt_litros> não é um número válido - produtor IE " + kIeA +
                          " na posição 0 de <mapaRecebimentos>, recebimento <d04> na posição 1 de "
                          "<movimentacaoDiaria>.");
        }
        // The tables are left usable: the half-read receipt is dropped, the indexes are in place.
        Tabela& r = b.s().dados->cdsDados;
        EXPECT_FALSE(r.EmEdicao());
        // The 03/01 receipt read before the bad one is kept, so one record remains.
        EXPECT_EQ(r.QuantidadeRegistros(), 1);
        EXPECT_EQ(r.IndiceAtivo(), "indexChave");
        EXPECT_FALSE(b.s().ProcessandoFontes);
    }
    // A start date that is not a date, and a missing start date, both throw rather than being
    // reported as a period mismatch.
    for (const QString& periodo : {QString("<periodo><inicio>xx</inicio><fim>31/01/2022</fim></periodo>"),
                                   QString("<periodo><fim>31/01/2022</fim></periodo>")}) {
        Bancada b;
        Documento doc;
        doc.periodo = periodo;
        EXPECT_THROW(b.Importa(doc), ErroValorFonte);
    }
    {
        Bancada b;
        Documento doc;
        // A thousands separator in "1.234,00" makes the number fail to convert, so the import
        // throws.
        doc.mapa = Mapa(kIeA, DadosProdutor(kIeA, kCpfA, "JOSÉ DA SILVA"), Nota({{"vr_bc", "1.234,00"}}),
                        Recebimento("03/01/2022"));
        EXPECT_THROW(b.Importa(doc), ErroValorFonte);
    }
}

// The same text goes through Windows-1252 with no mark, UTF-8 with its mark, and UTF-16LE with its
// mark. It has a declaration changed to UTF-8, and each decoding must give back the Ã, Ç and €
// exactly.
TEST(LeitorXml, CodificacaoPelaMarcaNuncaPelaDeclaracao) {
    Documento doc;
    doc.cadastro = Produtor(kIeA, kCpfA, "JOÃO CONCEIÇÃO €");
    QString texto = doc.Texto();
    texto.replace("encoding=\"ISO-8859-1\"", "encoding=\"UTF-8\""); // not consulted
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    const QByteArray variantes[] = {ParaWindows1252(texto), "\xEF\xBB\xBF" + texto.toUtf8(),
                                    QByteArray("\xFF\xFE", 2) + QByteArray(utf16.encode(texto))};
    for (const QByteArray& bytes : variantes) {
        Bancada b;
        EXPECT_TRUE(b.Importa(bytes)) << b.s().slErros.join("\n").toStdString();
        EXPECT_EQ(b.s().dados->cdsProdutores.Texto("NM_PRODUTOR"), "JOÃO CONCEIÇÃO €");
    }
}

// The document type declares an external entity. The reference in the name stays as literal text,
// so nothing is expanded or read from outside, and the import still succeeds.
TEST(LeitorXml, TipoDeDocumentoNaoExpandeNemBuscaEntidades) {
    Bancada b;
    Documento doc;
    doc.cadastro = Produtor(kIeA, kCpfA, "A &ext; B");
    QByteArray bytes = doc.Bytes();
    bytes.replace("<operacoesRecebimentoLeite>",
                  "<!DOCTYPE operacoesRecebimentoLeite [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]>"
                  "<operacoesRecebimentoLeite>");
    EXPECT_TRUE(b.Importa(bytes)) << b.s().slErros.join("\n").toStdString();
    EXPECT_EQ(b.s().dados->cdsProdutores.Texto("NM_PRODUTOR"), "A &EXT; B"); // names are kept in upper case
}

// A value that nests elements a hundred thousand deep (a 700 kB file) is read like any other: its
// text is all the character data inside it, gathered without recursion.
TEST(LeitorXml, ValorComElementosAninhadosSemLimite) {
    // Each level adds "<x>" and "</x>", which is 7 characters. The extra 16 covers "JOSE" (4) and
    // " DA SILVA" (9).
    const int fundo = 100000;
    QString nome;
    nome.reserve(fundo * 7 + 16);
    for (int k = 0; k < fundo; ++k)
        nome += "<x>";
    nome += "JOSE";
    for (int k = 0; k < fundo; ++k)
        nome += k == fundo / 2 ? "</x> DA SILVA" : "</x>";
    Bancada b;
    Documento doc;
    doc.cadastro = Produtor(kIeA, kCpfA, nome);
    // The result is not checked; only the stored name is.
    b.Importa(doc);
    EXPECT_EQ(b.s().dados->cdsProdutores.Texto("NM_PRODUTOR"), "JOSE DA SILVA");
}

TEST(LeitorXml, ParaDepoisDe1000Linhas) {
    Bancada b;
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    o.produtores = 1200;
    o.recebimentos = 1;
    o.falhas["placa-invalida"] = 1200;
    // Each of the 1200 producers has one receipt with an invalid plate.
    EXPECT_FALSE(b.Importa(gerador::GeraMesXml(o)));
    // One line and one blank per producer: the 501st producer's line makes 1001 and the reading stops
    // before its blank.
    ASSERT_EQ(b.s().slErros.size(), 1001);
    EXPECT_TRUE(b.s().slErros.last().contains("Numeração de Placa: AB12345 - inválida."));
    // The 501st producer's receipt is stored before the reading stops, giving 501 receipt records.
    EXPECT_EQ(b.Recebimentos(), 501);
    EXPECT_EQ(b.Produtores(), 1200); // the register pass has no limit
}

TEST(LeitorXml, EscapeCancelaPeloUsuario) {
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    o.produtores = 10;
    o.recebimentos = 2;
    const QByteArray mes = gerador::GeraMesXml(o);
    {
        // Escape polls: producer 0, his invoice, then producer 1 -> held.
        Bancada b;
        // After two polls the escape key is reported as held, and the first answer confirms the
        // cancellation.
        b.a.ui.escapeApos = 2;
        b.a.ui.respostas = {true};
        EXPECT_FALSE(b.Importa(mes));
        EXPECT_TRUE(b.s().Cancelado);
        EXPECT_TRUE(b.s().slErros.isEmpty()); // the partial tables are kept by the import
        EXPECT_EQ(b.Produtores(), 10);
        // Cancelling keeps all 10 register producers, producer 0's invoice and his two receipts.
        EXPECT_EQ(b.Notas(), 1);
        EXPECT_EQ(b.Recebimentos(), 2);
        ASSERT_EQ(b.a.ui.Perguntas(), QStringList({"Confirma cancelamento?"}));
        // The first event recorded is a status update, which comes before the question.
        EXPECT_EQ(b.a.ui.eventos[0].tipo, Evento::Status);
    }
    {
        // Answered No every time: the reading goes on to the end.
        Bancada b;
        b.a.ui.escapeApos = 2;
        b.a.ui.respostaSempre = false;
        EXPECT_TRUE(b.Importa(mes));
        EXPECT_EQ(b.Recebimentos(), 20);
        // Two polls per producer over ten producers makes 20 polls. The first 2 do not ask, so 18
        // questions are asked.
        EXPECT_EQ(b.a.ui.Perguntas().size(), 18);
    }
}

TEST(LeitorXml, CopiaDeCargaRelidaSemErros) {
    Bancada b;
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    // The declarant name is set to the one Bancada attaches, which is required for the dump to
    // match byte for byte.
    o.nome = "LATICÍNIO BOA VISTA";
    o.produtores = 30;
    o.recebimentos = 31;
    const QByteArray mes = gerador::GeraMesXml(o);
    ASSERT_TRUE(b.Importa(mes));
    const QString copia = b.a.Caminho("TabelasCarga.xml");
    GravarTabelasParaXml(b.s(), copia);
    // Producers by IE, invoices and receipts by date: the dump gives back the generated file byte for byte.
    EXPECT_EQ(b.a.Le("TabelasCarga.xml"), mes);
    // The same bench reads its own dump back, and all 30 × 31 = 930 receipts come through.
    EXPECT_TRUE(ImportaTabelasDoXml(b.s(), copia)) << b.s().slErros.join("\n").toStdString();
    EXPECT_EQ(b.Recebimentos(), 30 * 31);
}

// The generator's faults are what the benchmarks and larger tests rely on: each one is found.
TEST(LeitorXml, FalhasDoGeradorEncontradas) {
    // Each value is a substring some error line must contain. An empty value means the import
    // succeeds; "exceção" expects ErroValorFonte; "mensagem" expects a syntax-error message and
    // ErroFonteIlegivel.
    const std::map<QString, QString> esperado = {
        {"ie-invalida", ") - inscrição inválida."},
        {"cpf-invalido", ") inválido!"},
        {"cpf-12", ") Tamanho inválido para CNPJ/CPF!"},
        {"nome-vazio", " - Nome não informado!"},
        {"fora-cadastro", ""},
        {"produtor-repetido", " - Inscrição repetida - Sequencial do elemento lido =  "},
        {"placa-invalida", " - Numeração de Placa: AB12345 - inválida."},
        {"placa-vazia", " - Placa não informada (): preencher com zeros se inexistente (0000000)"},
        {"data-fora", "  menor que início do período de referência selecionado (01/01/2022)!"},
        {"litros-invalido", "exceção"},
        {"sem-nota",
         " - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal."},
        {"nota-repetida", " - Registro repetido - Sequencial do elemento lido =  "},
        {"nota-data-fora", " maior que fim do período subsequente ao período de referência selecionado"},
        {"chave-invalida", " inválida para o cálculo do DV"},
        {"chave-vazia", " - Chave da NFe não informada"},
        {"frete-invalido", " - \"Flag\" Frete sob responsabilidade do <P>rodutor ou <L>aticínio!"},
        {"declarante", "CNPJ do declarante indicado no cadastro (" + kCnpj + ") é diferente"},
        {"periodo",
         "Período inicial selecionado (01/01/2022, não corresponde ao informado no .xml (02/01/2022"},
        {"malformado", "mensagem"},
    };
    // Equal sizes, together with at() below throwing on any unknown key, mean every generator
    // fault has exactly one expectation here.
    ASSERT_EQ(esperado.size(), gerador::TiposFalha().size());
    for (const auto& [falha, descricao] : gerador::TiposFalha()) {
        SCOPED_TRACE(falha.toStdString());
        // Production mode is used so that the chave-invalida fault is reported at all.
        Bancada b(moModoOperacionalProducao);
        gerador::OpcoesMes o;
        o.cnpj = kCnpj;
        o.email = kEmail;
        o.produtores = 6;
        o.recebimentos = 3;
        o.falhas = gerador::LeFalhas(falha);
        const QString& linha = esperado.at(falha);
        if (linha == "exceção") {
            EXPECT_THROW(b.Importa(gerador::GeraMesXml(o)), ErroValorFonte);
            continue;
        }
        if (linha == "mensagem") {
            EXPECT_THROW(b.Importa(gerador::GeraMesXml(o)), ErroFonteIlegivel);
            ASSERT_EQ(b.a.ui.Mensagens().size(), 1);
            EXPECT_TRUE(b.a.ui.Mensagens()[0].startsWith("Erro de sintaxe XML"));
            continue;
        }
        const bool ok = b.Importa(gerador::GeraMesXml(o));
        if (linha.isEmpty()) {
            EXPECT_TRUE(ok) << b.s().slErros.join("\n").toStdString();
        } else {
            EXPECT_FALSE(ok);
            const QStringList& e = b.s().slErros;
            EXPECT_TRUE(std::any_of(e.begin(), e.end(), [&](const QString& l) { return l.contains(linha); }))
                << e.join("\n").toStdString();
        }
    }
    // An unknown fault name is rejected, and "name:count" sets that fault's count, while a name
    // without a count is accepted next to it.
    EXPECT_THROW(gerador::LeFalhas("nao-existe"), gerador::ErroOpcao);
    EXPECT_EQ(gerador::LeFalhas("placa-vazia:3,sem-nota").at("placa-vazia"), 3);
}
