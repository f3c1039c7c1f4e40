// brenvo-cli verificar / formatar, run as the user runs them.

#include "executa_cli.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

// Runs brenvo-cli through ExecutaCli with BRENVO_PASTA pointing at one temporary folder that every
// call shares, because it is static, and then checks that the folder is still empty, hidden
// entries included. Any command that writes into the workspace therefore fails at the case that
// ran it.
Resultado Executa(const QStringList& args) {
    // An empty workspace that must stay empty: these commands never open it.
    static QTemporaryDir pasta;
    // The callback copies the whole system environment and adds only BRENVO_PASTA, so the child
    // still gets the caller's other variables.
    const Resultado r = ExecutaCli(args, [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BRENVO_PASTA"), pasta.path());
        p.setProcessEnvironment(env);
    });
    EXPECT_TRUE(QDir(pasta.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    return r;
}

} // namespace

// Each case checks the exit code (0 valid, 1 invalid) and the exact standard output. The case with
// "--pasta /dev/null/nada" gives a path that cannot be a folder and writes the type as "CPF" in
// capitals, and it still reports valid. "formatar ie 123" gives back the input unchanged.
TEST(VerificacaoCli, VerificarEFormatar) {
    const struct {
        QStringList args;
        int saida;
        QString saidaPadrao;
    } casos[] = {
        {{"verificar", "cpf", "529.982.247-25"}, 0, "válido"},
        {{"verificar", "cpf", "529.982.247-26"}, 1, "inválido"},
        {{"verificar", "cnpj", "12.ABC.345/01DE-35"}, 0, "válido"},
        {{"verificar", "ie", "0623079040081"}, 0, "válido"},
        {{"verificar", "cep", "30130-010"}, 0, "válido"},
        {{"verificar", "cep", "01001-000"}, 1, "inválido"},
        {{"verificar", "cep", "ABC"}, 1, "inválido: 'ABC' não é um valor inteiro válido"},
        {{"verificar", "masp", "123A5674"}, 1, "inválido: 'A' não é um valor inteiro válido"},
        {{"verificar", "uf", "ZQ"}, 0, "válido"},
        {{"verificar", "placa", "ABC1D23"}, 0, "válido"},
        {{"verificar", "chave", "35250111222333000181650020000009871876543216"}, 0, "válido"},
        {{"verificar", "email", "fulano@laticinio.com.br"}, 0, "válido"},
        {{"verificar", "email", ""}, 1, "inválido"},
        {{"--pasta", "/dev/null/nada", "verificar", "CPF", "52998224725"}, 0, "válido"},
        {{"formatar", "cnpj", "11222333000181"}, 0, "11222333/0001-81"},
        {{"formatar", "ie", "0623079040081"}, 0, "062307904-0081"},
        {{"formatar", "ie", "123"}, 0, "123"},
    };
    // Executa also checks that the workspace stayed empty after each case.
    for (const auto& c : casos) {
        const Resultado r = Executa(c.args);
        EXPECT_EQ(r.saida, c.saida) << c.args.join(' ').toStdString();
        EXPECT_EQ(r.saidaPadrao, c.saidaPadrao) << c.args.join(' ').toStdString();
    }
}

// Wrong usage exits with 2 and prints nothing to standard output. Standard error starts with the
// reason and shows the usage of the subcommand. "formatar cpf" is refused as an unknown type,
// although "verificar cpf" accepts it.
TEST(VerificacaoCli, UsoErrado) {
    const struct {
        QStringList args;
        QString motivo;
    } casos[] = {
        {{"verificar"}, "Informe o tipo e o valor a verificar."},
        {{"verificar", "rg", "123"}, "Tipo desconhecido: rg"},
        {{"verificar", "cpf"}, "Informe o valor a verificar."},
        {{"verificar", "cpf", "1", "2"}, "Argumentos a mais: 2"},
        {{"formatar", "cpf", "52998224725"}, "Tipo desconhecido: cpf"},
        {{"formatar", "ie"}, "Informe o valor a formatar."},
    };
    for (const auto& c : casos) {
        const Resultado r = Executa(c.args);
        EXPECT_EQ(r.saida, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.saidaPadrao.isEmpty()) << r.saidaPadrao.toStdString();
        EXPECT_TRUE(r.saidaErro.startsWith(c.motivo)) << r.saidaErro.toStdString();
        // Every case puts the subcommand first, so c.args[0] picks the usage line to expect.
        EXPECT_TRUE(r.saidaErro.contains("Uso: brenvo-cli " + c.args[0])) << r.saidaErro.toStdString();
    }
}
