// Lays out the user manual's Markdown as an A4 PDF, at build time and without a display:
//   gera-manual-pdf --saida brenvo_manual.pdf --titulo TEXTO [--versao V] capitulo.md...
// Each file starts on a new page; inside a file a line "<!-- nova-pagina -->" starts another one, and
// "<!-- nova-pagina N -->" also requires that page to be page N (the build fails otherwise: the
// program's messages send the user to a given page). A file holding "<!-- sumario -->" gets, in its place,
// the chapters (first-level titles) with their pages; "<!-- capa -->" makes a stretch the cover (centred,
// no foot). Pictures are PNG files named relative to their Markdown file, drawn at most as wide as the
// text. HTML is never read: "<Cadastro>" is the program's own text. Only Qt: QTextDocument reads the
// Markdown, QPdfWriter writes the pages.

#include <QAbstractTextDocumentLayout>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The page: A4, margins in millimetres, drawn at 300 dots per inch.
constexpr int kResolucao = 300;
constexpr double kMargemLateralMm = 20.0;
constexpr double kMargemSuperiorMm = 18.0;
constexpr double kMargemInferiorMm = 22.0;
constexpr double kLarguraA4Mm = 210.0;
constexpr double kAlturaA4Mm = 297.0;

// Millimetres in the page's dots (painting, page and text sizes)...
double Pontos(double mm) {
    return mm / 25.4 * kResolucao;
}

// ...and in the units of the text formats' lengths (margins, padding, borders, pictures), which the
// document's layout takes as pixels of 96 dpi and scales to the page's resolution.
double Px(double mm) {
    return mm / 25.4 * 96.0;
}

const QString kFonteTexto = QStringLiteral("Liberation Sans");
const QString kFonteMono = QStringLiteral("Liberation Mono");
const QColor kCorTitulo(0x1f, 0x3a, 0x68);

void Falha(const QString& texto) {
    std::fprintf(stderr, "gera-manual-pdf: %s\n", qPrintable(texto));
    std::exit(1);
}

// One stretch of Markdown that starts on a new page.
struct Trecho {
    QString markdown;
    QString pasta;         // where its pictures are named from
    int paginaExigida = 0; // 0: any
    bool sumario = false;
    bool capa = false; // centred, the title large
    std::unique_ptr<QTextDocument> doc;
    int paginaInicial = 0;
};

const QRegularExpression kNovaPagina(QStringLiteral(R"(^\s*<!--\s*nova-pagina(?:\s+(\d+))?\s*-->\s*$)"));
const QRegularExpression kSumario(QStringLiteral(R"(^\s*<!--\s*sumario\s*-->\s*$)"));
const QRegularExpression kCapa(QStringLiteral(R"(^\s*<!--\s*capa\s*-->\s*$)"));

std::vector<Trecho> LeTrechos(const QStringList& arquivos) {
    std::vector<Trecho> trechos;
    for (const QString& caminho : arquivos) {
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) Falha(QStringLiteral("não foi possível ler ") + caminho);
        const QString pasta = QFileInfo(caminho).absolutePath();
        Trecho atual;
        atual.pasta = pasta;
        auto fecha = [&] {
            if (!atual.markdown.trimmed().isEmpty() || atual.sumario) trechos.push_back(std::move(atual));
            atual = Trecho();
            atual.pasta = pasta;
        };
        const QStringList linhas = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        for (const QString& linha : linhas) {
            const auto m = kNovaPagina.match(linha);
            if (m.hasMatch()) {
                const int exigida = m.captured(1).toInt();
                fecha();
                atual.paginaExigida = exigida;
                continue;
            }
            if (kSumario.match(linha).hasMatch()) {
                atual.sumario = true;
                continue;
            }
            if (kCapa.match(linha).hasMatch()) {
                atual.capa = true;
                continue;
            }
            atual.markdown += linha + QLatin1Char('\n');
        }
        fecha();
    }
    return trechos;
}

// Each piece of a block's text (and the block's own format for what is typed after it) as ajusta makes
// it. The size Markdown gives titles is a relative one that a point size merged over it does not
// replace, hence whole formats rather than merged ones.
template <class F> void AjustaBloco(QTextDocument& doc, const QTextBlock& b, F ajusta) {
    struct Pedaco {
        int inicio, fim;
        QTextCharFormat formato;
    };
    QList<Pedaco> pedacos;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        pedacos << Pedaco{fr.position(), fr.position() + fr.length(), fr.charFormat()};
    }
    QTextCursor c(&doc);
    for (Pedaco& p : pedacos) {
        ajusta(p.formato);
        c.setPosition(p.inicio);
        c.setPosition(p.fim, QTextCursor::KeepAnchor);
        c.setCharFormat(p.formato);
    }
    QTextCharFormat doBloco = b.charFormat();
    ajusta(doBloco);
    c.setPosition(b.position());
    c.setBlockCharFormat(doBloco);
}

// Column widths from the contents: each column as wide as its longest line when the table fits the
// text's width; otherwise each gets its longest word and the rest is shared in proportion to what the
// columns would still want.
void AjustaColunas(QTextTable* t, QPaintDevice* dispositivo, double largura) {
    const int n = t->columns();
    QList<double> natural(n, 0), minima(n, 0);
    // Borders and padding take their part of each column's width; a little more keeps the metrics'
    // rounding from wrapping a word.
    constexpr double kSobra = 1.04;
    const double escala = kResolucao / 96.0;
    const double folga = (2 * t->format().cellPadding() + 2 * t->format().border()) * escala + Pontos(1);
    largura *= 0.98;
    for (int l = 0; l < t->rows(); ++l)
        for (int col = 0; col < n; ++col) {
            const QTextTableCell cel = t->cellAt(l, col);
            for (QTextFrame::iterator it = cel.begin(); !it.atEnd(); ++it) {
                const QTextBlock b = it.currentBlock();
                double linha = 0;
                for (auto f = b.begin(); !f.atEnd(); ++f) {
                    const QFontMetricsF m(f.fragment().charFormat().font(), dispositivo);
                    const QString texto = f.fragment().text();
                    linha += kSobra * m.horizontalAdvance(texto);
                    for (const QString& palavra : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                        minima[col] = qMax(minima[col], kSobra * m.horizontalAdvance(palavra) + folga);
                }
                natural[col] = qMax(natural[col], linha + folga);
            }
        }
    double somaNatural = 0, somaMinima = 0;
    for (int col = 0; col < n; ++col) {
        natural[col] = qMax(natural[col], minima[col]);
        somaNatural += natural[col];
        somaMinima += minima[col];
    }
    QList<QTextLength> larguras;
    for (int col = 0; col < n; ++col) {
        double w = natural[col];
        if (somaNatural > largura) {
            if (somaMinima >= largura)
                w = largura * minima[col] / somaMinima;
            else
                w = minima[col] +
                    (largura - somaMinima) * (natural[col] - minima[col]) / (somaNatural - somaMinima);
        }
        larguras << QTextLength(QTextLength::PercentageLength, 100.0 * w / largura);
    }
    QTextTableFormat tf = t->format();
    tf.setColumnWidthConstraints(larguras);
    t->setFormat(tf);
}

// Titles, code, tables and pictures in the manual's own look.
void Estiliza(QTextDocument& doc, QPaintDevice* dispositivo, const QString& pasta, double largura) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat fb = b.blockFormat();
        const int nivel = fb.headingLevel();
        if (nivel > 0) {
            static const double kTamanhos[] = {0, 17, 13, 11, 10, 10, 10};
            AjustaBloco(doc, b, [nivel](QTextCharFormat& f) {
                f.clearProperty(QTextFormat::FontSizeAdjustment);
                f.setFontPointSize(kTamanhos[qMin(nivel, 6)]);
                f.setFontWeight(QFont::Bold);
                f.setForeground(kCorTitulo);
            });
            fb.setTopMargin(nivel == 1 ? 0 : Px(3));
            fb.setBottomMargin(Px(nivel == 1 ? 3 : 1.5));
            QTextCursor(b).setBlockFormat(fb);
        } else if (fb.hasProperty(QTextFormat::BlockCodeFence)) {
            // Code and terminal lines: smaller, shaded, wrapped rather than cut at the margin.
            AjustaBloco(doc, b, [](QTextCharFormat& f) {
                f.setFontFamilies(QStringList{kFonteMono});
                f.setFontPointSize(8);
            });
            fb.setBackground(QColor(0xf0, 0xf0, 0xf0));
            fb.setNonBreakableLines(false);
            fb.setLeftMargin(Px(2));
            QTextCursor(b).setBlockFormat(fb);
        } else if (!b.textList() && !QTextCursor(b).currentTable()) {
            // Paragraphs a little apart.
            fb.setTopMargin(0);
            fb.setBottomMargin(Px(1.6));
            QTextCursor(b).setBlockFormat(fb);
        }
        // Inline code and pictures (a title's code keeps the title's size).
        if (fb.hasProperty(QTextFormat::BlockCodeFence)) continue;
        AjustaBloco(doc, b, [&](QTextCharFormat& f) {
            if (f.isImageFormat()) {
                QTextImageFormat img = f.toImageFormat();
                const QString nome = img.name();
                const QImage imagem(QDir(pasta).filePath(nome));
                if (imagem.isNull()) Falha(QStringLiteral("figura não encontrada: ") + nome);
                doc.addResource(QTextDocument::ImageResource, QUrl(nome), imagem);
                // Picture sizes are taken in pixels of 96 dpi and scaled to the page's resolution:
                // a screen pixel drawn a little smaller than that, never wider than the text.
                const double larguraTexto = largura * 96.0 / kResolucao;
                const double w = qMin(imagem.width() * 96.0 / 130.0, larguraTexto);
                img.setWidth(w);
                img.setHeight(w * imagem.height() / imagem.width());
                f = img;
            } else if (f.fontFixedPitch()) {
                f.setFontFamilies(QStringList{kFonteMono});
                if (nivel == 0) f.setFontPointSize(9);
            }
        });
    }
    // Tables: thin lines, the title row shaded, columns as wide as their contents ask.
    QList<QTextTable*> tabelas;
    for (QTextFrame* fr : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(fr)) tabelas << t;
    for (QTextTable* t : tabelas) {
        QTextTableFormat tf = t->format();
        tf.setBorder(1);
        tf.setBorderBrush(QColor(0x90, 0x90, 0x90));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(Px(0.9));
        tf.setTopMargin(Px(1));
        tf.setBottomMargin(Px(2));
        t->setFormat(tf);
        // After a code block the reader starts the table's first cell with an empty line and leaves its
        // title plain: the line goes, the title row is bold throughout.
        for (int l = 0; l < t->rows(); ++l)
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell cel = t->cellAt(l, col);
                QTextCursor inicio = cel.firstCursorPosition();
                while (inicio.block().length() == 1 &&
                       inicio.position() + 1 < cel.lastCursorPosition().position())
                    inicio.deleteChar();
            }
        for (int col = 0; col < t->columns(); ++col) {
            QTextTableCell cel = t->cellAt(0, col);
            QTextCharFormat cf = cel.format();
            cf.setBackground(QColor(0xdd, 0xe4, 0xee));
            cel.setFormat(cf);
            QTextCursor c = cel.firstCursorPosition();
            c.setPosition(cel.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat negrito;
            negrito.setFontWeight(QFont::Bold);
            c.mergeCharFormat(negrito);
        }
        QTextCursor c = t->firstCursorPosition();
        c.setPosition(t->lastPosition(), QTextCursor::KeepAnchor);
        QTextCharFormat menor;
        menor.setFontPointSize(8.5);
        c.mergeCharFormat(menor);
        QTextBlockFormat junto;
        junto.setTopMargin(0);
        junto.setBottomMargin(0);
        c.mergeBlockFormat(junto);
        AjustaColunas(t, dispositivo, largura);
    }
}

// The cover: everything centred, the program's name large and well below the top.
void EstilizaCapa(QTextDocument& doc) {
    // The page's first block loses its top margin; the frame's is kept.
    QTextFrameFormat moldura = doc.rootFrame()->frameFormat();
    moldura.setTopMargin(Px(50));
    doc.rootFrame()->setFrameFormat(moldura);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat fb = b.blockFormat();
        if (!b.textList()) fb.setAlignment(Qt::AlignHCenter);
        if (fb.headingLevel() == 1 || fb.headingLevel() == 2) {
            const double tamanho = fb.headingLevel() == 1 ? 34 : 16;
            AjustaBloco(doc, b, [tamanho](QTextCharFormat& f) { f.setFontPointSize(tamanho); });
            fb.setBottomMargin(Px(6));
        }
        QTextCursor(b).setBlockFormat(fb);
    }
}

std::unique_ptr<QTextDocument> NovoDocumento(QPdfWriter& pdf, double largura, double altura) {
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(&pdf);
    QFont fonte(kFonteTexto);
    fonte.setPointSizeF(10);
    doc->setDefaultFont(fonte);
    doc->setDocumentMargin(0);
    doc->setPageSize(QSizeF(largura, altura));
    return doc;
}

int PaginaDoBloco(const QTextDocument& doc, const QTextBlock& b, double altura) {
    const QRectF r = doc.documentLayout()->blockBoundingRect(b);
    return static_cast<int>(r.top() / altura);
}

// A table whose title row would stand alone at the foot of a page starts on the next page.
constexpr int kEmpurrada = QTextFormat::UserProperty + 1;
bool TabelaSeparadaDoTitulo(QTextDocument& doc, double altura) {
    for (QTextFrame* fr : doc.rootFrame()->childFrames()) {
        auto* t = qobject_cast<QTextTable*>(fr);
        if (!t || t->rows() < 2 || t->format().boolProperty(kEmpurrada)) continue;
        const QTextBlock titulo = t->cellAt(0, 0).firstCursorPosition().block();
        const QTextBlock primeira = t->cellAt(1, 0).firstCursorPosition().block();
        if (PaginaDoBloco(doc, primeira, altura) > PaginaDoBloco(doc, titulo, altura)) {
            // A title right above the table goes with it.
            const QTextBlock antes = titulo.previous();
            if (antes.isValid() && antes.blockFormat().headingLevel() > 0) {
                QTextBlockFormat f = antes.blockFormat();
                if (f.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore) continue;
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(antes).setBlockFormat(f);
            } else {
                // Pushed down by a margin as tall as the rest of the page: a page break on a table lowers
                // its first cell's text.
                const double topo = doc.documentLayout()->frameBoundingRect(t).top();
                const double resto = (std::floor(topo / altura) + 1) * altura - topo;
                QTextTableFormat f = t->format();
                f.setTopMargin(f.topMargin() + resto * 96.0 / kResolucao + 1);
                f.setProperty(kEmpurrada, true);
                t->setFormat(f);
            }
            return true;
        }
    }
    return false;
}

// A title alone at the foot of a page goes to the next page with what follows it (a table too).
void MantemTitulosComTexto(QTextDocument& doc, double altura) {
    for (int volta = 0; volta < 50; ++volta) {
        bool mudou = TabelaSeparadaDoTitulo(doc, altura);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            if (b.blockFormat().headingLevel() == 0 || !b.next().isValid()) continue;
            const QRectF r = doc.documentLayout()->blockBoundingRect(b.next());
            const int paginaTitulo = PaginaDoBloco(doc, b, altura);
            const int paginaSeguinte = static_cast<int>((r.top() + qMin(r.height(), Pontos(12))) / altura);
            if (paginaSeguinte > paginaTitulo &&
                b.blockFormat().pageBreakPolicy() != QTextFormat::PageBreak_AlwaysBefore) {
                QTextBlockFormat f = b.blockFormat();
                f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                QTextCursor(b).setBlockFormat(f);
                mudou = true;
                break;
            }
        }
        if (!mudou) return;
    }
}

struct Capitulo {
    QString titulo;
    int pagina;
};

// The chapter list: a table without lines, the page numbers aligned on the right.
void PreencheSumario(QTextDocument& doc, const QList<Capitulo>& capitulos) {
    doc.clear();
    QTextCursor c(&doc);
    QTextBlockFormat titulo;
    titulo.setHeadingLevel(1);
    titulo.setBottomMargin(Px(4));
    QTextCharFormat ft;
    ft.setFontPointSize(17);
    ft.setFontWeight(QFont::Bold);
    ft.setForeground(kCorTitulo);
    c.setBlockFormat(titulo);
    c.setBlockCharFormat(ft);
    c.insertText(QStringLiteral("Sumário"), ft);
    if (capitulos.isEmpty()) return;
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(Px(0.8));
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 92), QTextLength(QTextLength::PercentageLength, 8)});
    QTextTable* t = c.insertTable(static_cast<int>(capitulos.size()), 2, tf);
    QTextCharFormat fl;
    fl.setFontPointSize(10.5);
    QTextBlockFormat direita;
    direita.setAlignment(Qt::AlignRight);
    for (int i = 0; i < capitulos.size(); ++i) {
        t->cellAt(i, 0).firstCursorPosition().insertText(capitulos[i].titulo, fl);
        QTextCursor n = t->cellAt(i, 1).firstCursorPosition();
        n.setBlockFormat(direita);
        n.insertText(QString::number(capitulos[i].pagina), fl);
    }
}

void DesenhaRodape(QPainter& p, const QRectF& pagina, int numero, const QString& titulo) {
    QFont f(kFonteTexto);
    f.setPointSizeF(8);
    p.setFont(f);
    p.setPen(QColor(0x60, 0x60, 0x60));
    const double y = pagina.height() - Pontos(kMargemInferiorMm) + Pontos(8);
    const QRectF faixa(Pontos(kMargemLateralMm), y, pagina.width() - 2 * Pontos(kMargemLateralMm), Pontos(6));
    p.drawLine(QPointF(faixa.left(), y), QPointF(faixa.right(), y));
    p.drawText(faixa, Qt::AlignLeft | Qt::AlignBottom, titulo);
    p.drawText(faixa, Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Página %1").arg(numero));
}

} // namespace

int main(int argc, char* argv[]) {
    // Nothing is shown: no display is needed, nor a runtime folder (the build log stays quiet about it).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext&, const QString& texto) {
        if (tipo == QtWarningMsg && texto.startsWith(QLatin1String("QStandardPaths:"))) return;
        std::fprintf(stderr, "%s\n", qPrintable(texto));
    });
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption saida(QStringLiteral("saida"), QStringLiteral("PDF a gravar"),
                                   QStringLiteral("PDF"));
    const QCommandLineOption titulo(QStringLiteral("titulo"), QStringLiteral("título do documento"),
                                    QStringLiteral("TEXTO"));
    const QCommandLineOption versao(QStringLiteral("versao"), QStringLiteral("versão do programa"),
                                    QStringLiteral("V"));
    parser.addOptions({saida, titulo, versao});
    parser.addPositionalArgument(QStringLiteral("markdown"), QStringLiteral("capítulos, em ordem"));
    parser.process(app);
    if (!parser.isSet(saida) || parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "uso: gera-manual-pdf --saida PDF --titulo TEXTO [--versao V] capitulo.md...\n");
        return 2;
    }
    const QString textoRodape =
        parser.value(versao).isEmpty()
            ? parser.value(titulo)
            : parser.value(titulo) + QStringLiteral(" - versão ") + parser.value(versao);

    std::vector<Trecho> trechos = LeTrechos(parser.positionalArguments());

    const QString destino = parser.value(saida);
    QDir().mkpath(QFileInfo(destino).absolutePath());
    const QString temporario = destino + QStringLiteral(".tmp");
    auto pdf = std::make_unique<QPdfWriter>(temporario);
    pdf->setResolution(kResolucao);
    pdf->setPageSize(QPageSize(QPageSize::A4));
    pdf->setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf->setTitle(parser.value(titulo));
    pdf->setCreator(QStringLiteral("Brenvo"));

    const double largura = Pontos(kLarguraA4Mm - 2 * kMargemLateralMm);
    const double altura = Pontos(kAlturaA4Mm - kMargemSuperiorMm - kMargemInferiorMm);

    for (Trecho& t : trechos) {
        t.doc = NovoDocumento(*pdf, largura, altura);
        if (!t.sumario) {
            // Texts in angle brackets are the program's own ("<Cadastro>"), never markup.
            t.doc->setMarkdown(t.markdown,
                               QTextDocument::MarkdownFeatures(QTextDocument::MarkdownDialectGitHub |
                                                               QTextDocument::MarkdownNoHTML));
            Estiliza(*t.doc, pdf.get(), t.pasta, largura);
            if (t.capa) EstilizaCapa(*t.doc);
            MantemTitulosComTexto(*t.doc, altura);
        }
    }

    // Pages, twice: the chapter list's own length is known once its titles are, its numbers after.
    QList<Capitulo> capitulos;
    for (int volta = 0; volta < 2; ++volta) {
        for (Trecho& t : trechos)
            if (t.sumario) PreencheSumario(*t.doc, capitulos);
        capitulos.clear();
        int pagina = 1;
        for (Trecho& t : trechos) {
            t.paginaInicial = pagina;
            if (!t.sumario && !t.capa)
                for (QTextBlock b = t.doc->begin(); b.isValid(); b = b.next())
                    if (b.blockFormat().headingLevel() == 1)
                        capitulos << Capitulo{b.text().trimmed(), pagina + PaginaDoBloco(*t.doc, b, altura)};
            pagina += t.doc->pageCount();
        }
    }
    for (const Trecho& t : trechos)
        if (t.paginaExigida && t.paginaExigida != t.paginaInicial)
            Falha(QStringLiteral("o trecho que deve abrir a página %1 começa na página %2")
                      .arg(t.paginaExigida)
                      .arg(t.paginaInicial));

    QPainter p(pdf.get());
    const QRectF pagina(0, 0, Pontos(kLarguraA4Mm), Pontos(kAlturaA4Mm));
    bool primeira = true;
    for (const Trecho& t : trechos) {
        for (int i = 0; i < t.doc->pageCount(); ++i) {
            if (!primeira) pdf->newPage();
            primeira = false;
            p.save();
            p.translate(Pontos(kMargemLateralMm), Pontos(kMargemSuperiorMm) - i * altura);
            const QRectF visivel(0, i * altura, largura, altura);
            p.setClipRect(visivel);
            QAbstractTextDocumentLayout::PaintContext ctx;
            ctx.clip = visivel;
            t.doc->documentLayout()->draw(&p, ctx);
            p.restore();
            // The cover goes without a foot.
            if (!t.capa) DesenhaRodape(p, pagina, t.paginaInicial + i, textoRodape);
        }
    }
    if (!p.end()) Falha(QStringLiteral("não foi possível gravar ") + temporario);
    pdf.reset();
    QFile::remove(destino);
    if (!QFile::rename(temporario, destino)) Falha(QStringLiteral("não foi possível gravar ") + destino);
    return 0;
}
