#pragma once
// A report page as data: every text line with its place on the paper, its font, size and weight. The
// core fills it; src/relatorio draws it on a printer, a preview or a PDF.

#include <QList>
#include <QString>

namespace brenvo {

// One text placed at (coluna, linha), in centimetres from the paper's left and top edges; linha is the
// text's base line.
struct LinhaRelatorio {
    QString texto;
    QString fonte;   // "Arial" or "Courier New"
    int tamanho = 8; // points
    bool negrito = false;
    double coluna = 0;
    double linha = 0;
};

// One portrait page, in the order the lines were printed.
struct PaginaRelatorio {
    QList<LinhaRelatorio> linhas;
    // The preview's first zoom, in percent.
    int zoomPrevisao = 125;
};

} // namespace brenvo
