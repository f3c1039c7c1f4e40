/*
 * Checks the writer that turns the month's declarant, producer, receipt and invoice tables into
 * the data part of the media: a list of lines that is also written to ArqDados. MesTeste fills the
 * tables and settings, and GeraDados runs the writer, which collects its messages in slErros. The
 * tests pin the exact lines and their order, the escaping and number formats, and which blocks a
 * producer gets from what it holds and from the sem movimento settings. They also cover the
 * ambiente line chosen from USERDOMAIN and the mode, the messages for blank or refused fields, and
 * empty tables and unwritable targets.
 */
#include "mes_teste.h"

#include "base/versao.h"
#include "media/escritor_midia.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIeA = QStringLiteral("0012345678901");
const QString kIeB = QStringLiteral("0012345678902");

QStringList Entre(const QStringList& linhas, const QString& de, const QString& ate) {
    const qsizetype i = linhas.indexOf(de), j = linhas.indexOf(ate, i);
    return i < 0 || j < 0 ? QStringList() : linhas.mid(i, j - i + 1);
}

} // namespace

TEST(EscritorMidia, MesCompletoLinhaALinha) {
    // Fixes USERDOMAIN so the ambiente line is the homologation text, whatever the machine's
    // domain.
    VariavelAmbiente dominio("USERDOMAIN", "LATICINIO");
    MesTeste m;
    // Added out of order: producers go by IE, receipts and invoices by date, same-day receipts as added.
    m.Produtor(kIeB, QStringLiteral("98765432100"), QStringLiteral("MARIA <FILHA> & CIA"));
    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("JOSÉ \"ZÉ\" D'ÁVILA"));
    // The two receipts on the 5th are added as 100.5 and then 200 and keep that order, while the
    // receipt on the 3rd is added later but comes first by date.
    m.Recebimento(kIeA, QDate(2024, 2, 5), 100.5, QStringLiteral("abc-1d23"));
    m.Recebimento(kIeB, QDate(2024, 2, 1), 10, QStringLiteral("XYZ9876"));
    m.Recebimento(kIeA, QDate(2024, 2, 3), 50.25, QStringLiteral("0000000"));
    m.Recebimento(kIeA, QDate(2024, 2, 5), 200, QStringLiteral("ABC1D23"));
    m.Nota(kIeB, QDate(2024, 2, 29), QStringLiteral("A&B"));
    // No series is given here, and the expected line shows 1 in cd_serie for this invoice.
    m.Nota(kIeA, QDate(2024, 2, 29));
    bool ok = false;
    const QStringList linhas = m.GeraDados(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.s.slErros, QStringList());

    // Invoice fields shared by both producers, with only the series varying. Decimals use a comma,
    // most values have two places and vr_incentivo has four.
    const QString nota = QStringLiteral(
        "<dt_nf>29/02/2024</dt_nf><nr_nf>1234</nr_nf><cd_serie>%1</cd_serie>"
        "<cd_chave>31240211222333000181550010000012341000012345</cd_chave><fl_responsabilidade>P</"
        "fl_responsabilidade>"
        "<qt_litros>350,75</qt_litros><vr_total_nf>700,50</vr_total_nf><vr_mercadoria>650,00</vr_mercadoria>"
        "<vr_frete>50,50</vr_frete><vr_bc>700,50</vr_bc><vr_incentivo>17,5125</vr_incentivo>"
        "<vr_deducoes>0,00</vr_deducoes><vr_icms>84,06</vr_icms>");
    // The quantity lines count producers, receipts and invoices: 2, 4 and 2. Names and the series
    // are escaped with the five XML entities, and each receipt is tagged d plus its two-digit day
    // of month.
    const QStringList esperado = {
        "    <dadosDeclarante>",
        "<ambiente>HOMOLOGACAO - SEM VALOR LEGAL</ambiente>",
        "<id>0001</id>",
        "<nm_declarante>Laticínios Ouro &amp; Prata Ltda</nm_declarante>",
        "<cd_cnpj>11222333000181</cd_cnpj>",
        "<cd_ie>0623079040081</cd_ie>",
        "<ds_email>fiscal@ouroprata.com.br</ds_email>",
        "<cd_cnae>1052000</cd_cnae>",
        "<cd_segmento>01</cd_segmento>",
        "<ds_segmento>01 - Brenvo</ds_segmento>",
        "</dadosDeclarante>",
        "    <parametrosGerais>",
        "      <versaoDados>" + VersaoAtual() + "</versaoDados>",
        "      <nomeEnvio>BRV_H_01_0623079040081_202402.xml</nomeEnvio>",
        "      <periodo>",
        "        <anoMes>202402</anoMes>",
        "        <inicio>01/02/2024</inicio>",
        "        <fim>29/02/2024</fim>",
        "      </periodo>",
        "      <segmentoCodigo>01</segmentoCodigo>",
        "      <segmentoDescricao>01 - Brenvo</segmentoDescricao>",
        "      <quantidadeProdutores>2</quantidadeProdutores>",
        "      <quantidadeOperacoes>4</quantidadeOperacoes>",
        "      <quantidadeNotas>2</quantidadeNotas>",
        "      <colunasProdutores>CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|</colunasProdutores>",
        "      <colunasRecebimentos>CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|</colunasRecebimentos>",
        "      "
        "<colunasNotas>CD_PRODUTOR_IE|DT_NF|NR_NF|CD_SERIE|CD_CHAVE|FL_RESPONSABILIDADE|QT_LITROS|VR_TOTAL_"
        "NF|"
        "VR_MERCADORIA|VR_FRETE|VR_BC|VR_INCENTIVO|VR_DEDUCOES|VR_ICMS|</colunasNotas>",
        "      <dataGeracaoXml>15/03/2024 10:00:00</dataGeracaoXml>",
        "    </parametrosGerais>",
        "<mapaRecebimentos>",
        "  <produtor IE=\"0012345678901\">",
        "    <dadosProdutor>",
        "      <cd_produtor_cpf>12345678909</cd_produtor_cpf>",
        "      <nm_produtor>JOSÉ &quot;ZÉ&quot; D&apos;ÁVILA</nm_produtor>",
        "    </dadosProdutor>",
        "<notasFiscais>",
        "      <nota>" + nota.arg("1") + "      </nota>",
        "</notasFiscais>",
        "    <movimentacaoDiaria>",
        "       <d03><dt_recebimento>03/02/2024</dt_recebimento><qt_litros>50,25</qt_litros>"
        "<cd_placa>0000000</cd_placa>      </d03>",
        "       <d05><dt_recebimento>05/02/2024</dt_recebimento><qt_litros>100,50</qt_litros>"
        "<cd_placa>ABC1D23</cd_placa>      </d05>",
        "       <d05><dt_recebimento>05/02/2024</dt_recebimento><qt_litros>200,00</qt_litros>"
        "<cd_placa>ABC1D23</cd_placa>      </d05>",
        "    </movimentacaoDiaria>",
        "  </produtor>",
        "  <produtor IE=\"0012345678902\">",
        "    <dadosProdutor>",
        "      <cd_produtor_cpf>98765432100</cd_produtor_cpf>",
        "      <nm_produtor>MARIA &lt;FILHA&gt; &amp; CIA</nm_produtor>",
        "    </dadosProdutor>",
        "<notasFiscais>",
        "      <nota>" + nota.arg("A&amp;B") + "      </nota>",
        "</notasFiscais>",
        "    <movimentacaoDiaria>",
        "       <d01><dt_recebimento>01/02/2024</dt_recebimento><qt_litros>10,00</qt_litros>"
        "<cd_placa>XYZ9876</cd_placa>      </d01>",
        "    </movimentacaoDiaria>",
        "  </produtor>",
        "</mapaRecebimentos>",
    };
    EXPECT_EQ(linhas, esperado);
    // The tables are left unfiltered, in the writer's orders, on their first rows.
    EXPECT_EQ(m.s.dados->cdsDados.IndiceAtivo(), "indexIeDtRecebimento");
    EXPECT_EQ(m.s.dados->cdsProdutores.IndiceAtivo(), "indexIeProdutores");
    EXPECT_EQ(m.s.dados->cdsNotasFiscais.Indices().size(), 1u);
    EXPECT_EQ(m.s.dados->cdsNotasFiscais.IndiceAtivo(), "indexIeDataNota");
    EXPECT_EQ(m.s.dados->cdsProdutores.Texto("CD_PRODUTOR_IE"), kIeA);
}

// What a producer's block says about movement, by what the tables hold and the "sem movimento" box.
TEST(EscritorMidia, CompletudeDoProdutor) {
    // The identifier with a hyphen before its last four digits, as the messages print it.
    const QString F = QStringLiteral("001234567-8901");
    // The name padded with dots to 45 characters, as the messages print it.
    const QString P = QStringLiteral("ANA") + QString(42, QLatin1Char('.'));
    const QString semRec = F + " " + P + ": Sem movimentação de recebimentos de leite no período";
    const QString semNota = F + " " + P + ": Nota Fiscal Global não encontrada para o produtor";
    // Each case gives whether the producer has a receipt, an invoice and the box, then the
    // expected errors, whether the situation line appears and whether the invoice and daily blocks
    // are written. The blocks need both a receipt and an invoice. The box removes the errors and
    // adds the situation line only when both are absent.
    const struct {
        const char* caso;
        bool recebimento, nota, caixa;
        QStringList erros;
        bool situacao, blocos;
    } casos[] = {
        {"completo", true, true, false, {}, false, true},
        {"completo com a caixa", true, true, true, {}, false, true},
        {"sem recebimentos", false, true, false, {semRec}, false, false},
        {"sem nota", true, false, false, {semNota}, false, false},
        {"sem nota, com a caixa", true, false, true, {semNota}, false, false},
        {"sem nada", false, false, false, {semRec, semNota}, false, false},
        {"sem nada, com a caixa", false, false, true, {}, true, false},
    };
    for (const auto& c : casos) {
        MesTeste m;
        m.s.cbPermitirSemMovimento = c.caixa;
        m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("ANA"));
        if (c.recebimento) m.Recebimento(kIeA, QDate(2024, 2, 5), 100, QStringLiteral("ABC1234"));
        if (c.nota) m.Nota(kIeA, QDate(2024, 2, 29));
        // Another producer's rows must not count for this one.
        m.Recebimento(kIeB, QDate(2024, 2, 5), 1, QStringLiteral("ABC1234"));
        m.Nota(kIeB, QDate(2024, 2, 29));
        const QStringList linhas = m.GeraDados();
        EXPECT_EQ(m.s.slErros, c.erros) << c.caso;
        EXPECT_EQ(
            linhas.contains(QStringLiteral("      <ds_situacao>NÃO INFORMADO/SEM MOVIMENTO</ds_situacao>")),
            c.situacao)
            << c.caso;
        EXPECT_EQ(linhas.contains("<notasFiscais>"), c.blocos) << c.caso;
        EXPECT_EQ(linhas.contains("    <movimentacaoDiaria>"), c.blocos) << c.caso;
        // Whatever the case, the producer's block is closed exactly once.
        EXPECT_EQ(linhas.count("  </produtor>"), 1) << c.caso;
    }
}

TEST(EscritorMidia, CamposEmBrancoDoProdutor) {
    // A name of spaces counts as blank. With all three blank the short message is used; otherwise
    // the message shows each field as given, with a plus after the name.
    const struct {
        QString ie, cpf, nome, erro;
    } casos[] = {
        {"", "", "  ", "Tabela produtores: IE, CPF e Nome do produtor não informados!"},
        {kIeA, "", "ANA",
         "Tabela produtores: IE, CPF ou Nome não contido na expressão (IE:0012345678901 CPF:  Nome: ANA+)"},
        {"", "12345678909", "ANA",
         "Tabela produtores: IE, CPF ou Nome não contido na expressão (IE: CPF: 12345678909 Nome: ANA+)"},
    };
    for (const auto& c : casos) {
        MesTeste m;
        // The box keeps the missing movement from adding messages of its own, so each case yields
        // only the blank-field message.
        m.s.cbPermitirSemMovimento = true;
        m.Produtor(c.ie, c.cpf, c.nome);
        const QStringList linhas = m.GeraDados();
        EXPECT_EQ(m.s.slErros, QStringList{c.erro});
        // The block is written all the same.
        EXPECT_TRUE(linhas.contains("  <produtor IE=\"" + c.ie + "\">")) << c.erro.toStdString();
    }
}

TEST(EscritorMidia, AmbientePorDominioEModo) {
    const struct {
        QByteArray dominio;
        int modo;
        QString linha;
    } casos[] = {
        {"BRAMOTA", moModoOperacionalProducao, "<ambiente>TESTE QOR - SEM VALOR LEGAL</ambiente>"},
        {"BRAMOTA", moModoOperacionalHomologacao, "<ambiente>TESTE QOR - SEM VALOR LEGAL</ambiente>"},
        {"bramota", moModoOperacionalProducao, "<ambiente>MODO PRODUCAO</ambiente>"},
        {QByteArray(), moModoOperacionalHomologacao, "<ambiente>HOMOLOGACAO - SEM VALOR LEGAL</ambiente>"},
        {"LATICINIO", moModoOperacionalProducao, "<ambiente>MODO PRODUCAO</ambiente>"},
        {"LATICINIO", 7, "<id>0001</id>"},
    };
    for (const auto& c : casos) {
        VariavelAmbiente dominio("USERDOMAIN", c.dominio);
        MesTeste m;
        m.s.ModoOperacional = c.modo;
        // With sem movimento on, the declarant lines are written even though the producer tables
        // are empty.
        m.s.GerarMidiaSemMovimento = true;
        const QStringList linhas = m.GeraDados();
        // Guards the linhas[1] access below.
        ASSERT_GE(linhas.size(), 2);
        EXPECT_EQ(linhas[1], c.linha) << c.dominio.constData() << " " << c.modo;
    }
}

TEST(EscritorMidia, DeclaranteSemEmailESemNome) {
    MesTeste m;
    // The fields, in the order the output shows, are id, name, cd_cnpj, cd_ie, e-mail, cd_cnae and
    // the segment code and text. id 7 prints as 0007; the name of spaces is reported and its line
    // left out, and the null e-mail and CNAE become empty elements.
    m.Declarante({7, QStringLiteral("   "), QStringLiteral("11222333000181"),
                  QString::fromLatin1(MesTeste::kIeDeclarante), QVariant(), QVariant(), QStringLiteral("01"),
                  QStringLiteral("01 - Brenvo")});
    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("ANA"));
    m.Recebimento(kIeA, QDate(2024, 2, 5), 100, QStringLiteral("ABC1234"));
    m.Nota(kIeA, QDate(2024, 2, 29));
    const QStringList linhas = m.GeraDados();
    EXPECT_EQ(m.s.slErros,
              QStringList{"Declarante:  Campo NM_DECLARANTE (Nome do declarante) não informado!"});
    EXPECT_EQ(
        Entre(linhas, "<id>0007</id>", "</dadosDeclarante>"),
        (QStringList{"<id>0007</id>", "<cd_cnpj>11222333000181</cd_cnpj>", "<cd_ie>0623079040081</cd_ie>",
                     "<ds_email></ds_email>", "<cd_cnae></cd_cnae>", "<cd_segmento>01</cd_segmento>",
                     "<ds_segmento>01 - Brenvo</ds_segmento>", "</dadosDeclarante>"}));
}

TEST(EscritorMidia, RecebimentosComPlacaOuDataRecusadas) {
    MesTeste m;
    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("ANA"));
    // The plate normalizes to ABC1K23, which is refused, so no cd_placa is written for that day.
    m.Recebimento(kIeA, QDate(2024, 2, 2), 10, QStringLiteral("abc-1k23"));
    m.Recebimento(kIeA, QDate(2024, 2, 3), 10, QString());
    // This date counts as not informed: the tag still takes its day, d30, but dt_recebimento is
    // left out, and the row comes first among the receipts.
    m.Recebimento(kIeA, QDate(1899, 12, 30), 10, QStringLiteral("ABC1234"));
    // A null quantity leaves qt_litros out of that receipt.
    m.Recebimento(kIeA, QDate(2024, 2, 4), QVariant(), QStringLiteral("ABC1234"));
    // An invoice without a date is reported with the unformatted identifier, ahead of every
    // receipt message.
    m.Nota(kIeA, QDate());
    const QStringList linhas = m.GeraDados();
    const QString F = QStringLiteral("001234567-8901");
    // Receipt messages follow date order. Refused values use the tab-led IE-Produtor form, while a
    // missing plate or quantity uses the Produtor form with the formatted identifier and the name.
    EXPECT_EQ(
        m.s.slErros,
        (QStringList{
            "Produtor 0012345678901 ANA - Notas Fiscais: Campo DT_NF (Data Nota) não informado!",
            "\tIE-Produtor: " + F +
                " Campo DT_RECEBIMENTO(Data de recebimento): data não informada. "
                "Verificar arquivo-fonte da importação!",
            "\tIE-Produtor: " + F +
                " Campo CD_PLACA(Nr.Placa) - ABC1K23: placa inválida! Informar \"0000000\" "
                "se inexistente!",
            "Produtor " + F + " ANA - Recebimentos:  Campo CD_PLACA (Nr.Placa) não informado!",
            "Produtor " + F + " ANA - Recebimentos:  Campo QT_LITROS (Quantidade de litros) não informado!",
        }));
    EXPECT_EQ(
        Entre(linhas, "    <movimentacaoDiaria>", "    </movimentacaoDiaria>"),
        (QStringList{
            "    <movimentacaoDiaria>",
            "       <d30><qt_litros>10,00</qt_litros><cd_placa>ABC1234</cd_placa>      </d30>",
            "       <d02><dt_recebimento>02/02/2024</dt_recebimento><qt_litros>10,00</qt_litros>      </d02>",
            "       <d03><dt_recebimento>03/02/2024</dt_recebimento><qt_litros>10,00</qt_litros>      </d03>",
            "       <d04><dt_recebimento>04/02/2024</dt_recebimento><cd_placa>ABC1234</cd_placa>      </d04>",
            "    </movimentacaoDiaria>",
        }));
}

TEST(EscritorMidia, TabelasVaziasEFalhasDeGravacao) {
    MesTeste m;
    bool ok = false;
    // No producers and no "sem movimento": nothing to write, and that is no failure.
    EXPECT_EQ(m.GeraDados(&ok), QStringList());
    EXPECT_TRUE(ok);
    // The data file is created even though no lines were produced.
    EXPECT_TRUE(QFileInfo::exists(m.ArqDados()));
    m.s.GerarMidiaSemMovimento = true;
    const QStringList linhas = m.GeraDados(&ok);
    EXPECT_TRUE(ok);
    // With sem movimento and no producers, the lines end with the closed parameters and an empty
    // mapaRecebimentos.
    EXPECT_EQ(linhas.mid(linhas.size() - 3),
              (QStringList{"    </parametrosGerais>", "<mapaRecebimentos>", "</mapaRecebimentos>"}));

    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("ANA"));
    // Neither target can be written: one is a directory with a file's name, and /dev/full fails
    // writes for lack of space.
    QDir().mkpath(m.a.Caminho("pasta.txt"));
    for (const QString& alvo : {m.a.Caminho("pasta.txt"), QStringLiteral("/dev/full")}) {
        QString motivo;
        // For each target, GeraDadosParaTransmissao returns false, names the target with native
        // separators in motivo and leaves cdsDados unfiltered.
        EXPECT_FALSE(GeraDadosParaTransmissao(m.s, alvo, &motivo)) << alvo.toStdString();
        EXPECT_TRUE(motivo.contains(QDir::toNativeSeparators(alvo))) << motivo.toStdString();
        EXPECT_FALSE(m.s.dados->cdsDados.Filtrada());
    }
}
