/*
 * Gives tests a tiny tmpfs mounted inside a temporary folder, which can be filled, emptied or
 * turned read-only. Mounting needs the right to mount; when it fails, montado_ stays false. The
 * folder is then an ordinary one, and SomenteLeitura answers false.
 */
#include "disco_pequeno.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace brenvo::teste {

DiscoPequeno::DiscoPequeno(qint64 bytes) : caminho_(pasta_.path() + QStringLiteral("/disco")) {
    QDir().mkpath(caminho_);
    const QByteArray opcoes = "size=" + QByteArray::number(bytes);
    // A size of 65536, for example, gives the mount option size=65536.
    montado_ = ::mount("tmpfs", QFile::encodeName(caminho_).constData(), "tmpfs", 0, opcoes.constData()) == 0;
}

DiscoPequeno::~DiscoPequeno() {
    // MNT_DETACH unmounts lazily, so files still open on the disk do not block the teardown.
    if (montado_) ::umount2(QFile::encodeName(caminho_).constData(), MNT_DETACH);
}

void DiscoPequeno::Enche() const {
    const int fd = ::open(QFile::encodeName(caminho_ + QStringLiteral("/.enchimento")).constData(),
                          O_WRONLY | O_CREAT | O_APPEND, 0644);
    // If the fill file cannot be opened, the disk is left as it was.
    if (fd < 0) return;
    const QByteArray bloco(4096, 'x');
    // Whole 4096-byte blocks are written until the disk refuses one. Single bytes are then written
    // to take the remainder smaller than a block, leaving the disk completely full.
    while (::write(fd, bloco.constData(), bloco.size()) > 0) {
    }
    while (::write(fd, bloco.constData(), 1) > 0) {
    }
    ::close(fd);
}

void DiscoPequeno::Esvazia() const {
    // Removing the one fill file gives back all the space Enche took.
    QFile::remove(caminho_ + QStringLiteral("/.enchimento"));
}

bool DiscoPequeno::SomenteLeitura() const {
    // Remounts the same tmpfs read-only in place; this is false when the disk was never mounted or
    // the remount fails.
    return montado_ && ::mount(nullptr, QFile::encodeName(caminho_).constData(), nullptr,
                               MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

} // namespace brenvo::teste
