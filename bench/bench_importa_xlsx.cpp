// The spreadsheet import of a large month, measured against `unzip -p` of the same workbook to
// /dev/null in the same run: wall time and peak memory of the workbook reading alone (the three sheets
// into their used rectangles), of the whole import (every check, the three tables filled and indexed),
// and of unzip, which only inflates. Wall and processor times are both shown: the processor time is
// the steadier figure on a machine shared with other work.
//
//   bench_importa_xlsx [--produtores N] [--recebimentos M] [--arquivo F] [--manter] [--sem-unzip] [--vezes K]
//
// Without --arquivo a synthetic month is generated into a temporary folder (20 000 producers x 30
// receipts by default: 600 000 receipts). Each measure runs in a child process of its own, so its peak
// memory (the resident high-water mark) is its own; each runs K times (3 by default) and the fastest run
// counts, since the machine is shared.

#include "app/inicializacao.h"
#include "comum_importacao.h"

#include "import/leitor_xlsx.h"
#include "import/planilha_xlsx.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <zip.h>

#include <iostream>

using namespace brenvo;
using namespace brenvo::bench;

namespace {

int gVezes = 3;
int gRodada = 0; // which run of a measure a child is (it reports only in the first)

Medida Executa(const std::function<int()>& filho) {
    return ExecutaMelhor(filho, gVezes, &gRodada);
}

// Uncompressed bytes of the sheets and of the shared strings, as the package declares them.
std::pair<double, double> TamanhosPartes(const QString& arquivo) {
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), ZIP_RDONLY, &erro);
    double folhas = 0, textos = 0;
    if (!z) return {0, 0};
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        if (zip_stat_index(z, static_cast<zip_uint64_t>(i), 0, &st) != 0) continue;
        const std::string nome = st.name;
        if (nome.rfind("xl/worksheets/", 0) == 0) folhas += static_cast<double>(st.size);
        if (nome == "xl/sharedStrings.xml") textos += static_cast<double>(st.size);
    }
    zip_discard(z);
    return {folhas / 1e6, textos / 1e6};
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    OpcoesImportacao op;
    const gerador::OpcoesMes& o = op.mes;
    bool semUnzip = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (op.Le(args, i)) continue;
        if (args[i] == "--sem-unzip")
            semUnzip = true;
        else if (args[i] == "--vezes" && i + 1 < args.size())
            gVezes = std::max(1, args[++i].toInt());
        else {
            std::cerr
                << "uso: bench_importa_xlsx [--produtores N] [--recebimentos M] [--arquivo F] [--manter] "
                   "[--sem-unzip] [--vezes K]\n";
            return 2;
        }
    }

    QTemporaryDir pasta;
    pasta.setAutoRemove(!op.manter);
    const QString arquivo = MesParaImportar(op, pasta, "xlsx", gerador::GravaMesXlsx);
    if (arquivo.isEmpty()) return 1;
    const double mb = QFileInfo(arquivo).size() / 1e6;
    const auto [folhasMb, textosMb] = TamanhosPartes(arquivo);
    std::printf("arquivo: %s (%.1f MB; planilhas descomprimidas %.1f MB, textos compartilhados %.2f MB)\n",
                qPrintable(arquivo), mb, folhasMb, textosMb);

    // The workbook alone: the three sheets read into their used rectangles, one after the other.
    const Medida leitura = Executa([&] {
        try {
            LeitorXlsx pasta(arquivo);
            long celulas = 0;
            for (int i = 1; i <= 3; ++i) {
                const GradePlanilha g = pasta.LeFolha(i);
                celulas += static_cast<long>(g.UltimaLinha()) * g.UltimaColuna();
            }
            if (gRodada == 0)
                std::printf("leitura: %ld células no retângulo usado das três planilhas\n", celulas);
            return 0;
        } catch (const std::exception& e) {
            std::printf("falha: %s\n", e.what());
            return 1;
        }
    });

    const Medida importa = Executa([&] {
        InteracaoSilenciosa ui;
        const auto criado = CriaSistema(ui, pasta.filePath(QStringLiteral("instalacao")));
        Sistema& s = *criado;
        PreparaSistema(s, o, "xlsx");
        bool ok = false;
        try {
            ok = ImportaTabelasDoXLS(s, arquivo);
        } catch (const std::exception& e) {
            std::printf("falha: %s\n", e.what());
            return 1;
        }
        if (gRodada == 0)
            std::printf("importação: %s, %d produtores, %d recebimentos, %d notas, %lld linhas de erro\n",
                        ok ? "ok" : "com erros", s.dados->cdsProdutores.QuantidadeRegistros(),
                        s.dados->cdsDados.QuantidadeRegistros(),
                        s.dados->cdsNotasFiscais.QuantidadeRegistros(),
                        static_cast<long long>(s.slErros.size()));
        return ok ? 0 : 1;
    });

    const Medida unzip = semUnzip ? Medida{1, 1, 0} : Executa([&] {
        return ExecutaPrograma({"unzip", "-p", arquivo.toStdString()}, "/dev/null");
    });

    std::printf("\n%-40s %9s %8s %9s %8s %10s %10s\n", "", "tempo (s)", "x unzip", "CPU (s)", "x unzip",
                "pico (MB)", "x planilhas");
    auto linha = [&](const char* nome, const Medida& m) {
        std::printf("%-40s %9.2f %7.2fx %9.2f %7.2fx %10.1f %9.2fx\n", nome, m.segundos,
                    m.segundos / unzip.segundos, m.cpu, m.cpu / unzip.cpu, m.picoKb / 1024.0,
                    m.picoKb / 1024.0 / (folhasMb / 1.048576));
    };
    linha("LeitorXlsx: as três planilhas", leitura);
    linha("ImportaTabelasDoXLS (processo inteiro)", importa);
    linha("unzip -p > /dev/null", unzip);
    return leitura.picoKb >= 0 && importa.picoKb >= 0 ? 0 : 1;
}
