/*
 * Wraps ExecutaHttp for file downloads and shows the connection status on the window for as long
 * as each one lasts. DownloadArquivo and BaixarArquivoConferido call ExecutaHttp directly.
 * BaixarArquivo is BaixarArquivoConferido without a check, BaixaArquivoURL builds the address and
 * target path for BaixarArquivo, and BaixaCatalogoLeiautes names one file for BaixaArquivoURL.
 */
#include "rede/downloads.h"

#include "rede/http.h"
#include "sistema/configuracao.h"
#include "util/gravacao.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>

namespace brenvo {

namespace {

// Clears the status whatever way the download ends.
struct StatusConexao {
    Interacao& ui;
    explicit StatusConexao(Interacao& u) : ui(u) { Aguarde(ui, kStatusConexaoPagina); }
    ~StatusConexao() { Aguarde(ui, QString()); }
};

} // namespace

bool DownloadArquivo(Interacao& ui, const QString& Origem, const QString& Destino) {
    StatusConexao status(ui);
    PedidoHttp pedido;
    pedido.endereco = QUrl(Origem);
    const RespostaHttp r = ExecutaHttp(pedido, Destino);
    if (r.Ok()) return true;
    // A 404 that arrived whole, or no answer at all, falls through to the empty file. A transfer
    // cut after its head, a whole 3xx, or a write failure on Destino returns false.
    if (r.respondeu && (!r.completa || r.status < 400)) return false;
    // Nothing could be opened there: an empty file.
    try {
        ArquivoNovo vazio(Destino);
        vazio.Conclui();
        return true;
    } catch (const ErroGravacao&) {
        return false;
    }
}

bool BaixarArquivo(Interacao& ui, const QString& url, const QString& Destino) {
    return BaixarArquivoConferido(ui, url, Destino, {}) == DesfechoDownload::Baixado;
}

DesfechoDownload BaixarArquivoConferido(Interacao& ui, const QString& url, const QString& Destino,
                                        const std::function<bool(const QString& baixado)>& confere) {
    StatusConexao status(ui);
    PedidoHttp pedido;
    pedido.endereco = QUrl(url);
    pedido.confere = confere;
    const RespostaHttp r = ExecutaHttp(pedido, Destino);
    // Checked first, since a refused body is never Ok and would otherwise read as Falhou.
    if (r.recusado) return DesfechoDownload::Recusado;
    return r.Ok() ? DesfechoDownload::Baixado : DesfechoDownload::Falhou;
}

void EsperaComEventos(int ms) {
    // With no application there is no loop to run; zero or negative waits return at once.
    if (ms <= 0 || !QCoreApplication::instance()) return;
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
}

bool BaixaArquivoURL(Interacao& ui, const QString& base, const QString& nome, const QString& pasta,
                     int esperaMs) {
    // The two are joined as they are, so base must end with a slash, as EnderecoSitePastaArquivos
    // does.
    const bool ok = BaixarArquivo(ui, base + nome, QDir(pasta).filePath(nome));
    // The pause lets a reader of the new file find it settled; after a failure there is nothing to read.
    if (ok) EsperaComEventos(esperaMs);
    return ok;
}

bool BaixaCatalogoLeiautes(Sistema& s) {
    return BaixaArquivoURL(s.ui, EnderecoSitePastaArquivos(s), ArquivoLeiautesXml, s.DirCorrente);
}

} // namespace brenvo
