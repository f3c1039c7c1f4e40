#pragma once
// The one XML scanner of the imports: a single streaming pass over a document read from an OrigemXml
// (a file, a text in memory, a part of a zip package) through a window of a few megabytes, reporting
// start tags with their attributes, end tags and character data as they complete, each with its
// position. Errors come out as a code and a position; each caller words them for its own users.
//
// The check follows the XML rules for a document read without its document type: tags balanced and
// named alike, attributes quoted and not repeated, one root; in strict mode also references well
// formed and no control characters. Nothing in a document type is ever fetched or expanded.

#include "util/erro.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

// Where the document's bytes come from: read in order by the scan, then piece by piece.
class OrigemXml {
public:
    virtual ~OrigemXml() = default;
    // The next bytes in order, at most `maximo`; 0 at the end. Throws ErroLeituraXml.
    virtual std::size_t Le(char* destino, std::size_t maximo) = 0;
    // The bytes [inicio, inicio + tamanho) of the document into destino (replacing it). Throws
    // ErroLeituraXml, also when fewer bytes are there than the scan saw.
    virtual void LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) = 0;
};

// A file that could not be read (or changed while it was read).
class ErroLeituraXml : public Erro {
public:
    using Erro::Erro;
    const QString& Texto() const { return texto(); }
};

// A document held in memory.
class OrigemMemoria : public OrigemXml {
public:
    explicit OrigemMemoria(std::string_view texto) : texto_(texto) {}
    std::size_t Le(char* destino, std::size_t maximo) override;
    void LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) override;

private:
    std::string_view texto_;
    std::size_t lidos_ = 0;
};

// A file from a given offset on (past a byte-order mark); offsets count from there.
class OrigemArquivo : public OrigemXml {
public:
    // Throws ErroLeituraXml when the file cannot be opened.
    OrigemArquivo(const QString& caminho, qint64 inicio);
    std::size_t Le(char* destino, std::size_t maximo) override;
    void LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) override;

private:
    [[noreturn]] void Falha();
    static constexpr std::size_t kCache = std::size_t(1) << 20;
    QFile arquivo_;
    qint64 base_;
    std::string cache_;
    std::size_t cacheInicio_ = 0;
};

// What went wrong; nome and outro of the error carry the names involved.
enum class FalhaXml {
    Utf16,                // a UTF-16 byte-order mark where it is refused
    SemRaiz,              // nothing but blanks, comments and instructions
    EsperadaRaiz,         // "<" that starts no element where the root should be
    TextoAntesRaiz,       //
    TextoDepoisRaiz,      //
    MaisDeUmaRaiz,        //
    DeclaracaoSemFim,     // "<?xml" without "?>"
    DeclaracaoForaInicio, // "<?xml" anywhere but at the start
    InstrucaoSemNome,     //
    InstrucaoSemFim,      //
    ComentarioSemFim,     //
    HifenDuploComentario, // "--" inside a comment
    DoctypeRepetido,      //
    DoctypeSemFim,        //
    DoctypeNaoAdmitido,   // a document type where it is refused
    DoctypeEmElemento,    //
    CdataSemFim,          //
    FimCdataSolto,        // "]]>" in character data
    MenorSolto,           // "<" that starts no markup
    ReferenciaCaractere,  // "&#...;" that is no XML character
    EComercialSolto,      // "&" that starts no reference
    EntidadeNaoDeclarada, // nome
    ControleProibido,     // a control character XML does not allow
    MarcaSemFim,          // nome: the document ends inside the start tag
    BarraForaLugar,       // nome
    EsperadoEspaco,       // nome
    AtributoInvalido,     // nome: the tag
    AtributoRepetido,     // nome: the attribute, outro: the tag
    EsperadoIgual,        // nome: the attribute
    AtributoSemAspas,     // nome: the attribute
    AtributoSemFim,       // nome: the attribute
    MenorEmAtributo,      // nome: the attribute
    FimMalformado,        // an end tag that is not "</name>"
    FimSemInicio,         // nome
    FimNaoCorresponde,    // nome: the end tag's, outro: the open element's
    TerminaAberto,        // nome: the innermost open element
    MarcaLonga,           // a tag beyond the limit
    TextoLongo,           // character data beyond the limit
    Profundo,             // elements nested beyond the limit
};

// A document that is not well formed, where: posicao is the byte offset in the document; linha and
// coluna count from 1 (columns in characters).
struct ErroVarreduraXml {
    FalhaXml falha;
    std::size_t posicao, linha, coluna;
    std::string nome, outro;
};

struct AtributoXml {
    std::string_view nome;
    std::string_view valor; // as written, references unresolved
};

class EventosXml {
public:
    virtual ~EventosXml() = default;
    // An element begins at byte `inicio`; nivel is its depth (0: the root). The views live until the
    // call returns.
    virtual void Inicio(std::string_view nome, const std::vector<AtributoXml>& atributos, std::size_t inicio,
                        std::size_t nivel) = 0;
    // The element of depth nivel ends just before byte `fim` (after its end tag or its "/>").
    virtual void Fim(std::string_view nome, std::size_t fim, std::size_t nivel) = 0;
    // Character data inside the root as written (cdata: a CDATA section, taken literally). Reported
    // only when OpcoesVarredorXml::textos is set; a text between two tags comes in one call, beginning
    // at byte `inicio`.
    virtual void Texto(std::string_view bruto, bool cdata, std::size_t inicio) = 0;
    // The document type, when one is accepted.
    virtual void Doctype() {}
};

struct OpcoesVarredorXml {
    bool textos = false;               // report character data (else it is only checked)
    bool estrito = true;               // check references and control characters in texts and values
    bool aceitaDoctype = true;         // else a document type is refused
    bool marcaDeOrdem = false;         // skip a UTF-8 byte-order mark, refuse UTF-16
    bool nomesLocais = false;          // report names without their prefix
    std::size_t maiorMarca = 0;        // bytes of one tag; 0: no limit
    std::size_t maiorTexto = 0;        // bytes of one text; 0: no limit
    std::size_t maiorProfundidade = 0; // 0: no limit
};

// Scans the whole document. Throws ErroVarreduraXml (and what the origin or the events throw).
void VarreXml(OrigemXml& origem, EventosXml& eventos, const OpcoesVarredorXml& opcoes);

} // namespace brenvo
