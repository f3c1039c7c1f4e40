/*
 * Runs the online side of the main window: the start-up version check with its announcements, the
 * installer download and hand-off, the help and example files, and the page links. The version
 * check downloads the parameters file into the working folder and reads it with pugixml into
 * ParametrosVersao. It stores the announcements in force in the screen state. Only for a newer
 * published version does it fetch the installer, check its SHA-256 and ask whether to open it.
 * Every opening of a file or address, clipboard copy and pause goes through the GanchosRede hooks,
 * so a missing hook becomes a refusal or a plain wait.
 */
#include "app/atualizacao.h"

#include "app/janela_principal.h"
#include "base/ambiente.h"
#include "base/versao.h"
#include "rede/downloads.h"
#include "sistema/configuracao.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/gravacao.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <pugixml.hpp>

namespace brenvo {

namespace {

// child_value gives the node's first text child, so a missing node, or an element holding only
// child elements, reads as an empty text.
QString Texto(const pugi::xml_node& no) {
    return QString::fromUtf8(no.child_value());
}

// Text turned into the 8-bit code page and read back as UTF-8, which mends an announcement written in
// UTF-8 but read as 8-bit; a text that does not fit that shape stays as it was.
QString CorrigeCodificacao(const QString& texto) {
    // Round trip through the 8-bit code page: a text holding characters that code page cannot hold
    // comes back different and is returned untouched. For example, the two characters "Ã©" become
    // the bytes C3 A9, which read as UTF-8 give "é". A plain "é" becomes the lone byte E9, which
    // is not valid UTF-8, so hasError keeps the original.
    const QByteArray bytes = ParaWindows1252(texto);
    if (DeWindows1252(bytes) != texto) return texto;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString lido = utf8(bytes);
    return utf8.hasError() ? texto : lido;
}

// A text not in dd/MM/yyyy shape, an empty one included, counts as hoje, so an end that does not
// read never excludes today.
QDate DataOuHoje(const QString& texto, const QDate& hoje) {
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d : hoje;
}

// Without an espera hook the pause falls back to EsperaComEventos.
void Espera(const GanchosRede& g, int ms) {
    if (g.espera)
        g.espera(ms);
    else
        EsperaComEventos(ms);
}

// A missing abreNoSistema hook gives the same false as a refusal by the desktop.
bool Abre(const GanchosRede& g, const QString& alvo) {
    return g.abreNoSistema && g.abreNoSistema(alvo);
}

} // namespace

// Any failure returns the defaults with lido false, which the version check treats as nothing to
// do: an empty or unreadable file, XML that does not parse, or no program element under the root.
// Every field but mensagemPre is trimmed, so the pre-update text keeps its own spacing and line
// breaks.
ParametrosVersao LeParametrosVersao(const QString& arquivo) {
    ParametrosVersao p;
    const QByteArray bytes = LeBytesArquivo(arquivo);
    pugi::xml_document doc;
    if (bytes.isEmpty() || !doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()))) return p;
    const pugi::xml_node prog =
        doc.document_element().child(kElementoParametrosPrograma.toUtf8().constData());
    if (!prog) return p;
    p.lido = true;
    p.arquivoInstalacao = Texto(prog.child("arquivoInstalacao")).trimmed();
    p.sha256Instalacao = Texto(prog.child("sha256Instalacao")).trimmed();
    p.versaoAtual = Texto(prog.child("versaoAtual")).trimmed();
    p.mensagemPre = Texto(prog.child("mensagemPre"));
    p.exibirMsgPre = Texto(prog.child("exibirMsgPre")).trimmed();
    // Only element children of "mensagens" become announcements, in document order, and other node
    // kinds between them are skipped. A child without a "vigencia" attribute gets an empty
    // vigencia, which ComunicadoVigente treats as in force on any day.
    for (pugi::xml_node m = prog.child("mensagens").first_child(); m; m = m.next_sibling())
        if (m.type() == pugi::node_element)
            p.mensagens.append({QString::fromUtf8(m.attribute("vigencia").value()), Texto(m)});
    return p;
}

// The first ten characters are the start date and the last ten the end, whatever lies between
// them. An empty or short vigencia makes both ends today, so such an announcement is in force
// every day. A start after the end is never in force.
bool ComunicadoVigente(const QString& vigencia, const QDate& hoje) {
    const QDate inicio = DataOuHoje(vigencia.left(10), hoje);
    const QDate fim = DataOuHoje(vigencia.right(10), hoje);
    return inicio <= hoje && hoje <= fim;
}

// Each text in force goes through CorrigeCodificacao, so announcements written in UTF-8 but read
// as 8-bit are shown mended.
QStringList ComunicadosVigentes(const ParametrosVersao& p, const QDate& hoje) {
    QStringList textos;
    for (const ComunicadoVersao& c : p.mensagens)
        if (ComunicadoVigente(c.vigencia, hoje)) textos << CorrigeCodificacao(c.texto);
    return textos;
}

// ComparaVersoes gives no value when the texts do not compare, and value_or(0) turns that into
// "equal". An unreadable published version therefore never starts the installer download.
bool VersaoPublicadaMaior(const QString& publicada, const QString& atual) {
    return ComparaVersoes(publicada, atual).value_or(0) > 0;
}

// The first character must be a letter or digit, which rules out names such as ".deb" or "-x.deb".
// No "/" is allowed, so the name can never point outside the download folder.
bool NomeInstaladorValido(const QString& nome) {
    static const QRegularExpression kNome(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+~-]*\\.deb$"));
    return kNome.match(nome).hasMatch();
}

// Joined with QDir::filePath as given; BaixaInstalador calls it only after NomeInstaladorValido
// has accepted the name.
QString CaminhoInstalador(const Sistema& s, const QString& nome) {
    return QDir(PastaDownloads(s.ambiente)).filePath(nome);
}

// A path of only letters, digits and "/._+-" goes unquoted. Anything else is wrapped in single
// quotes, with each inner quote written as '\'' (close, escaped quote, reopen). For example,
// "/tmp/a b.deb" becomes "'/tmp/a b.deb'", and a bare "x.deb" becomes "./x.deb".
QString ComandoInstalacao(const QString& pacote) {
    static const QRegularExpression kSemAspas(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
    QString caminho = pacote;
    if (!kSemAspas.match(caminho).hasMatch())
        caminho = QLatin1Char('\'') + caminho.replace(QLatin1String("'"), QLatin1String("'\\''")) +
                  QLatin1Char('\'');
    // apt takes a path for a package file only when it holds a "/".
    else if (!caminho.contains(QLatin1Char('/')))
        caminho.prepend(QLatin1String("./"));
    return QStringLiteral("sudo apt install ") + caminho;
}

// The published version goes through FormataVersao while the running one is shown as given. The
// terminal command inside is ComandoInstalacao for the same package path.
QString MensagemAtualizacaoVersao(const QString& versaoAtual, const QString& publicada,
                                  const QString& pacote) {
    return QStringLiteral("Senhor usuário,\n\nEncontra-se disponível uma nova versão deste aplicativo.\n\n"
                          "Minha versão.......: ") +
           versaoAtual + QStringLiteral("\nVersão exigida.....: ") + FormataVersao(publicada) +
           QStringLiteral(" ou superior\n\nO pacote da nova versão foi baixado em:\n") +
           QDir::toNativeSeparators(pacote) +
           QStringLiteral(
               "\n\nSiga os passos: \n 1. Clique em SIM; \n 2. Aguarde até que a versão atual "
               "finalize; \n 3. O pacote se abre no instalador de programas do sistema: clique em "
               "\"Instalar\" e informe sua senha quando for pedida;\n 4. Terminada a instalação, "
               "abra o Brenvo novamente.\n\nSe preferir, ou se o instalador de programas não abrir, "
               "instale pelo terminal com o comando:\n\n") +
           ComandoInstalacao(pacote) +
           QStringLiteral("\n\nA versão atual encontra-se também disponível na página da QOR: "
                          "Empresas->Sistemas->Brenvo.\n\nDeseja instalar a nova versão agora?");
}

QString MensagemFalhaAbrirInstalador(const QString& pacote) {
    return QStringLiteral("Não foi possível realizar o download do arquivo de instalação!\n\nNenhum programa "
                          "do sistema abre o pacote da nova versão, que está em:\n") +
           QDir::toNativeSeparators(pacote) +
           QStringLiteral("\n\nInstale-o pelo terminal com o comando abaixo, já copiado para a área de "
                          "transferência:\n\n") +
           ComandoInstalacao(pacote) +
           QStringLiteral("\n\nTerminada a instalação, feche o Brenvo e abra-o novamente.");
}

QString MensagemRecusaAtualizacao(const QString& paginaSistema) {
    return QStringLiteral("A atualização da versão é necessária para o aproveitamento de novos recursos ou "
                          "funcionalidades além de outras eventuais correções de erros de versões "
                          "anteriores!\n\nNas hipóteses de impossibilidade de atualizar por este recurso a "
                          "versão de instalação fica disponível na página da QOR-ZQ (") +
           paginaSistema + QStringLiteral(").\n\nEsta aplicação será encerrada.");
}

QString MensagemFalhaDownloadInstalacao() {
    return QStringLiteral(
        "Erro ao executar o Download da instalação!\n\nDeseja copiar o link para para acesso "
        "direto em seu navegador?");
}

QString MensagemLinkCopiado() {
    return QStringLiteral("Link copiado para a memória podendo ser colado na linha de endereço do navegador "
                          "para acesso direto à página de atualização!\n\nAo optar por atualizar pelo "
                          "instalador baixado da página QOR-ZQ encerre esta instância da aplicação antes de "
                          "iniciar os procedimentos de instalação.");
}

QString MensagemInstaladorEmUso() {
    return QStringLiteral(
        "O programa instalador já está em uso no momento!\n\nProvável minimização da janela "
        "- Verifique.\n\nCertifique a existência do instalador na barra inferior e clique "
        "nele para maximização de sua janela, encerre sua versão em uso e prossiga com a "
        "instalação.");
}

QString MensagemInstaladorNaoConfere(const QString& pagina) {
    return QStringLiteral(
               "O instalador baixado não pôde ser conferido e não será executado.\n\nInstale a nova "
               "versão pelo instalador disponível na página da QOR-ZQ (") +
           pagina + QStringLiteral(").");
}

QString MensagemSemConexaoDispositivo() {
    return QStringLiteral("Dispositivo sem conexão com a internet no momento!\nAs funcionalidades "
                          "dependentes deste recurso ficarão indisponíveis,\ncomo por exemplo a transmissão "
                          "dos dados à QOR.");
}

namespace {

// A Debian package: an "ar" archive whose first member is "debian-binary".
bool EhPacoteDebian(QFile& f) {
    // Reads 24 bytes: the 8-byte archive signature, then the start of the first member's header,
    // whose name field must begin with "debian-binary". This read moves the file position, which
    // is why InstaladorConfere seeks back to 0 before hashing.
    const QByteArray inicio = f.read(8 + 16);
    return inicio.startsWith("!<arch>\n") && inicio.mid(8).startsWith("debian-binary");
}

} // namespace

// Three conditions must all hold. The address is HTTPS, or HTTP only to "localhost" or a loopback
// IP. The expected hash is not blank. The file opens, starts like a Debian package and hashes to
// that value. A host name that is not an IP gives a null QHostAddress, which is not loopback, so
// by name only the literal "localhost" passes.
bool InstaladorConfere(const QString& arquivo, const QString& endereco, const QString& sha256) {
    const QUrl url(endereco);
    const bool seguro = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ||
                        (url.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 &&
                         (url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback()));
    if (!seguro || sha256.trimmed().isEmpty()) return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly) || !EhPacoteDebian(f) || !f.seek(0)) return false;
    // addData reads the device to its end. The hex digest is lower case, so the comparison ignores
    // case to accept an upper-case hash from the parameters file.
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!h.addData(&f)) return false;
    return QString::fromLatin1(h.result().toHex()).compare(sha256.trimmed(), Qt::CaseInsensitive) == 0;
}

// caminho is cleared first, so a Recusado for a bad name leaves the caller an empty path. An
// existing file of that name that already checks is reused without touching the network.
DesfechoDownload BaixaInstalador(Sistema& s, const ParametrosVersao& p, QString& caminho) {
    caminho.clear();
    if (!NomeInstaladorValido(p.arquivoInstalacao)) return DesfechoDownload::Recusado;
    caminho = CaminhoInstalador(s, p.arquivoInstalacao);
    const QString endereco = EnderecoSitePastaArquivos(s) + p.arquivoInstalacao;
    const auto confere = [&](const QString& arquivo) {
        return InstaladorConfere(arquivo, endereco, p.sha256Instalacao);
    };
    if (QFileInfo(caminho).isFile() && confere(caminho)) return DesfechoDownload::Baixado;
    // A download that a killed run left behind in that folder.
    RemoveTemporariosDeGravacao(QFileInfo(caminho).absolutePath());
    // BaixarArquivoConferido runs the same check on the downloaded file, and its outcome goes
    // straight to the caller.
    return BaixarArquivoConferido(s.ui, endereco, caminho, confere);
}

// versaoVerificada is set before anything can fail, so the check runs at most once per session,
// even when the parameters download fails or an exception is swallowed.
DesfechoVersao AtualizaVersaoAplicativo(Sistema& s, const QString& parametros, const GanchosRede& g) {
    EstadoTela& e = s.tela;
    const QString pasta = EnderecoSitePastaArquivos(s);
    const QString arquivoParametros = s.DirCorrente + parametros;
    DesfechoVersao desfecho = DesfechoVersao::Segue;
    if (s.tela.versaoVerificada) return desfecho;
    s.tela.versaoVerificada = true;
    // When the parameters file does not download, the check ends here with Segue, before the
    // status text, the wait and the removal at the end.
    if (!BaixaArquivoURL(s.ui, pasta, parametros, s.DirCorrente, 0)) return desfecho;
    Espera(g, 500);
    try {
        s.ui.Status(kStatusPesquisandoVersoes);
        const ParametrosVersao p = LeParametrosVersao(arquivoParametros);
        // An unread file changes no screen state and keeps Segue. The announcements are collected
        // for every read file, whether or not a newer version is published.
        if (p.lido) {
            const QStringList vigentes = ComunicadosVigentes(p, s.Agora().date());
            e.textoComunicado = vigentes.join(QStringLiteral("\n\n"));
            e.comunicadosAtivos = static_cast<int>(vigentes.size());
            e.comunicadoDisponivel = e.comunicadosAtivos > 0;
            e.dicaListaDeclarantes.clear();
            // The lambda lets each branch return its outcome at once, while the removal of the
            // parameters file after the try still runs on every path.
            desfecho = [&] {
                const QString publicada = p.versaoAtual;
                // The package lands in the user's download folder: fetched only for a newer version.
                if (p.arquivoInstalacao.isEmpty() || !VersaoPublicadaMaior(publicada, VersaoAtual()))
                    return DesfechoVersao::Segue;
                QString instalador;
                // Baixado goes on to the questions with instalador holding the package path.
                // Falhou offers to copy the service page's address, only when the clipboard hook
                // exists. Recusado tells the user the package did not check. Both Falhou and
                // Recusado keep the program running.
                switch (BaixaInstalador(s, p, instalador)) {
                case DesfechoDownload::Baixado:
                    break;
                case DesfechoDownload::Falhou:
                    if (s.ui.Pergunta(QStringLiteral("Alternativa de atualização para a versão ") + publicada,
                                      MensagemFalhaDownloadInstalacao())) {
                        if (g.copiaAreaTransferencia) g.copiaAreaTransferencia(EnderecoSitePaginaServico(s));
                        s.ui.Mensagem(MensagemLinkCopiado());
                    }
                    return DesfechoVersao::Segue;
                case DesfechoDownload::Recusado:
                    s.ui.Mensagem(MensagemInstaladorNaoConfere(EnderecoSitePaginaServico(s)));
                    return DesfechoVersao::Segue;
                }
                // Only the exact text "S" shows the pre-update message, which appears before the
                // in-use check and the update question.
                if (p.exibirMsgPre == QLatin1String("S"))
                    s.ui.Mensagem(
                        QStringLiteral("Nova versão disponível: ") + publicada + QStringLiteral("\n\n") +
                        p.mensagemPre +
                        QStringLiteral("\n\nClique OK para prosseguir com a atualização da versão"));
                // A package reported as in use is not opened: the status is cleared, the user is
                // told, and the program keeps running.
                if (IsFileInUse(s, instalador)) {
                    s.ui.Status(QString());
                    s.ui.Mensagem(MensagemInstaladorEmUso());
                    return DesfechoVersao::Segue;
                }
                // Refusing the update ends the program (Encerrar), after telling the user where
                // the installer can be found.
                if (!s.ui.Pergunta(QStringLiteral("Atualização de versão"),
                                   MensagemAtualizacaoVersao(VersaoAtual(), publicada, instalador))) {
                    s.ui.Mensagem(MensagemRecusaAtualizacao(EnderecoSitePaginaServico(s)));
                    return DesfechoVersao::Encerrar;
                }
                s.ui.Status(QStringLiteral("Preparando... Aguarde até aparecer a tela do instalador que pode "
                                           "demorar alguns segundos contados do encerramento da versão "
                                           "atual"));
                // Events are processed so the status text is painted before the hand-off to the
                // desktop.
                s.ui.ProcessaEventos();
                // The desktop hands a file with no program for its type to nothing, and says so to no one:
                // without one, the terminal's command.
                if (ProgramaPadraoDoTipo(kTipoPacoteDebian).isEmpty() || !Abre(g, instalador)) {
                    s.ui.Status(QString());
                    if (g.copiaAreaTransferencia) g.copiaAreaTransferencia(ComandoInstalacao(instalador));
                    s.ui.Mensagem(MensagemFalhaAbrirInstalador(instalador));
                    return DesfechoVersao::Segue;
                }
                // After a successful hand-off comes a three-second pause through the hook,
                // matching the status text that asks the user to wait, and then the program is
                // told to end.
                Espera(g, 3000);
                return DesfechoVersao::Encerrar;
            }();
        }
    } catch (const std::exception&) {
        // A failure of the check leaves the program as it was.
    }
    // The parameters file is removed on every path that downloaded it, including after a caught
    // exception.
    QFile::remove(arquivoParametros);
    return desfecho;
}

// Only raises the flag, and only when the check found an announcement in force.
void ExibeComunicado(Sistema& s) {
    if (s.tela.comunicadosAtivos > 0) s.tela.exibirComunicado = true;
}

QString PastaAjudaInstalada() {
    // applicationDirPath needs the application object, hence the empty text before it exists.
    // cleanPath folds the "/.." into the parent folder.
    if (!QCoreApplication::instance()) return QString();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/brenvo/ajuda"));
}

// A local copy, when present, is the only attempt: a desktop refusal is reported with its path and
// no download follows. Otherwise the document is downloaded into DirCorrente. A failed download,
// an empty file and a refusal to open all give the same message.
void CarregaAjuda(Sistema& s, const QString& NomePDF, const GanchosRede& g, const QString& pastaLocal) {
    const QString local = pastaLocal.isEmpty() ? QString() : QDir(pastaLocal).filePath(NomePDF);
    if (!local.isEmpty() && QFileInfo(local).isFile()) {
        if (!Abre(g, local))
            s.ui.Mensagem(QStringLiteral("Nenhum programa abriu o arquivo de ajuda em PDF.\n\nArquivo: ") +
                          QDir::toNativeSeparators(local));
        return;
    }
    const QString destino = s.DirCorrente + NomePDF;
    if (!BaixarArquivo(s.ui, EnderecoSitePastaArquivos(s) + NomePDF, destino) ||
        QFileInfo(destino).size() == 0 || !Abre(g, destino))
        s.ui.Mensagem(QStringLiteral("Arquivo de ajuda não disponível!"));
}

BaixadorLeiautes BaixadorLeiautesDoSite() {
    // && short-circuits, so the layouts file is fetched only after the catalogue downloads; lidos
    // is filled by BaixaArquivoLeiautes.
    return [](Sistema& s, QByteArray& lidos) {
        return BaixaCatalogoLeiautes(s) && BaixaArquivoLeiautes(s, lidos);
    };
}

QString NomeArquivoExemplo(int item) {
    // Indexed by item in the order of kItensExemplos; any index outside 0 to 2 gives an empty
    // name.
    static const char* const kExtensoes[] = {".xlsx", ".xml", ".txt"};
    if (item < 0 || item > 2) return {};
    return QStringLiteral("BRV_H_01_0000000000183_202201_Carga_Exemplo") + QLatin1String(kExtensoes[item]);
}

// An out-of-range item returns silently. A failed download or an empty file reports the feature as
// suspended. Whether the desktop opens the file is not checked.
void BaixaExemplo(Sistema& s, int item, const GanchosRede& g) {
    const QString nome = NomeArquivoExemplo(item);
    if (nome.isEmpty()) return;
    const QString destino = s.DirCorrente + nome;
    if (!DownloadArquivo(s.ui, EnderecoSitePastaArquivos(s) + nome, destino) ||
        QFileInfo(destino).size() == 0) {
        s.ui.Mensagem(QStringLiteral("Funcionalidade suspensa!"));
        return;
    }
    Abre(g, destino);
}

void AbrePaginaAplicativo(Sistema& s, const GanchosRede& g) {
    // A nonzero CodVer in the configuration's parameter section disables the page; an absent key
    // reads as 0.
    if (s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("CodVer"), 0) != 0) {
        s.ui.Mensagem(QStringLiteral("Modo de busca desabilitado!"));
        return;
    }
    s.ui.Status(QStringLiteral("Carregando página. Aguarde..."));
    if (VerificaConexao(s))
        Abre(g, EnderecoSitePastaArquivos(s));
    else
        s.ui.Mensagem(MensagemSemConexao());
    // The status text is cleared on both branches, after the connection test and the opening.
    s.ui.Status(QString());
}

void AbreLinkComunicado(Sistema& s, const GanchosRede& g) {
    s.ui.Mensagem(
        QStringLiteral("Ao optar por atualizar, lembre-se de encerrar esta versão antes de clicar no "
                       "link para atualiação da página QOR a ser direcionada a seguir."));
    Abre(g, EnderecoSitePaginaServico(s));
}

// Checks the connection first; without one it reports the device-specific text rather than
// MensagemSemConexao.
void AbreReferenciaHttp(Sistema& s, const GanchosRede& g) {
    if (VerificaConexao(s))
        Abre(g, EnderecoSiteReferenciaHttp(s));
    else
        s.ui.Mensagem(MensagemSemConexaoDispositivo());
}

QString TextoSobre() {
    return QStringLiteral("Brenvo - Declaração mensal de recebimentos de leite\nQOR-ZQ\n\nVersão: ") +
           VersaoAtual();
}

QList<NotaVersao> HistoricoVersoes() {
    return {
        {QStringLiteral("1.0.0.0"),
         QStringLiteral("01/12/2026"),
         {QStringLiteral("Cadastro de declarantes com consulta ao cadastro de contribuintes."),
          QStringLiteral("Importação de arquivos-fonte Excel (.xlsx), texto (.txt) e XML."),
          QStringLiteral("Geração, visualização e transmissão das mídias."),
          QStringLiteral("Verificação de novas versões, comunicados, manual e arquivos-exemplo na página "
                         "da QOR-ZQ.")}},
    };
}

} // namespace brenvo
