#pragma once

#include "app/janela_principal.h"
#include "declarants/formulario_declarante.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;
class QToolButton;
class QWindow;

namespace brenvo::gui {

class GradeDados;
class GradeMidias;
class PainelConferencia;
class PainelGraficos;
class TfSelecionaArquivoFonte;
class TfVisualizador;

// The main window. Its widgets mirror the core's presentation state (Sistema::tela) and the declarant
// table's current row; every event is forwarded to a core operation and the state is mirrored again.
class TfPrincipal : public QMainWindow, private ObservadorTabela {
    Q_OBJECT
public:
    // Runs the main-window creation; throws std::runtime_error when a working folder cannot be made.
    explicit TfPrincipal(Sistema& sistema, QWidget* parent = nullptr);
    ~TfPrincipal() override;

    // The activation routine; the window runs it itself whenever it becomes active.
    ResultadoAtivacao Ativa();
    // The per-message refresh (run before the application waits for its next events).
    void AtualizaEntreMensagens();
    // Widgets := state.
    void EspelhaEstado();

    QLabel* PainelStatus() const { return stMensagens_; }
    TfSelecionaArquivoFonte* DialogoArquivoFonte() const { return dlgArquivoFonte_; }
    QProgressBar* BarraProgresso() const { return pbProgresso_; }
    // True once the window asked the program to end without its close steps.
    bool EncerramentoPedido() const { return encerrando_; }

Q_SIGNALS:
    void encerramentoPedido();

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct CaixaCampo {
        QString campo;
        QLineEdit* caixa;
    };

    void CriaMenus();
    void CriaBarraFerramentas();
    QWidget* CriaPaginaDeclarantes();
    QWidget* CriaAbaLista();
    QWidget* CriaAbaCadastro();
    QWidget* CriaPaginaPreparacao();
    QWidget* CriaPaginaMidias();
    // The media viewer (made at its first use) on an expanded media.
    void MostraNoVisualizador(const QString& copia);

    void EspelhaLista();
    void EspelhaFormulario();
    void EspelhaRede();
    void EspelhaPreparacao();
    void EspelhaMidias();
    QMenu* CriaMenuGrade();
    // The grid that has the focus, for the grid pop-up menu and the keys.
    GradeJanela GradeFocada() const;
    // The table's field of the focused grid's selected column (-1: none).
    int CampoDaGradeFocada() const;
    // The import button's road, and "Gerar mídia".
    void Importa();
    void GeraMidia();
    void Encerra();
    void AoMudarJanelaEmFoco(QWindow* janela);
    void AgendaAtivacao(bool exigeAtiva);
    // Runs an event's core operation and mirrors the state afterwards.
    template <class F> void Evento(F&& f);
    // Opens the announcement window when the rules asked for it.
    void MostraComunicadoPendente();

    void TabelaAvisa(Tabela& tabela, const AvisoTabela& aviso) override;

    Sistema& s_;
    bool espelhando_ = false;
    bool ativando_ = false;
    bool ativadaAlgumaVez_ = false;
    bool agendada_ = false;
    bool encerrando_ = false;
    QPointer<QWindow> janelaAnterior_;
    QStringList linhasMostradas_;

    // Shell.
    QAction* acSenhaOrval_ = nullptr;
    QGroupBox* gbInternet_ = nullptr;
    QPushButton* btnHttp_ = nullptr;
    QLabel* shpRede_ = nullptr;
    QLabel* lblRede_ = nullptr;
    QLabel* lblDeclaranteSelecionado_ = nullptr;
    QFrame* pnlPerfil_ = nullptr;
    QLabel* lblPerfil_ = nullptr;
    QToolButton* btnComunicado_ = nullptr;
    QTabWidget* pgcPrincipal_ = nullptr;
    QProgressBar* pbProgresso_ = nullptr;
    QLabel* stMensagens_ = nullptr;
    QTimer* tmRede_ = nullptr;
    QTimer* tmDia_ = nullptr;

    // Declarants.
    QTabWidget* pgcDeclarantes_ = nullptr;
    QButtonGroup* rgModo_ = nullptr;
    QGroupBox* gbModo_ = nullptr;
    QListWidget* lbxDeclarantes_ = nullptr;
    QLabel* lblStatusLista_ = nullptr;
    QLabel* stVersaoExcel_ = nullptr; // the spreadsheet program version bar
    QAction* acTempo_ = nullptr;      // the developer's scrambling item
    QMenu* pmDeclarantes_ = nullptr;
    QLabel* lblId_ = nullptr;
    std::vector<std::pair<BotaoManutencao, QToolButton*>> botoesBarra_;
    std::vector<CaixaCampo> caixas_;
    QComboBox* cbSegmento_ = nullptr;

    // Preparation.
    QLabel* lblPeriodo_ = nullptr;
    QPushButton* btnGerarMidia_ = nullptr;
    QCheckBox* cbPermitirSemMovimento_ = nullptr;
    QPushButton* btnGerarExemplos_ = nullptr;
    QPushButton* btArquivoSelecionado_ = nullptr;
    GradeDados* gradeDados_ = nullptr;
    QLineEdit* edtPesquisa_ = nullptr;
    QButtonGroup* rgTipoDados_ = nullptr;
    QLabel* lblDicaPreparacao_ = nullptr;
    PainelConferencia* painelConferencia_ = nullptr;
    PainelGraficos* painelGraficos_ = nullptr;

    // The grid pop-up menu.
    QMenu* pmGrade_ = nullptr;
    QAction* acFiltrar_ = nullptr;
    QAction* acDesfazerFiltro_ = nullptr;

    // Media.
    EstadoMidias midias_;
    QPushButton* btDescomprimir_ = nullptr;
    QGroupBox* gbFiltroIe_ = nullptr;
    QListWidget* ListaInscricoes_ = nullptr;
    QStringList inscricoesMostradas_;
    QPushButton* btExibirTodos_ = nullptr;
    QToolButton* sbErroTransmissao_ = nullptr;
    QPushButton* btEnviar_ = nullptr;
    QLabel* stLocalizacaoArquivosXML_ = nullptr;
    QGroupBox* gbStatusEnvios_ = nullptr;
    GradeMidias* GradeMidias_ = nullptr;
    TfVisualizador* visualizador_ = nullptr; // made at the first media opened, then reused
    QLabel* lblDicaMidias_ = nullptr;

    TfSelecionaArquivoFonte* dlgArquivoFonte_ = nullptr;
};

} // namespace brenvo::gui
