// The text import of a large month, measured against a field-splitting pass of awk over the same file
// in the same run: `awk -F'|' '{n+=NF} END{print n}'`. Our side is the whole reading (both passes,
// every check, the three tables filled and indexed); awk only splits the lines into fields.
//
//   bench_importa_txt [--produtores N] [--recebimentos M] [--arquivo F] [--manter] [--sem-awk]
//   [--repeticoes R]
//
// Without --arquivo a synthetic month is generated into a temporary folder (20 000 producers x 30
// receipts by default: 600 000 receipt lines, about 29 MB). Each side runs R times (3 by default) and
// the best time counts. Peak memory is the process's resident high-water mark from the start of the
// process (what a command-line import would show). awk's peak is not shown here: a forked child's
// high-water mark starts at its parent's size. bench/importa_txt.sh times both sides as separate
// processes, memory included.

#include "gerador_mes.h"

#include "app/sistema.h"
#include "import/leitor_txt.h"
#include "import/periodo.h"
#include "layout/leiautes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

using namespace brenvo;

namespace {

long StatusKb(const char* campo) {
    std::ifstream f("/proc/self/status");
    std::string linha;
    const std::string chave = std::string(campo) + ":";
    while (std::getline(f, linha))
        if (linha.rfind(chave, 0) == 0) return std::stol(linha.substr(chave.size()));
    return -1;
}

// A child process, timed; its output goes nowhere.
double Executa(const std::vector<std::string>& args) {
    std::fflush(stdout);
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int estado = 0;
    waitpid(pid, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? t.nsecsElapsed() / 1e9 : -1;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    gerador::OpcoesMes o;
    o.produtores = 20000;
    o.recebimentos = 30;
    QString arquivo;
    bool manter = false, semAwk = false;
    int repeticoes = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--produtores" && i + 1 < args.size())
            o.produtores = args[++i].toInt();
        else if (args[i] == "--recebimentos" && i + 1 < args.size())
            o.recebimentos = args[++i].toInt();
        else if (args[i] == "--arquivo" && i + 1 < args.size())
            arquivo = args[++i];
        else if (args[i] == "--repeticoes" && i + 1 < args.size())
            repeticoes = std::max(1, args[++i].toInt());
        else if (args[i] == "--manter")
            manter = true;
        else if (args[i] == "--sem-awk")
            semAwk = true;
        else {
            std::cerr
                << "uso: bench_importa_txt [--produtores N] [--recebimentos M] [--arquivo F] [--manter] "
                   "[--sem-awk] [--repeticoes R]\n";
            return 2;
        }
    }

    QTemporaryDir pasta;
    pasta.setAutoRemove(!manter);
    if (arquivo.isEmpty()) {
        arquivo = pasta.filePath(
            QStringLiteral("BRV_H_01_%1_%2%3.txt").arg(o.ie).arg(o.ano).arg(o.mes, 2, 10, QLatin1Char('0')));
        QElapsedTimer t;
        t.start();
        gerador::GravaMesTxt(o, arquivo);
        std::printf("mês gerado: %d produtores x %d recebimentos em %.2f s\n", o.produtores, o.recebimentos,
                    t.nsecsElapsed() / 1e9);
    }
    const double mb = QFileInfo(arquivo).size() / 1048576.0;
    std::printf("arquivo: %s (%.1f MiB)\n", qPrintable(arquivo), mb);

    InteracaoSilenciosa ui;
    Sistema s(ui, pasta.filePath(QStringLiteral("instalacao")));
    CarregaLeiautes(s);
    Tabela& decl = s.dados->cdsDeclarantes;
    decl.Anexa();
    decl.DefineTexto(QStringLiteral("NM_DECLARANTE"), o.nome);
    decl.DefineTexto(QStringLiteral("CD_CNPJ"), o.cnpj);
    decl.DefineTexto(QStringLiteral("CD_IE"), o.ie);
    decl.DefineTexto(QStringLiteral("DS_EMAIL"), o.email);
    decl.Grava();
    s.Periodo = *RetornaPeriodo(o.ano, o.mes, QStringLiteral(".txt"));

    const long antesKb = StatusKb("VmRSS");
    double melhor = 1e30;
    for (int r = 0; r < repeticoes; ++r) {
        QElapsedTimer t;
        t.start();
        try {
            ImportaTabelasDoTxt(s, arquivo);
        } catch (const std::exception& e) {
            std::printf("falha: %s\n", e.what());
            return 1;
        }
        melhor = std::min(melhor, t.nsecsElapsed() / 1e9);
    }
    const long picoKb = StatusKb("VmHWM");

    const bool sucesso = s.slErros.isEmpty() || s.slErros.first().size() <= 10;
    std::printf("importação: %s, %d produtores, %d recebimentos, %d notas, %lld linhas em slErros\n",
                sucesso ? "aceita" : "recusada", s.dados->cdsProdutores.QuantidadeRegistros(),
                s.dados->cdsDados.QuantidadeRegistros(), s.dados->cdsNotasFiscais.QuantidadeRegistros(),
                static_cast<long long>(s.slErros.size()));
    for (qsizetype i = 0; i < std::min<qsizetype>(s.slErros.size(), 5); ++i)
        std::printf("  %s\n", qPrintable(s.slErros[i].left(160)));

    double awk = 1e30;
    for (int r = 0; r < repeticoes && !semAwk; ++r)
        awk = std::min(awk, Executa({"awk", "-F|", "{n+=NF} END{print n}", arquivo.toStdString()}));

    std::printf("\n%-44s %9s %12s %10s\n", "", "tempo (s)", "pico (MiB)", "pico/arq.");
    auto linha = [&](const char* nome, double seg, long kb) {
        std::printf("%-44s %9.3f %12.1f %9.2fx\n", nome, seg, kb / 1024.0, kb / 1024.0 / mb);
    };
    linha("ImportaTabelasDoTxt (processo inteiro)", melhor, picoKb);
    std::printf("%-44s %9s %12.1f\n", "  dos quais antes de importar (RSS)", "", antesKb / 1024.0);
    if (!semAwk) {
        std::printf("%-44s %9.3f\n", "awk -F'|' '{n+=NF}'", awk);
        std::printf("\nimportação / awk: %.2fx o tempo\n", melhor / awk);
    }
    return sucesso ? 0 : 1;
}
