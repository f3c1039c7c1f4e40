// Every file the program writes goes through ArquivoNovo: a full disk or a failed step leaves the
// earlier file and says the system's reason.

#include "disco_pequeno.h"

#include "base/compressao.h"
#include "base/config_ini.h"
#include "util/codificacao.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace brenvo;
using brenvo::teste::DiscoPequeno;

QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

void Grava(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Bytes that do not compress, so that the .zib needs as much room as its source.
QByteArray Aleatorios(qsizetype n) {
    QByteArray b(n, Qt::Uninitialized);
    QRandomGenerator g(7);
    for (char& c : b)
        c = char(g.generate());
    return b;
}

QStringList Nomes(const QString& pasta) {
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TEST(Gravacao, DiscoCheioMantemOArquivoAnteriorEDizOMotivo) {
    DiscoPequeno disco(64 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const QString d = disco.Caminho();
    QTemporaryDir fora;
    const QString grande = fora.filePath(QStringLiteral("grande.bin"));
    Grava(grande, Aleatorios(200 * 1024));

    struct Caso {
        const char* nome;
        QString alvo;
        std::function<void()> grava;
    };
    const QString ini = d + QStringLiteral("/CONFIG.ini");
    const std::vector<Caso> casos = {
        {"bytes", d + QStringLiteral("/a.bin"),
         [&] { GravaBytesArquivo(d + QStringLiteral("/a.bin"), QByteArray(100 * 1024, 'a')); }},
        {"linhas", d + QStringLiteral("/b.txt"),
         [&] {
             GravaLinhasArquivo(d + QStringLiteral("/b.txt"), QStringList(20000, QStringLiteral("linha")));
         }},
        {"zib", d + QStringLiteral("/c.zib"), [&] { Comprimir(grande, d + QStringLiteral("/c.zib")); }},
        {"copia", d + QStringLiteral("/d.bin"), [&] { CopiaArquivo(grande, d + QStringLiteral("/d.bin")); }},
        {"ini", ini,
         [&] {
             IniArquivo c;
             ASSERT_TRUE(c.Abre(ini));
             c.GravaTexto(QStringLiteral("S"), QStringLiteral("K"), QString(100 * 1024, QLatin1Char('v')));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QByteArray anterior =
            c.nome == std::string("ini") ? QByteArray("[S]\r\nK=1\r\n") : QByteArray("anterior");
        Grava(c.alvo, anterior);
        const QStringList antes = Nomes(d);
        try {
            c.grava();
            ADD_FAILURE() << "a gravação num disco cheio passou por boa";
        } catch (const std::runtime_error& e) {
            const QString motivo = QString::fromUtf8(e.what());
            EXPECT_TRUE(motivo.contains(QStringLiteral("No space left on device"))) << e.what();
            EXPECT_TRUE(motivo.contains(c.alvo)) << e.what();
        }
        EXPECT_EQ(Le(c.alvo), anterior);
        EXPECT_EQ(Nomes(d), antes); // no temporary file left behind
    }
}

// The earlier file stays also when the failure comes at the last write, the one only the close flushes.
TEST(Gravacao, DiscoCheioNoUltimoByte) {
    DiscoPequeno disco(64 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const QString alvo = disco.Caminho() + QStringLiteral("/Declarantes.txt");
    Grava(alvo, "ID|\r\n1|\r\n");
    disco.Enche();
    EXPECT_THROW(GravaLinhasArquivo(alvo, {QStringLiteral("ID|"), QStringLiteral("2|")}), ErroGravacao);
    EXPECT_EQ(Le(alvo), QByteArray("ID|\r\n1|\r\n"));
}

// A set of files goes in place together: when the second cannot, the first gets its earlier contents back
// (or goes away when it did not exist).
TEST(Gravacao, ConcluiJuntosDesfazOPrimeiroQuandoOSegundoFalha) {
    for (const bool primeiroExistia : {true, false}) {
        SCOPED_TRACE(primeiroExistia);
        QTemporaryDir d;
        const QString um = d.filePath(QStringLiteral("midia.xml")),
                      dois = d.filePath(QStringLiteral("midia.zib"));
        if (primeiroExistia) Grava(um, "xml antigo");
        Grava(dois, "zib antigo");
        {
            ArquivoNovo a(um), b(dois);
            a.Escreve("xml novo");
            b.Escreve("zib novo");
            b.Fecha();
            QFile::remove(b.Temporario()); // the second rename will find nothing to put in place
            try {
                ConcluiJuntos({&a, &b});
                ADD_FAILURE() << "a troca do segundo arquivo passou por boa";
            } catch (const ErroGravacao& e) {
                EXPECT_TRUE(e.motivo().contains(QStringLiteral("midia.zib"))) << e.what();
            }
        }
        EXPECT_EQ(Le(um), primeiroExistia ? QByteArray("xml antigo") : QByteArray("<ausente>"));
        EXPECT_EQ(Le(dois), QByteArray("zib antigo"));
        EXPECT_EQ(Nomes(d.path()).size(), primeiroExistia ? 2 : 1);
    }
    // And both new when both go.
    QTemporaryDir d;
    const QString um = d.filePath(QStringLiteral("a")), dois = d.filePath(QStringLiteral("b"));
    Grava(um, "velho");
    ArquivoNovo a(um), b(dois);
    a.Escreve("novo a");
    b.Escreve("novo b");
    ConcluiJuntos({&a, &b});
    EXPECT_EQ(Le(um), QByteArray("novo a"));
    EXPECT_EQ(Le(dois), QByteArray("novo b"));
    EXPECT_EQ(Nomes(d.path()), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
}

} // namespace
