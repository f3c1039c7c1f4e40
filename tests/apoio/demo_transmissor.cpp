/*
 * Prepares the demo workspace for transmitter tests. The CLI creates the workspace, its January
 * 2022 media is copied under two production names, and the transmitter from the build folder is
 * copied into vex. That folder is then recorded in CONFIG.ini. InstalaTransmissorRoteirizado can
 * later wrap that transmitter in a shell script with commands before and after it.
 */
#include "demo_transmissor.h"

#include "executa_cli.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace brenvo::teste {

void PreparaDemoComTransmissor(const QString& demo, const QString& vex) {
    ASSERT_EQ(ExecutaCli({QStringLiteral("demo"), QStringLiteral("--pasta"), demo}).saida, 0);
    const QString zib = demo + QStringLiteral("/Arquivos_ZIB/");
    const QString h = QStringLiteral("BRV_H_01_0000000000183_202201.zib");
    ASSERT_TRUE(QFile::copy(zib + h, zib + kMidiaDemoP1));
    ASSERT_TRUE(QFile::copy(zib + h, zib + kMidiaDemoP2));
    ASSERT_TRUE(QDir().mkpath(vex));
    // vex is concatenated directly with the file name, so it must end with a "/".
    ASSERT_TRUE(QFile::copy(QStringLiteral(DIR_BIN "/VexQor.exe"), vex + QStringLiteral("VexQor.exe")));
    QFile config(demo + QStringLiteral("/CONFIG.ini"));
    ASSERT_TRUE(config.open(QIODevice::Append));
    // Appended after the existing content as a new PATH section, with CRLF line ends.
    config.write("\r\n[PATH]\r\nPathVEX=" + vex.toUtf8() + "\r\n");
}

void InstalaTransmissorRoteirizado(const QString& vex, const QString& antes, const QString& depois) {
    QFile f(vex + QStringLiteral("VexQor.exe"));
    // The old file is removed first, so the script is written as a new file.
    f.remove();
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The build folder's transmitter is run with all the script's arguments, not by exec. The
    // script therefore runs depois and ends only after that transmitter exits.
    f.write(("#!/bin/sh\n" + antes + "\n'" DIR_BIN "/VexQor.exe' \"$@\"\n" + depois + "\nexit 0\n").toUtf8());
    f.close();
    // Without the owner's execute bit the script could not be launched as the transmitter.
    ASSERT_TRUE(f.setPermissions(f.permissions() | QFile::ExeOwner));
}

} // namespace brenvo::teste
