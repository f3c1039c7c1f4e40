// brenvo-cli comprimir / descomprimir, run as the user runs them.

#include "disco_pequeno.h"
#include "executa_cli.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

// The command runs with the temporary folder as its working directory, so relative arguments
// resolve there. BRENVO_PASTA points at a subfolder that must still not exist after the run.
Resultado Executa(const QString& pasta, const QStringList& args) {
    const Resultado r = ExecutaCli(args, [&](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // A workspace these commands must not touch.
        env.insert(QStringLiteral("BRENVO_PASTA"), pasta + QStringLiteral("/trabalho"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(pasta);
    });
    EXPECT_FALSE(QFileInfo::exists(pasta + QStringLiteral("/trabalho")));
    return r;
}

// Gives an empty array when the file cannot be opened, so a missing file and an empty file read
// the same.
QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(CompressaoCli, IdaEVoltaEArquivoDanificado) {
    QTemporaryDir d;
    const QString p = d.path();
    QByteArray midia;
    // 20000 near-identical records compress to under a tenth of their size, which the check below
    // requires.
    for (int i = 0; i < 20000; ++i)
        midia += "<d05><qt_litros>" + QByteArray::number(i) + ",00</qt_litros></d05>";
    Grava(p + "/m.xml", midia);

    Resultado r = Executa(p, {"comprimir", "m.xml", "m.zib"});
    EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    EXPECT_EQ(r.saidaPadrao, "Compressão OK");
    EXPECT_LT(Le(p + "/m.zib").size(), midia.size() / 10);
    r = Executa(p, {"descomprimir", "m.zib", "volta.xml"});
    EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    EXPECT_EQ(r.saidaPadrao, "Descompressão OK");
    EXPECT_EQ(Le(p + "/volta.xml"), midia);

    // Not zlib: the system's message, the reason, and the target left as it was.
    r = Executa(p, {"descomprimir", "m.xml", "volta.xml"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_EQ(r.saidaPadrao, "Erro ao descompactar o arquivo!");
    EXPECT_TRUE(r.saidaErro.contains("danificado")) << r.saidaErro.toStdString();
    EXPECT_EQ(Le(p + "/volta.xml"), midia);

    r = Executa(p, {"comprimir", "nao-existe.xml", "x.zib"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaErro.contains("nao-existe.xml")) << r.saidaErro.toStdString();
    // A compression that fails on a missing source creates no target.
    EXPECT_FALSE(QFileInfo::exists(p + "/x.zib"));

    // Without a destination the command prints its usage line to standard error.
    r = Executa(p, {"descomprimir", "m.zib"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaErro.contains("Uso: brenvo-cli descomprimir ORIGEM DESTINO"))
        << r.saidaErro.toStdString();
}

TEST(CompressaoCli, DiscoCheio) {
    // A 64 KiB tmpfs. The test is skipped where mounting is not allowed.
    brenvo::teste::DiscoPequeno disco(64 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    QTemporaryDir d;
    // 300 KiB of random bytes cannot shrink to fit in 64 KiB, so the write runs out of space. The
    // earlier content of saida.zib must survive.
    QByteArray origem(300 * 1024, Qt::Uninitialized);
    QRandomGenerator g(7); // bytes that do not compress
    for (char& c : origem)
        c = char(g.generate());
    Grava(d.filePath("origem.bin"), origem);
    const QString zib = disco.Caminho() + "/saida.zib";
    Grava(zib, "anterior");
    const Resultado r = Executa(d.path(), {"comprimir", d.filePath("origem.bin"), zib});
    EXPECT_EQ(r.saida, 2);
    EXPECT_FALSE(r.saidaPadrao.contains("Compressão OK"));
    EXPECT_TRUE(r.saidaErro.contains("No space left on device")) << r.saidaErro.toStdString();
    EXPECT_EQ(Le(zib), QByteArray("anterior"));
}
