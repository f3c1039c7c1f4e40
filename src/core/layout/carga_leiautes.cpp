/*
 * Loads the layout catalogue into the system's Leiautes from bytes or from text, or loads a
 * downloaded copy with a compressed local fallback. The shared Carrega template first drops the
 * old catalogue and parses through a reader callable. It then checks the elements the loader
 * walks, and only after that installs the catalogue and refills the segment list. Any exception on
 * that path leaves nothing loaded and shows one message. CarregaLeiautesBaixados takes its own
 * path: it runs only when nothing is loaded, calls an injected fetcher, and replaces only the
 * catalogue.
 */
#include "layout/carga_leiautes.h"

#include "base/compressao.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"

#include <QFile>
#include <QFileInfo>

namespace brenvo {

namespace {

const QString kMsgErroCarga = QStringLiteral(
    "Houve um erro ao tentar carregar os parâmetros do arquivo de leiautes!\n\n"
    "Provável intermitência de rede, VPN ativa ou bloqueios de segurança podem ter impedido a execução do "
    "download.\n\n"
    "Se persistir o problema execute uma instalação diretamente da página QOR a qual possui recurso para "
    "tentar outra alternativa.");
const QString kMsgErroDownload = QStringLiteral(
    "Ocorreu um erro ao utilizar o recurso de internet para download do arquivo de leiautes!\n\n"
    "Clique OK qara tentar a carga pelo modo \"Off-Line\"");
const QString kMsgErroCargaBaixado =
    QStringLiteral("Ocorreu um erro ao tentar carregar o arquivo de leiautes!");

// Below this size a download is taken for an error page or a cut transfer, not a catalogue.
constexpr qsizetype kMinimoBytesBaixados = 1001;

// What the loader walks must be there; the parser already checked the root.
void ConfereEstrutura(const CatalogoLeiautes& c) {
    if (!c.temSegmentos) throw ErroCatalogo(QStringLiteral("sem o elemento segmentos"));
    const LeiauteSegmento* s = c.SegmentoDoCodigo(kSegmentoEstrutura);
    if (!s) throw ErroCatalogo(QStringLiteral("sem o elemento segmento_01"));
    if (!s->temEstruturaTabela)
        throw ErroCatalogo(QStringLiteral("sem o elemento segmento_01/estruturaTabela"));
}

// Leitor is any callable returning a CatalogoLeiautes. It is called inside the try, so parse
// errors and ConfereEstrutura's throws both end in the same catch.
template <class Leitor> bool Carrega(Sistema& s, Leitor&& le) {
    Leiautes& l = s.leiautes;
    // Unloading before parsing means a failed load never leaves the previous catalogue in place.
    l.Descarrega();
    try {
        CatalogoLeiautes novo = le();
        ConfereEstrutura(novo);
        l.Substitui(std::move(novo));
        // Substitui must run before Catalogo() is read, because the segment list comes from the
        // new catalogue.
        l.Segmentos.Itens = l.Catalogo()->SegmentosOferecidos();
        if (l.Segmentos.Itens.isEmpty()) l.Segmentos.Itens << QStringLiteral("01 - Brenvo");
        // The first entry is selected before LeChavesDoSegmento, so the keys come from that
        // segment's element.
        l.Segmentos.ItemIndex = 0;
        l.LeChavesDoSegmento(l.Segmentos.CodigoSelecionado());
        return true;
    } catch (...) {
        // This also catches failures after Substitui, such as from LeChavesDoSegmento, so a
        // half-finished load is unloaded too.
        l.Descarrega();
        s.ui.Mensagem(kMsgErroCarga);
        return false;
    }
}

} // namespace

bool CarregaLeiautes(Sistema& s) {
    return CarregaLeiautesDosBytes(s, LeiauteXmlContingencial());
}

bool CarregaLeiautesDosBytes(Sistema& s, QByteArrayView bytes) {
    return Carrega(s, [&] { return CatalogoLeiautes::Le(bytes); });
}

bool CarregaLeiautesDoTexto(Sistema& s, const QString& texto) {
    return Carrega(s, [&] { return CatalogoLeiautes::LeTexto(texto); });
}

bool BaixaArquivoLeiautes(Sistema& s, QByteArray& lidos) {
    // The catalogue comes from the copy in the working folder; without that copy nothing is fetched.
    const QString caminho = s.DirCorrente + ArquivoLeiautesXml;
    if (!QFileInfo(caminho).isFile()) return false;
    bool ok = false;
    lidos = LeBytesArquivo(caminho, &ok);
    return ok;
}

bool CarregaLeiautesBaixados(Sistema& s, const BaixadorLeiautes& baixa) {
    Leiautes& l = s.leiautes;
    // An already loaded catalogue answers true without calling the fetcher.
    if (l.Carregado()) return true;

    QByteArray lidos;
    bool baixou = false;
    try {
        baixou = baixa(s, lidos);
    } catch (...) {
        // A throwing fetcher counts as a failed fetch; lidos keeps whatever it had written.
        baixou = false;
    }
    // The message is only a warning: execution goes on to the size check and the offline path.
    if (!baixou) s.ui.Mensagem(kMsgErroDownload);

    // For example, 500 bytes read takes the .zib path, while 1001 or more are parsed directly.
    if (lidos.size() < kMinimoBytesBaixados) {
        const QString zib = s.DirCorrente + ArquivoLeiautesZib;
        if (!QFileInfo(zib).isFile()) return false;
        try {
            const QString xml = s.DirCorrente + ArquivoLeiautesXml;
            // The expansion overwrites the .xml copy in the working folder, and that copy is then
            // read back.
            Descomprimir(zib, xml);
            bool ok = false;
            const QByteArray expandido = LeBytesArquivo(xml, &ok);
            if (!ok) throw ErroCatalogo(QStringLiteral("não foi possível ler %1").arg(xml));
            l.Substitui(CatalogoLeiautes::Le(expandido));
        } catch (...) {
            s.ui.Mensagem(kMsgErroCargaBaixado);
            return false;
        }
        return true;
    }

    try {
        l.Substitui(CatalogoLeiautes::Le(lidos));
    } catch (...) {
        // A full-size download that is not a catalogue (a proxy's page, say) gets the same word.
        s.ui.Mensagem(kMsgErroCargaBaixado);
        return false;
    }
    return true;
}

} // namespace brenvo
