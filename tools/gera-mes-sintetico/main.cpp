// gera-mes-sintetico: writes a synthetic month of one declarant as a source file, for tests,
// benchmarks and demonstrations. Every identifier is valid unless a fault is asked for.

#include "gerador_mes.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <iostream>

using namespace brenvo::gerador;

namespace {

// Prints the message after the program's name on standard error and returns 2, the status main
// returns for every bad option and every failure caught below.
int Erro(const QString& texto) {
    std::cerr << "gera-mes-sintetico: " << texto.toStdString() << std::endl;
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("gera-mes-sintetico"));

    // The help for --falhas lists each fault name with its description from TiposFalha, in that
    // table's order, so the help always matches the generator's own list.
    QString falhasAjuda = QStringLiteral("falhas a injetar, separadas por vírgula, cada uma com :N opcional "
                                         "(quantos produtores a recebem):");
    for (const auto& [nome, descricao] : TiposFalha())
        falhasAjuda += QStringLiteral("\n  %1 - %2").arg(nome, descricao);

    // Default-constructed options supply each option's default text, so an unset option yields the
    // same value OpcoesMes would hold.
    const OpcoesMes padrao;
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Gera um mês sintético de recebimentos de leite de um declarante."));
    p.addHelpOption();
    const QCommandLineOption optIe("ie", "IE do declarante", "IE", padrao.ie);
    const QCommandLineOption optCnpj("cnpj", "CNPJ do declarante", "CNPJ", padrao.cnpj);
    const QCommandLineOption optEmail("email", "e-mail do declarante", "EMAIL", padrao.email);
    const QCommandLineOption optNome("nome", "nome do declarante", "NOME", padrao.nome);
    const QCommandLineOption optAno("ano", "ano do período", "AAAA", QString::number(padrao.ano));
    const QCommandLineOption optMes("mes", "mês do período (1-12)", "M", QString::number(padrao.mes));
    const QCommandLineOption optProdutores("produtores", "quantidade de produtores", "N",
                                           QString::number(padrao.produtores));
    const QCommandLineOption optRecebimentos("recebimentos", "recebimentos por produtor", "M",
                                             QString::number(padrao.recebimentos));
    const QCommandLineOption optFormato("formato", "formato do arquivo (xml, txt ou xlsx)", "FORMATO", "xml");
    const QCommandLineOption optSaida("saida", "arquivo a gravar", "ARQUIVO");
    const QCommandLineOption optFalhas("falhas", falhasAjuda, "LISTA");
    const QCommandLineOption optSemente("semente", "semente dos sorteios", "S",
                                        QString::number(padrao.semente));
    const QCommandLineOption optRepetitivo(
        "repetitivo", "valores que se repetem mais: dois nomes, poucas quantidades diárias, três placas");
    p.addOptions({optIe, optCnpj, optEmail, optNome, optAno, optMes, optProdutores, optRecebimentos,
                  optFormato, optSaida, optFalhas, optSemente, optRepetitivo});
    p.process(app);

    OpcoesMes o;
    o.ie = p.value(optIe);
    o.cnpj = p.value(optCnpj);
    o.email = p.value(optEmail);
    o.nome = p.value(optNome);
    // One flag per numeric conversion: empty or non-numeric text (for example "--mes abc") fails
    // here, before anything is written. Ranges such as month 1 to 12 are not checked here but left
    // to the generator.
    bool ok[5] = {};
    o.ano = p.value(optAno).toInt(&ok[0]);
    o.mes = p.value(optMes).toInt(&ok[1]);
    o.produtores = p.value(optProdutores).toInt(&ok[2]);
    o.recebimentos = p.value(optRecebimentos).toInt(&ok[3]);
    o.semente = p.value(optSemente).toUInt(&ok[4]);
    o.repetitivo = p.isSet(optRepetitivo);
    for (bool b : ok)
        if (!b) return Erro(QStringLiteral("valor numérico inválido; veja --help"));
    // The format is compared lowercased, so "XLSX" is accepted; the error message echoes the text
    // as typed.
    const QString formato = p.value(optFormato).toLower();
    if (formato != QLatin1String("xml") && formato != QLatin1String("txt") &&
        formato != QLatin1String("xlsx"))
        return Erro(
            QStringLiteral("formato \"%1\" desconhecido (xml, txt ou xlsx)").arg(p.value(optFormato)));
    QString saida = p.value(optSaida);
    // With no --saida the name is built from the options: IE 0000000000183, 2022, month 1 and xml
    // give "BRV_H_01_0000000000183_202201.xml", the month padded to two digits.
    if (saida.isEmpty())
        saida = QStringLiteral("BRV_H_01_%1_%2%3.%4")
                    .arg(o.ie)
                    .arg(o.ano)
                    .arg(o.mes, 2, 10, QLatin1Char('0'))
                    .arg(formato);

    try {
        // Fault parsing sits inside the try, so any std::exception it throws ends like a write
        // failure: its message on standard error and status 2.
        o.falhas = LeFalhas(p.value(optFalhas));
        if (formato == QLatin1String("xlsx"))
            GravaMesXlsx(o, saida);
        else if (formato == QLatin1String("txt"))
            GravaMesTxt(o, saida);
        else
            GravaMesXml(o, saida);
    } catch (const std::exception& e) {
        return Erro(QString::fromUtf8(e.what()));
    }
    // On success only the written path goes to standard output, and the status is 0.
    QTextStream(stdout) << saida << Qt::endl;
    return 0;
}
