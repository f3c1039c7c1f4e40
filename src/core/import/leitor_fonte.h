#pragma once
// What every source reader (xlsx, XML, text) offers the import dispatcher, which picks one by the source
// file's extension. A reader fills the three data tables (cdsProdutores, cdsDados, cdsNotasFiscais)
// and appends its problem lines to slErros; it answers true when the file was read to its end with
// nothing to report. Where a reader's rules say a value that cannot be converted ends the import, the
// reader throws ErroValorFonte and the dispatcher shows its unexpected-failure message; other readers
// report such a value as a problem line.

#include "util/erro.h"

#include <QString>

namespace brenvo {

class Sistema;

using ImportaTabelas = bool (*)(Sistema& s, const QString& caminho);

// How every reader leaves the three tables at its end: each index built once over the whole month —
// invoices by producer and date ("indexIeDataNota"), receipts by the catalogue's index fields
// ("indexChave"; the built-in catalogue's when none is loaded), producers by IE ("indexIeProdutores") —
// and each table on its first row.
void IndexaTabelasImportadas(Sistema& s);

// The three data tables while a reader fills them. Prepara: no change log, no grid following, no index
// while thousands of rows come in (a pending edit cancelled, the rows emptied when asked). Encerra: a
// row left half filled is dropped, the indexes are built once, and the grids follow their tables again
// — also when the indexing fails, and at the latest when this object goes away.
class TabelasEmLeitura {
public:
    explicit TabelasEmLeitura(Sistema& s) : s_(s) {}
    ~TabelasEmLeitura() { Retoma(); }
    TabelasEmLeitura(const TabelasEmLeitura&) = delete;
    TabelasEmLeitura& operator=(const TabelasEmLeitura&) = delete;

    void Prepara(bool esvazia);
    void Encerra();

private:
    void Retoma();

    Sistema& s_;
    bool congeladas_ = false;
};

// A value of the source that does not convert to its field's type. The text names the element (or
// cell, or column) and the value, so that the user can find it.
class ErroValorFonte : public Erro {
public:
    using Erro::Erro;
    const QString& Mensagem() const { return texto(); }
};

// A source file that could not be read at all (empty, not of its kind, malformed): the reader has
// already shown why. The import is refused; nothing read stays.
class ErroFonteIlegivel : public Erro {
public:
    using Erro::Erro;
};

} // namespace brenvo
