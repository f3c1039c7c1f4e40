#pragma once
// The ".zib" container: one zlib stream (RFC 1950) of a whole file, level 9, window bits 15, memory
// level 8, default strategy; nothing else stored. Both ways stream in 64 KiB pieces, so a file is
// never held whole in memory.

#include "util/erro.h"
#include "util/gravacao.h"

#include <QString>

namespace brenvo {

// A compression or expansion that did not finish: missing or unreadable source, target not writable,
// damaged or incomplete stream. The text says which.
class ErroCompressao : public Erro {
public:
    using Erro::Erro;
    const QString& motivo() const { return texto(); }
};
// The target could not be written (a full disk, a folder in its place): the source is not to blame.
class ErroGravacaoDestino : public ErroCompressao {
public:
    explicit ErroGravacaoDestino(const QString& motivo) : ErroCompressao(motivo) {}
};

// Compresses ArqOrigem into ArqZip, replacing it. Throws ErroCompressao on failure; an existing
// ArqZip is then left as it was.
void Comprimir(const QString& ArqOrigem, const QString& ArqZip);
// Compresses ArqOrigem into a new file not yet in place (so that it can be put there together with
// another). Throws ErroCompressao on failure.
void Comprimir(const QString& ArqOrigem, ArquivoNovo& destino);
// The most a ".zib" may expand to: far above any real media (a month is tens of megabytes of XML), low
// enough that a small hostile file cannot fill the disk.
constexpr qint64 kLimiteExpansao = qint64(1) << 30;

// Expands ArqZip into ArqDescomprimido, replacing it. The file must hold exactly one complete zlib
// stream expanding to at most LimiteBytes. Throws ErroCompressao on failure; an existing
// ArqDescomprimido is then left as it was and nothing of the expansion stays on disk.
void Descomprimir(const QString& ArqZip, const QString& ArqDescomprimido,
                  qint64 LimiteBytes = kLimiteExpansao);
// The first bytes (at most `bytes`) that ArqZip expands to, in memory; nothing is written. Throws
// ErroCompressao when the file cannot be read or its stream is damaged before that point.
QByteArray DescomprimirInicio(const QString& ArqZip, qint64 bytes);

} // namespace brenvo
