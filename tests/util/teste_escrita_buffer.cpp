// The generated files' writer: texts in the code page, XML escaping, and bytes that reach the file in
// order across the large pieces, only once the file is concluded.

#include "util/escrita_buffer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace brenvo;

namespace {

QByteArray Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

} // namespace

TEST(EscritaBuffer, TextosNaPaginaDeCodigoComEscapeOpcional) {
    struct Caso {
        QString texto;
        QByteArray cru, escapado;
    };
    const Caso casos[] = {
        {"", "", ""},
        {"PLACA ABC1234", "PLACA ABC1234", "PLACA ABC1234"},
        {"A&B <C> \"D\" 'E'", "A&B <C> \"D\" 'E'", "A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;"},
        {"JOSÉ CONCEIÇÃO €", "JOS\xC9 CONCEI\xC7\xC3O \x80", "JOS\xC9 CONCEI\xC7\xC3O \x80"},
        // Outside the code page: one "?" per character, a surrogate pair included.
        {QString::fromUtf8("Ω\xF0\x9F\x90\x84&"), "??&", "??&amp;"},
        {QString(QChar(0xD83D)) + "x", "?x", "?x"},
    };
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("saida.txt");
    QByteArray esperado;
    {
        EscritaBuffer b(caminho);
        for (const Caso& c : casos) {
            b.T(c.texto).A('|').V(c.texto).Fim();
            esperado += c.cru + "|" + c.escapado + "\r\n";
        }
        b.Inteiro(0).A(' ').Inteiro(-42).A(' ').Inteiro(std::numeric_limits<qint64>::min());
        esperado += "0 -42 -9223372036854775808";
        EXPECT_EQ(b.Posicao(), esperado.size());
        // Nothing in place before the end.
        EXPECT_FALSE(QFile::exists(caminho));
        b.Conclui();
    }
    EXPECT_EQ(Le(caminho), esperado);
}

TEST(EscritaBuffer, PedacosGrandesChegamEmOrdemAoArquivoDoDono) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("grande.txt");
    QByteArray esperado;
    {
        ArquivoNovo f(caminho);
        EscritaBuffer b(f);
        for (int i = 0; i < 300000; ++i) {
            b.Inteiro(i).A(" linha com um texto qualquer").Fim();
            esperado += QByteArray::number(i) + " linha com um texto qualquer\r\n";
        }
        EXPECT_GT(f.Escritos(), 0);
        EXPECT_EQ(b.Posicao(), esperado.size());
        b.Descarrega();
        EXPECT_EQ(f.Escritos(), esperado.size());
        f.Conclui();
    }
    EXPECT_EQ(Le(caminho), esperado);
}
