#pragma once
// A small transmission archive laid in a test workspace by the archive's own road.

#include "ambiente_teste.h"

#include <QString>

namespace brenvo::teste {

inline const QString kIeArquivoComNome = QStringLiteral("0623079040081"); // in the register of the tests
inline const QString kIeArquivoSemNome = QStringLiteral("0000000000183");

// The media XML of an IE and a month ("aaaa-mm"), with one producer; with a protocol number unless it
// is empty.
QByteArray MidiaArquivoExemplo(const QString& ie, const QString& anoMes, const QString& protocolo);

// Archives three media through ArquivaProtocolos (the PDF writer writes a stub "%PDF-" file):
// kIeArquivoComNome in 2024-01 and 2024-02 with their protocols, kIeArquivoSemNome in 2024-02 without
// one (so without PDF). The workspace's folders must exist. The messages of the archiving are cleared.
void LancaArquivoExemplo(AmbienteTeste& a);

// Archives the media of an IE and a month with that protocol number, the PDF writer counting its calls.
QString ArquivaMidiaExemplo(AmbienteTeste& a, const QString& ie, const QString& anoMes,
                            const QString& protocolo, int* pdfsEscritos = nullptr);

} // namespace brenvo::teste
