/*
 * Reads the BRENVO_ variables into an Ambiente and answers the questions that depend on them,
 * falling back to the system when a setting is empty. The connection state comes from the kernel's
 * route tables and interface flags. The lock folder comes from the runtime or temporary location,
 * and the download folder from the user's XDG file. Nothing is cached, so each call reads the
 * system again.
 */
#include "base/ambiente.h"

#include "util/formatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <sstream>
#include <string>

namespace brenvo {

namespace {

bool InterfaceAtiva(const std::string& nome) {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0) return false;
    bool ativa = false;
    // getifaddrs lists an interface once per address, so the search stops at the first entry of
    // that name that is up, running and not loopback.
    for (ifaddrs* i = lista; i && !ativa; i = i->ifa_next) {
        if (!i->ifa_name || nome != i->ifa_name) continue;
        const unsigned f = i->ifa_flags;
        ativa = (f & IFF_UP) && (f & IFF_RUNNING) && !(f & IFF_LOOPBACK);
    }
    freeifaddrs(lista);
    return ativa;
}

// A default route through an active interface in one of the kernel's route tables.
bool RotaPadrao() {
    constexpr unsigned kRtfUp = 0x0001, kRtfReject = 0x0200;
    {
        std::ifstream f("/proc/net/route");
        std::string linha;
        // The first line names the columns. The fields are hex, and a destination of all zeros is
        // the IPv4 default route.
        std::getline(f, linha); // header
        while (std::getline(f, linha)) {
            std::istringstream l(linha);
            std::string iface, destino, gateway, flags;
            if (!(l >> iface >> destino >> gateway >> flags)) continue;
            // stoul throws on a field that is not hex; ConexaoInterNetOk catches that and answers
            // false.
            const unsigned fl = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
            if (destino == "00000000" && (fl & kRtfUp) && iface != "lo" && InterfaceAtiva(iface)) return true;
        }
    }
    // A missing file yields no lines. The IPv6 table has no header, and its default route is 32
    // zero digits with prefix length 00, skipped when marked reject.
    std::ifstream f("/proc/net/ipv6_route");
    std::string linha;
    while (std::getline(f, linha)) {
        std::istringstream l(linha);
        std::string destino, prefixo, origem, prefOrigem, salto, metrica, refs, uso, flags, iface;
        if (!(l >> destino >> prefixo >> origem >> prefOrigem >> salto >> metrica >> refs >> uso >> flags >>
              iface))
            continue;
        const unsigned fl = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
        if (destino == std::string(32, '0') && prefixo == "00" && (fl & kRtfUp) && !(fl & kRtfReject) &&
            iface != "lo" && InterfaceAtiva(iface))
            return true;
    }
    return false;
}

// XDG_DOWNLOAD_DIR of user-dirs.dirs: a shell assignment of "$HOME/..." or of an absolute path, in
// double quotes. Read here rather than sourced: the file is never run.
QString PastaDownloadsXdg(const QString& casa) {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) config = casa + QStringLiteral("/.config");
    QFile arquivo(config + QStringLiteral("/user-dirs.dirs"));
    if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QString pasta;
    while (!arquivo.atEnd()) {
        const QString linha = QString::fromUtf8(arquivo.readLine()).trimmed();
        const QLatin1String chave("XDG_DOWNLOAD_DIR=");
        if (!linha.startsWith(chave)) continue;
        QString valor = linha.mid(chave.size());
        if (valor.size() >= 2 && valor.startsWith(QLatin1Char('"')) && valor.endsWith(QLatin1Char('"')))
            valor = valor.mid(1, valor.size() - 2);
        QString sem;
        // Each backslash is dropped and the character after it is kept as it is; a trailing
        // backslash stays.
        for (qsizetype i = 0; i < valor.size(); ++i) {
            if (valor[i] == QLatin1Char('\\') && i + 1 < valor.size()) ++i;
            sem += valor[i];
        }
        // Example: "$HOME/Downloads" becomes casa + "/Downloads". A relative value clears any
        // earlier match, and the last assignment in the file wins.
        if (sem == QLatin1String("$HOME") || sem.startsWith(QLatin1String("$HOME/")))
            pasta = casa + sem.mid(5);
        else if (sem.startsWith(QLatin1Char('/')))
            pasta = sem;
        else
            pasta.clear();
    }
    return pasta;
}

} // namespace

Ambiente Ambiente::DoProcesso() {
    Ambiente a;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    a.pasta = env.value(QStringLiteral("BRENVO_PASTA"));
    const QString rede = env.value(QStringLiteral("BRENVO_REDE")).trimmed();
    // Any other value leaves rede unset, so detection decides.
    if (rede == QLatin1String("1"))
        a.rede = true;
    else if (rede == QLatin1String("0"))
        a.rede = false;
    const QString agora = env.value(QStringLiteral("BRENVO_AGORA")).trimmed();
    if (!agora.isEmpty()) {
        bool ok = false;
        const QDateTime dt = LeDataHora(agora, &ok);
        // An unparsable value leaves the clock real.
        if (ok) a.agora = dt;
    }
    a.trava = env.value(QStringLiteral("BRENVO_TRAVA"));
    return a;
}

bool ConexaoInterNetOk(const Ambiente& ambiente) {
    if (ambiente.rede) return *ambiente.rede;
    try {
        return RotaPadrao();
    } catch (...) {
        return false;
    }
}

QString PastaTravas(const Ambiente& ambiente) {
    QString pasta = ambiente.trava;
    if (pasta.isEmpty()) pasta = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (pasta.isEmpty()) pasta = QDir::tempPath();
    return pasta;
}

QString CaminhoTrava(const Ambiente& ambiente, const QString& nome) {
    // Only the file-name part of nome is kept: "/opt/x/prog" gives "prog.instancia" in the lock
    // folder.
    return QDir(PastaTravas(ambiente)).filePath(QFileInfo(nome).fileName() + QStringLiteral(".instancia"));
}

QString PastaDownloads(const Ambiente& ambiente) {
    if (!ambiente.downloads.isEmpty()) return ambiente.downloads;
    const QString casa = QDir::homePath();
    const QString pasta = PastaDownloadsXdg(casa);
    // A download folder that is named but does not exist falls back to home.
    return !pasta.isEmpty() && QFileInfo(pasta).isDir() ? QDir::cleanPath(pasta) : casa;
}

} // namespace brenvo
