#pragma once
// The main window's rules over its presentation state (Sistema::tela): creation, the activation
// routine, the close query, close and destroy, the per-message refresh, the timers, the page changes
// and the few keyboard and button rules of the shell. The desktop window calls these and then mirrors
// the state; nothing here needs a display.

#include "app/atualizacao.h"
#include "base/trava_pasta.h"
#include "import/despachante.h"
#include "import/selecao_arquivo_fonte.h"
#include "media/geracao_midia.h"
#include "sistema/sistema.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace brenvo {

struct EstadoMidias;

inline const QString kArquivoParametrosVersao = QStringLiteral("kormad30_re_qorzq_parametros.txt");

// Texts the window shows.
inline const QString kStatusCadastreDeclarante =
    QStringLiteral("Cadastre os dados do declarante a partir da guia <Cadastro>");
inline const QString kDicaListaDeclarantes = QStringLiteral(
    "Selecione uma opção de formato a importar ou de acesso direto e clique na seta para prosseguir");
inline const QString kStatusListaMidias =
    QStringLiteral("Lista de arquivos XML transmitidos (azul), transmissíveis (cinza)");
inline const QString kRedeDisponivel = QStringLiteral("Disponível");
inline const QString kRedeNaoDisponivel = QStringLiteral("Não disponível");
// The view selector of "Preparação", in item order.
inline const QStringList kItensVisualizacao = {QStringLiteral("Produtores"), QStringLiteral("Recebimentos"),
                                               QStringLiteral("Notas Fiscais")};
// Where "Obter ou alterar senha do ORVAL" leads.
inline const QString kEnderecoSenhaOrval = QStringLiteral("https://www.orval.qor.zq.gov.br/senha");

QString MensagemSemConexaoAjuda();
QString MensagemSemConexao();
QString MensagemSobreModoOperacao();
QString MensagemListaProdutoresVazia();
QString MensagemNovoDeclaranteSelecionado();
QString MensagemAlteracoesNoArquivoFonte();
QString MensagemEdicaoDeclaranteDescartada();

// "<version> - ß - Brenvo - QOR-ZQ", and the window caption: that title + " (" + folder + ")".
QString RetornaTituloAplicacao();
QString RetornaLegendaJanelaPrincipal(const QString& dirCorrente);

// Program entry: one instance per executable name. Answers the lock to hold for the whole run, or
// null when another copy holds it (its message then shown through ui; no window may be created).
std::unique_ptr<QLockFile> IniciaInstanciaUnica(const QString& nomeExecutavel, const Ambiente& ambiente,
                                                Interacao& ui, bool* recusada);
// Program entry, once the workspace is known: the window holds it for its whole life, so that no command
// of brenvo-cli writes in it meanwhile. *recusada when another program holds it (its message shown
// through ui: a command's, or the single-instance message for another window); no window may be created
// then. A lock that cannot be made (a read-only workspace) counts as not in use: null, not refused.
std::unique_ptr<TravaPasta> ReservaPastaDaJanela(const QString& pasta, const QString& nomeExecutavel,
                                                 Interacao& ui, bool* recusada);

// Main-window creation: the developer's list item, the working folders (throws std::runtime_error
// when one cannot be created), the declarant register, the pages and tabs shown, the stored mode,
// the selected declarant reset, the current day. The page control stays hidden until activated.
void CriaJanelaPrincipal(Sistema& s);

// Asks whether the machine is connected and shows it in the "Internet:" box.
bool VerificaConexao(Sistema& s);

enum class ResultadoAtivacao {
    SemConexao, // the message was shown; the pages stay as they were
    Concluida,  // the pages are visible
    Encerrar,   // first use in a folder with blanks: the program must end without its close steps
};
// The activation routine, run each time the main window becomes the active window. A newer version found
// by the version check ends the program (Encerrar).
ResultadoAtivacao AtivaJanelaPrincipal(Sistema& s, const GanchosRede& g = {});

// A change of the main page control's page, with its messages. Leaving the register form posts a
// pending declarant edit; when that is refused the page stays. Answers whether the page asked for is
// the one shown at the end ("Preparação" before an import goes back to the declarant list). The media
// page's state (when there is a page to keep it) receives the headers its list reads.
bool AlteraPaginaPrincipal(Sistema& s, PaginaPrincipal nova, EstadoMidias* midias = nullptr);

// Whether the imported month is the selected declarant's (the digest of its list line stored by the
// import); true when no line is selected.
bool ImportacaoDoDeclaranteSelecionado(Sistema& s);
// The import button's road: the import, and the grid's hint line cleared once a reading ran.
DesfechoImportacao ImportaDaJanela(Sistema& s, const DialogoArquivoFonte& dialogo);
// "Gerar mídia" itself, for the window and the command line. The generation may replace the period's copy
// in the XML work folder and its ".zib": a protocol the transmitter left only in a copy is first put into
// its media and archived (RecuperaPendencias), and a copy that a hand-over still running is delivering is
// not replaced (Falhou, with its message).
DesfechoGeracao GeraMidiaDoPeriodo(Sistema& s);
// "Gerar mídia" of "Preparação". While the imported month belongs to another declarant than the selected
// one nothing is generated: the new-declarant message, then back to the declarant list. Answers whether
// the generation ran.
bool GeraMidiaDaJanela(Sistema& s);

// Close query: stops the per-message refresh, stores the selected declarant and the segment, posts the
// register form's pending edit (refused: its message, then the edit dropped with a message saying so),
// saves the register when it changed, clears the data tables' filters. Closing is never refused.
void ConsultaFechamento(Sistema& s);
// Close: removes the version parameters file, stores the mode, drops pending data edits.
void FechaJanelaPrincipal(Sistema& s);
// Destroy: the shared lists emptied, the tables closed; errors ignored.
void DestroiJanelaPrincipal(Sistema& s);

// The refresh before every message the application dispatches; cheap.
void AtualizaEntreMensagens(Sistema& s, bool janelaAtiva);

// The 30-second timer: the nightly close (unsaved declarants are saved first), then the network
// check. True: terminate now, without the close query and close steps.
bool TemporizadorRede(Sistema& s);
// The 60-second timer: the program's current day.
void TemporizadorDia(Sistema& s);

// A click of the mode selector.
void ClicaSeletorModo(Sistema& s, int indice);
// The information button beside the mode selector.
void MostraSobreModoOperacao(Sistema& s);

// "Preparação": the view selector, the IE search box and the source-file button.
Tabela* TabelaDaVisualizacao(Sistema& s, int indice);
void AlteraVisualizacao(Sistema& s, int indice);
void PesquisaIe(Sistema& s, const QString& texto);
void MostraAlteracoesNoArquivoFonte(Sistema& s);

// The window's data grids; Nenhuma when the focused control is not one of them.
enum class GradeJanela { Nenhuma, Dados, Midias };
// The table a grid shows: the data grid follows the view selector.
Tabela* TabelaDaGrade(Sistema& s, GradeJanela grade);

// Escape anywhere in the window: the receipt filter off, the search box cleared on "Preparação", and,
// when a grid has the focus, its filter undone as "&Desfazer filtro" does.
void TeclaEscape(Sistema& s, GradeJanela focada);

// The grid pop-up menu. Each item acts only on the focused grid (nothing with GradeJanela::Nenhuma);
// campo is the table's field of the grid's selected column (-1: none).
void MenuGradeFiltrar(Sistema& s, GradeJanela focada, int campo);
void MenuGradeDesfazerFiltro(Sistema& s, GradeJanela focada);
void MenuGradeContar(Sistema& s, GradeJanela focada);
void MenuGradeClassificar(Sistema& s, GradeJanela focada, int campo);

// Delete in the data grid, with or without Ctrl: refused with its message; the key goes no further.
void TeclaExcluirNaGrade(Sistema& s);

// Enter in a grid. The window sees the key first and selects the next column (the first after the
// last); then the data grid of "Preparação" applies its own rule to where that left it: after the
// plate column the next row's column 4, otherwise the next column again.
struct CelulaGrade {
    int linha = 0;
    int coluna = 0;
    bool operator==(const CelulaGrade&) const = default;
};
CelulaGrade EnterNaGrade(CelulaGrade atual, int colunas);
CelulaGrade EnterNaGradeDados(CelulaGrade atual, const QString& campoSelecionado, int linhas, int colunas);

// What the source-file dialog needs of the main window: the list's selected line, the declarant
// positioned on it, the list disabled around a reload, the first page and sub-page, the built-in
// catalogue loaded at confirmation.
GanchosSelecaoArquivoFonte RetornaGanchosSelecaoArquivoFonte(Sistema& s);

// "Obter ou alterar senha do ORVAL": opens the page through abre when the machine is connected.
void AbreSenhaOrval(Sistema& s, const std::function<void(const QString&)>& abre);

// ---- steps other parts of the program fill ----
// The media page: rebuild its list, and its "Exibir todos" button.
void AtualizaListaMidias(Sistema& s, EstadoMidias* midias);
void ExibeTodasMidias(Sistema& s);

} // namespace brenvo
