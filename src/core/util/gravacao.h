#pragma once
// The one way the program writes a file: into a temporary file beside it, every write, the flush to
// the disk and the close checked, and only then renamed over the target. A failure at any step leaves
// the earlier file as it was and names the system's reason ("No space left on device").

#include "util/erro.h"

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <stdexcept>

namespace brenvo {

// A file that could not be written; the text names the file and the system's reason.
class ErroGravacao : public Erro {
public:
    explicit ErroGravacao(const QString& motivo, int erroSistema = 0)
        : Erro(motivo), erroSistema_(erroSistema) {}
    const QString& motivo() const { return texto(); }
    // The system's error number (errno), 0 when the failure was not the system's.
    int erroSistema() const { return erroSistema_; }

private:
    int erroSistema_ = 0;
};

// The text of a system error number, as the system words it.
QString TextoErroSistema(int erro);

// The name of a temporary file ArquivoNovo leaves only when the process is killed mid-write:
// "<target>.brv-<8 letters or digits>.tmp", or ".ant" for an earlier version kept during ConcluiJuntos.
bool NomeTemporarioDeGravacao(const QString& nome);
// Removes the leftovers of killed writes (NomeTemporarioDeGravacao) directly inside pasta, except a
// temporary file that a running write still holds. Answers how many were removed.
int RemoveTemporariosDeGravacao(const QString& pasta);

// A new version of one file, written beside it. The destructor removes the temporary file unless it
// was put in place. Every method throws ErroGravacao on failure.
//
// Fault injection for tests: with BRENVO_FALHA_GRAVACAO=<n> in the environment, the n-th step of each
// file (1 the creation, then each write, the sync, the close, the rename) fails with EIO.
class ArquivoNovo {
public:
    explicit ArquivoNovo(const QString& destino);
    ~ArquivoNovo();
    ArquivoNovo(const ArquivoNovo&) = delete;
    ArquivoNovo& operator=(const ArquivoNovo&) = delete;

    void Escreve(QByteArrayView bytes);
    // Overwrites bytes already written, at their offset (a value known only at the end).
    void EscreveEm(qint64 posicao, QByteArrayView bytes);
    // Everything on the disk and the file closed; not yet in place.
    void Fecha();
    // Fecha, then the rename over the target.
    void Conclui();

    const QString& Destino() const { return destino_; }
    const QString& Temporario() const { return temporario_; }
    qint64 Escritos() const { return escritos_; }

private:
    [[noreturn]] void Falhou(int erro) const;
    // Counts one step; true (errno EIO) when the environment asks this step to fail.
    bool FalhaInjetada();
    // Writes every byte, at the current position (posicao < 0) or at posicao.
    void EscreveTudo(QByteArrayView bytes, qint64 posicao);

    QString destino_;
    QString temporario_;
    int fd_ = -1;
    qint64 escritos_ = 0;
    bool colocado_ = false;
    int passo_ = 0;
    int falhaNoPasso_ = 0;
    friend void ConcluiJuntos(std::initializer_list<ArquivoNovo*> arquivos);
};

// Copies a file the same way, a megabyte at a time. Throws ErroGravacao when the source cannot be read
// or the copy written; an earlier file at destino then stays as it was.
void CopiaArquivo(const QString& origem, const QString& destino);

// Puts several closed new files in place as one: when one rename fails, the targets already replaced
// get their earlier contents back (or are removed when they did not exist), so the set stays all old.
void ConcluiJuntos(std::initializer_list<ArquivoNovo*> arquivos);

} // namespace brenvo
