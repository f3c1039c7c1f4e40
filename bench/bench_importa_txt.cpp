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

#include "app/inicializacao.h"
#include "comum_importacao.h"

#include "import/leitor_txt.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <iostream>

using namespace brenvo;
using namespace brenvo::bench;

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    OpcoesImportacao op;
    const gerador::OpcoesMes& o = op.mes;
    bool semAwk = false;
    int repeticoes = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (op.Le(args, i)) continue;
        if (args[i] == "--repeticoes" && i + 1 < args.size())
            repeticoes = std::max(1, args[++i].toInt());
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
    pasta.setAutoRemove(!op.manter);
    const QString arquivo = MesParaImportar(op, pasta, "txt", gerador::GravaMesTxt);
    if (arquivo.isEmpty()) return 1;
    const double mb = QFileInfo(arquivo).size() / 1048576.0;
    std::printf("arquivo: %s (%.1f MiB)\n", qPrintable(arquivo), mb);

    InteracaoSilenciosa ui;
    const auto criado = CriaSistema(ui, pasta.filePath(QStringLiteral("instalacao")));
    Sistema& s = *criado;
    PreparaSistema(s, o, "txt");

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

    const Medida awk =
        semAwk ? Medida{}
               : ExecutaMelhor(
                     [&] {
                         return ExecutaPrograma({"awk", "-F|", "{n+=NF} END{print n}", arquivo.toStdString()},
                                                "/dev/null");
                     },
                     repeticoes);

    std::printf("\n%-44s %9s %12s %10s\n", "", "tempo (s)", "pico (MiB)", "pico/arq.");
    auto linha = [&](const char* nome, double seg, long kb) {
        std::printf("%-44s %9.3f %12.1f %9.2fx\n", nome, seg, kb / 1024.0, kb / 1024.0 / mb);
    };
    linha("ImportaTabelasDoTxt (processo inteiro)", melhor, picoKb);
    std::printf("%-44s %9s %12.1f\n", "  dos quais antes de importar (RSS)", "", antesKb / 1024.0);
    if (!semAwk) {
        std::printf("%-44s %9.3f\n", "awk -F'|' '{n+=NF}'", awk.segundos);
        std::printf("\nimportação / awk: %.2fx o tempo\n", melhor / awk.segundos);
    }
    return sucesso ? 0 : 1;
}
