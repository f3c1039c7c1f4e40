/*
 * A viewer dialog for an XML file. It shows the file as highlighted XML, as text, and as three
 * grids bound to the tables held in `v_`. `Mostra` loads the file into `doc_`, sizes and centres
 * the window and runs it modally. `showEvent` defers `Ativa` to the event loop, where the XML page
 * is filled, `CarregaVisualizador` reads the document, and `EspelhaEstado` copies `v_` onto the
 * pages. A close asked for during that reading is stored and carried out once it returns, and keys
 * from the window and its boxes all pass through `Tecla`.
 */
#include "tfvisualizador.h"

#include "app/atualizacao.h"
#include "app/janela_principal.h"
#include "base/versao.h"
#include "data/ferramentas_grade.h"
#include "estilo_abas.h"
#include "export/exportacao.h"
#include "grade_dados.h"
#include "interacao_qt.h"
#include "previsao_protocolo.h"
#include "util/arquivos.h"
#include "viewer/listagem.h"
#include "viewer/protocolo.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSyntaxHighlighter>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <sstream>

namespace brenvo::gui {

namespace {

// The captions are padded with spaces, which widens the tabs.
const QString kAbaXml = QStringLiteral("   XML   ");
const QString kAbaTexto = QStringLiteral("   Texto   ");
const QString kAbaPlanilhas = QStringLiteral("   Planilhas   ");

// Tags, attribute names, attribute values and comments of an XML text in their own colours.
class RealceXml : public QSyntaxHighlighter {
public:
    explicit RealceXml(QTextDocument* documento) : QSyntaxHighlighter(documento) {
        tag_.setForeground(QColor(0x80, 0x00, 0x00));
        atributo_.setForeground(Qt::red);
        valor_.setForeground(Qt::blue);
        comentario_.setForeground(Qt::gray);
    }

protected:
    // Called once per text block. The four passes run in this order, and a later match repaints an
    // earlier one where they overlap, so quoted values and then comments take precedence. In `<a
    // x="1">`, "<a" and ">" are tags, x is an attribute and "1" is a value.
    void highlightBlock(const QString& texto) override {
        static const QRegularExpression tag(QStringLiteral("</?[?!]?[\\w:.-]+|/?[?]?>"));
        static const QRegularExpression atributo(QStringLiteral("[\\w:.-]+(?=\\s*=)"));
        static const QRegularExpression valor(QStringLiteral("\"[^\"]*\"|'[^']*'"));
        static const QRegularExpression comentario(QStringLiteral("<!--.*-->"));
        Pinta(texto, tag, tag_);
        Pinta(texto, atributo, atributo_);
        Pinta(texto, valor, valor_);
        Pinta(texto, comentario, comentario_);
    }

private:
    void Pinta(const QString& texto, const QRegularExpression& re, const QTextCharFormat& formato) {
        // Paints every non-overlapping match of the expression in the block.
        for (auto it = re.globalMatch(texto); it.hasNext();) {
            const auto m = it.next();
            setFormat(static_cast<int>(m.capturedStart()), static_cast<int>(m.capturedLength()), formato);
        }
    }
    QTextCharFormat tag_, atributo_, valor_, comentario_;
};

QFont FonteFixa() {
    QFont fonte(QStringLiteral("Courier New"));
    fonte.setStyleHint(QFont::TypeWriter);
    // Falls back to the system's fixed font when "Courier New" resolves to a proportional font,
    // e.g. when it is not installed.
    if (!QFontInfo(fonte).fixedPitch()) fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return fonte;
}

QPlainTextEdit* CaixaTexto(QWidget* pai, const QString& nome) {
    auto* caixa = new QPlainTextEdit(pai);
    caixa->setObjectName(nome);
    caixa->setReadOnly(true);
    caixa->setLineWrapMode(QPlainTextEdit::NoWrap);
    caixa->setFont(FonteFixa());
    return caixa;
}

QLabel* AvisoMuitoGrande(QWidget* pai) {
    auto* aviso = new QLabel(kTextoMuitoGrande, pai);
    aviso->setObjectName(QStringLiteral("lblMuitoGrande"));
    aviso->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    aviso->setWordWrap(true);
    // Starts hidden; `MostraXml` and `EspelhaEstado` decide when it shows.
    aviso->hide();
    return aviso;
}

} // namespace

TfVisualizador::TfVisualizador(Sistema& sistema, QWidget* parent) : QDialog(parent), s_(sistema) {
    setObjectName(QStringLiteral("fVisualizaConsulta"));
    setWindowTitle(VersaoAtual() + QStringLiteral(" - Visualizador de resultados de consulta"));
    setAccessibleName(QStringLiteral("Visualizador de conteúdos de arquivos XML"));
    MarcaJanelaDoPrograma(this);
    v_.baixaLeiautes = BaixadorLeiautesDoSite();

    btnFechar_ = new QPushButton(QStringLiteral("Fechar"), this);
    btnFechar_->setObjectName(QStringLiteral("btnFechar"));
    btnFechar_->setAutoDefault(false);
    connect(btnFechar_, &QPushButton::clicked, this, &QDialog::accept);
    btnGerarProtocolo_ = new QPushButton(QStringLiteral("Gerar protocolo"), this);
    btnGerarProtocolo_->setObjectName(QStringLiteral("btnGerarProtocolo"));
    btnGerarProtocolo_->setAutoDefault(false);
    connect(btnGerarProtocolo_, &QPushButton::clicked, this, &TfVisualizador::geraProtocolo);
    auto* topo = new QHBoxLayout();
    topo->addWidget(btnFechar_);
    topo->addWidget(btnGerarProtocolo_);
    topo->addStretch();

    auto* formatos = new QGroupBox(QStringLiteral("Formatos:"), this);
    formatos->setObjectName(QStringLiteral("gbFormatos"));
    stArquivoSelecionado_ = new QLabel(formatos);
    stArquivoSelecionado_->setObjectName(QStringLiteral("stArquivoSelecionado"));
    pgcFormatos_ = new QTabWidget(formatos);
    pgcFormatos_->setObjectName(QStringLiteral("pgcFormatos"));
    EstiloAbas::Aplica(pgcFormatos_);

    auto* paginaXml = new QWidget(pgcFormatos_);
    mmXml_ = CaixaTexto(paginaXml, QStringLiteral("mmXml"));
    // Parented to the document, so the highlighter lives and dies with it.
    new RealceXml(mmXml_->document());
    auto* lx = new QVBoxLayout(paginaXml);
    // Warning order matters: index 0 is the XML page, 1 the text page, and 2 to 4 the grid pages
    // added by `CriaPaginaGrade`.
    avisosMuitoGrande_ << AvisoMuitoGrande(paginaXml);
    lx->addWidget(avisosMuitoGrande_.last());
    lx->addWidget(mmXml_);
    pgcFormatos_->addTab(paginaXml, kAbaXml);

    auto* paginaTexto = new QWidget(pgcFormatos_);
    mmTexto_ = CaixaTexto(paginaTexto, QStringLiteral("mmTexto"));
    mmTexto_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(mmTexto_, &QWidget::customContextMenuRequested, this, [this](const QPoint& ponto) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("Exportar este texto para um arquivo"), this, [this] {
            ExecutaEvento(s_.ui, [&] {
                ExportaTextoParaArquivo(s_, v_.CatalogoXmlMidia.NM_ARQUIVO, mmTexto_->toPlainText());
            });
        });
        menu.exec(mmTexto_->viewport()->mapToGlobal(ponto));
    });
    auto* lt = new QVBoxLayout(paginaTexto);
    avisosMuitoGrande_ << AvisoMuitoGrande(paginaTexto);
    lt->addWidget(avisosMuitoGrande_.last());
    lt->addWidget(mmTexto_);
    pgcFormatos_->addTab(paginaTexto, kAbaTexto);

    auto* paginaPlanilhas = new QWidget(pgcFormatos_);
    pgcPlanilhas_ = new QTabWidget(paginaPlanilhas);
    pgcPlanilhas_->setObjectName(QStringLiteral("pgcPlanilhas"));
    EstiloAbas::Aplica(pgcPlanilhas_);
    // The tab order Produtores, Notas Fiscais, Recebimentos matches indices 0, 1 and default in
    // `TabelaAtiva`.
    pgcPlanilhas_->addTab(
        CriaPaginaGrade(gradeProdutores_, v_.cdsProdutoresTempo, QStringLiteral("GradeProdutores")),
        QStringLiteral("   Produtores   "));
    pgcPlanilhas_->addTab(
        CriaPaginaGrade(gradeNotas_, v_.cdsNotasFiscaisTempo, QStringLiteral("GradeNotasFiscais")),
        QStringLiteral("   Notas Fiscais   "));
    pgcPlanilhas_->addTab(
        CriaPaginaGrade(gradeRecebimentos_, v_.cdsDadosTempo, QStringLiteral("GradeRecebimentos")),
        QStringLiteral("   Recebimentos   "));
    auto* lp = new QVBoxLayout(paginaPlanilhas);
    lp->addWidget(pgcPlanilhas_);
    pgcFormatos_->addTab(paginaPlanilhas, kAbaPlanilhas);

    auto* lf = new QVBoxLayout(formatos);
    lf->addWidget(stArquivoSelecionado_);
    lf->addWidget(pgcFormatos_, 1);

    stMensagens_ = new QLabel(this);
    stMensagens_->setObjectName(QStringLiteral("stMensagens"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(formatos, 1);
    layout->addWidget(stMensagens_);

    // The grids' pop-up menu.
    acFiltrar_ = new QAction(QStringLiteral("&Filtrar"), this);
    acDesativarFiltro_ = new QAction(QStringLiteral("&Desativar filtro"), this);
    acDesativarFiltro_->setEnabled(false);
    acExibirLinha_ = new QAction(QStringLiteral("Exibir a linha em formato texto"), this);
    connect(acFiltrar_, &QAction::triggered, this, [this] {
        // The action works on the grid that has focus; `MenuGrade` gives that focus before the
        // menu opens.
        GradeDados* g = GradeAtiva();
        if (!g) return;
        ExecutaEvento(s_.ui, [&] {
            if (!Filtrar(s_.ui, g->tabela(), g->CampoSelecionado())) return;
            // The menu items swap and the grid is marked only when `Filtrar` accepted and the
            // table really ended up filtered.
            if (!g->tabela()->Filtrada()) return;
            g->DefinePrateada(true);
            acFiltrar_->setEnabled(false);
            acDesativarFiltro_->setEnabled(true);
        });
    });
    connect(acDesativarFiltro_, &QAction::triggered, this, [this] {
        GradeDados* g = GradeAtiva();
        if (!g) return;
        DesfazerFiltro(g->tabela());
        g->DefinePrateada(false);
        acFiltrar_->setEnabled(true);
        acDesativarFiltro_->setEnabled(false);
    });
    connect(acExibirLinha_, &QAction::triggered, this, [this] {
        ExecutaEvento(s_.ui, [&] {
            // Always formats `cdsDadosTempo`, whichever grid opened the menu, and does nothing
            // when that table is closed or empty.
            if (v_.cdsDadosTempo.Aberta() && !v_.cdsDadosTempo.Vazia())
                s_.ui.MostraTexto(QString(), FormataComoTexto(v_.cdsDadosTempo));
        });
    });

    // Keys reach the window from its grids and text boxes too.
    for (QWidget* w :
         std::initializer_list<QWidget*>{mmXml_, mmTexto_, gradeProdutores_, gradeNotas_, gradeRecebimentos_})
        w->installEventFilter(this);

    connect(pgcFormatos_, &QTabWidget::currentChanged, this, [this] { AoMudarPagina(); });
    connect(pgcPlanilhas_, &QTabWidget::currentChanged, this, [this] {
        // The chosen sheet becomes the one Escape unfilters, and its caption is posted as the
        // status.
        tabelaEscape_ = TabelaAtiva();
        s_.ui.Status(pgcPlanilhas_->tabText(pgcPlanilhas_->currentIndex()));
    });
}

// Stores the new grid through the pointer reference and binds it to the given table. The lambda
// captures the pointer value `g`, not the reference.
QWidget* TfVisualizador::CriaPaginaGrade(GradeDados*& grade, Tabela& tabela, const QString& nome) {
    auto* pagina = new QWidget(this);
    grade = new GradeDados(pagina);
    grade->setObjectName(nome);
    grade->DefineTabela(&tabela);
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    GradeDados* g = grade;
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& p) { MenuGrade(g, p); });
    auto* l = new QVBoxLayout(pagina);
    avisosMuitoGrande_ << AvisoMuitoGrande(pagina);
    l->addWidget(avisosMuitoGrande_.last());
    l->addWidget(grade);
    return pagina;
}

void TfVisualizador::MenuGrade(GradeDados* grade, const QPoint& ponto) {
    // Focus goes first so that `GradeAtiva` finds this grid when the shared filter actions fire.
    grade->setFocus(Qt::PopupFocusReason);
    QMenu menu(this);
    menu.addAction(acFiltrar_);
    menu.addAction(acDesativarFiltro_);
    menu.addAction(QStringLiteral("Classificar coluna atual"), this, [this, grade] {
        ExecutaEvento(s_.ui, [&] {
            if (grade->tabela() && grade->CampoSelecionado() >= 0)
                ClassificaColunaAtual(*grade->tabela(), grade->CampoSelecionado());
        });
    });
    menu.addAction(QStringLiteral("Contar linhas da planilha"), this,
                   [this, grade] { ExecutaEvento(s_.ui, [&] { ContarRegistros(s_.ui, grade->tabela()); }); });
    menu.addAction(QStringLiteral("Somar quantidades/valores"), this, [this, grade] {
        ExecutaEvento(s_.ui, [&] {
            if (grade->CampoSelecionado() >= 0)
                SomarColuna(s_.ui, grade->tabela(), grade->CampoSelecionado());
        });
    });
    menu.addAction(acExibirLinha_);
    menu.addAction(QStringLiteral("Exportar para arquivo .CSV"), this, [this, grade] {
        ExecutaEvento(s_.ui, [&] { ExportaGradeParaCsv(s_, grade->tabela()); });
    });
    menu.addAction(QStringLiteral("Exportar Planilhas para Excel"), this, [this] {
        ExecutaEvento(s_.ui, [&] {
            // Exports all three tables together, whichever grid opened the menu, and the opener
            // given opens the written file.
            ExportaPlanilhasParaExcel(s_, v_.cdsProdutoresTempo, v_.cdsDadosTempo, v_.cdsNotasFiscaisTempo,
                                      v_.CatalogoXmlMidia.NM_ARQUIVO, [](const QString& arquivo) {
                                          return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
                                      });
        });
    });
    menu.exec(grade->viewport()->mapToGlobal(ponto));
}

GradeDados* TfVisualizador::GradeAtiva() const {
    // Only a grid that itself has focus counts; focus anywhere else returns null.
    QWidget* foco = QApplication::focusWidget();
    for (GradeDados* g : {gradeProdutores_, gradeNotas_, gradeRecebimentos_})
        if (foco == g) return g;
    return nullptr;
}

Tabela* TfVisualizador::TabelaAtiva() {
    // The index maps sheet tabs to tables; any other index, including -1, falls to
    // `cdsDadosTempo`.
    switch (pgcPlanilhas_->currentIndex()) {
    case 0:
        return &v_.cdsProdutoresTempo;
    case 1:
        return &v_.cdsNotasFiscaisTempo;
    default:
        return &v_.cdsDadosTempo;
    }
}

void TfVisualizador::AoMudarPagina() {
    const int i = pgcFormatos_->currentIndex();
    s_.ui.Status(pgcFormatos_->tabText(i));
    // Entering the sheets page always resets it to the first sheet, which becomes the one Escape
    // unfilters.
    if (i == static_cast<int>(PaginaVisualizador::Planilhas)) {
        pgcPlanilhas_->setCurrentIndex(0);
        tabelaEscape_ = TabelaAtiva();
    }
}

bool TfVisualizador::CarregaDocumento(const QString& arquivoXml) {
    arquivoXml_ = arquivoXml;
    doc_.reset();
    // The path is encoded with `QFile::encodeName` for the local file system. On a parse failure
    // the document is emptied, the parser's description is shown and false is returned.
    const pugi::xml_parse_result r = doc_.load_file(QFile::encodeName(arquivoXml).constData());
    if (!r) {
        doc_.reset();
        s_.ui.Mensagem(QString::fromUtf8(r.description()));
        return false;
    }
    return true;
}

void TfVisualizador::Mostra(const QString& arquivoXml) {
    if (!CarregaDocumento(arquivoXml)) return;
    // The main window's size, never smaller than 1100 x 700, centred on the desktop.
    QSize tamanho(1100, 700);
    // Example: a 1280×600 main window gives 1280×700, since each side keeps the larger value.
    if (QWidget* principal = parentWidget()) tamanho = tamanho.expandedTo(principal->window()->size());
    resize(tamanho);
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    exec();
}

void TfVisualizador::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    // The single-shot timer runs `Ativa` after the show has been processed, once per showing;
    // `done` clears `ativado_` again.
    if (!ativado_) QTimer::singleShot(0, this, [this] { Ativa(); });
}

void TfVisualizador::Ativa() {
    if (ativado_) return;
    ativado_ = true;
    // Filters, marks and menu items are reset because the grids and actions survive from one
    // showing to the next.
    tabelaEscape_ = nullptr;
    for (GradeDados* g : {gradeProdutores_, gradeNotas_, gradeRecebimentos_})
        g->DefinePrateada(false);
    acFiltrar_->setEnabled(true);
    acDesativarFiltro_->setEnabled(false);
    MostraXml();
    v_.fechamentoPedido = false;
    // `carregando_` spans the reading so that `done` can tell it must wait.
    carregando_ = true;
    ExecutaEvento(s_.ui, [&] { CarregaVisualizador(s_, v_, doc_); });
    carregando_ = false;
    if (fechamentoPendente_) {
        const int resultado = *fechamentoPendente_;
        fechamentoPendente_.reset();
        // The close stored by `done` during the reading is carried out now, and the pages are not
        // mirrored.
        done(resultado);
        return;
    }
    EspelhaEstado();
}

void TfVisualizador::MostraXml() {
    QString texto;
    QFile f(arquivoXml_);
    // The raw file is shown when `CarregaXmlNoWebBrowser` succeeds and the file opens; otherwise
    // `doc_` is written back with two-space indentation.
    if (CarregaXmlNoWebBrowser(s_.ui, arquivoXml_) && f.open(QIODevice::ReadOnly)) {
        // The media declares ISO-8859-1.
        texto = QString::fromLatin1(f.readAll());
    } else {
        std::ostringstream saida;
        doc_.save(saida, "  ");
        texto = QString::fromStdString(saida.str());
    }
    mmXml_->setPlainText(texto);
    mmXml_->moveCursor(QTextCursor::Start);
    // The XML warning shows when the text has more lines than `kLimiteLinhasVisualizador`.
    avisosMuitoGrande_[0]->setVisible(mmXml_->blockCount() > kLimiteLinhasVisualizador);
}

void TfVisualizador::EspelhaEstado() {
    stArquivoSelecionado_->setText(v_.stArquivoSelecionado);
    pgcFormatos_->setTabVisible(static_cast<int>(PaginaVisualizador::Texto), v_.paginaTextoVisivel);
    pgcFormatos_->setTabVisible(static_cast<int>(PaginaVisualizador::Planilhas), v_.paginaPlanilhasVisivel);
    mmTexto_->setPlainText(v_.linhasTexto.join(QLatin1Char('\n')));
    mmTexto_->moveCursor(QTextCursor::Start);
    // The text and grid warnings follow `muitoGrande`. The XML warning is only ever turned on
    // here, so `MostraXml`'s line count can still have shown it.
    for (int i = 1; i < avisosMuitoGrande_.size(); ++i)
        avisosMuitoGrande_[i]->setVisible(v_.muitoGrande);
    if (v_.muitoGrande) avisosMuitoGrande_[0]->setVisible(true);
    // Changing the page posts the tab caption as the status, so the current message is saved first
    // and posted again afterwards.
    const QString status = stMensagens_->text();
    pgcFormatos_->setCurrentIndex(static_cast<int>(v_.pagina));
    s_.ui.Status(status);
}

void TfVisualizador::geraProtocolo() {
    std::optional<PaginaRelatorio> pagina;
    ExecutaEvento(s_.ui, [&] {
        pagina = GeraProtocolo(s_.ui, v_.CatalogoXmlMidia, doc_,
                               {RetornaTituloAplicacao(), DominioRede(), s_.Agora()});
    });
    // The preview opens only when `GeraProtocolo` returned a page.
    if (pagina) AbrePrevisaoProtocolo(this, *pagina, &s_.ui);
}

bool TfVisualizador::Tecla(QObject* origem, QKeyEvent* evento) {
    const int tecla = evento->key();
    // Ctrl+Delete is refused in any box; a plain Delete is refused only in the receipts grid.
    if (tecla == Qt::Key_Delete && (evento->modifiers() & Qt::ControlModifier)) {
        RecusaCtrlDelete(s_.ui);
        return true;
    }
    if (tecla == Qt::Key_Delete && origem == gradeRecebimentos_) {
        RecusaDeleteRecebimentos(s_.ui);
        return true;
    }
    if (tecla == Qt::Key_Escape) {
        // Nothing is closed by Escape: it undoes the filter of the sheet chosen last.
        if (tabelaEscape_) {
            DesfazerFiltro(tabelaEscape_);
            for (GradeDados* g : {gradeProdutores_, gradeNotas_, gradeRecebimentos_})
                if (g->tabela() == tabelaEscape_) g->DefinePrateada(false);
            acFiltrar_->setEnabled(true);
            acDesativarFiltro_->setEnabled(false);
        }
        // Escape is always consumed, so `QDialog`'s own Escape handling never runs.
        return true;
    }
    return false;
}

bool TfVisualizador::eventFilter(QObject* objeto, QEvent* evento) {
    // True from `Tecla` stops the key in the filter, before the child box sees it.
    if (evento->type() == QEvent::KeyPress && Tecla(objeto, static_cast<QKeyEvent*>(evento))) return true;
    return QDialog::eventFilter(objeto, evento);
}

void TfVisualizador::keyPressEvent(QKeyEvent* evento) {
    if (!Tecla(this, evento)) QDialog::keyPressEvent(evento);
}

void TfVisualizador::done(int resultado) {
    // `Ativa` calls `done` again with the stored result once the reading stops.
    if (carregando_) {
        // The reading still holds the document and the tables: it is told to stop, and the window
        // closes as soon as it has.
        v_.fechamentoPedido = true;
        fechamentoPendente_ = resultado;
        return;
    }
    // Clearing `ativado_` makes the next showing load again; the document and both text boxes are
    // emptied before `FechaVisualizador`.
    ativado_ = false;
    doc_.reset();
    mmXml_->clear();
    mmTexto_->clear();
    FechaVisualizador(s_, v_);
    setWindowState(windowState() | Qt::WindowMaximized);
    QDialog::done(resultado);
}

} // namespace brenvo::gui
