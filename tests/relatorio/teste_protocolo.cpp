// The protocol page as the core lays it out: lines, places, fonts; the summary; the reports given up.

#include "impressao_qt.h"
#include "interacao_roteirizada.h"
#include "midia_protocolo.h"

#include "base/versao.h"
#include "viewer/protocolo.h"

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Message texts must match the program's own strings character for character, since the tests
// compare whole lists.
const QString kMsgSemXml = QStringLiteral(
    "Arquivo XML não pode ser carregado, provavelmente por não atender a uma estrutura de esperada para um "
    "foramto XML!");
const QString kMsgNaoTransmitido = QStringLiteral("Arquivo não transmitido!\n\nA visualização ou impressão "
                                                  "deste conteúdo deve ser precedida da transmissão "
                                                  "do arquivo à QOR/ZQ!");
const QString kMsgTeste = QStringLiteral("Prossegue na condição de teste para este perfil QOR");

// Each test loads a media document into doc with Carrega and builds catalogo from it.
// GeraProtocolo then reads both under ctx.
class Protocolo : public ::testing::Test {
protected:
    InteracaoRoteirizada ui;
    pugi::xml_document doc;
    TCatalogoXml catalogo;
    // A fixed generation time makes the "Data de geração" line predictable. A domain other than
    // the one used in the summary tests leads to the regular protocol.
    ContextoProtocolo ctx{QStringLiteral("TITULO DA APLICACAO"), QStringLiteral("OUTRO"),
                          QDateTime(QDate(2024, 3, 15), QTime(10, 0, 5))};

    void Carrega(bool comProtocolo) {
        const QByteArray xml = MidiaXml(comProtocolo);
        // encoding_auto lets pugixml take the encoding from the document itself.
        ASSERT_TRUE(doc.load_buffer(xml.constData(), xml.size(), pugi::parse_default, pugi::encoding_auto));
        // The catalogue is rebuilt from each load, so it always matches the document just parsed.
        catalogo = RetornaCatalogoXml(doc);
    }
    // Texts of the page lines from index desde to the end, used to compare the body apart from the
    // header.
    static QStringList Textos(const PaginaRelatorio& p, int desde = 0) {
        QStringList t;
        for (int i = desde; i < p.linhas.size(); ++i)
            t << p.linhas[i].texto;
        return t;
    }
};

TEST_F(Protocolo, PaginaDoProtocoloLinhaALinha) {
    Carrega(true);
    const std::optional<PaginaRelatorio> p = GeraProtocolo(ui, catalogo, doc, ctx);
    ASSERT_TRUE(p);
    EXPECT_TRUE(ui.Mensagens().isEmpty());
    // The status first announces generation, then is cleared with an empty text.
    EXPECT_EQ(ui.Textos(Evento::Status), QStringList({"Gerando Resumo/Protocolo...", ""}));

    struct Esperada {
        double linha;
        QString texto;
        QString fonte;
        int tamanho;
        bool negrito;
    };
    // Both rulers are 190 characters long.
    const QString tracos(190, '-'), iguais(190, '=');
    // Header lines sit 0.37 cm apart from 1.37: 1.37, 1.74, 2.11, 2.48, 2.85, all at column 1.0.
    const std::vector<Esperada> cabecalho = {
        {1.37, "PROTOCOLO DA TRANSMISSÃO DE DADOS À QOR/ZQ - Página 1", "Arial", 9, true},
        {1.74, "CNPJ: 11222333/0001-81 - LATICÍNIO SÃO JOSÉ", "Arial", 9, false},
        {2.11, "Inscrição - BRV: 000000000-0183", "Arial", 9, false},
        {2.48, tracos, "Courier New", 9, false},
        {2.85, iguais, "Courier New", 8, true},
    };
    ASSERT_GT(p->linhas.size(), qsizetype(cabecalho.size()));
    for (size_t i = 0; i < cabecalho.size(); ++i) {
        const LinhaRelatorio& l = p->linhas[qsizetype(i)];
        SCOPED_TRACE(i);
        EXPECT_NEAR(l.linha, cabecalho[i].linha, 1e-9);
        EXPECT_DOUBLE_EQ(l.coluna, 1.0);
        EXPECT_EQ(l.texto, cabecalho[i].texto);
        EXPECT_EQ(l.fonte, cabecalho[i].fonte);
        EXPECT_EQ(l.tamanho, cabecalho[i].tamanho);
        EXPECT_EQ(l.negrito, cabecalho[i].negrito);
    }

    const QStringList corpo = {
        "Nome da aplicação utilizada........: TITULO DA APLICACAO",
        "Arquivo de origem..................: BRV_P_01_0000000000183_202401.xml",
        "Data de geração da mídia...........: 01/02/2024 08:00:00",
        "Versão geradora....................: 1.0",
        tracos,
        "Operações..........................: RECEBIMENTO DE LEITE",
        "Data transmissão...................: 20/02/2024",
        "Hora transmissão...................: 10:11:12",
        "Número protocolo...................: 2024000123",
        tracos,
        iguais,
        "Responsável - email................: leite@exemplo.com.br",
        iguais,
        "Data de geração deste PROTOCOLO....: 15/03/2024 10:00:05",
        "Versão atual.......................: " + VersaoAtual(),
        tracos,
        "Autenticação de integridade VEX-QOR: " + kVerificador,
        "Autenticação protocolo             : " + kMd5Protocolo,
    };
    EXPECT_EQ(Textos(*p, int(cabecalho.size())), corpo);
    // Every body line one 0.4 cm step below the last, in the monospaced face; bold from the first ruler
    // to the operations' block end, and for the closing ruler and the authentications.
    const std::vector<bool> negrito = {false, false, false, false, true,  true,  true, true, true,
                                       true,  true,  false, true,  false, false, true, true, true};
    for (int i = 0; i < corpo.size(); ++i) {
        const LinhaRelatorio& l = p->linhas[int(cabecalho.size()) + i];
        SCOPED_TRACE(l.texto.toStdString());
        // Body lines start one step below the last header line. For example i = 0 gives 3.25, and
        // the eighteenth line, i = 17, gives 2.85 + 7.2 = 10.05.
        EXPECT_NEAR(l.linha, 2.85 + 0.4 * (i + 1), 1e-9);
        EXPECT_EQ(l.fonte, "Courier New");
        EXPECT_EQ(l.tamanho, 9);
        EXPECT_EQ(l.negrito, negrito[size_t(i)]);
    }
}

TEST_F(Protocolo, SemProtocoloNaRedeDoFabricanteSaiOResumo) {
    Carrega(false);
    // In this domain a media file without a protocol still yields a page, and the test-condition
    // message follows the refusal text.
    ctx.dominio = QStringLiteral("bramota");
    const std::optional<PaginaRelatorio> p = GeraProtocolo(ui, catalogo, doc, ctx);
    ASSERT_TRUE(p);
    EXPECT_EQ(ui.Mensagens(), QStringList({kMsgNaoTransmitido, kMsgTeste}));
    const QStringList t = Textos(*p);
    EXPECT_EQ(t.first(), QString::fromUtf8("RESUMO - RECEBIMENTO DE LEITE - Página 1"));
    EXPECT_TRUE(t.contains("Status VEX-QOR.....................: Arquivo não transmitido"));
    EXPECT_TRUE(t.contains("Data de geração deste RESUMO.......: 15/03/2024 10:00:05"));
    // The summary drops the transmission fields and ends with the integrity line, without the
    // protocol authentication.
    EXPECT_FALSE(t.join('\n').contains("Número protocolo"));
    EXPECT_FALSE(t.join('\n').contains("Data transmissão"));
    EXPECT_EQ(t.last(), "Autenticação de integridade VEX-QOR: " + kVerificador);
}

// In both refusals GeraProtocolo returns nothing, shows only its reason and never reaches the
// status text.
TEST_F(Protocolo, RelatorioDesistidoMostraOMotivoENadaMais) {
    struct Caso {
        const char* nome;
        bool documento;
        bool comProtocolo;
        QStringList mensagens;
    };
    for (const Caso& c :
         {Caso{"documento sem conteúdo", false, true, {kMsgSemXml}},
          Caso{"sem protocolo fora da rede do fabricante", true, false, {kMsgNaoTransmitido}}}) {
        SCOPED_TRACE(c.nome);
        ui.Limpa();
        doc.reset();
        Carrega(c.comProtocolo);
        // The catalogue is built from the full document before doc is emptied, so only the
        // document's emptiness causes the refusal.
        if (!c.documento) doc.reset();
        EXPECT_FALSE(GeraProtocolo(ui, catalogo, doc, ctx));
        EXPECT_EQ(ui.Mensagens(), c.mensagens);
        EXPECT_TRUE(ui.Textos(Evento::Status).isEmpty());
    }
}

// With margin 0 the header uses column 0.5 for its five lines. It returns 2.85, the last header
// line that the body steps from, and leaves the page number, NovaPagina and Salto as they were.
TEST_F(Protocolo, CabecalhoComMargemZeroUsaMeioCentimetroEDevolveOPasso) {
    Carrega(true);
    EstadoRelatorio e = IniciaEstadoProtocolo();
    e.Margem = 0;
    e.Salto = 0.4;
    PaginaRelatorio p;
    EXPECT_NEAR(Cabecalho(e, p, catalogo, "T"), 2.85, 1e-9);
    ASSERT_EQ(p.linhas.size(), 5);
    for (const LinhaRelatorio& l : p.linhas)
        EXPECT_DOUBLE_EQ(l.coluna, 0.5);
    EXPECT_EQ(e.Pagina, 1);
    EXPECT_FALSE(e.NovaPagina);
    EXPECT_DOUBLE_EQ(e.Salto, 0.4);
}

} // namespace
