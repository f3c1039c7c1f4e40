/*
 * Tests the text-source reader, ImportaTabelasDoTxt, on whole files. Fonte assembles a
 * pipe-separated month from declaration, declarant, receipt, invoice and producer lines, plus the
 * count and end lines. Bancada imports those bytes into a workspace whose declarant and January
 * 2022 period match. Each test then compares the reader's problem list, slErros, line by line,
 * together with the table counts. A list ending in one empty line marks a reading that reached the
 * end, and Aceita applies the dispatcher's length rule to the first line.
 */
#include "ambiente_teste.h"
#include "gerador_mes.h"
#include "identificadores_exemplo.h"

#include "base/periodo.h"
#include "import/despachante.h"
#include "import/leitor_txt.h"
#include "layout/carga_leiautes.h"
#include "util/codificacao.h"
#include "validation/lista_erros.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The 182-dash separator that closes the problem part before the metadata or explanation lines.
const QString kTracos182(182, '-');
const QString kExplicacao =
    "Esta consistência se baseou nos registros de declaração de recebimentos em relação à existência dos "
    "respectivos registros de Produtores e de Notas Fiscais esperados em contrapartida.";
// Appended after an IE by the cross-table check, for receipts that have no invoice.
const QString kSemNota =
    " - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela de "
    "Nota Fiscal (Tipo 311).";
const QString kSemProdutor =
    " - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela "
    "de produtores (Tipo 411).";
// The record types the reader names when a type is unknown; the text ends with a space.
const QString kListaTipos =
    " não contido na lista: 100| 200| 300| 400| 111| 211| 299| 311| 399| 411| 499| 999| ";
// Structure lines, one for each declaration or for the 111 line the file lacks; they are listed
// after the other lines.
const QString kFalta100 =
    "Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - não encontrada "
    "no arquivo-fonte! Linhas de cabeçalho devem iniciar com 100| 200| 300| e 400|)";
const QString kFalta200 = "Linha  de registro de cabeçalho tipo 200 (operações de recebimentos <1-1>) não "
                          "encontrada no arquivo-fonte!";
const QString kFalta300 =
    "Linha  de registro de cabeçalho tipo 300 (dados de notas fiscais globais <1-1>) não "
    "encontrada no arquivo-fonte!";
const QString kFalta400 =
    "Linha  de registro de cabeçalho tipo 400 (dados dos produtores <1-1>) não encontrada no arquivo-fonte!";
const QString kFalta111 =
    "Linha  de registro tipo 111 (dados do Declarante <1-1>) não encontrada no arquivo-fonte!";

// "Linha " + the line number right-aligned in 8.
QString Linha(int n) {
    // Linha(6) gives "Linha", a space, seven padding spaces and "6": 14 characters in all.
    return QStringLiteral("Linha %1").arg(n, 8);
}

QString Recebimento(const QString& ie, const QString& data, const QString& litros = "100,00",
                    const QString& placa = "ABC1234") {
    // Values in the column order of the default 200 declaration, each followed by "|".
    return "211|" + ie + "|" + data + "|" + litros + "|" + placa + "|";
}

// An invoice valid for January 2022; `troca` replaces values by column name.
QString Nota(const QString& ie, const std::map<QString, QString>& troca = {}) {
    // The column order of the default 300 declaration; a name in troca that is not listed here is
    // ignored.
    const std::vector<std::pair<QString, QString>> c = {{"DT_NF", "31/01/2022"},
                                                        {"NR_NF", "1001"},
                                                        {"CD_SERIE", "1"},
                                                        {"CD_CHAVE", kChave},
                                                        {"FL_RESPONSABILIDADE", "P"},
                                                        {"QT_LITROS", "3000"},
                                                        {"VR_TOTAL_NF", "7050"},
                                                        {"VR_MERCADORIA", "7050"},
                                                        {"VR_FRETE", "0"},
                                                        {"VR_BC", "7050"},
                                                        {"VR_INCENTIVO", "176,25"},
                                                        {"VR_DEDUCOES", "0"},
                                                        {"VR_ICMS", "0"}};
    // The IE comes first, outside the list, so troca cannot change it.
    QString r = "311|" + ie + "|";
    for (const auto& [nome, valor] : c) {
        const auto it = troca.find(nome);
        r += (it == troca.end() ? valor : it->second) + "|";
    }
    return r;
}

// A source file in pieces, in the text dump's order; each test changes the piece it is about. With the
// four declarations first, the 111 line is line 5, the receipts lines 6 and 7, the invoice line 9 and
// the producer line 11.
struct Fonte {
    // Default declarations for blocks 100 to 400; tests edit one entry to change or break its
    // column list.
    QStringList declaracoes = {
        "100|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|", "200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|",
        "300|CD_PRODUTOR_IE|DT_NF|NR_NF|CD_SERIE|CD_CHAVE|FL_RESPONSABILIDADE|QT_LITROS|VR_TOTAL_NF|"
        "VR_MERCADORIA|VR_FRETE|VR_BC|VR_INCENTIVO|VR_DEDUCOES|VR_ICMS|",
        "400|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|"};
    QStringList declarante = {"111|LATICÍNIO BOA VISTA|" + kCnpj + "|" + kIeDecl + "|" + kEmail + "|"};
    QStringList recebimentos = {Recebimento(kIeA, "03/01/2022"), Recebimento(kIeA, "04/01/2022")};
    QStringList notas = {Nota(kIeA)};
    QStringList produtores = {"411|" + kIeA + "|" + kCpfA + "|JOSÉ DA SILVA|"};

    // The 299, 399 and 499 lines carry the counts of their blocks, so adding a record also changes
    // its count line; 999 ends the file.
    QStringList Linhas() const {
        QStringList l = declaracoes + declarante + recebimentos;
        l << "299|" + QString::number(recebimentos.size()) + "|";
        l += notas;
        l << "399|" + QString::number(notas.size()) + "|";
        l += produtores;
        l << "499|" + QString::number(produtores.size()) + "|"
          << "999|FIM|";
        return l;
    }
    // Windows-1252 with CR LF after every line, the last one included.
    QByteArray Bytes() const { return ParaWindows1252(Linhas().join("\r\n") + "\r\n"); }
};

// A workspace whose selected declarant and period (January 2022) match Fonte.
struct Bancada {
    // Loads the layouts, attaches the declarant of the 111 line and sets the period.
    // RetornaPeriodo's result is dereferenced, so it must yield a period.
    Bancada() {
        Sistema& s = a.s();
        EXPECT_TRUE(CarregaLeiautes(s));
        AnexaDeclarante(s, "LATICÍNIO BOA VISTA", kCnpj, kIeDecl, kEmail);
        s.Periodo = *RetornaPeriodo(2022, 1, ".txt");
    }
    // Each call overwrites fonte.txt. The return value is the reader's own flag, which only the
    // cancel tests check.
    bool Importa(const QByteArray& bytes) {
        a.Grava("fonte.txt", bytes);
        return ImportaTabelasDoTxt(a.s(), a.Caminho("fonte.txt"));
    }
    bool Importa(const Fonte& f) { return Importa(f.Bytes()); }
    bool Importa(const QStringList& linhas) { return Importa(ParaWindows1252(linhas.join("\r\n") + "\r\n")); }
    Sistema& s() { return a.s(); }
    const QStringList& Erros() { return a.s().slErros; }
    // The dispatcher's judgement: the first line of the list longer than 10 characters is a failure.
    bool Aceita() { return Erros().isEmpty() || Erros().first().size() <= 10; }
    int Produtores() { return s().dados->cdsProdutores.QuantidadeRegistros(); }
    int Notas() { return s().dados->cdsNotasFiscais.QuantidadeRegistros(); }
    int Recebimentos() { return s().dados->cdsDados.QuantidadeRegistros(); }

    AmbienteTeste a;
};

// Generator options with the same declarant Bancada attaches, so generated months pass the 111
// check.
gerador::OpcoesMes MesDoDeclarante() {
    gerador::OpcoesMes o;
    o.cnpj = kCnpj;
    o.email = kEmail;
    o.ie = kIeDecl;
    return o;
}

} // namespace

TEST(LeitorTxt, ArquivoPerfeitoDaUmaLinhaVaziaEContaComoSucesso) {
    Bancada b;
    gerador::OpcoesMes o = MesDoDeclarante();
    // 40 producers with 5 receipts each: 200 receipts and one invoice per producer.
    o.produtores = 40;
    o.recebimentos = 5;
    EXPECT_TRUE(b.Importa(gerador::GeraMesTxt(o))); // its closing empty line is no problem
    EXPECT_EQ(b.Erros(), QStringList({""}));
    EXPECT_TRUE(b.Aceita());
    EXPECT_EQ(b.Produtores(), 40);
    EXPECT_EQ(b.Notas(), 40);
    EXPECT_EQ(b.Recebimentos(), 200);
    EXPECT_EQ(b.s().slIeDados.size(), 40); // each receipt IE once
    EXPECT_FALSE(b.s().ProcessandoFontes);
    EXPECT_FALSE(b.s().Cancelado);
    EXPECT_TRUE(b.a.ui.Mensagens().isEmpty());
    const ModuloDados& d = *b.s().dados;
    // After reading, each table is left on its index, with updates no longer frozen.
    EXPECT_EQ(d.cdsProdutores.IndiceAtivo(), "indexIeProdutores");
    EXPECT_EQ(d.cdsNotasFiscais.IndiceAtivo(), "indexIeDataNota");
    EXPECT_EQ(d.cdsDados.CamposIndiceAtivo(), "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    for (const Tabela* t : {&d.cdsProdutores, &d.cdsDados, &d.cdsNotasFiscais})
        EXPECT_FALSE(t->AtualizacoesCongeladas()) << t->Nome().toStdString();
    // Progress is reset to 0 when the reading ends.
    EXPECT_EQ(b.a.ui.progressoPosicao, 0);
}

// The same month in every encoding and line end the reader accepts.
TEST(LeitorTxt, CodificacaoPelaMarcaEFinsDeLinha) {
    const QString texto = Fonte().Linhas().join("\r\n") + "\r\n";
    // The encoder writes no byte-order mark, so the mark is prepended by hand.
    auto utf16 = [&](QStringConverter::Encoding e, const char* marca) {
        QStringEncoder enc(e);
        return QByteArray(marca) + QByteArray(enc(texto));
    };
    const std::pair<const char*, QByteArray> casos[] = {
        {"Windows-1252, CR LF", ParaWindows1252(texto)},
        {"LF", ParaWindows1252(Fonte().Linhas().join("\n") + "\n")},
        {"sem fim na última linha", ParaWindows1252(Fonte().Linhas().join("\r\n"))},
        {"UTF-8 com marca", "\xEF\xBB\xBF" + texto.toUtf8()},
        {"UTF-16LE com marca", utf16(QStringConverter::Utf16LE, "\xFF\xFE")},
        {"UTF-16BE com marca", utf16(QStringConverter::Utf16BE, "\xFE\xFF")},
    };
    for (const auto& [nome, bytes] : casos) {
        SCOPED_TRACE(nome);
        Bancada b;
        b.Importa(bytes);
        // Every encoding gives the same success list, and the accented name reads back unchanged.
        EXPECT_EQ(b.Erros(), QStringList({""}));
        ASSERT_EQ(b.Produtores(), 1);
        EXPECT_EQ(b.s().dados->cdsProdutores.Texto("NM_PRODUTOR"), "JOSÉ DA SILVA");
        EXPECT_EQ(b.Recebimentos(), 2);
    }
}

// One value per case, with the reader's exact lines. Receipts are lines 6-7, the invoice line 9, the
// producer line 11.
TEST(LeitorTxt, ValoresConferidosPorColuna) {
    // The character at index 43 becomes the next digit, with 9 wrapping to 0, so the key always
    // differs from kChave at that one place.
    QString chaveErrada = kChave;
    chaveErrada[43] = QChar(u'0' + (kChave[43].digitValue() + 1) % 10);
    const QString rec = Linha(6) + " Tipo 211| - campo ";
    const QString nota = Linha(9) + " Tipo 311| - campo ";
    struct Caso {
        const char* nome;
        std::function<void(Fonte&)> muda;
        QStringList linhas; // before the closing empty line
        std::function<void(Bancada&)> confere = nullptr;
    };
    auto receb = [](QString ie, QString data, QString litros, QString placa = "ABC1234") {
        return [=](Fonte& f) { f.recebimentos[0] = Recebimento(ie, data, litros, placa); };
    };
    const Caso casos[] = {
        {"IE com 12 dígitos ganha o zero",
         receb(kIeA.mid(1), "03/01/2022", "100,00"),
         {},
         [](Bancada& b) { EXPECT_EQ(b.s().dados->cdsDados.Texto("CD_PRODUTOR_IE"), kIeA); }},
        {"IE com 14 dígitos fica com os 13 últimos",
         receb("9" + kIeA, "03/01/2022", "100,00"),
         {},
         [](Bancada& b) { EXPECT_EQ(b.s().dados->cdsDados.Texto("CD_PRODUTOR_IE"), kIeA); }},
        {"IE vazia vira treze zeros e é testada",
         receb("", "03/01/2022", "100,00"),
         {rec + "CD_PRODUTOR_IE(0000000000000) - inscrição inválida."}},
        {"IE com letra",
         receb("12A", "03/01/2022", "100,00"),
         {rec + "CD_PRODUTOR_IE(000000000012A) deve conter somente dígitos [0..9]."}},
        {"o primeiro problema da linha basta",
         receb("", "03/01/2022", "x"),
         {rec + "CD_PRODUTOR_IE(0000000000000) - inscrição inválida."}},
        {"decimal com milhar recusado",
         receb(kIeA, "03/01/2022", "1.234,50"),
         {rec +
          "QT_LITROS(1.234,50) deve conter somente a vírgula como separador de decimais e SEM separador "
          "de milhares"}},
        {"decimal sem milhar aceito",
         receb(kIeA, "03/01/2022", "1234,50"),
         {},
         [](Bancada& b) { EXPECT_DOUBLE_EQ(b.s().dados->cdsDados.Decimal("QT_LITROS"), 1234.5); }},
        {"decimal vazio",
         receb(kIeA, "03/01/2022", ""),
         {rec + "QT_LITROS não informado - informar 0 (zero) ao invés de vazio",
          rec + "QT_LITROS() inválido: use o formato 999999999,99 (sem separador de milhares)"}},
        {"decimal enorme",
         receb(kIeA, "03/01/2022", QString(400, '9')),
         // The value echoed cut to 200 characters.
         {rec + "QT_LITROS(" + QString(200, '9') +
          "...) quantidade de dígitos excede o tamanho esperado para um tipo decimal"}},
        {"decimal com duas vírgulas",
         receb(kIeA, "03/01/2022", "1,2,3"),
         {rec + "QT_LITROS(1,2,3) inválido: use o formato 999999999,99 (sem separador de milhares)"}},
        {"data impossível",
         receb(kIeA, "32/01/2022", "1"),
         {rec + "DT_RECEBIMENTO(32/01/2022) não informado ou inválido!"}},
        {"recebimento fora do mês",
         receb(kIeA, "31/12/2021", "1"),
         {rec + "DT_RECEBIMENTO(31/12/2021 não contida no intervalo do período selecionado!"}},
        {"placa vazia", receb(kIeA, "03/01/2022", "1", ""), {rec + "CD_PLACA não informado"}},
        {"nota anterior ao mês",
         [](Fonte& f) {
             // Dated the day before the period starts.
             f.notas[0] = Nota(kIeA, {{"DT_NF", "31/12/2021"}});
         },
         {nota + "DT_NF(31/12/2021) com emissão anterior ao período selecionado!"}},
        {"nota do mês seguinte aceita",
         [](Fonte& f) {
             // An invoice dated in the following month is accepted.
             f.notas[0] = Nota(kIeA, {{"DT_NF", "15/02/2022"}});
         },
         {}},
        {"chave de acesso errada",
         [&](Fonte& f) {
             f.notas[0] = Nota(kIeA, {{"CD_CHAVE", chaveErrada}});
         },
         {nota + "CD_CHAVE(" + chaveErrada + ") - chave de acesso inválida."}},
        {"chave de acesso vazia",
         [](Fonte& f) {
             // An empty key gets the same message, with empty parentheses.
             f.notas[0] = Nota(kIeA, {{"CD_CHAVE", ""}});
         },
         {nota + "CD_CHAVE() - chave de acesso inválida."}},
        {"CPF errado: a regra dos produtores numera pela linha",
         [](Fonte& f) { f.produtores[0] = "411|" + kIeA + "|12345678900|JOSÉ DA SILVA|"; },
         {Linha(11) + " Tipo produtor: Campo <Produtor-CPF/CNPJ> (12345678900) CPF inválido!"},
         [](Bancada& b) { EXPECT_EQ(b.Produtores(), 1); }}, // the rule lists it and keeps the record
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Bancada b;
        Fonte f;
        c.muda(f);
        b.Importa(f);
        // The expected lines are followed by the empty line of a reading that reached the end.
        EXPECT_EQ(b.Erros(), c.linhas + QStringList{""});
        // Any problem line fails the import, since every one of them is longer than 10 characters.
        EXPECT_EQ(b.Aceita(), c.linhas.isEmpty());
        // A line with a problem keeps its record out.
        if (!c.linhas.isEmpty() && c.linhas[0].contains("Tipo 211|")) {
            EXPECT_EQ(b.Recebimentos(), 1);
        }
        if (!c.linhas.isEmpty() && c.linhas[0].contains("Tipo 311|")) {
            // The single invoice is kept out.
            EXPECT_EQ(b.Notas(), 0);
        }
        if (c.confere) c.confere(b);
    }
}

// A receipt table built from a layout with a whole-number field.
TEST(LeitorTxt, CampoInteiroDoLeiaute) {
    // Messages for the integer column follow its name directly.
    const QString rec = Linha(6) + " Tipo 211| - campo NR_VIAGEM";
    // 12 is stored; a comma is refused; 11 digits fail the format; 14 digits exceed the integer
    // size; an empty value gives two lines, as for decimals.
    const std::pair<QString, QStringList> casos[] = {
        {"12", {}},
        {"1,5",
         {rec +
          "(1,5) deve conter somente a vírgula como separador de decimais e SEM separador de milhares"}},
        {"99999999999",
         {rec + "(99999999999) inválido: use o formato 999999999,99 (sem separador de milhares)"}},
        {"12345678901234",
         {rec + "(12345678901234) quantidade de dígitos excede o tamanho esperado para um tipo inteiro"}},
        {"",
         {rec + " não informado - informar 0 (zero) ao invés de vazio",
          rec + "() inválido: use o formato 999999999,99 (sem separador de milhares)"}},
    };
    for (const auto& [valor, linhas] : casos) {
        SCOPED_TRACE(valor.toStdString());
        Bancada b;
        Tabela& t = b.s().dados->cdsDados;
        // The table is closed to add the field and reopened before the import.
        t.Fecha();
        t.AdicionaCampo("NR_VIAGEM", TipoCampo::Inteiro);
        t.Abre();
        Fonte f;
        f.declaracoes[1] += "NR_VIAGEM|";
        f.recebimentos[0] += valor + "|";
        f.recebimentos[1] += "7|";
        b.Importa(f);
        EXPECT_EQ(b.Erros(), linhas + QStringList{""});
        if (linhas.isEmpty()) {
            EXPECT_EQ(t.Inteiro("NR_VIAGEM"), 12);
        }
    }
}

TEST(LeitorTxt, ColunasAlemDosCamposEValoresQueFaltam) {
    Bancada b;
    Fonte f;
    // OBS is no field: read past, even empty. EXTRA has no "|" after it: not a column.
    f.declaracoes[1] = "200|CD_PRODUTOR_IE|OBS|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|EXTRA";
    f.recebimentos = {"211|" + kIeA + "||03/01/2022|100,00|ABC1234", // the last value without its "|"
                      "211|" + kIeA + "|rota 2|04/01/2022|100,00"};  // a value short: the plate is empty
    b.Importa(f);
    EXPECT_EQ(b.Erros(), QStringList({Linha(7) + " Tipo 211| - campo CD_PLACA não informado", ""}));
    ASSERT_EQ(b.Recebimentos(), 1);
    EXPECT_EQ(b.s().dados->cdsDados.Texto("CD_PLACA"), "ABC1234");
}

// A line whose digest was seen is reported and skipped. The digest counts every character outside
// ASCII as "?", whatever its bytes, so two names that differ only in an accent are the same line.
TEST(LeitorTxt, LinhaRepetidaESegundaIgnorada) {
    const QString produtor = "411|" + kIeA + "|" + kCpfA + "|JOSÉ DA SILVA|";
    const QString acento = "411|" + kIeA + "|" + kCpfA + "|JOSÊ DA SILVA|";
    const QString interrogacao = "411|" + kIeA + "|" + kCpfA + "|JOS? DA SILVA|"; // one "?" per character
    const struct {
        const char* nome;
        std::function<void(Fonte&)> muda;
        QString repetida; // "" when no line repeats
        // The encoding of the bytes; Windows-1252 unless stated.
        const char* codificacao = "Windows-1252";
    } casos[] = {
        {"recebimento", [](Fonte& f) { f.recebimentos[1] = f.recebimentos[0]; },
         Recebimento(kIeA, "03/01/2022")},
        {"nota (mais de um bloco do digesto)", [](Fonte& f) { f.notas << f.notas[0]; }, Nota(kIeA)},
        {"acento diferente", [&](Fonte& f) { f.produtores << acento; }, acento},
        {"interrogação em UTF-8", [&](Fonte& f) { f.produtores << interrogacao; }, interrogacao, "UTF-8"},
        {"acento em UTF-16", [&](Fonte& f) { f.produtores << acento; }, acento, "UTF-16"},
        {"letra diferente", [&](Fonte& f) { f.produtores << QString(produtor).replace("JOSÉ", "JOSA"); }, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Bancada b;
        Fonte f;
        c.muda(f);
        const QString texto = f.Linhas().join("\r\n") + "\r\n";
        // UTF-8 and UTF-16 bytes get their byte-order marks; the default uses Fonte's Windows-1252
        // bytes.
        const QByteArray bytes =
            QByteArray(c.codificacao) == "UTF-8" ? "\xEF\xBB\xBF" + texto.toUtf8()
            : QByteArray(c.codificacao) == "UTF-16"
                ? "\xFF\xFE" + QByteArray(QStringEncoder(QStringConverter::Utf16LE)(texto))
                : f.Bytes();
        b.Importa(bytes);
        // Without a repeat, no line of the list may mention a duplicate.
        if (c.repetida.isEmpty()) {
            EXPECT_FALSE(b.Erros().join("\n").contains("duplicada")) << b.Erros().join("\n").toStdString();
            continue;
        }
        // lastIndexOf finds the second copy, which is the one reported; +1 turns the index into a
        // line number.
        const int n = static_cast<int>(f.Linhas().lastIndexOf(c.repetida)) + 1;
        // The duplicate leads the list, and left(4) gives its type with the bar, e.g. "411|".
        EXPECT_EQ(b.Erros().first(),
                  Linha(n) + " Tipo " + c.repetida.left(4) +
                      " - informação duplicada para todo conteúdo da linha: " + c.repetida);
    }
}

// A block declared again reads its later lines in the new column order; a declaration that repeats an
// earlier line is skipped as any repeated line, and the order in force stays.
TEST(LeitorTxt, NovaDeclaracaoMudaAOrdemDasColunas) {
    Fonte f;
    // A copy of the original 200 declaration, put back later as a repeat.
    const QString primeira = f.declaracoes[1];
    f.recebimentos = {Recebimento(kIeA, "03/01/2022", "100,00", "AAA1111"),
                      "200|CD_PLACA|QT_LITROS|DT_RECEBIMENTO|CD_PRODUTOR_IE|",
                      "211|BBB2222|250,50|04/01/2022|" + kIeA + "|", primeira,
                      "211|CCC3333|300|05/01/2022|" + kIeA + "|"};
    Bancada b;
    b.Importa(f);
    ASSERT_FALSE(b.Erros().isEmpty());
    EXPECT_EQ(b.Erros().first(),
              Linha(9) + " Tipo 200| - informação duplicada para todo conteúdo da linha: " + primeira);
    Tabela& t = b.s().dados->cdsDados;
    ASSERT_EQ(b.Recebimentos(), 3);
    QStringList lidos;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
        lidos << t.Texto("CD_PRODUTOR_IE") + " " + t.Texto("DT_RECEBIMENTO") + " " + t.Texto("QT_LITROS") +
                     " " + t.Texto("CD_PLACA");
    // Amounts read back without trailing zeros: 100,00 as 100 and 250,50 as 250,5.
    EXPECT_EQ(lidos, QStringList({kIeA + " 03/01/2022 100 AAA1111", kIeA + " 04/01/2022 250,5 BBB2222",
                                  kIeA + " 05/01/2022 300 CCC3333"}));
}

TEST(LeitorTxt, RecebimentoAntesDaDeclaracaoIgnoradoEmSilencio) {
    Bancada b;
    Fonte f;
    // Inserted at index 1, ahead of the 200 declaration. It is skipped without a problem line, so
    // only the two regular receipts are stored.
    f.declaracoes.insert(1, Recebimento(kIeA, "05/01/2022"));
    b.Importa(f);
    EXPECT_EQ(b.Erros(), QStringList({""}));
    EXPECT_EQ(b.Recebimentos(), 2);
}

TEST(LeitorTxt, TipoDeRegistro) {
    const QString lista = kListaTipos;
    const std::pair<QString, QString> casos[] = {
        {"|211|x|", Linha(6) + " - Linha do registro NÃO deve iniciar com a barra vertical \"|\"."},
        {"21", Linha(6) + " - Tipo de registro (21)" + lista + "- Use a barra separadora logo após o código"},
        {"", Linha(6) + " - Tipo de registro ()" + lista + "- Use a barra separadora logo após o código"},
        {"212|x|", Linha(6) + " - Tipo de registro (212|)" + lista + "(Linha lida - 212|x| -> Ver Manual)"},
        {"211;x;", Linha(6) + " - Tipo de registro (211;)" + lista + "(Linha lida - 211;x; -> Ver Manual)"},
        {"499|qualquer coisa|", ""},
    };
    for (const auto& [linha, erro] : casos) {
        SCOPED_TRACE(linha.toStdString());
        Bancada b;
        Fonte f;
        f.declarante << linha;
        b.Importa(f);
        EXPECT_EQ(b.Erros(), erro.isEmpty() ? QStringList({""}) : QStringList({erro, ""}));
        // The bad line never costs a receipt.
        EXPECT_EQ(b.Recebimentos(), 2);
    }
}

TEST(LeitorTxt, ArquivoSoDeLinhasRuinsParaDepoisDeCemMilOcorrencias) {
    Bancada b;
    Fonte f;
    for (int i = 0; i < 100010; ++i)
        f.declarante << "x" + QString::number(i);
    b.Importa(f);
    ASSERT_GT(b.Erros().size(), 100001);
    EXPECT_LT(b.Erros().size(), 100010);
    EXPECT_EQ(b.Erros()[100001],
              "Leitura interrompida na linha 100006: mais de 100000 ocorrências. Corrija as "
              "linhas acima e importe novamente.");
    EXPECT_FALSE(b.Aceita());
}

TEST(LeitorTxt, VerificacaoDeColunasComApendice) {
    Bancada b;
    Fonte f;
    // Names are searched case-sensitively, each followed by "|".
    f.declaracoes[1] = "200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|cd_placa|";
    // The last name lacks its trailing bar, so NM_PRODUTOR is not found.
    f.declaracoes[3] = "400|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR";
    b.Importa(f);
    // One line per missing column, with the name padded by dots, then the separator.
    const QStringList inicio = {
        "Campo CD_PLACA................. não localizado na linha de declaração de colunas tipo (" +
            f.declaracoes[1] + ") ou não grafado corretamente.",
        "Campo NM_PRODUTOR.............. não localizado na linha de declaração de colunas tipo (" +
            f.declaracoes[3] + ") ou não grafado corretamente.",
        kTracos182};
    const QStringList erros = b.Erros();
    EXPECT_EQ(erros.mid(0, 3), inicio);
    // The rest of the list must equal what AcrescentaMetadadosEmSlErros adds to an empty list.
    b.s().slErros.clear();
    AcrescentaMetadadosEmSlErros(b.s());
    EXPECT_EQ(erros.mid(3), b.s().slErros);
    // Nothing was read.
    EXPECT_EQ(b.Produtores() + b.Notas() + b.Recebimentos(), 0);
}

TEST(LeitorTxt, LinhasDeEstrutura) {
    {
        // Without the 300 declaration its invoices are skipped: the cross-table check finds the receipts
        // alone, and the structure lines say why.
        Bancada b;
        Fonte f;
        // Removes the 300 declaration.
        f.declaracoes.removeAt(2);
        b.Importa(f);
        EXPECT_EQ(b.Erros(),
                  QStringList({"IE_Produtor " + kIeA + kSemNota, kTracos182, kExplicacao, "", kFalta300}));
        EXPECT_EQ(b.Notas(), 0);
        EXPECT_EQ(b.Recebimentos(), 2);
    }
    {
        Bancada b;
        Fonte f;
        // A second 100 declaration is placed after the first, and the 111 line is removed.
        f.declaracoes.insert(1, "100|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|OUTRA|");
        f.declarante.clear();
        b.Importa(f);
        EXPECT_EQ(
            b.Erros(),
            QStringList({"Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - quantidade "
                         "informada excede o parâmetro esperado de 1 ocorrência!",
                         kFalta111}));
        EXPECT_FALSE(b.Aceita()); // a file whose only problems are structural does not pass
    }
}

TEST(LeitorTxt, ProblemaAntesDeUmaDeclaracaoCancelaALeitura) {
    Bancada b;
    Fonte f;
    const QStringList linhas = {
        f.declaracoes[0], f.declaracoes[1], f.declarante[0], Recebimento(kIeA, "03/01/2022", "x"),
        f.declaracoes[2], f.declaracoes[3], f.notas[0],      f.produtores[0]};
    EXPECT_FALSE(b.Importa(linhas));
    EXPECT_EQ(b.Erros(),
              QStringList({Linha(4) + " Tipo 211| - campo QT_LITROS(x) deve conter somente a vírgula "
                                      "como separador de decimais e SEM separador de milhares",
                           kTracos182}));
    // A problem before a declaration cancels the reading: the flag is set, the cancel message is
    // shown, and the invoice and producer are never stored.
    EXPECT_TRUE(b.s().Cancelado);
    EXPECT_EQ(b.a.ui.Mensagens(),
              QStringList({"Importação cancelada ou interrompida por erros de formatação!"}));
    EXPECT_EQ(b.Notas() + b.Produtores(), 0);
}

TEST(LeitorTxt, DeclaranteDaLinha111) {
    Bancada b;
    Fonte f;
    // A CNPJ and an IE that differ from the attached declarant.
    f.declarante = {"111|OUTRO|99888777000100|0000000000001|x@y.z|"};
    b.Importa(f);
    EXPECT_EQ(b.Erros(), QStringList({"CNPJ do declarante não contido na linha tipo 111",
                                      "Inscrição do declarante não contida na linha tipo 111", ""}));
    EXPECT_EQ(b.Recebimentos(), 0); // the pass ended at the 111 line
    EXPECT_FALSE(b.s().Cancelado);
}

TEST(LeitorTxt, EscapeCancelaAPassagem) {
    {
        // Asked at the third line and confirmed: the declarations of 300 and 400 were never read.
        Bancada b;
        b.a.ui.escapeApos = 2;
        b.a.ui.respostas = {true};
        EXPECT_FALSE(b.Importa(Fonte()));
        EXPECT_TRUE(b.s().Cancelado);
        EXPECT_EQ(b.a.ui.Perguntas(), QStringList({"Confirma cancelamento?"}));
        EXPECT_EQ(b.a.ui.Mensagens(),
                  QStringList({"Importação cancelada ou interrompida por erros de formatação!"}));
        // Only structure lines remain, for what was never reached: the 300 and 400 declarations
        // and the 111 line.
        EXPECT_EQ(b.Erros(), QStringList({kFalta300, kFalta400, kFalta111}));
    }
    {
        Bancada b;
        b.a.ui.escapeApos = 2;
        // The question is answered no, so the reading goes on to the end.
        b.a.ui.respostaSempre = false;
        b.Importa(Fonte());
        EXPECT_EQ(b.Erros(), QStringList({""}));
        EXPECT_EQ(b.Recebimentos(), 2);
    }
}

// Whatever the bytes, the reading ends with lines in the list and never throws.
TEST(LeitorTxt, EntradasRuinsDaoLinhasClaras) {
    {
        // Nothing to read: only the structure lines, the first of them leading the list so that the
        // import fails.
        for (const QByteArray& bytes : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
            Bancada b;
            b.Importa(bytes);
            // An empty file and a byte-order mark alone both give the five structure lines.
            EXPECT_EQ(b.Erros(), QStringList({kFalta100, kFalta200, kFalta300, kFalta400, kFalta111}));
            EXPECT_TRUE(ImportacaoFalhou(b.a.s()));
        }
    }
    {
        // A line far longer than the reading buffer, and bytes of every kind.
        Bancada b;
        Fonte f;
        // 3 << 20 is 3145728 characters, far past the reading buffer.
        const QString longa = "211|" + QString(3 << 20, 'A') + "|";
        f.recebimentos[0] = longa;
        QByteArray bytes = f.Bytes();
        bytes.append(QByteArray("\0\x01\xFF\x80|211|\r\n", 11));
        b.Importa(bytes);
        ASSERT_EQ(b.Erros().size(), 3);
        // The long value, cut to 13 characters for the IE, is refused for not being digits.
        EXPECT_EQ(b.Erros()[0], Linha(6) +
                                    " Tipo 211| - campo CD_PRODUTOR_IE(AAAAAAAAAAAAA) deve conter somente "
                                    "dígitos [0..9].");
        // The bytes are echoed in the message as the reader decoded them.
        EXPECT_EQ(b.Erros()[1], Linha(14) + " - Tipo de registro (" + QString::fromLatin1("\0\x01\xFF", 3) +
                                    QChar(0x20AC) + ")" + kListaTipos + "(Linha lida - " +
                                    QString::fromLatin1("\0\x01\xFF", 3) + QChar(0x20AC) +
                                    "|211| -> Ver Manual)");
        // The long line is refused, and the second receipt is stored.
        EXPECT_EQ(b.Recebimentos(), 1);
    }
    gerador::OpcoesMes o = MesDoDeclarante();
    o.produtores = 30;
    o.recebimentos = 10;
    const QByteArray mes = gerador::GeraMesTxt(o);
    // A fixed seed, so the random bytes are the same on every run.
    std::mt19937 rng(7);
    QByteArray aleatorios(200000, '\0');
    for (char& c : aleatorios)
        c = static_cast<char>(rng());
    QByteArray corrompido = mes;
    // Flips bits in every 97th byte from offset 13 on, spread across the whole file.
    for (qsizetype i = 13; i < corrompido.size(); i += 97)
        corrompido[i] = static_cast<char>(corrompido[i] ^ 0x5A);
    const std::pair<const char*, QByteArray> casos[] = {
        {"bytes aleatórios", aleatorios},
        {"cortado no meio de uma linha", mes.left(mes.size() / 2 + 7)},
        {"cortado dentro da declaração 300", mes.left(150)},
        {"corrompido", corrompido},
    };
    for (const auto& [nome, bytes] : casos) {
        SCOPED_TRACE(nome);
        Bancada b;
        EXPECT_NO_THROW(b.Importa(bytes));
        // None of these may pass, and the processing flag is cleared even so.
        EXPECT_FALSE(b.Aceita()) << b.Erros().mid(0, 5).join("\n").toStdString();
        EXPECT_FALSE(b.s().ProcessandoFontes);
    }
}

TEST(LeitorTxt, ArquivoQueNaoAbreLancaErro) {
    Bancada b;
    // A missing file and a directory both throw, and the processing flag is still cleared
    // afterwards.
    EXPECT_THROW(ImportaTabelasDoTxt(b.s(), b.a.Caminho("nao_existe.txt")), std::runtime_error);
    EXPECT_THROW(ImportaTabelasDoTxt(b.s(), b.a.pasta.path()), std::runtime_error);
    EXPECT_FALSE(b.s().ProcessandoFontes);
}

// The generator's text faults, as the benchmarks and larger tests rely on them.
TEST(LeitorTxt, FalhasDoGeradorEncontradas) {
    // Values the text reader stores as they come (plate, freight flag) or accepts (an invoice after the
    // month) leave the month accepted.
    const QStringList aceitas = {"placa-invalida", "frete-invalido", "nota-data-fora"};
    for (const auto& [falha, descricao] : gerador::TiposFalha()) {
        SCOPED_TRACE(falha.toStdString());
        gerador::OpcoesMes o = MesDoDeclarante();
        o.produtores = 6;
        o.recebimentos = 3;
        o.falhas = gerador::LeFalhas(falha);
        // The period fault cannot be generated at all; the generator throws.
        if (falha == "periodo") {
            EXPECT_THROW(gerador::GeraMesTxt(o), gerador::ErroOpcao);
            continue;
        }
        Bancada b;
        b.Importa(gerador::GeraMesTxt(o));
        // Only the three listed faults pass; every other fault must fail the month.
        EXPECT_EQ(b.Aceita(), aceitas.contains(falha)) << b.Erros().mid(0, 5).join("\n").toStdString();
    }
}

// A month with every generator fault that lets the reading go on to the end, a repeated line far from
// the first, values a quick reading does not settle and a record before its declaration: each faulty
// line gets its one problem line and stays out of its table; every other line is stored.
TEST(LeitorTxt, MesComFalhasDaUmaLinhaPorLinhaRuimEGuardaAsDemais) {
    gerador::OpcoesMes o = MesDoDeclarante();
    o.produtores = 300;
    o.recebimentos = 20;
    // A number after a colon sets how many lines get that fault.
    o.falhas =
        gerador::LeFalhas("ie-invalida:2,cpf-invalido:2,cpf-12,nome-vazio,placa-invalida:2,placa-vazia,"
                          "data-fora:2,sem-nota,nota-repetida,nota-data-fora,chave-invalida:2,chave-vazia,"
                          "frete-invalido");
    // Reading as Latin-1 and writing back with toLatin1 keeps the bytes unchanged.
    QStringList linhas = QString::fromLatin1(gerador::GeraMesTxt(o)).split("\r\n");
    // Index of the first invoice line; the extra receipts go just before it.
    const qsizetype meio = linhas.indexOf(QRegularExpression("311\\|.*"));
    ASSERT_GT(meio, 0);
    // The IE of the line at index 6.
    const QString ie = linhas[6].split('|')[1];
    // Inserting at the same index pushes earlier inserts down, so the final order is: the 14-digit
    // amount, 07/13/2022, 5/1/2022, then the amount with a thousands separator.
    linhas.insert(meio, "211|" + kIeDecl + "|05/01/2022|1.234,50|ABC1234|");
    linhas.insert(meio, "211|" + ie + "|5/1/2022|1234,50|XYZ9876|");
    linhas.insert(meio, "211|" + ie + "|07/13/2022|12,3,4|XYZ9876|");
    linhas.insert(meio, "211|" + ie + "|06/01/2022|99999999999999|XYZ9876|");
    // A copy of the line at index 7, inserted before the last two lines so that the repeat is far
    // from the first.
    const QString repetida = linhas[7];
    linhas.insert(linhas.size() - 2, repetida);
    // Inserted at index 0, this shifts every line by one, so the line at index meio becomes line
    // meio + 2.
    linhas.insert(0, "211|" + kIeA + "|03/01/2022|1,00|AAA0000|"); // before its declaration
    Bancada b;
    b.Importa(linhas.join("\r\n").toLatin1());

    const QStringList& e = b.Erros();
    // Line n has the 14-digit amount, n+1 the impossible date, n+2 the short date and n+3 the
    // thousands separator.
    const int n = static_cast<int>(meio) + 2; // the first line inserted there
    const QString rec = " Tipo 211| - campo ";
    for (const QString& esperada :
         {Linha(n) + rec +
              "QT_LITROS(99999999999999) quantidade de dígitos excede o tamanho esperado para um tipo "
              "decimal",
          Linha(n + 1) + rec + "DT_RECEBIMENTO(07/13/2022) não informado ou inválido!",
          Linha(n + 3) + rec +
              "QT_LITROS(1.234,50) deve conter somente a vírgula como separador de decimais e SEM "
              "separador de milhares",
          Linha(static_cast<int>(linhas.lastIndexOf(repetida)) + 1) +
              " Tipo 211| - informação duplicada para todo conteúdo da linha: " + repetida})
        EXPECT_EQ(e.count(esperada), 1) << esperada.toStdString();
    EXPECT_GT(e.size(), 20) << e.mid(0, 8).join("\n").toStdString();
    // The short date 5/1/2022 and the line before its declaration give no problem line.
    EXPECT_TRUE(e.filter(QRegularExpression("^" + Linha(n + 2) + "|^" + Linha(1) + " ")).isEmpty());

    // Every record line without a problem line is stored; the one before its declaration is not.
    const auto semProblema = [&](const QString& tipo) {
        // The lines of a type minus the problem lines that name that type.
        const qsizetype linhasDoTipo = linhas.filter(QRegularExpression("^" + tipo + "\\|")).size();
        return static_cast<int>(linhasDoTipo - e.filter(" Tipo " + tipo + "| ").size());
    };
    // The line before its declaration has no problem line yet is not stored, hence minus one.
    EXPECT_EQ(b.Recebimentos(), semProblema("211") - 1);
    EXPECT_EQ(b.Notas(), semProblema("311"));
    Tabela& t = b.s().dados->cdsDados;
    QStringList lidos;
    for (t.Primeiro(); !t.Eof(); t.Proximo())
        if (t.Texto("CD_PLACA") == "XYZ9876" || t.Texto("CD_PLACA") == "AAA0000")
            lidos << t.Texto("CD_PRODUTOR_IE") + " " + t.Texto("DT_RECEBIMENTO") + " " + t.Texto("QT_LITROS");
    // Of the lines with those plates, only the short-date receipt is stored, read as 05/01/2022
    // and 1234,5.
    EXPECT_EQ(lidos, QStringList({ie + " 05/01/2022 1234,5"}));
}
