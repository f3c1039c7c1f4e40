/*
 * Locates, checks and runs the transmitter and reads its error log, besides the two site links and
 * the menu that stores its folder. RetornaPathVex and TemProgramaTransmissor feed
 * VerificaTransmissor, which is meant to run before ExecutaTransmissor is given the same folder.
 * Every folder passes through ComBarraFinal, so program and log paths are built by plain
 * concatenation. Messages and questions go through s.ui, and the folder setting is read from and
 * written to s.CONFIG under kSecaoPath and kChavePathVex.
 */
#include "transmission/transmissor.h"

#include "base/ambiente.h"
#include "sistema/configuracao.h"
#include "util/formatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace brenvo {

QString ComBarraFinal(const QString& pasta) {
    // "/opt/x" becomes "/opt/x/" and "/opt/x/" is returned as is. An empty text stays empty rather
    // than turning into the root "/".
    if (pasta.isEmpty() || pasta.endsWith(QLatin1Char('/'))) return pasta;
    return pasta + QLatin1Char('/');
}

QString RetornaPathVex(const Sistema& s) {
    QString pasta = s.CONFIG.LeTexto(kSecaoPath, kChavePathVex, kPathVexPadrao);
    // An empty result is replaced by the default too, so the answer is never a bare "/".
    if (pasta.isEmpty()) pasta = kPathVexPadrao;
    return ComBarraFinal(pasta);
}

bool TemProgramaTransmissor(const QString& pasta) {
    const QFileInfo programa(ComBarraFinal(pasta) + kProgramaTransmissor);
    // The execute permission is required, so a copied file without it counts as absent.
    return programa.isFile() && programa.isExecutable();
}

QString MensagemPastaComEspacos(const QString& dirCorrente) {
    return QStringLiteral("O nome definido para a pasta de instalação do aplicativo (\n\n") + dirCorrente +
           QStringLiteral("\n\n") +
           QStringLiteral(") contém espaços em sua formatação, não reconhecido pelo programa transmissor, "
                          "implicando em erro ao tentar transmitir o(s) arquivo(s) gerados.") +
           QStringLiteral("\n\n") +
           QStringLiteral("Veja instruções de ajustes na página 4 do manual. Este procedimento requer o "
                          "encerramento do aplicativo.") +
           QStringLiteral("\n\n") + QStringLiteral("Clique OK para retornar");
}

bool VerificaPastaSemEspacos(Sistema& s) {
    if (!s.DirCorrente.contains(QLatin1Char(' '))) return true;
    s.ui.Mensagem(MensagemPastaComEspacos(s.DirCorrente));
    return false;
}

EstadoTransmissor VerificaTransmissor(Sistema& s, const QString& pasta, bool* querInstalador) {
    // This is reset first so every return leaves false, except the one after the installer
    // question.
    if (querInstalador) *querInstalador = false;
    // The folder is tested before the program, so a missing folder gets its own message and never
    // leads to the installer question.
    if (!QFileInfo(pasta).isDir()) {
        s.ui.Mensagem(QStringLiteral("Diretório ( ") + pasta +
                      QStringLiteral(" ) de instalação do VEXQOR não foi encontrado!") +
                      QStringLiteral("\n") + QStringLiteral("Consultar o manual para correção do problema."));
        return EstadoTransmissor::PastaAusente;
    }
    if (!TemProgramaTransmissor(pasta)) {
        const bool sim = s.ui.Pergunta(
            QStringLiteral("Transmissor VEXQOR"),
            QStringLiteral("Transmissor Eletrônico de Dados (VEX) não encontrado no local de instalação "
                           "indicado (") +
                pasta + QStringLiteral(")") + QStringLiteral("\n\n") +
                QStringLiteral("Caso ainda não o tenha instalado neste equipamento acesse o sítio da QOR-ZQ "
                               "para instalação") +
                QStringLiteral("\n\n") +
                QStringLiteral("Deseja para fazer o download do programa instalador?"));
        if (querInstalador) *querInstalador = sim;
        return EstadoTransmissor::ProgramaAusente;
    }
    return EstadoTransmissor::Pronto;
}

void ExecutaTransmissor(Interacao& ui, const QString& pasta, const QStringList& arquivosXml,
                        const std::function<void(qint64)>& aoIniciar) {
    QProcess processo;
    processo.setProgram(ComBarraFinal(pasta) + kProgramaTransmissor);
    processo.setArguments(arquivosXml);
    processo.setWorkingDirectory(QDir::rootPath());
    // Nothing of ours to read or feed: its output would only pile up in memory during a long run.
    processo.setStandardInputFile(QProcess::nullDevice());
    processo.setStandardOutputFile(QProcess::nullDevice());
    processo.setStandardErrorFile(QProcess::nullDevice());
    processo.start();
    // When the program fails to start, aoIniciar is not called, so no process number reaches the
    // caller.
    if (!processo.waitForStarted(-1)) return;
    if (aoIniciar) aoIniciar(processo.processId());
    // Each 100 ms wait that times out lets the window handle its events. The NotRunning test ends
    // the loop when the wait returned false because the process is already gone rather than
    // because time ran out.
    while (!processo.waitForFinished(100)) {
        if (processo.state() == QProcess::NotRunning) break;
        ui.ProcessaEventos();
    }
}

bool TemErroTransmissaoNaData(const QString& pasta, const QDate& dia) {
    QFile log(ComBarraFinal(pasta) + kLogTransmissor);
    if (!log.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = FormataData(dia).toLatin1();
    // An empty text would be found in any log.
    if (data.isEmpty()) return false;
    // In pieces, keeping the tail of the previous one: a log may grow large over the years.
    QByteArray janela;
    while (true) {
        const QByteArray pedaco = log.read(1 << 20);
        // The end of the file or a failed read ends the search without a match.
        if (pedaco.isEmpty()) return false;
        // Only data.size() - 1 bytes of the previous window are kept. With a 10-character date
        // that is 9 bytes, so a date split across two 1 MiB reads (say 4 bytes at the end of one
        // and 6 at the start of the next) is still found. A whole date inside the kept tail would
        // already have matched in the previous round.
        janela = janela.right(data.size() - 1) + pedaco;
        if (janela.contains(data)) return true;
    }
}

namespace {

// Opens an address of the site with the status shown meanwhile; without a connection, says so.
bool AbreNoSitio(Sistema& s, const QString& esquema, const QString& caminho) {
    // The status is cleared on both branches, after the browser call or the message.
    s.ui.Status(QStringLiteral("Carregando página. Aguarde..."));
    bool aberto = false;
    if (ConexaoInterNetOk(s.ambiente))
        aberto = s.ui.AbreEndereco(EnderecoNoSitioQor(s, esquema, caminho));
    else
        s.ui.Mensagem(QStringLiteral("Sem conexão com a internet no momento!"));
    s.ui.Status(QString());
    return aberto;
}

} // namespace

bool AbrePaginaVexqor(Sistema& s) {
    return AbreNoSitio(s, QStringLiteral("https"), kCaminhoPaginaVexqor);
}

bool AbreDownloadInstaladorVexqor(Sistema& s) {
    // Any non-zero code answers false with no message and no status text.
    if (s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("CodVer"), 0) != 0) return false;
    return AbreNoSitio(s, QStringLiteral("http"), kCaminhoInstaladorVexqor);
}

bool EscolheLocalVexqor(Sistema& s) {
    s.ui.Mensagem(QStringLiteral("Use esta opção para informar o local de instalação do VEXQOR, caso o tenha "
                                 "instalado em local diferente de ") +
                  kPathVexPadrao + QStringLiteral(".\n\nVeja arquivo de ajuda para mais detalhes"));
    while (true) {
        // Each round proposes the default folder when it holds the program, otherwise the stored
        // one, so a refused entry is not offered again.
        QString pasta = TemProgramaTransmissor(kPathVexPadrao) ? kPathVexPadrao : RetornaPathVex(s);
        if (!s.ui.PedeTexto(QStringLiteral("Informe o local de instalação do VEXQOR"),
                            QStringLiteral("Local VEXQOR"), pasta))
            return false;
        // The entry is trimmed before the "/" is added, so a blank entry stays empty and is
        // refused.
        pasta = ComBarraFinal(pasta.trimmed());
        if (pasta.isEmpty() || !QFileInfo(pasta).isDir()) {
            s.ui.Mensagem(QStringLiteral("Diretório não existe!"));
            continue;
        }
        if (!TemProgramaTransmissor(pasta)) {
            s.ui.Mensagem(QStringLiteral("Programa Transmissor não encontrado no diretório informado!"));
            continue;
        }
        // Declining asks for the folder again. Only cancelling the text box leaves without
        // storing.
        if (!s.ui.Pergunta(QStringLiteral("VEXQOR"),
                           QStringLiteral("Confirma diretório de instalação do VEXQOR?")))
            continue;
        GravaConfigProtegido(s, QStringLiteral("15"),
                             [&] { s.CONFIG.GravaTexto(kSecaoPath, kChavePathVex, pasta); });
        return true;
    }
}

} // namespace brenvo
