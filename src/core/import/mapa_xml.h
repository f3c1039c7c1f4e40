#pragma once
// A single streaming pass over a whole XML document that checks it is well formed and maps where its
// upper elements lie, so that a large source file can then be parsed one piece at a time (a producer
// with his month of receipts) instead of as one tree several times the size of the file. The document
// is read through a window of a few megabytes and is never held whole.
//
// The bytes may be UTF-8 or Windows-1252: markup is ASCII in both. The check follows the XML rules for
// a document read without its document type: tags balanced and named alike, attributes quoted and not
// repeated, references well formed, no control characters, one root. A document type declaration is
// accepted and skipped; nothing in it is ever fetched or expanded (an entity it declares is then left
// as written where it is referred to).

#include "import/varredor_xml.h"
#include "util/erro.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

// An element of the document: its name and its bytes, from "<" to just after its end tag.
struct ElementoMapeado {
    std::string nome;
    std::size_t inicio = 0;
    std::size_t fim = 0;
};

struct MapaXml {
    ElementoMapeado raiz;
    // The root's child elements, in document order.
    std::vector<ElementoMapeado> filhos;
    // For each root child, its own child elements when the caller asked for them (else empty).
    std::vector<std::vector<ElementoMapeado>> netos;
    bool temDoctype = false;
};

// A document that is not well formed. Texto() says what and where.
class ErroSintaxeXml : public Erro {
public:
    // linha and coluna count from 1.
    ErroSintaxeXml(const QString& motivo, std::size_t linha, std::size_t coluna);
    // Where only the byte offset is known.
    ErroSintaxeXml(const QString& motivo, std::size_t posicao);
    const QString& Motivo() const { return motivo_; }
    // "Erro de sintaxe XML na linha L, coluna C: motivo."; what() is the reason alone.
    const QString& Texto() const { return texto(); }

private:
    QString motivo_;
};

// Checks and maps the document. detalhar is asked once for each root child (its name and its position
// among them) and answers whether that child's own children are to be listed. Throws ErroSintaxeXml
// (and ErroLeituraXml from the origin).
MapaXml MapeiaXml(OrigemXml& origem,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar);
MapaXml MapeiaXml(std::string_view texto,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar);

} // namespace brenvo
