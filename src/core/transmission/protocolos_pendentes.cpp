/*
 * Recovers protocols the transmitter wrote into the XML copies of the work folder that never
 * reached their ".zib". Procura pairs each BRV*.xml with the media folder's ".zib" of the same
 * name and keeps the pair when only the copy holds a protocol; RecuperaProtocolos then compresses
 * such copies over their media. A hand-over record, a file of key=value lines, is written before a
 * transmission and removed afterwards. RecuperaPendencias reads it to leave the copies of a
 * running hand-over alone and to report one that was interrupted; in a read-only workspace it
 * writes nothing and only describes what is pending.
 */
#include "transmission/protocolos_pendentes.h"

#include "base/compressao.h"
#include "sistema/sistema.h"
#include "transmission/transmissor.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/formatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace brenvo {

namespace {

// The ".zib" of a copy: the media folder's file named like it, ".xml" replaced without regard to case.
QString ZibDaCopia(const Sistema& s, const QString& xml) {
    // Every ".xml" in the name is replaced regardless of case: "BRV_01.XML" gives "BRV_01.zib".
    QString nome = QFileInfo(xml).fileName();
    nome.replace(QStringLiteral(".xml"), QStringLiteral(".zib"), Qt::CaseInsensitive);
    return QDir(s.DirZIB).filePath(nome);
}

QString Nome(const QString& caminho) {
    return QFileInfo(caminho).fileName();
}

// A document that is still a media: the root, the header and the data.
bool EhMidia(const pugi::xml_document& doc) {
    // Root "arquivo", a "cabecalho" child, and a "dados" element with at least one child.
    const pugi::xml_node raiz = doc.document_element();
    return QLatin1String(raiz.name()) == QLatin1String("arquivo") && raiz.child("cabecalho") &&
           raiz.child("dados").first_child();
}

QString LinhaIgnorada(const QString& xml, const QString& motivo) {
    return QStringLiteral("Arquivo ignorado na leitura dos protocolos: %1 (%2)").arg(Nome(xml), motivo);
}

QString LinhaProtocolo(const ProtocoloPendente& p) {
    // trimmed drops the trailing spaces left by an empty date or time, so such a line ends at
    // "de".
    return QStringLiteral("%1: protocolo %2 de %3 %4")
        .arg(Nome(p.zib), p.protocolo.numero, p.protocolo.data, p.protocolo.hora)
        .trimmed();
}

// The pending protocol of a copy; a copy that should hold one and cannot be read adds its line.
std::optional<ProtocoloPendente> Procura(const Sistema& s, const QString& xml, QStringList* ilegiveis) {
    const QString zib = ZibDaCopia(s, xml);
    // File dates prove nothing here (a workspace copied to another computer gets new ones): the headers
    // decide, the copy's first, which is the cheaper one.
    if (!QFileInfo(xml).isFile() || !QFileInfo(zib).isFile()) return std::nullopt;
    // An unreadable header is reported only when the caller passed ilegiveis; a copy with no
    // protocol number is skipped silently.
    const std::optional<TCabecalhoMidia> c = LeCabecalhoArquivoMidia(xml);
    if (!c) {
        if (ilegiveis) *ilegiveis << LinhaIgnorada(xml, QStringLiteral("cabeçalho de mídia ilegível"));
        return std::nullopt;
    }
    if (c->protocolo.numero.isEmpty()) return std::nullopt;
    std::optional<TCabecalhoMidia> z;
    try {
        // The header is in the first kilobytes; the whole allowance only for an odd one.
        z = LeCabecalhoMidia(DescomprimirInicio(zib, 64 * 1024));
        if (!z) z = LeCabecalhoMidia(DescomprimirInicio(zib, kLimiteCabecalhoMidia));
    } catch (const ErroCompressao&) {
        // A damaged media is told by the list itself.
    }
    // Pending only when the media's header was read and carries no number; an unreadable media, or
    // one that already holds a protocol, is left as it is.
    if (!z || !z->protocolo.numero.isEmpty()) return std::nullopt;
    // A copy of an earlier media of the same name never goes over a newer one.
    if (!z->verificador.isEmpty() && z->verificador.compare(c->verificador, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The protocol carried is the copy's, together with both paths for RecuperaProtocolos.
    return ProtocoloPendente{xml, zib, c->protocolo};
}

QStringList Copias(const Sistema& s) {
    QStringList arquivos;
    ListarArquivos(QDir(s.DirXML).filePath(QStringLiteral("BRV*.xml")), false, arquivos);
    return arquivos;
}

QString Caminho(const Sistema& s) {
    // The record's path is kArquivoRegistroEntrega appended to DirCorrente as it stands.
    return s.DirCorrente + kArquivoRegistroEntrega;
}

// True while the process lives and, where the system tells, is still the transmitter (a number the
// system gave again to another program is no transmitter).
bool TransmissorVivo(qint64 pid) {
    // Signal 0 only probes. Success, or EPERM (the process exists but belongs to another user),
    // means a live process; any other error, or a pid of 0 or below, means none.
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) return false;
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // Where /proc cannot be opened the live process counts as the transmitter; otherwise its
    // command line must contain kProgramaTransmissor.
    if (!cmdline.open(QIODevice::ReadOnly)) return true;
    return cmdline.readAll().contains(kProgramaTransmissor.toUtf8());
}

} // namespace

// Unlike RecuperaPendencias, this examines every copy, including those of a hand-over still
// running.
QList<ProtocoloPendente> ProcuraProtocolosPendentes(const Sistema& s, QStringList* ilegiveis) {
    QList<ProtocoloPendente> r;
    for (const QString& xml : Copias(s))
        if (const std::optional<ProtocoloPendente> p = Procura(s, xml, ilegiveis)) r << *p;
    return r;
}

ResultadoRecuperacao RecuperaProtocolos(Sistema& s, const QList<ProtocoloPendente>& pendentes) {
    ResultadoRecuperacao r;
    for (const ProtocoloPendente& p : pendentes) {
        // Each copy is parsed whole before it is compressed. A copy that no longer parses, or has
        // lost its header or data, never replaces a media: it is named in a message and skipped.
        pugi::xml_document doc;
        const pugi::xml_parse_result lido =
            doc.load_file(QFile::encodeName(p.xml).constData(), pugi::parse_default, pugi::encoding_auto);
        if (!lido || !EhMidia(doc)) {
            s.ui.Mensagem(LinhaIgnorada(p.xml, lido ? QStringLiteral("não é mais uma mídia completa")
                                                    : QString::fromUtf8(lido.description())));
            continue;
        }
        try {
            Comprimir(p.xml, p.zib);
            r.recuperados << p;
        } catch (const ErroCompressao& e) {
            r.naoGravados << p;
            s.ui.Mensagem(
                QStringLiteral("Não foi possível gravar o protocolo %1 na mídia %2: %3\n\n"
                               "O protocolo continua na cópia %4 e será gravado na mídia na próxima "
                               "leitura da lista de mídias.")
                    .arg(p.protocolo.numero, Nome(p.zib), e.motivo(), QDir::toNativeSeparators(p.xml)),
                QString(), Icone::Erro);
        }
    }
    // Archiving is called once with every recovered media, and only when s.arquivaProtocolos is
    // set.
    if (!r.recuperados.isEmpty() && s.arquivaProtocolos) {
        QStringList zibs;
        for (const ProtocoloPendente& p : std::as_const(r.recuperados))
            zibs << p.zib;
        s.arquivaProtocolos(zibs);
    }
    return r;
}

void GravaRegistroEntrega(const Sistema& s, const RegistroEntrega& r) {
    // One line each for the start, this program's pid and the transmitter's pid, then one midia
    // line per media.
    QStringList linhas{QStringLiteral("inicio=") + FormataDataHora(r.inicio),
                       QStringLiteral("programa=") + QString::number(r.programa),
                       QStringLiteral("transmissor=") + QString::number(r.transmissor)};
    for (const QString& m : r.midias)
        linhas << QStringLiteral("midia=") + m;
    GravaLinhasArquivo(Caminho(s), linhas);
}

std::optional<RegistroEntrega> LeRegistroEntrega(const Sistema& s) {
    // No file means no hand-over. A file that cannot be read still yields a record, with no media,
    // so its presence is not lost.
    if (!QFileInfo(Caminho(s)).isFile()) return std::nullopt;
    RegistroEntrega r;
    QStringList linhas;
    try {
        linhas = LeLinhasArquivo(Caminho(s));
    } catch (const std::exception&) {
        return r;
    }
    for (const QString& l : std::as_const(linhas)) {
        // The key is the text before the first '=' and the value everything after it, both
        // trimmed; unknown keys and empty midia values are ignored. "midia=BRV_01.xml" adds
        // BRV_01.xml.
        const QString chave = l.section(QLatin1Char('='), 0, 0).trimmed();
        const QString valor = l.section(QLatin1Char('='), 1).trimmed();
        if (chave == QLatin1String("inicio"))
            r.inicio = LeDataHora(valor);
        else if (chave == QLatin1String("programa"))
            r.programa = valor.toLongLong();
        else if (chave == QLatin1String("transmissor"))
            r.transmissor = valor.toLongLong();
        else if (chave == QLatin1String("midia") && !valor.isEmpty())
            r.midias << valor;
    }
    return r;
}

void RemoveRegistroEntrega(const Sistema& s) {
    QFile::remove(Caminho(s));
}

bool EntregaEmAndamento(const RegistroEntrega& r) {
    // A record written by this very process counts as running, and so does one whose transmitter
    // is still alive.
    return r.programa == qint64(::getpid()) || TransmissorVivo(r.transmissor);
}

QString MensagemEntregaEmAndamento(const RegistroEntrega& r) {
    return QStringLiteral("Uma transmissão iniciada em %1 ainda está em andamento: o transmissor VEXQOR "
                          "continua entregando as mídias abaixo. Aguarde o seu término antes de transmitir "
                          "ou de gerar novamente estas mídias.\n\n%2")
        .arg(FormataDataHora(r.inicio), r.midias.join(QLatin1Char('\n')));
}

Pendencias RecuperaPendencias(Sistema& s) {
    Pendencias r;
    const std::optional<RegistroEntrega> registro = LeRegistroEntrega(s);
    // Only a running hand-over goes into emAndamento; a stale record stays in registro for the
    // report below.
    if (registro && EntregaEmAndamento(*registro)) r.emAndamento = registro;
    QList<ProtocoloPendente> pendentes;
    for (const QString& xml : Copias(s)) {
        // A copy of a hand-over still running belongs to its transmitter.
        if (r.emAndamento && r.emAndamento->midias.contains(Nome(xml), Qt::CaseInsensitive)) continue;
        if (const std::optional<ProtocoloPendente> p = Procura(s, xml, &r.ilegiveis)) pendentes << *p;
    }

    // A read-only workspace writes nothing: no copy is compressed and the record is kept, so a
    // later writable run recovers and reports.
    if (s.somenteLeitura) {
        if (!pendentes.isEmpty()) {
            QStringList linhas;
            for (const ProtocoloPendente& p : std::as_const(pendentes))
                linhas << LinhaProtocolo(p);
            r.aviso = QStringLiteral("Recuperação de protocolos pendente: o transmissor entregou as mídias "
                                     "abaixo, mas o protocolo ainda não foi gravado nelas, e a pasta de "
                                     "trabalho não pode ser alterada agora. A lista as mostra como não "
                                     "transmitidas; não as transmita novamente. A recuperação é feita na "
                                     "próxima leitura da lista de mídias pela janela do Brenvo ou por um "
                                     "comando com a pasta de trabalho livre.\n\n") +
                      linhas.join(QLatin1Char('\n'));
        }
        return r;
    }

    r.recuperacao = RecuperaProtocolos(s, pendentes);
    QStringList linhas;
    for (const ProtocoloPendente& p : std::as_const(r.recuperacao.recuperados))
        linhas << LinhaProtocolo(p);
    const QString recuperados =
        QStringLiteral(
            "Protocolos recuperados: o transmissor entregou as mídias abaixo, mas o protocolo não "
            "havia sido gravado nelas. Agora as mídias trazem o seu protocolo e foram arquivadas.\n\n") +
        linhas.join(QLatin1Char('\n'));
    // A record whose hand-over is no longer running is removed after the recovery, and the report
    // names its start. When none of its copies came back with a protocol, the report lists the
    // media handed over instead.
    if (registro && !r.emAndamento) {
        RemoveRegistroEntrega(s);
        r.aviso = (QStringLiteral("A transmissão iniciada em %1 foi interrompida antes de o Brenvo ler os "
                                  "seus resultados; eles foram lidos agora.\n\n")
                       .arg(FormataDataHora(registro->inicio)) +
                   (linhas.isEmpty() ? QStringLiteral("Nenhuma das mídias entregues ao transmissor voltou "
                                                      "com protocolo:\n\n") +
                                           registro->midias.join(QLatin1Char('\n'))
                                     : recuperados));
    } else if (!linhas.isEmpty()) {
        // Without a stale record, a message appears only when something was recovered.
        r.aviso = recuperados;
    }
    return r;
}

} // namespace brenvo
