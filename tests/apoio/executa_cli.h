#pragma once
// brenvo-cli run as its own process, as a terminal user or a batch job runs it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo::teste {

struct Resultado {
    int saida;
    QString saidaPadrao; // trimmed
    QString saidaErro;   // trimmed
};

// Runs brenvo-cli with args and an empty standard input, and waits for it; `prepara` may set the
// process's environment or folder first.
Resultado ExecutaCli(const QStringList& args, const std::function<void(QProcess&)>& prepara = {});

} // namespace brenvo::teste
