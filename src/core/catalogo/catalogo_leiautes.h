#pragma once
// The layout catalogue parsed into records: the segment entries and, per segment element, its keys and
// the field descriptors of its data table in column order. Readers use these records, never the XML.
//
// Reading rules of the catalogue: values are the texts of elements (attributes mean nothing); an
// absent element reads as an empty text; when a name repeats under one parent the first one counts.

#include "util/erro.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace brenvo {

// A catalogue that cannot be read: not XML, or not a layout catalogue. The text says why.
class ErroCatalogo : public Erro {
public:
    using Erro::Erro;
    const QString& motivo() const { return texto(); }
};

// The edit control a form view would use for the field (the program shows no form view).
struct ComponenteCampo {
    QString tipo; // "TDBRadioGroup" or "TDBComboBox"
    QStringList itens;
    QString faixaValorItem;
    QString indexDefault;
};

// One field element of estruturaTabela: its name and the texts of its properties.
struct DescritorCampo {
    QString nome; // the element name as written; empty for a field the catalogue does not have

    QString nomeTag;
    QString descCampo;
    QString tipo;
    QString ocorrencias;
    QString tamanhosPossiveis;
    QString somenteDigitos;
    QString somenteLetras;
    QString funcaoNome;
    QString valoresPossiveis;
    QString charCase;
    QString mascaraEdit;
    QString somenteLeitura;
    QString campoInvisivel;
    QString displayWith;
    QString tamanhoVisibilidade;
    QString displayFormat;
    QString hint;

    // The element tipoComponente has content: the column keeps the builder's edit format or mask.
    bool tipoComponente = false;
    ComponenteCampo componente;

    bool Existe() const { return !nome.isEmpty(); }
    // The column name of the data table.
    QString NomeColuna() const { return nome.toUpper(); }
    // The text of a property by its element name ("descCampo", "tipo", ...); empty for any other name.
    QString Propriedade(QStringView elemento) const;
};

// The names of the property elements that DescritorCampo keeps as texts, in the order above.
const QStringList& NomesPropriedadesCampo();

// One segment element ("segmento_01", ...).
struct LeiauteSegmento {
    QString nome; // the element name
    QString campoChave;
    QString camposChave;
    QString campoIndex;
    QString camposIndexPadrao;
    // estruturaDeclarante: tags of the declarant's identity in the tax office's documents.
    QString campoCnpj, campoIe, campoRazao, campoEmail;

    bool temEstruturaTabela = false;
    // The children of estruturaTabela in document order (a repeated name appears every time).
    std::vector<DescritorCampo> campos;

    // The first field element of that name (case-sensitive), or an all-empty descriptor.
    const DescritorCampo& Campo(QStringView nome) const;
};

class CatalogoLeiautes {
public:
    // Parses a catalogue. The bytes' encoding is taken from a byte-order mark or the XML declaration
    // (ISO-8859-1, windows-1252, UTF-8, UTF-16...; UTF-8 when none is declared). No DTD or external
    // entity is ever fetched. Throws ErroCatalogo when the text is not XML or its root is not
    // leiautesKormad30.
    static CatalogoLeiautes Le(QByteArrayView bytes);
    // The same from a text already decoded (any encoding declaration in it is ignored).
    static CatalogoLeiautes LeTexto(const QString& texto);

    QString versao;
    QString status;
    bool temSegmentos = false;
    // Texts of every segmento under segmentos, in order, "#" entries included.
    QStringList segmentos;
    // Every root child whose name begins with "segmento_", in document order.
    std::vector<LeiauteSegmento> leiautes;

    // The entries offered to the user: those that do not start with "#".
    QStringList SegmentosOferecidos() const;
    // The segment element of that name ("segmento_01"), or nullptr.
    const LeiauteSegmento* Segmento(QStringView nomeElemento) const;
    // The segment element of a code ("01" -> "segmento_01"), or nullptr.
    const LeiauteSegmento* SegmentoDoCodigo(QStringView codigo) const;
};

// The text after the last separator of tamanhosPossiveis, found as the program always did: while the
// text holds a separator ("-" if it has one, else ","), take the text up to and including the first
// separator and remove every occurrence of that piece. "" -> "0". For plain ranges and lists this is
// the text after the last separator; a piece that recurs inside later numbers is removed there too
// ("3,13,14" -> "114").
QString RetornaTextoTamanhoCampo(const QString& tamanhosPossiveis);
// The column size that tamanhosPossiveis gives ("7,13" -> 13, "10-14" -> 14, "" -> 0). Throws
// ErroConversao naming the field and the text when the result is not a whole number ("0-N").
int RetornaTamanhoCampo(const QString& tamanhosPossiveis, const QString& nomeCampo = QString());
// The column size of a field: from tamanhosPossiveis for a text field (tipo "C", "N" or "CN"), else 0.
int RetornaTamanhoCampo(const DescritorCampo& campo);

} // namespace brenvo
