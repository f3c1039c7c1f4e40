/*
 * Turns a laid-out report page into drawing calls on a paged device. ConfiguraPapel sets A4
 * portrait without margins, and DesenhaPagina converts each line's centimetre position into device
 * points. The print and PDF functions wrap DesenhaPagina with an opened painter. The PDF is
 * composed fully in memory before ArquivoNovo is given the bytes, so a failure while composing
 * writes nothing to the target.
 */
#include "desenho_relatorio.h"

#include "base/interacao.h"
#include "util/gravacao.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace brenvo {

QFont FonteRelatorio(const QString& nome, int tamanho, bool negrito) {
    // Only Courier New, in any letter case, maps to the monospaced family; every other name, Arial
    // included, becomes Liberation Sans.
    const bool mono = nome.compare(QLatin1String("Courier New"), Qt::CaseInsensitive) == 0;
    QFont f(mono ? QStringLiteral("Liberation Mono") : QStringLiteral("Liberation Sans"));
    f.setStyleHint(mono ? QFont::TypeWriter : QFont::SansSerif);
    f.setFixedPitch(mono);
    f.setPointSize(tamanho);
    f.setBold(negrito);
    return f;
}

void ConfiguraPapel(QPagedPaintDevice& dispositivo) {
    dispositivo.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

void ConfiguraPapel(QPrinter& impressora) {
    // Full-page mode puts the painter's origin at the paper's corner, so positions are measured
    // from the paper's edge rather than from the printable area.
    impressora.setFullPage(true);
    ConfiguraPapel(static_cast<QPagedPaintDevice&>(impressora));
}

void DesenhaPagina(QPainter& pintor, const PaginaRelatorio& pagina) {
    // At 300 dpi this is about 118.1 points per cm, so a line at column 2.0 cm starts at x ≈ 236.
    // The point given to drawText is the start of the text's baseline.
    const double pontosPorCmX = pintor.device()->logicalDpiX() / 2.54;
    const double pontosPorCmY = pintor.device()->logicalDpiY() / 2.54;
    pintor.setPen(Qt::black);
    for (const LinhaRelatorio& l : pagina.linhas) {
        pintor.setFont(FonteRelatorio(l.fonte, l.tamanho, l.negrito));
        pintor.drawText(QPointF(l.coluna * pontosPorCmX, l.linha * pontosPorCmY), l.texto);
    }
}

bool ImprimePagina(QPrinter& impressora, const PaginaRelatorio& pagina) {
    QPainter pintor;
    if (!pintor.begin(&impressora)) return false;
    DesenhaPagina(pintor, pagina);
    return pintor.end();
}

void SalvaPaginaPdf(const PaginaRelatorio& pagina, const QString& caminho) {
    QByteArray pdf;
    {
        // The inner scope destroys the painter, writer and buffer before the bytes are used, so
        // pdf holds the finished document when the file is written.
        QBuffer memoria(&pdf);
        memoria.open(QIODevice::WriteOnly);
        QPdfWriter escritor(&memoria);
        escritor.setCreator(QStringLiteral("Brenvo"));
        ConfiguraPapel(escritor);
        QPainter pintor;
        if (!pintor.begin(&escritor))
            throw ErroGravacao(QStringLiteral("Não foi possível compor o PDF de %1").arg(caminho));
        DesenhaPagina(pintor, pagina);
        pintor.end();
    }
    // Only reached when composing succeeded; ArquivoNovo receives the whole document at once.
    ArquivoNovo arquivo(caminho);
    arquivo.Escreve(pdf);
    arquivo.Conclui();
}

bool SalvaPaginaPdfComo(Interacao& ui, const PaginaRelatorio& pagina) {
    QString caminho;
    if (!ui.EscolheArquivo(true, QStringLiteral("Salvar protocolo"),
                           QStringLiteral("Adobe Acrobat (PDF) (*.pdf)"), caminho))
        return false;
    // A name such as protocolo becomes protocolo.pdf, while PROTOCOLO.PDF is kept as typed.
    if (!caminho.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) caminho += QStringLiteral(".pdf");
    try {
        SalvaPaginaPdf(pagina, caminho);
        return true;
    } catch (const ErroGravacao& e) {
        ui.Mensagem(e.motivo());
        return false;
    }
}

} // namespace brenvo
