#pragma once
// The data module: the working tables of the run, with their fields, labels, formats and indexes.
// The tables live as long as the Sistema; imports empty and refill them, they are never recreated.
// Their edit rules are installed by InstalaRegrasTabelas (regras_tabelas.h).

#include "data/tabela.h"

namespace brenvo {

class ModuloDados {
public:
    // Creates and opens the tables in the start-up order: declarants, invoices, hints, repeated
    // digests, media, producers; then the receipt table with its provisional fields and indexes.
    ModuloDados();
    ModuloDados(const ModuloDados&) = delete;
    ModuloDados& operator=(const ModuloDados&) = delete;

    // Member order is the creation order.
    Tabela cdsDeclarantes{QStringLiteral("cdsDeclarantes")};
    Tabela cdsNotasFiscais{QStringLiteral("cdsNotasFiscais")};
    Tabela cdsHints{QStringLiteral("cdsHints")};
    Tabela cdsRepetidos{QStringLiteral("cdsRepetidos")};
    Tabela cdsArquivosTransmissiveis{QStringLiteral("cdsArquivosTransmissiveis")};
    Tabela cdsProdutores{QStringLiteral("cdsProdutores")};
    Tabela cdsDados{QStringLiteral("cdsDados")};

    // The producer table's labels, given again every time it opens.
    static void RotulaProdutores(Tabela& t);
    // The receipt table's fields as the built-in layout describes them (before any rebuild).
    static void DefineCamposDadosPadrao(Tabela& t);
};

} // namespace brenvo
