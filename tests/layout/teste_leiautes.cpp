/*
 * Tests for the layout catalogue loader: the built-in fallback copy, loads from text or raw bytes,
 * the downloaded copy with its compressed .zib companion, and reading field descriptors and sizes.
 * Each test builds an AmbienteTeste, runs a load through its Sistema, then inspects the leiautes
 * state and the messages the test UI collected. That state is the offered segment list, the
 * selected keys and the field structure. A failed load is expected to leave no catalogue and no
 * fields while keeping the segment list from before. The message constants below are compared
 * character for character with what the UI records.
 */
#include "ambiente_teste.h"
#include "base/compressao.h"
#include "layout/carga_leiautes.h"
#include "util/erro_conversao.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Expected whenever a catalogue fails to parse or validate, whether it came from text, from bytes
// or from a downloaded .zib that expanded but did not hold a catalogue.
const QString kMsgCarga = QStringLiteral(
    "Houve um erro ao tentar carregar os parâmetros do arquivo de leiautes!\n\nProvável intermitência de "
    "rede, VPN ativa ou bloqueios de segurança podem ter impedido a execução do download.\n\nSe persistir o "
    "problema execute uma instalação diretamente da página QOR a qual possui recurso para tentar outra "
    "alternativa.");
// Expected when fetching the downloaded .xml fails; the "sem arquivo com .zib" case shows it is
// still reported when the .zib then loads successfully.
const QString kMsgDownload = QStringLiteral(
    "Ocorreu um erro ao utilizar o recurso de internet para download do arquivo de leiautes!\n\nClique OK "
    "qara tentar a carga pelo modo \"Off-Line\"");
// Expected when a downloaded .zib, or a downloaded .xml large enough to be read as is, cannot be
// turned into a catalogue.
const QString kMsgCargaBaixado = QStringLiteral("Ocorreu um erro ao tentar carregar o arquivo de leiautes!");

// Two segments, with the first offered entry pointing at the second element, and the odd fields.
const char* kCatalogoDoisSegmentos = R"(<?xml version="1.0" encoding="ISO-8859-1"?>
<leiautesKormad30>
  <segmentos>
    <segmento>#00 - Desativado</segmento>
    <segmento>02 - Queijaria</segmento>
    <segmento>01 - Brenvo</segmento>
  </segmentos>
  <segmento_01>
    <campoChave>CD_PRODUTOR_IE</campoChave>
    <campoIndex>CD_PRODUTOR_IE;DT_RECEBIMENTO</campoIndex>
    <estruturaTabela>
      <CD_PRODUTOR_IE>
        <tipo>C</tipo>
        <somenteDigitos>S</somenteDigitos>
        <somenteDigitos>N</somenteDigitos>
        <tipoComponente>
          <tipo>TDBComboBox</tipo>
          <itens><item>1 - Um</item><item>2 - Dois</item></itens>
          <faixaValorItem>1</faixaValorItem>
        </tipoComponente>
      </CD_PRODUTOR_IE>
      <CD_ESTRANHO>
        <tipo>X</tipo>
        <funcaoNome>TestaCPF</funcaoNome>
        <tamanhosPossiveis>0-N</tamanhosPossiveis>
        <tipoComponente>
        </tipoComponente>
      </CD_ESTRANHO>
    </estruturaTabela>
  </segmento_01>
  <segmento_02>
    <campoChave>CD_QUEIJO</campoChave>
    <campoIndex>CD_QUEIJO;DT_FABRICO</campoIndex>
    <estruturaTabela><CD_QUEIJO><tipo>C</tipo></CD_QUEIJO></estruturaTabela>
  </segmento_02>
</leiautesKormad30>
)";

// Collects descriptor names in structure order, so a whole structure can be compared as one list.
QStringList NomesCampos(const std::vector<DescritorCampo>& campos) {
    QStringList l;
    for (const auto& c : campos)
        l << c.nome;
    return l;
}

// Every text property of a descriptor, "nome=texto" for the non-empty ones, in a fixed order.
QStringList Propriedades(const DescritorCampo& d) {
    QStringList l;
    // NomesPropriedadesCampo fixes the order, so the expected lists in the tests must follow it;
    // empty properties are dropped, which makes an all-empty descriptor yield an empty list.
    for (const QString& p : NomesPropriedadesCampo())
        if (!d.Propriedade(p).isEmpty()) l << p + "=" + d.Propriedade(p);
    return l;
}

} // namespace

// The embedded copy must be Latin-1 XML that loads without any UI event, offers one segment and
// gives four fields whose descriptors carry exactly the listed properties.
TEST(Leiautes, CopiaEmbutidaCarregaComOsQuatroCampos) {
    AmbienteTeste a;
    const QByteArray bytes = LeiauteXmlContingencial();
    ASSERT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    // The accented letters are looked for as single Latin-1 bytes, which a UTF-8 encoding of the
    // same word would not contain.
    EXPECT_TRUE(bytes.contains("Inscri\xE7\xE3o")) << "gravada em Latin-1";

    ASSERT_TRUE(CarregaLeiautes(a.s()));
    EXPECT_TRUE(a.ui.eventos.empty());
    const Leiautes& l = a.s().leiautes;
    // Only one entry is offered, and it is selected at index 0.
    EXPECT_EQ(l.Segmentos.Itens, QStringList{"01 - Brenvo"});
    EXPECT_EQ(l.Segmentos.ItemIndex, 0);
    EXPECT_EQ(l.CampoChave, "CD_PRODUTOR_IE");
    EXPECT_EQ(l.CampoIndex, "CD_PRODUTOR_IE;DT_RECEBIMENTO");

    const CatalogoLeiautes& c = *l.Catalogo();
    EXPECT_EQ(c.versao, "1.00");
    EXPECT_EQ(c.status, "ativo");
    // Segments are looked up by the code that prefixes their entry in the offered list.
    const LeiauteSegmento& s = *l.SegmentoDoCodigo(u"01");
    EXPECT_EQ(s.camposChave, "CD_PRODUTOR_IE");
    EXPECT_EQ(s.camposIndexPadrao, "CD_PRODUTOR_IE;DT_RECEBIMENTO");
    EXPECT_EQ(QStringList({s.campoCnpj, s.campoIe, s.campoRazao, s.campoEmail}),
              QStringList({"CNPJ", "IE", "xNome", "xEmail"}));

    ASSERT_EQ(NomesCampos(l.NodeEstru()),
              QStringList({"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"}));
    // One list per field, in NomesPropriedadesCampo order; properties the field leaves empty are
    // absent, so the date field, for example, has no somenteDigitos.
    const QList<QStringList> esperadas = {
        {"nomeTag=ieProdutor", "descCampo=IE-Produtor", "tipo=C", "ocorrencias=1-1", "tamanhosPossiveis=13",
         "somenteDigitos=S", "funcaoNome=TestaInscZQ", "displayWith=15", "hint=Inscrição do Produtor"},
        {"nomeTag=dtRecebimento", "descCampo=Data de recebimento", "tipo=D", "ocorrencias=1-1",
         "tamanhosPossiveis=10", "mascaraEdit=!99/99/9999;1;_", "displayFormat=dd/mm/yyyy",
         "hint=Data de recebimento do produto"},
        {"nomeTag=qtdeLitros", "descCampo=Quantidade de litros", "tipo=F", "ocorrencias=1-1",
         "somenteDigitos=S", "mascaraEdit=#,##0.00", "somenteLeitura=N", "hint=Quantidade de leite recebida"},
        {"nomeTag=cdPlacaTransportador", "descCampo=Nr.Placa", "tipo=C", "ocorrencias=1-1",
         "tamanhosPossiveis=7", "funcaoNome=TestaPLACA", "charCase=U", "mascaraEdit=AAA9A99;0;_",
         "somenteLeitura=N", "displayWith=10", "hint=Número da placa do veículo transportador"},
    };
    for (int i = 0; i < 4; ++i) {
        const DescritorCampo& d = l.NodeEstru()[i];
        EXPECT_EQ(Propriedades(d), esperadas[i]) << d.nome.toStdString();
        // None of the built-in fields declares a tipoComponente.
        EXPECT_FALSE(d.tipoComponente);
        // Campo(name) must hand back the element stored in NodeEstru itself, compared by address.
        EXPECT_EQ(&l.Campo(d.nome), &d);
    }
    EXPECT_EQ(l.NodeEstru()[3].NomeColuna(), "CD_PLACA");
}

// The selected segment supplies CampoChave and CampoIndex, while the field structure comes from
// segmento_01 whichever segment is selected.
TEST(Leiautes, SegmentoSelecionadoDaAsChavesEOSegmento01AEstrutura) {
    AmbienteTeste a;
    ASSERT_TRUE(CarregaLeiautesDoTexto(a.s(), QString::fromUtf8(kCatalogoDoisSegmentos)));
    Leiautes& l = a.s().leiautes;
    // The "#00" entry is not offered, the others keep catalogue order, and the first of them, 02,
    // becomes the selection.
    EXPECT_EQ(l.Segmentos.Itens, QStringList({"02 - Queijaria", "01 - Brenvo"}));
    EXPECT_EQ(l.Segmentos.CodigoSelecionado(), "02");
    EXPECT_EQ(l.CampoChave, "CD_QUEIJO");
    EXPECT_EQ(l.CampoIndex, "CD_QUEIJO;DT_FABRICO");
    // Even with 02 selected, the fields are those of segmento_01.
    EXPECT_EQ(NomesCampos(l.NodeEstru()), QStringList({"CD_PRODUTOR_IE", "CD_ESTRANHO"}));

    // Selecting the 01 entry and rereading its keys moves CampoChave to segmento_01's key.
    l.Segmentos.ItemIndex = 1;
    l.LeChavesDoSegmento(l.Segmentos.CodigoSelecionado());
    EXPECT_EQ(l.CampoChave, "CD_PRODUTOR_IE");
    // A segment without its element reads as empty keys.
    l.LeChavesDoSegmento(u"07");
    EXPECT_EQ(l.CampoChave, "");
    EXPECT_EQ(l.CampoIndex, "");
}

// Descriptors that stray from the usual shape: a repeated property, a nested component, an unknown
// type, and lookups by names that do not match.
TEST(Leiautes, DescritoresDeCamposIncomuns) {
    AmbienteTeste a;
    ASSERT_TRUE(CarregaLeiautesDoTexto(a.s(), QString::fromUtf8(kCatalogoDoisSegmentos)));
    const Leiautes& l = a.s().leiautes;

    const DescritorCampo& ie = l.Campo(u"CD_PRODUTOR_IE");
    EXPECT_EQ(ie.somenteDigitos, "S") << "a propriedade repetida vale pela primeira";
    EXPECT_TRUE(ie.tipoComponente);
    EXPECT_EQ(ie.componente.tipo, "TDBComboBox");
    EXPECT_EQ(ie.componente.itens, QStringList({"1 - Um", "2 - Dois"}));
    EXPECT_EQ(ie.componente.faixaValorItem, "1");
    // The component block has its own tipo, TDBComboBox, which must not overwrite the field's C.
    EXPECT_EQ(ie.tipo, "C") << "o tipo do componente não se confunde com o do campo";

    // A type that gives no column still answers the validator.
    const DescritorCampo& x = l.Campo(u"CD_ESTRANHO");
    EXPECT_EQ(x.tipo, "X");
    EXPECT_EQ(x.funcaoNome, "TestaCPF");
    // CD_ESTRANHO's tipoComponente element holds only whitespace, so it counts as absent.
    EXPECT_FALSE(x.tipoComponente) << "só espaços não são conteúdo";
    // Type X returns 0 without converting "0-N", which for a text type would throw as
    // TamanhoDoCampo shows.
    EXPECT_EQ(RetornaTamanhoCampo(x), 0) << "só campos de texto têm tamanho";

    // Unknown and wrongly cased names give an all-empty descriptor.
    for (const char16_t* nome : {u"CD_INEXISTENTE", u"cd_produtor_ie"}) {
        const DescritorCampo& v = l.Campo(nome);
        EXPECT_FALSE(v.Existe());
        EXPECT_TRUE(Propriedades(v).isEmpty());
        EXPECT_FALSE(v.tipoComponente);
    }
    // tipoComponente is not one of the text properties, so Propriedade answers empty for it even
    // on a field that has a component.
    EXPECT_EQ(ie.Propriedade(u"tipoComponente"), "");
}

// An entry marked with "#" is offered with the mark stripped and selected, and an empty
// estruturaTabela still loads, giving no fields and no key.
TEST(Leiautes, SoEntradasComCerquilhaOferecemOSegmentoPadrao) {
    AmbienteTeste a;
    ASSERT_TRUE(CarregaLeiautesDoTexto(a.s(), "<leiautesKormad30><segmentos><segmento>#01 - Brenvo</segmento>"
                                              "</segmentos><segmento_01><estruturaTabela/></segmento_01>"
                                              "</leiautesKormad30>"));
    const Leiautes& l = a.s().leiautes;
    EXPECT_EQ(l.Segmentos.Itens, QStringList{"01 - Brenvo"});
    EXPECT_EQ(l.Segmentos.ItemIndex, 0);
    EXPECT_TRUE(l.NodeEstru().empty());
    EXPECT_EQ(l.CampoChave, "");
}

// RetornaTextoTamanhoCampo picks the size text out of tamanhosPossiveis and RetornaTamanhoCampo
// converts it, an empty text reading as 0.
TEST(Leiautes, TamanhoDoCampo) {
    const struct {
        QString tamanhos;
        QString texto;
        int tamanho;
    } casos[] = {
        {"13", "13", 13},
        {"7,13", "13", 13},
        {"10-14", "14", 14},
        {"", "0", 0},
        {"1,2-30", "30", 30}, // a hyphen wins over commas
        {"5,", "0", 0},       // nothing after the separator
        // The leading piece is removed wherever it recurs, not only at the start.
        {"3,13,14", "114", 114},
        {"5-15-7", "17", 17},
    };
    // Trace of "5-15-7": the hyphen splits off the leading "5-", and deleting each occurrence of
    // "5-" leaves "1" and "7", so the text is "17"; "3,13,14" likewise loses both "3," pieces and
    // gives "114".
    for (const auto& c : casos) {
        EXPECT_EQ(RetornaTextoTamanhoCampo(c.tamanhos), c.texto) << c.tamanhos.toStdString();
        EXPECT_EQ(RetornaTamanhoCampo(c.tamanhos), c.tamanho) << c.tamanhos.toStdString();
    }

    // "0-N" leaves "N" as the size text, so conversion throws ErroConversao carrying the bad value
    // and a message naming the property, the raw text and the field.
    try {
        RetornaTamanhoCampo("0-N", "CD_LIVRE");
        ADD_FAILURE() << "0-N deveria falhar";
    } catch (const ErroConversao& e) {
        EXPECT_EQ(e.valor(), "N");
        EXPECT_EQ(
            e.Mensagem(),
            "'N' não é um valor inteiro válido (tamanhosPossiveis \"0-N\" do campo CD_LIVRE do leiaute)");
    }
    DescritorCampo d;
    d.nome = "CD_X";
    d.tamanhosPossiveis = "0-N";
    // The text types C, N and CN convert the size, so "0-N" throws for each of them.
    for (const char* tipo : {"C", "N", "CN"}) {
        d.tipo = tipo;
        EXPECT_THROW(RetornaTamanhoCampo(d), ErroConversao) << tipo;
    }
    // Every other type, unknown and empty ones included, gets 0 without the size text being
    // converted.
    for (const char* tipo : {"D", "F", "I", "DH", "X", ""}) {
        d.tipo = tipo;
        EXPECT_EQ(RetornaTamanhoCampo(d), 0) << tipo;
    }
}

// Each malformed input must make CarregaLeiautesDosBytes return false with the load-failure
// message and leave no catalogue and no fields, while the segment list from the earlier good load
// stays.
TEST(Leiautes, CatalogoInvalidoDaMensagemENaoDerruba) {
    const QByteArray corpo = "<segmentos><segmento>01 - Brenvo</segmento></segmentos>"
                             "<segmento_01><estruturaTabela><A><tipo>C</tipo></A></estruturaTabela>"
                             "</segmento_01>";
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"vazio", ""},
        {"não é XML", "isto não é um catálogo"},
        {"cortado", "<leiautesKormad30>" + corpo.left(60)},
        {"outra raiz", "<leiautes>" + corpo + "</leiautes>"},
        {"sem segmentos",
         "<leiautesKormad30><segmento_01><estruturaTabela/></segmento_01></leiautesKormad30>"},
        {"sem segmento_01", "<leiautesKormad30><segmentos/><segmento_02><estruturaTabela/></segmento_02>"
                            "</leiautesKormad30>"},
        {"sem estruturaTabela",
         "<leiautesKormad30><segmentos/><segmento_01><campoChave>A</campoChave></segmento_01>"
         "</leiautesKormad30>"},
        {"UTF-8 inválido",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><leiautesKormad30><versao>\xE7</versao>" + corpo +
             "</leiautesKormad30>"},
        {"codificação desconhecida",
         "<?xml version=\"1.0\" encoding=\"x-nada\"?><leiautesKormad30>" + corpo + "</leiautesKormad30>"},
    };
    for (const auto& c : casos) {
        AmbienteTeste a;
        // A good built-in load comes first, so the checks show that a failure clears the catalogue
        // but not the segment list.
        ASSERT_TRUE(CarregaLeiautes(a.s()));
        const ListaSegmentos antes = a.s().leiautes.Segmentos;
        EXPECT_FALSE(CarregaLeiautesDosBytes(a.s(), c.bytes)) << c.caso;
        EXPECT_EQ(a.ui.Mensagens(), QStringList{kMsgCarga}) << c.caso;
        EXPECT_FALSE(a.s().leiautes.Carregado()) << c.caso;
        EXPECT_TRUE(a.s().leiautes.NodeEstru().empty()) << c.caso;
        EXPECT_FALSE(a.s().leiautes.Campo(u"A").Existe()) << c.caso;
        EXPECT_EQ(a.s().leiautes.Segmentos.Itens, antes.Itens) << c.caso;
    }
}

// The same catalogue in four encodings must decode the same way: the declared or BOM-signalled
// encoding is honoured, &amp; and CDATA are resolved, the spaces around the CDATA tipo are
// trimmed, and the external entity adds nothing.
TEST(Leiautes, CodificacaoEEntidadesExternas) {
    const QString corpo =
        "<leiautesKormad30><segmentos><segmento>01 - Leite &amp; Derivados</segmento></segmentos>"
        "<segmento_01><estruturaTabela><A><hint>Inscrição</hint><descCampo>&ext;</descCampo>"
        "<tipo><![CDATA[ C ]]></tipo></A></estruturaTabela></segmento_01></leiautesKormad30>";
    const QString dtd = "<!DOCTYPE leiautesKormad30 SYSTEM \"http://exemplo.invalid/leiaute.dtd\" "
                        "[<!ENTITY ext SYSTEM \"file:///etc/passwd\">]>";
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + dtd.toLatin1() + corpo.toLatin1()},
        {"utf-8 sem declaração", (dtd + corpo).toUtf8()},
        {"utf-8 com BOM", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + (dtd + corpo).toUtf8()},
        {"windows-1252", "<?xml version='1.0' encoding='windows-1252'?>" + dtd.toLatin1() + corpo.toLatin1()},
    };
    for (const auto& c : casos) {
        AmbienteTeste a;
        ASSERT_TRUE(CarregaLeiautesDosBytes(a.s(), c.bytes)) << c.caso;
        const Leiautes& l = a.s().leiautes;
        EXPECT_EQ(l.Segmentos.Itens, QStringList{"01 - Leite & Derivados"}) << c.caso;
        EXPECT_EQ(l.Campo(u"A").hint, "Inscrição") << c.caso;
        EXPECT_EQ(l.Campo(u"A").tipo, "C") << c.caso;
        // Checks that text from the external entity's target does not end up in descCampo.
        EXPECT_FALSE(l.Campo(u"A").descCampo.contains("root")) << c.caso;
    }
}

// CarregaLeiautesBaixados chooses between the downloaded .xml and its .zib: a 1000-byte .xml is
// not loaded as is, the .zib, when present, is expanded over it, and a missing .xml reports
// kMsgDownload but the .zib is still tried.
TEST(Leiautes, CargaDaCopiaBaixada) {
    const QByteArray embutida = LeiauteXmlContingencial();
    // The built-in copy must exceed 1000 bytes so that the "cópia completa" case is taken as a
    // complete download.
    ASSERT_GT(embutida.size(), 1000);
    QByteArray zibValido, zibNaoCatalogo;
    {
        AmbienteTeste t;
        t.Grava("x.xml", embutida);
        Comprimir(t.Caminho("x.xml"), t.Caminho("x.zib"));
        zibValido = t.Le("x.zib");
        t.Grava("y.xml", "<raiz/>");
        Comprimir(t.Caminho("y.xml"), t.Caminho("y.zib"));
        zibNaoCatalogo = t.Le("y.zib");
    }
    const QByteArray pequeno(1000, ' ');
    const QByteArray lixoGrande(5000, 'x');

    const struct {
        const char* caso;
        std::optional<QByteArray> xml; // nullopt: no file, so the fetch fails
        std::optional<QByteArray> zib;
        bool carregado;
        QStringList mensagens;
    } casos[] = {
        {"1000 bytes sem .zib", pequeno, std::nullopt, false, {}},
        {"sem arquivo e sem .zib", std::nullopt, std::nullopt, false, {kMsgDownload}},
        {"1000 bytes com .zib", pequeno, zibValido, true, {}},
        {"sem arquivo com .zib", std::nullopt, zibValido, true, {kMsgDownload}},
        {".zib danificado", pequeno, QByteArray("nem zlib isto é"), false, {kMsgCargaBaixado}},
        {".zib de algo que não é catálogo", pequeno, zibNaoCatalogo, false, {kMsgCargaBaixado}},
        {"cópia completa", embutida, std::nullopt, true, {}},
        {"cópia completa ilegível", lixoGrande, zibValido, false, {kMsgCargaBaixado}},
    };
    for (const auto& c : casos) {
        AmbienteTeste a;
        if (c.xml) a.Grava(ArquivoLeiautesXml, *c.xml);
        if (c.zib) a.Grava(ArquivoLeiautesZib, *c.zib);
        // A prior segment list that a successful downloaded load must keep unchanged.
        a.s().leiautes.Segmentos.Itens = {"09 - Escolhido antes"};
        EXPECT_EQ(CarregaLeiautesBaixados(a.s()), c.carregado) << c.caso;
        EXPECT_EQ(a.s().leiautes.Carregado(), c.carregado) << c.caso;
        EXPECT_EQ(a.ui.Mensagens(), c.mensagens) << c.caso;
        if (c.carregado) {
            EXPECT_EQ(NomesCampos(a.s().leiautes.NodeEstru()).size(), 4) << c.caso;
            EXPECT_EQ(a.s().leiautes.Segmentos.Itens, QStringList{"09 - Escolhido antes"}) << c.caso;
        }
        if (c.carregado && c.zib) {
            // After a load through the .zib, the .xml on disk holds the expanded built-in copy.
            EXPECT_EQ(a.Le(ArquivoLeiautesXml), embutida) << "expandido sobre o .xml";
        }
    }
}

// CarregaLeiautesBaixados skips the fetch when a catalogue is already loaded and keeps it, whereas
// CarregaLeiautes replaces it with the built-in copy.
TEST(Leiautes, CopiaBaixadaSoQuandoNadaCarregado) {
    AmbienteTeste a;
    ASSERT_TRUE(CarregaLeiautesDoTexto(a.s(), QString::fromUtf8(kCatalogoDoisSegmentos)));
    int chamadas = 0;
    // Counts calls and reports failure, so any fetch attempt would show up in chamadas.
    const auto baixa = [&](Sistema&, QByteArray&) {
        ++chamadas;
        return false;
    };
    EXPECT_TRUE(CarregaLeiautesBaixados(a.s(), baixa));
    EXPECT_EQ(chamadas, 0);
    EXPECT_EQ(a.s().leiautes.Campo(u"CD_ESTRANHO").tipo, "X") << "o catálogo carregado fica";
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());

    // The built-in load replaces whatever was there.
    ASSERT_TRUE(CarregaLeiautes(a.s()));
    EXPECT_FALSE(a.s().leiautes.Campo(u"CD_ESTRANHO").Existe());
    EXPECT_EQ(a.s().leiautes.Segmentos.Itens, QStringList{"01 - Brenvo"});
}
