/*
 * Installs the edit hooks of the data module's tables. Each Instala function fills one table's
 * ganchos with lambdas that capture the Sistema by reference, so the Sistema must outlive any use
 * of those tables. Hooks veto an operation by throwing Abort, or ErroPost for the receipt table.
 * Flags on the Sistema decide whether a hook validates, refuses inserts or lets the operation
 * pass. InstalaRegrasTabelas is the only entry point; it dereferences s.dados, which must already
 * exist.
 */
#include "data/regras_tabelas.h"

#include "validation/valida_campo.h"

#include "app/sistema.h"
#include "data/registro_declarantes.h"
#include "declarants/declarantes.h"
#include "validation/validadores.h"

namespace brenvo {

namespace {

// A ruler of 50 dashes placed between a validation header and its list of problems.
const QString kTracos = QString(50, QLatin1Char('-'));

QString IeProdutorAtual(Sistema& s) {
    // Reads the producer from the producer table's current row, whatever row the caller is saving.
    return s.dados->cdsProdutores.Texto("CD_PRODUTOR_IE");
}

// The receipt or invoice row takes the producer of the producer table's current row.
void CopiaIeProdutor(Sistema& s, Tabela& t) {
    // When the table has no such field, ProcuraCampo gives -1 and the copy is skipped instead of
    // throwing.
    const int campo = t.ProcuraCampo(u"CD_PRODUTOR_IE");
    if (campo >= 0) t.DefineTexto(campo, IeProdutorAtual(s));
}

// An empty result means no problem was found; both callers below rely on that.
QString ValidaCampos(Sistema& s, Tabela& t) { return RetornaValidaCampo(s, t, QString()); }

// ---- declarants ----

void AntesGravarDeclarante(Sistema& s, Tabela& t) {
    // Runs only in the dairy procedure. formulario is true only while the data procedure is active
    // and the user is on the declarant register tab. A duplicate IE on insert fills msg, and
    // ValidaDadosDeclarante is then skipped. Separator problems are added in every case. On any
    // problem the declarant is unselected, the register tab is shown and Abort leaves Grava before
    // the row is written.
    if (!s.ConsiderarProcedimentoLaticinios) return;
    const QString ie = t.Texto("CD_IE");
    const QString cnpj = t.Texto("CD_CNPJ");
    const bool inserindo = t.Estado() == EstadoTabela::Insercao;
    const bool formulario = s.ConsiderarProcedimentoDados && s.tela.pagina == PaginaPrincipal::Declarantes &&
                            s.tela.abaDeclarantes == AbaDeclarantes::Cadastro;
    QString msg;
    if (formulario) {
        // An empty CNAE is filled before validation, so ValidaDadosDeclarante sees a value.
        if (t.Texto("CD_CNAE").isEmpty()) t.DefineTexto("CD_CNAE", QStringLiteral("0000000"));
        if (inserindo && s.slEmpresasJaCadastradas.contains(ie))
            msg = QStringLiteral("Combinação CNPJ(") + cnpj + QStringLiteral(") IE(") + ie +
                  QStringLiteral(" já cadastrados!") + QLatin1Char('\n');
        if (msg.isEmpty()) msg = ValidaDadosDeclarante(s);
    }
    // Whoever posts, a "|" would shift every later value of the register file.
    msg += ProblemasSeparadorDeclarante(t);
    if (!msg.isEmpty()) {
        s.Declarante.Selecionado = false;
        s.ui.Mensagem(QStringLiteral("Favor informar ou corrigir os valores abaixo: \n\n") + msg);
        s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
        throw Abort();
    }
    // The pair is recorded only after every check passed. The duplicate test above looks for the
    // IE alone, but both the IE and the CNPJ are appended.
    if (formulario && inserindo) s.slEmpresasJaCadastradas << ie << cnpj;
}

// Wires the declarant hooks: numbering on insert, validation before post, and confirmation plus a
// rewrite of the register file on delete.
void InstalaDeclarantes(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // An insert drops any pending edit of the current row without posting it.
    g.AntesInserir = [](Tabela& t) {
        if (t.EmEdicao()) t.Cancela();
    };
    // The counter is incremented before use, so each new declarant gets one more than the highest
    // ID handed out so far.
    g.AposInserir = [&s](Tabela& t) {
        ++s.MaiorIdDeclarantes;
        t.DefineInteiro("ID", s.MaiorIdDeclarantes);
        DefineCaptionDeclaranteSelecionado(s, false);
        t.IncrementaContadorAlteracoes();
    };
    g.AntesEditar = [&s](Tabela&) { s.tela.painelPerfil.clear(); };
    g.AntesGravar = [&s](Tabela& t) { AntesGravarDeclarante(s, t); };
    g.AposGravar = [&s](Tabela& t) {
        if (!s.ConsiderarProcedimentoDados) return;
        s.ui.Status(QStringLiteral("Para selecionar um declarante retorne à aba <Declarante>/<Lista de "
                                   "declarantes> e dê um duplo clique sobre a linha desejada"));
        t.IncrementaContadorAlteracoes();
        s.Declarante.Quantidade = t.QuantidadeRegistros();
    };
    g.AposCancelar = [&s](Tabela&) { DefineCaptionDeclaranteSelecionado(s, true); };
    // A "no" answer throws from AntesExcluir, before Exclui removes anything.
    g.AntesExcluir = [&s](Tabela&) {
        if (!s.ui.Pergunta(QStringLiteral("Exclusão"),
                           QStringLiteral("Confirma exclusão do registro deste declarante?")))
            throw Abort();
    };
    // The current row is bookmarked before the register file is written, and the table goes back
    // to that row afterwards. MarcaLinhaAtual gives an empty bookmark when no row is left, and
    // then the return is skipped. A failed write is only shown, so the success message and the
    // switch to the declarant list still follow.
    g.AposExcluir = [&s](Tabela& t) {
        const Marcador atual = t.MarcaLinhaAtual();
        try {
            GravaArquivoDeclarantes(s);
        } catch (const std::exception& e) {
            s.ui.Mensagem(QString::fromUtf8(e.what()));
        }
        if (!atual.Vazio()) t.VaiParaMarcador(atual);
        s.ui.Mensagem(s.tela.captionDeclaranteSelecionado + QStringLiteral(" excluído com sucesso!") +
                      QStringLiteral("\n\n") +
                      QStringLiteral("Clique OK e retorne à aba <Lista de declarantes>"));
        s.tela.pagina = PaginaPrincipal::Declarantes;
        MostraAbaListaDeclarantes(s);
        s.ConsiderarProcedimentoDados = false;
    };
}

// ---- receipts ----

void InstalaDados(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // While the data procedure is active, inserts are refused outright.
    g.AntesInserir = [&s](Tabela&) {
        if (s.ConsiderarProcedimentoDados) throw Abort();
    };
    g.AposInserir = [&s](Tabela& t) { CopiaIeProdutor(s, t); };
    g.AntesGravar = [&s](Tabela& t) {
        if (!s.ConsiderarProcedimentoDados) return;
        QString erro = ValidaCampos(s, t);
        if (erro.isEmpty())
            erro =
                QStringLiteral("Inscrição do produtor neste registro deve ser igual à inscrição do produtor "
                               "selecionado!");
        throw ErroPost(QStringLiteral("Validação para IE: ") + IeProdutorAtual(s) + QLatin1Char('\n') +
                       kTracos + QLatin1Char('\n') + erro.trimmed());
    };
    // Grava catches the ErroPost from AntesGravar and passes it here. This hook shows the message
    // and throws Abort, so callers of Grava receive Abort and never the ErroPost itself.
    g.AoErroGravar = [&s](Tabela&, const ErroPost& e) {
        s.ui.Mensagem(e.Mensagem());
        throw Abort();
    };
}

// ---- producers ----

void AntesGravarProdutor(Sistema& s, Tabela& t) {
    // In interactive mode (ConsiderarProcedimentoProdutores) every problem is gathered in msg,
    // shown once, and the post is aborted. In import mode problems only go to slErros and the row
    // is still posted. The name is upper-cased in the row unless it is null. A CPF/CNPJ of 11
    // characters is checked by TestaCPF, one of 14 by TestaCgc, and any other length is refused;
    // for example, "123" gets the length message.
    const bool interativo = s.ConsiderarProcedimentoProdutores;
    const QString linha =
        QStringLiteral("Linha ") + QString::number(s.PosLinhaLida).rightJustified(8, QLatin1Char(' '));
    const QString inicioTela = linha + QStringLiteral(" - Campo <");
    const QString inicioLista = linha + QStringLiteral(" Tipo produtor: Campo <");
    const QString rotuloNome = t.CampoDef("NM_PRODUTOR").RotuloExibicao();
    const QString rotuloIe = t.CampoDef("CD_PRODUTOR_IE").RotuloExibicao();
    const QString rotuloCpf = t.CampoDef("CD_PRODUTOR_CPF").RotuloExibicao();
    QString msg;
    // A problem: shown interactively, listed in import mode.
    const auto aponta = [&](const QString& rotulo, const QString& tela, const QString& lista) {
        if (interativo)
            msg += inicioTela + rotulo + tela;
        else
            s.slErros.append(inicioLista + rotulo + lista);
    };

    const QString nome = t.Texto("NM_PRODUTOR").toUpper();
    if (!t.Nulo("NM_PRODUTOR")) t.DefineTexto("NM_PRODUTOR", nome);
    const qsizetype tamanhoNome = nome.trimmed().size();
    if (tamanhoNome == 0)
        aponta(rotuloNome, QStringLiteral("> não informado!\n"), QStringLiteral("> não informado!\n"));
    // A name of 1 to 3 characters goes to slErros in both modes, and in interactive mode to msg as
    // well.
    if (tamanhoNome >= 1 && tamanhoNome <= 3) {
        const QString resto = QStringLiteral("> (") + nome + QStringLiteral(") tamanho inválido!\n");
        if (interativo) msg += inicioTela + rotuloNome + resto;
        s.slErros.append(inicioLista + rotuloNome + resto);
    }

    const QString ie = t.Texto("CD_PRODUTOR_IE");
    if (ie.trimmed().isEmpty())
        aponta(rotuloIe, QStringLiteral("> (") + ie + QStringLiteral(") não informado!\n"),
               QStringLiteral("> (") + ie + QStringLiteral(") não informado!"));
    else if (!ChecaInscZQ(ie))
        aponta(rotuloIe, QStringLiteral("> (") + ie + QStringLiteral(") inválido!\n"),
               QStringLiteral("> (") + ie + QStringLiteral(") inválido!"));

    const QString cpf = t.Texto("CD_PRODUTOR_CPF").trimmed();
    const QString valorCpf = QStringLiteral("> (") + cpf;
    if (cpf.size() != 11 && cpf.size() != 14)
        aponta(rotuloCpf, valorCpf + QStringLiteral(") deve conter 11 ou 14 caracteres (CPF/CNPJ)!\n"),
               valorCpf + QStringLiteral(") deve conter 11 ou 14 caracteres (CPF/CNPJ)!"));
    else if (cpf.size() == 11 && !TestaCPF(cpf))
        aponta(rotuloCpf, valorCpf + QStringLiteral(") CPF inválido!\n"),
               valorCpf + QStringLiteral(") CPF inválido!"));
    else if (cpf.size() == 14 && !TestaCgc(cpf))
        aponta(rotuloCpf, valorCpf + QStringLiteral(") CPF/CNPJ inválido!\n"),
               valorCpf + QStringLiteral(") CNPJ inválido!"));

    if (interativo && !msg.isEmpty()) {
        s.ui.Mensagem(msg);
        throw Abort();
    }
}

void InstalaProdutores(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    // Labels are set again on every open, after Abre has rebuilt the table.
    g.AposAbrir = [](Tabela& t) { ModuloDados::RotulaProdutores(t); };
    g.AntesInserir = [&s](Tabela&) {
        if (s.ConsiderarProcedimentoProdutores) throw Abort();
    };
    g.AntesGravar = [&s](Tabela& t) { AntesGravarProdutor(s, t); };
}

// ---- invoices ----

void InstalaNotasFiscais(Sistema& s, Tabela& t) {
    GanchosTabela& g = t.ganchos;
    g.AntesInserir = [&s](Tabela&) {
        if (s.ConsiderarProcedimentoNotas) throw Abort();
    };
    g.AposInserir = [&s](Tabela& t) { CopiaIeProdutor(s, t); };
    // Exceptions thrown by the validation are shown and turned into Abort, as found problems are.
    // The post goes ahead only when the procedure is off or nothing was found.
    g.AntesGravar = [&s](Tabela& t) {
        if (!s.ConsiderarProcedimentoNotas) return;
        QString problemas;
        try {
            problemas = ValidaCampos(s, t);
        } catch (const std::exception& e) {
            s.ui.Mensagem(QString::fromUtf8(e.what()));
            throw Abort();
        }
        if (problemas.isEmpty()) return;
        s.ui.Mensagem(QStringLiteral("Validação para IE ") + IeProdutorAtual(s) + QLatin1Char('\n') +
                      kTracos + QLatin1Char('\n') + problemas);
        throw Abort();
    };
}

} // namespace

// Exclui calls AntesExcluir before touching the row, so a delete on the media table always stops
// there. Esvazia calls no hooks and still empties it.
void InstalaRegrasTabelas(Sistema& s) {
    ModuloDados& m = *s.dados;
    InstalaDeclarantes(s, m.cdsDeclarantes);
    InstalaDados(s, m.cdsDados);
    InstalaProdutores(s, m.cdsProdutores);
    InstalaNotasFiscais(s, m.cdsNotasFiscais);
    // Media rows leave the table only when the media list rebuilds it.
    m.cdsArquivosTransmissiveis.ganchos.AntesExcluir = [](Tabela&) { throw Abort(); };
}

} // namespace brenvo
