// verificar / formatar: identifier checks from the terminal. They need no workspace.

#include "contexto_cli.h"

#include "validation/validadores.h"

#include <functional>

namespace brenvo::cli {

namespace {

// Pairs a type name as typed on the command line with its test. std::function lets an entry be a
// lambda that fixes extra arguments, as the cep entry does.
struct Verificacao {
    const char* tipo;
    std::function<bool(const QString&)> testa;
};

// A static local built on the first call and returned by reference, so the pointer Verificar keeps
// into it stays valid for the whole run.
const QList<Verificacao>& Verificacoes() {
    static const QList<Verificacao> lista = {
        {"cpf", TestaCPF},
        {"cnpj", TestaCgc},
        {"ie", ChecaInscZQ},
        // The tax office's own state is the only one the system checks postal codes for.
        {"cep", [](const QString& v) { return ChecaCEP(v, QStringLiteral("ZQ")); }},
        {"uf", ChecaEstado},
        {"placa", TestaPlaca},
        {"masp", TestaMASP},
        {"chave", TestaChaveNFe},
        {"email", ValidaEmail},
    };
    return lista;
}

// Joins the type names in table order with "|", e.g. "cpf|cnpj|ie|…", for the syntax line and for
// the help.
QString TiposVerificacao() {
    QStringList tipos;
    for (const Verificacao& v : Verificacoes())
        tipos << QLatin1String(v.tipo);
    return tipos.join(QLatin1Char('|'));
}

int Verificar(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("verificar %1 VALOR").arg(TiposVerificacao());
    const QStringList& args = ctx.argumentos;
    if (args.isEmpty()) return ErroDeUso(QStringLiteral("Informe o tipo e o valor a verificar."), sintaxe);
    const QString tipo = args[0].toLower();
    const Verificacao* escolhida = nullptr;
    // The type argument is lowercased first, so "CPF" matches "cpf". The names in the table are
    // all distinct, so at most one entry matches.
    for (const Verificacao& v : Verificacoes())
        if (tipo == QLatin1String(v.tipo)) escolhida = &v;
    if (!escolhida) return ErroDeUso(QStringLiteral("Tipo desconhecido: %1").arg(args[0]), sintaxe);
    // The type is checked before the value count, so an unknown type is reported even when the
    // value is missing too.
    if (args.size() < 2) return ErroDeUso(QStringLiteral("Informe o valor a verificar."), sintaxe);
    // A value split by the shell at its spaces arrives as extra arguments, hence the hint to quote
    // it.
    if (args.size() > 2)
        return ErroDeUso(ArgumentosAMais(args.mid(2)) +
                             QStringLiteral(" (um valor com espaços vai entre aspas)"),
                         sintaxe);
    // A test may throw ErroConversao instead of returning false. That is reported as "inválido"
    // with its message and the same exit status 1.
    try {
        const bool valido = escolhida->testa(args[1]);
        Imprime(valido ? QStringLiteral("válido") : QStringLiteral("inválido"));
        return valido ? kSaidaOk : kSaidaDadosRecusados;
    } catch (const ErroConversao& e) {
        Imprime(QStringLiteral("inválido: ") + e.Mensagem());
        return kSaidaDadosRecusados;
    }
}

// Accepts only cnpj and ie, and formats the IE for state "ZQ". The value is not checked first:
// whatever the formatter gives is printed, with exit 0.
int Formatar(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("formatar cnpj|ie VALOR");
    const QStringList& args = ctx.argumentos;
    if (args.isEmpty()) return ErroDeUso(QStringLiteral("Informe o tipo e o valor a formatar."), sintaxe);
    const QString tipo = args[0].toLower();
    if (tipo != QLatin1String("cnpj") && tipo != QLatin1String("ie"))
        return ErroDeUso(QStringLiteral("Tipo desconhecido: %1").arg(args[0]), sintaxe);
    if (args.size() < 2) return ErroDeUso(QStringLiteral("Informe o valor a formatar."), sintaxe);
    if (args.size() > 2)
        return ErroDeUso(ArgumentosAMais(args.mid(2)) +
                             QStringLiteral(" (um valor com espaços vai entre aspas)"),
                         sintaxe);
    Imprime(tipo == QLatin1String("cnpj") ? FormataCNPJ(args[1])
                                          : FormataINSC(args[1], QStringLiteral("ZQ")));
    return kSaidaOk;
}

} // namespace

// The syntax shown for verificar comes from the table, so a new entry there appears in the help as
// well.
QList<Comando> ComandosVerificacao() {
    return {
        {QStringLiteral("verificar"),
         TiposVerificacao() + QStringLiteral(" VALOR"),
         QStringLiteral("confere um identificador: imprime \"válido\" (saída 0) ou \"inválido\" (saída 1)"),
         {},
         Verificar},
        {QStringLiteral("formatar"),
         QStringLiteral("cnpj|ie VALOR"),
         QStringLiteral("imprime o CNPJ ou a inscrição estadual no formato de exibição"),
         {},
         Formatar},
    };
}

} // namespace brenvo::cli
