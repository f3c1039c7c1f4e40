/*
 * Main window of the program. It builds its widget tree once, passes each user action to the
 * routines that work on the shared Sistema, and then mirrors the resulting screen state (s_.tela)
 * and table data onto the widgets. Handlers go through Evento, which runs the action, calls
 * EspelhaEstado and then shows any pending announcement. The espelhando_ flag and QSignalBlocker
 * keep the signals raised by the mirror's own setters from returning as new actions. Mirroring
 * also runs whenever the event loop is about to block, after the network timer and on activation.
 * An application-wide event filter applies the window's key and focus rules before the controls
 * act on them.
 */
#include "tfprincipal.h"

#include "app/embaralhamento.h"
#include "app/inicializacao.h"
#include "app/tabelas_exemplo.h"
#include "app/versao_planilha.h"
#include "catalogo/leiautes.h"
#include "declarants/consulta_contribuinte.h"
#include "declarants/declarantes.h"
#include "desenho_relatorio.h"
#include "estilo_abas.h"
#include "export/exportacao.h"
#include "grade_dados.h"
#include "grade_midias.h"
#include "import/despachante.h"
#include "interacao_qt.h"
#include "mascara_tela.h"
#include "media/geracao_midia.h"
#include "modelo_tabela.h"
#include "painel_conferencia.h"
#include "rede/consulta_cadastro.h"
#include "tfarquivoprotocolos.h"
#include "tfmensagem.h"
#include "tfselecionaarquivofonte.h"
#include "tfversoes.h"
#include "tfvisualizador.h"
#include "transmission/abre_midia.h"
#include "transmission/entrega_midias.h"
#include "transmission/lista_midias.h"
#include "transmission/transmissor.h"
#include "util/arquivos.h"
#include "viewer/arquivo_protocolos.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace brenvo::gui {

namespace {

// The focus colour of the register form's edit boxes (BGR 7DFFFF: light yellow).
const QColor kCorFoco(0xFF, 0xFF, 0x7D);

// Bold system fixed-pitch font. It is used wherever text laid out in columns must line up: the
// declarant caption, the list header and its lines, the period line, the selected-file button and
// the IE list.
QFont FonteFixaNegrito() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    return f;
}

// Compares before writing, so an unchanged label gets no setText call. The reason is the one given
// above DefineEstilo.
void DefineTexto(QLabel* l, const QString& texto) {
    if (l->text() != texto) l->setText(texto);
}

// Setters that change nothing must post nothing: the mirroring runs each time the event loop is about to
// wait, and a style sheet set again (even the same one) repolishes the widget and wakes the loop anew.
void DefineEstilo(QWidget* w, const QString& estilo) {
    if (w->styleSheet() != estilo) w->setStyleSheet(estilo);
}

// Paints the 12x12 network lamp green (#00a000) when the network is available and red (#d00000)
// when it is not, with a rounded dark border. Because it goes through DefineEstilo, the sheet is
// set again only when the colour flips.
void DefineCorLampada(QLabel* lampada, bool disponivel) {
    DefineEstilo(lampada,
                 QStringLiteral("background-color: %1; border: 1px solid #404040; border-radius: 6px;")
                     .arg(disponivel ? QStringLiteral("#00a000") : QStringLiteral("#d00000")));
}

// A register box: greyed while it cannot be typed in, yellow while it is typed in, white otherwise.
void PintaCaixa(QLineEdit* caixa, bool foco) {
    // The read-only test comes first, so a box that has focus while the record is not being
    // inserted or edited stays grey, not yellow.
    const QColor fundo = caixa->isReadOnly() ? QPalette().color(QPalette::Disabled, QPalette::Window)
                         : foco              ? kCorFoco
                                             : QPalette().color(QPalette::Active, QPalette::Base);
    // Returns early when the box already has this colour, so the repeated mirror passes give it no
    // new palette.
    if (caixa->palette().color(QPalette::Active, QPalette::Base) == fundo) return;
    QPalette p = caixa->palette();
    // Both the active and inactive groups get the colour, so a box keeps it while the main window
    // is behind another window.
    for (const auto grupo : {QPalette::Active, QPalette::Inactive})
        p.setColor(grupo, QPalette::Base, fundo);
    caixa->setPalette(p);
}

// The main page control's fourth tab: the built-in layout copy, never shown.
constexpr int kAbaLeiaute = 3;

// Applies the same compare-before-set rule to tab visibility. The index is the tab's position in
// the page control.
void DefineAbaVisivel(QTabWidget* abas, int indice, bool visivel) {
    if (abas->isTabVisible(indice) != visivel) abas->setTabVisible(indice, visivel);
}

} // namespace

// Runs every user action. While the mirror is running the action is dropped, because the signals
// raised then come from the mirror's own setters. Otherwise the action runs through ExecutaEvento
// on s_.ui, then the widgets are brought in line with the new state, and only then is a pending
// announcement shown. The announcement dialog is modal, so mirroring first means the window behind
// it already shows the result.
template <class F> void TfPrincipal::Evento(F&& f) {
    if (espelhando_) return;
    ExecutaEvento(s_.ui, f);
    EspelhaEstado();
    MostraComunicadoPendente();
}

void TfPrincipal::MostraComunicadoPendente() {
    // The flag is a one-shot request. It is cleared before exec() opens its nested loop, so a new
    // check made while the dialog is open finds it false and opens no second copy.
    if (!s_.tela.exibirComunicado) return;
    s_.tela.exibirComunicado = false;
    TfMensagem janela(s_, this);
    janela.exec();
}

// Builds the whole widget tree, binds the shared state, starts the timers and hooks, and ends with
// a first mirror pass.
TfPrincipal::TfPrincipal(Sistema& sistema, QWidget* parent) : QMainWindow(parent), s_(sistema) {
    setObjectName(QStringLiteral("fPrincipal"));
    MarcaJanelaDoPrograma(this);
    setMinimumSize(1000, 600);
    // Whatever reads protocols back (the hand-over, the media list, a generation) archives them with PDF.
    LigaArquivoProtocolos(s_, RetornaTituloAplicacao(), SalvaPaginaPdf);

    // The toolbar gets the object name "tbPrincipal" here. EspelhaEstado and eventFilter find it
    // by that name later.
    CriaMenus();
    CriaBarraFerramentas();

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(4, 2, 4, 0);
    layout->setSpacing(3);

    lblDeclaranteSelecionado_ = new QLabel(central);
    lblDeclaranteSelecionado_->setObjectName(QStringLiteral("lblDeclaranteSelecionado"));
    lblDeclaranteSelecionado_->setFont(FonteFixaNegrito());
    lblDeclaranteSelecionado_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(lblDeclaranteSelecionado_);

    pnlPerfil_ = new QFrame(central);
    pnlPerfil_->setObjectName(QStringLiteral("pnlPerfil"));
    auto* perfil = new QHBoxLayout(pnlPerfil_);
    perfil->setContentsMargins(2, 0, 2, 0);
    lblPerfil_ = new QLabel(pnlPerfil_);
    lblPerfil_->setObjectName(QStringLiteral("lblPerfil"));
    perfil->addWidget(lblPerfil_, 1);
    btnComunicado_ = new QToolButton(pnlPerfil_);
    btnComunicado_->setObjectName(QStringLiteral("btnComunicado"));
    btnComunicado_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    btnComunicado_->setToolTip(QStringLiteral("Clique para visualizar comunicados eventuais"));
    // Goes through Evento like every action, so a ExibeComunicado call that raises the
    // announcement flag is followed by the pending-announcement check.
    connect(btnComunicado_, &QToolButton::clicked, this, [this] { Evento([this] { ExibeComunicado(s_); }); });
    perfil->addWidget(btnComunicado_);
    layout->addWidget(pnlPerfil_);

    // The page control starts hidden; its room stays, so the status panel keeps to the bottom edge.
    auto* areaPaginas = new QWidget(central);
    auto* lpag = new QVBoxLayout(areaPaginas);
    lpag->setContentsMargins(0, 0, 0, 0);
    pgcPrincipal_ = new QTabWidget(areaPaginas);
    pgcPrincipal_->setObjectName(QStringLiteral("pgcPrincipal"));
    lpag->addWidget(pgcPrincipal_);
    EstiloAbas::Aplica(pgcPrincipal_);
    // The tab order must match PaginaPrincipal. EspelhaEstado and the currentChanged handler cast
    // directly between tab index and enum, and kAbaLeiaute expects the layout tab to be added
    // fourth.
    pgcPrincipal_->addTab(CriaPaginaDeclarantes(), QStringLiteral("Declarantes"));
    pgcPrincipal_->addTab(CriaPaginaPreparacao(), QStringLiteral("Preparação"));
    pgcPrincipal_->addTab(CriaPaginaMidias(), QStringLiteral("Mídias geradas/transmitidas"));
    // The built-in layout copy, on a tab that is never shown.
    auto* leiaute = new QPlainTextEdit(QString::fromLatin1(LeiauteXmlContingencial()));
    // The layout text is decoded as Latin-1. Its read-only tab has no parent until addTab takes
    // it.
    leiaute->setObjectName(QStringLiteral("mmLeiauteXmlContingencial"));
    leiaute->setReadOnly(true);
    pgcPrincipal_->addTab(leiaute, QStringLiteral("LeiauteXmlContingencial"));
    // Hidden only after it is added, so index kAbaLeiaute (3) exists. EspelhaEstado never touches
    // its visibility again.
    pgcPrincipal_->setTabVisible(kAbaLeiaute, false);
    // The new index is cast straight to PaginaPrincipal. The same signal, when raised by the
    // mirror's setCurrentIndex, is blocked by QSignalBlocker in EspelhaEstado.
    connect(pgcPrincipal_, &QTabWidget::currentChanged, this, [this](int i) {
        Evento([this, i] { AlteraPaginaPrincipal(s_, static_cast<PaginaPrincipal>(i), &midias_); });
    });
    // Stretch factor 1 gives the page area all spare height. The progress bar and status line take
    // only their own fixed heights below it.
    layout->addWidget(areaPaginas, 1);

    pbProgresso_ = new QProgressBar(central);
    pbProgresso_->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso_->setFixedHeight(7);
    pbProgresso_->setTextVisible(false);
    pbProgresso_->setValue(0);
    // Starts hidden. EspelhaEstado shows it only while its value is above zero.
    pbProgresso_->setVisible(false);
    layout->addWidget(pbProgresso_);

    stMensagens_ = new QLabel(central);
    stMensagens_->setObjectName(QStringLiteral("stMensagens"));
    stMensagens_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    stMensagens_->setAutoFillBackground(true);
    stMensagens_->setBackgroundRole(QPalette::Button);
    // Fixed at one text line plus 8 pixels for the sunken frame, so a long or multi-line status
    // text cannot change the layout's height.
    stMensagens_->setFixedHeight(stMensagens_->fontMetrics().height() + 8);
    layout->addWidget(stMensagens_);
    setCentralWidget(central);

    // Creation: title and caption, folders, register, pages, mode, current day.
    QCoreApplication::setApplicationName(RetornaTituloAplicacao());
    // The caption depends on the current directory in s_.DirCorrente.
    setWindowTitle(RetornaLegendaJanelaPrincipal(s_.DirCorrente));
    // Must run before the EspelhaEstado at the end of the constructor, which shows the state that
    // this call sets up.
    CriaJanelaPrincipal(s_);
    // Created once and reused by every import.
    dlgArquivoFonte_ = new TfSelecionaArquivoFonte(
        s_,
        RetornaGanchosComVersaoExcel(s_,
                                     [this]() -> const EstadoSelecaoArquivoFonte* {
                                         // The hooks call this lambda later to read the dialog's
                                         // current selection. The null test covers any call made
                                         // before dlgArquivoFonte_ is assigned, when no selection
                                         // exists yet.
                                         return dlgArquivoFonte_ ? &dlgArquivoFonte_->Selecao().estado
                                                                 : nullptr;
                                     }),
        this);
    // Lets the source-file dialog re-mirror the main window after it changes shared state, outside
    // the Evento path.
    dlgArquivoFonte_->aoAlterarJanelaPrincipal = [this] { EspelhaEstado(); };
    // Registers the window for notices from the declarants table. TabelaAvisa receives them, and
    // the destructor unregisters again.
    s_.dados->cdsDeclarantes.AdicionaObservador(this);
    // Brings the segment drop-down in line once at start, because no table notice has come yet.
    SincronizaSegmentoDoFormulario(s_);

    if (QScreen* tela = screen()) {
        // Three quarters of the available screen, never below 1000x600. Example: 1920x1040
        // available gives 1440x780, while 1280x680 gives 960 and 510, which are raised to 1000 and
        // 600.
        resize(qMax(1000, tela->availableGeometry().width() * 3 / 4),
               qMax(600, tela->availableGeometry().height() * 3 / 4));
        // Moves the window so that its centre meets the centre of the available area.
        move(tela->availableGeometry().center() - rect().center());
    }

    tmRede_ = new QTimer(this);
    tmRede_->setInterval(30000);
    // Every 30 s TemporizadorRede decides whether the program must end. If it must not, only the
    // network indicators are mirrored, not the whole window.
    connect(tmRede_, &QTimer::timeout, this, [this] {
        if (TemporizadorRede(s_))
            Encerra();
        else
            EspelhaRede();
    });
    tmRede_->start();
    tmDia_ = new QTimer(this);
    tmDia_->setInterval(60000);
    // Every 60 s. This timer runs no mirror of its own, so its effects reach the widgets on the
    // next aboutToBlock pass.
    connect(tmDia_, &QTimer::timeout, this, [this] { TemporizadorDia(s_); });
    tmDia_->start();

    // Before the application waits for more events: the per-message refresh.
    if (auto* despachante = QAbstractEventDispatcher::instance())
        connect(despachante, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { AtualizaEntreMensagens(); });
    // Focus changes between top-level windows drive reactivation when the user comes back from
    // another window of the program (see AoMudarJanelaEmFoco).
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &TfPrincipal::AoMudarJanelaEmFoco);
    // The window sees keys before its controls.
    qApp->installEventFilter(this);

    // First mirror, so the widgets show the state built above before the window is first shown.
    EspelhaEstado();
}

TfPrincipal::~TfPrincipal() {
    // The filter is removed first, so no event reaches a window whose parts are being torn down.
    qApp->removeEventFilter(this);
    s_.dados->cdsDeclarantes.RemoveObservador(this);
    // Detaches the data grid from its table before DestroiJanelaPrincipal ends the shared window
    // state.
    if (gradeDados_) gradeDados_->DefineTabela(nullptr);
    DestroiJanelaPrincipal(s_);
}

// ---- construction ----

void TfPrincipal::CriaMenus() {
    QMenuBar* barra = menuBar();
    // Sobre, Versões, Local VEXQOR and Sair sit directly on the menu bar and act as plain buttons.
    // Only Links opens a drop-down.
    auto* sobre = barra->addAction(QStringLiteral("&Sobre"));
    sobre->setObjectName(QStringLiteral("acSobre"));
    auto* versoes = barra->addAction(QStringLiteral("Versões"));
    versoes->setObjectName(QStringLiteral("acVersoes"));
    // Sobre and the Versões dialog run outside Evento, so no mirror pass follows them beyond the
    // regular aboutToBlock refresh.
    connect(sobre, &QAction::triggered, this, [this] { MostraSobre(this); });
    connect(versoes, &QAction::triggered, this, [this] {
        TfVersoes janela(this);
        janela.exec();
    });
    QMenu* links = barra->addMenu(QStringLiteral("&Links"));
    links->setObjectName(QStringLiteral("mnLinks"));
    auto* aplicativo =
        links->addAction(QStringLiteral("Aplicativo (atualização) - Página de Ajuda e Instalação"));
    aplicativo->setObjectName(QStringLiteral("acPaginaAplicativo"));
    connect(aplicativo, &QAction::triggered, this, [this, aplicativo] {
        // The item is disabled for the length of the call. It cannot be triggered again until
        // Evento returns, for example from a nested loop opened while the page is being opened.
        aplicativo->setEnabled(false);
        Evento([this] { AbrePaginaAplicativo(s_, GanchosDesktop()); });
        aplicativo->setEnabled(true);
    });
    auto* paginaVexqor = links->addAction(QStringLiteral("VEXQOR - Transmissor Eletrônico de Dados "));
    paginaVexqor->setObjectName(QStringLiteral("acPaginaVexqor"));
    connect(paginaVexqor, &QAction::triggered, this, [this, paginaVexqor] {
        paginaVexqor->setEnabled(false);
        Evento([this] { AbrePaginaVexqor(s_); });
        paginaVexqor->setEnabled(true);
    });
    acSenhaOrval_ = links->addAction(QStringLiteral("Obter ou alterar senha do ORVAL"));
    acSenhaOrval_->setObjectName(QStringLiteral("acSenhaOrval"));
    connect(acSenhaOrval_, &QAction::triggered, this, [this] {
        acSenhaOrval_->setEnabled(false);
        Evento([this] {
            // This hook passes the address straight to QUrl. Unlike GanchosDesktop, it never turns
            // an existing local path into a file URL.
            AbreSenhaOrval(s_, [](const QString& endereco) { QDesktopServices::openUrl(QUrl(endereco)); });
        });
        acSenhaOrval_->setEnabled(true);
    });
    auto* vexqor = barra->addAction(QStringLiteral("Local VEXQOR"));
    vexqor->setObjectName(QStringLiteral("acLocalVexqor"));
    connect(vexqor, &QAction::triggered, this, [this] { Evento([this] { EscolheLocalVexqor(s_); }); });
    auto* sair = barra->addAction(QStringLiteral("&Sair"));
    sair->setObjectName(QStringLiteral("acSair"));
    // Closing goes through closeEvent, which runs the close query and close steps. Encerra skips
    // those steps.
    connect(sair, &QAction::triggered, this, &QWidget::close);
}

void TfPrincipal::CriaBarraFerramentas() {
    auto* barra = addToolBar(QStringLiteral("Ferramentas"));
    barra->setObjectName(QStringLiteral("tbPrincipal"));
    // Fixed in place, so findChild(“tbPrincipal”) always finds it as a child of this window.
    barra->setMovable(false);
    barra->setFloatable(false);
    barra->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* manual =
        barra->addAction(style()->standardIcon(QStyle::SP_MessageBoxQuestion), QStringLiteral("&Manual"));
    manual->setObjectName(QStringLiteral("acManual"));
    manual->setToolTip(QStringLiteral("Ajuda operacional geral"));
    connect(manual, &QAction::triggered, this,
            [this] { Evento([this] { CarregaAjuda(s_, kManualAplicativo, GanchosDesktop()); }); });
    auto* finalizar =
        barra->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("&Finalizar"));
    finalizar->setObjectName(QStringLiteral("acFinalizar"));
    finalizar->setToolTip(QStringLiteral("Finalizar o aplicativo"));
    // Same path as the Sair item: close(), then closeEvent.
    connect(finalizar, &QAction::triggered, this, &QWidget::close);

    auto* espaco = new QWidget(barra);
    // The expanding spacer pushes the internet group to the right end of the toolbar.
    espaco->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    barra->addWidget(espaco);

    gbInternet_ = new QGroupBox(QStringLiteral("Internet:"), barra);
    gbInternet_->setObjectName(QStringLiteral("gbInternet"));
    auto* rede = new QHBoxLayout(gbInternet_);
    rede->setContentsMargins(6, 0, 6, 2);
    btnHttp_ = new QPushButton(QStringLiteral("Mensagens retornadas de servidor HTTP"), gbInternet_);
    btnHttp_->setObjectName(QStringLiteral("btnHttp"));
    // Hidden until the state sets botaoHttpVisivel. EspelhaRede applies that flag on each pass.
    btnHttp_->setVisible(false);
    connect(btnHttp_, &QPushButton::clicked, this,
            [this] { Evento([this] { AbreReferenciaHttp(s_, GanchosDesktop()); }); });
    rede->addWidget(btnHttp_);
    shpRede_ = new QLabel(gbInternet_);
    shpRede_->setObjectName(QStringLiteral("shpRede"));
    shpRede_->setFixedSize(12, 12);
    rede->addWidget(shpRede_);
    lblRede_ = new QLabel(gbInternet_);
    lblRede_->setObjectName(QStringLiteral("lblRede"));
    lblRede_->setToolTip(QStringLiteral("Requisito para atualização das tabelas UFEZQ e SELIC"));
    // Minimum width fits kRedeNaoDisponivel plus 4 pixels, so the label keeps at least the width
    // that text needs.
    lblRede_->setMinimumWidth(lblRede_->fontMetrics().horizontalAdvance(kRedeNaoDisponivel) + 4);
    rede->addWidget(lblRede_);
    barra->addWidget(gbInternet_);
}

QWidget* TfPrincipal::CriaPaginaDeclarantes() {
    auto* pagina = new QWidget();
    pagina->setObjectName(QStringLiteral("tsDeclarantes"));
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);
    // Its tab order must match AbaDeclarantes, for the same casts as the main page control.
    pgcDeclarantes_ = new QTabWidget(pagina);
    pgcDeclarantes_->setObjectName(QStringLiteral("pgcDeclarantes"));
    EstiloAbas::Aplica(pgcDeclarantes_);
    pgcDeclarantes_->addTab(CriaAbaLista(), QStringLiteral("Declarantes-Lista"));
    pgcDeclarantes_->addTab(CriaAbaCadastro(), QStringLiteral("Declarantes-Cadastro"));
    connect(pgcDeclarantes_, &QTabWidget::currentChanged, this, [this](int i) {
        Evento([this, i] {
            // The tab switch is applied first, and then GravaCadastroSeAlterado runs, both inside
            // one Evento.
            AlteraAbaDeclarantes(s_, static_cast<AbaDeclarantes>(i));
            GravaCadastroSeAlterado(s_);
        });
    });
    layout->addWidget(pgcDeclarantes_);
    return pagina;
}

QWidget* TfPrincipal::CriaAbaLista() {
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("tsLista"));
    auto* layout = new QVBoxLayout(aba);

    // One context menu for both the list and the register tab. Each opens it at its own cursor
    // position.
    pmDeclarantes_ = new QMenu(this);
    pmDeclarantes_->setObjectName(QStringLiteral("pmDeclarantes"));
    auto* nova = pmDeclarantes_->addAction(QStringLiteral("Cadastrar uma nova empresa "));
    nova->setObjectName(QStringLiteral("acCadastrarNovaEmpresa"));
    connect(nova, &QAction::triggered, this, [this] { Evento([this] { CadastraNovaEmpresa(s_); }); });
    // The developer's item: scrambles the personal fields of the grid's table.
    acTempo_ = pmDeclarantes_->addAction(QStringLiteral("tempo"));
    acTempo_->setObjectName(QStringLiteral("acTempo"));
    // Hidden from the start. EspelhaEstado shows it when itemDesenvolvedorListaVisivel is set.
    acTempo_->setVisible(false);
    connect(acTempo_, &QAction::triggered, this,
            [this] { Evento([this] { EmbaralhaDadosPessoais(s_, true); }); });

    // "Parâmetro operacional:": the mode and the import button.
    auto* topo = new QHBoxLayout();
    auto* parametro = new QGroupBox(QStringLiteral("Parâmetro operacional:"), aba);
    parametro->setObjectName(QStringLiteral("gbParametroOperacional"));
    auto* lp = new QHBoxLayout(parametro);
    auto* sobreModo = new QToolButton(parametro);
    sobreModo->setObjectName(QStringLiteral("btnSobreModo"));
    sobreModo->setIcon(style()->standardIcon(QStyle::SP_MessageBoxInformation));
    sobreModo->setToolTip(QStringLiteral("Sobre o modo de operação"));
    connect(sobreModo, &QToolButton::clicked, this,
            [this] { Evento([this] { MostraSobreModoOperacao(s_); }); });
    lp->addWidget(sobreModo);
    gbModo_ = new QGroupBox(QStringLiteral("Modo:"), parametro);
    gbModo_->setObjectName(QStringLiteral("rgModo"));
    gbModo_->setToolTip(QStringLiteral("Opções de Treinamento ou Produção"));
    auto* lm = new QHBoxLayout(gbModo_);
    rgModo_ = new QButtonGroup(this);
    auto* homologacao = new QRadioButton(QStringLiteral("Homologação"), gbModo_);
    auto* producao = new QRadioButton(QStringLiteral("Produção"), gbModo_);
    // The button ids are the mode constants themselves. The id from idClicked and the lookup
    // rgModo_->button(e.indiceModo) in EspelhaEstado therefore use the state's own numbering.
    rgModo_->addButton(homologacao, moModoOperacionalHomologacao);
    rgModo_->addButton(producao, moModoOperacionalProducao);
    lm->addWidget(homologacao);
    lm->addWidget(producao);
    connect(rgModo_, &QButtonGroup::idClicked, this,
            [this](int id) { Evento([this, id] { ClicaSeletorModo(s_, id); }); });
    lp->addWidget(gbModo_);
    auto* importar = new QToolButton(parametro);
    importar->setObjectName(QStringLiteral("btnImportar"));
    importar->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    importar->setIconSize(QSize(32, 32));
    importar->setToolTip(QStringLiteral(
        "Clique para Selecionar Arquivo-Fonte ou botão direito para ver exemplos de formatos-fontes"));
    // Connected directly, because Importa wraps its own Evento and invalidates the check and chart
    // panels afterwards.
    connect(importar, &QToolButton::clicked, this, [this] { Importa(); });
    auto* exemplos = new QMenu(importar);
    exemplos->setObjectName(QStringLiteral("pmExemplos"));
    // Each example item captures its position i, which BaixaExemplo receives. The menu order is
    // the order of kItensExemplos.
    for (int i = 0; i < kItensExemplos.size(); ++i)
        connect(exemplos->addAction(kItensExemplos[i]), &QAction::triggered, this,
                [this, i] { Evento([this, i] { BaixaExemplo(s_, i, GanchosDesktop()); }); });
    importar->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(importar, &QWidget::customContextMenuRequested, this,
            [importar, exemplos](const QPoint& p) { exemplos->popup(importar->mapToGlobal(p)); });
    lp->addWidget(importar);
    topo->addWidget(parametro);

    // QLabel has no double-click signal. The double click reaches this label through eventFilter,
    // which matches it by the object name "pnlComunicadoPadrao", so renaming it breaks the
    // announcement.
    auto* comunicado = new QLabel(QStringLiteral("duplo clique aqui para exibir comunicado padrão"), aba);
    comunicado->setObjectName(QStringLiteral("pnlComunicadoPadrao"));
    comunicado->setFrameStyle(QFrame::Panel | QFrame::Raised);
    comunicado->setAlignment(Qt::AlignCenter);
    topo->addWidget(comunicado, 1);
    layout->addLayout(topo);

    stVersaoExcel_ = new QLabel(aba);
    stVersaoExcel_->setObjectName(QStringLiteral("stVersaoExcel"));
    stVersaoExcel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(stVersaoExcel_);

    // Uses the same fixed bold font as the list, so its column titles line up with the list lines.
    auto* cabecalho = new QLabel(kCabecalhoListaDeclarantes, aba);
    cabecalho->setObjectName(QStringLiteral("lblCabecalhoLista"));
    cabecalho->setFont(FonteFixaNegrito());
    cabecalho->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(cabecalho);

    lbxDeclarantes_ = new QListWidget(aba);
    lbxDeclarantes_->setObjectName(QStringLiteral("lbxDeclarantes"));
    lbxDeclarantes_->setFont(FonteFixaNegrito());
    // The list shows when the keyboard is on it.
    lbxDeclarantes_->setStyleSheet(
        QStringLiteral("QListWidget:focus { border: 2px solid palette(highlight); }"));
    lbxDeclarantes_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lbxDeclarantes_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmDeclarantes_->exec(lbxDeclarantes_->viewport()->mapToGlobal(p)); });
    // The row can be -1 when the list loses its current item. Rows set by EspelhaLista arrive
    // while the signal is blocked and never reach ClicaLinhaDeclarante.
    connect(lbxDeclarantes_, &QListWidget::currentRowChanged, this,
            [this](int linha) { Evento([this, linha] { ClicaLinhaDeclarante(s_, linha); }); });
    // A double click on a line acts as the import button.
    connect(lbxDeclarantes_, &QListWidget::itemDoubleClicked, this, [this] { Importa(); });
    // Stretch factor 1 lets the list take the tab's spare height.
    layout->addWidget(lbxDeclarantes_, 1);

    lblStatusLista_ = new QLabel(aba);
    lblStatusLista_->setObjectName(QStringLiteral("lblStatusLista"));
    lblStatusLista_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(lblStatusLista_);
    return aba;
}

QWidget* TfPrincipal::CriaAbaCadastro() {
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("tsCadastro"));
    aba->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(aba, &QWidget::customContextMenuRequested, this,
            [this, aba](const QPoint& p) { pmDeclarantes_->exec(aba->mapToGlobal(p)); });
    auto* layout = new QVBoxLayout(aba);

    auto* barra = new QGroupBox(QStringLiteral("Barra de manutenção:"), aba);
    barra->setObjectName(QStringLiteral("gbBarraManutencao"));
    auto* lb = new QHBoxLayout(barra);
    // Each entry pairs a BotaoManutencao with its object name, caption and tip. botoesBarra_ keeps
    // the pairs so that EspelhaFormulario can enable each button from the bar state.
    const struct {
        BotaoManutencao botao;
        const char* nome;
        const char* simbolo;
        const char* dica;
    } botoes[] = {
        {BotaoManutencao::Inserir, "btnInserir", "+", "Inserir"},
        {BotaoManutencao::Excluir, "btnExcluir", "\u2212", "Excluir"},
        {BotaoManutencao::Editar, "btnEditar", "\u270E Editar",
         "Editar os dados do declarante mostrado (os campos só aceitam digitação após Inserir ou Editar)"},
        {BotaoManutencao::Gravar, "btnGravar", "\u2714", "Gravar"},
        {BotaoManutencao::Cancelar, "btnCancelar", "\u2716", "Cancelar"},
    };
    for (const auto& b : botoes) {
        auto* botao = new QToolButton(barra);
        botao->setObjectName(QLatin1String(b.nome));
        botao->setText(QString::fromUtf8(b.simbolo));
        botao->setToolTip(QString::fromUtf8(b.dica));
        botao->setMinimumSize(32, 28);
        // The enum value is copied out of the loop variable, so the lambda captures a value and
        // holds no reference into the array.
        const BotaoManutencao qual = b.botao;
        connect(botao, &QToolButton::clicked, this,
                [this, qual] { Evento([this, qual] { AcionaBotaoManutencao(s_, qual); }); });
        lb->addWidget(botao);
        botoesBarra_.emplace_back(qual, botao);
    }
    lblId_ = new QLabel(barra);
    lblId_->setObjectName(QStringLiteral("lblId"));
    lblId_->setMinimumWidth(80);
    lb->addSpacing(12);
    lb->addWidget(lblId_);
    lb->addStretch();
    layout->addWidget(barra);

    auto* dados = new QGroupBox(QStringLiteral("Dados da empresa:"), aba);
    dados->setObjectName(QStringLiteral("gbDadosEmpresa"));
    auto* form = new QFormLayout(dados);
    // Maximum lengths come from the field definitions of cdsDeclarantes. A size of 0 or less
    // leaves the box unlimited. Example: a field of size 14 caps its box at 14 characters.
    const Tabela& t = s_.dados->cdsDeclarantes;
    for (const CaixaFormularioDeclarante& c : kCaixasFormularioDeclarante) {
        auto* caixa = new QLineEdit(dados);
        caixa->setObjectName(QLatin1String(c.nome));
        const QString campo = QLatin1String(c.campo);
        const int tamanho = t.CampoDef(campo).Tamanho();
        if (tamanho > 0) caixa->setMaxLength(tamanho);
        // textEdited fires only for user typing, not for setText. The mirror's rewrites therefore
        // never return as DigitaCampoDeclarante calls.
        connect(caixa, &QLineEdit::textEdited, this, [this, campo](const QString& texto) {
            Evento([this, campo, texto] { DigitaCampoDeclarante(s_, campo, texto); });
        });
        form->addRow(QString::fromUtf8(c.rotulo), caixa);
        // caixas_ links each box to its field name. The mirror uses it for values and read-only
        // state, and eventFilter uses it for focus colours, status hints and CNPJ/IE lookups.
        caixas_.push_back({campo, caixa});
    }
    cbSegmento_ = new QComboBox(dados);
    cbSegmento_->setObjectName(QStringLiteral("cbSegmento"));
    // activated fires only when the user chooses an item, so the mirror's clear, addItems and
    // setCurrentIndex never call EscolheSegmentoDeclarante.
    connect(cbSegmento_, &QComboBox::activated, this,
            [this](int i) { Evento([this, i] { EscolheSegmentoDeclarante(s_, i); }); });
    form->addRow(QStringLiteral("Segmento:"), cbSegmento_);
    layout->addWidget(dados);
    layout->addStretch();
    return aba;
}

QWidget* TfPrincipal::CriaPaginaPreparacao() {
    auto* pagina = new QWidget();
    pagina->setObjectName(QStringLiteral("tsPreparacao"));
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);
    lblPeriodo_ = new QLabel(pagina);
    lblPeriodo_->setObjectName(QStringLiteral("stPeriodo"));
    lblPeriodo_->setFont(FonteFixaNegrito());
    lblPeriodo_->setAlignment(Qt::AlignCenter);
    lblPeriodo_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    layout->addWidget(lblPeriodo_);

    auto* operacoes = new QTabWidget(pagina);
    operacoes->setObjectName(QStringLiteral("pgcOperacoes"));
    EstiloAbas::Aplica(operacoes);
    auto* aba = new QWidget();
    aba->setObjectName(QStringLiteral("tsOperacoes"));
    auto* la = new QVBoxLayout(aba);
    la->setContentsMargins(2, 2, 2, 2);
    auto* topo = new QHBoxLayout();
    auto* midia = new QGroupBox(QStringLiteral("Mídia:"), aba);
    midia->setObjectName(QStringLiteral("gbMidia"));
    auto* lm = new QHBoxLayout(midia);
    btnGerarMidia_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                     QStringLiteral("Gerar mídia"), midia);
    btnGerarMidia_->setObjectName(QStringLiteral("sbGerarEnvio"));
    btnGerarMidia_->setToolTip(QStringLiteral(
        "Gerar mídia para envio com base nos dados importados do xml ou digitados diretamente"));
    connect(btnGerarMidia_, &QPushButton::clicked, this, [this] { GeraMidia(); });
    lm->addWidget(btnGerarMidia_);
    cbPermitirSemMovimento_ =
        new QCheckBox(QStringLiteral("Confirmar período sem movimentação para 1 ou mais produtores"), midia);
    cbPermitirSemMovimento_->setObjectName(QStringLiteral("cbPermitirSemMovimento"));
    // Writes the flag straight into the screen state. EspelhaEstado sets the box back from that
    // flag with its signals blocked.
    connect(cbPermitirSemMovimento_, &QCheckBox::toggled, this,
            [this](bool sim) { Evento([this, sim] { s_.tela.cbPermitirSemMovimento = sim; }); });
    lm->addWidget(cbPermitirSemMovimento_);
    topo->addWidget(midia);
    btnGerarExemplos_ = new QPushButton(QStringLiteral("Gerar Tabelas-Exemplo"), aba);
    btnGerarExemplos_->setObjectName(QStringLiteral("btnGerarExemplos"));
    btnGerarExemplos_->setVisible(false);
    connect(btnGerarExemplos_, &QPushButton::clicked, this,
            [this] { Evento([this] { GeraTabelasExemplo(s_); }); });
    topo->addWidget(btnGerarExemplos_);
    auto* arquivo = new QGroupBox(QStringLiteral("Arquivo selecionado - última importação:"), aba);
    arquivo->setObjectName(QStringLiteral("gbArquivoSelecionado"));
    auto* lq = new QHBoxLayout(arquivo);
    btArquivoSelecionado_ = new QPushButton(arquivo);
    btArquivoSelecionado_->setObjectName(QStringLiteral("btArquivoSelecionado"));
    btArquivoSelecionado_->setFlat(true);
    btArquivoSelecionado_->setFont(FonteFixaNegrito());
    // NoFocus keeps the button out of the focus chain, so Tab and the Enter-as-Tab rule pass over
    // it. It has no click handler.
    btArquivoSelecionado_->setFocusPolicy(Qt::NoFocus);
    lq->addWidget(btArquivoSelecionado_);
    topo->addWidget(arquivo, 1);
    la->addLayout(topo);

    auto* movimentacao = new QTabWidget(aba);
    movimentacao->setObjectName(QStringLiteral("pgcMovimentacao"));
    EstiloAbas::Aplica(movimentacao);
    auto* abaMov = new QWidget();
    abaMov->setObjectName(QStringLiteral("tsMovimentacao"));
    auto* lmov = new QVBoxLayout(abaMov);
    lmov->setContentsMargins(2, 2, 2, 2);
    auto* filtros = new QHBoxLayout();
    auto* gbPesquisa = new QGroupBox(QStringLiteral("Pesquisar uma IE (ESC para cancelar filtro):"), abaMov);
    auto* lp = new QHBoxLayout(gbPesquisa);
    edtPesquisa_ = new QLineEdit(gbPesquisa);
    edtPesquisa_->setObjectName(QStringLiteral("edtPesquisa"));
    // The search box accepts at most 13 characters.
    edtPesquisa_->setMaxLength(13);
    connect(edtPesquisa_, &QLineEdit::textEdited, this,
            [this](const QString& texto) { Evento([this, texto] { PesquisaIe(s_, texto); }); });
    lp->addWidget(edtPesquisa_);
    filtros->addWidget(gbPesquisa);
    auto* visualizacao = new QGroupBox(QStringLiteral("Visualização: "), abaMov);
    visualizacao->setObjectName(QStringLiteral("rgTipoDadosSelecionados"));
    auto* lv = new QHBoxLayout(visualizacao);
    rgTipoDados_ = new QButtonGroup(this);
    for (int i = 0; i < kItensVisualizacao.size(); ++i) {
        auto* item = new QRadioButton(kItensVisualizacao[i], visualizacao);
        // The button ids are the positions in kItensVisualizacao, the same numbering as
        // s_.tela.indiceVisualizacao.
        rgTipoDados_->addButton(item, i);
        lv->addWidget(item);
    }
    connect(rgTipoDados_, &QButtonGroup::idClicked, this,
            [this](int id) { Evento([this, id] { AlteraVisualizacao(s_, id); }); });
    filtros->addWidget(visualizacao);
    auto* alteracoes =
        new QPushButton(QStringLiteral("Alterações: revisar diretamente no arquivo-fonte"), abaMov);
    alteracoes->setObjectName(QStringLiteral("btnAlteracoes"));
    connect(alteracoes, &QPushButton::clicked, this,
            [this] { Evento([this] { MostraAlteracoesNoArquivoFonte(s_); }); });
    filtros->addWidget(alteracoes);
    filtros->addStretch();
    lmov->addLayout(filtros);

    gradeDados_ = new GradeDados(abaMov);
    gradeDados_->setObjectName(QStringLiteral("gradeDados"));
    // The initial table comes from the current view index. EspelhaPreparacao sets it again on
    // every pass.
    gradeDados_->DefineTabela(TabelaDaVisualizacao(s_, s_.tela.indiceVisualizacao));
    gradeDados_->setContextMenuPolicy(Qt::CustomContextMenu);
    pmGrade_ = CriaMenuGrade();
    connect(gradeDados_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Focus moves to the grid before the menu opens, because the menu actions find their grid
        // through GradeFocada, which reads the application's focus widget.
        gradeDados_->setFocus(Qt::PopupFocusReason);
        pmGrade_->exec(gradeDados_->viewport()->mapToGlobal(p));
    });
    lmov->addWidget(gradeDados_, 1);
    lblDicaPreparacao_ = new QLabel(abaMov);
    lblDicaPreparacao_->setObjectName(QStringLiteral("lblDicaPreparacao"));
    lblDicaPreparacao_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lmov->addWidget(lblDicaPreparacao_);
    movimentacao->addTab(abaMov, QStringLiteral("Movimentação período"));
    painelConferencia_ = new PainelConferencia(s_);
    movimentacao->addTab(painelConferencia_, QStringLiteral("Conferência"));
    // The check and chart panels work on the shared state themselves. Importa marks both as out of
    // date after each import.
    painelGraficos_ = new PainelGraficos(s_);
    movimentacao->addTab(painelGraficos_, QStringLiteral("Gráficos"));
    la->addWidget(movimentacao, 1);
    operacoes->addTab(aba, QStringLiteral("Operações"));
    layout->addWidget(operacoes, 1);
    return pagina;
}

QMenu* TfPrincipal::CriaMenuGrade() {
    // One menu serves both grids. Each action resolves its grid when triggered, not when the menu
    // is built.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmGrade"));
    acFiltrar_ = menu->addAction(QStringLiteral("&Filtrar"));
    acFiltrar_->setObjectName(QStringLiteral("acFiltrar"));
    connect(acFiltrar_, &QAction::triggered, this,
            [this] { Evento([this] { MenuGradeFiltrar(s_, GradeFocada(), CampoDaGradeFocada()); }); });
    acDesfazerFiltro_ = menu->addAction(QStringLiteral("&Desfazer filtro"));
    acDesfazerFiltro_->setObjectName(QStringLiteral("acDesfazerFiltro"));
    connect(acDesfazerFiltro_, &QAction::triggered, this,
            [this] { Evento([this] { MenuGradeDesfazerFiltro(s_, GradeFocada()); }); });
    auto* contar = menu->addAction(QStringLiteral("Contar"));
    contar->setObjectName(QStringLiteral("acContar"));
    connect(contar, &QAction::triggered, this,
            [this] { Evento([this] { MenuGradeContar(s_, GradeFocada()); }); });
    menu->addSeparator();
    QMenu* exportar = menu->addMenu(QStringLiteral("Exportar para:"));
    exportar->setObjectName(QStringLiteral("mnExportar"));
    auto* excel = exportar->addAction(QStringLiteral("Excel"));
    excel->setObjectName(QStringLiteral("acExportarExcel"));
    connect(excel, &QAction::triggered, this, [this] {
        Evento([this] {
            ExportaGradeParaExcel(s_, TabelaDaGrade(s_, GradeFocada()), [](const QString& arquivo) {
                return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
            });
        });
    });
    auto* csv = exportar->addAction(QStringLiteral("CSV/TXT"));
    csv->setObjectName(QStringLiteral("acExportarCsv"));
    connect(csv, &QAction::triggered, this,
            [this] { Evento([this] { ExportaGradeParaCsv(s_, TabelaDaGrade(s_, GradeFocada())); }); });
    menu->addSeparator();
    auto* classificar = menu->addAction(QStringLiteral("Classificar coluna selecionada"));
    classificar->setObjectName(QStringLiteral("acClassificar"));
    connect(classificar, &QAction::triggered, this,
            [this] { Evento([this] { MenuGradeClassificar(s_, GradeFocada(), CampoDaGradeFocada()); }); });
    return menu;
}

GradeJanela TfPrincipal::GradeFocada() const {
    // Only the grid widgets themselves match. Focus on a cell editor inside a grid, or on any
    // other control, gives Nenhuma.
    const QWidget* foco = QApplication::focusWidget();
    if (foco == gradeDados_) return GradeJanela::Dados;
    if (foco == GradeMidias_) return GradeJanela::Midias;
    return GradeJanela::Nenhuma;
}

int TfPrincipal::CampoDaGradeFocada() const {
    switch (GradeFocada()) {
    case GradeJanela::Dados:
        return gradeDados_->CampoSelecionado();
    case GradeJanela::Midias:
        return GradeMidias_->CampoSelecionado();
    case GradeJanela::Nenhuma:
        break;
    }
    // -1 is the result when no grid has focus.
    return -1;
}

void TfPrincipal::Importa() {
    Evento([this] {
        // The dialog built in the constructor is run with the selection state that ImportaDaJanela
        // supplies, and its result is passed back to it.
        ImportaDaJanela(s_, [this](EstadoSelecaoArquivoFonte& e) { return dlgArquivoFonte_->Executa(e); });
    });
    // Whatever the import did, the check and the charts no longer show the working month.
    painelConferencia_->Invalida();
    painelGraficos_->Invalida();
}

void TfPrincipal::GeraMidia() {
    // Generation runs entirely through the shared-state routine. The window only mirrors the
    // result.
    Evento([this] { GeraMidiaDaJanela(s_); });
}

QWidget* TfPrincipal::CriaPaginaMidias() {
    auto* pagina = new QWidget();
    pagina->setObjectName(QStringLiteral("tsMidias"));
    auto* layout = new QVBoxLayout(pagina);
    layout->setContentsMargins(2, 2, 2, 2);

    auto* topo = new QHBoxLayout();
    btEnviar_ = new QPushButton(QStringLiteral("Enviar mídias selecionadas"), pagina);
    btEnviar_->setObjectName(QStringLiteral("btEnviar"));
    // Enabled while some media is ticked (the rules keep botaoEnviarMidiasHabilitado).
    btEnviar_->setEnabled(false);
    btEnviar_->setToolTip(QStringLiteral("Envio das mídias marcadas ao VEXQOR"));
    connect(btEnviar_, &QPushButton::clicked, this,
            [this] { Evento([this] { EnviaMidiasSelecionadas(s_); }); });
    topo->addWidget(btEnviar_);
    btExibirTodos_ = new QPushButton(QStringLiteral("Exibir todos"), pagina);
    btExibirTodos_->setObjectName(QStringLiteral("btExibirTodos"));
    btExibirTodos_->setEnabled(false);
    connect(btExibirTodos_, &QPushButton::clicked, this, [this] { Evento([this] { ExibirTodos(s_); }); });
    topo->addWidget(btExibirTodos_);
    auto* btArquivo = new QPushButton(QStringLiteral("Arquivo de protocolos..."), pagina);
    btArquivo->setObjectName(QStringLiteral("btArquivoProtocolos"));
    // The archive dialog is modal and runs outside Evento. Media it expands are shown through
    // MostraNoVisualizador.
    connect(btArquivo, &QPushButton::clicked, this, [this] {
        TfArquivoProtocolos janela(
            s_, [this](const QString& copia) { MostraNoVisualizador(copia); }, this);
        janela.exec();
    });
    topo->addWidget(btArquivo);
    sbErroTransmissao_ = new QToolButton(pagina);
    sbErroTransmissao_->setObjectName(QStringLiteral("sbErroTransmissao"));
    sbErroTransmissao_->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    sbErroTransmissao_->setAutoRaise(true);
    sbErroTransmissao_->setVisible(false);
    connect(sbErroTransmissao_, &QToolButton::clicked, this,
            [this] { Evento([this] { MostraErroTransmissao(s_, RetornaPathVex(s_)); }); });
    topo->addWidget(sbErroTransmissao_);
    topo->addStretch();
    btDescomprimir_ = new QPushButton(QStringLiteral("Descomprimir"), pagina);
    btDescomprimir_->setObjectName(QStringLiteral("btDescomprimir"));
    btDescomprimir_->setVisible(false);
    connect(btDescomprimir_, &QPushButton::clicked, this,
            [this] { Evento([this] { DescomprimeArquivoEscolhido(s_); }); });
    topo->addWidget(btDescomprimir_);
    layout->addLayout(topo);

    stLocalizacaoArquivosXML_ = new QLabel(pagina);
    stLocalizacaoArquivosXML_->setObjectName(QStringLiteral("stLocalizacaoArquivosXML"));
    layout->addWidget(stLocalizacaoArquivosXML_);

    auto* centro = new QHBoxLayout();
    gbFiltroIe_ = new QGroupBox(QStringLiteral("Filtro por IE Declarante:"), pagina);
    gbFiltroIe_->setObjectName(QStringLiteral("gbFiltroIe"));
    auto* lf = new QVBoxLayout(gbFiltroIe_);
    ListaInscricoes_ = new QListWidget(gbFiltroIe_);
    ListaInscricoes_->setObjectName(QStringLiteral("ListaInscricoes"));
    ListaInscricoes_->setFont(FonteFixaNegrito());
    connect(ListaInscricoes_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int linha = ListaInscricoes_->row(item);
        Evento([this, linha] { ListaInscricoesClick(s_, linha); });
    });
    lf->addWidget(ListaInscricoes_);
    // The IE filter column keeps a fixed width of 170 pixels, and the status grid takes the rest.
    gbFiltroIe_->setFixedWidth(170);
    centro->addWidget(gbFiltroIe_);

    gbStatusEnvios_ = new QGroupBox(QStringLiteral("Status dos envios:"), pagina);
    gbStatusEnvios_->setObjectName(QStringLiteral("gbStatusEnvios"));
    auto* ls = new QVBoxLayout(gbStatusEnvios_);
    GradeMidias_ = new GradeMidias(gbStatusEnvios_);
    GradeMidias_->setObjectName(QStringLiteral("GradeMidias"));
    GradeMidias_->DefineTabela(&s_.dados->cdsArquivosTransmissiveis);
    // Only the tick changes, and only through the tick rule.
    connect(GradeMidias_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // The field name is read from the header's PapelNomeCampo role, not from the column
        // number, so the tick rule sees which field was clicked.
        const QString campo = GradeMidias_->Modelo()
                                  ->headerData(i.column(), Qt::Horizontal, ModeloTabela::PapelNomeCampo)
                                  .toString();
        Evento([this, campo] { ClicaCelulaMidia(s_, campo); });
    });
    connect(GradeMidias_, &QAbstractItemView::doubleClicked, this, [this] {
        // The grid is disabled while the media opens. A second double click cannot start another
        // open before this one returns.
        GradeMidias_->setEnabled(false);
        Evento([this] {
            AbreMidiaSelecionada(
                s_,
                [](const QString& arquivo) {
                    // Files that are not shown in the viewer open with the desktop's default
                    // handler, as a local file URL.
                    return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
                },
                [this](const QString& copia) { MostraNoVisualizador(copia); });
        });
        GradeMidias_->setEnabled(true);
    });
    GradeMidias_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(GradeMidias_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // Focus goes to the grid before the shared grid menu opens, for the same reason as in the
        // data grid: the actions use GradeFocada.
        GradeMidias_->setFocus(Qt::PopupFocusReason);
        pmGrade_->exec(GradeMidias_->viewport()->mapToGlobal(p));
    });
    ls->addWidget(GradeMidias_);
    centro->addWidget(gbStatusEnvios_, 1);
    layout->addLayout(centro, 1);

    lblDicaMidias_ = new QLabel(
        QStringLiteral(
            "Duplo clique na linha do arquivo para visualizar. Para transmitir filtre pela lista de "
            "inscrições e selecione as linhas de arquivos transmissíveis (cor cinza gerados em "
            "<P>rodução), a partir da coluna <Enviar>"),
        pagina);
    lblDicaMidias_->setObjectName(QStringLiteral("lblDicaMidias"));
    // Plain text, so "<P>" and "<Enviar>" in the hint show as literal text and are not parsed as
    // markup.
    lblDicaMidias_->setTextFormat(Qt::PlainText);
    lblDicaMidias_->setWordWrap(true);
    lblDicaMidias_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    layout->addWidget(lblDicaMidias_);

    // These three start hidden. EspelhaMidias shows or hides them together from
    // gruposMidiasVisiveis.
    gbFiltroIe_->setVisible(false);
    gbStatusEnvios_->setVisible(false);
    lblDicaMidias_->setVisible(false);
    return pagina;
}

void TfPrincipal::MostraNoVisualizador(const QString& copia) {
    // The viewer is created on first use and kept, so later media reuse the same window.
    if (!visualizador_) visualizador_ = new TfVisualizador(s_, this);
    visualizador_->Mostra(copia);
}

// ---- mirroring ----

void TfPrincipal::EspelhaEstado() {
    // A guard against re-entry. A setter below can run code that asks for another mirror before
    // this one ends.
    if (espelhando_) return;
    espelhando_ = true;
    const EstadoTela& e = s_.tela;

    DefineTexto(lblDeclaranteSelecionado_, e.captionDeclaranteSelecionado);
    // The caption label is hidden whenever its text is empty.
    lblDeclaranteSelecionado_->setVisible(!e.captionDeclaranteSelecionado.isEmpty());
    DefineTexto(lblPerfil_, e.painelPerfil);
    btnComunicado_->setVisible(e.comunicadoDisponivel);
    // The profile panel shows only when the state allows it and it has something to show: profile
    // text or the announcement button.
    pnlPerfil_->setVisible(e.painelPerfilVisivel && (!e.painelPerfil.isEmpty() || e.comunicadoDisponivel));

    {
        // Signals are blocked, so setCurrentIndex does not call currentChanged and
        // AlteraPaginaPrincipal for a change the state already holds.
        const QSignalBlocker b(pgcPrincipal_);
        DefineAbaVisivel(pgcPrincipal_, static_cast<int>(PaginaPrincipal::Preparacao),
                         e.abaPreparacaoVisivel);
        DefineAbaVisivel(pgcPrincipal_, static_cast<int>(PaginaPrincipal::Midias), e.abaMidiasVisivel);
        pgcPrincipal_->setCurrentIndex(static_cast<int>(e.pagina));
        pgcPrincipal_->setVisible(e.paginasVisiveis);
    }
    {
        const QSignalBlocker b(pgcDeclarantes_);
        DefineAbaVisivel(pgcDeclarantes_, static_cast<int>(AbaDeclarantes::Cadastro), e.abaCadastroVisivel);
        pgcDeclarantes_->setCurrentIndex(static_cast<int>(e.abaDeclarantes));
    }
    // Its controls, not the window: a disabled window would disable the boxes and windows shown over it
    // while a file is read (a reader's message, the report), which could then not be answered.
    for (QWidget* parte :
         {centralWidget(), static_cast<QWidget*>(menuBar()), findChild<QWidget*>("tbPrincipal")})
        if (parte) parte->setEnabled(e.janelaHabilitada);

    {
        const QSignalBlocker b(rgModo_);
        // button() returns null for an index that matches no mode button. The radio buttons are
        // then left as they are.
        if (QAbstractButton* r = rgModo_->button(e.indiceModo)) r->setChecked(true);
        gbModo_->setEnabled(e.seletorModoHabilitado);
    }
    EspelhaLista();
    EspelhaFormulario();
    EspelhaRede();

    {
        const QSignalBlocker b(cbPermitirSemMovimento_);
        cbPermitirSemMovimento_->setChecked(e.cbPermitirSemMovimento);
    }
    btnGerarExemplos_->setVisible(e.botaoGerarExemplosVisivel);
    acTempo_->setVisible(e.itemDesenvolvedorListaVisivel);
    DefineTexto(stVersaoExcel_, e.versaoExcel);
    {
        const QSignalBlocker b(rgTipoDados_);
        if (QAbstractButton* r = rgTipoDados_->button(e.indiceVisualizacao)) r->setChecked(true);
    }
    EspelhaPreparacao();
    EspelhaMidias();
    // The bar is visible exactly while its value is above zero, so a value reset to 0 elsewhere
    // hides it on the next pass.
    pbProgresso_->setVisible(pbProgresso_->value() > 0);
    espelhando_ = false;
}

void TfPrincipal::EspelhaPreparacao() {
    const EstadoTela& e = s_.tela;
    DefineTexto(lblPeriodo_, e.stPeriodo);
    // Compared first, like the labels, so an unchanged caption is not written again.
    if (btArquivoSelecionado_->text() != e.arquivoSelecionado)
        btArquivoSelecionado_->setText(e.arquivoSelecionado);
    lblPeriodo_->setVisible(!e.stPeriodo.isEmpty());
    // The grid follows the current view index on every pass, so a view change made by any routine
    // shows here.
    gradeDados_->DefineTabela(TabelaDaVisualizacao(s_, e.indiceVisualizacao));
    gradeDados_->DefinePrateada(e.gradeDadosPrateada);
    acFiltrar_->setEnabled(e.itemFiltrarHabilitado);
    acDesfazerFiltro_->setEnabled(e.itemDesfazerFiltroHabilitado);
    // Compared first, so the cursor is not moved while the user types. setText does not raise
    // textEdited, so PesquisaIe is not called again.
    if (edtPesquisa_->text() != e.textoPesquisa) edtPesquisa_->setText(e.textoPesquisa);
    DefineTexto(lblDicaPreparacao_, e.dicaPreparacao);
}

void TfPrincipal::EspelhaMidias() {
    const EstadoTela& e = s_.tela;
    {
        const QSignalBlocker b(ListaInscricoes_);
        // The list is rebuilt only when the state's list differs from the copy in
        // inscricoesMostradas_, so an unchanged list keeps its items.
        if (inscricoesMostradas_ != e.ListaInscricoes) {
            ListaInscricoes_->clear();
            ListaInscricoes_->addItems(e.ListaInscricoes);
            inscricoesMostradas_ = e.ListaInscricoes;
        }
        // An index past the end clears the selection. Example: with 3 items, indiceInscricao 3
        // gives -1, and 2 selects the last line.
        const int linha = e.indiceInscricao < ListaInscricoes_->count() ? e.indiceInscricao : -1;
        if (ListaInscricoes_->currentRow() != linha) ListaInscricoes_->setCurrentRow(linha);
    }
    if (btExibirTodos_->isEnabled() != e.botaoExibirTodosHabilitado)
        btExibirTodos_->setEnabled(e.botaoExibirTodosHabilitado);
    if (btEnviar_->isEnabled() != e.botaoEnviarMidiasHabilitado)
        btEnviar_->setEnabled(e.botaoEnviarMidiasHabilitado);
    // isHidden() equal to the wanted visibility means the button is in the wrong state. Example:
    // hidden (true) while it should be visible (true) leads to setVisible(true).
    if (sbErroTransmissao_->isHidden() == e.botaoErroTransmissaoVisivel)
        sbErroTransmissao_->setVisible(e.botaoErroTransmissaoVisivel);
    if (btDescomprimir_->isHidden() == e.botaoDescomprimirVisivel)
        btDescomprimir_->setVisible(e.botaoDescomprimirVisivel);
    DefineTexto(stLocalizacaoArquivosXML_, e.stLocalizacaoArquivosXML);
    GradeMidias_->DefinePrateada(e.gradeMidiasPrateada);
    // The three widgets are brought to the same visibility one by one, each only when it differs.
    for (QWidget* w : {static_cast<QWidget*>(gbFiltroIe_), static_cast<QWidget*>(gbStatusEnvios_),
                       static_cast<QWidget*>(lblDicaMidias_)})
        if (w->isHidden() == e.gruposMidiasVisiveis) w->setVisible(e.gruposMidiasVisiveis);
}

void TfPrincipal::EspelhaLista() {
    const EstadoTela& e = s_.tela;
    const QSignalBlocker b(lbxDeclarantes_);
    // Rebuilt only when the lines change. linhasMostradas_ keeps the last lines shown for this
    // comparison.
    if (linhasMostradas_ != e.linhasDeclarantes) {
        lbxDeclarantes_->clear();
        lbxDeclarantes_->addItems(e.linhasDeclarantes);
        linhasMostradas_ = e.linhasDeclarantes;
    }
    if (lbxDeclarantes_->currentRow() != e.indiceDeclarante) {
        // The state decides whether its index is a real line. If it is not, the list has no
        // current row.
        if (e.TemLinhaDeclaranteSelecionada())
            lbxDeclarantes_->setCurrentRow(e.indiceDeclarante);
        else
            lbxDeclarantes_->setCurrentRow(-1);
    }
    lbxDeclarantes_->setEnabled(e.listaDeclarantesHabilitada);
    if (lbxDeclarantes_->toolTip() != e.dicaListaDeclarantes)
        lbxDeclarantes_->setToolTip(e.dicaListaDeclarantes);
    DefineTexto(lblStatusLista_, e.statusListaDeclarantes);
}

void TfPrincipal::EspelhaFormulario() {
    const Tabela& t = s_.dados->cdsDeclarantes;
    // A row exists to show when the table is open and is either in edit (a new row counts) or
    // holds any record. If not, the boxes and the ID label are blank.
    const bool temLinha = t.Aberta() && (t.EmEdicao() || t.QuantidadeRegistros() > 0);
    for (const CaixaCampo& c : caixas_) {
        const QString valor = temLinha ? t.Texto(c.campo) : QString();
        if (c.caixa->text() != valor) {
            // The cursor is kept across the rewrite and clamped to the new length. Example: with
            // the cursor at 10 and a new value of 6 characters, it lands at 6.
            const int cursor = c.caixa->cursorPosition();
            c.caixa->setText(valor);
            c.caixa->setCursorPosition(qMin(cursor, static_cast<int>(valor.size())));
        }
        // Values change only through the bar's insert and edit.
        c.caixa->setReadOnly(!t.EmEdicao());
        PintaCaixa(c.caixa, c.caixa->hasFocus());
    }
    DefineTexto(lblId_, temLinha ? QStringLiteral("ID: ") + t.Texto("ID") : QString());

    const ListaSegmentos& seg = s_.leiautes.Segmentos;
    {
        const QSignalBlocker b(cbSegmento_);
        QStringList itens;
        // The items are read back from the combo, which is cleared and refilled only when they
        // differ from the layouts' segment list.
        for (int i = 0; i < cbSegmento_->count(); ++i)
            itens << cbSegmento_->itemText(i);
        if (itens != seg.Itens) {
            cbSegmento_->clear();
            cbSegmento_->addItems(seg.Itens);
        }
        // With no segment chosen, the index -1 shows an empty combo.
        cbSegmento_->setCurrentIndex(seg.TemSelecao() ? seg.ItemIndex : -1);
        cbSegmento_->setEnabled(t.EmEdicao());
    }
    // The button state is worked out from the table alone. Each bar button is then enabled from
    // its own flag.
    const EstadoBarraManutencao barra = RetornaEstadoBarraManutencao(t);
    for (const auto& [botao, widget] : botoesBarra_) {
        bool ativo = false;
        switch (botao) {
        case BotaoManutencao::Inserir:
            ativo = barra.inserir;
            break;
        case BotaoManutencao::Excluir:
            ativo = barra.excluir;
            break;
        case BotaoManutencao::Editar:
            ativo = barra.editar;
            break;
        case BotaoManutencao::Gravar:
            ativo = barra.gravar;
            break;
        case BotaoManutencao::Cancelar:
            ativo = barra.cancelar;
            break;
        }
        widget->setEnabled(ativo);
    }
}

void TfPrincipal::EspelhaRede() {
    const EstadoTela& e = s_.tela;
    DefineTexto(lblRede_, e.textoRede);
    // With no text the style is cleared. Otherwise the text is bold green when the network is
    // available and bold red when it is not.
    DefineEstilo(lblRede_, e.textoRede.isEmpty() ? QString()
                           : e.redeDisponivel    ? QStringLiteral("color: #008000; font-weight: bold;")
                                                 : QStringLiteral("color: #c00000; font-weight: bold;"));
    shpRede_->setVisible(!e.textoRede.isEmpty());
    DefineCorLampada(shpRede_, e.redeDisponivel);
    btnHttp_->setVisible(e.botaoHttpVisivel);
}

// Every notice from the declarants table, whatever its kind, brings the segment state in line with
// the current row.
void TfPrincipal::TabelaAvisa(Tabela&, const AvisoTabela&) {
    // The segment drop-down follows the current row, as a data-aware box does.
    SincronizaSegmentoDoFormulario(s_);
}

// ---- window events ----

ResultadoAtivacao TfPrincipal::Ativa() {
    // ativando_ makes any activation scheduled meanwhile skip itself. ativadaAlgumaVez_ keeps
    // showEvent from scheduling another one.
    ativando_ = true;
    ativadaAlgumaVez_ = true;
    const ResultadoAtivacao r = AtivaJanelaPrincipal(s_, GanchosDesktop());
    ativando_ = false;
    // Unless the result is SemConexao, focus is taken off the current control before the mirror
    // repaints the boxes.
    if (r != ResultadoAtivacao::SemConexao) {
        if (QWidget* foco = focusWidget()) foco->clearFocus();
    }
    // Mirrors before acting on the result. Encerrar ends the program in place of showing the
    // pending announcement.
    EspelhaEstado();
    if (r == ResultadoAtivacao::Encerrar)
        Encerra();
    else
        MostraComunicadoPendente();
    return r;
}

void TfPrincipal::AgendaAtivacao(bool exigeAtiva) {
    // Requests are merged: while one is pending, further calls add nothing, even with a different
    // exigeAtiva.
    if (agendada_) return;
    agendada_ = true;
    // The zero-delay timer runs once the current event has finished. exigeAtiva then drops the
    // activation if the window has lost the focus by that time, and any request made during an
    // activation or while ending is dropped.
    QTimer::singleShot(0, this, [this, exigeAtiva] {
        agendada_ = false;
        if (ativando_ || encerrando_ || (exigeAtiva && !isActiveWindow())) return;
        Ativa();
    });
}

void TfPrincipal::showEvent(QShowEvent* evento) {
    QMainWindow::showEvent(evento);
    // The first time it is shown; also where no window manager hands it the focus.
    if (!ativadaAlgumaVez_) {
        ativadaAlgumaVez_ = true;
        // exigeAtiva is false here, so the first activation runs even if the window never becomes
        // active.
        AgendaAtivacao(false);
    }
}

void TfPrincipal::AoMudarJanelaEmFoco(QWindow* janela) {
    // The previous focus window is remembered on every change, so the next change can tell where
    // the focus came from.
    QWindow* anterior = janelaAnterior_;
    janelaAnterior_ = janela;
    // Nothing happens when focus leaves for nothing, lands on another window, comes back from
    // nothing, or stays on this window.
    if (!janela || janela != windowHandle() || !anterior || anterior == janela) return;
    // Every return from another window of the program; not the return from a message box (which the
    // routine itself may have shown) nor from another program.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->windowHandle() == anterior && EhJanelaDoPrograma(w)) AgendaAtivacao(true);
}

void TfPrincipal::AtualizaEntreMensagens() {
    // Skipped while a mirror runs (a nested loop can block inside it) and once the program is
    // ending.
    if (espelhando_ || encerrando_) return;
    // The shared refresh learns whether this window is the active one before the widgets are
    // mirrored.
    brenvo::AtualizaEntreMensagens(s_, isActiveWindow());
    EspelhaEstado();
}

void TfPrincipal::Encerra() {
    // Only the first request counts, so the signal is raised once.
    if (encerrando_) return;
    encerrando_ = true;
    // The signal goes out before exit(0), so its receivers run before the event loop returns.
    Q_EMIT encerramentoPedido();
    // Ends when control returns to the event loop, without the close query and close steps.
    QCoreApplication::exit(0);
}

void TfPrincipal::closeEvent(QCloseEvent* evento) {
    // Once ending through Encerra, or when the state is already closing, the close query and close
    // steps are skipped.
    if (!encerrando_ && !s_.tela.fechando) {
        ConsultaFechamento(s_);
        FechaJanelaPrincipal(s_);
    }
    // The event is always accepted. The close query cannot keep the window open from here.
    evento->accept();
}

bool TfPrincipal::eventFilter(QObject* objeto, QEvent* evento) {
    // The filter sees every event of the application, so each test first narrows the event by type
    // and target.
    const QEvent::Type tipo = evento->type();
    if (tipo == QEvent::KeyPress && objeto->isWidgetType()) {
        auto* w = static_cast<QWidget*>(objeto);
        // Application-wide filter: only the first delivery of a key to a control of this window.
        // While a file is read the window's own key rules rest; Escape then only stops the reading.
        if (w->window() == this && w == QApplication::focusWidget() && s_.tela.janelaHabilitada) {
            // The key filter acts only when the key is first delivered to the focused control of
            // this window, and only while the window is enabled.
            const int tecla = static_cast<QKeyEvent*>(evento)->key();
            const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
            // F2 scrambles text. The table is the focused grid's, or null for any other control.
            // The key is consumed.
            if (tecla == Qt::Key_F2) {
                Tabela* tabela = w == gradeDados_    ? TabelaDaGrade(s_, GradeJanela::Dados)
                                 : w == GradeMidias_ ? TabelaDaGrade(s_, GradeJanela::Midias)
                                                     : nullptr;
                Evento([this, tabela] { EmbaralhaTexto(s_, this, tabela); });
                return true;
            }
            // Escape is handled but not consumed. The control still receives the key after
            // TeclaEscape, because the branch falls through to return false.
            if (tecla == Qt::Key_Escape) {
                const GradeJanela grade = w == gradeDados_ ? GradeJanela::Dados : GradeJanela::Nenhuma;
                Evento([this, grade] { TeclaEscape(s_, grade); });
            } else if (enter && !qobject_cast<QTableView*>(w)) {
                // Outside a grid Enter acts as Tab.
                focusNextChild();
                return true;
            } else if (enter && w == gradeDados_) {
                // The window's rule first, then the data grid's own.
                const QModelIndex atual = gradeDados_->currentIndex();
                const int colunas = gradeDados_->model()->columnCount();
                // An invalid current index counts as cell (0,0). The window's Enter rule moves and
                // selects a cell. The data grid's rule then reads the field name at that new cell
                // and gives the final cell.
                CelulaGrade c = EnterNaGrade(
                    {atual.isValid() ? atual.row() : 0, atual.isValid() ? atual.column() : 0}, colunas);
                gradeDados_->SelecionaCelula(c.linha, c.coluna);
                c = EnterNaGradeDados(c, gradeDados_->NomeCampoSelecionado(),
                                      gradeDados_->model()->rowCount(), colunas);
                gradeDados_->SelecionaCelula(c.linha, c.coluna);
                return true;
            } else if (enter) {
                // Any other grid: the window's rule alone.
                auto* grade = static_cast<QTableView*>(w);
                const QModelIndex atual = grade->currentIndex();
                // With no current cell, Enter moves nothing but is still consumed.
                if (atual.isValid()) {
                    const CelulaGrade c =
                        EnterNaGrade({atual.row(), atual.column()}, grade->model()->columnCount());
                    grade->setCurrentIndex(grade->model()->index(c.linha, c.coluna));
                }
                return true;
            } else if (tecla == Qt::Key_Delete && w == gradeDados_) {
                Evento([this] { TeclaExcluirNaGrade(s_); });
                return true;
            }
        }
        // Keys that fail the conditions above, and Escape, reach their control unchanged.
        return false;
    }
    // A mouse press on the toolbar or any of its children tells the shared state. The press is not
    // consumed and goes on to its target.
    if (tipo == QEvent::MouseButtonPress && objeto->isWidgetType()) {
        auto* w = static_cast<QWidget*>(objeto);
        const QWidget* barra = findChild<QToolBar*>(QStringLiteral("tbPrincipal"));
        if (barra && (w == barra || barra->isAncestorOf(w))) ClicaBarraFerramentas(s_);
    }
    // Register boxes get the double-click lookup, focus colours and status hints. Each event for a
    // box ends here without being consumed.
    for (const CaixaCampo& c : caixas_) {
        if (objeto != c.caixa) continue;
        // A double click on the CNPJ or IE box looks up the declarant from the box's current text.
        // The lookup routine gets the ORVAL address for the id, the network domain test and the
        // user name.
        if (tipo == QEvent::MouseButtonDblClick &&
            (c.campo == QLatin1String("CD_CNPJ") || c.campo == QLatin1String("CD_IE"))) {
            const QString legenda = c.campo == QLatin1String("CD_CNPJ")
                                        ? QStringLiteral("CNPJ:")
                                        : QStringLiteral("Inscrição Estadual:");
            const QString texto = c.caixa->text();
            Evento([this, legenda, texto] {
                BuscaEPreencheDadosDeDeclarante(
                    s_, legenda, texto,
                    [this](const QString& id) { return RetornaEnderecoContribuinteORVAL(s_, id); },
                    EhRedeFabricante(DominioRede()), UserName());
            });
            return false;
        }
        // Focus in paints the box yellow (or grey if read-only) and shows the field's hint. Focus
        // out paints it back and clears the status line.
        if (tipo == QEvent::FocusIn) {
            PintaCaixa(c.caixa, true);
            s_.ui.Status(RetornaDicaCampoDeclarante(c.campo));
        } else if (tipo == QEvent::FocusOut) {
            PintaCaixa(c.caixa, false);
            s_.ui.Status(QString());
        }
        return false;
    }
    // A double click on the default announcement label shows the announcement and is consumed.
    if (tipo == QEvent::MouseButtonDblClick && objeto->objectName() == QLatin1String("pnlComunicadoPadrao")) {
        Evento([this] { ExibeComunicado(s_); });
        return true;
    }
    // Every other event goes to QMainWindow's default filter.
    return QMainWindow::eventFilter(objeto, evento);
}

} // namespace brenvo::gui
