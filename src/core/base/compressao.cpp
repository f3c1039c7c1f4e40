/*
 * Compresses a file into a zlib stream and expands one back, 64 KiB at a time, through zlib's
 * deflate and inflate. Output goes to an ArquivoNovo, which is concluded only after the whole
 * stream is written. Errors from writing the target are rethrown as ErroGravacaoDestino, and
 * everything else as ErroCompressao. Expande is the single reader: DescomprimirInicio stops it
 * once enough bytes have arrived, and Descomprimir checks a size limit and that nothing follows
 * the stream.
 */
#include "base/compressao.h"

#include "util/gravacao.h"

#include <QFile>

#include <zlib.h>

#include <functional>
#include <optional>
#include <vector>

namespace brenvo {

namespace {

constexpr qint64 kPedaco = 64 * 1024;

void AbreOrigem(QFile& f) {
    if (!f.open(QIODevice::ReadOnly))
        throw ErroCompressao(
            QStringLiteral("Não foi possível abrir %1: %2").arg(f.fileName(), f.errorString()));
}

// Runs a step of the target's writing with its failure told as the compression's.
template <typename F> void NoDestino(F&& passo) {
    try {
        passo();
    } catch (const ErroGravacao& e) {
        throw ErroGravacaoDestino(e.motivo());
    }
}

qint64 Le(QFile& f, std::vector<char>& buf) {
    const qint64 n = f.read(buf.data(), qint64(buf.size()));
    if (n < 0) throw ErroCompressao(QStringLiteral("Erro ao ler %1: %2").arg(f.fileName(), f.errorString()));
    return n;
}

// Ends the zlib stream on every exit, throws included, so its memory is released.
struct FimDeflate {
    z_stream* z;
    ~FimDeflate() { deflateEnd(z); }
};
struct FimInflate {
    z_stream* z;
    ~FimInflate() { inflateEnd(z); }
};

} // namespace

void Comprimir(const QString& ArqOrigem, const QString& ArqZip) {
    std::optional<ArquivoNovo> destino;
    // The target is created inside NoDestino, so a failure to create it is reported as a target
    // error.
    NoDestino([&] { destino.emplace(ArqZip); });
    Comprimir(ArqOrigem, *destino);
    // Reached only when the whole stream was written; a throw above skips it.
    NoDestino([&] { destino->Conclui(); });
}

void Comprimir(const QString& ArqOrigem, ArquivoNovo& destino) {
    QFile origem(ArqOrigem);
    AbreOrigem(origem);

    z_stream z{};
    // Window bits 15 with no offset select the zlib format, with header and checksum, which
    // Expande's inflateInit2 with 15 expects.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw ErroCompressao(QStringLiteral("Erro ao iniciar a compressão"));
    FimDeflate fim{&z};

    std::vector<char> entrada(kPedaco), saida(kPedaco);
    int flush = Z_NO_FLUSH;
    do {
        const qint64 n = Le(origem, entrada);
        // An empty read means the source has ended, so this pass finishes the stream.
        flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        z.next_in = reinterpret_cast<Bytef*>(entrada.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = uInt(saida.size());
            const int r = deflate(&z, flush);
            if (r == Z_STREAM_ERROR) throw ErroCompressao(QStringLiteral("Erro interno da compressão"));
            const qint64 feitos = qint64(saida.size()) - z.avail_out;
            // The inner loop repeats while deflate fills the whole output buffer, since more
            // output may be waiting. A partly filled buffer means the input chunk is used up.
            NoDestino([&] { destino.Escreve(QByteArrayView(saida.data(), feitos)); });
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
}

namespace {

ErroCompressao Danificado(const QString& ArqZip, const char* detalhe) {
    return ErroCompressao(QStringLiteral("Arquivo compactado danificado ou em formato desconhecido: %1 (%2)")
                              .arg(ArqZip, QString::fromUtf8(detalhe)));
}

// Expands the stream of ArqZip, handing each piece to `recebe` until it answers false or the stream
// ends (`fim`, when given, is then told whether the file holds nothing after it). A damaged or
// incomplete stream throws.
void Expande(const QString& ArqZip, const std::function<bool(const char*, qint64)>& recebe,
             bool* nadaDepois = nullptr) {
    QFile origem(ArqZip);
    AbreOrigem(origem);
    z_stream z{};
    if (inflateInit2(&z, 15) != Z_OK) throw ErroCompressao(QStringLiteral("Erro ao iniciar a descompressão"));
    FimInflate fim{&z};
    std::vector<char> entrada(kPedaco), saida(kPedaco);
    while (true) {
        const qint64 n = Le(origem, entrada);
        // The file ended before inflate reported the end of the stream.
        if (n == 0) throw Danificado(ArqZip, "fluxo incompleto");
        z.next_in = reinterpret_cast<Bytef*>(entrada.data());
        z.avail_in = uInt(n);
        do {
            z.next_out = reinterpret_cast<Bytef*>(saida.data());
            z.avail_out = uInt(saida.size());
            const int r = inflate(&z, Z_NO_FLUSH);
            if (r == Z_NEED_DICT || r == Z_DATA_ERROR || r == Z_STREAM_ERROR)
                throw Danificado(ArqZip, z.msg ? z.msg : "dados inválidos");
            if (r == Z_MEM_ERROR)
                throw ErroCompressao(QStringLiteral("Memória insuficiente para descompactar"));
            // Each output piece, even an empty one, is handed on before the end check, so the
            // final bytes are delivered.
            if (!recebe(saida.data(), qint64(saida.size()) - z.avail_out)) return;
            if (r == Z_STREAM_END) {
                // One stream per file: anything after it means the file is not what it claims to be.
                if (nadaDepois) *nadaDepois = z.avail_in == 0 && origem.atEnd();
                return;
            }
        } while (z.avail_out == 0);
    }
}

} // namespace

QByteArray DescomprimirInicio(const QString& ArqZip, qint64 bytes) {
    QByteArray inicio;
    Expande(ArqZip, [&](const char* pedaco, qint64 n) {
        inicio.append(pedaco, qsizetype(n));
        // Stops once at least bytes have arrived, and left trims the excess of the last piece.
        // Example: for bytes 100, a first piece of 65536 stops the expansion and 100 are kept.
        return inicio.size() < bytes;
    });
    return inicio.left(bytes);
}

void Descomprimir(const QString& ArqZip, const QString& ArqDescomprimido, qint64 LimiteBytes) {
    std::optional<ArquivoNovo> destino;
    qint64 total = 0;
    bool nadaDepois = false;
    {
        // The source is looked at before the target is made.
        QFile origem(ArqZip);
        AbreOrigem(origem);
    }
    NoDestino([&] { destino.emplace(ArqDescomprimido); });
    Expande(
        ArqZip,
        [&](const char* pedaco, qint64 n) {
            total += n;
            // The limit is checked before writing, so no more than LimiteBytes ever reach the
            // target.
            if (total > LimiteBytes) throw Danificado(ArqZip, "tamanho expandido acima do limite");
            NoDestino([&] { destino->Escreve(QByteArrayView(pedaco, n)); });
            return true;
        },
        &nadaDepois);
    // nadaDepois is set only when the stream ended. Bytes after the stream reject the file, and
    // the target is then not concluded.
    if (!nadaDepois) throw Danificado(ArqZip, "dados após o fim do fluxo");
    NoDestino([&] { destino->Conclui(); });
}

} // namespace brenvo
