#include "rede/http.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

#include <memory>

namespace brenvo {

RespostaHttp ExecutaHttp(const PedidoHttp& pedido, const QString& destino) {
    RespostaHttp r;
    // Without the application's event loop nothing could be waited for.
    if (!QCoreApplication::instance()) {
        r.erro = QStringLiteral("sem laço de eventos");
        return r;
    }
    std::unique_ptr<QSaveFile> arquivo;
    if (!destino.isEmpty()) {
        arquivo = std::make_unique<QSaveFile>(destino);
        if (!arquivo->open(QIODevice::WriteOnly)) {
            r.erro = arquivo->errorString();
            return r;
        }
    }

    QNetworkAccessManager rede;
    QNetworkRequest req(pedido.endereco);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [nome, valor] : pedido.cabecalhos)
        req.setRawHeader(nome, valor);
    std::unique_ptr<QNetworkReply> resposta(
        rede.sendCustomRequest(req, pedido.metodo, pedido.corpo.isEmpty() ? QByteArray() : pedido.corpo));

    QEventLoop laco;
    QTimer ocioso;
    ocioso.setSingleShot(true);
    ocioso.setInterval(pedido.tempoLimiteMs);
    bool falhouEscrita = false;
    QObject::connect(&ocioso, &QTimer::timeout, &laco, [&] {
        r.esgotouTempo = true;
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::metaDataChanged, &laco, [&] { ocioso.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::uploadProgress, &laco, [&] { ocioso.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::readyRead, &laco, [&] {
        ocioso.start();
        const QByteArray bloco = resposta->readAll();
        if (arquivo) {
            if (arquivo->write(bloco) != bloco.size()) falhouEscrita = true;
        } else {
            r.corpo += bloco;
        }
    });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    ocioso.start();
    if (!resposta->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
    ocioso.stop();

    const QByteArray resto = resposta->isOpen() ? resposta->readAll() : QByteArray();
    if (arquivo)
        falhouEscrita = falhouEscrita || arquivo->write(resto) != resto.size();
    else
        r.corpo += resto;

    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.respondeu = status.isValid();
    r.status = status.toInt();
    // An HTTP error status still brings its answer whole; only transport failures cut it.
    const QNetworkReply::NetworkError erro = resposta->error();
    const bool erroDeStatus =
        (erro >= QNetworkReply::ContentAccessDenied && erro <= QNetworkReply::UnknownContentError) ||
        (erro >= QNetworkReply::InternalServerError && erro <= QNetworkReply::UnknownServerError);
    r.completa = !r.esgotouTempo && (erro == QNetworkReply::NoError || (r.respondeu && erroDeStatus));
    if (!r.completa) r.erro = r.esgotouTempo ? QStringLiteral("tempo esgotado") : resposta->errorString();
    if (arquivo) {
        if (r.Ok() && !falhouEscrita) {
            if (!arquivo->commit()) {
                r.completa = false;
                r.erro = arquivo->errorString();
            }
        } else {
            if (falhouEscrita) {
                r.completa = false;
                r.erro = arquivo->errorString();
            }
            arquivo->cancelWriting();
        }
    }
    return r;
}

} // namespace brenvo
