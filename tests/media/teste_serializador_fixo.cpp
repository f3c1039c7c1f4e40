#include "media/serializador_fixo.h"
#include "referencia_xml.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Fed one byte at a time: every construct gets cut somewhere.
QByteArray AosPoucos(const QByteArray& doc, int pedaco) {
    struct Memoria : DestinoXml {
        QByteArray b;
        void Escreve(const char* dados, qsizetype n) override { b.append(dados, n); }
    } m;
    SerializadorFixo s(m);
    for (qsizetype i = 0; i < doc.size(); i += pedaco)
        s.Alimenta(doc.mid(i, pedaco));
    s.Conclui();
    return m.b;
}

} // namespace

TEST(SerializadorFixo, FormaDeUmaMidia) {
    const QByteArray entrada =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo>\r\n<cabecalho>\r\n"
        "<identificador>0623079040081</identificador>\r\n<protocolo>\r\n<data></data>\r\n"
        "</protocolo>\r\n</cabecalho>\r\n<dados>    <dadosDeclarante>\r\n"
        "<nm_declarante>Latic\xednios Ouro &amp; Prata &apos;A&apos;</nm_declarante>\r\n"
        "</dadosDeclarante>\r\n  <produtor IE=\"0012\">\r\n      <nm_produtor>  Jo\xe3o  "
        "</nm_produtor>\r\n  </produtor>\r\n</dados>\r\n</arquivo>\r\n";
    const QByteArray esperado =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho><identificador>0623079040081"
        "</identificador><protocolo><data/></protocolo></cabecalho><dados><dadosDeclarante><nm_declarante>"
        "Latic\xednios Ouro &amp; Prata 'A'</nm_declarante></dadosDeclarante><produtor "
        "IE=\"0012\"><nm_produtor>"
        "  Jo\xe3o  </nm_produtor></produtor></dados></arquivo>\r\n";
    EXPECT_EQ(SerializaFixo(entrada), esperado);
}

// Whatever a well-formed data part holds, the streamed form is what loading and saving gives.
TEST(SerializadorFixo, IgualAoDomEmQualquerCorte) {
    const QByteArray casos[] = {
        "<a/>",
        "<a></a>",
        "<a>   \r\n\t </a>",
        "<?xml version=\"1.0\"?>\r\n<!-- antes --><a >x</a >\r\n<!-- depois -->\r\n<?pi fim?>",
        "<!DOCTYPE a [ <!ELEMENT a ANY> <!ATTLIST a b CDATA \"x>y\"> ]>\n<a/>",
        "<a>x &amp; y &lt; z &gt; w &quot;q&quot; &apos;s&apos; \"r\" 's' &#233;&#xE9;&#65;</a>",
        "<a> x <b/> y </a>",
        "<a> <b/> <c>  </c>\n</a>",
        "<a>x<!-- c -->y<?pi z?>z</a>",
        "<a> <!-- c --> </a>",
        "<a>x<!-- c --> </a>",
        "<a><![CDATA[<b> & ]]> ]]></a>",
        "<a><![CDATA[  \r\n ]]></a>",
        "<a>um<![CDATA[dois]]>tr\xeas</a>",
        "<a>l1\r\nl2\rl3\nl4\r\r\n</a>",
        "<p IE=\"1&amp;2 &quot;x&quot; 'y' &lt;&gt;\" b='diz \"oi\"' c = \"t\tab\r\nlf\nfim\"/>",
        "<p IE=\"\xe9\x80\x9f\">\xe9\x80\x9f&#8364;&#x4E2D;&#128;</p>",
        "<raiz><cabecalho><x>1</x></cabecalho><dados><y/></dados></raiz>",
        "<a\n  b=\"1\"\n>texto com > solto</a>",
    };
    for (const QByteArray& c : casos) {
        const QByteArray esperado = SerializaPeloDom(c);
        EXPECT_EQ(SerializaFixo(c), esperado) << c.constData();
        for (int pedaco : {1, 2, 3, 7})
            EXPECT_EQ(AosPoucos(c, pedaco), esperado) << c.constData() << " em pedaços de " << pedaco;
        // The fixed form is its own fixed form: loading and saving a media again changes nothing.
        EXPECT_EQ(SerializaFixo(esperado), esperado) << c.constData();
    }
}

TEST(SerializadorFixo, RecusaOQueNaoEXml) {
    const QByteArray casos[] = {
        "",
        "   ",
        "<a>",
        "<a><b></a>",
        "<a>x < y</a>",
        "<a>Jos\xe9 &foo; </a>",
        "<a>&amp</a>",
        "<a/><b/>",
        "texto<a/>",
        "<a/>texto",
        "<a b=c/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=\"<\"/>",
        "<a><!-- sem fim </a>",
        "<a><![CDATA[ sem fim </a>",
        "</a>",
        "<a>&#0;</a>",
        "<a><!x></a>",
    };
    for (const QByteArray& c : casos) {
        EXPECT_THROW(SerializaFixo(c), ErroXml) << c.constData();
        EXPECT_THROW(AosPoucos(c, 1), ErroXml) << c.constData();
    }
}
