/*
 * Tests Comprimir and Descomprimir on files in the temporary folder of AmbienteTeste. A round trip
 * is checked twice: zlib's own uncompress must read the output, and Descomprimir must give back
 * the same bytes. Failures must throw ErroCompressao and leave an existing target untouched. The
 * last test checks the ceiling on expanded size, which is enforced while decompressing.
 */
#include "ambiente_teste.h"
#include "base/compressao.h"

#include <QDir>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <zlib.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Several 64 KiB pieces: a compressible text with incompressible stretches in between.
QByteArray Conteudo() {
    QByteArray b;
    // Fixed seed, so the content is the same on every run.
    QRandomGenerator g(42);
    // The loop stops once the text reaches 300 KiB. Every 500th record, starting with i = 0, is
    // followed by 4096 random bytes.
    for (int i = 0; b.size() < 300 * 1024; ++i) {
        b += QByteArray("<recebimento><ie>0012345678901</ie><litros>") + QByteArray::number(i) +
             "</litros></recebimento>\r\n";
        if (i % 500 == 0)
            for (int k = 0; k < 4096; ++k)
                b += char(g.bounded(256));
    }
    return b;
}

} // namespace

TEST(Compressao, IdaEVoltaIdenticas) {
    AmbienteTeste a;
    // Besides the large mixed content, an empty file and a one-byte file must also give a valid
    // stream with the same header.
    for (const QByteArray& original : {Conteudo(), QByteArray(), QByteArray("x")}) {
        a.Grava("m.xml", original);
        Comprimir(a.Caminho("m.xml"), a.Caminho("m.zib"));
        const QByteArray zib = a.Le("m.zib");
        // zlib header of window 15 at the best level, readable by any zlib.
        ASSERT_GE(zib.size(), 2);
        EXPECT_EQ(uchar(zib[0]), 0x78);
        EXPECT_EQ(uchar(zib[1]), 0xDA);
        // One byte more than the original, so the empty case still has a one-byte buffer. Output
        // longer than that makes uncompress fail instead of fitting.
        QByteArray porZlib(original.size() + 1, '\0');
        uLongf n = uLongf(porZlib.size());
        ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(porZlib.data()), &n,
                             reinterpret_cast<const Bytef*>(zib.constData()), uLong(zib.size())),
                  Z_OK);
        // uncompress sets n to the number of bytes it actually wrote.
        EXPECT_EQ(porZlib.left(qsizetype(n)), original);

        // The target is filled first with longer text, so output that was not truncated would
        // leave a tail and fail the comparison.
        a.Grava("volta.xml", "conteúdo anterior que deve sumir");
        Descomprimir(a.Caminho("m.zib"), a.Caminho("volta.xml"));
        EXPECT_EQ(a.Le("volta.xml"), original);
    }
}

TEST(Compressao, FalhasSaoRelatadasSemDestruirODestino) {
    AmbienteTeste a;
    a.Grava("m.xml", Conteudo());
    Comprimir(a.Caminho("m.xml"), a.Caminho("m.zib"));
    const QByteArray bom = a.Le("m.zib");
    QByteArray trocado = bom;
    trocado[trocado.size() / 2] = char(trocado[trocado.size() / 2] ^ 0x55);
    QByteArray somaErrada = bom;
    // Flipping the lowest bit of the last byte changes the Adler-32 checksum that ends a zlib
    // stream, while the deflate data stays intact.
    somaErrada[somaErrada.size() - 1] = char(somaErrada[somaErrada.size() - 1] ^ 1);

    // The reason, where it is the program's own, reads with its accents.
    const struct {
        const char* caso;
        QByteArray zib;
        const char* motivo;
    } casos[] = {
        {"vazio", "", ""},
        {"não é zlib", "PK\x03\x04 um zip qualquer", ""},
        {"cortado", bom.left(bom.size() - 10), "(fluxo incompleto)"},
        {"byte trocado", trocado, ""},
        {"Adler-32 errado", somaErrada, ""},
        {"lixo depois do fluxo", bom + "lixo", "(dados após o fim do fluxo)"},
    };
    for (const auto& c : casos) {
        a.Grava("d.zib", c.zib);
        a.Grava("d.xml", "anterior");
        try {
            Descomprimir(a.Caminho("d.zib"), a.Caminho("d.xml"));
            ADD_FAILURE() << c.caso;
        } catch (const ErroCompressao& e) {
            EXPECT_TRUE(e.texto().endsWith(QString::fromUtf8(c.motivo))) << c.caso << ": " << e.what();
        }
        EXPECT_EQ(a.Le("d.xml"), "anterior") << c.caso;
    }

    EXPECT_THROW(Descomprimir(a.Caminho("nao_existe.zib"), a.Caminho("d.xml")), ErroCompressao);
    EXPECT_THROW(Comprimir(a.Caminho("nao_existe.xml"), a.Caminho("d.zib")), ErroCompressao);
    // A folder where the target should be.
    a.Grava("pasta/f", "");
    EXPECT_THROW(Comprimir(a.Caminho("m.xml"), a.Caminho("pasta")), ErroCompressao);
    EXPECT_THROW(Descomprimir(a.Caminho("m.zib"), a.Caminho("pasta")), ErroCompressao);
}

// A stream that expands past its ceiling is refused as it goes: the target keeps its old content and no
// piece of the expansion stays beside it. Exactly at the ceiling is still a media.
TEST(Compressao, ExpansaoAcimaDoTetoERecusada) {
    AmbienteTeste a;
    // 300 KiB of zeros compress to a tiny stream. The first ceiling is one byte below the expanded
    // size.
    const int tamanho = 300 * 1024;
    a.Grava("zeros.xml", QByteArray(tamanho, '\0'));
    Comprimir(a.Caminho("zeros.xml"), a.Caminho("zeros.zib"));
    a.Grava("saida.xml", "anterior");
    // The file list is taken before the attempt, so any file left beside the target by the refused
    // expansion shows up at the later comparison.
    const QStringList antes = QDir(a.pasta.path()).entryList(QDir::Files);
    try {
        Descomprimir(a.Caminho("zeros.zib"), a.Caminho("saida.xml"), tamanho - 1);
        ADD_FAILURE() << "expandiu além do teto";
    } catch (const ErroCompressao& e) {
        EXPECT_TRUE(e.motivo().endsWith("(tamanho expandido acima do limite)")) << e.what();
    }
    EXPECT_EQ(a.Le("saida.xml"), "anterior");
    EXPECT_EQ(QDir(a.pasta.path()).entryList(QDir::Files), antes);
    // A ceiling equal to the expanded size is accepted.
    Descomprimir(a.Caminho("zeros.zib"), a.Caminho("saida.xml"), tamanho);
    EXPECT_EQ(a.Le("saida.xml").size(), tamanho);
}
