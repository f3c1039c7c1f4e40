/*
 * Keeps the run's single catalogue behind a unique_ptr and answers field and key lookups from it,
 * always taking the structure from segment "01". With no catalogue loaded, each lookup returns a
 * static empty result or nullptr.
 */
#include "catalogo/leiautes.h"

#include "util/codificacao.h"

namespace brenvo {

void ListaSegmentos::GaranteSelecaoPadrao() {
    if (Itens.isEmpty()) {
        Itens << QStringLiteral("01 - Brenvo");
        ItemIndex = 0;
    } else if (Itens.size() == 1) {
        ItemIndex = 0;
    }
}

void Leiautes::Substitui(CatalogoLeiautes novo) {
    // The previous catalogue is destroyed here, so references from NodeEstru, Campo or
    // SegmentoDoCodigo into it must not be kept across Substitui or Descarrega.
    catalogo_ = std::make_unique<const CatalogoLeiautes>(std::move(novo));
}

const std::vector<DescritorCampo>& Leiautes::NodeEstru() const {
    static const std::vector<DescritorCampo> vazia;
    const LeiauteSegmento* s = SegmentoDoCodigo(kSegmentoEstrutura);
    return s ? s->campos : vazia;
}

const DescritorCampo& Leiautes::Campo(QStringView nome) const {
    static const DescritorCampo vazio;
    const LeiauteSegmento* s = SegmentoDoCodigo(kSegmentoEstrutura);
    return s ? s->Campo(nome) : vazio;
}

const LeiauteSegmento* Leiautes::SegmentoDoCodigo(QStringView codigo) const {
    return catalogo_ ? catalogo_->SegmentoDoCodigo(codigo) : nullptr;
}

void Leiautes::LeChavesDoSegmento(QStringView codigo) {
    const LeiauteSegmento* s = SegmentoDoCodigo(codigo);
    CampoChave = s ? s->campoChave : QString();
    CampoIndex = s ? s->campoIndex : QString();
}

QByteArray LeiauteXmlContingencial() {
    return LeBytesArquivo(RecursoLeiautes);
}

} // namespace brenvo
