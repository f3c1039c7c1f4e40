// The media viewer's core: a generated media loaded into its three tables and its text listing, and the
// media it refuses to list.

#include "ambiente_teste.h"

#include "app/inicializacao.h"
#include "base/periodo.h"
#include "layout/carga_leiautes.h"
#include "media/geracao_midia.h"
#include "sistema/configuracao.h"
#include "sistema/nomes_periodo.h"
#include "viewer/listagem.h"
#include "viewer/visualizador.h"

#include <QFile>

#include <pugixml.hpp>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QString kIeA = QStringLiteral("0012345678901");
const QString kIeB = QStringLiteral("0012345678902");

// February 2024 of one declarant, with the tables filled as an import leaves them.
class Mes {
public:
    AmbienteTeste a;
    // Declared after a because members are initialised in declaration order, and s is bound to the
    // environment's system object when it is set up.
    Sistema& s = a.s();
    // Viewer state that Carrega fills from doc; the tests read its tables, text lines, visible
    // pages and status text.
    EstadoVisualizador v;
    // Holds the parsed media; either GeraEAbre or AbreXml must fill it before Carrega.
    pugi::xml_document doc;

    // Builds the common month: directories, the layout catalogue, February 2024 as the period with
    // an ".xml" extension, the declarant's IE and the period names for that IE, then one declarant
    // record.
    Mes() {
        CriaDiretorios(s);
        CarregaLeiautes(s);
        // The result of RetornaPeriodo is dereferenced without a check, so the fixture relies on
        // February 2024 giving a value.
        s.Periodo = *RetornaPeriodo(2024, 2, QStringLiteral(".xml"));
        s.Declarante.CD_IE = QStringLiteral("0623079040081");
        GeraNomesPeriodo(s, s.Declarante.CD_IE);
        Tabela& d = s.dados->cdsDeclarantes;
        d.Anexa();
        // Written by position, so this order must match the field order of cdsDeclarantes; the
        // name, CNPJ, IE, email and "01 - Brenvo" reappear in the header lines of Cabecalho.
        const QVariantList campos{1,
                                  QStringLiteral("Laticínios Ouro & Prata Ltda"),
                                  QStringLiteral("11222333000181"),
                                  s.Declarante.CD_IE,
                                  QStringLiteral("fiscal@ouroprata.com.br"),
                                  QStringLiteral("1052000"),
                                  QStringLiteral("01"),
                                  QStringLiteral("01 - Brenvo")};
        for (int i = 0; i < campos.size(); ++i)
            d.DefineValor(i, campos[i]);
        // Commits the appended record; without it the generated media would have no declarant
        // data.
        d.Grava();
    }
    // Appends one producer under the given IE with a fixed CPF; its name is what NM_PRODUTOR in
    // cdsProdutoresTempo returns after loading.
    void Produtor(const QString& ie, const QString& nome) {
        Tabela& t = s.dados->cdsProdutores;
        t.Anexa();
        t.DefineTexto("CD_PRODUTOR_IE", ie);
        t.DefineTexto("CD_PRODUTOR_CPF", QStringLiteral("12345678909"));
        t.DefineTexto("NM_PRODUTOR", nome);
        t.Grava();
    }
    // One receipt on the given day of February 2024 with plate ABC1234; each call becomes one row
    // of the listing, so 1234.5 litres shows as "1.234,50" and 80 as "80,00".
    void Recebimento(const QString& ie, int dia, double litros) {
        Tabela& t = s.dados->cdsDados;
        t.Anexa();
        t.DefineTexto("CD_PRODUTOR_IE", ie);
        t.DefineData("DT_RECEBIMENTO", QDate(2024, 2, dia));
        t.DefineDecimal("QT_LITROS", litros);
        t.DefineTexto("CD_PLACA", QStringLiteral("ABC1234"));
        t.Grava();
    }
    // One invoice dated 29 February 2024 with quantity and totals of 1234.5 and freight,
    // incentive, deductions and ICMS of zero; VR_TOTAL_NF comes back as the text "1234,5".
    void Nota(const QString& ie) {
        Tabela& t = s.dados->cdsNotasFiscais;
        t.Anexa();
        t.DefineTexto("CD_PRODUTOR_IE", ie);
        t.DefineData("DT_NF", QDate(2024, 2, 29));
        t.DefineTexto("NR_NF", QStringLiteral("1234"));
        t.DefineTexto("CD_SERIE", QStringLiteral("1"));
        t.DefineTexto("CD_CHAVE", QStringLiteral("31240211222333000181550010000012341000012345"));
        t.DefineTexto("FL_RESPONSABILIDADE", QStringLiteral("P"));
        for (const char* campo : {"QT_LITROS", "VR_TOTAL_NF", "VR_MERCADORIA", "VR_BC"})
            t.DefineDecimal(campo, 1234.5);
        for (const char* campo : {"VR_FRETE", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"})
            t.DefineDecimal(campo, 0);
        t.Grava();
    }
    // "Gerar mídia", confirmed; the media is parsed into doc.
    void GeraEAbre() {
        // The queued answer is consumed by the confirmation GeraMidia asks; Limpa afterwards drops
        // the generation's messages so the checks after Carrega see only the viewer's.
        a.ui.respostas = {true};
        ASSERT_EQ(GeraMidia(s), DesfechoGeracao::Gerada) << s.slErros.join('\n').toStdString();
        a.ui.Limpa();
        // Reads the file whose name generation left in Parametros.Arquivo_Xml, passing the path in
        // the local 8-bit encoding.
        ASSERT_TRUE(doc.load_file(s.Parametros.Arquivo_Xml.toLocal8Bit().constData()));
    }
    // Wraps a hand-written map in a minimal media with an empty header and nomeEnvio
    // BRV_H_01_0623079040081_202402.xml, the name the viewer's messages quote. An empty map gives
    // a media with no mapaRecebimentos at all.
    void AbreXml(const QString& mapa) {
        const QByteArray xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><arquivo><cabecalho>"
                           "</cabecalho><dados><parametrosGerais><nomeEnvio>"
                           "BRV_H_01_0623079040081_202402.xml</nomeEnvio>"
                           "</parametrosGerais>%1</dados></arquivo>")
                .arg(mapa)
                .toLatin1();
        // The text is encoded with toLatin1 to match the ISO-8859-1 declaration, so accented names
        // parse as written.
        ASSERT_TRUE(doc.load_buffer(xml.constData(), xml.size()));
    }
    // Loads the viewer from doc as it stands; it can run more than once on the same doc, as the
    // style loop does.
    void Carrega() { CarregaVisualizador(s, v, doc); }
    // Reads one field across every record by position, as text, so decimals keep the table's own
    // formatting, such as "1234,5".
    QStringList Coluna(Tabela& t, const char* campo) {
        QStringList r;
        for (int p = 0; p < t.QuantidadeRegistros(); ++p)
            r << t.TextoEm(p, campo);
        return r;
    }
};

} // namespace

// The header lines of the media of Mes, not transmitted.
QStringList Cabecalho() {
    // The header lines expected for the media GeraEAbre produces: the origin name, the status "not
    // transmitted" because it was only generated, the period of February 2024 and the declarant
    // record of the constructor.
    return {"VISUALIZAÇÃO PARA SIMPLES CONFERÊNCIA",
            "Arquivo XML de origem.........: BRV_H_01_0623079040081_202402.xml",
            "Arquivo XML gerado em.........: 15/03/2024 10:00:00",
            "Status VEX....................: Arquivo não transmitido",
            "Segmento......................: 01 - Brenvo",
            "Período referência............: 01/02/2024 a 29/02/2024",
            "Declarante....................: Laticínios Ouro & Prata Ltda",
            "CNPJ..........................: 11222333000181",
            "Inscrição Estadual............: 0623079040081",
            "Email.........................: fiscal@ouroprata.com.br"};
}

// Closes both listing styles between the table and the field glossary; only the glossary's order
// of name and title changes with the style.
const QStringList kNomenclatura{"Nomenclatura utilizada para o tipo de informação: 01 - Brenvo",
                                "-------------------------------------------------------------"};

// Loads the same generated media twice, once in each title style, and checks that only the listing
// changes while the three tables stay the same.
TEST(Visualizador, UmProdutorNasTresTabelasENaListagemNosDoisEstilos) {
    Mes m;
    m.Produtor(kIeA, QStringLiteral("JOSÉ DA SILVA"));
    m.Recebimento(kIeA, 5, 1234.5);
    m.Recebimento(kIeA, 6, 80);
    m.Nota(kIeA);
    m.GeraEAbre();

    struct Caso {
        int estilo;
        QStringList corpo;
    } casos[] = {
        {kTitulosDescritivos,
         QStringList{"================================================================",
                     "IE-Produtor   |Data de recebimento|Quantidade de litros|Nr.Placa",
                     "================================================================",
                     "0012345678901 |    05/02/2024     |            1.234,50|ABC1234 ",
                     "0012345678901 |    06/02/2024     |               80,00|ABC1234 ",
                     "================================================================"} +
             kNomenclatura +
             QStringList{"IE-Produtor (CD_PRODUTOR_IE)......................: Inscrição do Produtor",
                         "Data de recebimento (DT_RECEBIMENTO)..............: Data de recebimento do produto",
                         "Quantidade de litros (QT_LITROS)..................: Quantidade de leite recebida",
                         "Nr.Placa (CD_PLACA)...............................: Número da placa do veículo "
                         "transportador"}},
        {kTitulosEstruturais,
         QStringList{"===========================================================",
                     "CD_PRODUTOR_IE |DT_RECEBIMENTO |        QT_LITROS|CD_PLACA ",
                     "===========================================================",
                     "0012345678901  |  05/02/2024   |         1.234,50|ABC1234  ",
                     "0012345678901  |  06/02/2024   |            80,00|ABC1234  ",
                     "==========================================================="} +
             kNomenclatura +
             QStringList{"CD_PRODUTOR_IE (IE-Produtor)......................: Inscrição do Produtor",
                         "DT_RECEBIMENTO (Data de recebimento)..............: Data de recebimento do produto",
                         "QT_LITROS (Quantidade de litros)..................: Quantidade de leite recebida",
                         "CD_PLACA (Nr.Placa)...............................: Número da placa do veículo "
                         "transportador"}},
    };
    for (const Caso& c : casos) {
        // The style is read from the configuration at load time, so it is written before each
        // Carrega.
        m.s.CONFIG.GravaInteiro(kSecaoParametros, "CamposEstruturais", c.estilo);
        m.Carrega();
        EXPECT_TRUE(m.a.ui.Mensagens().isEmpty()) << m.a.ui.Mensagens().join('\n').toStdString();
        EXPECT_EQ(m.v.linhasTexto, Cabecalho() + c.corpo) << c.estilo;
        EXPECT_EQ(m.Coluna(m.v.cdsProdutoresTempo, "NM_PRODUTOR"), QStringList{"JOSÉ DA SILVA"});
        EXPECT_EQ(m.Coluna(m.v.cdsNotasFiscaisTempo, "VR_TOTAL_NF"), QStringList{"1234,5"});
        EXPECT_EQ(m.Coluna(m.v.cdsNotasFiscaisTempo, "CD_PRODUTOR_IE"), QStringList{kIeA});
        EXPECT_EQ(m.Coluna(m.v.cdsDadosTempo, "CD_PRODUTOR_IE"), (QStringList{kIeA, kIeA}));
        // While the viewer holds the tables they are read-only; FechaVisualizador lifts this, as
        // the last check shows.
        for (Tabela* t : {&m.v.cdsProdutoresTempo, &m.v.cdsNotasFiscaisTempo, &m.v.cdsDadosTempo})
            EXPECT_TRUE(t->SomenteLeitura());
        EXPECT_TRUE(m.v.paginaTextoVisivel && m.v.paginaPlanilhasVisivel);
        // With producers present the load opens on the text page, not on the XML page.
        EXPECT_EQ(m.v.pagina, PaginaVisualizador::Texto);
        EXPECT_EQ(m.v.stArquivoSelecionado,
                  QStringLiteral("Mídia selecionada: BRV_H_01_0623079040081_202402.xml"));
        EXPECT_EQ(m.a.ui.UltimoStatus(),
                  QStringLiteral("Cargas de dados para visualização em texto e planilha concluída"));
        // Clears the scripted messages and status so the second style's checks start empty.
        m.a.ui.Limpa();
    }
    // The row as text, as "Exibir a linha em formato texto" shows it.
    m.v.cdsDadosTempo.Primeiro();
    // Formats the current record, the first receipt, as title and value lines; here litres are
    // rounded to whole units, so 1234.5 shows as "1.235" instead of the grid's "1.234,50".
    EXPECT_EQ(FormataComoTexto(m.v.cdsDadosTempo).split('\n'),
              (QStringList{"T Í T U L O                          C O N T E Ú D O", QString(120, '-'),
                           "IE-Produtor........................: 0012345678901",
                           "Data de recebimento................: 05/02/2024",
                           "Quantidade de litros...............: 1.235",
                           "Nr.Placa...........................: ABC1234"}));

    FechaVisualizador(m.s, m.v);
    // Closing keeps the last style the loop wrote, so the next opening starts with structural
    // titles.
    EXPECT_EQ(m.s.CONFIG.LeInteiro(kSecaoParametros, "CamposEstruturais", 0), kTitulosEstruturais);
    EXPECT_FALSE(m.v.cdsDadosTempo.SomenteLeitura());
}

// A producer without receipts and invoices, accepted as "sem movimento": the producer and no rows.
TEST(Visualizador, MidiaSemMovimentoListaSoOCabecalho) {
    Mes m;
    m.Produtor(kIeA, QStringLiteral("ANA"));
    // Lets generation accept a producer with neither receipts nor invoices; without it GeraEAbre
    // would not reach Gerada.
    m.s.tela.cbPermitirSemMovimento = true;
    m.GeraEAbre();
    m.Carrega();
    EXPECT_TRUE(m.a.ui.Mensagens().isEmpty()) << m.a.ui.Mensagens().join('\n').toStdString();
    EXPECT_EQ(m.Coluna(m.v.cdsProdutoresTempo, "NM_PRODUTOR"), QStringList{"ANA"});
    EXPECT_TRUE(m.v.cdsNotasFiscaisTempo.Vazia());
    EXPECT_TRUE(m.v.cdsDadosTempo.Vazia());
    // The table has no rows, so its closing rule follows the header rule directly.
    EXPECT_EQ(
        m.v.linhasTexto,
        (Cabecalho() +
         QStringList{"================================================================",
                     "IE-Produtor   |Data de recebimento|Quantidade de litros|Nr.Placa",
                     "================================================================",
                     "================================================================"} +
         kNomenclatura +
         QStringList{"IE-Produtor (CD_PRODUTOR_IE)......................: Inscrição do Produtor",
                     "Data de recebimento (DT_RECEBIMENTO)..............: Data de recebimento do produto",
                     "Quantidade de litros (QT_LITROS)..................: Quantidade de leite recebida",
                     "Nr.Placa (CD_PLACA)...............................: Número da placa do veículo "
                     "transportador"}));
}

namespace {

// Shown both when the map has no producers and when it is absent; it quotes the nomeEnvio that
// AbreXml writes.
const QString kErroEstrutura = QStringLiteral(
    "Erro detectado!\n\nO arquivo xml selecionado (BRV_H_01_0623079040081_202402.xml) apresenta erro na sua "
    "estrutura por não conter as tags <mapaRecebimentos> correspondentes às declarações esperadas aqui!\n\n"
    "Provável problema na composição dos parâmetros de geração do arquivo.\n\nSolução sugerida: gerar nova "
    "mídia para envio, preferencialmente após atualizar a versão disponível na página QOR, precedido de "
    "conferência dos dados antes de enviar.");

// One producer with an invoice whose VR_ICMS is empty and a receipt whose litres are not a number.
const QString kProdutorComFalhas = QStringLiteral(
    "<mapaRecebimentos><produtor IE=\"0012345678901\"><dadosProdutor><nm_produtor>ANA</nm_produtor>"
    "</dadosProdutor><notasFiscais><nota><nr_nf>1</nr_nf><vr_icms/></nota></notasFiscais>"
    "<movimentacaoDiaria><d05><dt_recebimento>05/02/2024</dt_recebimento><qt_litros>10,5</qt_litros></d05>"
    "<d06><dt_recebimento>06/02/2024</dt_recebimento><qt_litros>muito</qt_litros></d06></movimentacaoDiaria>"
    "</produtor><produtor IE=\"0012345678902\"><dadosProdutor><nm_produtor>BIA</nm_produtor>"
    "</dadosProdutor><movimentacaoDiaria><d07><qt_litros>7</qt_litros></d07></movimentacaoDiaria>"
    "</produtor></mapaRecebimentos>");

} // namespace

// Each case starts a fresh month. In every case the viewer stays on the XML page with no text
// lines and no producers or invoices; only the single producer marked "SEM MOVIMENTACAO GERAL"
// raises no message and still shows both pages.
TEST(Visualizador, MidiasQueNaoSeListam) {
    struct Caso {
        const char* nome;
        QString mapa;
        QStringList mensagens;
        bool paginas;
    } casos[] = {
        {"sem movimento geral",
         "<mapaRecebimentos><movimentacaoDiaria>SEM MOVIMENTACAO "
         "GERAL</movimentacaoDiaria></mapaRecebimentos>",
         {QStringLiteral(
             "Transmissão de declaração como: SEM MOVIMENTO - GERAL\n\nClique OK para acessar o XML "
             "correspondente.")},
         false},
        {"sem produtores", "<mapaRecebimentos/>", {kErroEstrutura}, false},
        {"sem mapa", "", {kErroEstrutura}, false},
        {"produtor único sem movimento geral",
         "<mapaRecebimentos><produtor><movimentacaoDiaria>SEM MOVIMENTACAO GERAL</movimentacaoDiaria>"
         "</produtor></mapaRecebimentos>",
         {},
         true},
    };
    for (const Caso& c : casos) {
        Mes m;
        m.AbreXml(c.mapa);
        m.Carrega();
        EXPECT_EQ(m.a.ui.Mensagens(), c.mensagens) << c.nome;
        EXPECT_EQ(m.v.paginaTextoVisivel, c.paginas) << c.nome;
        EXPECT_EQ(m.v.paginaPlanilhasVisivel, c.paginas) << c.nome;
        EXPECT_EQ(m.v.pagina, PaginaVisualizador::Xml) << c.nome;
        EXPECT_TRUE(m.v.linhasTexto.isEmpty()) << c.nome;
        EXPECT_TRUE(m.v.cdsProdutoresTempo.Vazia()) << c.nome;
        EXPECT_TRUE(m.v.cdsNotasFiscaisTempo.Vazia()) << c.nome;
        // A refused media must not leave any table with updates frozen, or later loads into the
        // same tables would not show.
        for (Tabela* t : {&m.v.cdsProdutoresTempo, &m.v.cdsNotasFiscaisTempo, &m.v.cdsDadosTempo})
            EXPECT_FALSE(t->AtualizacoesCongeladas()) << c.nome;
    }
}

// Loads kProdutorComFalhas: the empty vr_icms is stored as "0", and the receipt with litres
// "muito" is reported once by field and raw value.
TEST(Visualizador, ValorVazioEZeroEReceitaIlegivelEDita) {
    Mes m;
    m.AbreXml(kProdutorComFalhas);
    m.Carrega();
    EXPECT_EQ(m.a.ui.Mensagens(), QStringList{"J=2QT_LITROS - Valor: muito"});
    EXPECT_EQ(m.Coluna(m.v.cdsProdutoresTempo, "NM_PRODUTOR"), (QStringList{"ANA", "BIA"}));
    EXPECT_EQ(m.Coluna(m.v.cdsNotasFiscaisTempo, "VR_ICMS"), QStringList{"0"});
    // The unreadable receipt is left out and the next producer still loads.
    EXPECT_EQ(m.Coluna(m.v.cdsDadosTempo, "QT_LITROS"), (QStringList{"10,5", "7"}));
    // Rows keep their producer's IE, so BIA's receipt of 7 litres is filed under kIeB.
    EXPECT_EQ(m.Coluna(m.v.cdsDadosTempo, "CD_PRODUTOR_IE"), (QStringList{kIeA, kIeB}));
}

TEST(Visualizador, EscapeConfirmadoGuardaOQueJaCarregou) {
    Mes m;
    m.AbreXml(kProdutorComFalhas);
    // Escape is scripted to arrive during the load and the queued true confirms the cancel
    // question, so the load stops and sets Cancelado.
    m.a.ui.escapeApos = 1;
    m.a.ui.respostas = {true};
    m.Carrega();
    EXPECT_EQ(m.a.ui.Perguntas(), QStringList{"Confirma cancelamento?"});
    EXPECT_TRUE(m.s.Cancelado);
    // Escape was seen at the first invoice: the first producer stays, nothing after it.
    EXPECT_EQ(m.Coluna(m.v.cdsProdutoresTempo, "NM_PRODUTOR"), QStringList{"ANA"});
    EXPECT_TRUE(m.v.cdsNotasFiscaisTempo.Vazia());
    EXPECT_TRUE(m.v.cdsDadosTempo.Vazia());
}

// Builds the receipts table from the layout of a segment: first from the built-in copy, then from
// a small catalogue read from text.
TEST(Visualizador, TabelaDeRecebimentosDoLeiaute) {
    Mes m;
    // Without a loaded catalogue the built-in copy serves.
    m.s.leiautes.Descarrega();
    // An empty segment code fails, and the check after it shows no catalogue was loaded by the
    // attempt.
    EXPECT_FALSE(PreparaDataSetDadosTempo(m.s, m.v, m.v.cdsDadosTempo, QString()));
    EXPECT_FALSE(m.s.leiautes.Carregado());
    // With segment "01" the built-in copy gives the four receipt fields and one hint for each.
    ASSERT_TRUE(PreparaDataSetDadosTempo(m.s, m.v, m.v.cdsDadosTempo, "01"));
    EXPECT_EQ(m.v.cdsDadosTempo.QuantidadeCampos(), 4);
    EXPECT_EQ(m.s.dados->cdsHints.QuantidadeRegistros(), 4);
    const Campo& litros = m.v.cdsDadosTempo.CampoDef("QT_LITROS");
    EXPECT_EQ(litros.formatoExibicao, "#,###,##0.00#####");
    EXPECT_EQ(m.v.cdsDadosTempo.CampoDef("CD_PLACA").Tamanho(), 7);

    // Fields up to DT_NF; a repeated hint stops the hints; an unknown segment is told.
    const QString catalogo = QStringLiteral(
        "<leiautesKormad30><segmentos><segmento>01 - Brenvo</segmento></segmentos><segmento_01>"
        "<estruturaTabela><CD_PRODUTOR_IE><tipo>C</tipo><tamanhosPossiveis>13</tamanhosPossiveis>"
        "<hint>a</hint><tamanhoVisibilidade>20</tamanhoVisibilidade></CD_PRODUTOR_IE>"
        "<QT_DIAS><tipo>I</tipo><hint>b</hint></QT_DIAS><CD_PRODUTOR_IE><tipo>C</tipo><hint>c</hint>"
        "</CD_PRODUTOR_IE><DT_HORA><tipo>DH</tipo><hint>d</hint></DT_HORA><X><tipo>Z</tipo></X>"
        "<DT_NF><tipo>D</tipo></DT_NF><VR_NF><tipo>F</tipo></VR_NF></estruturaTabela></segmento_01>"
        "</leiautesKormad30>");
    // Of the seven elements only three become fields: the repeated CD_PRODUTOR_IE, X of type Z and
    // everything from DT_NF on do not. Hints a and b are kept, and the surplus is reported once.
    ASSERT_TRUE(CarregaLeiautesDoTexto(m.s, catalogo));
    m.a.ui.Limpa();
    ASSERT_TRUE(PreparaDataSetDadosTempo(m.s, m.v, m.v.cdsDadosTempo, "01"));
    const Tabela& t = m.v.cdsDadosTempo;
    ASSERT_EQ(t.QuantidadeCampos(), 3);
    // tamanhoVisibilidade sets the display width, here 20 for CD_PRODUTOR_IE.
    EXPECT_EQ(t.CampoDef(0).larguraExibicao, 20);
    EXPECT_EQ(t.CampoDef(1).Tipo(), TipoCampo::Inteiro);
    EXPECT_EQ(t.CampoDef(2).Tipo(), TipoCampo::DataHora);
    EXPECT_EQ(m.s.dados->cdsHints.QuantidadeRegistros(), 2);
    EXPECT_EQ(m.a.ui.Mensagens(), QStringList{"Elementos excedentes no leiaute!\n\nGentileza repassar esta "
                                              "notificação de erro ao suporte"});
    m.a.ui.Limpa();
    // The catalogue has no segment_02, so preparing "02" fails and reports that the layout was not
    // found.
    EXPECT_FALSE(PreparaDataSetDadosTempo(m.s, m.v, m.v.cdsDadosTempo, "02"));
    EXPECT_EQ(
        m.a.ui.Mensagens(),
        QStringList{"Leiaute de campos não localizado!\n\nProvável erro no download do arquivo. Certifique "
                    "sobre o provimento de internet, caso ok tente novamente fechando e reabrindo o "
                    "aplicativo"});
}

TEST(Visualizador, SegmentoDaMidiaPelaListaDoFormulario) {
    // Two segments with the second one selected in the form's list.
    ListaSegmentos lista{{"01 - Brenvo", "02 - Outro"}, 1};
    struct Caso {
        ListaSegmentos lista;
        QString codigo;
        bool sucesso;
        QString cd, ds;
    } casos[] = {
        {lista, "01", true, "01", "02 - Outro"}, // the description is the one shown by the list
        {lista, "07", false, "07", ""},
        {ListaSegmentos{{"01 - Brenvo"}, -1}, "01", true, "", ""},
    };
    for (const Caso& c : casos) {
        const TSegmentoMidia r = RetornaSegmentoMidia(c.lista, c.codigo);
        EXPECT_EQ(r.flSucesso, c.sucesso) << c.codigo.toStdString();
        EXPECT_EQ(r.CdCodigo, c.cd);
        EXPECT_EQ(r.DsDescricao, c.ds);
    }
}

// Only the extension decides, in any letter case; the file need not exist. Anything else is
// refused with a message and leaves the XML page alone.
TEST(Visualizador, SoArquivoXmlVaiParaAPaginaXml) {
    struct Caso {
        const char* arquivo;
        bool aceito;
    } casos[] = {{"/tmp/a.xml", true},
                 {"/tmp/A.XML", true},
                 {"/tmp/nao-existe.xml", true},
                 {"/tmp/a.txt", false},
                 {"/tmp/semextensao", false}};
    for (const Caso& c : casos) {
        InteracaoRoteirizada ui;
        EXPECT_EQ(CarregaXmlNoWebBrowser(ui, c.arquivo), c.aceito) << c.arquivo;
        EXPECT_EQ(ui.Mensagens(),
                  c.aceito ? QStringList() : QStringList{"Arquivo deve corresponder a um padrão xml!"});
    }
}
