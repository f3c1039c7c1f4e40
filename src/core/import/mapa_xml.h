#pragma once
// A single pass over a whole XML document that checks it is well formed and maps where its upper
// elements lie, so that a large source file can then be parsed one piece at a time (a producer with
// his month of receipts) instead of as one tree several times the size of the file.
//
// The bytes may be UTF-8 or Windows-1252: markup is ASCII in both. The check follows the XML rules for
// a document read without its document type: tags balanced and named alike, attributes quoted and not
// repeated, references well formed, no control characters, one root. A document type declaration is
// accepted and skipped; nothing in it is ever fetched or expanded (an entity it declares is then left
// as written where it is referred to).

#include <QString>

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace brenvo {

// An element of the document: its name and its bytes, from "<" to just after its end tag.
struct ElementoMapeado {
    std::string_view nome;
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

// A document that is not well formed. The text says what and where (line and column count from 1).
class ErroSintaxeXml : public std::runtime_error {
public:
    ErroSintaxeXml(const QString& motivo, std::size_t linha, std::size_t coluna);
    const QString& Motivo() const { return motivo_; }
    std::size_t Linha() const { return linha_; }
    std::size_t Coluna() const { return coluna_; }
    // "Erro de sintaxe XML na linha L, coluna C: motivo."
    const QString& Texto() const { return texto_; }

private:
    QString motivo_;
    std::size_t linha_, coluna_;
    QString texto_;
};

// Checks and maps the document. detalhar is asked once for each root child (its name and its position
// among them) and answers whether that child's own children are to be listed. Throws ErroSintaxeXml.
MapaXml MapeiaXml(std::string_view texto,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar);

// Line and column (from 1) of a byte offset, as the error texts give them.
void LinhaColuna(std::string_view texto, std::size_t posicao, std::size_t& linha, std::size_t& coluna);

} // namespace brenvo
