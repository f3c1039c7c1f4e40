#pragma once
// A small HTTP server on the loopback address standing in for the tax office's site and its lookup
// service. It answers on the event loop of the thread that made it, which the client's own wait runs.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace brenvo::teste {

struct RespostaServidor {
    enum Modo { Inteira, Interrompida, Silencio } modo = Inteira;
    int status = 200;
    QByteArray corpo;
};

class ServidorTeste {
public:
    ServidorTeste();
    ~ServidorTeste();

    // The base address ("http://127.0.0.1:<port>").
    QString Base() const;
    // The answer for a path; unknown paths get 404.
    void Define(const QString& caminho, const RespostaServidor& resposta) { respostas_[caminho] = resposta; }
    void Define(const QString& caminho, const QByteArray& corpo) {
        Define(caminho, RespostaServidor{RespostaServidor::Inteira, 200, corpo});
    }

    // The last request's path and body.
    QString ultimoCaminho;
    QByteArray ultimoCorpo;

private:
    void Atende(class QTcpSocket* socket);

    QTcpServer servidor_;
    QMap<QString, RespostaServidor> respostas_;
};

} // namespace brenvo::teste
