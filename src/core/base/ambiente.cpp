#include "base/ambiente.h"

#include "util/formatos.h"

#include <QDir>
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
        std::getline(f, linha); // header
        while (std::getline(f, linha)) {
            std::istringstream l(linha);
            std::string iface, destino, gateway, flags;
            if (!(l >> iface >> destino >> gateway >> flags)) continue;
            const unsigned fl = static_cast<unsigned>(std::stoul(flags, nullptr, 16));
            if (destino == "00000000" && (fl & kRtfUp) && iface != "lo" && InterfaceAtiva(iface)) return true;
        }
    }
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

} // namespace

Ambiente Ambiente::DoProcesso() {
    Ambiente a;
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    a.pasta = env.value(QStringLiteral("BRENVO_PASTA"));
    const QString rede = env.value(QStringLiteral("BRENVO_REDE")).trimmed();
    if (rede == QLatin1String("1"))
        a.rede = true;
    else if (rede == QLatin1String("0"))
        a.rede = false;
    const QString agora = env.value(QStringLiteral("BRENVO_AGORA")).trimmed();
    if (!agora.isEmpty()) {
        bool ok = false;
        const QDateTime dt = LeDataHora(agora, &ok);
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
    return QDir(PastaTravas(ambiente)).filePath(QFileInfo(nome).fileName() + QStringLiteral(".instancia"));
}

} // namespace brenvo
