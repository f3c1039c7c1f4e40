/*
 * Checks how PastaDownloads picks the downloads folder. It reads an XDG user-dirs file under a
 * private home, falls back to the home folder, and returns a fixed Ambiente::downloads as given.
 * CasaDeTeste swaps HOME and XDG_CONFIG_HOME for its own lifetime and restores them when
 * destroyed. The single test rewrites user-dirs.dirs before each case.
 */
#include "base/ambiente.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;

namespace {

// HOME and XDG_CONFIG_HOME pointed at a folder of the test's own while it lives.
class CasaDeTeste {
public:
    // The old values are saved before anything is overwritten. XDG_CONFIG_HOME is unset so the
    // configuration lookup goes through HOME, and HOME/.config is created for user-dirs.dirs.
    CasaDeTeste() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("HOME", casa.path().toUtf8());
        qunsetenv("XDG_CONFIG_HOME");
        QDir(casa.path()).mkpath(QStringLiteral(".config"));
    }
    ~CasaDeTeste() {
        qputenv("HOME", home_);
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // case is restored as unset.
        if (config_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_);
    }
    void PastasDoUsuario(const QByteArray& conteudo) const {
        QFile f(casa.filePath(QStringLiteral(".config/user-dirs.dirs")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    QTemporaryDir casa;

private:
    QByteArray home_, config_;
};

} // namespace

TEST(Ambiente, PastaDeDownloadsComoXdgUserDirDiz) {
    CasaDeTeste t;
    const QString casa = QDir(t.casa.path()).absolutePath();
    QDir(casa).mkpath(QStringLiteral("Transferências"));
    QDir(casa).mkpath(QStringLiteral("Meus downloads"));
    struct Caso {
        const char* nome;
        QByteArray arquivo; // user-dirs.dirs; empty: none
        QString esperada;
    };
    // Both folders made above exist. A missing folder, a missing XDG_DOWNLOAD_DIR key and a
    // relative path without $HOME each fall back to the home folder.
    const Caso casos[] = {
        {"sem arquivo: a casa", {}, casa},
        {"relativa à casa",
         "# gerado\nXDG_DESKTOP_DIR=\"$HOME/Mesa\"\nXDG_DOWNLOAD_DIR=\"$HOME/Transferências\"\n",
         casa + QStringLiteral("/Transferências")},
        {"absoluta, com espaço", "XDG_DOWNLOAD_DIR=\"" + casa.toUtf8() + "/Meus downloads\"\n",
         casa + QStringLiteral("/Meus downloads")},
        {"pasta que não existe: a casa", "XDG_DOWNLOAD_DIR=\"$HOME/Sumiu\"\n", casa},
        {"sem a chave: a casa", "XDG_MUSIC_DIR=\"$HOME/Música\"\n", casa},
        {"relativa sem $HOME: a casa", "XDG_DOWNLOAD_DIR=\"Transferências\"\n", casa},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Removes the previous case's file, so a case with an empty arquivo really runs with no
        // file at all.
        QFile::remove(t.casa.filePath(QStringLiteral(".config/user-dirs.dirs")));
        if (!c.arquivo.isEmpty()) t.PastasDoUsuario(c.arquivo);
        EXPECT_EQ(PastaDownloads(Ambiente{}), c.esperada);
    }
    // A downloads value set in Ambiente is returned as is, whatever user-dirs.dirs says.
    Ambiente fixo;
    fixo.downloads = QStringLiteral("/outra");
    EXPECT_EQ(PastaDownloads(fixo), QStringLiteral("/outra"));
}
