#pragma once
// The online services of the main window: the version check at start-up with the announcements, the
// help document, the example source files and the page links. Downloads go through the network layer;
// what needs the desktop (opening a file or an address, the clipboard) comes in as functions.

#include "layout/carga_leiautes.h"
#include "rede/downloads.h"
#include "sistema/sistema.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

// The parameters file's element for this program.
inline const QString kElementoParametrosPrograma = QStringLiteral("brenvo");
inline const QString kManualAplicativo = QStringLiteral("brenvo_manual.pdf");
inline const QString kStatusPesquisandoVersoes = QStringLiteral("Pesquisando novas versões...");

// What the desktop lends to these rules.
struct GanchosRede {
    // The shell "open" of a file or an address; false when refused.
    std::function<bool(const QString&)> abreNoSistema;
    std::function<void(const QString&)> copiaAreaTransferencia;
    // A pause with the window served (tests pass one that returns at once).
    std::function<void(int ms)> espera;
};

struct ComunicadoVersao {
    QString vigencia;
    QString texto;
};

// What the parameters file says of this program.
struct ParametrosVersao {
    bool lido = false; // the file parsed and holds the program's element
    QString arquivoInstalacao;
    QString sha256Instalacao;
    QString versaoAtual; // published, dotted
    QString mensagemPre;
    QString exibirMsgPre;
    QList<ComunicadoVersao> mensagens;
};
ParametrosVersao LeParametrosVersao(const QString& arquivo);

// Whether an announcement's "vigencia" holds today (both ends included; an unreadable date counts as
// today), and the texts of those in force, in file order.
bool ComunicadoVigente(const QString& vigencia, const QDate& hoje);
QStringList ComunicadosVigentes(const ParametrosVersao& p, const QDate& hoje);

// The published version newer than the running one, compared part by part as numbers; a published text
// that does not read is never newer.
bool VersaoPublicadaMaior(const QString& publicada, const QString& atual);

// The installer is this program's Debian package, downloaded into the user's download folder.
inline const QString kTipoPacoteDebian = QStringLiteral("application/vnd.debian.binary-package");
// The name the parameters file gives becomes a file name there: only a bare package name is taken
// (letters, digits and "._+~-", ending in ".deb"), never a path.
bool NomeInstaladorValido(const QString& nome);
QString CaminhoInstalador(const Sistema& s, const QString& nome);
// "sudo apt install <package>", the path quoted for the shell when it holds anything beyond letters,
// digits and "/._+-".
QString ComandoInstalacao(const QString& pacote);

// The update question's text (pacote: the downloaded package's path).
QString MensagemAtualizacaoVersao(const QString& versaoAtual, const QString& publicada,
                                  const QString& pacote);
QString MensagemRecusaAtualizacao(const QString& paginaSistema);
// The desktop has no program that opens the package: how to install it from a terminal.
QString MensagemFalhaAbrirInstalador(const QString& pacote);
QString MensagemFalhaDownloadInstalacao();
QString MensagemLinkCopiado();
QString MensagemInstaladorEmUso();
QString MensagemInstaladorNaoConfere(const QString& pagina);
QString MensagemSemConexaoDispositivo();

// The installer — this program's Debian package — may be opened: it came over HTTPS (or from the
// loopback address), it is a Debian package and its SHA-256 is the one the parameters file gives.
bool InstaladorConfere(const QString& arquivo, const QString& endereco, const QString& sha256);

// The installer into the user's download folder (caminho): an earlier file of that name that checks
// (InstaladorConfere) is taken as it is; otherwise it is downloaded under a temporary name and checked
// before it takes the name, so a download that does not check is removed and the earlier file kept.
// Recusado also for a name that is not a bare package name.
DesfechoDownload BaixaInstalador(Sistema& s, const ParametrosVersao& p, QString& caminho);

enum class DesfechoVersao { Segue, Encerrar };

// The version check: parameters file, announcements, installer download, version comparison, the
// questions; Encerrar when the program must end now (a newer version was found).
DesfechoVersao AtualizaVersaoAplicativo(Sistema& s, const QString& parametros, const GanchosRede& g);

// Shows the announcement when the version check collected one (the desktop opens the window).
void ExibeComunicado(Sistema& s);

// The help documents installed with the program: "<the executable's folder>/../share/brenvo/ajuda"
// (/usr/share/brenvo/ajuda installed, build/share/brenvo/ajuda in a build); empty before the application
// object exists.
QString PastaAjudaInstalada();

// "&Manual" and the source-file dialog's help button: the copy in pastaLocal opened (told with its path
// when the desktop opens nothing); only without that copy, the document downloaded from the site and
// opened. An empty pastaLocal means no local copy.
void CarregaAjuda(Sistema& s, const QString& NomePDF, const GanchosRede& g,
                  const QString& pastaLocal = PastaAjudaInstalada());

// The example source files of the import button's pop-up menu, in item order.
inline const QStringList kItensExemplos = {QStringLiteral("Exemplo Arquivo-Fonte Excel (.xlsx)"),
                                           QStringLiteral("Exemplo Arquivo-Fonte (.xml)"),
                                           QStringLiteral("Exemplo Arquivo-Fonte Texto (.txt)")};
QString NomeArquivoExemplo(int item);

// The viewer's fetch of the layout catalogue: the published copy downloaded from the site into the
// installation folder, then read from there.
BaixadorLeiautes BaixadorLeiautesDoSite();
void BaixaExemplo(Sistema& s, int item, const GanchosRede& g);

// "Aplicativo (atualização) - Página de Ajuda e Instalação".
void AbrePaginaAplicativo(Sistema& s, const GanchosRede& g);
// The announcement window's link.
void AbreLinkComunicado(Sistema& s, const GanchosRede& g);
// The developer's "Mensagens retornadas de servidor HTTP".
void AbreReferenciaHttp(Sistema& s, const GanchosRede& g);

// The texts of the "Sobre" and "Versões" windows.
QString TextoSobre();
struct NotaVersao {
    QString versao;
    QString data;
    QStringList notas;
};
QList<NotaVersao> HistoricoVersoes();

} // namespace brenvo
