#pragma once
// The layout catalogue of the run: one at a time, replaced by every load, shared by every reader
// (table builder, readers, field checker, media viewer). Held by Sistema as `leiautes`.

#include "catalogo/catalogo_leiautes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace brenvo {

// Names of the downloaded copies in the installation folder.
inline const QString ArquivoLeiautesXml = QStringLiteral("kormad30_re_qorzq_Leiautes.xml");
inline const QString ArquivoLeiautesZib = QStringLiteral("kormad30_re_qorzq_Leiautes.zib");
// The segment whose table structure every reader uses, whatever segment is selected.
inline const QString kSegmentoEstrutura = QStringLiteral("01");
// The built-in copy among the core's resources.
inline const QString RecursoLeiautes = QStringLiteral(":/leiautes/kormad30_re_qorzq_Leiautes.xml");

// The segment drop-down list of the declarant form: its items and the selected one. Kept here until
// the form's state joins the rest of the presentation state.
struct ListaSegmentos {
    QStringList Itens;
    int ItemIndex = -1; // -1: nothing selected

    bool TemSelecao() const { return ItemIndex >= 0 && ItemIndex < Itens.size(); }
    QString Selecionado() const { return TemSelecao() ? Itens[ItemIndex] : QString(); }
    // The code of the selected entry: its first two characters ("01 - Brenvo" -> "01").
    QString CodigoSelecionado() const { return Selecionado().left(2); }
    // Adds "01 - Brenvo" and selects it when empty; selects the single entry when there is one.
    void GaranteSelecaoPadrao();
};

class Leiautes {
public:
    bool Carregado() const { return catalogo_ != nullptr; }
    // The loaded catalogue, or nullptr before the first load.
    const CatalogoLeiautes* Catalogo() const { return catalogo_.get(); }

    // Replaces the catalogue (the field structure follows it). Does not touch the segment list.
    void Substitui(CatalogoLeiautes novo);
    void Descarrega() { catalogo_.reset(); }

    // The current field structure (NodeEstru): segmento_01 / estruturaTabela, whatever segment is
    // selected. Empty when nothing is loaded.
    const std::vector<DescritorCampo>& NodeEstru() const;
    // A field of the current structure by element name; all-empty when there is none.
    const DescritorCampo& Campo(QStringView nome) const;
    // The element "segmento_" + code, or nullptr (also when nothing is loaded).
    const LeiauteSegmento* SegmentoDoCodigo(QStringView codigo) const;

    // Reads campoChave and campoIndex of "segmento_" + code into CampoChave and CampoIndex (empty
    // texts when that element is absent).
    void LeChavesDoSegmento(QStringView codigo);

    ListaSegmentos Segmentos; // the declarant form's segment list
    QString CampoChave;
    QString CampoIndex;

private:
    std::unique_ptr<const CatalogoLeiautes> catalogo_;
};

// The built-in copy's bytes (ISO-8859-1); empty when the resource cannot be read.
QByteArray LeiauteXmlContingencial();

} // namespace brenvo
