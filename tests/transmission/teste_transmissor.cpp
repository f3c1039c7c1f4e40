// The transmitter's platform layer: its folder, the checks before a hand-over, the run with one argument
// per path, the error log of the day; and the stand-in transmitter on a generated media.

#include "ambiente_teste.h"
#include "executa_cli.h"
#include "media/envelope_midia.h"
#include "sistema/configuracao.h"
#include "transmission/transmissor.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The owner's execute bits are added only on request, so a test can also write a file of the right
// name that cannot be run.
void GravaArquivo(const QString& caminho, const QByteArray& bytes, bool executavel = false) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (executavel) f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeUser);
}

// Gives an empty array when the file cannot be opened, so a comparison with expected content fails
// instead of stopping the test.
QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Sets an environment variable for one test.
class Variavel {
public:
    // Only the pointer is kept, so the name must outlive the object; the destructor unsets the
    // variable instead of restoring any earlier value.
    Variavel(const char* nome, const QByteArray& valor) : nome_(nome) { qputenv(nome, valor); }
    ~Variavel() { qunsetenv(nome_); }

private:
    const char* nome_;
};

} // namespace

// With nothing stored the default folder is read; a stored folder is read with exactly one
// trailing slash, and an empty one falls back to the default.
TEST(Transmissor, PastaConfiguradaTerminaSempreComBarra) {
    AmbienteTeste a;
    EXPECT_EQ(RetornaPathVex(a.s()), QStringLiteral("/opt/qor/vexqor/"));
    const struct {
        const char* gravado;
        const char* lido;
    } casos[] = {{"/srv/vex", "/srv/vex/"}, {"/srv/vex/", "/srv/vex/"}, {"", "/opt/qor/vexqor/"}};
    for (const auto& c : casos) {
        // Each case overwrites the stored folder before it is read again.
        a.s().CONFIG.GravaTexto(kSecaoPath, kChavePathVex, QString::fromUtf8(c.gravado));
        EXPECT_EQ(RetornaPathVex(a.s()), QString::fromUtf8(c.lido)) << c.gravado;
    }
}

TEST(Transmissor, LocalVexqorPedeAteAcharOProgramaEGravaComBarraFinal) {
    AmbienteTeste a;
    const QString vex = a.Caminho(QStringLiteral("vex"));
    const QString semPrograma = a.Caminho(QStringLiteral("vazia"));
    ASSERT_TRUE(QDir().mkpath(vex));
    ASSERT_TRUE(QDir().mkpath(semPrograma));
    GravaArquivo(vex + QStringLiteral("/VexQor.exe"), "#!/bin/sh\n", true);

    // Folder answers in order: a path that does not exist, a folder without the program, then the
    // good folder twice, because the first confirmation is refused and the question is asked
    // again.
    a.ui.textos = {a.Caminho(QStringLiteral("nao-existe")), semPrograma, vex, vex};
    a.ui.respostas = {false, true}; // the first confirmation refused: asked again
    EXPECT_TRUE(EscolheLocalVexqor(a.s()));
    // The folder is stored with a slash added to the typed path.
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoPath, kChavePathVex), vex + QStringLiteral("/"));

    QStringList mensagens;
    // Only message events are counted; prompts and confirmations are events of other kinds, and
    // the refused confirmation adds no message.
    for (const Evento& e : a.ui.eventos)
        if (e.tipo == Evento::Mensagem) mensagens << e.texto;
    ASSERT_EQ(mensagens.size(), 3);
    EXPECT_TRUE(
        mensagens[0].startsWith(QStringLiteral("Use esta opção para informar o local de instalação do "
                                               "VEXQOR, caso o tenha instalado em local diferente de "
                                               "/opt/qor/vexqor/.")));
    EXPECT_EQ(mensagens[1], QStringLiteral("Diretório não existe!"));
    EXPECT_EQ(mensagens[2], QStringLiteral("Programa Transmissor não encontrado no diretório informado!"));

    // Cancel stores nothing.
    a.ui.Limpa();
    a.ui.textos = {std::nullopt};
    // Returns false and the setting keeps the folder stored before.
    EXPECT_FALSE(EscolheLocalVexqor(a.s()));
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoPath, kChavePathVex), vex + QStringLiteral("/"));
}

TEST(Transmissor, VerificacoesAntesDaEntrega) {
    AmbienteTeste a;
    const QString vex = a.Caminho(QStringLiteral("vex/"));
    const QString ausente = a.Caminho(QStringLiteral("ausente/"));
    ASSERT_TRUE(QDir().mkpath(vex));

    // A missing folder is reported by a message that names it.
    EXPECT_EQ(VerificaTransmissor(a.s(), ausente), EstadoTransmissor::PastaAusente);
    ASSERT_EQ(a.ui.eventos.back().tipo, Evento::Mensagem);
    EXPECT_EQ(a.ui.eventos.back().texto, QStringLiteral("Diretório ( ") + ausente +
                                             QStringLiteral(" ) de instalação do VEXQOR não foi encontrado!\n"
                                                            "Consultar o manual para correção do problema."));

    // A file of that name that cannot be run is no program either.
    GravaArquivo(vex + QStringLiteral("VexQor.exe"), "#!/bin/sh\n");
    // Set from the yes/no answer to the offer of the installer download.
    bool instalador = false;
    a.ui.respostas = {true};
    EXPECT_EQ(VerificaTransmissor(a.s(), vex, &instalador), EstadoTransmissor::ProgramaAusente);
    EXPECT_TRUE(instalador);
    EXPECT_EQ(a.ui.eventos.back().titulo, QStringLiteral("Transmissor VEXQOR"));
    EXPECT_EQ(a.ui.eventos.back().texto,
              QStringLiteral("Transmissor Eletrônico de Dados (VEX) não encontrado no local de instalação "
                             "indicado (") +
                  vex +
                  QStringLiteral(")\n\nCaso ainda não o tenha instalado neste equipamento acesse o sítio da "
                                 "QOR-ZQ para instalação\n\nDeseja para fazer o download do programa "
                                 "instalador?"));

    // Once the owner may read and run the file it counts as ready, and no event at all is raised.
    QFile(vex + QStringLiteral("VexQor.exe")).setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    a.ui.Limpa();
    EXPECT_EQ(VerificaTransmissor(a.s(), vex), EstadoTransmissor::Pronto);
    EXPECT_TRUE(a.ui.eventos.empty());

    // The check reads DirCorrente; the test folder has no spaces, while the path set next does,
    // and its message is the one MensagemPastaComEspacos builds.
    EXPECT_TRUE(VerificaPastaSemEspacos(a.s()));
    a.s().DirCorrente = QStringLiteral("/home/escritório/Meus Programas/brenvo/");
    EXPECT_FALSE(VerificaPastaSemEspacos(a.s()));
    EXPECT_EQ(a.ui.eventos.back().texto, MensagemPastaComEspacos(a.s().DirCorrente));
    EXPECT_TRUE(a.ui.eventos.back().texto.startsWith(
        QStringLiteral("O nome definido para a pasta de instalação do aplicativo (\n\n/home/escritório/Meus "
                       "Programas/brenvo/\n\n) contém espaços em sua formatação")));
}

// The two links: the site from the settings, the page over HTTPS and the installer over HTTP; no
// connection is told, and the installer is not offered at all while a network-error code is stored.
TEST(Transmissor, LinksDoSitio) {
    AmbienteTeste a;
    a.s().ambiente.rede = true;
    // Collects the opened addresses in the order they were opened.
    const auto enderecos = [&] { return a.ui.Textos(Evento::Endereco); };

    EXPECT_TRUE(AbrePaginaVexqor(a.s()));
    EXPECT_TRUE(AbreDownloadInstaladorVexqor(a.s()));
    EXPECT_EQ(
        enderecos(),
        QStringList({QStringLiteral("https://www.qor.zq.gov.br/empresas/vexqor/index.html"),
                     QStringLiteral("http://www.qor.zq.gov.br/empresas/vexqor/files/InstalacaoVEXQOR.exe")}));
    EXPECT_TRUE(a.ui.Textos(Evento::Status).contains(QStringLiteral("Carregando página. Aguarde...")));
    // The loading status is shown while opening and cleared afterwards.
    EXPECT_TRUE(a.ui.UltimoStatus().isEmpty());

    // A base address with its own scheme (a local copy of the site) is used as it is.
    a.s().CONFIG.GravaTexto(kSecaoRede, kChaveEnderecoSite, QStringLiteral("http://localhost:8080/"));
    a.ui.Limpa();
    AbrePaginaVexqor(a.s());
    EXPECT_EQ(enderecos(), QStringList{QStringLiteral("http://localhost:8080/empresas/vexqor/index.html")});

    // With this code stored the installer call returns false and raises no event, not even a
    // status.
    a.s().CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("CodVer"), 12007);
    a.ui.Limpa();
    EXPECT_FALSE(AbreDownloadInstaladorVexqor(a.s()));
    EXPECT_TRUE(a.ui.eventos.empty());

    a.s().ambiente.rede = false;
    EXPECT_FALSE(AbrePaginaVexqor(a.s()));
    // Without a connection the page is not opened and the only event is the one message.
    EXPECT_TRUE(enderecos().isEmpty());
    EXPECT_EQ(a.ui.Mensagens(), QStringList{QStringLiteral("Sem conexão com a internet no momento!")});
}

TEST(Transmissor, ArgumentosChegamIntactosSemShell) {
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-vex-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    // Trailing slash, since the transmitter's program name is appended to the folder.
    const QString vex = pasta.path() + QStringLiteral("/");
    // Writes its working folder and each argument on a line of its own, then lingers a little so that the
    // wait has slices to fill.
    GravaArquivo(vex + QStringLiteral("VexQor.exe"),
                 "#!/bin/sh\n"
                 "saida=\"$(dirname \"$0\")/argumentos.txt\"\n"
                 "pwd > \"$saida\"\n"
                 "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$saida\"; done\n"
                 "sleep 0.3\n",
                 true);
    // Any path passed through a shell would run the command substitution or backticks below and
    // create this file, so its absence proves no shell was used.
    const QString marca = vex + QStringLiteral("injetado");
    const QStringList caminhos = {
        QStringLiteral("/dados/BRV01 com espaço.xml"),
        QStringLiteral("/dados/aspas \"duplas\" e 'simples'.xml"),
        QStringLiteral("/dados/$(touch ") + marca + QStringLiteral(").xml"),
        QStringLiteral("/dados/`touch ") + marca + QStringLiteral("`;x|y&z>w.xml"),
        QStringLiteral("/dados/ação.xml"),
    };
    // Kept for the run with an absent program, where no event counting is needed.
    InteracaoSilenciosa silenciosa;
    // Counts the calls ExecutaTransmissor makes to serve the window while waiting; the script's
    // 0.3-second sleep gives that wait time to pass.
    struct Contador : InteracaoSilenciosa {
        int eventos = 0;
        void ProcessaEventos() override { ++eventos; }
    } ui;
    ExecutaTransmissor(ui, vex, caminhos);

    const QStringList linhas =
        QString::fromUtf8(LeArquivo(vex + QStringLiteral("argumentos.txt"))).split(u'\n', Qt::SkipEmptyParts);
    // The first line is the program's working folder, the root; each path then comes back as one
    // argument, unchanged.
    EXPECT_EQ(linhas, QStringList{QStringLiteral("/")} + caminhos);
    EXPECT_FALSE(QFile::exists(marca));
    EXPECT_GT(ui.eventos, 0); // the window was served while waiting

    // A program that is not there: back at once, nothing reported.
    ExecutaTransmissor(silenciosa, vex + QStringLiteral("ausente/"), caminhos);
}

// No log file means no error.
TEST(Transmissor, ErroNoLogSoComADataDoDia) {
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-vex-XXXXXX"));
    const QString vex = pasta.path() + QStringLiteral("/");
    const QDate hoje(2024, 3, 15);
    // The day's date must appear somewhere in the log: the day before, the same day of another
    // year and an empty log do not count, while a date inside a line does.
    EXPECT_FALSE(TemErroTransmissaoNaData(vex, hoje)); // no log at all
    const struct {
        QByteArray log;
        bool erro;
    } casos[] = {
        {"14/03/2024 17:02:11 Falha de conexão\r\n", false},
        {"15/03/2023 09:00:00 ano anterior\r\n", false},
        {"14/03/2024 17:02:11 Falha\r\n15/03/2024 09:30:00 Arquivo recusado\r\n", true},
        {"erro em 15/03/2024", true},
        {"", false},
    };
    for (const auto& c : casos) {
        // Each case overwrites the whole log.
        GravaArquivo(vex + QStringLiteral("LogExcecaoVEXQOR.txt"), c.log);
        EXPECT_EQ(TemErroTransmissaoNaData(vex, hoje), c.erro) << c.log.constData();
    }
    // The date cut by a piece boundary of the reading is still found.
    GravaArquivo(vex + QStringLiteral("LogExcecaoVEXQOR.txt"), QByteArray((1 << 20) - 4, 'x') + "15/03/2024");
    // 1 << 20 is 1048576, so the ten-character date starts 4 bytes before that mark and ends 6
    // bytes after it.
    EXPECT_TRUE(TemErroTransmissaoNaData(vex, hoje));
}

// The stand-in, run by the system's own hand-over on a media of the demo month: one file delivered with
// a protocol and every other byte as it was, one refused and untouched, and its log line of the day.
TEST(Substituto, GravaProtocoloESoOProtocolo) {
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-vex-XXXXXX"));
    ASSERT_TRUE(pasta.isValid());
    const QString demo = pasta.path() + QStringLiteral("/demo");
    // The program's demo command builds a working folder; exit code 0 is required and its error
    // output is shown otherwise.
    const Resultado r = ExecutaCli({QStringLiteral("demo"), QStringLiteral("--pasta"), demo});
    ASSERT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    const QStringList xmls =
        QDir(demo + QStringLiteral("/Arquivos_XML")).entryList({QStringLiteral("BRV*.xml")}, QDir::Files);
    ASSERT_EQ(xmls.size(), 1);
    const QByteArray original = LeArquivo(demo + QStringLiteral("/Arquivos_XML/") + xmls[0]);
    const QByteArray vazio = "<protocolo><data/><hora/><numero/></protocolo>";
    // The demo's one XML copy must start with a blank protocol block, so a filled block afterwards
    // can only come from the transmitter run.
    ASSERT_TRUE(original.contains(vazio));

    const QString vex = pasta.path() + QStringLiteral("/vex/");
    ASSERT_TRUE(QDir().mkpath(vex));
    // The built transmitter program is copied into a folder of its own, where it also writes its
    // log.
    ASSERT_TRUE(QFile::copy(QStringLiteral(DIR_BIN "/VexQor.exe"), vex + QStringLiteral("VexQor.exe")));
    const QString entregue = pasta.path() + QStringLiteral("/BRV-entregue.xml");
    const QString recusado = pasta.path() + QStringLiteral("/BRV-recusado.xml");
    GravaArquivo(entregue, original);
    GravaArquivo(recusado, original);
    {
        // Both variables exist only for this run; the refused name differs in letter case from the
        // file and leaves out its folder, so the match works on the bare name regardless of case.
        Variavel recusar("VEXQOR_RECUSAR", "brv-RECUSADO.xml");
        Variavel log("VEXQOR_LOG", "BRV-recusado.xml: recusado pela QOR-ZQ");
        InteracaoSilenciosa ui;
        ExecutaTransmissor(ui, vex, {entregue, recusado});
    }

    // The refused file comes back byte for byte as it was.
    EXPECT_EQ(LeArquivo(recusado), original);
    const std::optional<TProtocoloMidia> p = LeProtocoloMidia(entregue);
    ASSERT_TRUE(p);
    // The filled block holds a date as dd/mm/yyyy, a time as hh:mm:ss and a number of 1 to 17
    // digits.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4}$")).match(p->data).hasMatch())
        << p->data.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(p->hora).hasMatch())
        << p->hora.toStdString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{1,17}$")).match(p->numero).hasMatch())
        << p->numero.toStdString();
    // Putting the blank block back in place of the filled one must give the original exactly, so
    // nothing else in the file changed.
    QByteArray semProtocolo = LeArquivo(entregue);
    semProtocolo.replace("<protocolo><data>" + p->data.toLatin1() + "</data><hora>" + p->hora.toLatin1() +
                             "</hora><numero>" + p->numero.toLatin1() + "</numero></protocolo>",
                         vazio);
    EXPECT_EQ(semProtocolo, original);

    const QByteArray log = LeArquivo(vex + QStringLiteral("LogExcecaoVEXQOR.txt"));
    // The given text ends the log after a space and a CRLF, and the error check then finds today's
    // date in it.
    EXPECT_TRUE(log.endsWith(" BRV-recusado.xml: recusado pela QOR-ZQ\r\n")) << log.constData();
    EXPECT_TRUE(TemErroTransmissaoNaData(vex, QDate::currentDate()));
}
