/*
 * Checks the file helpers against a temporary folder and a test environment: masks matched the way
 * Windows matches them, listing and sizing files by mask, reading a file's modification time, and
 * a per-name lock shared by runs and by the single-instance check. The names of user and domain
 * come from environment variables, cut to fixed lengths, which VariavelTemporaria sets and
 * restores around each test. The connection and status helpers follow the environment's network
 * flag, its status line and its clock.
 */
#include "util/arquivos.h"

#include "app/inicializacao.h"

#include "ambiente_teste.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;
using brenvo::teste::AmbienteTeste;

namespace {

void Grava(const QString& caminho, const QByteArray& bytes) {
    // Parent folders are made first, so a path inside a new subfolder can be written in one call.
    QDir().mkpath(QFileInfo(caminho).absolutePath());
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Sets an environment variable for one scope and puts the old value back.
class VariavelTemporaria {
public:
    // Records whether the variable existed and its value, so the destructor can restore or remove
    // it; a null valor removes the variable for the scope.
    VariavelTemporaria(const char* nome, const QByteArray* valor)
        : nome_(nome), tinha_(qEnvironmentVariableIsSet(nome)) {
        antigo_ = qgetenv(nome);
        if (valor)
            qputenv(nome, *valor);
        else
            qunsetenv(nome);
    }
    ~VariavelTemporaria() {
        if (tinha_)
            qputenv(nome_, antigo_);
        else
            qunsetenv(nome_);
    }

private:
    const char* nome_;
    bool tinha_;
    QByteArray antigo_;
};

} // namespace

TEST(Arquivos, CuringasAoModoWindows) {
    struct Caso {
        const char* nome;
        const char* mascara;
        bool casa;
    } casos[] = {
        {"BRV_H_01.zib", "brv*.ZIB", true},
        {"Ação.TXT", "aÇÃO.txt", true},
        {"abc", "*.*", true},
        {"abc.txt", "*.*", true},
        {"abc", "abc.", true},
        {"abc", "abc.*", true},
        {"ab.txt", "a?.txt", true},
        {"a.txt", "a?.txt", true}, // "?" may match nothing before a dot
        {"abc.txt", "a?.txt", false},
        {"a.b", "a?b", false}, // "?" never takes the dot
        {"x.zib", "*.zi", false},
        {"x.zibb", "*.zib", false},
        {"BRV_H_01_1234_202403.xml", "BRV_H_01_1234_2024??.xml", true},
        {"BRV_H_01_1234_2024031.xml", "BRV_H_01_1234_2024??.xml", false},
        {"", "*", true},
        {"a", "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CasaCuringa(QString::fromUtf8(c.nome), QString::fromUtf8(c.mascara)), c.casa)
            << c.nome << " / " << c.mascara;
}

TEST(Arquivos, ListarArquivos) {
    QTemporaryDir pasta;
    const QString p = pasta.path();
    Grava(p + "/BRV_a.zib", "1");
    Grava(p + "/brv_B.ZIB", "22");
    Grava(p + "/outro.txt", "333");
    Grava(p + "/.oculto.zib", "4");
    Grava(p + "/sub/BRV_c.zib", "55555");
    Grava(p + "/sub/nao.txt", "x");
    QDir().mkpath(p + "/BRV_pasta.zib"); // a folder that matches is not a file

    // Matches are appended after what the list already holds, compared without regard to case, and
    // neither the matching folder nor a subfolder's file is included without recursion.
    QStringList lista{"já estava"};
    ListarArquivos(p + "/brv*.zib", false, lista);
    EXPECT_EQ(lista, QStringList({"já estava", p + "/BRV_a.zib", p + "/brv_B.ZIB"}));

    lista.clear();
    // Recursion adds the subfolder's file, and a hidden file is listed like any other.
    ListarArquivos(p + "/*.zib", true, lista);
    EXPECT_EQ(lista,
              QStringList({p + "/.oculto.zib", p + "/BRV_a.zib", p + "/brv_B.ZIB", p + "/sub/BRV_c.zib"}));

    lista.clear();
    // A missing folder or a mask with no match adds nothing and raises no error.
    ListarArquivos(p + "/nada/*.*", true, lista);
    ListarArquivos(p + "/*.xyz", false, lista);
    EXPECT_TRUE(lista.isEmpty());

    // xFileSize: the named file, the first match of a pattern, or -1.
    EXPECT_EQ(xFileSize(p + "/outro.txt"), 3);
    // Of the two matches, the first, BRV_a.zib, gives 1 byte rather than the 2 of brv_B.ZIB.
    EXPECT_EQ(xFileSize(p + "/BRV*.ZIB"), 1);
    EXPECT_EQ(xFileSize(p + "/sub/*.zib"), 5);
    EXPECT_EQ(xFileSize(p + "/falta.txt"), -1);
    EXPECT_EQ(xFileSize(p + "/*.xyz"), -1);
    EXPECT_EQ(xFileSize(p + "/nada/a.txt"), -1);
}

TEST(Arquivos, DataDoArquivo) {
    QTemporaryDir pasta;
    const QString c = pasta.filePath("a.txt");
    Grava(c, "x");
    const QDateTime quando(QDate(2023, 7, 1), QTime(8, 30, 15));
    {
        QFile f(c);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(quando, QFileDevice::FileModificationTime));
    }
    // The time comes back to the second; a missing path and a folder both throw runtime_error.
    EXPECT_EQ(DataDoArquivo(c), quando);
    EXPECT_THROW(DataDoArquivo(pasta.filePath("falta.txt")), std::runtime_error);
    EXPECT_THROW(DataDoArquivo(pasta.path()), std::runtime_error);
}

TEST(Arquivos, IsFileInUse) {
    QTemporaryDir travas; // outlives the runs that hold locks in it
    AmbienteTeste t;
    t.s().ambiente.trava = travas.path();
    const QString programa = t.Caminho("programa.exe");
    Grava(programa, "x");

    // A missing file is never in use; the first call on an existing one takes its lock and returns
    // false, and every later call returns true.
    EXPECT_FALSE(IsFileInUse(t.s(), t.Caminho("falta.exe")));
    EXPECT_FALSE(IsFileInUse(t.s(), programa));
    EXPECT_TRUE(IsFileInUse(t.s(), programa)); // held by this run from the first call on

    // Another run: the same bare name, even in another folder, is in use; another name is not.
    AmbienteTeste outra;
    outra.s().ambiente.trava = travas.path();
    const QString copia = outra.Caminho("programa.exe");
    Grava(copia, "x");
    // The lock is kept by bare file name in the shared lock folder, so another run sees the name
    // held even for a file in another folder.
    EXPECT_TRUE(IsFileInUse(outra.s(), copia));
    Grava(outra.Caminho("outro.exe"), "x");
    EXPECT_FALSE(IsFileInUse(outra.s(), outra.Caminho("outro.exe")));

    // The single-instance check of the program sees the same lock.
    Ambiente ambiente;
    ambiente.trava = travas.path();
    bool outraInstancia = false;
    // Returns no lock and sets the flag when the bare name is already held.
    EXPECT_EQ(TravaInstanciaUnica("/outra/pasta/programa.exe", ambiente, &outraInstancia), nullptr);
    EXPECT_TRUE(outraInstancia);
}

TEST(Arquivos, UsuarioCortadoEm20) {
    const QByteArray longo("usuario.com.nome.muito.longo");
    VariavelTemporaria usuario("USER", &longo);
    // "usuario.com.nome.mui" is the first 20 characters of the longer name.
    EXPECT_EQ(UserName(), "usuario.com.nome.mui");
}

TEST(Arquivos, DominioSemVariavelOuCortadoEm29) {
    {
        VariavelTemporaria dominio("USERDOMAIN", nullptr);
        // Without the variable the literal "%USERDOMAIN%" is returned.
        EXPECT_EQ(DominioRede(), "%USERDOMAIN%");
    }
    const QByteArray longo("DOMINIO-DE-NOME-BEM-MAIS-LONGO-QUE-29");
    VariavelTemporaria dominio("USERDOMAIN", &longo);
    // The 37-character name is cut to its first 29 characters.
    EXPECT_EQ(DominioRede(), "DOMINIO-DE-NOME-BEM-MAIS-LONG");
}

TEST(Arquivos, IpLocalEConexao) {
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+\\.\\d+\\.\\d+$").match(IP_Local()).hasMatch())
        << IP_Local().toStdString();

    Ambiente ambiente;
    ambiente.rede = false;
    // The connection check just follows the environment's network flag.
    EXPECT_FALSE(ConexaoInterNetOk(ambiente));
    ambiente.rede = true;
    EXPECT_TRUE(ConexaoInterNetOk(ambiente));
}

TEST(Arquivos, AguardeEDataHoraInternet) {
    AmbienteTeste t;
    Aguarde(t.ui, "Carregando página. Aguarde...");
    EXPECT_EQ(t.ui.UltimoStatus(), QString::fromUtf8("Carregando página. Aguarde..."));
    // Internet time comes from the environment's clock, so it equals the test's fixed time.
    EXPECT_EQ(DataHoraInternet(t.s().relogio), t.agora);
}
