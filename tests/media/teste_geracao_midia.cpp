#include "mes_teste.h"

#include "media/geracao_midia.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(GeracaoMidia, DadosNoArquivoTemporarioComOsTextosDoPainel) {
    MesTeste m;
    m.Produtor(QStringLiteral("0012345678901"), QStringLiteral("12345678909"), QStringLiteral("ANA"));
    m.s.ConsiderarProcedimentoDados = true;
    const QString arquivo = RetornaDadosXML_DataSet(m.s);
    EXPECT_EQ(arquivo, m.ArqDados());
    EXPECT_TRUE(m.a.Le("TempoEnvio.txt").startsWith("    <dadosDeclarante>\r\n"));
    EXPECT_FALSE(m.s.ConsiderarProcedimentoDados);
    // Problems are the caller's to report; the file is written all the same.
    EXPECT_EQ(m.s.slErros.size(), 2);
    EXPECT_EQ(m.a.ui.Textos(Evento::Status),
              (QStringList{"Gerando dados de cabeçaho e parâmetros gerais do estoque. Aguarde...",
                           "Buscando dados. Aguarde...", "Preparando mídia para envio. Aguarde..."}));

    QFile::remove(arquivo);
    QDir().mkpath(arquivo);
    m.a.ui.Limpa();
    QString motivo;
    EXPECT_EQ(RetornaDadosXML_DataSet(m.s, &motivo), QString());
    EXPECT_FALSE(motivo.isEmpty());
    EXPECT_EQ(m.a.ui.UltimoStatus(), "Operação não realizada!");
}

TEST(GeracaoMidia, RelatorioLidoDoTopo) {
    for (const bool caixa : {false, true}) {
        MesTeste m;
        m.s.cbPermitirSemMovimento = caixa;
        m.s.slErros = QStringList{"problema 1", "problema 2"};
        MontaRelatorioPreviaGeracao(m.s, {"Declarante - Nome.......: X"});
        const QString tracos(230, QLatin1Char('-'));
        QStringList esperado{"Validação prévia à geração da mídia de recebimentos de leite pertinentes ao "
                             "segmento <01 - Brenvo>",
                             tracos};
        if (!caixa)
            esperado << "Detectados erros por falta de emissão de Notas Fiscais Globais e períodos não "
                        "movimentados "
                        "para recebimentos de leite";
        esperado << "As ocorrências de períodos \"sem movimento\" não impede a geração da mídia desde "
                    "aplicados à NF "
                    "Global e à Movimentação Diária simultaneamente para um mesmo produtor."
                 << "Nos demais casos haverá registro e notificação dessa inconsistência que, por sua vez, "
                    "impede a "
                    "geração da mídia, independente da seleção da opção acima."
                 << "Estas ocorrências podem ser ignoradas ao marcar a quadrícula \"Confirmar período sem "
                    "movimentação "
                    "para 1 ou mais produtores\" disponível na guia \"Preparação\"."
                 << tracos << "Declarante - Nome.......: X"
                 << "Periodo selecionado......: 01/02/2024 a 29/02/2024" << tracos << "problema 1"
                 << "problema 2";
        EXPECT_EQ(m.s.slErros, esperado) << caixa;
    }
}
