#include "media/geracao_midia.h"

#include "app/sistema.h"
#include "media/escritor_midia.h"
#include "util/texto.h"

namespace brenvo {

namespace {

void VaiParaPrimeiros(ModuloDados& d) {
    for (Tabela* t : {&d.cdsProdutores, &d.cdsNotasFiscais, &d.cdsDados})
        t->Primeiro();
}

} // namespace

QString RetornaDadosXML_DataSet(Sistema& s, QString* motivoFalha) {
    ModuloDados& d = *s.dados;
    s.ui.Status(QStringLiteral("Gerando dados de cabeçaho e parâmetros gerais do estoque. Aguarde..."));
    d.cdsDados.Primeiro();
    s.ui.Progresso(0, d.cdsDados.QuantidadeRegistros());
    s.ConsiderarProcedimentoDados = false;
    s.ui.Status(QStringLiteral("Buscando dados. Aguarde..."));
    const QString arquivo = s.DirCorrente + kArquivoTempoEnvio;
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
    s.slErros = r + s.slErros;
}

} // namespace brenvo
