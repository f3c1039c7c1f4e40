#pragma once
// The month's check: each producer's receipt litres against its global invoices' litres, and the
// month against the previous month's load copy of the same declarant. Reports only: nothing here stops
// an import or a media.

#include "data/modulo_dados.h"
#include "sistema/configuracao.h"
#include "sistema/sistema.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenvo {

struct ProdutorConferido {
    QString nome;
    double litrosRecebidos = 0;
    double litrosNotas = 0;
    int recebimentos = 0;
};

// One plate on receipts of more than one producer on the same day.
struct PlacaCompartilhada {
    QDate dia;
    QString placa;
    QStringList ies;
};

// What the checks need of a month's tables, keyed by producer IE.
struct ResumoMes {
    QMap<QString, ProdutorConferido> produtores;
    QList<PlacaCompartilhada> placas;
};
ResumoMes ResumeMes(const ModuloDados& dados);

// A producer whose receipts and invoices differ above the tolerances.
struct DiferencaLitros {
    QString ie;
    QString nome;
    double litrosRecebidos = 0;
    double litrosNotas = 0;
    double Diferenca() const { return litrosRecebidos - litrosNotas; }
};
QList<DiferencaLitros> ConfereLitros(const ResumoMes& mes, const ToleranciasConferencia& t);

// The warnings on the month alone (shared plates, more receipts than the month has days) and, when the
// previous month is given, against it (producers appearing and vanishing, litres changing above the
// share). One text per warning.
QStringList AvisosDoMes(const ResumoMes& mes, int diasNoMes, const ResumoMes* anterior,
                        const ToleranciasConferencia& t);

// The text of a difference line.
QString TextoDiferenca(const DiferencaLitros& d);

// The previous month's load copy of the current declarant, period, mode and segment in
// "Arquivos_Salvos"; empty when there is none.
QString CargaDoMesAnterior(const Sistema& s);

// The previous month's figures read from its load copy by a Sistema of its own (the same workspace,
// mode, segment and declarant row), so that the month open in s stays as it is. Nothing is told through
// s.ui: when the copy cannot be read the answer is empty and `problema` says why.
std::optional<ResumoMes> ResumeCargaAnterior(const Sistema& s, const QString& carga, QString& problema);

// The whole check of the month open in s: its differences and warnings, and against the previous
// month's load copy when there is one.
struct ResultadoConferencia {
    ToleranciasConferencia tolerancias;
    QList<DiferencaLitros> diferencas;
    QStringList avisos;
    QString cargaAnterior; // the previous month's load copy compared against; empty when none was
    QString observacao;    // why there was no comparison with the previous month, when there was none
    bool Vazio() const { return diferencas.isEmpty() && avisos.isEmpty(); }
};
ResultadoConferencia ConfereMes(const Sistema& s, const ToleranciasConferencia& t);

// The month's litres per day: one value for each day of the period's month, 0 on days without receipts.
QList<double> LitrosPorDia(const ModuloDados& dados, const QDate& inicioMes);

// The n producers with the most receipt litres, largest first (equal litres by IE).
struct ProdutorLitros {
    QString ie;
    QString nome;
    double litros = 0;
};
QList<ProdutorLitros> MaioresProdutores(const ResumoMes& mes, int n = 20);

// A chart of the page "Preparação": its title, one item per bar, the text shown when it has none.
struct ItemGrafico {
    QString rotulo;
    double valor = 0;
    QString dica; // the bar's figure in full, for the mouse
};
struct Grafico {
    QString titulo;
    QList<ItemGrafico> itens;
    QString semDados;
};
// The working month's litres on each day (no bars before a month is imported).
Grafico GraficoLitrosPorDia(const Sistema& s);
// The working month's n largest producers by receipt litres.
Grafico GraficoMaioresProdutores(const Sistema& s, int n = 20);

} // namespace brenvo
