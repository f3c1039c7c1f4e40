// gerar-midia: a month imported and its transmission media generated, as the import button and then
// "Gerar mídia" do it. demo: the same road on an example month in a workspace of its own.

#include "importacao_cli.h"

#include "app/inicializacao.h"
#include "app/janela_principal.h"
#include "declarants/declarantes.h"
#include "declarants/formulario_declarante.h"
#include "declarants/registro_declarantes.h"
#include "gerador_mes.h"
#include "import/nome_arquivo_fonte.h"
#include "import/selecao_arquivo_fonte.h"
#include "media/envelope_midia.h"
#include "media/geracao_midia.h"
#include "validation/lista_erros.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brenvo::cli {

namespace {

const QString kSintaxeGerar = QStringLiteral("gerar-midia ARQUIVO [--ie IE] [--sem-movimento] [--sim]");
const QString kSintaxeDemo = QStringLiteral("demo [--pasta DIR]");

QString Nativo(const QString& caminho) {
    return QDir::toNativeSeparators(QDir::cleanPath(caminho));
}

// "Gerar mídia" on the imported month; the exit status of the command.
int GeraMidiaDoMes(Sistema& s) {
    switch (GeraMidiaDoPeriodo(s)) {
    case DesfechoGeracao::Gerada:
        Imprime(QStringLiteral("Mídia XML: ") + Nativo(s.Parametros.Arquivo_Xml));
        Imprime(QStringLiteral("Mídia ZIB: ") + Nativo(RetornaCaminhoZib(s, s.Parametros.Arquivo_Xml)));
        return kSaidaOk;
    case DesfechoGeracao::ComProblemas:
        ImprimeErro(QStringLiteral("Relatório gravado em %1").arg(Nativo(s.DirCorrente + ArquivoTempoErros)));
        return kSaidaDadosRecusados;
    case DesfechoGeracao::SemProdutores:
    case DesfechoGeracao::SemMovimentoRecusado:
    case DesfechoGeracao::NaoConfirmada:
    case DesfechoGeracao::FalhaDados:
    case DesfechoGeracao::SubstituicaoRecusada:
    case DesfechoGeracao::Falhou:
        break;
    }
    return kSaidaNaoExecutou;
}

int GerarMidia(ContextoCli& ctx) {
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe o arquivo-fonte."), kSintaxeGerar);
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxeGerar);
    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    int saida = ImportaMes(*s, ctx.argumentos[0], ctx.parser->value(QStringLiteral("ie")));
    if (saida == kSaidaOk) {
        // The user's tick beside the button.
        if (ctx.parser->isSet(QStringLiteral("sem-movimento"))) s->tela.cbPermitirSemMovimento = true;
        saida = GeraMidiaDoMes(*s);
    }
    GravaDeclarantesNoFechamento(*s);
    return saida;
}

// ---- demo ----

// The example of the tax office's own example files: the test-mode declarant and January 2022.
const QString kIeExemplo = QStringLiteral("0000000000183");
const QString kCnpjExemplo = QStringLiteral("11222333000181");
const QString kEmailExemplo = QStringLiteral("leite@exemplo.com.br");
const QString kNomeExemplo = QStringLiteral("LATICÍNIO EXEMPLO LTDA");
const QString kSegmentoExemplo = QStringLiteral("01 - Brenvo");

// Registers the example declarant through the register form's own rules, unless it is already there.
bool GaranteDeclaranteExemplo(Sistema& s) {
    if (ProcuraLinhaDeclarantePorIe(s.tela.linhasDeclarantes, kIeExemplo) >= 0) {
        Imprime(QStringLiteral("Declarante de exemplo já cadastrado: IE %1").arg(kIeExemplo));
        return true;
    }
    Tabela& t = s.dados->cdsDeclarantes;
    s.tela.pagina = PaginaPrincipal::Declarantes;
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    AcionaBarraManutencao(s);
    try {
        t.Anexa();
        DigitaCampoDeclarante(s, QStringLiteral("NM_DECLARANTE"), kNomeExemplo);
        DigitaCampoDeclarante(s, QStringLiteral("CD_IE"), kIeExemplo);
        DigitaCampoDeclarante(s, QStringLiteral("CD_CNPJ"), kCnpjExemplo);
        DigitaCampoDeclarante(s, QStringLiteral("DS_EMAIL"), kEmailExemplo);
        ListaSegmentos& seg = s.leiautes.Segmentos;
        seg.GaranteSelecaoPadrao();
        EscolheSegmentoDeclarante(s, std::max(0, ProcuraSegmento(seg, kSegmentoExemplo)));
        t.Grava();
    } catch (const Abort&) {
        return false; // the rule has said why
    } catch (const ErroTabela& e) {
        ImprimeErro(e.Mensagem());
        return false;
    }
    if (!GravaDeclarantesNoFechamento(s)) return false;
    MostraAbaListaDeclarantes(s);
    Imprime(QStringLiteral("Declarante de exemplo cadastrado: IE %1, CNPJ %2, %3")
                .arg(kIeExemplo, kCnpjExemplo, kEmailExemplo));
    return true;
}

int Demo(ContextoCli& ctx) {
    if (!ctx.argumentos.isEmpty()) return ErroDeUso(ArgumentosAMais(ctx.argumentos), kSintaxeDemo);
    if (ctx.modo == QLatin1String("P"))
        return ErroDeUso(QStringLiteral("A demonstração roda em modo Homologação (H): o mês de exemplo, "
                                        "01/2022, é anterior ao modo Produção."),
                         kSintaxeDemo);
    // A workspace of its own, apart from the user's real one, unless one is named.
    if (!ctx.parser->isSet(QStringLiteral("pasta")))
        ctx.pasta = PastaDadosUsuario(QStringLiteral("brenvo-demo"));
    ctx.modo = QStringLiteral("H");
    // Every question of the road is answered Yes, so that a second run redoes it all unasked.
    ctx.ui.simParaTudo = true;

    Sistema* s = AbreComoJanelaPrincipal(ctx);
    if (!s) return kSaidaNaoExecutou;
    Imprime(QStringLiteral("Pasta de trabalho: %1 (modo Homologação)\n").arg(Nativo(ctx.pasta)));
    // The desktop program opens this workspace in the same mode, and its source-file dialog proposes
    // the example month: XML, 2022 (the first year), January.
    GravaModoOperacional(*s);
    GravaParametrosSelecaoDoMes(*s, QStringLiteral(".xml"), 2022, 1);
    if (!GaranteDeclaranteExemplo(*s)) return kSaidaNaoExecutou;

    gerador::OpcoesMes o;
    o.ie = kIeExemplo;
    o.cnpj = kCnpjExemplo;
    o.email = kEmailExemplo;
    o.nome = kNomeExemplo;
    o.ano = 2022;
    o.mes = 1;
    o.produtores = 6;
    o.recebimentos = 31;
    const QString fonte =
        QDir(s->DirFonteDados)
            .filePath(RetornaNomeArquivoFonteEsperado(QStringLiteral("H"), kIeExemplo, QStringLiteral("2022"),
                                                      1, QStringLiteral(".xml")));
    try {
        gerador::GravaMesXml(o, fonte);
    } catch (const std::exception& e) {
        ImprimeErro(QString::fromUtf8(e.what()));
        return kSaidaNaoExecutou;
    }
    Imprime(QStringLiteral("Mês de exemplo (%1 produtores, %2 recebimentos): %3\n")
                .arg(o.produtores)
                .arg(o.produtores * o.recebimentos)
                .arg(Nativo(fonte)));

    int saida = ImportaMes(*s, fonte, kIeExemplo);
    if (saida == kSaidaOk) saida = GeraMidiaDoMes(*s);
    GravaDeclarantesNoFechamento(*s);
    return saida;
}

QCommandLineOption OpcaoSemMovimento() {
    return QCommandLineOption(
        QStringLiteral("sem-movimento"),
        QStringLiteral("marca \"Confirmar período sem movimentação para 1 ou mais produtores\""));
}

} // namespace

QList<Comando> ComandosMidia() {
    return {
        {QStringLiteral("gerar-midia"),
         QStringLiteral("ARQUIVO [--ie IE] [--sem-movimento]"),
         QStringLiteral("importa o mês (como importar) e gera a mídia de transmissão (XML e .zib); --sim "
                        "responde Sim às perguntas"),
         {QCommandLineOption(QStringLiteral("ie"), QStringLiteral("inscrição estadual"), QStringLiteral("I")),
          OpcaoSemMovimento()},
         GerarMidia},
        {QStringLiteral("demo"),
         QStringLiteral("[--pasta DIR]"),
         QStringLiteral("cadastra o declarante de exemplo, escreve um mês de exemplo (01/2022, homologação), "
                        "importa-o e gera a sua mídia numa pasta de trabalho própria (padrão "
                        "~/.local/share/brenvo-demo)"),
         {},
         Demo},
    };
}

} // namespace brenvo::cli
