#pragma once
// Loading the run's layout catalogue into Sistema::leiautes: the built-in copy, a given text, or the
// downloaded copy of the media viewer, each with the system's messages.

#include "catalogo/leiautes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

namespace brenvo {

class Sistema;

// Loads the built-in copy as the current catalogue (CarregaLeiautesDosBytes on the resource).
bool CarregaLeiautes(Sistema& s);
// Loads a catalogue given as bytes (encoding from its declaration) or as text. The previous catalogue
// is dropped; on success the segment list is refilled from the offered entries ("01 - Brenvo" when
// none), its first entry selected, and CampoChave / CampoIndex read from the selected segment's
// element. A catalogue that does not parse or lacks segmentos, segmento_01 or its estruturaTabela
// shows the system's message and answers false, leaving no catalogue loaded.
bool CarregaLeiautesDosBytes(Sistema& s, QByteArrayView bytes);
bool CarregaLeiautesDoTexto(Sistema& s, const QString& texto);

// Fetches "kormad30_re_qorzq_Leiautes.xml" into the installation folder and reads it into lidos.
// False when the fetch or the read failed (lidos holds what was read, possibly nothing).
// The copy already in the folder is what is read.
bool BaixaArquivoLeiautes(Sistema& s, QByteArray& lidos);
using BaixadorLeiautes = std::function<bool(Sistema&, QByteArray&)>;

// The media viewer's load: only when no catalogue is loaded, the downloaded copy, or the local
// ".zib" expanded over the ".xml" when fewer than 1 001 bytes came. Replaces only the catalogue (the
// segment list stays). True when a catalogue is loaded at the end.
bool CarregaLeiautesBaixados(Sistema& s, const BaixadorLeiautes& baixa = BaixaArquivoLeiautes);

} // namespace brenvo
