#pragma once
// The media's fixed form by the long road, to check the streamed serializer against: the document
// loaded into a DOM (pugixml, read as Latin-1 so every byte is one character), then written node by
// node under the same byte rules.

#include <QByteArray>

#include <pugixml.hpp>

namespace brenvo::teste {

// Loads the bytes; throws std::runtime_error when the DOM refuses them.
void CarregaDom(pugi::xml_document& doc, const QByteArray& bytes);
// The declaration, CR LF, the root element written by the rules, CR LF.
QByteArray SerializaDom(const pugi::xml_document& doc);
inline QByteArray SerializaPeloDom(const QByteArray& bytes) {
    pugi::xml_document doc;
    CarregaDom(doc, bytes);
    return SerializaDom(doc);
}

} // namespace brenvo::teste
