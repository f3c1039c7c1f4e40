/*
 * Keeps the state of the source-file selection dialog and answers each user action on it.
 * SelecaoArquivoFonte owns an EstadoSelecaoArquivoFonte, which the dialog shows. Each action
 * (format, year, month, all-files box, click on a file) changes positions in that state and
 * usually calls CarregaItens. CarregaItens rebuilds the file list from a name pattern and selects
 * the file expected for the declarant, year, month and format. Abre reads the stored positions and
 * Fecha saves them; Confirma checks the chosen name and fills the period and destination names in
 * the Sistema. SelecionaArquivoFonte runs the same checks on a path given directly, without any
 * dialog state.
 */
#include "import/selecao_arquivo_fonte.h"

#include "base/estagios.h"
#include "base/versao.h"
#include "import/nome_arquivo_fonte.h"
#include "sistema/configuracao.h"
#include "sistema/nomes_periodo.h"
#include "validation/validadores.h"

#include <QFileInfo>

#include <algorithm>

namespace brenvo {

namespace {

// Takes the year of the system's "today" parameter, not of the clock; it is the last year of the
// year list and the limit used when reading a year from a file name.
int AnoAtual(const Sistema& s) {
    return s.Parametros.Hoje.date().year();
}

// The declarant the dialog works for: the declarant table's current row, where the main window's list
// has positioned it; the selected declarant's copy when the register has no row to stand on.
struct DeclaranteDoDialogo {
    QString ie, nome;
};
// The table row is used only when the table is open, positioned on a row, and that row has a
// non-empty IE; otherwise the copy kept in s.Declarante is returned.
DeclaranteDoDialogo RetornaDeclaranteDoDialogo(const Sistema& s) {
    const Tabela& t = s.dados->cdsDeclarantes;
    if (t.Aberta() && t.Posicao() >= 0 && !t.Texto("CD_IE").isEmpty())
        return {t.Texto("CD_IE"), t.Texto("NM_DECLARANTE")};
    return {s.Declarante.CD_IE, s.Declarante.NM_DECLARANTE};
}

// Any mode other than production is shown as "Homologação".
QString TextoModo(const Sistema& s) {
    return s.ModoOperacional == moModoOperacionalProducao ? QStringLiteral("Produção")
                                                          : QStringLiteral("Homologação");
}

} // namespace

// Clamping means -1, or a stored index beyond the items, still yields an item. With three items,
// index 5 gives the third item and -1 gives the first. kItensFormato must hold at least one item.
QString EstadoSelecaoArquivoFonte::ItemFormato() const {
    return kItensFormato.at(std::clamp(indiceFormato, 0, static_cast<int>(kItensFormato.size()) - 1));
}

// Years run from kAnoInicialFonte up to anoAtual, both included, so a year's position is its
// offset from kAnoInicialFonte. The list is empty when anoAtual comes before the first year.
QStringList PreencheComboAno(int anoAtual) {
    QStringList anos;
    for (int a = kAnoInicialFonte; a <= anoAtual; ++a)
        anos << QString::number(a);
    return anos;
}

// Stores the three positions (format index, year position, month 0-11) in the parameters section
// inside GravaConfigProtegido and returns its result.
bool GravaParametrosSelecao(Sistema& s, int tipo, int ano, int mes) {
    return GravaConfigProtegido(s, QStringLiteral("15"), [&] {
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("Tipo"), tipo);
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("Ano"), ano);
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("Mes"), mes);
    });
}

// Turns a year and a month 1-12 into positions. With start year Y, year Y+2 and month 3 are stored
// as Ano 2 and Mes 2; the format index is whatever RetornaIndiceFormato gives for the extension.
bool GravaParametrosSelecaoDoMes(Sistema& s, const QString& extensao, int ano, int mes) {
    return GravaParametrosSelecao(s, RetornaIndiceFormato(extensao), ano - kAnoInicialFonte, mes - 1);
}

// A year box that is not a number shows a message and continues with year 0, so the period lookup
// below is expected to fail.
TPeriodo RetornaPeriodoCorrente(Sistema& s, EstadoSelecaoArquivoFonte& e, int mes) {
    bool numero = false;
    int ano = e.TextoAno().toInt(&numero);
    if (!numero) {
        s.ui.Mensagem(QStringLiteral("Erro ao identificar o valor na caixa <Ano>"));
        ano = 0;
    }
    // A month that is still unselected takes the given month, so later calls see it selected.
    if (e.indiceMes < 0 && mes >= 1 && mes <= 12) e.indiceMes = mes - 1;
    const QString extensao = e.TipoArquivoDeOrigemDosDadosSelecionado;
    // The larger month wins: mes 0 with indiceMes 4 gives 5, while mes 7 with indiceMes 2 gives 7.
    const int mesPeriodo = std::max(mes, e.indiceMes + 1);
    if (const auto p = RetornaPeriodo(ano, mesPeriodo, extensao, e.TextoAno())) {
        e.stPeriodo = QStringLiteral("Período selecionado: ") + p->dsPeriodo;
        s.tela.stPeriodo = e.stPeriodo;
        return *p;
    }
    // On failure Confirmar is disabled and the status is the error text. The period returned
    // carries only the year, month and lowercase extension; its other fields keep TPeriodo's
    // defaults.
    e.confirmarHabilitado = false;
    e.stPeriodo = QStringLiteral("Período indeterminado (erro)");
    s.tela.stPeriodo = e.stPeriodo;
    TPeriodo p;
    p.ano = ano;
    p.mes = mesPeriodo;
    p.dsExtensaoFonte = extensao.toLower();
    return p;
}

void GeraNomesDestinoXml(Sistema& s, EstadoSelecaoArquivoFonte& e, const QString& linhaDeclarante,
                         const QString& formulario) {
    // Stage marks 09, 09-A and 09-B record in the stage log how far the name generation got.
    RegistraEstagio(s.slEstagios, formulario, QStringLiteral(" Processo - 09"));
    // Outside a selection the names of the last run stay: after the dialog closes they are the ones
    // fixed at confirmation.
    if (linhaDeclarante.isEmpty() || e.indiceArquivo < 0) return;
    try {
        // The month of the current period is passed in, so the selected month replaces it only
        // when it is larger.
        s.Periodo = RetornaPeriodoCorrente(s, e, s.Periodo.mes);
        RegistraEstagio(s.slEstagios, formulario, QStringLiteral(" Processo - 09-A"));
        // The declarant line starts with the IE, which takes its first 13 characters.
        e.ieDeclarante = linhaDeclarante.left(13);
        GeraNomesPeriodo(s, e.ieDeclarante);
        RegistraEstagio(s.slEstagios, formulario, QStringLiteral(" Processo - 09-B"));
    } catch (const std::exception&) {
        RegistraEstagio(s.slEstagios, formulario, QStringLiteral(" Processo - 09-C"));
    }
}

SelecaoArquivoFonte::SelecaoArquivoFonte(Sistema& s, GanchosSelecaoArquivoFonte ganchos)
    : s_(s), g_(std::move(ganchos)) {}

void SelecaoArquivoFonte::LeParametrosGravados(const Sistema& s, const QStringList& itensAno, int* tipo,
                                               int* ano, int* mes) {
    const QDate hoje = s.Parametros.Hoje.date();
    // The defaults point to the month before "today". A day in January of year Y gives December of
    // Y-1: the year position of Y-1 in itensAno (-1 when absent) and month position 11.
    const QDate mesAnterior = QDate(hoje.year(), hoje.month(), 1).addMonths(-1);
    *tipo = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("Tipo"), 0);
    *ano = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("Ano"),
                              static_cast<int>(itensAno.indexOf(QString::number(mesAnterior.year()))));
    *mes = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("Mes"), mesAnterior.month() - 1);
}

// armado stays false until the first load is done. AlteraAno, AlteraMes and ClicaArquivo reload
// the list only when it is true.
void SelecaoArquivoFonte::Abre() {
    EstadoSelecaoArquivoFonte& e = estado;
    e.ativo = true;
    e.armado = false;
    e.digitacaoDireta = false;
    e.caption =
        VersaoAtual() + QStringLiteral(" - ß - Seleção de Arquivo-Fonte - Parâmetros modo ") + TextoModo(s_);
    e.itensAno = PreencheComboAno(AnoAtual(s_));
    int tipo = 0, ano = -1, mes = -1;
    LeParametrosGravados(s_, e.itensAno, &tipo, &ano, &mes);
    // An option group keeps a stored position inside its items; a drop-down list drops one beyond them.
    e.indiceFormato = std::clamp(tipo, 0, static_cast<int>(kItensFormato.size()) - 1);
    // A stored year position outside the year list leaves no year selected (-1); CarregaItens
    // turns an unselected month into the first month.
    e.indiceAno = (ano >= 0 && ano < e.itensAno.size()) ? ano : -1;
    e.indiceMes = std::clamp(mes, -1, static_cast<int>(kItensMes.size()) - 1);
    if (g_.AtualizaVersaoExcel) g_.AtualizaVersaoExcel();
    CarregaItens();
    e.armado = true;
    AtualizaEntreMensagens();
}

// The declarant list is disabled while the dialog's declarant is located and the files are listed,
// then enabled again at the end.
void SelecaoArquivoFonte::CarregaItens() {
    EstadoSelecaoArquivoFonte& e = estado;
    if (g_.HabilitaListaDeclarantes) g_.HabilitaListaDeclarantes(false);
    if (g_.LocalizaRegistroDeclarante) g_.LocalizaRegistroDeclarante();
    const DeclaranteDoDialogo d = RetornaDeclaranteDoDialogo(s_);
    e.banner = FormataINSC(d.ie, QStringLiteral("ZQ")) + QLatin1Char(' ') + d.nome;
    if (e.indiceMes < 0) e.indiceMes = 0;
    e.TipoArquivoDeOrigemDosDadosSelecionado = e.ItemFormato().toLower();
    e.IeDeclarante = d.ie;

    // The pattern depends on the mode letter, the IE, the all-files box, the year text and the
    // lowercase format. Only bare file names are kept in the list.
    const QString padrao = RetornaPadraoArquivosFonte(s_.LetraModo(), e.IeDeclarante, e.todosArquivos,
                                                      e.TextoAno(), e.TipoArquivoDeOrigemDosDadosSelecionado);
    e.arquivos.clear();
    for (const QString& caminho : RetornaArquivosDoFiltro(s_.DirFonteDados, padrao))
        e.arquivos << QFileInfo(caminho).fileName();
    // Every load starts with no file selected; RetornaArquivoEsperadoExiste then selects the
    // expected one if the list holds it.
    e.indiceArquivo = -1;
    e.listaVisivel = !e.arquivos.isEmpty();
    // The status says what this load found, never what an earlier one did.
    e.status.clear();
    if (e.listaVisivel)
        s_.ui.Status(
            QStringLiteral("Selecione um arquivo da lista e clique em <Confirmar> ou revise os parâmetros do "
                           "filtro"));
    else
        e.status = QStringLiteral("Arquivos não localizados");

    RetornaArquivoEsperadoExiste();
    if (g_.HabilitaListaDeclarantes) g_.HabilitaListaDeclarantes(true);
}

// Names are compared without regard to case. The month is indiceMes + 1, so with a month 0-based
// position 2 the expected name is built for month 3. When nothing matches, the message about the
// expected file is left in e.mensagem and false is returned.
bool SelecaoArquivoFonte::RetornaArquivoEsperadoExiste() {
    EstadoSelecaoArquivoFonte& e = estado;
    e.indiceArquivo = -1;
    e.digitacaoDireta = false;
    const QString esperado = RetornaNomeArquivoFonteEsperado(
        s_.LetraModo(), RetornaDeclaranteDoDialogo(s_).ie, e.TextoAno(), e.indiceMes + 1, e.ItemFormato());
    for (int i = 0; i < e.arquivos.size(); ++i)
        if (e.arquivos[i].compare(esperado, Qt::CaseInsensitive) == 0) {
            e.indiceArquivo = i;
            return true;
        }
    e.mensagem = RetornaMensagemArquivoEsperado(esperado, e.ItemFormato());
    return false;
}

void SelecaoArquivoFonte::AlteraFormato(int indice) {
    estado.indiceFormato = std::clamp(indice, 0, static_cast<int>(kItensFormato.size()) - 1);
    CarregaItens();
    AtualizaEntreMensagens();
}

void SelecaoArquivoFonte::AlteraAno(int indice) {
    EstadoSelecaoArquivoFonte& e = estado;
    e.indiceAno = (indice >= 0 && indice < e.itensAno.size()) ? indice : -1;
    // Unticking the all-files box reloads by itself while the dialog is open; once is enough.
    const bool desmarcou = e.todosArquivos;
    e.todosArquivos = false;
    if (e.armado || (desmarcou && e.ativo)) CarregaItens();
    AtualizaEntreMensagens();
}

void SelecaoArquivoFonte::AlteraMes(int indice) {
    estado.indiceMes = std::clamp(indice, -1, static_cast<int>(kItensMes.size()) - 1);
    if (estado.armado) CarregaItens();
    AtualizaEntreMensagens();
}

void SelecaoArquivoFonte::AlteraTodosArquivos(bool marcado) {
    estado.todosArquivos = marcado;
    if (estado.ativo) CarregaItens();
    AtualizaEntreMensagens();
}

// Clicks outside the list are ignored. Digit and character checks work on the upper-cased name, so
// the extension compared with the format item is upper case.
void SelecaoArquivoFonte::ClicaArquivo(int indice) {
    EstadoSelecaoArquivoFonte& e = estado;
    if (indice < 0 || indice >= e.arquivos.size()) return;
    // "Confirmar" still shows whether an entry was selected before this click.
    const bool haviaSelecao = e.confirmarHabilitado;
    e.indiceArquivo = indice;
    const QString nome = e.arquivos[indice].toUpper();
    // The month is cleared first, so a name whose month cannot be read leaves no month selected
    // and Confirma does not recompute the period.
    e.indiceMes = -1;

    QString problema = VerificaEstruturaNomeFonte(nome);
    const QString extensao = ExtensaoArquivo(nome);
    const QString extensaoMinuscula = extensao.toLower();
    // The fifth character of the name is the mode letter; a name from the other mode shows a
    // message and skips the name checks.
    const QString letra = nome.mid(4, 1);
    bool encerrado = false;
    if (extensaoMinuscula.isEmpty() || !QStringLiteral(".xlsx/.xml/.txt").contains(extensaoMinuscula)) {
        problema += MensagemExtensaoInvalida() + QLatin1Char('\n');
    } else if (letra != s_.LetraModo()) {
        s_.ui.Mensagem(MensagemModoDifere(letra));
        encerrado = true;
    } else if (extensao != e.ItemFormato()) {
        s_.ui.Mensagem(MensagemExtensaoDifere(extensao, e.ItemFormato()));
        encerrado = true;
    }

    if (!encerrado) {
        if (problema.isEmpty()) {
            int ano = 0, mes = 0;
            const QString problemaAno = LeAnoNomeFonte(nome, AnoAtual(s_), false, &ano);
            if (problemaAno.isEmpty()) {
                const int i = static_cast<int>(e.itensAno.indexOf(QString::number(ano)));
                if (i >= 0) e.indiceAno = i; // a selection made here does not reload the list
            }
            const QString problemaMes = LeMesNomeFonte(nome, &mes);
            // A problem reading the month takes precedence over one reading the year.
            problema = problemaMes.isEmpty() ? problemaAno : problemaMes;
            if (problemaMes.isEmpty()) {
                // As any change of month: the list is reloaded and the expected file selected again.
                e.indiceMes = mes - 1;
                // The reload selects the expected file for the new year and month, which may be a
                // different entry from the clicked one, or none.
                if (e.armado) CarregaItens();
            }
        }
        // The message appears only when Confirmar was disabled before the click; otherwise the
        // selection is cleared below without a message.
        if (!problema.isEmpty() && !haviaSelecao) {
            s_.ui.Mensagem(problema + QStringLiteral("\n\n") + TextoVerTopicoManual());
            e.indiceArquivo = -1;
        }
    }

    e.confirmarHabilitado = problema.isEmpty();
    if (!e.confirmarHabilitado) {
        if (g_.MostraPrimeiraPagina) g_.MostraPrimeiraPagina();
        e.indiceArquivo = -1;
    }
    AtualizaEntreMensagens();
}

// Runs only while the dialog is active. Confirmar follows whether a file is selected, which
// overrides any value set earlier in the same action.
void SelecaoArquivoFonte::AtualizaEntreMensagens() {
    if (!estado.ativo) return;
    estado.confirmarHabilitado = estado.indiceArquivo >= 0;
    estado.TipoArquivoDeOrigemDosDadosSelecionado = estado.ItemFormato().toLower();
}

QString SelecaoArquivoFonte::LinhaDeclarante() const {
    if (g_.LinhaDeclaranteSelecionada) return g_.LinhaDeclaranteSelecionada();
    // Without the main window's list, the selected declarant's IE identifies its line (the line
    // starts with it).
    return RetornaDeclaranteDoDialogo(s_).ie;
}

void SelecaoArquivoFonte::Marca(const QString& marca) {
    RegistraEstagio(s_.slEstagios, kFormSelecionaArquivoFonte, marca);
}

// Stage marks 01 to 08 record each step in the stage log. mesLido_ is the month read from the file
// name, or 0 when no name was checked.
bool SelecaoArquivoFonte::Confirma() {
    EstadoSelecaoArquivoFonte& e = estado;
    Marca(QStringLiteral(" Processo - 01"));
    if (g_.AtualizaVersaoExcel) g_.AtualizaVersaoExcel();
    Marca(QStringLiteral(" Processo - 02"));

    bool ok = false;
    mesLido_ = 0;
    try {
        QString problema;
        if (e.arquivos.isEmpty()) {
            problema = QStringLiteral("Não há arquivos disponíveis para este Declarante");
        } else if (e.indiceArquivo < 0 || e.indiceArquivo >= e.arquivos.size()) {
            problema =
                QStringLiteral("Selecione o arquivo-fonte disponibilizado para o Declarante selecionado!");
        } else {
            const VerificacaoNomeFonte v =
                VerificaNomeFonteNaConfirmacao(e.arquivos[e.indiceArquivo], s_.LetraModo(), e.ItemFormato(),
                                               AnoAtual(s_), [this](const QString& m) { Marca(m); });
            problema = v.problema;
            mesLido_ = v.mes;
        }

        if (!problema.isEmpty()) {
            Marca(QStringLiteral(" Processo - 06 ") + problema);
            e.confirmarHabilitado = false;
            s_.ui.Mensagem(problema + QLatin1Char('\n') + TextoVerTopicoManual());
        } else if (g_.CarregaLeiautes && !g_.CarregaLeiautes()) {
            Marca(QStringLiteral(" Processo - 07-A "));
            s_.ui.Mensagem(QStringLiteral("Não possível criar a estrutura da tabela de dados!"));
        } else {
            // The path is built under DirCorrente's "Arquivos_FonteDados/" folder, and that file
            // must exist for ok to be true.
            const QString caminho =
                s_.DirCorrente + QStringLiteral("Arquivos_FonteDados/") + e.arquivos[e.indiceArquivo];
            e.ArquivoDeOrigemDosDadosSelecionado = caminho;
            e.DigitacaoDiretaLiberada = e.digitacaoDireta;
            Marca(QStringLiteral(" Processo - 07-B ") + caminho);
            if (!QFileInfo(caminho).isFile()) {
                Marca(QStringLiteral(" Processo - 07-C ") + caminho + QStringLiteral(" não encontrado!"));
                s_.ui.Mensagem(QStringLiteral("Arquivo selecionado não encontrado!"));
            } else {
                ok = true;
            }
        }
    } catch (const std::exception& ex) {
        Marca(QStringLiteral(" Processo - 08"));
        s_.ui.Mensagem(QStringLiteral("Ocorreu um erro ao tentar abrir o arquivo-fonte.") +
                       QString::fromUtf8(ex.what()));
        ok = false;
    }

    // The period and the destination names are recomputed only when a month is selected; otherwise
    // s_.Periodo keeps its earlier value.
    if (e.indiceMes >= 0) {
        s_.Periodo = RetornaPeriodoCorrente(s_, e, mesLido_);
        GeraNomesDestinoXml(s_, e, LinhaDeclarante(), kFormSelecionaArquivoFonte);
    }
    AtualizaEntreMensagens();
    // A period that could not be computed leaves nothing to import.
    return ok && s_.Periodo.IniMes.isValid();
}

// Saves the current format, year and month positions; stage 10-A marks a successful write and 10-B
// a failed one.
void SelecaoArquivoFonte::GravaParametros() {
    const bool gravou = GravaParametrosSelecao(s_, estado.indiceFormato, estado.indiceAno, estado.indiceMes);
    Marca(gravou ? QStringLiteral(" Processo - 10-A") : QStringLiteral(" Processo - 10-B"));
}

void SelecaoArquivoFonte::Fecha() {
    // Unsetting armado first keeps later calls from reloading the list while the dialog closes;
    // the positions are saved before the list is cleared.
    estado.armado = false;
    GravaParametros();
    estado.arquivos.clear();
    estado.indiceArquivo = -1;
    estado.ativo = false;
    GravaEstagios(s_.DirCorrente, s_.slEstagios);
}

QString SelecaoArquivoFonte::CaminhoArquivoSelecionado() const {
    // Gives an empty path when no file is selected, and the path under DirFonteDados otherwise.
    if (estado.indiceArquivo < 0 || estado.indiceArquivo >= estado.arquivos.size()) return QString();
    return s_.DirFonteDados + QLatin1Char('/') + estado.arquivos[estado.indiceArquivo];
}

void SelecaoArquivoFonte::AbreArquivoSelecionado(const std::function<bool(const QString&)>& abre) {
    const QString caminho = CaminhoArquivoSelecionado();
    // With no file selected nothing happens; a missing hook, or one that returns false, shows the
    // failure message.
    if (caminho.isEmpty()) return;
    if (!abre || !abre(caminho))
        s_.ui.Mensagem(QStringLiteral("Não foi possível executar o arquivo de ajuda!"));
}

ResultadoSelecaoArquivoFonte SelecionaArquivoFonte(Sistema& s, const QString& caminho) {
    ResultadoSelecaoArquivoFonte r;
    const QFileInfo fi(caminho);
    const QString nome = fi.fileName();
    const QString extensao = ExtensaoArquivo(nome);
    const int formato = RetornaIndiceFormato(extensao);
    if (formato < 0) {
        r.mensagem = MensagemExtensaoInvalida() + QStringLiteral("\n\n") + TextoVerTopicoManual();
        return r;
    }
    const QString item = kItensFormato.at(formato);
    const QString letra = s.LetraModo();
    const VerificacaoNomeFonte v = VerificaNomeFonteNaConfirmacao(nome, letra, item, AnoAtual(s));
    if (!v.problema.isEmpty()) {
        r.mensagem = v.problema + QLatin1Char('\n') + TextoVerTopicoManual();
        return r;
    }
    // The dialog lists only the files of the selected declarant (and mode, and segment "01"): any
    // other name is, for it, the expected file missing.
    const QString ie = RetornaDeclaranteDoDialogo(s).ie;
    // The pattern is the all-files one with no year or format, so it rejects names of another
    // declarant or mode.
    if (!NomeCombinaComPadrao(nome, RetornaPadraoArquivosFonte(letra, ie, true, QString(), QString()))) {
        const QString esperado =
            RetornaNomeArquivoFonteEsperado(letra, ie, QString::number(v.ano), v.mes, extensao);
        r.mensagem = RetornaMensagemArquivoEsperado(esperado, item).join(QLatin1Char('\n'));
        return r;
    }
    if (!fi.isFile()) {
        r.mensagem = QStringLiteral("Arquivo selecionado não encontrado!");
        return r;
    }
    const auto periodo = RetornaPeriodo(v.ano, v.mes, extensao.toLower());
    if (!periodo) {
        r.mensagem = QStringLiteral("Período indeterminado (erro)");
        return r;
    }
    r.ok = true;
    r.periodo = *periodo;
    r.ArquivoDeOrigemDosDadosSelecionado = fi.absoluteFilePath();
    r.TipoArquivoDeOrigemDosDadosSelecionado = extensao.toLower();
    s.Periodo = *periodo;
    GeraNomesPeriodo(s, ie.left(13));
    return r;
}

} // namespace brenvo
