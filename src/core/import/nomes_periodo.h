#pragma once
// The per-period file names of Parametros and the segment chosen on the main window.

#include "app/sistema.h"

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
TSegmento RetornaSegmentoSelecionado(const QStringList& itensSegmento, int indiceSelecionado);

} // namespace brenvo
