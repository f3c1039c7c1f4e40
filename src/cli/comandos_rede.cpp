// versao / atualizacao / consulta-cadastro: the program's version and the tax office's online services
// from the terminal. The addresses are the workspace's settings (README).

#include "contexto_cli.h"

#include "app/atualizacao.h"
#include "app/janela_principal.h"
#include "base/versao.h"
#include "declarants/consulta_contribuinte.h"
#include "rede/consulta_cadastro.h"
#include "rede/downloads.h"
#include "sistema/configuracao.h"

#include <QFile>

namespace brenvo::cli {

namespace {

// Opens no system, so the version is printed without any workspace being opened.
int Versao(ContextoCli& ctx) {
    if (!ctx.argumentos.isEmpty())
        return ErroDeUso(ArgumentosAMais(ctx.argumentos), QStringLiteral("versao"));
    Imprime(VersaoAtual());
    return kSaidaOk;
}

// The version check without its ends: it reports, and with --sim fetches the package into the user's
// download folder and checks it, which it never installs.
int Atualizacao(ContextoCli& ctx) {
    if (!ctx.argumentos.isEmpty())
        return ErroDeUso(ArgumentosAMais(ctx.argumentos), QStringLiteral("atualizacao [--sim]"));
    // The system is needed for the workspace settings that give the download address and the
    // current date.
    Sistema* s = ctx.AbreSistema();
    if (!s) return kSaidaNaoExecutou;
    const QString pasta = EnderecoSitePastaArquivos(*s);
    // The download lands in DirCorrente under the fixed name, so this is where the parameters file
    // is read from.
    const QString arquivo = s->DirCorrente + kArquivoParametrosVersao;
    if (!BaixaArquivoURL(ctx.ui, pasta, kArquivoParametrosVersao, s->DirCorrente, 0)) {
        // A failed download is reported with Imprime, on standard output, and counts as not
        // executed.
        Imprime(QStringLiteral("Não foi possível obter o arquivo de parâmetros da página QOR-ZQ (%1).")
                    .arg(pasta));
        return kSaidaNaoExecutou;
    }
    const ParametrosVersao p = LeParametrosVersao(arquivo);
    // The file is removed right after being read, whether or not it parsed, so no parameters file
    // is left in the workspace.
    QFile::remove(arquivo);
    if (!p.lido) {
        Imprime(QStringLiteral("O arquivo de parâmetros da página QOR-ZQ não pôde ser lido."));
        return kSaidaNaoExecutou;
    }
    // Notices still current on the system's date are printed before the version comparison, so
    // they appear even when the program is up to date.
    for (const QString& comunicado : ComunicadosVigentes(p, s->Agora().date()))
        Imprime(QStringLiteral("Comunicado: ") + comunicado);
    // A published version equal to or older than this one ends here with kSaidaOk.
    if (!VersaoPublicadaMaior(p.versaoAtual, VersaoAtual())) {
        Imprime(QStringLiteral("Versão %1 atualizada (publicada: %2).").arg(VersaoAtual(), p.versaoAtual));
        return kSaidaOk;
    }
    Imprime(QStringLiteral("Encontra-se disponível uma nova versão deste aplicativo.\n\nMinha versão.......: "
                           "%1\nVersão exigida.....: %2 ou superior")
                .arg(VersaoAtual(), FormataVersao(p.versaoAtual)));
    // Without --sim the newer version is only reported, and the status differs from kSaidaOk, so a
    // caller can tell from the exit status that an update exists.
    if (!ctx.ui.simParaTudo) {
        Imprime(
            QStringLiteral("\nPara baixar e conferir o pacote da nova versão: brenvo-cli atualizacao --sim"));
        return kSaidaDadosRecusados;
    }
    QString pacote;
    // BaixaInstalador fills pacote, and only the Baixado outcome goes on. Both other outcomes
    // return kSaidaDadosRecusados.
    switch (BaixaInstalador(*s, p, pacote)) {
    case DesfechoDownload::Baixado:
        break;
    case DesfechoDownload::Falhou:
        // Only the message's first line is printed: for "A\nB", section gives "A".
        Imprime(MensagemFalhaDownloadInstalacao().section(QLatin1Char('\n'), 0, 0));
        return kSaidaDadosRecusados;
    case DesfechoDownload::Recusado:
        Imprime(MensagemInstaladorNaoConfere(EnderecoSitePaginaServico(*s)));
        return kSaidaDadosRecusados;
    }
    Imprime(QStringLiteral("\nPacote baixado e conferido: ") + pacote);
    // The package is never run; the command to install it is printed for the user to run.
    Imprime(QStringLiteral("Para instalá-lo: ") + ComandoInstalacao(pacote));
    return kSaidaOk;
}

int ConsultaCadastro(ContextoCli& ctx) {
    const QString sintaxe = QStringLiteral("consulta-cadastro IE|CNPJ");
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe a IE ou o CNPJ."), sintaxe);
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), sintaxe);
    Sistema* s = ctx.AbreSistema();
    if (!s) return kSaidaNaoExecutou;
    // The raw reply is judged only by whether it contains the kSucessoConsultaCadastro marker. Its
    // fields are parsed only after that check passes.
    const QString resposta = RetornaEnderecoContribuinteORVAL(*s, ctx.argumentos[0]);
    if (!resposta.contains(kSucessoConsultaCadastro)) {
        Imprime(QStringLiteral("Consulta ao cadastro sem sucesso."));
        return kSaidaDadosRecusados;
    }
    const TCamposCadastro c = LeCamposCadastro(resposta);
    Imprime(QStringLiteral("cdIE: ") + c.cdIE);
    Imprime(QStringLiteral("cdCNPJ: ") + c.cdCNPJ);
    Imprime(QStringLiteral("dsRazao: ") + c.dsRazao);
    Imprime(QStringLiteral("dsEmail: ") + c.dsEmail);
    return kSaidaOk;
}

} // namespace

// Each entry gives the name, the argument text, the help line, the command's own options and the
// handler. versao has an empty argument text, and atualizacao declares no option of its own for
// --sim.
QList<Comando> ComandosRede() {
    return {
        {QStringLiteral("versao"), QString(), QStringLiteral("mostra a versão do programa"), {}, Versao},
        {QStringLiteral("atualizacao"),
         QStringLiteral("[--sim]"),
         QStringLiteral("consulta a página QOR-ZQ por nova versão e comunicados; com --sim baixa e confere o "
                        "instalador (sem executá-lo)"),
         {},
         Atualizacao},
        {QStringLiteral("consulta-cadastro"),
         QStringLiteral("IE|CNPJ"),
         QStringLiteral("consulta os dados cadastrais do contribuinte no serviço da QOR"),
         {},
         ConsultaCadastro},
    };
}

} // namespace brenvo::cli
