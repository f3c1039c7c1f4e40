#include "mes_teste.h"

#include "media/envelope_midia.h"
#include "media/geracao_midia.h"
#include "util/codificacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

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

// ---- the button "Gerar mídia" ----

namespace {

const QString kIeA = QStringLiteral("0012345678901");
const QString kIeB = QStringLiteral("0012345678902");
const QString kAtencao = QStringLiteral("***Atenção***");
const QString kConfirmacao = QStringLiteral(
    "A geração da mídia assume que os dados disponíveis nas grades deste formulário, importados dos "
    "arquivos-fontes disponibilizados, já tenham sido conferidos e liberados para "
    "transmissão.\n\nIMPORTANTE: "
    "SEMPRE TRANSMITIR O CONTEÚDO INTEGRAL DAS INFORMAÇÕES DESCONSIDERANDO, PORTANTO, EVENTUAIS PROPÓSITOS "
    "DE "
    "ENVIOS COMPLEMENTARES.\n\nA transmissão da mídia gerada é feita em etapa posterior e interativamente "
    "através da guia <Mídias geradas/transmitidas>.\n\nIndependente das preparações de mídias para envios ou "
    "de suas efetivas transmissões, eventuais correções podem ser realizadas no sistema da empresa com nova "
    "geração do arquivo-fonte desde que considerados como base integral no mês de referência.\n\nDeseja "
    "continuar?");

// Two producers; the second gets receipts and an invoice only when asked.
void Mes(MesTeste& m, bool segundoCompleto = true) {
    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("JOSÉ DA SILVA"));
    m.Produtor(kIeB, QStringLiteral("98765432100"), QStringLiteral("MARIA SOUZA"));
    for (const QString& ie : {kIeA, kIeB}) {
        if (ie == kIeB && !segundoCompleto) continue;
        m.Recebimento(ie, QDate(2024, 2, 5), 100.5, QStringLiteral("ABC1234"));
        m.Recebimento(ie, QDate(2024, 2, 6), 80, QStringLiteral("ABC1234"));
        m.Nota(ie, QDate(2024, 2, 29));
    }
}

bool Existe(const QString& caminho) {
    return QFileInfo::exists(caminho);
}

QString Zib(MesTeste& m) {
    return RetornaCaminhoZib(m.s, m.s.Parametros.Arquivo_Xml);
}

void SemGradesCongeladas(MesTeste& m) {
    for (const Tabela* t : {&m.s.dados->cdsProdutores, &m.s.dados->cdsDados, &m.s.dados->cdsNotasFiscais})
        EXPECT_FALSE(t->AtualizacoesCongeladas()) << t->Nome().toStdString();
}

} // namespace

TEST(GeraMidia, SemProdutoresNadaEscreve) {
    MesTeste m;
    m.s.tela.pagina = PaginaPrincipal::Preparacao;
    EXPECT_EQ(GeraMidia(m.s), DesfechoGeracao::SemProdutores);
    EXPECT_EQ(
        m.a.ui.Mensagens(),
        QStringList{"Lista de produtores vazia!\n\nArquivo-fonte ainda não importado ou inconsistências "
                    "detectadas na importação!\n\nClique OK para retornar à aba <Declarantes-Lista> e "
                    "importar os dados do arquivo-fonte.\n\nConsultar o manual para mais orientações."});
    EXPECT_EQ(m.s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_EQ(m.s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_FALSE(Existe(m.s.Parametros.TabelasCarga_xml));
    EXPECT_TRUE(m.a.ui.Perguntas().isEmpty());
    SemGradesCongeladas(m);
}

TEST(GeraMidia, SemMovimentoPerguntaSimOuNao) {
    for (const bool sim : {false, true}) {
        MesTeste m;
        m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("JOSÉ DA SILVA"));
        m.a.ui.respostas = {sim};
        EXPECT_EQ(GeraMidia(m.s), sim ? DesfechoGeracao::Gerada : DesfechoGeracao::SemMovimentoRecusado)
            << sim;
        // One question only: accepting "sem movimento" is the confirmation too.
        EXPECT_EQ(
            m.a.ui.Perguntas(),
            QStringList{"Não há dados de <Recebimentos> e de <Notas Fiscais> disponíveis para geração da "
                        "mídia para envio!\n\nDeseja permitir continuar como <SEM MOVIMENTAÇÃO> para todos "
                        "os produtores considerados na lista?"});
        EXPECT_EQ(m.s.tela.cbPermitirSemMovimento, sim);
        EXPECT_EQ(m.s.GerarMidiaSemMovimento, sim);
        EXPECT_EQ(Existe(m.s.Parametros.TabelasCarga_xml), sim);
        EXPECT_EQ(Existe(m.s.Parametros.Arquivo_Xml), sim);
        EXPECT_EQ(Existe(Zib(m)), sim);
        SemGradesCongeladas(m);
        if (!sim) continue;
        const QStringList mensagens = m.a.ui.Mensagens();
        ASSERT_EQ(mensagens.size(), 1);
        EXPECT_TRUE(mensagens[0].contains("\n\n*** < SEM MOVIMENTAÇÃO GERAL ou PARCIAL > ***\n\nRegistros de "
                                          "produtores: 1\n"));
        QFile midia(m.s.Parametros.Arquivo_Xml);
        ASSERT_TRUE(midia.open(QIODevice::ReadOnly));
        EXPECT_TRUE(midia.readAll().contains("<ds_situacao>N\xC3O INFORMADO/SEM MOVIMENTO</ds_situacao>"));
    }
}

TEST(GeraMidia, ConfirmacaoNaoDepoisDaCopiaDeCarga) {
    MesTeste m;
    Mes(m);
    m.a.ui.respostas = {false};
    EXPECT_EQ(GeraMidia(m.s), DesfechoGeracao::NaoConfirmada);
    const auto pergunta = std::find_if(m.a.ui.eventos.begin(), m.a.ui.eventos.end(),
                                       [](const Evento& e) { return e.tipo == Evento::Pergunta; });
    ASSERT_NE(pergunta, m.a.ui.eventos.end());
    EXPECT_EQ(pergunta->titulo, kAtencao);
    EXPECT_EQ(pergunta->texto, kConfirmacao);
    EXPECT_EQ(m.a.ui.Perguntas().size(), 1);
    EXPECT_TRUE(Existe(m.s.Parametros.TabelasCarga_xml));
    EXPECT_FALSE(Existe(m.s.Parametros.Arquivo_Xml));
    EXPECT_FALSE(Existe(m.ArqDados()));
    EXPECT_FALSE(m.s.tela.cbPermitirSemMovimento);
}

TEST(GeraMidia, ProblemasDaoRelatorioEmolduradoSemMidia) {
    MesTeste m;
    Mes(m, false);
    m.a.ui.respostas = {true};
    EXPECT_EQ(GeraMidia(m.s), DesfechoGeracao::ComProblemas);
    EXPECT_EQ(
        m.a.ui.Mensagens(),
        QStringList{"Não foi possível gerar a mídia para envio devido a erros ou NF Global não informada."
                    "\n\nCertifique de ter informado as movimentações de recebimentos de leite e a "
                    "respectiva Notas Fiscal Global.\n\nAdmitidos períodos sem movimentação de "
                    "recebimentos mas não recebimentos sem o registro do Produtor e a Nota Fiscal Global "
                    "correspondente.\n\n\nClique OK para ver o relatório"});
    const QStringList& r = m.s.slErros;
    const QString tracos(230, QLatin1Char('-'));
    ASSERT_EQ(r.size(), 16);
    EXPECT_EQ(r[0],
              "Validação prévia à geração da mídia de recebimentos de leite pertinentes ao segmento <01 - "
              "Brenvo>");
    EXPECT_EQ(r[1], tracos);
    EXPECT_TRUE(r[2].startsWith("Detectados erros por falta de emissão"));
    EXPECT_EQ(r[6], tracos);
    EXPECT_EQ(r.mid(7, 5), (QStringList{"Processado em ...........: 15/03/2024 10:00:00",
                                        "Declarante - Nome........: Laticínios Ouro & Prata Ltda",
                                        "Declarante - IE..........: 062307904-0081",
                                        "Declarante - CNPJ........: 11222333/0001-81",
                                        "Declarante - Email.......: fiscal@ouroprata.com.br"}));
    EXPECT_EQ(r[12], "Periodo selecionado......: 01/02/2024 a 29/02/2024");
    EXPECT_EQ(r[13], tracos);
    EXPECT_EQ(r.mid(14, 2),
              (QStringList{"001234567-8902 MARIA SOUZA..................................: Sem movimentação "
                           "de recebimentos de leite no período",
                           "001234567-8902 MARIA SOUZA..................................: Nota Fiscal Global "
                           "não encontrada para o produtor"}));
    EXPECT_EQ(m.a.Le("TempoErros.txt"), ParaWindows1252(r.join("\r\n") + "\r\n"));
    // The same problems as data beside it, not those of an earlier import.
    const QJsonArray problemas =
        QJsonDocument::fromJson(m.a.Le("TempoErros.json")).object().value("problemas").toArray();
    ASSERT_EQ(problemas.size(), 2);
    EXPECT_EQ(problemas[1].toObject().value("texto").toString(), r[15]);
    EXPECT_EQ(m.a.Le("TempoErros.csv").count("\r\n"), 3);
    EXPECT_EQ(m.a.ui.Textos(Evento::MostraTexto), QStringList{r.join('\n')});
    EXPECT_FALSE(Existe(m.s.Parametros.Arquivo_Xml));
    EXPECT_FALSE(Existe(Zib(m)));
    EXPECT_FALSE(Existe(m.ArqDados()));
    EXPECT_EQ(m.a.ui.UltimoStatus(), "Concluído");
}

TEST(GeraMidia, GeradaComResumoESubstituicaoPerguntada) {
    MesTeste m;
    Mes(m);
    m.a.ui.respostas = {true};
    ASSERT_EQ(GeraMidia(m.s), DesfechoGeracao::Gerada) << m.s.slErros.join('\n').toStdString();
    EXPECT_EQ(m.a.ui.Perguntas(), QStringList{kConfirmacao});
    EXPECT_EQ(m.a.ui.Mensagens(),
              QStringList{
                  "Mídia de transmissão gerada como " + QDir::toNativeSeparators(m.s.Parametros.Arquivo_Xml) +
                  "\n\nRegistros de produtores: 2\nRegistros de movimentações de entrega: 4\nRegistros "
                  "de Notas Fiscais Globais: 2\n\nEsse arquivo encontra-se disponível para "
                  "visualização/impressão/transmissão através da guia <Mídias geradas/transmitidas> "
                  "deste formulário"});
    EXPECT_EQ(m.a.ui.UltimoStatus(), "Concluído");
    EXPECT_TRUE(Existe(m.s.Parametros.TabelasCarga_xml));
    EXPECT_TRUE(Existe(Zib(m)));
    EXPECT_FALSE(Existe(m.ArqDados()));
    EXPECT_EQ(m.s.dados->cdsDados.IndiceAtivo(), "indexIeDtRecebimento");
    EXPECT_FALSE(m.s.GerarMidiaSemMovimento);
    SemGradesCongeladas(m);

    // Once transmitted, pressing again asks before substituting; No leaves both files as they were.
    QFile f(m.s.Parametros.Arquivo_Xml);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray transmitida = f.readAll();
    f.close();
    transmitida.replace("<numero/>", "<numero>2024000123</numero>");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(transmitida);
    f.close();
    const QByteArray zib = [&] {
        QFile z(Zib(m));
        return z.open(QIODevice::ReadOnly) ? z.readAll() : QByteArray();
    }();
    for (const bool substitui : {false, true}) {
        m.a.ui.Limpa();
        m.a.ui.respostas = {true, substitui};
        EXPECT_EQ(GeraMidia(m.s),
                  substitui ? DesfechoGeracao::Gerada : DesfechoGeracao::SubstituicaoRecusada);
        ASSERT_EQ(m.a.ui.Perguntas().size(), 2);
        EXPECT_TRUE(m.a.ui.Perguntas()[1].contains("Protocolo 2024000123"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll().contains("<numero>2024000123</numero>"), !substitui);
        f.close();
        QFile z(Zib(m));
        ASSERT_TRUE(z.open(QIODevice::ReadOnly));
        if (!substitui) {
            EXPECT_EQ(z.readAll(), zib);
        }
        EXPECT_FALSE(Existe(m.ArqDados()));
    }
}
