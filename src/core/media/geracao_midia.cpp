/*
 * Drives the "Gerar mídia" action from the first checks to the end result. GeraMidia freezes the
 * grids of the producers, invoices and receipts tables while it checks for an empty producer list
 * or an empty month and writes the load copy. It then asks for confirmation, gives the receipts
 * table its IE/date index and has RetornaDadosXML_DataSet run the data writer into the temporary
 * file. When slErros holds problems it builds, writes and shows the report; otherwise the file's
 * path goes to GravaCabecalhoArquivoXML. Each road ends in one DesfechoGeracao value, and the
 * temporary file is deleted whenever its path came back.
 */
#include "media/geracao_midia.h"

#include "declarants/declarantes.h"
#include "media/dump_tabelas.h"
#include "media/envelope_midia.h"
#include "media/escritor_midia.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/relatorio_erros.h"

#include <QFile>

#include <optional>

namespace brenvo {

namespace {

// Called on both the failure and the success road of RetornaDadosXML_DataSet, so the tables end on
// their first rows either way.
void VaiParaPrimeiros(ModuloDados& d) {
    for (Tabela* t : {&d.cdsProdutores, &d.cdsNotasFiscais, &d.cdsDados})
        t->Primeiro();
}

// The grids of the three tables stop following them for a scope.
class GradesCongeladas {
public:
    // The members freeze their tables in declaration order (producers, receipts, invoices) and
    // release them in reverse when the scope ends, including on an early return or an exception.
    explicit GradesCongeladas(ModuloDados& d) : p_(d.cdsProdutores), r_(d.cdsDados), n_(d.cdsNotasFiscais) {}

private:
    CongelamentoTabela p_, r_, n_;
};

const QString kTituloAtencao = QStringLiteral("***Atenção***");

} // namespace

QString RetornaDadosXML_DataSet(Sistema& s, QString* motivoFalha) {
    ModuloDados& d = *s.dados;
    s.ui.Status(QStringLiteral("Gerando dados de cabeçaho e parâmetros gerais do estoque. Aguarde..."));
    d.cdsDados.Primeiro();
    // The progress range is the receipts count, read after moving to the first row.
    s.ui.Progresso(0, d.cdsDados.QuantidadeRegistros());
    s.ConsiderarProcedimentoDados = false;
    s.ui.Status(QStringLiteral("Buscando dados. Aguarde..."));
    // A plain concatenation, so DirCorrente is expected to end with a path separator.
    const QString arquivo = s.DirCorrente + kArquivoTempoEnvio;
    // An empty answer is what GeraMidia reads as "the data part could not be written"; problems
    // found before the failure can still be in slErros.
    if (!GeraDadosParaTransmissao(s, arquivo, motivoFalha)) {
        s.ui.Status(QStringLiteral("Operação não realizada!"));
        VaiParaPrimeiros(d);
        return QString();
    }
    s.ui.Status(QStringLiteral("Preparando mídia para envio. Aguarde..."));
    VaiParaPrimeiros(d);
    return arquivo;
}

void MontaRelatorioPreviaGeracao(Sistema& s, const QStringList& linhasDeclarante) {
    // One 230-dash line serves as each of the report's three separators.
    const QString tracos = Replicate(QStringLiteral("-"), 230);
    QStringList r;
    r << QStringLiteral(
             "Validação prévia à geração da mídia de recebimentos de leite pertinentes ao segmento <") +
             s.SegmentoSelecionado.Descricao + QStringLiteral(">")
      << tracos;
    if (!s.cbPermitirSemMovimento)
        r << QStringLiteral("Detectados erros por falta de emissão de Notas Fiscais Globais e períodos não "
                            "movimentados para recebimentos de leite");
    r << QStringLiteral(
             "As ocorrências de períodos \"sem movimento\" não impede a geração da mídia desde aplicados "
             "à NF Global e à Movimentação Diária simultaneamente para um mesmo produtor.")
      << QStringLiteral(
             "Nos demais casos haverá registro e notificação dessa inconsistência que, por sua vez, "
             "impede a geração da mídia, independente da seleção da opção acima.")
      << QStringLiteral(
             "Estas ocorrências podem ser ignoradas ao marcar a quadrícula \"Confirmar período sem "
             "movimentação para 1 ou mais produtores\" disponível na guia \"Preparação\".")
      << tracos << linhasDeclarante
      << PadLeft(QStringLiteral("Periodo selecionado"), 25, QLatin1Char('.')) + QStringLiteral(": ") +
             s.Periodo.dsPeriodo
      << tracos;
    // The header goes in front: with three problem lines in slErros, the result is the title, the
    // dashes and the notes, then the declarant lines, the period, the dashes and those three lines
    // last.
    s.slErros = r + s.slErros;
}

DesfechoGeracao GeraMidia(Sistema& s) {
    ModuloDados& d = *s.dados;
    s.tela.dicaPreparacao = QStringLiteral(
        "Gerar mídia para envio com base nos dados importados do xml ou digitados diretamente");
    // Clearing the list and the "sem movimento" flag keeps an earlier run's lines and acceptance
    // out of this one.
    s.slErros.clear();
    s.GerarMidiaSemMovimento = false;
    QString dados;
    try {
        {
            // The freeze lasts only through the checks and the load copy; the closing brace
            // releases it before the confirmation question, and so do the early returns inside it.
            GradesCongeladas grades(d);
            if (d.cdsProdutores.Vazia()) {
                s.ui.Mensagem(QStringLiteral(
                    "Lista de produtores vazia!\n\nArquivo-fonte ainda não importado ou inconsistências "
                    "detectadas na importação!\n\nClique OK para retornar à aba <Declarantes-Lista> e "
                    "importar "
                    "os dados do arquivo-fonte.\n\nConsultar o manual para mais orientações."));
                s.tela.pagina = PaginaPrincipal::Declarantes;
                s.tela.abaDeclarantes = AbaDeclarantes::Lista;
                return DesfechoGeracao::SemProdutores;
            }
            // Only both tables empty leads to the question; an empty receipts table alongside
            // invoices, or the reverse, goes on to the writer.
            if (d.cdsDados.Vazia() && d.cdsNotasFiscais.Vazia()) {
                if (!s.ui.Pergunta(
                        kTituloAtencao,
                        QStringLiteral("Não há dados de <Recebimentos> e de <Notas Fiscais> disponíveis "
                                       "para geração da mídia para envio!\n\nDeseja permitir continuar "
                                       "como <SEM MOVIMENTAÇÃO> para todos os produtores considerados na "
                                       "lista?")))
                    return DesfechoGeracao::SemMovimentoRecusado;
                // Accepting ticks the check box and marks the run, and either flag also skips the
                // confirmation below.
                s.tela.cbPermitirSemMovimento = true;
                s.GerarMidiaSemMovimento = true;
            }
            // Written before the confirmation, so a No there still leaves the load copy, as
            // NaoConfirmada describes.
            GravarTabelasParaXml(s, s.Parametros.TabelasCarga_xml);
        }

        if (!s.GerarMidiaSemMovimento && !s.tela.cbPermitirSemMovimento &&
            !s.ui.Pergunta(
                kTituloAtencao,
                QStringLiteral(
                    "A geração da mídia assume que os dados disponíveis nas grades deste formulário, "
                    "importados "
                    "dos arquivos-fontes disponibilizados, já tenham sido conferidos e liberados para "
                    "transmissão.\n\nIMPORTANTE: SEMPRE TRANSMITIR O CONTEÚDO INTEGRAL DAS INFORMAÇÕES "
                    "DESCONSIDERANDO, PORTANTO, EVENTUAIS PROPÓSITOS DE ENVIOS COMPLEMENTARES.\n\nA "
                    "transmissão "
                    "da mídia gerada é feita em etapa posterior e interativamente através da guia <Mídias "
                    "geradas/transmitidas>.\n\nIndependente das preparações de mídias para envios ou de suas "
                    "efetivas transmissões, eventuais correções podem ser realizadas no sistema da empresa "
                    "com "
                    "nova geração do arquivo-fonte desde que considerados como base integral no mês de "
                    "referência.\n\nDeseja continuar?")))
            return DesfechoGeracao::NaoConfirmada;

        s.ui.Status(QStringLiteral("Carregando dados para transmissão..."));
        s.ui.Status(QStringLiteral("Indexando o arquivo. Aguarde..."));
        Tabela& recebimentos = d.cdsDados;
        const QString indice = QStringLiteral("indexIeDtRecebimento");
        // Created once and reused on later runs; ordering by IE and then receipt date keeps each
        // producer's receipts together and in date order.
        if (!recebimentos.ExisteIndice(indice)) {
            DefinicaoIndice def;
            def.nome = indice;
            def.campos = QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO");
            recebimentos.AdicionaIndice(def);
        }
        recebimentos.DefineIndiceAtivo(indice);
        recebimentos.Primeiro();
        s.ui.Status(QStringLiteral("Arquivo indexado"));

        s.slErros.clear();
        QString motivo;
        dados = RetornaDadosXML_DataSet(s, &motivo);

        DesfechoGeracao desfecho = DesfechoGeracao::Gerada;
        if (!s.slErros.isEmpty()) {
            s.ui.Mensagem(QStringLiteral(
                "Não foi possível gerar a mídia para envio devido a erros ou NF Global não informada.\n\n"
                "Certifique de ter informado as movimentações de recebimentos de leite e a respectiva Notas "
                "Fiscal Global.\n\nAdmitidos períodos sem movimentação de recebimentos mas não recebimentos "
                "sem o registro do Produtor e a Nota Fiscal Global correspondente.\n\n\nClique OK para ver "
                "o relatório"));
            // PreencheDadosDeclarante writes into slErros, so the problems are set aside, the list
            // is emptied to catch only the declarant's lines, and the problems are put back before
            // the header is added.
            const QStringList problemas = s.slErros;
            s.slErros.clear();
            PreencheDadosDeclarante(s, QString());
            const QStringList declarante = s.slErros;
            s.slErros = problemas;
            MontaRelatorioPreviaGeracao(s, declarante);
            // A failure writing the report files is shown but does not stop the report from being
            // displayed.
            try {
                GravaTempoErros(s);
                GravaRelatoriosErros(s, s.tela.arquivoSelecionado, problemas);
            } catch (const std::exception& e) {
                s.ui.Mensagem(QString::fromUtf8(e.what()), QString(), Icone::Erro);
            }
            s.ui.MostraTexto(QStringLiteral("Visualização Texto"),
                             DeWindows1252(ParaWindows1252(s.slErros.join(QLatin1Char('\n')))));
            desfecho = DesfechoGeracao::ComProblemas;
        } else if (!dados.isEmpty()) {
            // A false answer means the user refused to replace a media already transmitted.
            if (!GravaCabecalhoArquivoXML(s, s.Parametros.Arquivo_Xml, dados, true))
                desfecho = DesfechoGeracao::SubstituicaoRecusada;
        } else {
            // The data part could not be written at all: say why, since nothing else will.
            if (!motivo.isEmpty()) s.ui.Mensagem(motivo, QString(), Icone::Erro);
            desfecho = DesfechoGeracao::FalhaDados;
        }
        // Deleted on the report road as well as on the media road; the exception road below does
        // the same.
        if (!dados.isEmpty()) QFile::remove(dados);
        s.ui.Status(QStringLiteral("Concluído"));
        return desfecho;
    } catch (const std::exception& e) {
        if (!dados.isEmpty()) QFile::remove(dados);
        s.ui.Status(QStringLiteral("Concluído"));
        s.ui.Mensagem(QString::fromUtf8(e.what()), QString(), Icone::Erro);
        return DesfechoGeracao::Falhou;
    }
}

} // namespace brenvo
