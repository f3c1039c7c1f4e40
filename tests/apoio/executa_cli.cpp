/*
 * Starts brenvo-cli from the build's bin folder with an empty standard input, waits up to a
 * minute, and returns its exit code and trimmed output and error texts.
 */
#include "executa_cli.h"

#include <gtest/gtest.h>

namespace brenvo::teste {

Resultado ExecutaCli(const QStringList& args, const std::function<void(QProcess&)>& prepara) {
    QProcess p;
    p.setStandardInputFile(QProcess::nullDevice());
    if (prepara) prepara(p);
    p.start(QStringLiteral(DIR_BIN "/brenvo-cli"), args);
    EXPECT_TRUE(p.waitForFinished(60000)) << args.join(' ').toStdString();
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()).trimmed(),
            QString::fromUtf8(p.readAllStandardError()).trimmed()};
}

} // namespace brenvo::teste
