/*
 * Reads the program's settings from the process environment: workspace folder, network switch, a
 * fixed current time and lock setting.
 */
#include "app/ambiente.h"

#include <QProcessEnvironment>

namespace brenvo {

Ambiente Ambiente::DoProcesso() {
    Ambiente a;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    a.pasta = env.value(QStringLiteral("BRENVO_PASTA"));
    const QString rede = env.value(QStringLiteral("BRENVO_REDE")).trimmed();
    // Only exactly "1" or "0" sets rede. Any other value leaves it as Ambiente's default.
    if (rede == QLatin1String("1"))
        a.rede = true;
    else if (rede == QLatin1String("0"))
        a.rede = false;
    const QString agora = env.value(QStringLiteral("BRENVO_AGORA")).trimmed();
    if (!agora.isEmpty()) {
        // Tries date and time first, then date alone at midnight. A value neither format reads
        // leaves agora unset.
        QDateTime dt = QDateTime::fromString(agora, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!dt.isValid()) dt = QDateTime(QDate::fromString(agora, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
        if (dt.isValid()) a.agora = dt;
    }
    a.trava = env.value(QStringLiteral("BRENVO_TRAVA"));
    return a;
}

} // namespace brenvo
