/*
 * Rebuilds a document's bytes through a DOM, to serve as a reference form. CarregaDom parses the
 * buffer as Latin-1, so each byte becomes one character, which pugixml then hands back as UTF-8.
 * Bytes turns that UTF-8 back into single bytes. Escreve walks the elements recursively, writing
 * attributes, element children and text. It escapes only &, < and >, plus " inside attributes.
 * SerializaDom wraps the root element between the declaration and CR LF.
 */
#include "referencia_xml.h"

#include "util/codificacao.h"

#include <QString>

#include <stdexcept>
#include <vector>

namespace brenvo::teste {

namespace {

// The DOM's UTF-8 back to the file's bytes.
QByteArray Bytes(const char* utf8) {
    const QString s = QString::fromUtf8(utf8);
    QByteArray b;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        // Characters up to 0xFF go back as the same byte. Anything above is mapped through
        // Windows-1252, or written as '?' when it has no byte there. A surrogate pair yields one
        // byte, because its low half is skipped.
        if (c <= 0xFF) {
            b += char(c);
            continue;
        }
        const unsigned char w = CaractereWindows1252(c);
        b += w ? char(w) : '?';
        if (s[i].isHighSurrogate() && i + 1 < s.size()) ++i;
    }
    return b;
}

QByteArray Escapa(const QByteArray& s, bool atributo) {
    QByteArray r;
    for (char c : s) {
        if (c == '&')
            r += "&amp;";
        else if (c == '<')
            r += "&lt;";
        else if (c == '>')
            r += "&gt;";
        else if (c == '"' && atributo)
            r += "&quot;";
        else
            r += c;
    }
    return r;
}

bool SoBrancos(const char* s) {
    for (; *s; ++s)
        if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n') return false;
    return true;
}

void Escreve(const pugi::xml_node& n, QByteArray& out) {
    out += '<' + Bytes(n.name());
    for (const pugi::xml_attribute& a : n.attributes())
        out += ' ' + Bytes(a.name()) + "=\"" + Escapa(Bytes(a.value()), true) + '"';
    std::vector<pugi::xml_node> filhos;
    // Only text, CDATA and element children are kept, so comments and processing instructions
    // disappear from the output.
    for (const pugi::xml_node& f : n.children()) {
        // A CDATA section of white space only is left out, as plain text of white space is.
        if (f.type() == pugi::node_cdata && SoBrancos(f.value())) continue;
        if (f.type() == pugi::node_pcdata || f.type() == pugi::node_cdata || f.type() == pugi::node_element)
            filhos.push_back(f);
    }
    // An element with no kept child is written self-closing, so <a></a> and <a/> give the same
    // bytes.
    if (filhos.empty()) {
        out += "/>";
        return;
    }
    out += '>';
    for (const pugi::xml_node& f : filhos) {
        if (f.type() == pugi::node_element)
            Escreve(f, out);
        else
            out += Escapa(Bytes(f.value()), false);
    }
    out += "</" + Bytes(n.name()) + '>';
}

} // namespace

void CarregaDom(pugi::xml_document& doc, const QByteArray& bytes) {
    const pugi::xml_parse_result r = doc.load_buffer(bytes.constData(), std::size_t(bytes.size()),
                                                     pugi::parse_default, pugi::encoding_latin1);
    if (!r) throw std::runtime_error(r.description());
}

QByteArray SerializaDom(const pugi::xml_document& doc) {
    QByteArray out = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
    Escreve(doc.document_element(), out);
    return out + "\r\n";
}

} // namespace brenvo::teste
