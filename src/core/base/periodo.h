#pragma once
// The month being worked on and its calendar facts. Pure: no state, no messages.

#include <QDate>
#include <QString>

#include <optional>

namespace brenvo {

// The period of one month's declaration. The bounds are whole days (00:00).
struct TPeriodo {
    int ano = 0;
    int mes = 0;
    QDate IniMes;                     // first day of the month
    QDate FimMes;                     // last day of the month
    QString dsAnoMes;                 // "yyyymm"
    QDate IniMesSubsequente;          // first day of the next month
    QDate FimMesSubsequente;          // FimMes one calendar month on, the day clamped (30/04 -> 30/05)
    QString dsPeriodo;                // "dd/mm/yyyy a dd/mm/yyyy"
    QString dsPeriodoSubsequente;     // the same for the subsequent bounds
    QString dsPeriodoDescricaoCombos; // "Janeiro/2024"
    QString dsExtensaoFonte;          // ".xlsx", ".xml" or ".txt"
};

// Month names of TMeses, 1 = "Janeiro"; empty outside 1..12.
QString RetornaNomeMes(int mes);

// The period of ano/mes. textoAno is the year as the year selector shows it (empty: the number).
// Nothing when the year or month makes no calendar date.
std::optional<TPeriodo> RetornaPeriodo(int ano, int mes, const QString& extensaoFonte,
                                       const QString& textoAno = QString());

} // namespace brenvo
