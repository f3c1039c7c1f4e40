#pragma once
// File downloads from the tax office's site: plain download, URL download, and base + name into a folder.
// Every download writes through a temporary file, so a transfer that breaks midway leaves the target as
// it was.

#include "sistema/sistema.h"

#include <QString>

#include <functional>

namespace brenvo {

inline const QString kStatusConexaoPagina = QStringLiteral("Estabelecendo conexão com a página QOR-ZQ...");

// Plain download. An address that cannot be opened (no answer, an error status) leaves an empty file and
// answers true: callers judge the file by its size. False when the transfer broke after it began or the
// file cannot be written (the target then stays as it was).
bool DownloadArquivo(Interacao& ui, const QString& Origem, const QString& Destino);

// URL download: true only when the whole file arrived with a success status; otherwise false and the
// target stays as it was.
bool BaixarArquivo(Interacao& ui, const QString& url, const QString& Destino);

enum class DesfechoDownload { Baixado, Falhou, Recusado };
// BaixarArquivo whose file, arrived whole, is checked under its temporary name before it takes the
// target's place: Recusado when the check refuses it (the download removed, the target as it was).
DesfechoDownload BaixarArquivoConferido(Interacao& ui, const QString& url, const QString& Destino,
                                        const std::function<bool(const QString& baixado)>& confere);

// Base address + file name downloaded by BaixarArquivo into the folder (same name); a success is followed
// by a pause of esperaMs with the window served.
bool BaixaArquivoURL(Interacao& ui, const QString& base, const QString& nome, const QString& pasta,
                     int esperaMs = 500);

// Waits the given time with the window served.
void EsperaComEventos(int ms);

// The published layout catalogue ("kormad30_re_qorzq_Leiautes.xml") downloaded from the site's download
// folder into the installation folder.
bool BaixaCatalogoLeiautes(Sistema& s);

} // namespace brenvo
