/*
 * Tests the startup version check, AtualizaVersaoAplicativo, against a local test server that
 * serves a parameters XML and a Debian package. The check collects the notices in force, compares
 * the published version with the running one and, when the published one is newer, downloads the
 * package, checks its SHA-256 and offers to open it. The fixture swaps the network hooks so that
 * opening, clipboard copies and waits are only recorded. The scripted UI answers the questions and
 * records the messages. DesktopDeTeste points the XDG variables at a temporary folder, so each
 * test decides whether a package handler exists.
 */
#include "ambiente_teste.h"
#include "servidor_teste.h"

#include "app/atualizacao.h"
#include "app/janela_principal.h"
#include "base/versao.h"
#include "sistema/configuracao.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brenvo {
namespace {

using teste::AmbienteTeste;
using teste::ServidorTeste;

// Server folder that holds both the parameters file and the package; SetUp and Verifica prepend it
// to every served name.
const QString kPasta = QStringLiteral("/empresas/sistemas/brenvo/files/");
// The installer is the program's Debian package: an "ar" archive opening with "debian-binary".
const QByteArray kInstalador =
    QByteArray("!<arch>\ndebian-binary   1734048000  0     0     100644  4         `\n2.0\n");
// The expected digest is computed from kInstalador itself as lowercase hex, so the default
// parameters always match the package the server sends.
const QByteArray kSha256Instalador =
    QCryptographicHash::hash(kInstalador, QCryptographicHash::Sha256).toHex();
// File name that the parameters announce; Instalador() expects it directly inside the test's
// download folder.
const QString kPacote = QStringLiteral("brenvo_9.0.0.0_amd64.deb");

// Today is 15/03/2024 in the test workspace.
QByteArray Parametros(const QString& versao, const QByteArray& sha256 = kSha256Instalador,
                      const QString& pacote = kPacote) {
    // The leading <outro> block carries another program's versaoAtual, which the check must not
    // take for this program's. Of the four notices, the tests expect only the one ending today and
    // the one with an unreadable range to count as in force.
    return "<?xml version=\"1.0\" "
           "encoding=\"UTF-8\"?><parametros><outro><versaoAtual>9.9.9.9</versaoAtual></outro>"
           "<brenvo><arquivoInstalacao>" +
           pacote.toUtf8() + "</arquivoInstalacao><sha256Instalacao>" + sha256 +
           "</sha256Instalacao><versaoAtual>" + versao.toUtf8() +
           "</versaoAtual><exibirMsgPre>N</exibirMsgPre><mensagens>"
           "<m vigencia=\"01/03/2024 a 15/03/2024\">Termina hoje</m>"
           "<m vigencia=\"01/03/2024 a 14/03/2024\">Terminou ontem</m>"
           "<m vigencia=\"16/03/2024 a 30/03/2024\">Ainda não começou</m>"
           "<m vigencia=\"sem data\">Datas ilegíveis</m>"
           "</mensagens></brenvo></parametros>";
}

// The running version with its last part moved by delta ("1.0.0.1" + 9 -> "1.0.0.10").
QString VersaoVizinha(int delta) {
    QStringList partes = VersaoAtual().split(QLatin1Char('.'));
    partes.back() = QString::number(partes.back().toInt() + delta);
    return partes.join(QLatin1Char('.'));
}

// The desktop's file-type associations (what xdg-mime reads) in folders of the test's own, with or
// without a program for Debian packages.
class DesktopDeTeste {
public:
    // Saves and clears every session variable that could lead xdg-mime to the real desktop, then
    // points the user data and config homes at subfolders of pasta_. Both DIRS variables name
    // "sistema", which Grava never writes, so only the user-level files take part.
    DesktopDeTeste() {
        for (const char* v :
             {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
              "XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
            // Only variables that were set are remembered, so the destructor gives back exactly
            // those and leaves the rest unset.
            if (qEnvironmentVariableIsSet(v)) guardadas_.insert(v, qgetenv(v));
            qunsetenv(v);
        }
        qputenv("XDG_DATA_HOME", Caminho("dados").toUtf8());
        qputenv("XDG_DATA_DIRS", Caminho("sistema").toUtf8());
        qputenv("XDG_CONFIG_HOME", Caminho("config").toUtf8());
        qputenv("XDG_CONFIG_DIRS", Caminho("sistema").toUtf8());
    }
    // Unsets the four XDG variables first, then writes back the saved values. A variable that was
    // set before construction gets its old value, and one that was unset stays unset.
    ~DesktopDeTeste() {
        for (const char* v : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            qunsetenv(v);
        for (auto it = guardadas_.cbegin(); it != guardadas_.cend(); ++it)
            qputenv(it.key().constData(), it.value());
    }
    // A software installer that takes Debian packages, as the desktop's default for them.
    void RegistraInstaladorDePacotes() {
        // The entry claims the Debian package type and runs "true", so a launch through it
        // succeeds without installing anything.
        Grava("dados/applications/instalador-teste.desktop",
              "[Desktop Entry]\nType=Application\nName=Instalador\nExec=true %f\n"
              "MimeType=application/vnd.debian.binary-package;\n");
        // mimeapps.list under XDG_CONFIG_HOME makes that entry the default handler for the package
        // type.
        Grava("config/mimeapps.list",
              "[Default Applications]\napplication/vnd.debian.binary-package=instalador-teste.desktop\n");
    }

private:
    QString Caminho(const QString& relativo) const { return pasta_.filePath(relativo); }
    void Grava(const QString& relativo, const QByteArray& bytes) const {
        // The temporary folder starts empty, so the parent folders are created before the file.
        QDir().mkpath(QFileInfo(Caminho(relativo)).path());
        QFile f(Caminho(relativo));
        // A failed open records a fatal failure and, as gtest assertions do in helpers, returns
        // from Grava only.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Removed together with the object; Caminho resolves every relative name under it.
    QTemporaryDir pasta_;
    // Values of the variables that were set at construction, keyed by name, for the destructor to
    // restore.
    QMap<QByteArray, QByteArray> guardadas_;
};

class VerificacaoVersao : public ::testing::Test {
protected:
    void SetUp() override {
        // Points the site address at the test server, so every download the check makes reaches
        // srv.
        a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoSite"), srv.Base());
        // The installer's in-use lock stays inside the workspace; the package goes to a download folder
        // of the test's own.
        a.s().ambiente.trava = a.pasta.path();
        a.s().ambiente.downloads = downloads.path();
        // Serves the valid package by default; cases that need a failure or other bytes redefine
        // it.
        srv.Define(kPasta + kPacote, kInstalador);
        // Records each target and reports success, so a test sees what would be opened without
        // launching anything.
        g.abreNoSistema = [this](const QString& alvo) {
            abertos << alvo;
            return true;
        };
        g.copiaAreaTransferencia = [this](const QString& texto) { copiado = texto; };
        // Waits return at once so retries or pauses do not slow the tests.
        g.espera = [](int) {};
        desktop.RegistraInstaladorDePacotes();
    }
    // Clears versaoVerificada, publishes the given parameters and runs the check. It then asserts
    // that the parameters file was not left in the workspace and that no .tmp file remains in the
    // download folder.
    DesfechoVersao Verifica(const QByteArray& parametros) {
        a.s().tela.versaoVerificada = false;
        srv.Define(kPasta + kArquivoParametrosVersao, parametros);
        const DesfechoVersao d = AtualizaVersaoAplicativo(a.s(), kArquivoParametrosVersao, g);
        EXPECT_FALSE(QFile::exists(a.Caminho(kArquivoParametrosVersao)));
        // Nothing half-written is left in the download folder.
        EXPECT_TRUE(QDir(downloads.path()).entryList({QStringLiteral("*.tmp")}, QDir::Files).isEmpty());
        return d;
    }
    // Resets the UI record, the locks in use, the opened targets and the clipboard between table
    // cases. The downloaded package is kept, so cases that need a clean folder remove it
    // themselves.
    void Recomeca() {
        a.ui.Limpa();
        a.s().travasEmUso.clear();
        abertos.clear();
        copiado.clear();
    }
    QString Instalador() const { return QDir(downloads.path()).filePath(kPacote); }
    QByteArray LeInstalador() const {
        QFile f(Instalador());
        // A missing file reads as an empty array, which the table tests compare with an empty
        // expected result.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void GravaInstalador(const QByteArray& bytes) const {
        QFile f(Instalador());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared first, so the XDG variables are set before the server and workspace are built and
    // are restored only after they are gone.
    DesktopDeTeste desktop;
    ServidorTeste srv;
    AmbienteTeste a;
    QTemporaryDir downloads;
    GanchosRede g;
    QStringList abertos;
    QString copiado;
};

TEST_F(VerificacaoVersao, ComunicadosVigentesAteOFimDaVigenciaEDataIlegivelComoHoje) {
    // With the same version the outcome is Segue. Two notices are in force and their texts are
    // joined with a blank line in document order.
    EXPECT_EQ(Verifica(Parametros(VersaoAtual())), DesfechoVersao::Segue);
    const EstadoTela& e = a.s().tela;
    EXPECT_EQ(e.comunicadosAtivos, 2);
    EXPECT_TRUE(e.comunicadoDisponivel);
    EXPECT_EQ(e.textoComunicado, QStringLiteral("Termina hoje\n\nDatas ilegíveis"));
    // Same version: no question, the program goes on.
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(a.ui.Textos(teste::Evento::Status).contains(kStatusPesquisandoVersoes));

    // Showing the notice afterwards sets exibirComunicado on the same screen state.
    ExibeComunicado(a.s());
    EXPECT_TRUE(e.exibirComunicado);
}

TEST_F(VerificacaoVersao, SoVersaoMaiorComoNumeroPerguntaEBaixaOPacote) {
    struct Caso {
        QString publicada;
        bool pergunta;
    };
    QStringList escrita = VersaoAtual().split(QLatin1Char('.'));
    for (QString& parte : escrita)
        parte.prepend(QLatin1Char('0'));
    // Only VersaoVizinha(9) is newer. With a last part of 5 it gives 14, which sorts below 5 as
    // text, so only a numeric comparison sees the upgrade.
    const Caso casos[] = {
        {VersaoVizinha(-1), false},
        // The same version written another way, or not a version at all, never locks the user out.
        {escrita.join(QLatin1Char('.')), false},
        {VersaoAtual() + QStringLiteral(".0"), false},
        {QStringLiteral("nova"), false},
        {VersaoVizinha(9), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.publicada.toStdString());
        Recomeca();
        // The scripted answer declines, and it is given only to the case that reaches the
        // question.
        if (c.pergunta) a.ui.respostas = {false};
        EXPECT_EQ(Verifica(Parametros(c.publicada)),
                  c.pergunta ? DesfechoVersao::Encerrar : DesfechoVersao::Segue);
        EXPECT_EQ(a.ui.Perguntas().size(), c.pergunta ? 1 : 0);
        // The package lands in the user's download folder only when it is needed.
        EXPECT_EQ(QFile::exists(Instalador()), c.pergunta);
    }
    // Recomeca clears the UI before each case, and the newer version is last, so this is that
    // case's question.
    ASSERT_EQ(a.ui.Perguntas().size(), 1);
    const QString pergunta = a.ui.Perguntas()[0];
    EXPECT_EQ(pergunta, MensagemAtualizacaoVersao(VersaoAtual(), VersaoVizinha(9), Instalador()));
    EXPECT_TRUE(pergunta.contains(QStringLiteral("Minha versão.......: ") + VersaoAtual()));
    EXPECT_TRUE(pergunta.contains(QStringLiteral("Versão exigida.....: ") + VersaoVizinha(9) +
                                  QStringLiteral(" ou superior")));
    // The question carries the full path of the download inside the install command.
    EXPECT_TRUE(pergunta.contains(QStringLiteral("\nsudo apt install ") + Instalador() + QLatin1Char('\n')));
    // Declined: the Part's message, and the program ends.
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemRecusaAtualizacao(EnderecoSitePaginaServico(a.s()))});
    // Declining keeps the downloaded package, byte for byte as served.
    EXPECT_EQ(LeInstalador(), kInstalador);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(VerificacaoVersao, InstaladorQueNaoBaixaOfereceOLink) {
    // The package request now returns 404, so the download fails.
    srv.Define(kPasta + kPacote, teste::RespostaServidor{teste::RespostaServidor::Inteira, 404, {}});
    // Accepts the alternative offered after the failed download.
    a.ui.respostas = {true};
    EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1))), DesfechoVersao::Segue);
    ASSERT_EQ(a.ui.Perguntas(), QStringList{MensagemFalhaDownloadInstalacao()});
    // Every question event must carry the title that names the published version.
    for (const teste::Evento& ev : a.ui.eventos) {
        if (ev.tipo == teste::Evento::Pergunta) {
            EXPECT_EQ(ev.titulo,
                      QStringLiteral("Alternativa de atualização para a versão ") + VersaoVizinha(1));
        }
    }
    // Accepting copies the service page address to the clipboard, and one message confirms the
    // copy.
    EXPECT_EQ(copiado, EnderecoSitePaginaServico(a.s()));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemLinkCopiado()});
    EXPECT_FALSE(QFile::exists(Instalador()));
}

// For every rejected download the file under the package's name is left as it was before the
// check, and the outcome is Segue.
TEST_F(VerificacaoVersao, DownloadQueNaoConfereEhRemovidoEOArquivoAnteriorFica) {
    const QByteArray outro = "#!/bin/sh\necho instalado\n";
    // First 20 bytes of the package, standing for a download cut short.
    const QByteArray parcial = kInstalador.left(20);
    struct Caso {
        const char* nome;
        QByteArray anterior; // empty: none
        QByteArray servido;
        QByteArray sha256;
        QString pacote;
        bool confere;
        QByteArray fica; // the file under the package's name afterwards
    };
    // Zero digest: never matches. Empty digest: rejected. Matching digest over bytes that are not
    // a package: rejected. Name with "../": refused. Valid download over a partial one: replaces
    // it. Earlier file that already matches: used without downloading again.
    const Caso casos[] = {
        {"digesto diferente", parcial, kInstalador, QByteArray(64, '0'), kPacote, false, parcial},
        {"sem digesto", {}, kInstalador, {}, kPacote, false, {}},
        {"não é pacote", parcial, outro, QCryptographicHash::hash(outro, QCryptographicHash::Sha256).toHex(),
         kPacote, false, parcial},
        {"nome que é um caminho",
         {},
         kInstalador,
         kSha256Instalador,
         QStringLiteral("../") + kPacote,
         false,
         {}},
        {"confere sobre um parcial", parcial, kInstalador, kSha256Instalador, kPacote, true, kInstalador},
        // An earlier download that checks is taken as it is, whatever the site now serves.
        {"anterior que confere", kInstalador, outro, kSha256Instalador, kPacote, true, kInstalador},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        Recomeca();
        // Each case starts without a package in the download folder.
        QFile::remove(Instalador());
        if (!c.anterior.isEmpty()) GravaInstalador(c.anterior);
        srv.Define(kPasta + kPacote, c.servido);
        // The offer is accepted only in the cases expected to reach it.
        if (c.confere) a.ui.respostas = {true};
        EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1), c.sha256, c.pacote)),
                  c.confere ? DesfechoVersao::Encerrar : DesfechoVersao::Segue);
        EXPECT_EQ(LeInstalador(), c.fica);
        // A checked package is opened exactly once, by its path in the download folder.
        EXPECT_EQ(abertos, c.confere ? QStringList{Instalador()} : QStringList());
        EXPECT_EQ(a.ui.Mensagens(),
                  c.confere ? QStringList()
                            : QStringList{MensagemInstaladorNaoConfere(EnderecoSitePaginaServico(a.s()))});
        // The folder holds exactly the remaining file or nothing, so no second copy or temporary
        // file is left.
        EXPECT_EQ(QDir(downloads.path()).entryList(QDir::Files).size(), c.fica.isEmpty() ? 0 : 1);
    }
    // The "../" name must not have written beside the download folder either.
    EXPECT_FALSE(QFile::exists(QDir(downloads.path()).filePath(QStringLiteral("../") + kPacote)));
}

TEST_F(VerificacaoVersao, DesktopSemProgramaParaPacotesMostraOComandoESegue) {
    // Built after the fixture's desktop, it saves the fixture's XDG paths and points them at an
    // empty folder with no package handler. It restores them when the test ends.
    DesktopDeTeste semInstalador;
    a.ui.respostas = {true};
    EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1))), DesfechoVersao::Segue);
    // Without a handler the program does not try to open the package at all.
    EXPECT_TRUE(abertos.isEmpty());
    const QString comando = QStringLiteral("sudo apt install ") + Instalador();
    // The install command, with the package's full path, is copied for the user instead.
    EXPECT_EQ(copiado, comando);
    ASSERT_EQ(a.ui.Mensagens(), QStringList{MensagemFalhaAbrirInstalador(Instalador())});
    const QString mensagem = a.ui.Mensagens()[0];
    EXPECT_TRUE(mensagem.startsWith(
        QStringLiteral("Não foi possível realizar o download do arquivo de instalação!")));
    EXPECT_TRUE(mensagem.contains(QLatin1Char('\n') + comando + QLatin1Char('\n')));
    EXPECT_EQ(LeInstalador(), kInstalador);

    // A desktop that refuses the package even though it names a program for it: the same.
    Recomeca();
    {
        // Scoped, so the handler it registers disappears before the outer desktop restores the
        // fixture's paths.
        DesktopDeTeste comInstalador;
        comInstalador.RegistraInstaladorDePacotes();
        // The hook now fails, as a desktop that refuses the package would.
        g.abreNoSistema = [](const QString&) { return false; };
        a.ui.respostas = {true};
        EXPECT_EQ(Verifica(Parametros(VersaoVizinha(1))), DesfechoVersao::Segue);
        EXPECT_EQ(a.ui.Mensagens(), QStringList{MensagemFalhaAbrirInstalador(Instalador())});
    }
}

TEST(ComandoInstalacao, CaminhoCitadoParaOTerminalQuandoPrecisa) {
    // An absolute path with no special characters is passed unchanged.
    EXPECT_EQ(ComandoInstalacao("/home/ana/Downloads/brenvo_1.0.0.2_amd64.deb"),
              "sudo apt install /home/ana/Downloads/brenvo_1.0.0.2_amd64.deb");
    // A bare name gets "./" so apt takes it as a local file.
    EXPECT_EQ(ComandoInstalacao("brenvo_1.0.0.2_amd64.deb"), "sudo apt install ./brenvo_1.0.0.2_amd64.deb");
    // A space forces single quotes around the whole path.
    EXPECT_EQ(ComandoInstalacao(QStringLiteral("/home/ana/Área de trabalho/brenvo.deb")),
              QStringLiteral("sudo apt install '/home/ana/Área de trabalho/brenvo.deb'"));
    // Inside single quotes, an embedded quote becomes '\'' (close, escaped quote, reopen), and $
    // stays literal.
    EXPECT_EQ(ComandoInstalacao("/home/d'ávila/$x/brenvo.deb"),
              "sudo apt install '/home/d'\\''ávila/$x/brenvo.deb'");
}

TEST_F(VerificacaoVersao, SiteInacessivelNaoPerguntaNemEncerra) {
    // Loopback port 1, where nothing is expected to answer, so the parameters cannot be fetched.
    a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoSite"), QStringLiteral("http://127.0.0.1:1"));
    // Called directly rather than through Verifica, since no parameters are served; an unreachable
    // site lets the program go on.
    EXPECT_EQ(AtualizaVersaoAplicativo(a.s(), kArquivoParametrosVersao, g), DesfechoVersao::Segue);
    EXPECT_EQ(a.s().tela.comunicadosAtivos, 0);
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
}

} // namespace
} // namespace brenvo
