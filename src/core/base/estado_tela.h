#pragma once
// What the rules read from and write to the main window, as plain data. The desktop window mirrors
// this both ways and holds no rule; the command line and the tests drive it directly.
//
// The segment drop-down list of the declarant form is not here: it is Sistema::leiautes.Segmentos,
// the one list the catalogue loader fills and the declarant rules select in.

#include <QString>
#include <QStringList>

namespace brenvo {

// Pages of the main page control, in tab order.
enum class PaginaPrincipal { Declarantes = 0, Preparacao = 1, Midias = 2 };

// Tabs of the declarant page control.
enum class AbaDeclarantes { Lista = 0, Cadastro = 1 };

struct EstadoTela {
    // Main page control.
    PaginaPrincipal pagina = PaginaPrincipal::Declarantes;
    bool paginasVisiveis = false; // the whole page control; shown by the first activation
    bool abaPreparacaoVisivel = true;
    bool abaMidiasVisivel = true;
    bool janelaHabilitada = true;
    // Set by the close query: from then on the per-message refresh does nothing.
    bool fechando = false;

    // "Internet:" box: the last network check, its text and the developer's HTTP button.
    bool redeDisponivel = false;
    QString textoRede;
    bool botaoHttpVisivel = false;
    // The announcement button beside the profile panel: shown when there is an announcement.
    bool comunicadoDisponivel = false;
    // The announcement window: the texts collected by the version check, how many are in force, and a
    // request to show it that the desktop honours and clears.
    QString textoComunicado;
    int comunicadosAtivos = 0;
    bool exibirComunicado = false;
    bool versaoVerificada = false; // the version check runs once per start

    // Declarant page control.
    AbaDeclarantes abaDeclarantes = AbaDeclarantes::Lista;
    bool abaCadastroVisivel = true;
    // The developer's (second) item of the list's pop-up menu.
    bool itemDesenvolvedorListaVisivel = false;

    // The bar under "Parâmetro operacional:" with the spreadsheet program version of the chosen format.
    QString versaoExcel;

    // Declarant list box and the lines around it.
    QStringList linhasDeclarantes;
    int indiceDeclarante = -1; // -1: no line selected
    bool listaDeclarantesHabilitada = true;
    QString dicaListaDeclarantes;   // the list's hint
    QString statusListaDeclarantes; // the status line under the list

    // Selected-declarant caption bar (visible only while it has text) and the profile panel.
    QString captionDeclaranteSelecionado;
    QString painelPerfil;
    bool painelPerfilVisivel = true;

    // "Parâmetro operacional:".
    int indiceModo = 0;
    bool seletorModoHabilitado = false;

    // "Preparação".
    QString stPeriodo;                   // the period title, written by the period computation
    bool cbPermitirSemMovimento = false; // "Confirmar período sem movimentação para 1 ou mais produtores"
    QString arquivoSelecionado;          // "Arquivo selecionado - última importação:" (the file's name)
    int indiceVisualizacao = 0;          // 0 producers, 1 receipts, 2 invoices
    QString textoPesquisa;               // "Pesquisar uma IE (ESC para cancelar filtro):"
    QString dicaPreparacao;              // the hint line under the grid
    bool botaoGerarExemplosVisivel = false; // "Gerar Tabelas-Exemplo": developer workstation only

    // The grid pop-up menu, one for the data grid and the media grid, and the grids' colour: silver
    // while a filter set from the menu is on, the window colour otherwise.
    bool itemFiltrarHabilitado = true;
    bool itemDesfazerFiltroHabilitado = false;
    bool gradeDadosPrateada = false;
    bool gradeMidiasPrateada = false;

    // Media page and media viewer.
    bool botaoEnviarMidiasHabilitado = false;
    bool botaoExibirTodosHabilitado = false;
    bool botaoErroTransmissaoVisivel = false; // the transmitter's log holds today's date
    QStringList ListaInscricoes;              // "Filtro por IE Declarante:", sorted
    int indiceInscricao = -1;                 // -1: no item selected
    QString stLocalizacaoArquivosXML;
    bool gruposMidiasVisiveis = false; // the filter and status groups and the hint under them
    bool botaoDescomprimirVisivel = false;
    int camposEstruturais = 0; // the viewer's column-title style ("CamposEstruturais")

    bool TemLinhaDeclaranteSelecionada() const {
        return indiceDeclarante >= 0 && indiceDeclarante < linhasDeclarantes.size();
    }
    QString LinhaDeclaranteSelecionada() const {
        return TemLinhaDeclaranteSelecionada() ? linhasDeclarantes[indiceDeclarante] : QString();
    }
};

} // namespace brenvo
