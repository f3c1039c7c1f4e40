// Hostile files, made at run time: each is refused with a message and a non-zero exit, inside a
// gigabyte of address space (the child runs under prlimit --as), and the waiting is bounded. Built with
// AddressSanitizer, whose shadow memory alone reserves terabytes of address space, the bound is the
// sanitizer's own resident-memory ceiling instead, with room for its overhead.

#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <zip.h>

#include <string>

namespace {

// 2^30, that is 1073741824 bytes; it is the address-space limit passed to prlimit --as.
constexpr qint64 kGiB = qint64(1) << 30;
// The largest resident memory a child may reach: the gigabyte, or under AddressSanitizer (shadow,
// quarantine and redzones on every allocation) the sanitizer's own ceiling set below.
#if defined(__SANITIZE_ADDRESS__)
constexpr qint64 kMemoriaMaxima = 3 * kGiB;
#else
constexpr qint64 kMemoriaMaxima = kGiB;
#endif
// Base name of the media that the demo command writes; the hostile inputs reuse it so their names
// match what the commands look for.
const QString kNome = "BRV_H_01_0000000000183_202201";

// The defaults describe a child that never finished: CrashExit and code -1.
struct Saida {
    bool terminou = false;
    QProcess::ExitStatus estado = QProcess::CrashExit;
    int codigo = -1;
    QString texto;
};

Saida Executa(const QStringList& args) {
    QProcess p;
    // Input comes from the null device so the child never waits on a prompt, and stderr is merged
    // into stdout so texto holds whatever message was printed.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::MergedChannels);
#if defined(__SANITIZE_ADDRESS__)
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    // Appends to any ASAN_OPTIONS already set; shifting by 20 turns bytes into MiB, so 3 GiB gives
    // hard_rss_limit_mb=3072.
    ambiente.insert("ASAN_OPTIONS", ambiente.value("ASAN_OPTIONS") +
                                        ":hard_rss_limit_mb=" + QString::number(kMemoriaMaxima >> 20));
    p.setProcessEnvironment(ambiente);
    p.start(DIR_BIN "/brenvo-cli", args);
#else
    p.start("prlimit", QStringList{"--as=" + QString::number(kGiB), "--", DIR_BIN "/brenvo-cli"} + args);
#endif
    Saida s;
    // Waits at most 60000 ms; on timeout the child is killed and reaped so its exit status can
    // still be read, and terminou stays false.
    s.terminou = p.waitForFinished(60000);
    if (!s.terminou) p.kill(), p.waitForFinished();
    s.estado = p.exitStatus();
    s.codigo = p.exitCode();
    s.texto = QString::fromUtf8(p.readAll()).trimmed();
    return s;
}

void Grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    // An unreadable file yields an empty array, which the callers' size checks catch.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Repete(const QByteArray& pedaco, qsizetype vezes) {
    QByteArray b;
    // Reserves the whole size first; for example, 5 bytes repeated 2000 times gives 10000 bytes.
    b.reserve(pedaco.size() * vezes);
    for (qsizetype i = 0; i < vezes; ++i)
        b += pedaco;
    return b;
}

// A real workbook whose first sheet becomes millions of identical cells: a few hundred kilobytes.
QByteArray BombaXlsx(const QString& pastaTrabalho, const QString& zib, const QString& caminho) {
    QProcess p;
    // A real workbook is exported from the demo .zib first, so only its first sheet is replaced.
    p.start(DIR_BIN "/brenvo-cli", {"exportar", zib, "--xlsx", caminho, "--pasta", pastaTrabalho});
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0);
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), 0, &erro);
    if (!z) return {};
    std::string celulas = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/"
                          "spreadsheetml/2006/main\"><sheetData>";
    // Identical rows are appended until the sheet reaches 64u << 20 = 67108864 bytes; being this
    // repetitive, it shrinks to a small archive member at deflate level 9.
    while (celulas.size() < (64u << 20))
        celulas += "<row><c><v>1</v></c><c><v>1</v></c><c><v>1</v></c><c><v>1</v></c></row>";
    celulas += "</sheetData></worksheet>";
    const zip_int64_t i = zip_name_locate(z, "xl/worksheets/sheet1.xml", 0);
    // With freep 0, libzip does not take ownership of celulas, so the string must outlive
    // zip_close, where the source is actually read.
    zip_source_t* src = zip_source_buffer(z, celulas.data(), celulas.size(), 0);
    EXPECT_GE(i, 0);
    EXPECT_EQ(zip_file_replace(z, static_cast<zip_uint64_t>(i), src, 0), 0);
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), ZIP_CM_DEFLATE, 9);
    EXPECT_EQ(zip_close(z), 0);
    return Le(caminho);
}

} // namespace

TEST(ArquivosHostis, RecusadosComMensagemSemEstourarMemoria) {
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath("ws");
    {
        // The demo workspace supplies the real .zib and .xml that the truncated and bomb cases are
        // cut from.
        const Saida demo = Executa({"demo", "--pasta", pasta});
        ASSERT_EQ(demo.codigo, 0) << demo.texto.toStdString();
    }
    const QByteArray zib = Le(pasta + "/Arquivos_ZIB/" + kNome + ".zib");
    ASSERT_GT(zib.size(), 100);
    const QByteArray xml = Le(pasta + "/Arquivos_FonteDados/" + kNome + ".xml");
    ASSERT_FALSE(xml.isEmpty());

    // Nine entity levels, each referencing the previous one ten times, so r9 expands to 10^9
    // copies of "ha", about 2 GB of text, far past the memory bound.
    const QByteArray risadas =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE a [<!ENTITY r \"ha\">"
        "<!ENTITY r1 \"&r;&r;&r;&r;&r;&r;&r;&r;&r;&r;\"><!ENTITY r2 "
        "\"&r1;&r1;&r1;&r1;&r1;&r1;&r1;&r1;&r1;&r1;\">"
        "<!ENTITY r3 \"&r2;&r2;&r2;&r2;&r2;&r2;&r2;&r2;&r2;&r2;\"><!ENTITY r4 "
        "\"&r3;&r3;&r3;&r3;&r3;&r3;&r3;&r3;&r3;&r3;\">"
        "<!ENTITY r5 \"&r4;&r4;&r4;&r4;&r4;&r4;&r4;&r4;&r4;&r4;\"><!ENTITY r6 "
        "\"&r5;&r5;&r5;&r5;&r5;&r5;&r5;&r5;&r5;&r5;\">"
        "<!ENTITY r7 \"&r6;&r6;&r6;&r6;&r6;&r6;&r6;&r6;&r6;&r6;\"><!ENTITY r8 "
        "\"&r7;&r7;&r7;&r7;&r7;&r7;&r7;&r7;&r7;&r7;\">"
        "<!ENTITY r9 \"&r8;&r8;&r8;&r8;&r8;&r8;&r8;&r8;&r8;&r8;\">]>\n<arquivo><nm>&r9;</nm></arquivo>\n";
    const QByteArray cabecalhoTxt = "100|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|\r\n";

    const struct {
        const char* caso;
        QString arquivo;
        QByteArray bytes;
        QString comando;
    } casos[] = {
        {"zib truncado", "m.zib", zib.left(zib.size() / 2), "descomprimir"},
        {"zib de bytes ao acaso", "m.zib", Repete("\x78\x9c\xff\x00\x13", 2000), "descomprimir"},
        {"zib truncado no visualizador", "m.zib", zib.left(zib.size() / 3), "visualizar"},
        {"zib com bytes depois do fim", "m.zib", zib + "lixo", "descomprimir"},
        {"zib vazio", "m.zib", QByteArray(), "descomprimir"},
        {"xml com entidades em cascata", kNome + ".xml", risadas, "importar"},
        {"xml truncado", kNome + ".xml", xml.left(xml.size() / 2), "importar"},
        {"xlsx que não é zip", kNome + ".xlsx", "PK\x03\x04" + Repete("\x01\x02", 5000), "importar"},
        {"xlsx truncado com diretório forjado", kNome + ".xlsx",
         QByteArray("PK\x03\x04", 4) + QByteArray(26, '\xff') + "xl/worksheets/sheet1.xml" +
             QByteArray("PK\x05\x06", 4) + QByteArray(18, '\xff'),
         "importar"},
        {"linha de 20 MB", kNome + ".txt", cabecalhoTxt + "411|" + QByteArray(20 << 20, 'x') + "\r\n",
         "importar"},
        {"xlsx cuja folha cresce sem medida", kNome + ".xlsx",
         BombaXlsx(pasta, pasta + "/Arquivos_ZIB/" + kNome + ".zib", raiz.filePath("bomba.xlsx")),
         "importar"},
        {"um milhão de linhas em branco", kNome + ".txt", Repete("\r\n", 1000000), "importar"},
        {"UTF-8 inválido e controles", kNome + ".txt",
         cabecalhoTxt + "411|\xc3\x28\xa0\xa1|\x81\x8d\x8f\x90\x9d|\x01\x02\x1b|\r\n", "importar"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        const QString arquivo = raiz.filePath(c.arquivo);
        Grava(arquivo, c.bytes);
        QStringList args{c.comando, arquivo};
        // Only descomprimir takes an output path, and only importar gets --sim.
        if (c.comando == "descomprimir") args << raiz.filePath("saida.xml");
        args << "--pasta" << pasta;
        if (c.comando == "importar") args << "--sim";
        const Saida s = Executa(args);
        ASSERT_TRUE(s.terminou);
        EXPECT_EQ(s.estado, QProcess::NormalExit);
        // The exit code must be 1 or 2: a refusal, neither success nor a crash code; up to 2000
        // characters of output are printed on failure.
        EXPECT_GE(s.codigo, 1) << s.texto.left(2000).toStdString();
        EXPECT_LE(s.codigo, 2) << s.texto.left(2000).toStdString();
        EXPECT_FALSE(s.texto.isEmpty());
        // Nothing half-written is left as the output.
        EXPECT_FALSE(QFile::exists(raiz.filePath("saida.xml")));
        for (const QString& nome : QDir(raiz.path()).entryList(QDir::Files))
            EXPECT_FALSE(brenvo::NomeTemporarioDeGravacao(nome)) << nome.toStdString();
        // Removed so the next case's directory holds only its own input.
        QFile::remove(arquivo);
    }
    // The largest child of all: each stayed far under the guard.
    rusage uso{};
    // RUSAGE_CHILDREN reports the largest resident size among waited-for children, including the
    // demo and export runs; on Linux ru_maxrss is in kilobytes, hence the factor 1024.
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &uso), 0);
    EXPECT_LT(qint64(uso.ru_maxrss) * 1024, kMemoriaMaxima);
}
