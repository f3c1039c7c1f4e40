/*
 * Turns a year and month into the period's dates and display texts. RetornaPeriodo derives every
 * TPeriodo field from the month's first and last day, and RetornaNomeMes supplies the month name
 * for the description.
 */
#include "base/periodo.h"

#include "util/formatos.h"

namespace brenvo {

QString RetornaNomeMes(int mes) {
    static const char16_t* const nomes[12] = {u"Janeiro",  u"Fevereiro", u"Março",    u"Abril",
                                              u"Maio",     u"Junho",     u"Julho",    u"Agosto",
                                              u"Setembro", u"Outubro",   u"Novembro", u"Dezembro"};
    if (mes < 1 || mes > 12) return QString();
    return QString::fromUtf16(nomes[mes - 1]);
}

std::optional<TPeriodo> RetornaPeriodo(int ano, int mes, const QString& extensaoFonte,
                                       const QString& textoAno) {
    // Year 0 has no calendar in Qt; years past 9999 do not format as four digits.
    if (ano < 1 || ano > 9999 || mes < 1 || mes > 12) return std::nullopt;
    TPeriodo p;
    p.ano = ano;
    p.mes = mes;
    p.IniMes = QDate(ano, mes, 1);
    // daysInMonth follows leap years: February 2024 ends on 29/02/2024.
    p.FimMes = QDate(ano, mes, p.IniMes.daysInMonth());
    p.dsAnoMes = p.IniMes.toString(QStringLiteral("yyyyMM"));
    // December rolls into the next year: 01/12/2024 gives 01/01/2025.
    p.IniMesSubsequente = p.IniMes.addMonths(1);
    // addMonths keeps the day, clamped to the target month's length (31/01 -> 29/02, 30/04 -> 30/05).
    p.FimMesSubsequente = p.FimMes.addMonths(1);
    p.dsPeriodo = FormataData(p.IniMes) + QStringLiteral(" a ") + FormataData(p.FimMes);
    p.dsPeriodoSubsequente =
        FormataData(p.IniMesSubsequente) + QStringLiteral(" a ") + FormataData(p.FimMesSubsequente);
    // For mes 3, ano 2024 and an empty textoAno, this gives "Março/2024".
    p.dsPeriodoDescricaoCombos =
        RetornaNomeMes(mes) + QLatin1Char('/') + (textoAno.isEmpty() ? QString::number(ano) : textoAno);
    // The extension is stored in lower case whatever case it came in.
    p.dsExtensaoFonte = extensaoFonte.toLower();
    return p;
}

} // namespace brenvo
