#pragma once
// Opening a media in the viewer: the current row of the media table (double click on the media grid), or
// any media file (the transmission archive's).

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

// Opens a media file: expanded into the viewer's file, which is handed to abreVisualizador. A media
// expanding beyond kLimiteVisualizacaoMidia is expanded to "Tempo.txt" and handed to abreNoSistema when
// the user agrees; its refusal (false) is told as kErroShellSemAssociacao. tamanhoExpandido is the
// expanded size when known (the media table keeps it), else -1: the media is then expanded and measured.
// Missing file and expansion failures are told.
void AbreMidia(Sistema& s, const QString& zib, qint64 tamanhoExpandido,
               const std::function<bool(const QString&)>& abreNoSistema,
               const std::function<void(const QString&)>& abreVisualizador);

// Opens the current media of the media table as AbreMidia does, its tick cleared before the viewer
// shows (the double click also fired the tick click).
void AbreMidiaSelecionada(Sistema& s, const std::function<bool(const QString&)>& abreNoSistema,
                          const std::function<void(const QString&)>& abreVisualizador);

// The developer's "Descomprimir": a ".zib" chosen in a file dialog (starting in the folder last used,
// "DirDescomp", else the media folder) expanded beside it with the extension ".xml"; the folder stored
// back ("Erro 9" when it cannot be) and "Descompressão OK"; an expansion failure told.
void DescomprimeArquivoEscolhido(Sistema& s);

} // namespace brenvo
