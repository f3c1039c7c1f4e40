#pragma once

#include "grade_dados.h"

namespace brenvo::gui {

// The media grid: a data grid whose rows show their transmission state (red on silver for "Não", white on
// blue for transmitted rows) and whose tick column carries a tick picture.
class GradeMidias : public GradeDados {
    Q_OBJECT
public:
    static const QColor kCorTransmitida;
    static const QColor kCorNaoTransmitidaTexto;

    explicit GradeMidias(QWidget* parent = nullptr);
};

} // namespace brenvo::gui
