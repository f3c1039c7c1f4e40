#include "import/leitores.h"

#include "import/leitor_txt.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"

namespace brenvo {

namespace {

struct Leitor {
    const char16_t* extensao;
    bool contida; // taken when the extension contains it, else only when it is equal
    ImportaTabelas importa;
};

// One line per reader. Containment (the spreadsheet reader's rule) is tried before the exact matches.
const Leitor kLeitores[] = {
    {u".xlsx", true, ImportaTabelasDoXLS},
    {u".xml", false, ImportaTabelasDoXml},
    {u".txt", false, ImportaTabelasDoTxt},
};

} // namespace

ImportaTabelas RetornaLeitorPorExtensao(const QString& ext) {
    for (const Leitor& l : kLeitores)
        if (l.contida && ext.contains(QStringView(l.extensao))) return l.importa;
    for (const Leitor& l : kLeitores)
        if (!l.contida && ext == QStringView(l.extensao)) return l.importa;
    return nullptr;
}

} // namespace brenvo
