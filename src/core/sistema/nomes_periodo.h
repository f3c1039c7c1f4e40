#pragma once
// The per-period file names of Parametros and the segment chosen on the main window.

#include "sistema/sistema.h"

#include <QString>
#include <QStringList>

namespace brenvo {

// The common stem of a period's files: "/BRV_" + mode letter + "_" + segment code + "_" + IE + "_" +
// "yyyymm". It starts with the separator because the folders carry none.
QString RetornaRadicalNomesPeriodo(const QString& letraModo, const QString& codigoSegmento, const QString& ie,
                                   const QString& dsAnoMes);

// Sets the fifteen per-period names of s.Parametros from the mode, SegmentoSelecionado, the given IE
// and s.Periodo. Arquivo_txt, Arquivo_Csv and Arquivo_Zib are left as they are.
void GeraNomesPeriodo(Sistema& s, const QString& ieDeclarante);

// The segment of the main window's selector, given its items and selected index (-1: none). With no
// selection both texts are empty; otherwise the description is the item cut to 100 characters and the
// code its first two characters.
// A declarant line made current outside the source-file dialog: the per-period names stay those fixed at
// the dialog's last confirmation, and only the stage mark of the name computation is made.
void MantemNomesPeriodo(Sistema& s);

TSegmento RetornaSegmentoSelecionado(const QStringList& itensSegmento, int indiceSelecionado);

} // namespace brenvo
