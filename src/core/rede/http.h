#pragma once
// One HTTP exchange, synchronous for the caller: a local event loop runs until the answer ends, the
// server stays silent for longer than the time-out, or the connection fails. The window keeps being
// painted meanwhile; the user's input waits, so no other action can start in the middle of a transfer.

#include <QtGlobal>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

namespace brenvo {

// Connect and idle time-out of every request: a silent or unreachable site never holds the program
// longer than this without a byte.
constexpr int kTempoLimiteRedeMs = 5000;

struct PedidoHttp {
    QUrl endereco;
    QByteArray metodo = "GET";
    QByteArray corpo;
    QList<QPair<QByteArray, QByteArray>> cabecalhos;
    int tempoLimiteMs = kTempoLimiteRedeMs;
    // With a destino: the whole body, closed in its temporary file, is checked before it replaces destino;
    // a body the check refuses is removed with the temporary file and destino stays as it was.
    std::function<bool(const QString& temporario)> confere;
};

struct RespostaHttp {
    bool respondeu = false; // the server sent an answer's head (any status)
    bool completa = false;  // the body arrived whole
    bool esgotouTempo = false;
    bool recusado = false; // the body arrived whole and PedidoHttp::confere refused it
    int status = 0;
    QString erro; // the transport's reason when the exchange failed
    QByteArray corpo;
    // A 2xx answer whose body arrived whole (and passed the check, when there was one).
    bool Ok() const { return completa && !recusado && status >= 200 && status < 300; }
};

// Runs the exchange. The body is kept in memory unless destino is given: then it is written through a
// temporary file beside destino that replaces it only when the answer is Ok() (destino untouched
// otherwise).
RespostaHttp ExecutaHttp(const PedidoHttp& pedido, const QString& destino = QString());

} // namespace brenvo
