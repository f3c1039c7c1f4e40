#include "ambiente_teste.h"
#include "servidor_teste.h"

#include "app/atualizacao.h"
#include "app/janela_principal.h"
#include "base/versao.h"
#include "sistema/configuracao.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace brenvo {
namespace {

using teste::AmbienteTeste;
using teste::ServidorTeste;

const QString kPasta = QStringLiteral("/empresas/sistemas/brenvo/files/");
// The installer is the program's Debian package: an "ar" archive opening with "debian-binary".
const QByteArray kInstalador =
    QByteArray("!<arch>\ndebian-binary   1734048000  0     0     100644  4         `\n2.0\n");
const QString kPacote = QStringLiteral("brenvo_9.0.0.0_amd64.deb");

// Today is 15/03/2024 in the test workspace.
QByteArray Parametros(const QString& versao, const QByteArray& sha256 = {}) {
    return "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?><parametros><outro><versaoAtual>9.9.9.9</versaoAtual></outro>"
           "<brenvo><arquivoInstalacao>brenvo_9.0.0.0_amd64.deb</arquivoInstalacao><sha256Instalacao>" +
           sha256 + "</sha256Instalacao><versaoAtual>" + versao.toUtf8() +
           "</versaoAtual><exibirMsgPre>N</exibirMsgPre><mensagens>"
           "<m vigencia=\"01/03/2024 a 15/03/2024\">Termina hoje</m>"
           "<m vigencia=\"01/03/2024 a 14/03/2024\">Terminou ontem</m>"
           "<m vigencia=\"16/03/2024 a 30/03/2024\">Ainda não começou</m>"
           "<m vigencia=\"sem data\">Datas ilegíveis</m>"
           "</mensagens></brenvo></parametros>";
}

// The running version with its last part moved by delta ("1.0.0.1" + 1 -> "1.0.0.2").
QString VersaoVizinha(int delta) {
    QString v = VersaoAtual();
    v[v.size() - 1] = QChar(v.back().unicode() + delta);
    return v;
}

class VerificacaoVersao : public ::testing::Test {
protected:
    void SetUp() override {
        a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoSite"), srv.Base());
        // The installer's in-use lock stays inside the workspace.
        a.s().ambiente.trava = a.pasta.path();
        srv.Define(kPasta + kPacote, kInstalador);
        g.abreNoSistema = [this](const QString& alvo) {
            abertos << alvo;
            return true;
        };
        g.copiaAreaTransferencia = [this](const QString& texto) { copiado = texto; };
        g.espera = [](int) {};
    }
    DesfechoVersao Verifica(const QByteArray& parametros) {
        srv.Define(kPasta + kArquivoParametrosVersao, parametros);
        const DesfechoVersao d = AtualizaVersaoAplicativo(a.s(), kArquivoParametrosVersao, g);
        EXPECT_FALSE(QFile::exists(a.Caminho(kArquivoParametrosVersao)));
        return d;
    }
    QString Instalador() { return a.s().DirCorrente + kPacote; }

    ServidorTeste srv;
    AmbienteTeste a;
    GanchosRede g;
    QStringList abertos;
    QString copiado;
};

TEST_F(VerificacaoVersao, ComunicadosVigentesAteOFimDaVigenciaEDataIlegivelComoHoje) {
    EXPECT_EQ(Verifica(Parametros(VersaoAtual())), DesfechoVersao::Segue);
    const EstadoTela& e = a.s().tela;
    EXPECT_EQ(e.comunicadosAtivos, 2);
    EXPECT_TRUE(e.comunicadoDisponivel);
    EXPECT_EQ(e.textoComunicado, QStringLiteral("Termina hoje\n\nDatas ilegíveis"));
    // Same version: no question, the program goes on.
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(a.ui.Textos(teste::Evento::Status).contains(kStatusPesquisandoVersoes));

    ExibeComunicado(a.s());
    EXPECT_TRUE(e.exibirComunicado);
}

TEST_F(VerificacaoVersao, VersaoMenorNadaFazEMaiorRecusadaEncerraOPrograma) {
    EXPECT_EQ(Verifica(Parametros(VersaoVizinha(-1))), DesfechoVersao::Segue);
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());

    a.s().tela.versaoVerificada = false;
    a.ui.respostas = {false};
    EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1))), DesfechoVersao::Encerrar);
    ASSERT_EQ(a.ui.Perguntas().size(), 1);
    EXPECT_TRUE(a.ui.Perguntas()[0].contains(QStringLiteral("Minha versão.......: ") + VersaoAtual()));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemRecusaAtualizacao(EnderecoSitePaginaServico(a.s()))});
    EXPECT_EQ(a.Le(kPacote), kInstalador);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(VerificacaoVersao, InstaladorQueNaoBaixaOfereceOLink) {
    srv.Define(kPasta + kPacote, teste::RespostaServidor{teste::RespostaServidor::Inteira, 404, {}});
    a.ui.respostas = {true};
    EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1))), DesfechoVersao::Segue);
    ASSERT_EQ(a.ui.Perguntas(), QStringList{MensagemFalhaDownloadInstalacao()});
    for (const teste::Evento& ev : a.ui.eventos) {
        if (ev.tipo == teste::Evento::Pergunta) {
            EXPECT_EQ(ev.titulo,
                      QStringLiteral("Alternativa de atualização para a versão ") + VersaoVizinha(1));
        }
    }
    EXPECT_EQ(copiado, EnderecoSitePaginaServico(a.s()));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemLinkCopiado()});
}

TEST_F(VerificacaoVersao, InstaladorSoExecutaComODigestoPublicadoESendoUmPacote) {
    const QByteArray certo = QCryptographicHash::hash(kInstalador, QCryptographicHash::Sha256).toHex();
    const QByteArray outro = "#!/bin/sh\necho instalado\n";
    struct Caso {
        QByteArray conteudo;
        QByteArray sha256;
        bool executa;
    };
    for (const Caso& c :
         {Caso{kInstalador, QByteArray(64, '0'), false}, Caso{kInstalador, QByteArray(), false},
          Caso{outro, QCryptographicHash::hash(outro, QCryptographicHash::Sha256).toHex(), false},
          Caso{kInstalador, certo, true}}) {
        SCOPED_TRACE(c.sha256.toStdString());
        srv.Define(kPasta + kPacote, c.conteudo);
        a.s().tela.versaoVerificada = false;
        a.ui.Limpa();
        a.s().travasEmUso.clear();
        abertos.clear();
        a.ui.respostas = {true};
        EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1), c.sha256)), DesfechoVersao::Encerrar);
        EXPECT_EQ(abertos, c.executa ? QStringList{Instalador()} : QStringList());
        EXPECT_EQ(a.ui.Mensagens(),
                  c.executa ? QStringList()
                            : QStringList{MensagemInstaladorNaoConfere(EnderecoSitePaginaServico(a.s()))});
    }
}

TEST_F(VerificacaoVersao, SiteInacessivelNaoPerguntaNemEncerra) {
    a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoSite"), QStringLiteral("http://127.0.0.1:1"));
    EXPECT_EQ(AtualizaVersaoAplicativo(a.s(), kArquivoParametrosVersao, g), DesfechoVersao::Segue);
    EXPECT_EQ(a.s().tela.comunicadosAtivos, 0);
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
}

} // namespace
} // namespace brenvo
