#pragma once
// The media document around the data part: the root `arquivo`, the header `cabecalho`, the SHA-1
// integrity digest, and the ".zib" that the media page lists.
//
// The document is produced in one streamed pass: the header text and the data part go through the
// fixed serializer (serializador_fixo.h), whose bytes feed the digest and the file at once; the digest
// element, whose length is known, is written in its place at the end of `cabecalho` and filled in when
// the digest is complete. The digest covers exactly the serializer's bytes without that element, as if
// the document had been saved before the element was added. Then the file is compressed.

#include "util/erro.h"

#include <QString>

#include <optional>

namespace brenvo {

class Sistema;

// A media that could not be written (file not writable, disk full, data part not well-formed). The
// files of an earlier media of the period are then as they were.
class ErroMidia : public Erro {
public:
    using Erro::Erro;
    const QString& motivo() const { return texto(); }
};

// The ".zib" of a media XML: in the media folder, under the XML's file name with every ".xml" in it
// replaced by ".zib".
QString RetornaCaminhoZib(const Sistema& s, const QString& arquivoXml);

// The protocol that the transmitter writes into a delivered media.
struct TProtocoloMidia {
    QString data, hora, numero;
};

// The protocol of an existing media XML, read from its header only (the rest of the file is not
// read). Nothing when the file is missing or its header cannot be read as XML.
std::optional<TProtocoloMidia> LeProtocoloMidia(const QString& arquivoXml);

// A media's header as read back: its protocol and its integrity digest (texts without surrounding blanks).
struct TCabecalhoMidia {
    TProtocoloMidia protocolo;
    QString verificador;
};
// The header of a media from its first bytes (up to the end of `cabecalho`, which must be among them);
// nothing when they hold no readable header.
std::optional<TCabecalhoMidia> LeCabecalhoMidia(const QByteArray& inicio);
// The same from a media XML file, read no further than its header (at most its first megabyte).
std::optional<TCabecalhoMidia> LeCabecalhoArquivoMidia(const QString& arquivoXml);
// The header of a media is small; a file whose header is not in its first megabyte is no media.
constexpr qint64 kLimiteCabecalhoMidia = 1 << 20;

// Writes the media of the current declarant and period: sNomeArquivo (the media XML) and its ".zib".
// arqDados holds the data part as GeraDadosParaTransmissao wrote it. When sNomeArquivo carries a
// protocol number, asks whether to go on as a substitution; No answers false and writes nothing.
// With ExibMsg the closing summary is shown. Throws ErroMidia on failure; the files are replaced only
// when both are complete. sha1, when given, receives the digest.
bool GravaCabecalhoArquivoXML(Sistema& s, const QString& sNomeArquivo, const QString& arqDados, bool ExibMsg,
                              QString* sha1 = nullptr);

} // namespace brenvo
