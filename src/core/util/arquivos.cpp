/*
 * Implements the helpers for files, the user and the network. Casa is the wildcard matcher behind
 * CasaCuringa, ListaRecursiva and xFileSize, and each of them case-folds both the name and the
 * mask before calling it. SeparaPadrao splits a "folder/mask" pattern for the listing and for
 * xFileSize. Entradas gives both the same name-ordered entries, hidden and system ones included.
 * ListaRecursiva carries a set of canonical folders through its recursion, so each real folder is
 * read once per ListarArquivos call.
 */
#include "util/arquivos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>

#include <arpa/inet.h>
#include <cerrno>
#include <fstream>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace brenvo {

namespace {

// Dynamic programming over (mask position, name position); masks and names are short.
bool Casa(QStringView n, QStringView m) {
    const qsizetype N = n.size(), M = m.size();
    // After the step for mask position i, prox[j] says whether m[i..] matches n[j..].
    std::vector<char> prox(N + 1, 0), atual(N + 1, 0);
    prox[N] = 1; // empty mask matches only the end of the name
    // The mask is scanned from its end, so each row depends only on the row of the next mask
    // position.
    for (qsizetype i = M - 1; i >= 0; --i) {
        const QChar c = m[i];
        // j runs downward so that atual[j + 1], which the '*' case reads, already belongs to this
        // row.
        for (qsizetype j = N; j >= 0; --j) {
            bool r = false;
            if (c == QLatin1Char('*')) {
                // The '*' matches nothing (prox[j]) or takes n[j] and stays at the same mask
                // position (atual[j + 1]). For "abc" against "*.*", the trailing '*' makes every
                // entry of the row true. The '.' then holds only at j == 3, through the
                // end-of-name rule. The leading '*' carries that back to j == 0, so the name
                // matches.
                r = prox[j] || (j < N && atual[j + 1]);
            } else if (c == QLatin1Char('?')) {
                // The '?' takes one character other than "."; failing that, it matches nothing at
                // a "." or at the end.
                if (j < N && n[j] != QLatin1Char('.')) r = prox[j + 1];
                if (!r && (j == N || n[j] == QLatin1Char('.'))) r = prox[j];
            } else if (c == QLatin1Char('.')) {
                if (j < N && n[j] == QLatin1Char('.')) r = prox[j + 1];
                // ".", ".*" or ".?" at the end of the mask also fit a name without extension.
                if (!r && j == N) {
                    bool resto = true;
                    for (qsizetype k = i + 1; k < M && resto; ++k)
                        resto = m[k] == QLatin1Char('*') || m[k] == QLatin1Char('?');
                    r = resto;
                }
            } else {
                // This is a literal character and must be equal; both sides arrive already
                // case-folded.
                r = j < N && n[j] == c && prox[j + 1];
            }
            atual[j] = r;
        }
        std::swap(prox, atual);
    }
    return prox[0];
}

// Splits "folder/mask" into the folder to read, the prefix of the added paths and the mask.
void SeparaPadrao(const QString& padrao, QString& pasta, QString& prefixo, QString& mascara) {
    // "/x/BRV*.zib" gives folder "/x", prefix "/x/" and mask "BRV*.zib". "/BRV*" gives folder "/"
    // and prefix "/". "BRV*" gives folder "." and an empty prefix, so the listed paths stay
    // relative.
    const qsizetype barra = padrao.lastIndexOf(QLatin1Char('/'));
    if (barra < 0) {
        pasta = QStringLiteral(".");
        prefixo.clear();
        mascara = padrao;
    } else {
        prefixo = padrao.left(barra + 1);
        pasta = barra == 0 ? QStringLiteral("/") : padrao.left(barra);
        mascara = padrao.mid(barra + 1);
    }
    // "/x/" lists everything in "/x".
    if (mascara.isEmpty()) mascara = QStringLiteral("*");
}

QFileInfoList Entradas(const QString& pasta) {
    // The sort by name without case fixes both the order of the listing and which file xFileSize
    // measures.
    return QDir(pasta).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase);
}

void ListaRecursiva(const QString& padrao, bool sub, QStringList& lista, std::set<QString>& visitadas) {
    QString pasta, prefixo, mascara;
    SeparaPadrao(padrao, pasta, prefixo, mascara);
    // A link back up the tree must not send us round for ever.
    const QString real = QFileInfo(pasta).canonicalFilePath();
    // A folder that does not exist has no canonical path and adds nothing. A real folder reached a
    // second time, through a link, is skipped.
    if (real.isEmpty() || !visitadas.insert(real).second) return;
    const QString mascaraDobrada = mascara.toCaseFolded();
    for (const QFileInfo& e : Entradas(pasta)) {
        const QString nome = e.fileName();
        if (e.isDir()) {
            // The subfolder's files are added at its place among the entries, before the names
            // that sort after it.
            if (sub) ListaRecursiva(prefixo + nome + QLatin1Char('/') + mascara, true, lista, visitadas);
        } else if (Casa(nome.toCaseFolded(), mascaraDobrada)) {
            lista.append(prefixo + nome);
        }
    }
}

} // namespace

QDateTime DataDoArquivo(const QString& Arquivo) {
    QFile f(Arquivo);
    if (QFileInfo(Arquivo).isDir() || !f.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                .arg(Arquivo, QFileInfo(Arquivo).isDir() ? QStringLiteral("é uma pasta") : f.errorString())
                .toStdString());
    const QDateTime quando = f.fileTime(QFileDevice::FileModificationTime);
    f.close();
    if (!quando.isValid())
        throw std::runtime_error(
            QStringLiteral("Não foi possível obter a data do arquivo %1").arg(Arquivo).toStdString());
    return quando.toLocalTime();
}

bool CasaCuringa(const QString& nome, const QString& mascara) {
    return Casa(nome.toCaseFolded(), mascara.toCaseFolded());
}

void ListarArquivos(const QString& Diretorio, bool Sub, QStringList& Lista) {
    std::set<QString> visitadas;
    // The visited set is fresh on each call, so separate listings do not hide folders from one
    // another.
    ListaRecursiva(Diretorio, Sub, Lista, visitadas);
}

qint32 xFileSize(const QString& FileName) {
    const QFileInfo exato(FileName);
    qint64 tamanho = -1;
    // An exact file name is measured directly, without wildcard matching.
    if (exato.isFile()) {
        tamanho = exato.size();
    } else {
        QString pasta, prefixo, mascara;
        SeparaPadrao(FileName, pasta, prefixo, mascara);
        const QString dobrada = mascara.toCaseFolded();
        for (const QFileInfo& e : Entradas(pasta)) {
            if (!e.isDir() && Casa(e.fileName().toCaseFolded(), dobrada)) {
                tamanho = e.size();
                break;
            }
        }
    }
    if (tamanho < 0) return -1;
    // For 5 GiB (5368709120 bytes), the low 32 bits give 1073741824.
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(tamanho) & 0xFFFFFFFFu));
}

QString UserName() {
    QString nome = qEnvironmentVariable("USER");
    if (nome.isEmpty()) nome = qEnvironmentVariable("LOGNAME");
    if (nome.isEmpty()) {
        // errno is cleared so that a failed lookup reports its own error number, or "0" when no
        // entry exists and none was set.
        errno = 0;
        const passwd* pw = getpwuid(geteuid());
        if (!pw || !pw->pw_name) return QString::number(errno);
        nome = QString::fromLocal8Bit(pw->pw_name);
    }
    return nome.left(20);
}

QString DominioRede() {
    const QString dominio = qEnvironmentVariable("USERDOMAIN");
    if (dominio.isEmpty()) return QStringLiteral("%USERDOMAIN%");
    return dominio.left(29);
}

QString IP_Local() {
    ifaddrs* lista = nullptr;
    if (getifaddrs(&lista) != 0)
        throw std::runtime_error("Não foi possível obter o endereço IP do computador");
    QString primeiro, loopback;
    // The loop stops at the first address that is not loopback. Only the first loopback address is
    // kept as a fallback.
    for (ifaddrs* i = lista; i && primeiro.isEmpty(); i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
        char texto[INET_ADDRSTRLEN] = {};
        const auto* a = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
        if (!inet_ntop(AF_INET, &a->sin_addr, texto, sizeof texto)) continue;
        // Any 127.x.x.x address counts as loopback, even on an interface that lacks the flag.
        const bool local = (i->ifa_flags & IFF_LOOPBACK) || (ntohl(a->sin_addr.s_addr) >> 24) == 127;
        if (!local)
            primeiro = QString::fromLatin1(texto);
        else if (loopback.isEmpty())
            loopback = QString::fromLatin1(texto);
    }
    // The list is freed before either the return or the throw.
    freeifaddrs(lista);
    if (!primeiro.isEmpty()) return primeiro;
    if (!loopback.isEmpty()) return loopback;
    throw std::runtime_error("Não foi possível obter o endereço IP do computador");
}

QDateTime DataHoraInternet(const std::function<QDateTime()>& relogio) {
    return relogio();
}

QString ProgramaPadraoDoTipo(const QString& tipoMime) {
    QProcess xdg;
    xdg.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), tipoMime});
    // The query reads a few small files; a desktop that does not answer in seconds has no program to give.
    if (!xdg.waitForFinished(5000)) {
        // The child is killed and then waited for briefly, so it is not left running after the
        // call.
        xdg.kill();
        xdg.waitForFinished(1000);
        return {};
    }
    if (xdg.exitStatus() != QProcess::NormalExit || xdg.exitCode() != 0) return {};
    // Only the first line of the output is kept, trimmed of spaces and the line ending.
    return QString::fromUtf8(xdg.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace brenvo
