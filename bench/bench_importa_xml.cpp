// The XML import of a large month, measured against `xmllint --noout` on the same file in the same run:
// wall time and peak memory of our reading (every check, the three tables filled and indexed), of the
// load copy written back from the tables, and of xmllint, which only parses.
//
//   bench_importa_xml [--produtores N] [--recebimentos M] [--arquivo F] [--manter] [--sem-xmllint]
//   [--sem-copia] [--fases]
//
// Without --arquivo a synthetic month is generated into a temporary folder (20 000 producers x 30
// receipts by default: about 95 MB). Peak memory is the process's resident high-water mark, reset
// just before the import, so the figure covers the file, the parse and the tables.

#include "gerador_mes.h"

#include "app/sistema.h"
#include "import/leitor_xml.h"
#include "import/mapa_xml.h"
#include "import/periodo.h"
#include "layout/leiautes.h"
#include "media/dump_tabelas.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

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

void ZeraPico() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Medida {
    double segundos = 0;
    long picoKb = 0;
};

// A child process, timed, with its own peak memory.
Medida Executa(const std::vector<std::string>& args) {
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int estado = 0;
    struct rusage uso {};
    wait4(pid, &estado, 0, &uso);
    Medida m;
    m.segundos = t.nsecsElapsed() / 1e9;
    m.picoKb = WIFEXITED(estado) && WEXITSTATUS(estado) == 0 ? uso.ru_maxrss : -1;
    return m;
}

// The reading's first steps on their own, to show where the import's time goes: the streaming check
// and map of the whole file, then reading every producer element again and parsing it with pugixml.
void MedeFases(const QString& arquivo) {
    QElapsedTimer t;
    t.start();
    OrigemArquivo origem(arquivo, 0);
    std::size_t posMapa = 0;
    const MapaXml mapa = MapeiaXml(origem, [&](std::string_view nome, std::size_t pos) {
        if (nome == "mapaRecebimentos") posMapa = pos;
        return nome == "mapaRecebimentos";
    });
    const double varredura = t.nsecsElapsed() / 1e9;
    t.restart();
    std::string buf;
    pugi::xml_document doc;
    std::size_t nos = 0;
    for (const ElementoMapeado& e : mapa.netos[posMapa]) {
        origem.LeTrecho(e.inicio, e.fim - e.inicio, buf);
        doc.load_buffer_inplace(buf.data(), buf.size(), pugi::parse_default | pugi::parse_embed_pcdata,
                                pugi::encoding_utf8);
        nos += static_cast<std::size_t>(
            std::distance(doc.document_element().begin(), doc.document_element().end()));
    }
    const double analise = t.nsecsElapsed() / 1e9;
    std::printf(
        "fases: leitura, verificação e mapa %.2f s; releitura e pugixml por produtor %.2f s (%zu nós)\n",
        varredura, analise, nos);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    gerador::OpcoesMes o;
    o.produtores = 20000;
    o.recebimentos = 30;
    QString arquivo;
    bool manter = false, semXmllint = false, fases = false, semCopia = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--produtores" && i + 1 < args.size())
            o.produtores = args[++i].toInt();
        else if (args[i] == "--recebimentos" && i + 1 < args.size())
            o.recebimentos = args[++i].toInt();
        else if (args[i] == "--arquivo" && i + 1 < args.size())
            arquivo = args[++i];
        else if (args[i] == "--manter")
            manter = true;
        else if (args[i] == "--sem-xmllint")
            semXmllint = true;
        else if (args[i] == "--fases")
            fases = true;
        else if (args[i] == "--sem-copia")
            semCopia = true;
        else {
            std::cerr << "uso: bench_importa_xml [--produtores N] [--recebimentos M] [--arquivo F] "
                         "[--manter] [--sem-xmllint] [--sem-copia] [--fases]\n";
            return 2;
        }
    }

    QTemporaryDir pasta;
    pasta.setAutoRemove(!manter);
    if (arquivo.isEmpty()) {
        arquivo = pasta.filePath(
            QStringLiteral("BRV_H_01_%1_%2%3.xml").arg(o.ie).arg(o.ano).arg(o.mes, 2, 10, QLatin1Char('0')));
        QElapsedTimer t;
        t.start();
        gerador::GravaMesXml(o, arquivo);
        std::printf("mês gerado: %d produtores x %d recebimentos em %.2f s\n", o.produtores, o.recebimentos,
                    t.nsecsElapsed() / 1e9);
    }
    const double mb = QFileInfo(arquivo).size() / 1e6;
    std::printf("arquivo: %s (%.1f MB)\n", qPrintable(arquivo), mb);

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
    s.Periodo = *RetornaPeriodo(o.ano, o.mes, QStringLiteral(".xml"));

    const long antesKb = StatusKb("VmRSS");
    ZeraPico();
    QElapsedTimer t;
    t.start();
    bool ok = false;
    try {
        ok = ImportaTabelasDoXml(s, arquivo);
    } catch (const std::exception& e) {
        std::printf("falha: %s\n", e.what());
    }
    const double segImporta = t.nsecsElapsed() / 1e9;
    const long picoImportaKb = StatusKb("VmHWM");
    std::printf("importação: %s, %d produtores, %d recebimentos, %d notas, %lld linhas de erro\n",
                ok ? "ok" : "com erros", s.dados->cdsProdutores.QuantidadeRegistros(),
                s.dados->cdsDados.QuantidadeRegistros(), s.dados->cdsNotasFiscais.QuantidadeRegistros(),
                static_cast<long long>(s.slErros.size()));

    const QString copia = pasta.filePath(QStringLiteral("TabelasCarga.xml"));
    ZeraPico();
    t.restart();
    if (!semCopia) GravarTabelasParaXml(s, copia);
    const double segCopia = t.nsecsElapsed() / 1e9;
    const long picoCopiaKb = StatusKb("VmHWM");

    const Medida lint = semXmllint ? Medida{1, 0} : Executa({"xmllint", "--noout", arquivo.toStdString()});

    std::printf("\n%-44s %9s %12s %10s\n", "", "tempo (s)", "pico (MB)", "pico/arq.");
    auto linha = [&](const char* nome, double seg, long kb) {
        std::printf("%-44s %9.2f %12.1f %9.2fx\n", nome, seg, kb / 1024.0, kb / 1024.0 / (mb / 1.048576));
    };
    linha("ImportaTabelasDoXml (processo inteiro)", segImporta, picoImportaKb);
    std::printf("%-44s %9s %12.1f\n", "  dos quais antes de importar (RSS)", "", antesKb / 1024.0);
    linha("GravarTabelasParaXml (cópia de carga)", segCopia, picoCopiaKb);
    linha("xmllint --noout", lint.segundos, lint.picoKb);
    std::printf("\nimportação / xmllint: %.2f do tempo\n", segImporta / lint.segundos);
    if (fases) MedeFases(arquivo);
    return ok ? 0 : 1;
}
