#pragma once
// The transmission archive: each media that came back with a protocol kept, with its protocol as PDF,
// under "Arquivos_Protocolos/<IE>/<ano-mes>/", so that a month's receipt is found by declarant and
// period long after the media folder has moved on.

#include "viewer/pagina_relatorio.h"
#include "viewer/protocolo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

class Sistema;

inline const QString PastaArquivoProtocolos = QStringLiteral("Arquivos_Protocolos");

// Writes a laid-out page as PDF to the path given; throws (std::exception) when it cannot. The core
// draws no page itself: the caller hands in the PDF writer.
using GravaPdfProtocolo = std::function<void(const PaginaRelatorio&, const QString&)>;

// Copies each ".zib" (with its protocol) into its declarant's and period's folder and writes the protocol
// PDF beside it, named as the media with ".pdf". A media that cannot be read or written is told through
// s.ui and the others go on. Answers the archived ".zib" paths.
QStringList ArquivaProtocolos(Sistema& s, const QStringList& zibs, const ContextoProtocolo& contexto,
                              const GravaPdfProtocolo& gravaPdf);

struct ItemArquivoProtocolo {
    QString ie;      // the declarant's IE (the folder's name)
    QString periodo; // "aaaa-mm"
    QString zib;     // the archived media
    QString pdf;     // its protocol, empty when missing
};

// The archive's media, by IE, period and name; only those of the IE given, when one is.
QList<ItemArquivoProtocolo> ListaArquivoProtocolos(const Sistema& s, const QString& ie = QString());

} // namespace brenvo
