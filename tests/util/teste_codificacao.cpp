/*
 * Checks the Windows-1252 conversions and the line-file reading and writing built on them.
 * Accented letters, the euro sign and typographic quotes each map to one byte and back. Characters
 * outside the code page become one "?" each, and the five undefined bytes survive a decode
 * followed by an encode. Reading chooses the encoding from a leading byte order mark, with
 * Windows-1252 when there is none. Writing produces Windows-1252 with CR LF after each line, and
 * throws when the target is a folder.
 */
#include "util/codificacao.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;

TEST(Codificacao, Windows1252IdaEVolta) {
    const QString texto = QString::fromUtf8("Ação, preço € – “aspas” Šž Ÿ ÿ");
    const QByteArray bytes = ParaWindows1252(texto);
    EXPECT_EQ(bytes, QByteArray("A\xE7\xE3o, pre\xE7o \x80 \x96 \x93"
                                "aspas\x94 \x8A\x9E \x9F \xFF"));
    EXPECT_EQ(DeWindows1252(bytes), texto);

    // Outside the code page: one "?" per character, a surrogate pair included.
    EXPECT_EQ(ParaWindows1252(QString::fromUtf8("Ω😀x")), QByteArray("??x"));
    // The five undefined bytes come back as they went.
    const QByteArray indefinidos("\x81\x8D\x8F\x90\x9D", 5);
    EXPECT_EQ(ParaWindows1252(DeWindows1252(indefinidos)), indefinidos);
}

// Every case holds the same two lines in a different encoding. The same path is rewritten on each
// pass, so each read sees only that case's bytes.
TEST(Codificacao, LeituraPelaMarcaDeOrdem) {
    QTemporaryDir pasta;
    struct {
        const char* nome;
        QByteArray bytes;
    } casos[] = {
        {"sem marca (Windows-1252)", QByteArray("A\xE7\xE3o\r\nfim")},
        {"UTF-8", QByteArray("\xEF\xBB\xBF") + QString::fromUtf8("Ação\r\nfim").toUtf8()},
        {"UTF-16LE",
         QByteArray("\xFF\xFE\x41\x00\xE7\x00\xE3\x00\x6F\x00\x0D\x00\x0A\x00\x66\x00\x69\x00\x6D\x00", 20)},
        {"UTF-16BE",
         QByteArray("\xFE\xFF\x00\x41\x00\xE7\x00\xE3\x00\x6F\x00\x0D\x00\x0A\x00\x66\x00\x69\x00\x6D", 20)},
    };
    for (const auto& c : casos) {
        const QString caminho = pasta.filePath("t.txt");
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // CR LF separates the lines without staying in them, and the byte order mark never shows
        // up as a character at the start of the first line.
        EXPECT_EQ(LeLinhasArquivo(caminho), QStringList({QString::fromUtf8("Ação"), "fim"})) << c.nome;
    }
}

TEST(Codificacao, GravacaoEmWindows1252ComCrLf) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("saida.txt");
    GravaLinhasArquivo(caminho, {QString::fromUtf8("Ação"), QString::fromUtf8("€ Ω")});
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("A\xE7\xE3o\r\n\x80 ?\r\n"));

    // A folder where the file should be: the write fails with a reason.
    EXPECT_THROW(GravaLinhasArquivo(pasta.path(), {"x"}), std::runtime_error);
}
