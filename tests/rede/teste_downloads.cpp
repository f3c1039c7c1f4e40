#include "ambiente_teste.h"
#include "disco_pequeno.h"
#include "servidor_teste.h"

#include "app/atualizacao.h"
#include "rede/downloads.h"
#include "rede/http.h"
#include "sistema/configuracao.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace brenvo {
namespace {

using teste::AmbienteTeste;
using teste::RespostaServidor;
using teste::ServidorTeste;

class Downloads : public ::testing::Test {
protected:
    void SetUp() override {
        a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoSite"), srv.Base());
        a.Grava(QStringLiteral("alvo.bin"), "anterior");
    }
    QString Alvo() const { return a.Caminho(QStringLiteral("alvo.bin")); }
    QString Pasta() const { return srv.Base() + QStringLiteral("/empresas/sistemas/brenvo/files/"); }

    ServidorTeste srv;
    AmbienteTeste a;
};

TEST_F(Downloads, ResultadosEArquivoDeixadoConformeARespostaDoServidor) {
    const QByteArray grande(300000, 'x');
    srv.Define(QStringLiteral("/ok"), grande);
    srv.Define(QStringLiteral("/vazio"), QByteArray());
    srv.Define(QStringLiteral("/partida"), RespostaServidor{RespostaServidor::Interrompida, 200, "metade"});
    struct Caso {
        const char* caminho;
        bool plano; // DownloadArquivo; otherwise BaixarArquivo
        bool resultado;
        QByteArray arquivo;
    };
    const Caso casos[] = {
        {"/ok", true, true, grande},
        {"/ok", false, true, grande},
        {"/vazio", false, true, ""},
        // An address that does not exist: the plain download leaves an empty file and true.
        {"/nao-existe", true, true, ""},
        {"/nao-existe", false, false, "anterior"},
        // A transfer that breaks midway leaves the previous file in place.
        {"/partida", true, false, "anterior"},
        {"/partida", false, false, "anterior"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.caminho) + (c.plano ? " plano" : " url"));
        a.Grava(QStringLiteral("alvo.bin"), "anterior");
        const QString origem = srv.Base() + QLatin1String(c.caminho);
        const bool r = c.plano ? DownloadArquivo(a.ui, origem, Alvo()) : BaixarArquivo(a.ui, origem, Alvo());
        EXPECT_EQ(r, c.resultado);
        EXPECT_EQ(a.Le(QStringLiteral("alvo.bin")), c.arquivo);
        EXPECT_TRUE(QDir(a.Caminho(QString())).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
        EXPECT_TRUE(a.ui.UltimoStatus().isEmpty());
        EXPECT_TRUE(a.ui.Textos(teste::Evento::Status).contains(kStatusConexaoPagina));
    }
}

TEST_F(Downloads, DiscoCheioMantemOArquivoAnteriorSemSobras) {
    teste::DiscoPequeno disco(64 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem tmpfs";
    srv.Define(QStringLiteral("/ok"), QByteArray(300000, 'x'));
    const QString alvo = disco.Caminho() + QStringLiteral("/alvo.bin");
    {
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
    }
    for (const bool plano : {true, false}) {
        const QString origem = srv.Base() + QStringLiteral("/ok");
        EXPECT_FALSE(plano ? DownloadArquivo(a.ui, origem, alvo) : BaixarArquivo(a.ui, origem, alvo));
        QFile f(alvo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "anterior");
        EXPECT_EQ(QDir(disco.Caminho()).entryList(QDir::Files), QStringList{QStringLiteral("alvo.bin")});
    }
}

TEST_F(Downloads, ServidorQueAceitaENuncaRespondeEhAbandonadoNoTempoLimite) {
    srv.Define(QStringLiteral("/mudo"), RespostaServidor{RespostaServidor::Silencio, 200, {}});
    PedidoHttp pedido;
    pedido.endereco = QUrl(srv.Base() + QStringLiteral("/mudo"));
    pedido.tempoLimiteMs = 300;
    const RespostaHttp r = ExecutaHttp(pedido, Alvo());
    EXPECT_TRUE(r.esgotouTempo);
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(a.Le(QStringLiteral("alvo.bin")), "anterior");
}

TEST_F(Downloads, CatalogoDeLeiautesEExemplosVemDaPastaDoSite) {
    srv.Define(QStringLiteral("/empresas/sistemas/brenvo/files/kormad30_re_qorzq_Leiautes.xml"),
               QByteArray("<leiautesKormad30/>"));
    ASSERT_TRUE(BaixaCatalogoLeiautes(a.s()));
    EXPECT_EQ(a.Le(ArquivoLeiautesXml), "<leiautesKormad30/>");

    QStringList abertos;
    GanchosRede g;
    g.abreNoSistema = [&](const QString& alvo) {
        abertos << alvo;
        return true;
    };
    srv.Define(QStringLiteral("/empresas/sistemas/brenvo/files/") + NomeArquivoExemplo(2), QByteArray("1|x"));
    BaixaExemplo(a.s(), 2, g);
    EXPECT_EQ(abertos, QStringList{a.s().DirCorrente + NomeArquivoExemplo(2)});
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());

    // Nothing published under that name: an empty file, told as a suspended function.
    BaixaExemplo(a.s(), 0, g);
    EXPECT_EQ(abertos.size(), 1);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{QStringLiteral("Funcionalidade suspensa!")});
    a.ui.Limpa();
    CarregaAjuda(a.s(), kManualAplicativo, g, QString());
    EXPECT_EQ(a.ui.Mensagens(), QStringList{QStringLiteral("Arquivo de ajuda não disponível!")});
}

// The help installed with the program is opened as it is, without the site; only a name it lacks is
// fetched. A desktop that opens nothing is told, with the path.
TEST_F(Downloads, AjudaInstaladaAbertaAntesDaDoSite) {
    a.Grava(QStringLiteral("ajuda/") + kManualAplicativo, "%PDF-1.4 local");
    const QString pasta = a.Caminho(QStringLiteral("ajuda"));
    srv.Define(QStringLiteral("/empresas/sistemas/brenvo/files/fSelecionaArquivoFonte.pdf"), "%PDF-1.4 site");
    QStringList abertos;
    bool abre = true;
    GanchosRede g;
    g.abreNoSistema = [&](const QString& alvo) {
        abertos << alvo;
        return abre;
    };

    CarregaAjuda(a.s(), kManualAplicativo, g, pasta);
    EXPECT_TRUE(srv.ultimoCaminho.isEmpty());
    CarregaAjuda(a.s(), QStringLiteral("fSelecionaArquivoFonte.pdf"), g, pasta);
    EXPECT_EQ(srv.ultimoCaminho,
              QStringLiteral("/empresas/sistemas/brenvo/files/fSelecionaArquivoFonte.pdf"));
    EXPECT_EQ(abertos, (QStringList{QDir(pasta).filePath(kManualAplicativo),
                                    a.s().DirCorrente + QStringLiteral("fSelecionaArquivoFonte.pdf")}));
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());

    abre = false;
    CarregaAjuda(a.s(), kManualAplicativo, g, pasta);
    EXPECT_EQ(a.ui.Mensagens(),
              QStringList{QStringLiteral("Nenhum programa abriu o arquivo de ajuda em "
                                         "PDF.\n\nArquivo: ") +
                          QDir::toNativeSeparators(QDir(pasta).filePath(kManualAplicativo))});
}

} // namespace
} // namespace brenvo
