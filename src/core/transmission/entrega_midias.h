#pragma once
// "Enviar mídias selecionadas": the ticked media of the media table expanded into the XML work folder,
// sealed when their digest is missing, handed to the transmitter in one run, and the protocols it wrote
// read back into the table and into the media themselves.

#include <QString>
#include <QStringList>

namespace brenvo {

class Sistema;
struct EstadoMidias;

// What a hand-over left for the page.
struct ResultadoEntrega {
    bool executado = false;              // the transmitter was run
    int entregues = 0;                   // media handed over
    bool erroTransmissaoVisivel = false; // the transmitter's log holds today's date
    QStringList protocoladas;            // the ".zib" of each media read back with its protocol
};

// The click on "Enviar mídias selecionadas", every check and question included. The table keeps its
// current row and the grid is frozen meanwhile; the send button is enabled again at the end. A missing
// program offers the installer's download.
ResultadoEntrega EnviaMidiasSelecionadas(Sistema& s, EstadoMidias& midias);

// Reads the protocols back from the XML work folder: each media copy that carries one is compressed
// again over its ".zib" and its row marked; a copy that is no longer a media changes nothing. Then the
// transmitter's log of folder pastaVex is looked at; answers whether it holds today's date (and then
// offers its report at once). The page's CatalogoXmlMidia receives each header read; protocoladas, when
// given, each ".zib" rewritten with its protocol.
bool AtualizaTransmissoes(Sistema& s, EstadoMidias& midias, const QString& pastaVex,
                          QStringList* protocoladas = nullptr);

// The click on the transmission-error button: offers the transmitter's log in the text window.
void MostraErroTransmissao(Sistema& s, const QString& pastaVex);

} // namespace brenvo
