#include "media/formatos_midia.h"

#include "util/formatos.h"

namespace brenvo {

QString FormataDataMidia(const QDate& d) {
    if (!d.isValid() || d.year() < 0 || d.year() > 9999) return FormataData(d);
    char16_t b[10];
    const int dia = d.day(), mes = d.month(), ano = d.year();
    b[0] = char16_t('0' + dia / 10);
    b[1] = char16_t('0' + dia % 10);
    b[2] = '/';
    b[3] = char16_t('0' + mes / 10);
    b[4] = char16_t('0' + mes % 10);
    b[5] = '/';
    b[6] = char16_t('0' + ano / 1000);
    b[7] = char16_t('0' + ano / 100 % 10);
    b[8] = char16_t('0' + ano / 10 % 10);
    b[9] = char16_t('0' + ano % 10);
    return QString(reinterpret_cast<const QChar*>(b), 10);
}

QString FormataValorMidia(TipoCampo tipo, const QVariant& v) {
    static const QString decimal = QStringLiteral("0.00###");
    static const QString inteiro = QStringLiteral("0###");
    switch (tipo) {
    case TipoCampo::Texto:
        return v.toString();
    case TipoCampo::Inteiro:
        return FormataNumero(double(v.toLongLong()), inteiro);
    case TipoCampo::Decimal:
        return FormataNumero(v.toDouble(), decimal);
    case TipoCampo::Data:
        return FormataDataMidia(v.isValid() ? v.toDate() : DataVazia());
    case TipoCampo::DataHora:
        return FormataDataHora(v.isValid() ? v.toDateTime() : QDateTime(DataVazia(), QTime(0, 0)));
    }
    return QString();
}

} // namespace brenvo
