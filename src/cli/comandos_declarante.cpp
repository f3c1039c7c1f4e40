// declarante incluir|listar|editar|excluir: the declarant register from the terminal. Each command
// runs the register form's own rules as they stand after the main window's activation, and the
// register is saved as closing the program saves it.

#include "contexto_cli.h"

#include "declarants/declarantes.h"
#include "declarants/formulario_declarante.h"
#include "declarants/registro_declarantes.h"

namespace brenvo::cli {

namespace {

const QString kSintaxe = QStringLiteral(
    "declarante incluir --nome N --cnpj C --ie I --email E [--cnae X] [--segmento S] | listar | "
    "editar ID [--nome N] [--cnpj C] [--ie I] [--email E] [--cnae X] [--segmento S] | excluir ID [--sim]");

bool Informada(const ContextoCli& ctx, const char* opcao) {
    return ctx.parser->isSet(QLatin1String(opcao));
}
QString ValorOpcao(const ContextoCli& ctx, const char* opcao) {
    return ctx.parser->value(QLatin1String(opcao));
}

// This is true when any form-box option or --segmento was given; Editar refuses to open anything
// otherwise.
bool AlgumValorInformado(const ContextoCli& ctx) {
    for (const CaixaFormularioDeclarante& c : kCaixasFormularioDeclarante)
        if (Informada(ctx, c.opcao)) return true;
    return Informada(ctx, "segmento");
}

// The values typed into the form; false (message printed) when the segment is unknown.
bool PreencheFormulario(ContextoCli& ctx, Sistema& s) {
    // Only the options given are typed, through the same entry as the form, so boxes left out keep
    // what the current row holds. The fields go in before the segment.
    for (const CaixaFormularioDeclarante& c : kCaixasFormularioDeclarante)
        if (Informada(ctx, c.opcao))
            DigitaCampoDeclarante(s, QLatin1String(c.campo), ValorOpcao(ctx, c.opcao));
    if (Informada(ctx, "segmento")) {
        // A negative index means no segment matched, and the message lists the known ones joined
        // by "; ".
        const int i = ProcuraSegmento(s.leiautes.Segmentos, ValorOpcao(ctx, "segmento"));
        if (i < 0) {
            ImprimeErro(
                QStringLiteral("Segmento desconhecido: %1 (segmentos disponíveis: %2)")
                    .arg(ValorOpcao(ctx, "segmento"), s.leiautes.Segmentos.Itens.join(QStringLiteral("; "))));
            return false;
        }
        EscolheSegmentoDeclarante(s, i);
    }
    return true;
}

// The post button: the rules show why a post is refused.
bool Grava(Tabela& t, InteracaoTerminal& ui) {
    // An Abort is swallowed without a message of its own, while an ErroTabela is shown through the
    // terminal interaction as an error.
    try {
        t.Grava();
        return true;
    } catch (const Abort&) {
    } catch (const ErroTabela& e) {
        ui.Mensagem(e.Mensagem(), QString(), Icone::Erro);
    }
    // Whichever way the post was refused, a row still in edit is cancelled, so the table is not
    // left with pending changes.
    if (t.EmEdicao()) t.Cancela();
    return false;
}

// The exit code comes from saving the register the way closing the program saves it.
int Fecha(Sistema& s) {
    return GravaDeclarantesNoFechamento(s) ? kSaidaOk : kSaidaNaoExecutou;
}

void ImprimeLinha(const QString& linha) {
    Imprime(kCabecalhoListaDeclarantes + QLatin1Char('\n') + linha);
}

// The steps follow the window: the declarant page, the register tab, the maintenance bar, and only
// then a new row.
int Incluir(ContextoCli& ctx) {
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxe);
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    Tabela& t = s->dados->cdsDeclarantes;
    s->tela.pagina = PaginaPrincipal::Declarantes;
    s->tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    AcionaBarraManutencao(*s);
    t.Anexa();
    // The segment box shows the new row's (empty) segment until one is chosen.
    s->leiautes.Segmentos.ItemIndex = -1;
    // A refusal here returns before Fecha, so the register is not saved.
    if (!PreencheFormulario(ctx, *s)) return kSaidaNaoExecutou;
    if (!Grava(t, ctx.ui)) return kSaidaNaoExecutou;
    // Prints the row as posted, under the list header.
    ImprimeLinha(RetornaItemApuracaoDeclarantes(t));
    return Fecha(*s);
}

int Listar(ContextoCli& ctx) {
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxe);
    // Only reads: it runs beside the window and on a read-only workspace.
    Sistema* s = AbreComoJanelaPrincipal(ctx, Acesso::Leitura);
    if (!s) return kSaidaNaoExecutou;
    Imprime(kCabecalhoListaDeclarantes);
    for (const QString& l : s->tela.linhasDeclarantes)
        Imprime(l);
    return kSaidaOk;
}

// Selects the list line of the ID given and opens the register form on it, as the user does.
Sistema* AbreNoCadastro(ContextoCli& ctx, int* saida) {
    *saida = kSaidaNaoExecutou;
    if (ctx.argumentos.size() < 2) {
        *saida = ErroDeUso(QStringLiteral("Informe o ID do declarante."), kSintaxe);
        return nullptr;
    }
    if (ctx.argumentos.size() > 2) {
        *saida = ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(2)), kSintaxe);
        return nullptr;
    }
    bool ok = false;
    const int id = ctx.argumentos[1].toInt(&ok);
    if (!ok) {
        *saida = ErroDeUso(QStringLiteral("ID inválido: %1").arg(ctx.argumentos[1]), kSintaxe);
        return nullptr;
    }
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return nullptr;
    // The ID is matched against the list lines the window shows; when it is not found, the message
    // is printed and saida stays kSaidaNaoExecutou.
    const int linha = ProcuraLinhaDeclarantePorId(s->tela.linhasDeclarantes, id);
    if (linha < 0) {
        ImprimeErro(QStringLiteral("Declarante de ID %1 não encontrado no cadastro.").arg(id));
        return nullptr;
    }
    // The line is clicked before the tab changes, so the form opens on that declarant. The tab
    // change can be refused, which ends the command.
    ClicaLinhaDeclarante(*s, linha);
    s->tela.pagina = PaginaPrincipal::Declarantes;
    if (!AlteraAbaDeclarantes(*s, AbaDeclarantes::Cadastro)) return nullptr;
    AcionaBarraManutencao(*s);
    return s;
}

int Editar(ContextoCli& ctx) {
    // This is checked before any workspace is opened, so a bare "editar 7" stops at usage.
    if (!AlgumValorInformado(ctx))
        return ErroDeUso(QStringLiteral("Informe ao menos um valor a alterar (--nome, --cnpj, --ie, --email, "
                                        "--cnae ou --segmento)."),
                         kSintaxe);
    int saida = kSaidaOk;
    Sistema* s = AbreNoCadastro(ctx, &saida);
    if (!s) return saida;
    Tabela& t = s->dados->cdsDeclarantes;
    // The current row is put in edit before the boxes are typed into.
    t.Edita();
    if (!PreencheFormulario(ctx, *s)) return kSaidaNaoExecutou;
    if (!Grava(t, ctx.ui)) return kSaidaNaoExecutou;
    ImprimeLinha(RetornaItemApuracaoDeclarantes(t));
    return Fecha(*s);
}

int Excluir(ContextoCli& ctx) {
    int saida = kSaidaOk;
    Sistema* s = AbreNoCadastro(ctx, &saida);
    if (!s) return saida;
    try {
        // An Abort ends the command without a message; an ErroTabela prints its message. Either
        // way the register is not saved.
        s->dados->cdsDeclarantes.Exclui();
    } catch (const Abort&) {
        return kSaidaNaoExecutou;
    } catch (const ErroTabela& e) {
        ImprimeErro(e.Mensagem());
        return kSaidaNaoExecutou;
    }
    return Fecha(*s);
}

int Declarante(ContextoCli& ctx) {
    if (ctx.argumentos.isEmpty())
        return ErroDeUso(QStringLiteral("Informe a operação: incluir, listar, editar ou excluir."), kSintaxe);
    // The operation is matched case-insensitively ("LISTAR" works), but an unknown one is echoed
    // as typed.
    const QString op = ctx.argumentos[0].toLower();
    if (op == QLatin1String("incluir")) return Incluir(ctx);
    if (op == QLatin1String("listar")) return Listar(ctx);
    if (op == QLatin1String("editar")) return Editar(ctx);
    if (op == QLatin1String("excluir")) return Excluir(ctx);
    return ErroDeUso(QStringLiteral("Operação desconhecida: %1").arg(ctx.argumentos[0]), kSintaxe);
}

QCommandLineOption Opcao(const char* nome, const char* descricao, const char* valor) {
    // The name and value placeholder are plain ASCII, while the description is read as UTF-8
    // because it holds accented text such as "inscrição".
    return QCommandLineOption(QLatin1String(nome), QString::fromUtf8(descricao), QLatin1String(valor));
}

} // namespace

// The options declared here are the ones Informada and ValorOpcao can find through ctx.parser.
QList<Comando> ComandosDeclarante() {
    return {
        {QStringLiteral("declarante"),
         QStringLiteral(
             "incluir|listar|editar ID|excluir ID [--nome N] [--cnpj C] [--ie I] [--email E] [--cnae X] "
             "[--segmento S]"),
         QStringLiteral(
             "cadastro de declarantes: inclui, lista, altera ou exclui (pergunta; --sim confirma)"),
         {Opcao("nome", "nome do declarante", "N"), Opcao("cnpj", "CNPJ do declarante", "C"),
          Opcao("ie", "inscrição estadual", "I"), Opcao("email", "email principal", "E"),
          Opcao("cnae", "código CNAE", "X"), Opcao("segmento", "segmento (código ou descrição)", "S")},
         Declarante},
    };
}

} // namespace brenvo::cli
