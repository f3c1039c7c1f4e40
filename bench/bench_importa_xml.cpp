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

#include "app/inicializacao.h"
#include "comum_importacao.h"

#include "import/leitor_xml.h"
#include "import/mapa_xml.h"
#include "media/dump_tabelas.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <pugixml.hpp>

#include <iostream>

using namespace brenvo;
using namespace brenvo::bench;

namespace {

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
    OpcoesImportacao op;
    const gerador::OpcoesMes& o = op.mes;
    bool semXmllint = false, fases = false, semCopia = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (op.Le(args, i)) continue;
        if (args[i] == "--sem-xmllint")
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
    pasta.setAutoRemove(!op.manter);
    const QString arquivo = MesParaImportar(op, pasta, "xml", gerador::GravaMesXml);
    if (arquivo.isEmpty()) return 1;
    const double mb = QFileInfo(arquivo).size() / 1e6;
    std::printf("arquivo: %s (%.1f MB)\n", qPrintable(arquivo), mb);

    InteracaoSilenciosa ui;
    const auto criado = CriaSistema(ui, pasta.filePath(QStringLiteral("instalacao")));
    Sistema& s = *criado;
    PreparaSistema(s, o, "xml");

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

    const Medida lint = semXmllint ? Medida{1, 0, 0} : ExecutaFilho([&] {
        return ExecutaPrograma({"xmllint", "--noout", arquivo.toStdString()});
    });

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
