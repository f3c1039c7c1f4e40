/*
 * Implements the main window's behaviour as plain functions over the shared Sistema. They write
 * presentation flags into s.tela, which the desktop shell then mirrors, and report through s.ui.
 * The expected order is: the process locks (IniciaInstanciaUnica, ReservaPastaDaJanela), then
 * CriaJanelaPrincipal, then AtivaJanelaPrincipal on each activation, and finally
 * ConsultaFechamento, FechaJanelaPrincipal and DestroiJanelaPrincipal. Grid menus and keys reach
 * one of the s.dados tables through TabelaDaGrade, and the table's failures are caught and shown.
 * Page changes and media generation are both gated by ImportacaoDoDeclaranteSelecionado, which
 * compares a digest of the selected list line with the one the import stored.
 */
#include "app/janela_principal.h"

#include "transmission/lista_midias.h"

#include "app/inicializacao.h"
#include "base/versao.h"
#include "data/ferramentas_grade.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "import/despachante.h"
#include "layout/carga_leiautes.h"
#include "media/geracao_midia.h"
#include "transmission/protocolos_pendentes.h"
#include "util/arquivos.h"
#include "util/digestos.h"
#include "util/texto.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace brenvo {

namespace {

// The existence check comes first, and the result of remove is ignored, so a file that cannot be
// removed stays without any message.
void ApagaSeExiste(const QString& caminho) {
    if (QFile::exists(caminho)) QFile::remove(caminho);
}

// The window's own lookups of the machine; a failing one answers "no".
bool ContaDesenvolvedor(const Sistema& s) {
    return EhContaDesenvolvedor(s, UserName());
}

bool EstacaoDesenvolvimento(const Sistema& s) {
    try {
        return EhEstacaoDesenvolvimento(s, DominioRede(), IP_Local());
    } catch (const std::exception&) {
        return false;
    }
}

// Posts the register form's pending edit; false when the post was refused (its message shown).
bool GravaEdicaoPendenteDeclarante(Sistema& s) {
    Tabela& t = s.dados->cdsDeclarantes;
    // With no edit in progress there is nothing to post, which counts as success.
    if (!t.EmEdicao()) return true;
    try {
        t.Grava();
        return true;
    } catch (const Abort&) {
    } catch (const ErroTabela& e) {
        s.ui.Mensagem(e.Mensagem());
    }
    return false;
}

void DesligaFiltro(Tabela& t) {
    // This is used on close and Escape paths, where a failing table must not stop the steps that
    // follow it.
    try {
        t.DefineFiltrada(false);
    } catch (const std::exception&) {
    }
}

void CancelaEdicao(Tabela& t) {
    try {
        if (t.EmEdicao()) t.Cancela();
    } catch (const std::exception&) {
    }
}

} // namespace

QString MensagemSemConexaoAjuda() {
    return QStringLiteral(
        "Sem conexão com a internet no momento!\n\nO arquivo de ajuda não pode ser visualizado!");
}

QString MensagemSemConexao() {
    return QStringLiteral("Sem conexão com a internet no momento!");
}

QString MensagemSobreModoOperacao() {
    return QStringLiteral(
        "Os modos de operação \"Homologação\" e \"Produção\" objetivam permitir ao usuário conhecer e "
        "familiarizar previamente com as funcionalidades da aplicação, assumindo-se aqui a prévia leitura do "
        "Manual acessível na barra de opções acima.\n\nA diferença básica é que no modo \"Homologação\" não "
        "é "
        "permitido efetivar a transmissão do arquivo à QOR, ao contrário do modo \"Produção\".\n\nOs dados "
        "gerados em modo \"Homologação\" podem ser aproveitados no modo \"Produção\" mediante a simples "
        "renomeação do arquivo por substituição da expressão \"_H_\" por \"_P_\" assumindo-se aqui a prévia "
        "análise dos dados dando-os como corretos e preparados para transmissão na condição de Produção. "
        "Caso "
        "contrário é necessário um novo arquivo-fonte gerado diretamente nas condições que atendam a "
        "modalidade de \"Produção\"");
}

QString MensagemListaProdutoresVazia() {
    return QStringLiteral(
        "Lista de produtores vazia!\n\nArquivo-fonte ainda não importado ou inconsistências detectadas na "
        "importação!\n\nClique OK para retornar à aba <Declarantes-Lista> e importar os dados do "
        "arquivo-fonte.\n\nConsultar o manual para mais orientações.");
}

QString MensagemNovoDeclaranteSelecionado() {
    return QStringLiteral(
        "Novo Declarantes selecionado na aba <Declarantes-Lista> requer atualização da importação do "
        "arquivo-fonte pertinente a esse novo item selecionado!\n\nClique OK para voltar à aba "
        "<Declarantes-Lista> para selecionar e importar os dados.\n\nConsultar o manual para mais "
        "orientações.");
}

QString MensagemEdicaoDeclaranteDescartada() {
    return QStringLiteral("A alteração em andamento dos dados do declarante foi recusada e não foi gravada.");
}

QString MensagemAlteracoesNoArquivoFonte() {
    return QStringLiteral("Alterações, quando necessárias, devem ser realizadas diretamente no arquivo-fonte "
                          "com posterior reimportação.");
}

QString RetornaTituloAplicacao() {
    return VersaoAtual() + QStringLiteral(" - ß - Brenvo - QOR-ZQ");
}

QString RetornaLegendaJanelaPrincipal(const QString& dirCorrente) {
    return RetornaTituloAplicacao() + QStringLiteral(" (") + QDir::toNativeSeparators(dirCorrente) +
           QStringLiteral(")");
}

// The lock from TravaInstanciaUnica is returned as it is. recusada is optional and written only
// when given, so without it the shown message is the only sign of a refusal.
std::unique_ptr<QLockFile> IniciaInstanciaUnica(const QString& nomeExecutavel, const Ambiente& ambiente,
                                                Interacao& ui, bool* recusada) {
    const QString nome = QFileInfo(nomeExecutavel).fileName();
    bool outra = false;
    auto trava = TravaInstanciaUnica(nome, ambiente, &outra);
    if (recusada) *recusada = outra;
    if (outra) ui.Mensagem(MensagemInstanciaExistente(nome));
    return trava;
}

std::unique_ptr<TravaPasta> ReservaPastaDaJanela(const QString& pasta, const QString& nomeExecutavel,
                                                 Interacao& ui, bool* recusada) {
    ReservaPasta r = ReservaPastaTrabalho(pasta, DonoPasta::Janela);
    // Only the two in-use states count as refused. Any other state, including a lock that could
    // not be made, leaves *recusada false and shows nothing.
    const bool emUso = r.situacao == ReservaPasta::Situacao::EmUsoPelaJanela ||
                       r.situacao == ReservaPasta::Situacao::EmUsoPorComando;
    if (recusada) *recusada = emUso;
    if (r.situacao == ReservaPasta::Situacao::EmUsoPelaJanela)
        ui.Mensagem(MensagemInstanciaExistente(QFileInfo(nomeExecutavel).fileName()));
    else if (r.situacao == ReservaPasta::Situacao::EmUsoPorComando)
        ui.Mensagem(MensagemPastaRecusadaAJanela(pasta));
    // Moving the lock out hands its lifetime to the caller, who must keep it for as long as the
    // window exists.
    return std::move(r.trava);
}

void CriaJanelaPrincipal(Sistema& s) {
    EstadoTela& e = s.tela;
    e.itemDesenvolvedorListaVisivel = ContaDesenvolvedor(s);
    // Folders are created before the register backup is recovered. A folder that cannot be created
    // throws here, before any page state below is set.
    CriaDiretorios(s);
    RecuperaBackupDeclarante(s);

    // The pages stay hidden until AtivaJanelaPrincipal reaches its last steps.
    e.paginasVisiveis = false;
    e.abaPreparacaoVisivel = true;
    e.abaMidiasVisivel = true;
    e.pagina = PaginaPrincipal::Declarantes;
    e.abaDeclarantes = AbaDeclarantes::Lista;

    CarregaModoOperacional(s);
    // The selector starts from the stored mode. ClicaSeletorModo and AtualizaEntreMensagens keep
    // the two in step afterwards.
    e.indiceModo = s.ModoOperacional;

    // No declarant is selected yet. Quantidade takes the register's record count, and activation
    // reads zero as first use.
    s.Declarante.ID = 0;
    s.Declarante.QuantidadeOperacoes = 0;
    s.Declarante.Quantidade = s.dados->cdsDeclarantes.QuantidadeRegistros();
    AtualizaModoOperacional(s);
}

bool VerificaConexao(Sistema& s) {
    // Both the flag and the box text are written, so every caller (activation, the network timer,
    // the password page) refreshes the indicator.
    const bool ok = ConexaoInterNetOk(s.ambiente);
    s.tela.redeDisponivel = ok;
    s.tela.textoRede = ok ? kRedeDisponivel : kRedeNaoDisponivel;
    return ok;
}

ResultadoAtivacao AtivaJanelaPrincipal(Sistema& s, const GanchosRede& g) {
    EstadoTela& e = s.tela;
    bool conectado = true;
    try {
        conectado = VerificaConexao(s);
    } catch (const std::exception&) {
        // A check that fails says nothing about the network: go on as connected.
    }
    // Without a connection nothing else runs: the pages keep their visibility and the hint line is
    // kept.
    if (!conectado) {
        s.ui.Mensagem(MensagemSemConexaoAjuda());
        return ResultadoAtivacao::SemConexao;
    }
    e.dicaPreparacao.clear();

    // encerrar is set only in the first-use-with-blanks case. The steps after the try still run
    // before the caller ends the program.
    bool encerrar = false;
    try {
        // Layout files are removed on every activation, so none from an earlier run is still there
        // afterwards.
        ApagaSeExiste(s.DirCorrente + ArquivoLeiautesXml);
        ApagaSeExiste(s.DirCorrente + ArquivoLeiautesZib);
        s.DeclaranteConfirmado = false;
        try {
            // A failed read keeps the previous value and only shows the configuration message;
            // activation goes on.
            e.camposEstruturais =
                s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("CamposEstruturais"), 0);
        } catch (const std::exception&) {
            s.ui.Mensagem(MensagemErroConfig(QStringLiteral("19")));
        }
        e.botaoHttpVisivel = ContaDesenvolvedor(s);
        s.slErros.clear();
        s.slEmpresasJaCadastradas.clear();
        e.listaDeclarantesHabilitada = false;
        e.botaoDescomprimirVisivel = EhGrupoDesenvolvedores(s, UserName());
        // conectado is always true at this point. Encerrar from the version check returns at once,
        // skipping every step below, including making the pages visible.
        if (conectado && AtualizaVersaoAplicativo(s, kArquivoParametrosVersao, g) == DesfechoVersao::Encerrar)
            return ResultadoAtivacao::Encerrar;
        s.ConsiderarProcedimentoDados = false;
        GeraListaDeclarantes(s);

        // With records, the status depends on whether GeraListaDeclarantes produced lines. With
        // zero records, a folder without blanks opens the register tab, while one with blanks
        // shows its message and ends the program.
        if (s.Declarante.Quantidade != 0) {
            e.statusListaDeclarantes =
                e.linhasDeclarantes.isEmpty() ? kStatusCadastreDeclarante : kDicaListaDeclarantes;
        } else {
            e.statusListaDeclarantes = kStatusCadastreDeclarante;
            if (!CaminhoInstalacaoComEspaco(s.DirCorrente)) {
                s.ui.Mensagem(MensagemPrimeiroUso());
                e.abaDeclarantes = AbaDeclarantes::Cadastro;
            } else {
                s.ui.Mensagem(MensagemCaminhoComEspaco(QDir::toNativeSeparators(s.DirCorrente)));
                encerrar = true;
            }
        }
    } catch (const std::exception&) {
        // The steps below make the window usable whatever happened above.
    }

    // This runs whatever happened in the try above, so a segment is always selected when the pages
    // appear.
    s.leiautes.Segmentos.GaranteSelecaoPadrao();
    e.seletorModoHabilitado =
        SeletorModoHabilitado(s.Parametros.Hoje.date(), EhRedeFabricante(DominioRede()));
    // All three procedure flags are cleared again, including the one cleared inside the try,
    // because that try may have been left early.
    s.ConsiderarProcedimentoProdutores = false;
    s.ConsiderarProcedimentoNotas = false;
    s.ConsiderarProcedimentoDados = false;
    e.listaDeclarantesHabilitada = true;
    e.botaoGerarExemplosVisivel = EstacaoDesenvolvimento(s);
    s.ui.Status(QStringLiteral("Concluído"));
    e.paginasVisiveis = true;

    // The announcement shows at most once a day, by the clock's date. For example, a stored date
    // from yesterday is replaced by today and the announcement shows; a second activation today
    // finds an equal date and skips it.
    const QDate hoje = s.Agora().date();
    if (s.CONFIG.LeData(kSecaoParametros, QStringLiteral("DataComunicado")) != hoje) {
        try {
            s.CONFIG.GravaData(kSecaoParametros, QStringLiteral("DataComunicado"), hoje);
        } catch (const std::exception&) {
            // Only the once-a-day rule is lost: the announcement may show again.
        }
        ExibeComunicado(s);
    }
    return encerrar ? ResultadoAtivacao::Encerrar : ResultadoAtivacao::Concluida;
}

bool ImportacaoDoDeclaranteSelecionado(Sistema& s) {
    const EstadoTela& e = s.tela;
    // With no line selected there is nothing to compare, so the answer is true.
    if (!e.TemLinhaDeclaranteSelecionada()) return true;
    // The trimmed line is hashed exactly as the import stored it. Selecting another line, or any
    // change to the same line's text, gives a different digest and false.
    const QString digesto = GeraMD5Texto(TrimDelphi(e.LinhaDeclaranteSelecionada()));
    return digesto == s.CONFIG.LeTexto(kSecaoParametros, QStringLiteral("ImportacaoAtual"));
}

namespace {

// The message's OK leads where it says: the declarant list, to select and import.
void VoltaParaListaNovoDeclarante(Sistema& s) {
    EstadoTela& e = s.tela;
    s.ui.Mensagem(MensagemNovoDeclaranteSelecionado());
    e.pagina = PaginaPrincipal::Declarantes;
    e.abaDeclarantes = AbaDeclarantes::Lista;
    e.painelPerfilVisivel = true;
    // Going back clears the confirmation, so the declarant must be confirmed again before
    // continuing.
    s.DeclaranteConfirmado = false;
    MostraAbaListaDeclarantes(s);
}

} // namespace

DesfechoImportacao ImportaDaJanela(Sistema& s, const DialogoArquivoFonte& dialogo) {
    const DesfechoImportacao r = ImportaArquivoFonte(s, dialogo);
    // The hint line spoke of the tables as they were; a new reading replaced or emptied them.
    if (r != DesfechoImportacao::NaoIniciada && r != DesfechoImportacao::Cancelada)
        s.tela.dicaPreparacao.clear();
    return r;
}

DesfechoGeracao GeraMidiaDoPeriodo(Sistema& s) {
    // Pending protocols are recovered first. Their warning is shown, but it does not stop the
    // generation.
    const Pendencias p = RecuperaPendencias(s);
    if (!p.aviso.isEmpty()) s.ui.Mensagem(p.aviso);
    // The media are compared by file name alone, ignoring case. For example, a hand-over listing
    // "ABC.XML" blocks generation into ".../abc.xml".
    if (p.emAndamento &&
        p.emAndamento->midias.contains(QFileInfo(s.Parametros.Arquivo_Xml).fileName(), Qt::CaseInsensitive)) {
        s.ui.Mensagem(MensagemEntregaEmAndamento(*p.emAndamento));
        return DesfechoGeracao::Falhou;
    }
    return GeraMidia(s);
}

bool GeraMidiaDaJanela(Sistema& s) {
    if (!ImportacaoDoDeclaranteSelecionado(s)) {
        VoltaParaListaNovoDeclarante(s);
        return false;
    }
    // The generation's outcome is discarded: true means only that the generation ran, not that it
    // succeeded.
    GeraMidiaDoPeriodo(s);
    return true;
}

bool AlteraPaginaPrincipal(Sistema& s, PaginaPrincipal nova, EstadoMidias* midias) {
    EstadoTela& e = s.tela;
    // Asking for the page already shown does nothing and succeeds.
    if (nova == e.pagina) return true;
    // Leaving the register form posts what was typed; a refused post keeps the form open.
    if (e.pagina == PaginaPrincipal::Declarantes && e.abaDeclarantes == AbaDeclarantes::Cadastro &&
        !GravaEdicaoPendenteDeclarante(s))
        return false;

    s.ui.Status(QStringLiteral("Aguarde..."));
    // Both controls are reset on every real change; each page that needs them enables them again.
    e.cbPermitirSemMovimento = false;
    e.botaoEnviarMidiasHabilitado = false;
    // The profile panel is hidden only on the media page.
    e.painelPerfilVisivel = nova != PaginaPrincipal::Midias;
    e.pagina = nova;

    // The checks run in order. The declarant page is handled first. Then Preparação with an empty
    // producer table is sent back. Otherwise a selected line must match the import, or the window
    // returns to the list. The media list is rebuilt only on the media page.
    if (nova == PaginaPrincipal::Declarantes) {
        s.DeclaranteConfirmado = false;
        // The list tab shown again rebuilds the list.
        if (e.abaDeclarantes == AbaDeclarantes::Lista) MostraAbaListaDeclarantes(s);
    } else if (nova == PaginaPrincipal::Preparacao && s.dados->cdsProdutores.Vazia()) {
        s.ui.Mensagem(MensagemListaProdutoresVazia());
        // The page is set back here, so the final comparison answers false.
        e.pagina = PaginaPrincipal::Declarantes;
        e.painelPerfilVisivel = true;
        MostraAbaListaDeclarantes(s);
    } else if (e.TemLinhaDeclaranteSelecionada()) {
        if (!ImportacaoDoDeclaranteSelecionado(s))
            VoltaParaListaNovoDeclarante(s);
        else if (nova == PaginaPrincipal::Midias)
            AtualizaListaMidias(s, midias);
    } else if (nova == PaginaPrincipal::Midias) {
        AtualizaListaMidias(s, midias);
    }

    // This runs on every real page change, not only for the media page.
    ExibeTodasMidias(s);
    s.ui.Status(e.pagina == PaginaPrincipal::Midias ? kStatusListaMidias : QString());
    // The answer is true only when no branch redirected. For example, Preparação with no producers
    // ends on Declarantes and answers false.
    return e.pagina == nova;
}

void ConsultaFechamento(Sistema& s) {
    // From now on AtualizaEntreMensagens leaves the mode, the tabs and the panel alone.
    s.tela.fechando = true;
    const QString cnpj = s.Declarante.CD_CNPJ;
    GravaConfigProtegido(s, QStringLiteral("11"),
                         [&] { s.CONFIG.GravaTexto(kSecaoParametros, QStringLiteral("Selecionada"), cnpj); });
    // What is typed in the register form is kept: posted before the save, or, refused, said dropped.
    if (!GravaEdicaoPendenteDeclarante(s)) {
        // The cancel takes the register out of edit state before its change count is read and
        // saved below.
        CancelaEdicao(s.dados->cdsDeclarantes);
        s.ui.Mensagem(MensagemEdicaoDeclaranteDescartada());
    }
    // The register is written only when it holds changes, which may include the edit just posted.
    if (s.dados->cdsDeclarantes.ContadorAlteracoes() > 0) GravaDeclarantesNoFechamento(s);
    DesligaFiltro(s.dados->cdsProdutores);
    DesligaFiltro(s.dados->cdsDados);
    DesligaFiltro(s.dados->cdsNotasFiscais);
    // The segment index is read before the write, and the lambda stores that value.
    const int segmento = s.leiautes.Segmentos.ItemIndex;
    GravaConfigProtegido(s, QStringLiteral("11.a"), [&] {
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("Segmento"), segmento);
    });
}

void FechaJanelaPrincipal(Sistema& s) {
    // The version parameters file does not outlive a close, just as the layout files do not
    // outlive an activation.
    ApagaSeExiste(s.DirCorrente + kArquivoParametrosVersao);
    // The selector's index becomes the mode before it is stored, so the last click wins.
    s.ModoOperacional = s.tela.indiceModo;
    GravaModoOperacional(s);
    // Pending edits of the data tables are dropped, not posted.
    CancelaEdicao(s.dados->cdsProdutores);
    CancelaEdicao(s.dados->cdsDados);
    CancelaEdicao(s.dados->cdsNotasFiscais);
}

void DestroiJanelaPrincipal(Sistema& s) {
    s.slErros.clear();
    s.slIeDados.clear();
    s.slEmpresasJaCadastradas.clear();
    // Each table is closed on its own, so a failure on one does not keep the others open.
    for (Tabela* t : {&s.dados->cdsDeclarantes, &s.dados->cdsDados, &s.dados->cdsArquivosTransmissiveis,
                      &s.dados->cdsHints}) {
        try {
            t->Fecha();
        } catch (const std::exception&) {
        }
    }
}

// This runs before every dispatched message, so it does only assignments and no lookups.
void AtualizaEntreMensagens(Sistema& s, bool janelaAtiva) {
    EstadoTela& e = s.tela;
    if (janelaAtiva && !e.fechando) {
        s.ModoOperacional = e.indiceModo;
        if (e.linhasDeclarantes.isEmpty()) e.statusListaDeclarantes = kStatusCadastreDeclarante;
        e.abaCadastroVisivel = true;
        if (e.pagina == PaginaPrincipal::Preparacao) e.painelPerfilVisivel = true;
    }
    // The list hint is reset on the declarant page even when the window is inactive or closing.
    if (e.pagina == PaginaPrincipal::Declarantes) e.dicaListaDeclarantes = kDicaListaDeclarantes;
}

bool TemporizadorRede(Sistema& s) {
    // The nightly close comes before the network check. When it triggers, the declarants are saved
    // and true tells the caller to end at once.
    if (VerificaFechamentoNoturno(s)) {
        // Nobody is there to answer a question: what was posted is kept, a pending edit is dropped.
        GravaDeclarantesAntesDoEncerramento(s);
        return true;
    }
    // A failing check leaves the indicator as it was.
    try {
        VerificaConexao(s);
    } catch (const std::exception&) {
    }
    return false;
}

void TemporizadorDia(Sistema& s) {
    AtualizaModoOperacional(s);
}

void ClicaSeletorModo(Sistema& s, int indice) {
    // Only the homologation and production indices are taken; any other index leaves the selector
    // and the mode unchanged.
    if (indice != moModoOperacionalHomologacao && indice != moModoOperacionalProducao) return;
    s.tela.indiceModo = indice;
    s.ModoOperacional = indice;
    AtualizaModoOperacional(s);
}

void MostraSobreModoOperacao(Sistema& s) {
    s.ui.Mensagem(MensagemSobreModoOperacao());
}

Tabela* TabelaDaVisualizacao(Sistema& s, int indice) {
    // The indices follow kItensVisualizacao: 0 is producers, 1 is receipts (cdsDados), 2 is
    // invoices, and anything else gives null.
    switch (indice) {
    case 0:
        return &s.dados->cdsProdutores;
    case 1:
        return &s.dados->cdsDados;
    case 2:
        return &s.dados->cdsNotasFiscais;
    default:
        return nullptr;
    }
}

void AlteraVisualizacao(Sistema& s, int indice) {
    // The range check against kItensVisualizacao drops negative or excess indices before anything
    // changes.
    if (indice < 0 || indice >= kItensVisualizacao.size()) return;
    s.tela.indiceVisualizacao = indice;
    // Freezes nest, so each table is resumed until none remain. A table frozen twice needs two
    // resumes.
    for (Tabela* t : {&s.dados->cdsProdutores, &s.dados->cdsDados, &s.dados->cdsNotasFiscais})
        while (t->AtualizacoesCongeladas())
            t->RetomaAtualizacoes();
    // For example, index 2 gives "Grade de dados de Notas Fiscais".
    s.tela.dicaPreparacao = QStringLiteral("Grade de dados de ") + kItensVisualizacao[indice];
}

void PesquisaIe(Sistema& s, const QString& texto) {
    s.tela.textoPesquisa = texto;
    // The search is a substring match on cdsDados only. For example, "12" gives CD_PRODUTOR_IE
    // LIKE '%12%', and a quote is doubled, so O'B becomes '%O''B%'.
    QString valor = QStringLiteral("%") + texto + QStringLiteral("%");
    valor.replace(QLatin1Char('\''), QStringLiteral("''"));
    Tabela& t = s.dados->cdsDados;
    try {
        // The filter text is set before filtering is switched on, so the table never filters by a
        // stale text.
        t.DefineFiltro(QStringLiteral("CD_PRODUTOR_IE LIKE '") + valor + QLatin1Char('\''));
        t.DefineFiltrada(true);
    } catch (const std::exception&) {
        // A table without that field (nothing imported yet) keeps its filter.
    }
}

void MostraAlteracoesNoArquivoFonte(Sistema& s) {
    s.ui.Mensagem(MensagemAlteracoesNoArquivoFonte());
}

Tabela* TabelaDaGrade(Sistema& s, GradeJanela grade) {
    switch (grade) {
    case GradeJanela::Dados:
        // The data grid resolves through the current view index, so one grid maps to different
        // tables as the selector changes.
        return TabelaDaVisualizacao(s, s.tela.indiceVisualizacao);
    case GradeJanela::Midias:
        return &s.dados->cdsArquivosTransmissiveis;
    case GradeJanela::Nenhuma:
        break;
    }
    return nullptr;
}

namespace {

void PintaGrade(Sistema& s, GradeJanela grade, bool prateada) {
    // Only the grey flag of the named grid changes; Nenhuma changes nothing.
    if (grade == GradeJanela::Dados) s.tela.gradeDadosPrateada = prateada;
    if (grade == GradeJanela::Midias) s.tela.gradeMidiasPrateada = prateada;
}

// The grid tools raise the table's own failures (a filter the engine cannot take, a field that is not
// there); the menu shows them and the window goes on.
template <class F> void ExecutaNaGrade(Sistema& s, F&& f) {
    // Abort passes silently, table errors show their own message, and other standard exceptions
    // show what(). Anything else still propagates.
    try {
        f();
    } catch (const Abort&) {
    } catch (const ErroTabela& e) {
        s.ui.Mensagem(e.Mensagem());
    } catch (const std::exception& e) {
        s.ui.Mensagem(QString::fromUtf8(e.what()));
    }
}

} // namespace

void MenuGradeFiltrar(Sistema& s, GradeJanela focada, int campo) {
    if (focada == GradeJanela::Nenhuma) return;
    Tabela* t = TabelaDaGrade(s, focada);
    // The filter is read only from an open, filtered table. Otherwise it is empty, which below
    // means no filter.
    const auto filtro = [t] { return t && t->Aberta() && t->Filtrada() ? t->Filtro() : QString(); };
    const QString antes = filtro();
    ExecutaNaGrade(s, [&] {
        // A grid always has a selected column; without one the cell is taken as empty.
        if (t && t->Aberta() && !t->Vazia() && (campo < 0 || campo >= t->QuantidadeCampos()))
            s.ui.Mensagem(QStringLiteral("Filtro não aplicável! sem valor no campo"));
        else
            Filtrar(s.ui, t, campo < 0 ? 0 : campo);
    });
    // A value cancelled or refused leaves the grid as it was; only a filter put on turns it grey.
    const QString depois = filtro();
    // For example, no filter before and "A=1" after flips both items and greys the grid. An empty
    // or unchanged filter leaves everything as it was.
    if (depois.isEmpty() || depois == antes) return;
    s.tela.itemFiltrarHabilitado = false;
    s.tela.itemDesfazerFiltroHabilitado = true;
    PintaGrade(s, focada, true);
}

void MenuGradeDesfazerFiltro(Sistema& s, GradeJanela focada) {
    if (focada == GradeJanela::Nenhuma) return;
    // The items flip before the undo runs, so they flip even when DesfazerFiltro fails.
    s.tela.itemFiltrarHabilitado = true;
    s.tela.itemDesfazerFiltroHabilitado = false;
    ExecutaNaGrade(s, [&] { DesfazerFiltro(TabelaDaGrade(s, focada)); });
    PintaGrade(s, focada, false);
}

void MenuGradeContar(Sistema& s, GradeJanela focada) {
    if (focada == GradeJanela::Nenhuma) return;
    ExecutaNaGrade(s, [&] { ContarRegistros(s.ui, TabelaDaGrade(s, focada)); });
}

void MenuGradeClassificar(Sistema& s, GradeJanela focada, int campo) {
    if (focada == GradeJanela::Nenhuma) return;
    Tabela* t = TabelaDaGrade(s, focada);
    // A grid without a table, or a column outside the table's fields, is turned away before
    // Classificar is reached.
    if (!t) return;
    if (campo < 0 || campo >= t->QuantidadeCampos()) {
        s.ui.Mensagem(QStringLiteral("Classificação não aplicável a esta coluna!"));
        return;
    }
    ExecutaNaGrade(s, [&] { Classificar(s.ui, t, campo); });
}

void TeclaEscape(Sistema& s, GradeJanela focada) {
    // The receipt filter always comes off, whether or not a grid has the focus, so a PesquisaIe
    // search is dropped as well.
    DesligaFiltro(s.dados->cdsDados);
    if (s.tela.pagina == PaginaPrincipal::Preparacao) s.tela.textoPesquisa.clear();
    if (focada != GradeJanela::Nenhuma) MenuGradeDesfazerFiltro(s, focada);
}

void TeclaExcluirNaGrade(Sistema& s) {
    s.ui.Mensagem(QStringLiteral("Exclusão não permitida com esse recurso!"));
}

CelulaGrade EnterNaGrade(CelulaGrade atual, int colunas) {
    if (colunas <= 0) return atual;
    // The column wraps and the row never changes. For example, in a 5-column grid column 4 goes to
    // 0. Zero or fewer columns leave the cell as it is.
    atual.coluna = atual.coluna + 1 < colunas ? atual.coluna + 1 : 0;
    return atual;
}

CelulaGrade EnterNaGradeDados(CelulaGrade atual, const QString& campoSelecionado, int linhas, int colunas) {
    if (colunas <= 0) return atual;
    // For example, with 10 rows and 8 columns, CD_PLACA at row 2 goes to row 3, column 4, while on
    // the last row the row stays. Other fields get the plain next-column rule again.
    if (campoSelecionado == QLatin1String("CD_PLACA")) {
        // A grid narrower than five columns takes its last one.
        if (atual.linha + 1 < linhas) ++atual.linha;
        atual.coluna = std::min(4, colunas - 1);
        return atual;
    }
    return EnterNaGrade(atual, colunas);
}

GanchosSelecaoArquivoFonte RetornaGanchosSelecaoArquivoFonte(Sistema& s) {
    GanchosSelecaoArquivoFonte g;
    // Every hook captures s by reference, so the returned hooks must not outlive s.
    g.LinhaDeclaranteSelecionada = [&s] { return s.tela.LinhaDeclaranteSelecionada(); };
    g.LocalizaRegistroDeclarante = [&s] {
        try {
            LocalizaRegistroDeclarante(s);
        } catch (const std::exception&) {
            // The banner then shows the declarant selected before.
        }
    };
    g.HabilitaListaDeclarantes = [&s](bool sim) { s.tela.listaDeclarantesHabilitada = sim; };
    g.MostraPrimeiraPagina = [&s] {
        s.tela.pagina = PaginaPrincipal::Declarantes;
        s.tela.abaDeclarantes = AbaDeclarantes::Lista;
    };
    g.CarregaLeiautes = [&s] { return CarregaLeiautes(s); };
    return g;
}

void AbreSenhaOrval(Sistema& s, const std::function<void(const QString&)>& abre) {
    // The status is cleared after either branch, so the waiting text lasts only through the check
    // and the open.
    s.ui.Status(QStringLiteral("Carregando página. Aguarde..."));
    if (VerificaConexao(s))
        abre(kEnderecoSenhaOrval);
    else
        s.ui.Mensagem(MensagemSemConexao());
    s.ui.Status(QString());
}

// Filled by the media page.
void AtualizaListaMidias(Sistema& s, EstadoMidias* midias) {
    // Without a page nobody reads the headers again.
    EstadoMidias semPagina;
    // A null midias still runs the decompression, into a local state that is thrown away on
    // return.
    DescompactaArquivosZib(s, midias ? *midias : semPagina);
}

void ExibeTodasMidias(Sistema& s) {
    ExibirTodos(s);
}

} // namespace brenvo
