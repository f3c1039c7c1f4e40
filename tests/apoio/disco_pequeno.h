#pragma once
// A small file system of its own (tmpfs), to see what the program does when the disk is full. Mounting
// needs root; a test skips itself when Montado() is false.

#include <QString>
#include <QTemporaryDir>

namespace brenvo::teste {

class DiscoPequeno {
public:
    explicit DiscoPequeno(qint64 bytes);
    ~DiscoPequeno();
    DiscoPequeno(const DiscoPequeno&) = delete;
    DiscoPequeno& operator=(const DiscoPequeno&) = delete;

    bool Montado() const { return montado_; }
    const QString& Caminho() const { return caminho_; }
    // Takes every byte that is left, with a file of its own; Esvazia gives them back.
    void Enche() const;
    void Esvazia() const;
    // Mounted again read-only: every write then fails with "Read-only file system", root's too.
    bool SomenteLeitura() const;

private:
    QTemporaryDir pasta_;
    QString caminho_;
    bool montado_ = false;
};

} // namespace brenvo::teste
