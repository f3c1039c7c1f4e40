/*
 * Validates, lists and selects the declarants held in the declarants table of Sistema.
 * GeraListaDeclarantes rebuilds the padded text lines of the list and the list of registered IEs,
 * and restores the saved list position from the configuration. It then calls
 * LocalizaRegistroDeclarante, which moves the table to the row whose ID is read from the selected
 * line and refreshes the caption and cached parameters. SelecionaDeclarante builds on that: it
 * copies the row into Sistema's declarant, runs the basic checks and derives the output file
 * paths. The ConsiderarProcedimento flags are switched on and off around these steps, and
 * ValidaDadosDeclarante checks nothing while the data flag is off.
 */
#include "declarants/declarantes.h"

#include "base/estagios.h"
#include "sistema/configuracao.h"
#include "sistema/nomes_periodo.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <QFileInfo>

#include <algorithm>

namespace brenvo {

namespace {

const QString kSegmentoPadrao = QStringLiteral("01 - Brenvo");

// Disables the main window and shows the status text for a scope.
class JanelaOcupada {
public:
    // Being a scoped object, it re-enables the window and clears the status on every exit,
    // including early returns and exceptions.
    JanelaOcupada(Sistema& s, const QString& texto) : s_(s) {
        s_.tela.janelaHabilitada = false;
        s_.ui.Status(texto);
    }
    ~JanelaOcupada() {
        s_.tela.janelaHabilitada = true;
        s_.ui.Status(QString());
    }

private:
    Sistema& s_;
};

// Four copies of c in a row.
bool TemSequencia(const QString& nome, QChar c) {
    // For example "XAAAAY" matches for 'A'. Case matters, so "AaAa" does not.
    return nome.contains(QString(4, c));
}

QString LinhaSequencia(QChar c) {
    return QStringLiteral("Sequência replicada para a Letra <") + c +
           QStringLiteral("> no nome do declarante") + QLatin1Char('\n');
}

// Thirteen zeros are accepted outright, before the empty and digit checks. Any other value made of
// one repeated character, such as thirteen 1s, is reported as replicated before the digit check
// runs.
QString ProblemaIe(const QString& ie) {
    if (ie == QString(13, QLatin1Char('0'))) return QString();
    if (ie.isEmpty()) return QStringLiteral("Inscrição não informada!\n");
    if (ie == QString(13, ie[0]))
        return QStringLiteral("Inscrição inválida: dígitos replicados (") + ie + QStringLiteral(")!\n");
    if (!SoDigitos(ie)) return QStringLiteral("Inscrição deve conter somente dígitos [0..9]!\n");
    if (!ChecaInscZQ(ie)) return QStringLiteral("Inscrição inválida pelo cálculo do DV!\n");
    return QString();
}

// Each check returns as soon as it fails, so one CNPJ adds at most one line.
QString ProblemaCnpj(const QString& cnpj) {
    if (cnpj.isEmpty()) return QStringLiteral("CNPJ não informado!\n");
    if (!SoDigitos(cnpj)) return QStringLiteral("CNPJ deve conter somente dígitos [0..9]!\n");
    // Fourteen zeros are left to the check digit alone.
    if (cnpj != QString(14, QLatin1Char('0')) && cnpj == QString(14, cnpj[0]))
        return QStringLiteral("CNPJ inválido: dígitos replicados (") + cnpj + QStringLiteral(")!\n");
    if (!TestaCgc(cnpj)) return QStringLiteral("CNPJ inválido pelo cálculo do DV!\n");
    return QString();
}

// Columns come in the order IE, ID, segment code, name. RetornaIdLinhaDeclarante and
// RetornaIeLinhaDeclarante read the ID and IE back out of this layout by position.
QString LinhaDeclaranteEm(const Tabela& t, int posicao) {
    return PadLeft(t.TextoEm(posicao, "CD_IE"), kLarguraListaIe, QLatin1Char(' ')) +
           PadLeft(t.TextoEm(posicao, "ID"), kLarguraListaId, QLatin1Char(' ')) +
           PadLeft(t.TextoEm(posicao, "CD_SEGMENTO"), kLarguraListaSegmento, QLatin1Char(' ')) +
           PadLeft(t.TextoEm(posicao, "NM_DECLARANTE"), kLarguraListaNome, QLatin1Char(' '));
}

// Saves the list index under PosListEmp, which GeraListaDeclarantes reads back to restore the
// selection.
void GravaPosicaoLista(Sistema& s) {
    const int indice = s.tela.indiceDeclarante;
    GravaConfigProtegido(s, QStringLiteral("14"), [&] {
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("PosListEmp"), indice);
    });
}

// Selects the segment entry equal to the text; the selection stays when there is none.
void SelecionaSegmento(Sistema& s, const QString& descricao) {
    // indexOf needs an exact, case-sensitive match of the whole description.
    const int i = static_cast<int>(s.leiautes.Segmentos.Itens.indexOf(descricao));
    if (i >= 0) s.leiautes.Segmentos.ItemIndex = i;
}

Tabela& Declarantes(Sistema& s) {
    return s.dados->cdsDeclarantes;
}

} // namespace

QString ValidaDadosDeclarante(Sistema& s) {
    // Built before the early return, so even a skipped validation briefly disables the window.
    JanelaOcupada ocupada(s, QStringLiteral("Validando dados..."));
    // Nothing is checked from the list tab or while ConsiderarProcedimentoDados is false. An empty
    // result means the row may be stored.
    if (s.tela.abaDeclarantes == AbaDeclarantes::Lista || !s.ConsiderarProcedimentoDados) return QString();
    Tabela& t = Declarantes(s);
    QString msg;

    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        // Only required, visible fields are checked here; email gets its own messages below, and
        // CNAE is not checked at all.
        if (!c.obrigatorio || !c.visivel) continue;
        if (c.Nome() == QLatin1String("DS_EMAIL") || c.Nome() == QLatin1String("CD_CNAE")) continue;
        if (t.Nulo(i) || t.Texto(i).trimmed().isEmpty())
            msg += QStringLiteral("Campo <") + c.RotuloExibicao() + QStringLiteral("> não informado!\n");
    }
    // Missing required fields end the check at once. The segment, IE, CNPJ, email and name rules
    // run only when every required visible field is filled.
    if (!msg.isEmpty()) return msg;

    ListaSegmentos& seg = s.leiautes.Segmentos;
    // With one segment or none, the default selection is made silently; with more, the user must
    // have picked one.
    if (seg.Itens.size() <= 1) {
        seg.GaranteSelecaoPadrao();
    } else if (!seg.TemSelecao()) {
        msg += QStringLiteral("Segmento não selecionado!\n");
    } else if (t.Texto("DS_SEGMENTO").isEmpty()) {
        msg += QStringLiteral("Segmento não informado!\n");
    }

    msg += ProblemaIe(t.Texto("CD_IE"));
    msg += ProblemaCnpj(t.Texto("CD_CNPJ"));

    const QString email = t.Texto("DS_EMAIL");
    if (email.isEmpty())
        msg += QStringLiteral("Email não informado!\n");
    else if (!ValidaEmail(email.trimmed()))
        msg += QStringLiteral("Formato de email inválido (") + email + QStringLiteral(")\n");

    const QString nome = t.Texto("NM_DECLARANTE");
    // An empty name returns at once, skipping the letter checks but keeping the earlier messages.
    if (nome.isEmpty()) return msg + QStringLiteral("Nome do declarante (razão social) não informado!\n");
    for (QChar c : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
        if (TemSequencia(nome, c)) msg += LinhaSequencia(c);

    // The chosen segment's code and description are written into the row only when every check
    // passed.
    if (msg.isEmpty() && seg.TemSelecao()) {
        s.SegmentoSelecionado = RetornaSegmentoSelecionado(seg.Itens, seg.ItemIndex);
        t.DefineTexto("CD_SEGMENTO", s.SegmentoSelecionado.Codigo);
        t.DefineTexto("DS_SEGMENTO", s.SegmentoSelecionado.Descricao);
    }
    return msg;
}

// Lighter checks run when a declarant is selected: the CNPJ check digit, the email format only
// when filled, repeated characters in the name and a segment selection. The default segment is
// ensured afterwards, even when problems were found or an exception was caught.
QString ValidacaoBasicaDeclarante(Sistema& s, Tabela& t) {
    ListaSegmentos& seg = s.leiautes.Segmentos;
    QString msg;
    try {
        if (!seg.Itens.isEmpty()) {
            const QString email = t.Texto("DS_EMAIL");
            // An invalid CNPJ hides any email problem. Both checks are skipped when there are no
            // segment items at all.
            if (!TestaCgc(t.Texto("CD_CNPJ")))
                msg += QStringLiteral("CNPJ inválido no cadastro do Declarante!\n");
            else if (!email.isEmpty() && !ValidaEmail(email.trimmed()))
                msg += QStringLiteral("Formato de email inválido (") + email + QStringLiteral(")\n");
        } else {
            msg += QStringLiteral("Item do segmento (01 - Brenvo) não selecionado para este Declarante!\n");
        }
        // Blanks count too: four in a row are as suspicious as four letters.
        const QString nome = t.Texto("NM_DECLARANTE");
        for (QChar c : QStringLiteral("ABC DEFG HIJKLMNO PQRSTU VWXYZ"))
            if (TemSequencia(nome, c)) msg += LinhaSequencia(c);
        if (!seg.TemSelecao()) msg += QStringLiteral("Segmento não selecionado\n");
    } catch (const std::exception&) {
        msg = QStringLiteral("Erro ao executar a validação dos dados básicos da declarante!");
    }
    seg.GaranteSelecaoPadrao();
    return msg;
}

// Each text field is checked for the separator, and separately for control characters or, failing
// that, characters outside the file's code page. One field can add two lines: "A|B" followed by a
// line break adds the separator line and the control-character line.
QString ProblemasSeparadorDeclarante(const Tabela& t) {
    QString msg;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (c.Tipo() != TipoCampo::Texto) continue;
        const QString v = t.Texto(i);
        if (v.contains(QLatin1Char('|')))
            msg += QStringLiteral("Campo <") + c.RotuloExibicao() +
                   QStringLiteral(
                       "> não pode conter o caractere \"|\" (separador do arquivo de declarantes)!\n");
        // A line break would split the declarant's line of the file in two.
        if (std::any_of(v.begin(), v.end(), [](QChar ch) { return ch.category() == QChar::Other_Control; }))
            msg += QStringLiteral("Campo <") + c.RotuloExibicao() +
                   QStringLiteral("> não pode conter quebra de linha, tabulação ou outro caractere de "
                                  "controle!\n");
        // The register file and the media are Windows-1252: any other character would become "?".
        else if (const int indevido = CaractereIndevido(v); indevido >= 0)
            msg += QStringLiteral("Campo <") + c.RotuloExibicao() + QStringLiteral("> não pode conter o ") +
                   TextoCaractereIndevido(indevido) + QStringLiteral("!\n");
    }
    return msg;
}

QString RetornaItemApuracaoDeclarantes(const Tabela& t) {
    return PadLeft(t.Texto("CD_IE"), kLarguraListaIe, QLatin1Char(' ')) +
           PadLeft(t.Texto("ID"), kLarguraListaId, QLatin1Char(' ')) +
           PadLeft(t.Texto("CD_SEGMENTO"), kLarguraListaSegmento, QLatin1Char(' ')) +
           PadLeft(t.Texto("NM_DECLARANTE"), kLarguraListaNome, QLatin1Char(' '));
}

QString RetornaItemApuracaoDeclarantesEm(const Tabela& t, int posicao) {
    return LinhaDeclaranteEm(t, posicao);
}

// Reads the ID column of a line built by LinhaDeclaranteEm. Returns -1 when that slice is not an
// integer, as for a line shorter than the IE column.
int RetornaIdLinhaDeclarante(const QString& linha) {
    bool ok = false;
    const int id = linha.mid(kLarguraListaIe - 1, kLarguraListaId).trimmed().toInt(&ok);
    return ok ? id : -1;
}

QString RetornaIeLinhaDeclarante(const QString& linha) {
    return linha.left(kLarguraListaIe).trimmed();
}

// The first match wins; -1 when no line carries the ID.
int ProcuraLinhaDeclarantePorId(const QStringList& linhas, int id) {
    for (int i = 0; i < linhas.size(); ++i)
        if (RetornaIdLinhaDeclarante(linhas[i]) == id) return i;
    return -1;
}

// The searched IE is reduced to digits, while each line's IE column is compared as stored after
// trimming.
int ProcuraLinhaDeclarantePorIe(const QStringList& linhas, const QString& ie) {
    const QString procurada = RetornaSomenteDigitos(ie);
    for (int i = 0; i < linhas.size(); ++i)
        if (RetornaIeLinhaDeclarante(linhas[i]) == procurada) return i;
    return -1;
}

// Both sides are reduced to digits here. An IE with no digits finds nothing, rather than matching
// the first empty IE.
int ProcuraPosicaoDeclarantePorIe(const Tabela& declarantes, const QString& ie) {
    const QString procurada = RetornaSomenteDigitos(ie);
    if (procurada.isEmpty()) return -1;
    for (int i = 0; i < declarantes.QuantidadeRegistros(); ++i)
        if (RetornaSomenteDigitos(declarantes.TextoEm(i, QStringLiteral("CD_IE"))) == procurada) return i;
    return -1;
}

void GeraListaDeclarantes(Sistema& s) {
    s.ui.Status(QStringLiteral("Gerando lista de declarantes..."));
    // Off while rebuilding and on again once the cursor returns; LocalizaRegistroDeclarante at the
    // end turns it off once more.
    s.ConsiderarProcedimentoDados = false;
    Tabela& t = Declarantes(s);
    // A pending edit is discarded, not stored, before the rows are walked.
    if (t.EmEdicao()) t.Cancela();
    const Marcador atual = t.MarcaLinhaAtual();

    EstadoTela& e = s.tela;
    e.linhasDeclarantes.clear();
    // The registered-IE list is rebuilt in the same pass, so ValidaIdentificadorConsulta sees
    // exactly the IEs now in the table.
    s.slEmpresasJaCadastradas.clear();
    const int n = t.QuantidadeRegistros();
    for (int p = 0; p < n; ++p) {
        e.linhasDeclarantes.append(LinhaDeclaranteEm(t, p));
        s.slEmpresasJaCadastradas.append(t.TextoEm(p, "CD_IE"));
    }

    s.ConsiderarProcedimentoDados = true;
    if (!atual.Vazio()) t.VaiParaMarcador(atual);

    // A single line is always selected. Otherwise the saved position is used when in range, else
    // -1. For example, a saved 5 with 3 lines gives -1, and LocalizaRegistroDeclarante then falls
    // back to the first line when it sees no selection.
    const int salva = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("PosListEmp"), -1);
    const int linhas = static_cast<int>(e.linhasDeclarantes.size());
    if (linhas == 1)
        e.indiceDeclarante = 0;
    else if (salva >= 0 && salva < linhas)
        e.indiceDeclarante = salva;
    else
        e.indiceDeclarante = -1;

    LocalizaRegistroDeclarante(s);
    s.ui.Status(QString());
}

// Clears the errors and the registered list, rebuilds the list, and leaves all three
// ConsiderarProcedimento flags off.
void PreparaListaDeclarantes(Sistema& s) {
    s.slErros.clear();
    s.slEmpresasJaCadastradas.clear();
    s.ConsiderarProcedimentoDados = false;
    GeraListaDeclarantes(s);
    s.leiautes.Segmentos.GaranteSelecaoPadrao();
    s.ConsiderarProcedimentoProdutores = false;
    s.ConsiderarProcedimentoNotas = false;
    s.ConsiderarProcedimentoDados = false;
}

bool LocalizaRegistroDeclarante(Sistema& s) {
    // Each marker records a stage in slEstagios, so the last one recorded shows how far the lookup
    // got.
    const auto marca = [&s](const char* m) {
        RegistraEstagio(s.slEstagios, kFormPrincipal, QStringLiteral(" Processo - ") + QLatin1String(m));
    };
    marca("LD-1");
    EstadoTela& e = s.tela;
    // An empty list returns false before the table, caption or flags are touched.
    if (e.linhasDeclarantes.isEmpty()) return false;

    Tabela& t = Declarantes(s);
    bool achou = false;
    try {
        if (!e.TemLinhaDeclaranteSelecionada()) e.indiceDeclarante = 0;
        const int id = RetornaIdLinhaDeclarante(e.LinhaDeclaranteSelecionada());
        // An unparsable line gives -1 and skips the table search, so achou stays false and the
        // caption is cleared.
        achou = id >= 0 && t.Localiza(QStringLiteral("ID"), {id});
        marca("LD-2");
        DefineCaptionDeclaranteSelecionado(s, achou);
        marca("LD-3");
        GravaPosicaoLista(s);
        marca("LD-4");
    } catch (const std::exception&) {
        // The names and switches below must follow the line whatever happened above.
        marca("LD-5");
    }

    marca("LD-6");
    // Failures in the period names are swallowed, so the parameters and flags below are still
    // refreshed.
    try {
        MantemNomesPeriodo(s);
    } catch (const std::exception&) {
    }
    marca("LD-6-A");
    s.ParametrosCadastro = RetornaParametrosCadastro(t);
    marca("LD-6-B");
    s.ConsiderarProcedimentoProdutores = false;
    s.ConsiderarProcedimentoDados = false;
    s.ConsiderarProcedimentoNotas = false;
    marca("LD-6-C");
    return achou;
}

// Order matters: the row is located first, then come the directories, parameters, segment and
// checks. The file paths come last because they need the segment code and IE of the located row.
bool SelecionaDeclarante(Sistema& s) {
    Tabela& t = Declarantes(s);
    LocalizaRegistroDeclarante(s);
    CriaDiretorios(s);
    const TParametrosCadastro p = RetornaParametrosCadastro(t);
    s.ParametrosCadastro = p;

    TDeclarante& d = s.Declarante;
    d.ID = p.ID;
    d.CD_IE = p.CD_IE;
    d.CD_CNPJ = p.CD_CNPJ;
    d.NM_DECLARANTE = p.NM_DECLARANTE;
    // The email is not carried into the selected declarant; RetornaParametrosCadastro reads no
    // email either.
    d.DS_EMAIL.clear();
    d.CD_SEGMENTO = p.CD_SEGMENTO;
    d.DS_SEGMENTO = p.DS_SEGMENTO;
    s.SegmentoSelecionado.Codigo = p.CD_SEGMENTO;
    s.SegmentoSelecionado.Descricao = p.DS_SEGMENTO;

    ListaSegmentos& seg = s.leiautes.Segmentos;
    QString problema;
    try {
        // A description missing from the segment list falls back to the first item before the
        // checks, so an item index is set whenever any item exists.
        const int i = static_cast<int>(seg.Itens.indexOf(p.DS_SEGMENTO));
        if (i >= 0)
            seg.ItemIndex = i;
        else if (!seg.Itens.isEmpty())
            seg.ItemIndex = 0;
        problema = ValidacaoBasicaDeclarante(s, t);
    } catch (const std::exception&) {
        problema = QStringLiteral("Ocorreu um erro ao selecionar o item na lista de Declarantes");
    }
    // On any problem the user is sent to the register tab of the declarants page, and Selecionado
    // is not set.
    if (!problema.isEmpty()) {
        s.ui.Mensagem(problema);
        s.tela.pagina = PaginaPrincipal::Declarantes;
        s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
        return false;
    }

    // One radical names all three output files: a radical R gives DirXLS+R.xlsx, DirXML+R.xml and
    // DirZIB+R.zib.
    const QString radical =
        RetornaRadicalNomesPeriodo(s.LetraModo(), s.SegmentoSelecionado.Codigo, p.CD_IE, s.Periodo.dsAnoMes);
    s.Parametros.Arquivo_Xls = s.DirXLS + radical + QStringLiteral(".xlsx");
    s.Parametros.Arquivo_Xml = s.DirXML + radical + QStringLiteral(".xml");
    s.Parametros.Arquivo_Zib = s.DirZIB + radical + QStringLiteral(".zib");
    s.tela.abaMidiasVisivel = true;
    s.tela.pagina = PaginaPrincipal::Declarantes;
    d.Selecionado = true;
    GravaPosicaoLista(s);
    // Read back from the list index after the checks, since ValidacaoBasicaDeclarante may have
    // applied the default selection.
    s.SegmentoSelecionado = RetornaSegmentoSelecionado(seg.Itens, seg.ItemIndex);
    SelecionaSegmento(s, d.DS_SEGMENTO);
    return true;
}

void DefineCaptionDeclaranteSelecionado(Sistema& s, bool preencher) {
    if (preencher) {
        const TParametrosCadastro p = RetornaParametrosCadastro(Declarantes(s));
        s.ParametrosCadastro = p;
        // Example: ID 7, IE 123, code 01, name ACME and the selected description "01 - Brenvo"
        // give "ID 7_123_01_ACME (01 - Brenvo)". The description comes from SegmentoSelecionado,
        // not from the row.
        s.tela.captionDeclaranteSelecionado = QStringLiteral("ID ") + QString::number(p.ID) +
                                              QLatin1Char('_') + p.CD_IE + QLatin1Char('_') + p.CD_SEGMENTO +
                                              QLatin1Char('_') + p.NM_DECLARANTE + QStringLiteral(" (") +
                                              s.SegmentoSelecionado.Descricao + QLatin1Char(')');
    } else {
        s.tela.captionDeclaranteSelecionado.clear();
    }
    // The profile panel and progress bar are reset whether or not a row was found.
    s.tela.painelPerfil.clear();
    s.ui.Progresso(0, 0);
}

TParametrosCadastro RetornaParametrosCadastro(const Tabela& t) {
    TParametrosCadastro p;
    // A closed table yields default parameters.
    if (!t.Aberta()) return p;
    p.ID = static_cast<int>(t.Inteiro("ID"));
    p.CD_IE = t.Texto("CD_IE").left(13);
    p.CD_CNPJ = t.Texto("CD_CNPJ").left(14);
    p.NM_DECLARANTE = t.Texto("NM_DECLARANTE").trimmed().left(60);
    p.CD_CNAE = t.Texto("CD_CNAE").left(7);
    p.CD_SEGMENTO = t.Texto("CD_SEGMENTO").left(2);
    p.DS_SEGMENTO = t.Texto("DS_SEGMENTO").left(100);
    // OK follows Mensagem, which nothing in this function fills.
    p.OK = p.Mensagem.isEmpty();
    return p;
}

// Builds a header of dotted label lines and puts it before the existing slErros lines, so the
// declarant's identity comes first in that list.
void PreencheDadosDeclarante(Sistema& s, const QString& arquivoFonte) {
    const Tabela& t = Declarantes(s);
    const auto linha = [](const QString& rotulo, const QString& valor) {
        return PadLeft(rotulo, 25, QLatin1Char('.')) + QStringLiteral(": ") + valor;
    };
    QStringList bloco;
    bloco << linha(QStringLiteral("Processado em "),
                   s.Agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    if (!arquivoFonte.isEmpty())
        bloco << linha(QStringLiteral("Arquivo-fonte"), QFileInfo(arquivoFonte).fileName());
    bloco << linha(QStringLiteral("Declarante - Nome"), t.Texto("NM_DECLARANTE"));
    bloco << linha(QStringLiteral("Declarante - IE"), FormataINSC(t.Texto("CD_IE"), QStringLiteral("ZQ")));
    bloco << linha(QStringLiteral("Declarante - CNPJ"), FormataCNPJ(t.Texto("CD_CNPJ")));
    bloco << linha(QStringLiteral("Declarante - Email"), t.Texto("DS_EMAIL"));
    s.slErros = bloco + s.slErros;
}

// Leaving the register tab first stores a pending edit. A refused store keeps the current tab and
// returns false.
bool AlteraAbaDeclarantes(Sistema& s, AbaDeclarantes nova) {
    EstadoTela& e = s.tela;
    Tabela& t = Declarantes(s);
    if (nova == e.abaDeclarantes) return true;

    if (e.abaDeclarantes == AbaDeclarantes::Cadastro && t.EmEdicao()) {
        // The post rule shows why it refused; the form stays open with the user's values.
        try {
            t.Grava();
        } catch (const Abort&) {
            return false;
        } catch (const ErroTabela& erro) {
            s.ui.Mensagem(erro.Mensagem());
            return false;
        }
    }

    if (nova == AbaDeclarantes::Lista) {
        MostraAbaListaDeclarantes(s);
        return true;
    }

    // Going to the register tab needs a selected line whenever the list has any; otherwise the
    // user stays on the list.
    if (!e.linhasDeclarantes.isEmpty() && !e.TemLinhaDeclaranteSelecionada()) {
        s.ui.Mensagem(QStringLiteral("Selecione um declarante da lista como referência!"));
        e.abaDeclarantes = AbaDeclarantes::Lista;
        return false;
    }
    e.abaDeclarantes = AbaDeclarantes::Cadastro;
    s.ui.Status(QStringLiteral("Atualizando dados..."));
    if (!e.linhasDeclarantes.isEmpty()) {
        s.ui.Status(QStringLiteral("Gerando lista dos declarantes..."));
        SelecionaSegmento(s, t.Texto("DS_SEGMENTO"));
        LocalizaRegistroDeclarante(s);
    } else {
        s.Declarante.Selecionado = false;
        GeraListaDeclarantes(s);
    }
    e.listaDeclarantesHabilitada = true;
    s.ui.Status(QString());
    return true;
}

void MostraAbaListaDeclarantes(Sistema& s) {
    s.tela.abaDeclarantes = AbaDeclarantes::Lista;
    Tabela& t = Declarantes(s);
    if (t.EmEdicao()) t.Cancela();
    GeraListaDeclarantes(s);
}

// A new row is appended only when no edit is pending; the register tab is then shown for it.
void CadastraNovaEmpresa(Sistema& s) {
    Tabela& t = Declarantes(s);
    if (t.EmEdicao()) {
        s.ui.Mensagem(QStringLiteral("Há uma manutenção de dados do declarante em andamento!\n"
                                     "Clique OK para finalizar antes de abrir um novo registro."));
        return;
    }
    t.Anexa();
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
}

void AcionaBarraManutencao(Sistema& s) {
    s.ConsiderarProcedimentoDados = true;
}

// The clicked index is taken as given, and the table follows it at once.
void ClicaLinhaDeclarante(Sistema& s, int indice) {
    s.tela.indiceDeclarante = indice;
    LocalizaRegistroDeclarante(s);
}

} // namespace brenvo
