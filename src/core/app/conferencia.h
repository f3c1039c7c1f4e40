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

} // namespace brenvo
