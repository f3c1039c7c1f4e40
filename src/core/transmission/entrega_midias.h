#pragma once
// "Enviar mídias selecionadas": the ticked media of the media table expanded into the XML work folder,
// sealed when their digest is missing, handed to the transmitter in one run, and the protocols it wrote
// read back into the table and into the media themselves.

#include <QString>
#include <QStringList>

namespace brenvo {

class Sistema;

// What a hand-over left for the page.
struct ResultadoEntrega {
    bool executado = false;              // the transmitter was run
    bool recusada = false;               // stopped before the transmitter (told): nothing handed over
    int entregues = 0;                   // media handed over
    bool erroTransmissaoVisivel = false; // the transmitter's log holds today's date
    QStringList protocoladas;            // the ".zib" read back with a protocol they lacked (archived)
    QStringList naoGravadas;             // delivered, but the ".zib" could not be written (told)
};

// The click on "Enviar mídias selecionadas", every check and question included, and the archive of what
// came back with a protocol (s.arquivaProtocolos). The table keeps its current row and the grid is frozen
// meanwhile; the send button is enabled again at the end. A missing program offers the installer's
// download. Before anything is expanded, a hand-over that died is finished and pending protocols are
// recovered (RecuperaPendencias): a hand-over still running, or a ticked media found delivered, stops
// this one with a message. The hand-over is written down before the transmitter starts and the record
// removed once its results are read.
ResultadoEntrega EnviaMidiasSelecionadas(Sistema& s);

// Reads the protocols back from the XML work folder: each copy that came back with a protocol its ".zib"
// lacks is compressed over it, archived and its row marked (a ".zib" already carrying it is left as it
// is); a copy that is no longer a media changes nothing, and a damaged one is named in one line and
// skipped. Then the transmitter's log of folder pastaVex is looked at; answers whether it holds today's
// date (and then offers its report at once). resultado, when given, receives the media read back.
bool AtualizaTransmissoes(Sistema& s, const QString& pastaVex, ResultadoEntrega* resultado = nullptr);

// The click on the transmission-error button: offers the transmitter's log in the text window.
void MostraErroTransmissao(Sistema& s, const QString& pastaVex);

} // namespace brenvo
