/*
 * Tests MapeiaXml, which scans an XML document into its root, the root's children and, for
 * children the callback picks, their children, each as a byte range [inicio, fim). The document
 * comes either as a whole string or through an OrigemXml that gives bytes through Le and reads
 * ranges back through LeTrecho. OrigemPicada caps each Le at a few bytes, so tokens are split at
 * the window's edge. The tests check that the map and the syntax error texts stay the same
 * whatever the window size.
 */
#include "gerador_mes.h"

#include "import/mapa_xml.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;

namespace {

// Hands the document over a few bytes at a time, so that every token meets the end of the window.
class OrigemPicada : public OrigemXml {
public:
    OrigemPicada(std::string_view texto, std::size_t passo) : memoria_(texto), passo_(passo) {}
    // Caps every read at passo_ bytes; with passo 1 each call yields at most one byte.
    std::size_t Le(char* destino, std::size_t maximo) override {
        return memoria_.Le(destino, std::min(maximo, passo_));
    }
    // Range reads go straight to the memory source, uncapped, since only the streamed window is
    // under test.
    void LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) override {
        memoria_.LeTrecho(inicio, tamanho, destino);
    }

private:
    OrigemMemoria memoria_;
    std::size_t passo_;
};

// Chooses which children have their own children listed; the second argument is ignored.
auto Detalha(std::string_view nome, std::size_t) {
    return nome == "lista";
}

// The map as text: "nome[inicio,fim)" per element, children of detailed ones indented.
QString Descreve(const MapaXml& m) {
    auto e = [](const ElementoMapeado& x) {
        return QString::fromStdString(x.nome) + QStringLiteral("[%1,%2)").arg(x.inicio).arg(x.fim);
    };
    QString r = e(m.raiz) + (m.temDoctype ? " doctype" : "");
    // netos is indexed alongside filhos: netos[i] holds the listed children of filhos[i], and it
    // is empty when that child was not chosen.
    for (std::size_t i = 0; i < m.filhos.size(); ++i) {
        r += "\n" + e(m.filhos[i]);
        for (const auto& n : m.netos[i])
            r += "\n  " + e(n);
    }
    return r;
}

// Gives "sem erro" when mapping succeeds; exceptions other than ErroSintaxeXml escape.
QString TextoDoErro(const std::function<MapaXml()>& f) {
    try {
        f();
    } catch (const ErroSintaxeXml& e) {
        return e.Texto();
    }
    return "sem erro";
}

// Covers markup the scanner must step over. It has a declaration, comments before and after the
// root, and a DOCTYPE whose subset holds '>' in an entity value and "]" inside a comment. It also
// has attribute references, CDATA containing "]]", empty-element tags, and an item nested below
// the grandchild level.
const std::string kDocumento = "<?xml version=\"1.0\"?>\n"
                               "<!-- antes -->\n"
                               "<!DOCTYPE raiz [ <!ENTITY e \"x > y\"> <!-- ] > --> ]>\n"
                               "<?proc dados?>\n"
                               "<raiz a=\"1 &amp; 2\" b='&#233;'>\n"
                               "  <cabecalho><v>&e;</v></cabecalho>\n"
                               "  <lista>\n"
                               "    <item n=\"1\">texto &lt; &#x41; <![CDATA[ <nao> & ]] ]]></item>\n"
                               "    <item/><!-- c --><?p x?>\n"
                               "    <outro><item>fundo</item></outro>\n"
                               "  </lista>\n"
                               "  <lista><item/></lista>\n"
                               "</raiz>\n"
                               "<!-- depois -->\n";

} // namespace

TEST(MapaXml, ElementosEPosicoes) {
    const MapaXml m = MapeiaXml(kDocumento, Detalha);
    EXPECT_TRUE(m.temDoctype);
    // The children are cabecalho and the two lista elements.
    ASSERT_EQ(m.filhos.size(), 3u);
    for (std::size_t i = 0; i < m.filhos.size(); ++i) {
        const ElementoMapeado& f = m.filhos[i];
        // Each child's range must start at "<name" and end on its closing '>'.
        const std::string_view bytes = std::string_view(kDocumento).substr(f.inicio, f.fim - f.inicio);
        EXPECT_EQ(bytes.substr(0, f.nome.size() + 1), "<" + f.nome);
        EXPECT_EQ(bytes.back(), '>');
    }
    ASSERT_EQ(m.netos[1].size(), 3u); // item, item, outro (its own item is deeper)
    EXPECT_EQ(m.netos[1][1].nome, "item");
    EXPECT_EQ(kDocumento.substr(m.netos[1][1].inicio, m.netos[1][1].fim - m.netos[1][1].inicio), "<item/>");
    EXPECT_TRUE(m.netos[0].empty());
    EXPECT_EQ(m.netos[2].size(), 1u); // the second "lista" is detailed too: the caller decides
}

// Read a byte at a time, a few at a time or whole, the map and the errors are the same.
TEST(MapaXml, JanelaNaoMudaOResultado) {
    gerador::OpcoesMes o;
    o.produtores = 12;
    o.recebimentos = 4;
    o.falhas["produtor-repetido"] = 1;
    const QByteArray mes = gerador::GeraMesXml(o);
    // Runs the hand-written document and a generated month through the same checks.
    const std::string documentos[] = {kDocumento, mes.toStdString()};
    for (const std::string& d : documentos) {
        const QString inteiro = Descreve(MapeiaXml(
            d, [](std::string_view n, std::size_t) { return n == "lista" || n == "mapaRecebimentos"; }));
        // Steps of 1, 3 and 64 bytes split nearly every token; 4096 holds each of these documents
        // in a few reads.
        for (std::size_t passo : {1, 3, 64, 4096}) {
            OrigemPicada origem(d, passo);
            EXPECT_EQ(Descreve(MapeiaXml(origem,
                                         [](std::string_view n, std::size_t) {
                                             return n == "lista" || n == "mapaRecebimentos";
                                         })),
                      inteiro)
                << passo;
        }
    }
    // Each malformed text gets its error on some later line or column, so a miscount across window
    // edges would change the message.
    const std::string errados[] = {
        "<a>\n<b>\n</c>\n</a>", "<a>\n\n  &amp &lt;</a>", "<a><!-- x\n\n", "<a>\n<b x='1' x='2'/></a>",
        "<a/>\n\n<b/>",         "<a>\n]]></a>",           "<a>\n<b>",      "\n\n  <?xml version='1.0'?><a/>",
    };
    for (const std::string& d : errados) {
        const QString inteiro = TextoDoErro([&] { return MapeiaXml(d, Detalha); });
        EXPECT_TRUE(inteiro.startsWith("Erro de sintaxe XML na linha ")) << d;
        for (std::size_t passo : {1, 2, 5}) {
            OrigemPicada origem(d, passo);
            EXPECT_EQ(TextoDoErro([&] { return MapeiaXml(origem, Detalha); }), inteiro)
                << d << " / " << passo;
        }
    }
    EXPECT_EQ(TextoDoErro([&] { return MapeiaXml(errados[0], Detalha); }),
              "Erro de sintaxe XML na linha 3, coluna 1: a marca de fim </c> não corresponde à marca de "
              "início <b>.");
}

TEST(MapaXml, MarcaMaiorQueAJanela) {
    // A comment and a text of several megabytes: the window grows for the one and slides over the other.
    const std::string longo(3 << 20, 'x');
    const std::string d = "<a><!--" + longo + "--><b>" + longo + "</b><c/></a>";
    OrigemPicada origem(d, 1 << 16);
    const MapaXml m = MapeiaXml(origem, Detalha);
    ASSERT_EQ(m.filhos.size(), 2u);
    EXPECT_EQ(m.filhos[1].nome, "c");
    EXPECT_EQ(d.substr(m.filhos[1].inicio, 4), "<c/>");
    // fim is exclusive: the root ends just past its final '>', at the document's length.
    EXPECT_EQ(m.raiz.fim, d.size());
}

// Past a few attributes the repeated one is found by a set: still refused, and where it stands.
TEST(MapaXml, AtributoRepetidoEmMarcaComMuitosAtributos) {
    for (const int quantos : {3, 40, 5000}) {
        SCOPED_TRACE(quantos);
        std::string d = "<a";
        for (int k = 0; k < quantos; ++k)
            d += " x" + std::to_string(k) + "='1'";
        EXPECT_EQ(TextoDoErro([&] { return MapeiaXml(d + "/>", Detalha); }), "sem erro");
        const std::string repetido = " x" + std::to_string(quantos / 2) + "='2'";
        // With 3 attributes d has 23 bytes. The repeated name starts after the space, at offset 24
        // counting from 0, which is column 25, that is d.size() + 2.
        EXPECT_EQ(
            TextoDoErro([&] { return MapeiaXml(d + repetido + "/>", Detalha); }),
            QStringLiteral("Erro de sintaxe XML na linha 1, coluna %1: atributo x%2 repetido na marca <a>.")
                .arg(d.size() + 2)
                .arg(quantos / 2));
    }
}
