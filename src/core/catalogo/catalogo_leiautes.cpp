/*
 * Turns layout catalogue bytes into CatalogoLeiautes records. DecodificaXml picks the encoding
 * from a byte-order mark or the XML declaration; the text is then re-encoded to UTF-8 and parsed
 * by pugixml, and LeDocumento, LeSegmento and LeCampo copy element texts into records. The
 * kPropriedades table maps each field property element to its DescritorCampo member, so reading,
 * lookup by name and the list of names all follow that one table. The tamanhosPossiveis helpers
 * derive a column size from a field's size text.
 */
#include "catalogo/catalogo_leiautes.h"

#include "util/formatos.h"

#include "util/codificacao.h"
#include "util/erro_conversao.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <optional>
#include <string>

namespace brenvo {

namespace {

// Pairs an element name with a pointer to the QString member that receives that element's text.
struct Propriedade {
    const char* nome;
    QString DescritorCampo::*membro;
};

// Every text property of a field element, in the order DescritorCampo declares them.
const Propriedade kPropriedades[] = {
    {"nomeTag", &DescritorCampo::nomeTag},
    {"descCampo", &DescritorCampo::descCampo},
    {"tipo", &DescritorCampo::tipo},
    {"ocorrencias", &DescritorCampo::ocorrencias},
    {"tamanhosPossiveis", &DescritorCampo::tamanhosPossiveis},
    {"somenteDigitos", &DescritorCampo::somenteDigitos},
    {"somenteLetras", &DescritorCampo::somenteLetras},
    {"funcaoNome", &DescritorCampo::funcaoNome},
    {"valoresPossiveis", &DescritorCampo::valoresPossiveis},
    {"charCase", &DescritorCampo::charCase},
    {"mascaraEdit", &DescritorCampo::mascaraEdit},
    {"somenteLeitura", &DescritorCampo::somenteLeitura},
    {"campoInvisivel", &DescritorCampo::campoInvisivel},
    {"displayWith", &DescritorCampo::displayWith},
    {"tamanhoVisibilidade", &DescritorCampo::tamanhoVisibilidade},
    {"displayFormat", &DescritorCampo::displayFormat},
    {"hint", &DescritorCampo::hint},
};

bool EspacoXml(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') ||
           c == QLatin1Char('\n');
}

// Only XML's own blanks are cut; a no-break space in a value is the value's.
QString AparaXml(const QString& s) {
    qsizetype i = 0, f = s.size();
    while (i < f && EspacoXml(s[i]))
        ++i;
    while (f > i && EspacoXml(s[f - 1]))
        --f;
    return s.mid(i, f - i);
}

// Appends the text and CDATA of every descendant in document order and skips other node kinds,
// such as comments: <a>x<b>y</b>z</a> gives "xyz".
void JuntaTexto(const pugi::xml_node& no, std::string& destino) {
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling()) {
        if (f.type() == pugi::node_pcdata || f.type() == pugi::node_cdata)
            destino += f.value();
        else if (f.type() == pugi::node_element)
            JuntaTexto(f, destino);
    }
}

// The text content of an element, blanks at both ends cut; "" for an absent element.
QString Texto(const pugi::xml_node& no) {
    if (!no) return QString();
    std::string s;
    JuntaTexto(no, s);
    return AparaXml(QString::fromUtf8(s));
}

QString Nome(const pugi::xml_node& no) {
    return QString::fromUtf8(no.name());
}

// Fills every text property through kPropriedades; a property element that is absent leaves its
// member empty.
DescritorCampo LeCampo(const pugi::xml_node& no) {
    DescritorCampo d;
    d.nome = Nome(no);
    for (const Propriedade& p : kPropriedades)
        d.*p.membro = Texto(no.child(p.nome));
    const pugi::xml_node comp = no.child("tipoComponente");
    // Whitespace-only text is not kept by the parser, so any child left means content.
    d.tipoComponente = comp && comp.first_child();
    if (d.tipoComponente) {
        d.componente.tipo = Texto(comp.child("tipo"));
        // Only element children of itens become items, each as its trimmed text, in document
        // order.
        for (pugi::xml_node item : comp.child("itens").children())
            if (item.type() == pugi::node_element) d.componente.itens << Texto(item);
        d.componente.faixaValorItem = Texto(comp.child("faixaValorItem"));
        d.componente.indexDefault = Texto(comp.child("indexDefault"));
    }
    return d;
}

LeiauteSegmento LeSegmento(const pugi::xml_node& no) {
    LeiauteSegmento l;
    l.nome = Nome(no);
    l.campoChave = Texto(no.child("campoChave"));
    l.camposChave = Texto(no.child("camposChave"));
    l.campoIndex = Texto(no.child("campoIndex"));
    l.camposIndexPadrao = Texto(no.child("camposIndexPadrao"));
    // estruturaDeclarante may be absent; child() of an absent pugixml node is again absent, so the
    // four texts then read as empty.
    const pugi::xml_node decl = no.child("estruturaDeclarante");
    l.campoCnpj = Texto(decl.child("campoCnpj"));
    l.campoIe = Texto(decl.child("campoIe"));
    l.campoRazao = Texto(decl.child("campoRazao"));
    l.campoEmail = Texto(decl.child("campoEmail"));
    const pugi::xml_node estru = no.child("estruturaTabela");
    // Kept apart from campos, so an estruturaTabela with no field children can be told from a
    // missing one.
    l.temEstruturaTabela = bool(estru);
    for (pugi::xml_node campo : estru.children())
        if (campo.type() == pugi::node_element) l.campos.push_back(LeCampo(campo));
    return l;
}

CatalogoLeiautes LeDocumento(const QByteArray& utf8) {
    pugi::xml_document doc;
    // Default options: no DOCTYPE processing, no custom entities, nothing fetched from outside.
    const pugi::xml_parse_result r =
        doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!r)
        throw ErroCatalogo(QStringLiteral("XML inválido: %1 (posição %2)")
                               .arg(QString::fromUtf8(r.description()))
                               .arg(r.offset));
    const pugi::xml_node raiz = doc.document_element();
    // Only the root element's name is checked; its children are read as found, and absent ones
    // leave empty texts.
    if (Nome(raiz) != QLatin1String("leiautesKormad30"))
        throw ErroCatalogo(QStringLiteral("o elemento raiz é <%1>, não <leiautesKormad30>").arg(Nome(raiz)));

    CatalogoLeiautes c;
    c.versao = Texto(raiz.child("versao"));
    c.status = Texto(raiz.child("status"));
    const pugi::xml_node segs = raiz.child("segmentos");
    c.temSegmentos = bool(segs);
    for (pugi::xml_node s : segs.children("segmento"))
        c.segmentos << Texto(s);
    // The underscore in the prefix keeps the segmentos list itself out of leiautes; any other root
    // child is ignored.
    for (pugi::xml_node filho : raiz.children())
        if (filho.type() == pugi::node_element && Nome(filho).startsWith(QLatin1String("segmento_")))
            c.leiautes.push_back(LeSegmento(filho));
    return c;
}

// The encoding named in the XML declaration, lower-cased; empty when none.
QString EncodingDeclarado(QByteArrayView bytes) {
    // Static, so the pattern is compiled once. It matches only a declaration at the start, after
    // optional blanks, and captures the quoted name.
    static const QRegularExpression re(
        QStringLiteral("^\\s*<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:\\-]+)[\"']"));
    // At most 512 bytes are read as Latin-1, one character per byte, so the ASCII declaration
    // matches whatever encoding follows: encoding="ISO-8859-1" gives "iso-8859-1".
    const QString inicio = QString::fromLatin1(bytes.first(qMin<qsizetype>(bytes.size(), 512)));
    const QRegularExpressionMatch m = re.match(inicio);
    return m.hasMatch() ? m.captured(1).toLower() : QString();
}

QString Decodifica(QStringDecoder::Encoding enc, QByteArrayView bytes, const char* nome) {
    // One stateless decode over all the bytes; any invalid sequence sets hasError, and the read
    // then throws rather than return the decoded text.
    QStringDecoder dec(enc, QStringDecoder::Flag::Stateless);
    QString t = dec.decode(bytes);
    if (dec.hasError()) throw ErroCatalogo(QStringLiteral("bytes inválidos em %1").arg(QLatin1String(nome)));
    return t;
}

// The document's text, decoded by its byte-order mark or its declaration.
QString DecodificaXml(QByteArrayView b) {
    // Past the end, u yields 0xFFFF, which equals no byte, so input shorter than a mark never
    // matches one.
    const auto u = [&](qsizetype i) { return i < b.size() ? uchar(b[i]) : 0xFFFF; };
    if (u(0) == 0xEF && u(1) == 0xBB && u(2) == 0xBF)
        return Decodifica(QStringDecoder::Utf8, b.sliced(3), "UTF-8");
    if (u(0) == 0xFF && u(1) == 0xFE) return Decodifica(QStringDecoder::Utf16LE, b.sliced(2), "UTF-16");
    if (u(0) == 0xFE && u(1) == 0xFF) return Decodifica(QStringDecoder::Utf16BE, b.sliced(2), "UTF-16");
    // Without a mark, '<' followed by a zero byte is taken as UTF-16LE, and a zero byte followed
    // by '<' as UTF-16BE.
    if (u(0) == '<' && u(1) == 0) return Decodifica(QStringDecoder::Utf16LE, b, "UTF-16");
    if (u(0) == 0 && u(1) == '<') return Decodifica(QStringDecoder::Utf16BE, b, "UTF-16");

    const QString enc = EncodingDeclarado(b);
    static const QStringList latin1 = {QStringLiteral("iso-8859-1"), QStringLiteral("iso8859-1"),
                                       QStringLiteral("iso_8859-1"), QStringLiteral("latin1"),
                                       QStringLiteral("latin-1"),    QStringLiteral("l1")};
    static const QStringList cp1252 = {QStringLiteral("windows-1252"), QStringLiteral("cp1252"),
                                       QStringLiteral("x-cp1252")};
    if (latin1.contains(enc)) return QString::fromLatin1(b);
    if (cp1252.contains(enc)) return DeWindows1252(b);
    // No declaration means UTF-8, decoded strictly so that invalid bytes throw.
    if (enc.isEmpty() || enc == QLatin1String("utf-8") || enc == QLatin1String("utf8"))
        return Decodifica(QStringDecoder::Utf8, b, "UTF-8");
    // Any other name goes to Qt's lookup; a name it does not know throws, quoting the encoding as
    // declared but lower-cased.
    const auto conhecida = QStringConverter::encodingForName(enc.toLatin1().constData());
    if (!conhecida) throw ErroCatalogo(QStringLiteral("codificação não suportada: %1").arg(enc));
    return Decodifica(*conhecida, b, enc.toLatin1().constData());
}

std::optional<int> LeInteiro32(QStringView s) {
    const auto v = LeInteiroRuntime(s);
    // Narrows the 64-bit read to int, refusing values outside int's range instead of truncating
    // them.
    if (!v || *v > INT_MAX || *v < INT_MIN) return std::nullopt;
    return int(*v);
}

} // namespace

// Linear, case-sensitive search of kPropriedades by element name; "nome" is not in the table, so
// it gives empty.
QString DescritorCampo::Propriedade(QStringView elemento) const {
    for (const auto& p : kPropriedades)
        if (elemento == QLatin1String(p.nome)) return this->*p.membro;
    return QString();
}

const QStringList& NomesPropriedadesCampo() {
    static const QStringList nomes = [] {
        QStringList l;
        for (const auto& p : kPropriedades)
            l << QLatin1String(p.nome);
        return l;
    }();
    return nomes;
}

const DescritorCampo& LeiauteSegmento::Campo(QStringView nome) const {
    // A static empty descriptor keeps the returned reference valid for the whole run; its Existe()
    // is false.
    static const DescritorCampo vazio;
    for (const DescritorCampo& d : campos)
        if (d.nome == nome) return d;
    return vazio;
}

CatalogoLeiautes CatalogoLeiautes::Le(QByteArrayView bytes) {
    // Decoded here and re-encoded to UTF-8, so the parser always reads UTF-8 and the declared
    // encoding is not applied a second time.
    return LeDocumento(DecodificaXml(bytes).toUtf8());
}

CatalogoLeiautes CatalogoLeiautes::LeTexto(const QString& texto) {
    return LeDocumento(texto.toUtf8());
}

QStringList CatalogoLeiautes::SegmentosOferecidos() const {
    QStringList l;
    for (const QString& s : segmentos)
        if (!s.startsWith(QLatin1Char('#'))) l << s;
    return l;
}

const LeiauteSegmento* CatalogoLeiautes::Segmento(QStringView nomeElemento) const {
    for (const LeiauteSegmento& l : leiautes)
        if (l.nome == nomeElemento) return &l;
    return nullptr;
}

const LeiauteSegmento* CatalogoLeiautes::SegmentoDoCodigo(QStringView codigo) const {
    return Segmento(QString(QStringLiteral("segmento_") + codigo.toString()));
}

QString RetornaTextoTamanhoCampo(const QString& tamanhosPossiveis) {
    // With ",", "7,10,13" drops "7," and then "10,", leaving "13"; a text with no separator is
    // returned as it is.
    QString t = tamanhosPossiveis;
    // A "-" anywhere takes precedence over ",", so a text mixing both is split on "-" only.
    const QChar sep = t.contains(QLatin1Char('-')) ? QLatin1Char('-') : QLatin1Char(',');
    // Each pass removes at least the leading piece, so the separators run out.
    for (qsizetype p = t.indexOf(sep); p >= 0; p = t.indexOf(sep))
        t.replace(t.left(p + 1), QString());
    // A text emptied by the removals reads as 0: "5-" removes "5-" and gives "0".
    return t.isEmpty() ? QStringLiteral("0") : t;
}

int RetornaTamanhoCampo(const QString& tamanhosPossiveis, const QString& nomeCampo) {
    const QString t = RetornaTextoTamanhoCampo(tamanhosPossiveis);
    const auto v = LeInteiro32(t);
    // The message names the original tamanhosPossiveis and, when given, the field; the error
    // carries the reduced text t.
    if (!v) {
        QString origem = QStringLiteral("tamanhosPossiveis \"%1\"").arg(tamanhosPossiveis);
        if (!nomeCampo.isEmpty()) origem += QStringLiteral(" do campo %1 do leiaute").arg(nomeCampo);
        throw ErroConversao::Inteiro(t, origem);
    }
    return *v;
}

int RetornaTamanhoCampo(const DescritorCampo& campo) {
    // The empty check is needed because every text contains the empty string; "CN".contains(tipo)
    // accepts "C", "N" and "CN".
    const bool texto = !campo.tipo.isEmpty() && QStringLiteral("CN").contains(campo.tipo);
    return texto ? RetornaTamanhoCampo(campo.tamanhosPossiveis, campo.nome) : 0;
}

} // namespace brenvo
