/*
 * Lays out the one-page transmission protocol, or the summary of an untransmitted media, as a list
 * of positioned text lines. GeraProtocolo runs the checks first, then starts a fresh
 * EstadoRelatorio and hands it to ImprimeProtocolo, which calls Cabecalho and then adds the body
 * lines. Every line goes through PrintString at the position IncVal returns. The shared
 * EstadoRelatorio carries the running line position (Limp), which each IncVal advances by the
 * current step (Salto). Cabecalho uses its own step and then gives back the caller's.
 * CarregaProtocoloDeMidia reads a media file into the catalogue and document that GeraProtocolo
 * needs.
 */
#include "viewer/protocolo.h"

#include "viewer/visualizador.h"

#include "base/compressao.h"
#include "base/interacao.h"
#include "base/versao.h"
#include "util/arquivos.h"
#include "util/digestos.h"
#include "validation/validadores.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

namespace brenvo {

namespace {

const QString kArial = QStringLiteral("Arial");
const QString kCourier = QStringLiteral("Courier New");
constexpr int kLarguraRotulo = 35;

// The label filled with `enchimento` up to the width (or cut to it), ": " and the value.
QString LinhaRotulada(const QString& rotulo, QChar enchimento, const QString& valor) {
    // The label is padded to 35 characters, or cut to 35, so every value starts in the same
    // column. For example, "Arquivo de origem" (17 characters) gets 18 fill characters, then ": "
    // and the value.
    return rotulo.leftJustified(kLarguraRotulo, enchimento, true) + QStringLiteral(": ") + valor;
}

bool Transmitida(const TCatalogoXml& c) {
    // A protocol number made only of spaces counts as not transmitted. This decides the title, the
    // extra protocol lines and whether GeraProtocolo goes on.
    return !c.NR_PROTOCOLO.trimmed().isEmpty();
}

bool RedeFabricante(const QString& dominio) {
    // The domain is compared case-insensitively with one fixed name; this is the only case in
    // which an untransmitted media still gets a report.
    return dominio.toUpper() == QLatin1String("BRAMOTA");
}

} // namespace

EstadoRelatorio IniciaEstadoProtocolo() {
    // These are the same values the struct's own initialisers give, so the two places must change
    // together.
    EstadoRelatorio e;
    e.Pagina = 0;
    e.Limp = 1.0;
    e.Salto = 0.3;
    e.Margem = 1.0;
    e.TF = 8;
    e.NovaPagina = true;
    e.Complin = 190;
    return e;
}

void PrintString(PaginaRelatorio& pagina, const QString& texto, const QString& fonte, bool negrito, int,
                 int tamanho, double coluna, double linha) {
    LinhaRelatorio l;
    l.texto = texto;
    l.fonte = fonte;
    l.negrito = negrito;
    l.tamanho = tamanho;
    l.coluna = coluna;
    l.linha = linha;
    // Lines are appended in call order, which is also their order on the page.
    pagina.linhas << l;
}

double IncVal(EstadoRelatorio& e) {
    // The position moves down before it is returned. For example, Limp 1.0 with Salto 0.37 puts
    // the first line at 1.37.
    e.Limp += e.Salto;
    return e.Limp;
}

double Cabecalho(EstadoRelatorio& e, PaginaRelatorio& pagina, const TCatalogoXml& catalogo,
                 const QString& titulo) {
    // The header uses its own 0.37 cm step, so the caller's step is saved here and put back at the
    // end. Traced: Limp restarts at 1.0, the five header lines fall at 1.37, 1.74, 2.11, 2.48 and
    // 2.85, and 2.85 is returned.
    const double saltoAnterior = e.Salto;
    // A zero margin would put the text on the paper's edge, so it becomes 0.5 cm.
    if (e.Margem == 0) e.Margem = 0.5;
    ++e.Pagina;
    e.Limp = 1.0;
    e.Salto = 0.37;
    // The header lines use the base size plus one (9 points by default); only the '=' ruler is
    // fixed at 8.
    const int tamanho = e.TF + 1;
    PrintString(pagina, titulo + QStringLiteral(" - Página ") + QString::number(e.Pagina), kArial, true, 0,
                tamanho, e.Margem, IncVal(e));
    PrintString(pagina,
                QStringLiteral("CNPJ: ") + FormataCNPJ(catalogo.CD_CNPJ) + QStringLiteral(" - ") +
                    catalogo.NM_DECLARANTE,
                kArial, false, 0, tamanho, e.Margem, IncVal(e));
    PrintString(pagina,
                QStringLiteral("Inscrição - BRV: ") + FormataINSC(catalogo.CD_IE, QStringLiteral("ZQ")),
                kArial, false, 0, tamanho, e.Margem, IncVal(e));
    PrintString(pagina, QString(e.Complin, QLatin1Char('-')), kCourier, false, 0, tamanho, e.Margem,
                IncVal(e));
    PrintString(pagina, QString(e.Complin, QLatin1Char('=')), kCourier, true, 0, 8, e.Margem, IncVal(e));
    e.NovaPagina = false;
    e.Salto = saltoAnterior;
    return e.Limp;
}

void ImprimeProtocolo(EstadoRelatorio& e, PaginaRelatorio& pagina, const TCatalogoXml& c,
                      const pugi::xml_document& documento, const ContextoProtocolo& ctx) {
    // The 0.4 step is set before Cabecalho, which saves it and restores it, so the body lines
    // follow 0.4 cm apart from 2.85, starting at 3.25.
    e.Salto = 0.4;
    const bool protocolo = Transmitida(c);
    const QString titulo = protocolo ? QStringLiteral("PROTOCOLO DA TRANSMISSÃO DE DADOS À QOR/ZQ")
                                     : QStringLiteral("RESUMO - ") + c.DS_SEGMENTO;
    e.Limp = Cabecalho(e, pagina, c, titulo);

    const int tamanho = e.TF + 1;
    const auto linha = [&](const QString& texto, bool negrito) {
        PrintString(pagina, texto, kCourier, negrito, 0, tamanho, e.Margem, IncVal(e));
    };
    const auto rotulada = [&](const QString& rotulo, const QString& valor, bool negrito) {
        linha(LinhaRotulada(rotulo, QLatin1Char('.'), valor), negrito);
    };
    const QString tracos(e.Complin, QLatin1Char('-'));
    const QString iguais(e.Complin, QLatin1Char('='));

    rotulada(QStringLiteral("Nome da aplicação utilizada"), ctx.tituloAplicacao, false);
    rotulada(QStringLiteral("Arquivo de origem"), c.NM_ARQUIVO, false);
    rotulada(QStringLiteral("Data de geração da mídia"), c.DT_GERACAO_XML, false);
    rotulada(QStringLiteral("Versão geradora"), c.DS_VERSAO_DADOS, false);
    linha(tracos, true);
    rotulada(QStringLiteral("Operações"), c.DS_SEGMENTO, true);
    // A transmitted media gets its date, time, number and a dash ruler; otherwise a single status
    // line takes their place.
    if (protocolo) {
        rotulada(QStringLiteral("Data transmissão"), c.DT_PROTOCOLO, true);
        rotulada(QStringLiteral("Hora transmissão"), c.HR_PROTOCOLO, true);
        rotulada(QStringLiteral("Número protocolo"), c.NR_PROTOCOLO, true);
        linha(tracos, true);
    } else {
        rotulada(QStringLiteral("Status VEX-QOR"), QStringLiteral("Arquivo não transmitido"), true);
    }
    linha(iguais, true);
    rotulada(QStringLiteral("Responsável - email"), c.DS_EMAIL, false);
    linha(iguais, true);
    rotulada(protocolo ? QStringLiteral("Data de geração deste PROTOCOLO")
                       : QStringLiteral("Data de geração deste RESUMO"),
             DataHoraInternet([&] { return ctx.agora; }).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")),
             false);
    rotulada(QStringLiteral("Versão atual"), VersaoAtual(), false);
    linha(tracos, true);
    // If any element on this path is missing, the text is empty and the line shows only its label.
    const QString verificador = QString::fromUtf8(
        documento.child("arquivo").child("cabecalho").child("verificador_integridade").text().get());
    linha(LinhaRotulada(QStringLiteral("Autenticação de integridade VEX-QOR"), QLatin1Char(' '), verificador),
          true);
    // The protocol checksum is the MD5 text of the date, time and number joined with no separator,
    // so it changes if any one of them changes.
    if (protocolo)
        linha(LinhaRotulada(QStringLiteral("Autenticação protocolo"), QLatin1Char(' '),
                            GeraMD5Texto(c.DT_PROTOCOLO + c.HR_PROTOCOLO + c.NR_PROTOCOLO)),
              true);
}

std::optional<PaginaRelatorio> GeraProtocolo(Interacao& ui, const TCatalogoXml& catalogo,
                                             const pugi::xml_document& documento,
                                             const ContextoProtocolo& ctx) {
    // A document with no top node has no content to print; the user is told and no page is
    // returned.
    if (!documento.first_child()) {
        ui.Mensagem(QStringLiteral("Arquivo XML não pode ser carregado, provavelmente por não atender a uma "
                                   "estrutura de esperada para um foramto XML!"));
        return std::nullopt;
    }
    if (!Transmitida(catalogo)) {
        ui.Mensagem(
            QStringLiteral("Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo deve "
                           "ser precedida da transmissão do arquivo à QOR/ZQ!"));
        // Outside the maker's network the report ends here. Inside it, a second message says the
        // run goes on as a test.
        if (!RedeFabricante(ctx.dominio)) return std::nullopt;
        ui.Mensagem(QStringLiteral("Prossegue na condição de teste para este perfil QOR"));
    }
    Aguarde(ui, QStringLiteral("Gerando Resumo/Protocolo..."));
    // Each report gets a fresh state, so its page counter starts again at 1.
    EstadoRelatorio e = IniciaEstadoProtocolo();
    PaginaRelatorio pagina;
    ImprimeProtocolo(e, pagina, catalogo, documento, ctx);
    Aguarde(ui, QString());
    return pagina;
}

MidiaProtocolo CarregaProtocoloDeMidia(const QString& zib) {
    MidiaProtocolo m;
    // Only the document is kept; the parse error text LeDocumentoMidia puts in erro is not copied.
    m.documento = LeDocumentoMidia(zib).documento;
    m.catalogo = RetornaCatalogoXml(*m.documento);
    return m;
}

} // namespace brenvo
