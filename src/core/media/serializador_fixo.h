#pragma once
// The media's one fixed XML serializer. The integrity digest is taken over the bytes written here, so
// they are defined once, byte by byte, for any well-formed input:
//   - the declaration <?xml version="1.0" encoding="ISO-8859-1"?>, CR LF, the root element, CR LF after
//     the root's end tag; comments, processing instructions and the document type are left out;
//   - a piece of text between two pieces of markup that holds only blanks, tabs, CRs and LFs is left
//     out; any other text is kept whole, its blanks included; a CDATA section is such a piece too;
//   - an element with nothing left inside is written <name/>; a start tag is "<" + name and each
//     attribute as  name="value"  (one blank before it), in the order given;
//   - in text "&", "<" and ">" are written &amp; &lt; &gt; and quotes and apostrophes as they are; in
//     attribute values "&", "<", ">" and '"' are escaped;
//   - line ends in text become LF (CR LF and a lone CR alike); tabs and line ends in attribute values
//     become blanks, as every XML reader reads them;
//   - the input's bytes (Windows-1252) are written unchanged; a character reference is written as its
//     character's byte: up to U+00FF that byte, above it the Windows-1252 byte, "?" when there is none.
// The input is fed in pieces and written out as it comes: a document of any size passes in little memory.

#include "util/erro.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace brenvo {

// The input is not well-formed XML; the text says what and where.
class ErroXml : public Erro {
public:
    using Erro::Erro;
    const QString& motivo() const { return texto(); }
};

// Where the serializer's bytes go.
class DestinoXml {
public:
    virtual ~DestinoXml() = default;
    virtual void Escreve(const char* dados, qsizetype n) = 0;
    // The end of the root's first child element: writes its closing, "/>" when vazio (its start tag is
    // still open, nothing was inside) and "</" + nome + ">" otherwise. A destination may write more
    // content before it (the media's digest element goes there).
    virtual void FechaPrimeiroFilho(QByteArrayView nome, bool vazio);
};

class SerializadorFixo {
public:
    explicit SerializadorFixo(DestinoXml& destino);
    ~SerializadorFixo();
    SerializadorFixo(const SerializadorFixo&) = delete;
    SerializadorFixo& operator=(const SerializadorFixo&) = delete;

    // The next piece of the document. Throws ErroXml as soon as the input is known to be malformed.
    void Alimenta(QByteArrayView dados);
    // The input has ended: writes what is left. Throws ErroXml when the document is incomplete.
    void Conclui();

private:
    struct Estado;
    std::unique_ptr<Estado> e_;
};

// A whole document at once (small documents).
QByteArray SerializaFixo(QByteArrayView documento);

} // namespace brenvo
