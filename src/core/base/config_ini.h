#pragma once
// CONFIG.ini: a small INI file of our own. Windows-1252, CR LF, sections and key order kept as the user
// left them (people edit this file by hand), section and key names compared without regard to case.
// Every read sees the file as it is on disk now; every write goes to disk at once through a temporary
// file and a rename, so a failed write never leaves half a file.

#include "util/erro.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace brenvo {

// A write of CONFIG.ini that failed; the caller shows its numbered message and goes on.
class ErroGravacaoConfig : public Erro {
public:
    using Erro::Erro;
};

class IniArquivo {
public:
    IniArquivo() = default;
    explicit IniArquivo(const QString& caminho) { Abre(caminho); }

    // Binds to the file and creates it when missing. False when it cannot be created or read.
    bool Abre(const QString& caminho);
    // Binds to the file to read only: a missing file reads as empty and is not created, and the writes
    // below change the values held in memory, never the file (a program that only reads the workspace
    // writes nothing in it).
    bool AbreSomenteLeitura(const QString& caminho);
    const QString& Caminho() const { return caminho_; }

    bool ExisteChave(const QString& secao, const QString& chave) const;
    // A missing key, or a value that does not convert, gives the default.
    QString LeTexto(const QString& secao, const QString& chave, const QString& padrao = QString()) const;
    int LeInteiro(const QString& secao, const QString& chave, int padrao) const;
    bool LeBooleano(const QString& secao, const QString& chave, bool padrao) const;
    // Dates are "dd/mm/yyyy"; the default "no date" is an invalid QDate.
    QDate LeData(const QString& secao, const QString& chave, const QDate& padrao = QDate()) const;

    // Writes throw ErroGravacaoConfig when the file cannot be replaced.
    void GravaTexto(const QString& secao, const QString& chave, const QString& valor);
    void GravaInteiro(const QString& secao, const QString& chave, int valor);
    void GravaBooleano(const QString& secao, const QString& chave, bool valor);
    void GravaData(const QString& secao, const QString& chave, const QDate& valor);
    void ApagaChave(const QString& secao, const QString& chave);

private:
    void Recarrega() const;
    void Grava() const;
    // Line index of the key in the section, or -1; secaoFim receives the line after the section's last
    // key line (or -1 when the section is missing).
    int Localiza(const QString& secao, const QString& chave, int* secaoFim) const;

    QString caminho_;
    bool somenteLeitura_ = false;
    mutable QStringList linhas_;
    mutable QDateTime lidoEm_;
    mutable qint64 tamanhoLido_ = -1;
};

} // namespace brenvo
