/*
 * Performs one HTTP request by running a private event loop until the reply finishes or an idle
 * timer aborts it. Received blocks go either into the answer's corpo or into an ArquivoNovo beside
 * destino. Write errors are collected rather than thrown, so none crosses the loop. After the loop
 * the reply's status and network error decide completa. Only an Ok answer with no write error is
 * closed, checked by confere and concluded onto destino.
 */
#include "rede/http.h"

#include "util/gravacao.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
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
    // The download goes into a temporary file beside its target; a cut transfer leaves the old file.
    std::unique_ptr<ArquivoNovo> arquivo;
    QString erroEscrita;
    if (!destino.isEmpty()) {
        try {
            arquivo = std::make_unique<ArquivoNovo>(destino);
        } catch (const ErroGravacao& e) {
            r.erro = e.motivo();
            return r;
        }
    }
    // After the first write failure later blocks are dropped; the failure is reported once the
    // loop has ended.
    const auto grava = [&](const QByteArray& bloco) {
        if (!erroEscrita.isEmpty()) return;
        try {
            arquivo->Escreve(bloco);
        } catch (const ErroGravacao& e) {
            erroEscrita = e.motivo();
        }
    };

    QNetworkAccessManager rede;
    QNetworkRequest req(pedido.endereco);
    // Redirects are followed except from HTTPS to HTTP.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    for (const auto& [nome, valor] : pedido.cabecalhos)
        req.setRawHeader(nome, valor);
    std::unique_ptr<QNetworkReply> resposta(
        rede.sendCustomRequest(req, pedido.metodo, pedido.corpo.isEmpty() ? QByteArray() : pedido.corpo));

    QEventLoop laco;
    // The timer measures silence, not total time: each header, upload step or data block restarts
    // it, so with 5000 ms a download that sends a block every 2 s never times out.
    QTimer ocioso;
    ocioso.setSingleShot(true);
    ocioso.setInterval(pedido.tempoLimiteMs);
    QObject::connect(&ocioso, &QTimer::timeout, &laco, [&] {
        r.esgotouTempo = true;
        // abort() makes the reply emit finished, which ends the loop.
        resposta->abort();
    });
    QObject::connect(resposta.get(), &QNetworkReply::metaDataChanged, &laco, [&] { ocioso.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::uploadProgress, &laco, [&] { ocioso.start(); });
    QObject::connect(resposta.get(), &QNetworkReply::readyRead, &laco, [&] {
        ocioso.start();
        const QByteArray bloco = resposta->readAll();
        if (arquivo) {
            grava(bloco);
        } else {
            r.corpo += bloco;
        }
    });
    QObject::connect(resposta.get(), &QNetworkReply::finished, &laco, &QEventLoop::quit);
    ocioso.start();
    // A reply that has already finished will not emit finished again, so the loop would only end
    // when the timer fired.
    if (!resposta->isFinished()) laco.exec(QEventLoop::ExcludeUserInputEvents);
    ocioso.stop();

    // These are the bytes still buffered after the last readyRead.
    const QByteArray resto = resposta->isOpen() ? resposta->readAll() : QByteArray();
    if (arquivo)
        grava(resto);
    else
        r.corpo += resto;

    const QVariant status = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    r.respondeu = status.isValid();
    // No status attribute means no HTTP head arrived; status then reads 0.
    r.status = status.toInt();
    // An HTTP error status still brings its answer whole; only transport failures cut it.
    const QNetworkReply::NetworkError erro = resposta->error();
    const bool erroDeStatus =
        (erro >= QNetworkReply::ContentAccessDenied && erro <= QNetworkReply::UnknownContentError) ||
        (erro >= QNetworkReply::InternalServerError && erro <= QNetworkReply::UnknownServerError);
    r.completa = !r.esgotouTempo && (erro == QNetworkReply::NoError || (r.respondeu && erroDeStatus));
    if (!r.completa) r.erro = r.esgotouTempo ? QStringLiteral("tempo esgotado") : resposta->errorString();
    // An error status with a whole body is completa but not Ok, so no file is committed for it.
    if (arquivo && r.Ok() && erroEscrita.isEmpty()) {
        try {
            arquivo->Fecha();
            // confere sees the closed temporary file. If it refuses, the file is not concluded and
            // goes away with arquivo.
            if (pedido.confere && !pedido.confere(arquivo->Temporario()))
                r.recusado = true;
            else
                arquivo->Conclui();
        } catch (const ErroGravacao& e) {
            erroEscrita = e.motivo();
        }
    }
    // Not concluded, the temporary file goes with the object.
    if (!erroEscrita.isEmpty()) {
        r.completa = false;
        r.erro = erroEscrita;
    }
    return r;
}

} // namespace brenvo
