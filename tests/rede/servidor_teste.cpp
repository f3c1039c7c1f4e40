#include "servidor_teste.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace brenvo::teste {

ServidorTeste::ServidorTeste() {
    servidor_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&servidor_, &QTcpServer::newConnection, &servidor_, [this] {
        while (QTcpSocket* socket = servidor_.nextPendingConnection()) {
            socket->setParent(&servidor_);
            auto* recebido = new QByteArray;
            QObject::connect(socket, &QObject::destroyed, [recebido] { delete recebido; });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, recebido] {
                *recebido += socket->readAll();
                const qsizetype fim = recebido->indexOf("\r\n\r\n");
                if (fim < 0) return;
                const QByteArray cabeca = recebido->left(fim);
                qsizetype tamanho = 0;
                for (const QByteArray& linha : cabeca.split('\n'))
                    if (linha.toLower().startsWith("content-length:"))
                        tamanho = linha.mid(15).trimmed().toLongLong();
                if (recebido->size() < fim + 4 + tamanho) return;
                ultimoCaminho = QString::fromLatin1(cabeca.split(' ').value(1));
                ultimoCorpo = recebido->mid(fim + 4, tamanho);
                recebido->clear();
                Atende(socket);
            });
        }
    });
}

ServidorTeste::~ServidorTeste() = default;

QString ServidorTeste::Base() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(servidor_.serverPort());
}

void ServidorTeste::Atende(QTcpSocket* socket) {
    const RespostaServidor r =
        respostas_.value(ultimoCaminho, RespostaServidor{RespostaServidor::Inteira, 404, "nada"});
    if (r.modo == RespostaServidor::Silencio) return;
    const qsizetype anunciado =
        r.modo == RespostaServidor::Interrompida ? r.corpo.size() * 2 + 10 : r.corpo.size();
    socket->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nContent-Length: " +
                  QByteArray::number(anunciado) + "\r\nConnection: close\r\n\r\n" + r.corpo);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace brenvo::teste
