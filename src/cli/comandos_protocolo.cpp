// protocolo: the printed protocol of a media (in the maker's network, the summary of one not yet
// transmitted) saved as PDF, as "Gerar protocolo" in the media viewer lays it out.

#include "contexto_cli.h"

#include "app/janela_principal.h"
#include "desenho_relatorio.h"
#include "sistema/configuracao.h"
#include "transmission/lista_midias.h"
#include "util/arquivos.h"
#include "util/gravacao.h"
#include "viewer/protocolo.h"

#include <QDir>
#include <QFileInfo>

namespace brenvo::cli {

namespace {

const QString kSintaxe = QStringLiteral("protocolo MIDIA.zib --pdf SAIDA.pdf");

// Returns a usage error for a bad line, kSaidaNaoExecutou when the media is not found or the PDF
// cannot be written, and kSaidaDadosRecusados when the media cannot be read or gives no protocol
// page.
int GeraProtocoloPdf(ContextoCli& ctx) {
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe a mídia."), kSintaxe);
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxe);
    const QString pdf = ctx.parser->value(QStringLiteral("pdf"));
    if (pdf.isEmpty()) return ErroDeUso(QStringLiteral("Informe o arquivo PDF de saída (--pdf)."), kSintaxe);

    Sistema* s = AbreComPastas(ctx);
    if (!s) return kSaidaNaoExecutou;
    // The argument may be a name in Arquivos_ZIB or a path, per the help text; an empty result
    // means it resolved to neither.
    const QString zib = LocalizaMidia(*s, ctx.argumentos[0]);
    if (zib.isEmpty()) {
        ImprimeErro(QStringLiteral("Mídia não encontrada: ") + ctx.argumentos[0]);
        return kSaidaNaoExecutou;
    }

    // Declared outside the try so that the catalog and document loaded inside it stay usable after
    // it. Any Erro from loading is reported as refused data.
    MidiaProtocolo midia;
    try {
        midia = CarregaProtocoloDeMidia(zib);
    } catch (const Erro& e) {
        ImprimeErro(e.texto());
        return kSaidaDadosRecusados;
    }
    // The page carries the application title, the network domain and the current time taken from
    // the Sistema.
    const ContextoProtocolo contexto{RetornaTituloAplicacao(), DominioRede(), s->Agora()};
    // An empty optional is the help text's case of a media with no protocol, so it gives the
    // refused-data status and no file is written.
    const std::optional<PaginaRelatorio> pagina =
        GeraProtocolo(s->ui, midia.catalogo, *midia.documento, contexto);
    if (!pagina) return kSaidaDadosRecusados;
    try {
        // A write failure raises ErroGravacao, whose reason is printed.
        SalvaPaginaPdf(*pagina, pdf);
    } catch (const ErroGravacao& e) {
        ImprimeErro(e.motivo());
        return kSaidaNaoExecutou;
    }
    // absoluteFilePath resolves a relative --pdf against the current directory, so the printed
    // path is the full one.
    Imprime(QStringLiteral("PDF: ") + QDir::toNativeSeparators(QFileInfo(pdf).absoluteFilePath()));
    return kSaidaOk;
}

} // namespace

QList<Comando> ComandosProtocolo() {
    return {
        {QStringLiteral("protocolo"),
         QStringLiteral("MIDIA.zib --pdf SAIDA.pdf"),
         QStringLiteral("grava em PDF o protocolo de transmissão da mídia (nome em Arquivos_ZIB ou caminho); "
                        "sai 1 quando a mídia não tem protocolo"),
         {QCommandLineOption(QStringLiteral("pdf"), QStringLiteral("arquivo PDF de saída"),
                             QStringLiteral("SAIDA.pdf"))},
         GeraProtocoloPdf},
    };
}

} // namespace brenvo::cli
