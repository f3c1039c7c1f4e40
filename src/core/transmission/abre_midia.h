#pragma once
// Opening the media of the current row of the media table (double click on the media grid).

#include <QString>

#include <functional>

namespace brenvo {

class Sistema;

// The viewer loads at most this many bytes of expanded XML; larger media are offered as plain text to the
// operating system's own viewer.
constexpr qint64 kLimiteVisualizacaoMidia = 15000000;

// The message for a failed shell "open" of the given result code; empty for any other code (success).
QString RetornaErroShellExecute(int codigo);

// The code told when the desktop refuses to open a file: no program is associated with it.
constexpr int kErroShellSemAssociacao = 31;

// Where the current media is expanded for the viewer: "TempoImpress.xml" in the application folder.
QString RetornaArquivoVisualizacaoMidia(const Sistema& s);

// Opens the current media: expanded into the viewer's file, its tick cleared (the double click also
// fired the tick click) and that file handed to abreVisualizador. A larger media is expanded to
// "Tempo.txt" and handed to abreNoSistema when the user agrees; its refusal (false) is told as
// kErroShellSemAssociacao. Missing file and expansion failures are told.
void AbreMidiaSelecionada(Sistema& s, const std::function<bool(const QString&)>& abreNoSistema,
                          const std::function<void(const QString&)>& abreVisualizador);

// The developer's "Descomprimir": a ".zib" chosen in a file dialog (starting in the folder last used,
// "DirDescomp", else the media folder) expanded beside it with the extension ".xml"; the folder stored
// back ("Erro 9" when it cannot be) and "Descompressão OK"; an expansion failure told.
void DescomprimeArquivoEscolhido(Sistema& s);

} // namespace brenvo
