// The user manual as built: the PDFs the help buttons open, read back with pdftotext, and the Markdown
// they are made of, against what the program itself says (its messages, its field definitions, its
// command list).

#include "ambiente_teste.h"
#include "executa_cli.h"

#include "app/atualizacao.h"
#include "import/nome_arquivo_fonte.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "validation/lista_erros.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Where the help buttons look, from this test program's place beside brenvo in bin/: the build puts the
// documents there.
QString PastaAjuda() {
    static int argc = 1;
    static char nome[] = "teste_manual";
    static char* argv[] = {nome, nullptr};
    static QCoreApplication app(argc, argv);
    return PastaAjudaInstalada() + QLatin1Char('/');
}

const QString kPastaManual = QStringLiteral(DIR_DADOS_TESTE "/../docs/manual/");

// The text of a PDF's pages (all when primeira is 0), every run of blanks and line ends as one blank:
// a title broken over two lines still reads whole.
QString TextoPdf(const QString& pdf, int primeira = 0, int ultima = 0) {
    QStringList args;
    if (primeira > 0) args << QStringLiteral("-f") << QString::number(primeira);
    if (ultima > 0) args << QStringLiteral("-l") << QString::number(ultima);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

QString LeMarkdown(const QString& nome) {
    QFile f(kPastaManual + nome);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A table cell of the Markdown as the reader sees it: no code marks, no escapes.
QString Celula(QString c) {
    c.remove(QLatin1Char('`'));
    c.replace(QStringLiteral("\\<"), QStringLiteral("<")).replace(QStringLiteral("\\>"), QStringLiteral(">"));
    return c.trimmed();
}

} // namespace

TEST(Manual, PaginaQuatroEnsinaAMoverAPastaDoProgramaParaUmCaminhoSemEspacos) {
    // The transmission's message sends the user there.
    const QString pdf = PastaAjuda() + QStringLiteral("brenvo_manual.pdf");
    ASSERT_TRUE(QFile::exists(pdf)) << qPrintable(pdf);
    const QString pagina4 = TextoPdf(pdf, 4, 4);
    for (const char* trecho :
         {"Ajustes da pasta do programa: caminho sem espaços",
          "Como mover a pasta do programa para um caminho "
          "sem espaços",
          "Feche o Brenvo", "mv ", "brenvo --pasta /home/ana/brenvo", "BRENVO_PASTA", "Página 4"})
        EXPECT_TRUE(pagina4.contains(QString::fromUtf8(trecho))) << trecho << "\n" << qPrintable(pagina4);
    EXPECT_FALSE(TextoPdf(pdf, 3, 3).contains(QStringLiteral("Como mover a pasta")));
}

TEST(Manual, TopicosQueAsMensagensCitamEstaoNosDocumentosDeAjuda) {
    const QString manual = TextoPdf(PastaAjuda() + QStringLiteral("brenvo_manual.pdf"));
    const QString ajudaSelecao = TextoPdf(PastaAjuda() + QStringLiteral("fSelecionaArquivoFonte.pdf"));
    ASSERT_FALSE(manual.isEmpty());
    ASSERT_FALSE(ajudaSelecao.isEmpty());

    // The topic every message about a source file names, as the program words it.
    static const QRegularExpression entreAspas(QStringLiteral("\"([^\"]+)\""));
    const QString topico = entreAspas.match(TextoVerTopicoManual()).captured(1);
    ASSERT_FALSE(topico.isEmpty());

    struct Caso {
        QString titulo;
        bool naAjudaDaSelecao;
    } casos[] = {
        {topico, true},
        {QStringLiteral("IMPORTANDO DADOS PARA UM ARQUIVO...(EXCEL, XML ou TEXTO)"), false},
        {QStringLiteral("como obter os dados das operações de recebimentos diários de leite"), true},
        {QStringLiteral("tabela de definição de campos"), false},
        {QStringLiteral("TABELA AUXILIAR DE DEFINIÇÃO DE CAMPOS"), false},
        {QStringLiteral("Seleção do arquivo-fonte"), true},
        {QStringLiteral("Local VEXQOR"), false},
        {QStringLiteral("Linha de comando"), false},
    };
    for (const Caso& c : casos) {
        EXPECT_TRUE(manual.contains(c.titulo)) << qPrintable(c.titulo);
        if (c.naAjudaDaSelecao) {
            EXPECT_TRUE(ajudaSelecao.contains(c.titulo)) << qPrintable(c.titulo);
        }
    }
}

// Every field line of the appendix the program appends to a report is a row of the manual's table
// under the same heading, and the manual has no row the program does not know.
TEST(Manual, TabelaDeDefinicaoDeCamposEhADoPrograma) {
    AmbienteTeste a;
    Sistema& s = a.s();
    ASSERT_TRUE(CarregaLeiautes(s));
    PreparaDataSetDados(s);
    s.slErros.clear();
    AcrescentaMetadadosEmSlErros(s);

    // Heading -> "FIELD|label|type|size|decimals|requirement".
    QSet<QString> doPrograma;
    QString tabela;
    for (const QString& linha : std::as_const(s.slErros)) {
        if (linha.contains(QStringLiteral(" - ocorrências: "))) {
            tabela = linha;
            continue;
        }
        if (linha.size() < 134 || linha.startsWith(QLatin1Char('-')) || linha.startsWith(QLatin1Char('=')) ||
            linha.startsWith(QStringLiteral("TABELA")) || tabela.isEmpty())
            continue;
        auto semPontos = [](QString t) {
            while (t.endsWith(QLatin1Char('.')))
                t.chop(1);
            return t.trimmed();
        };
        const QStringList tamanho = linha.mid(115, 17).remove(QLatin1Char('.')).simplified().split(' ');
        ASSERT_EQ(tamanho.size(), 2) << qPrintable(linha);
        doPrograma << tabela + QLatin1Char('#') +
                          QStringList{semPontos(linha.left(30)),
                                      semPontos(linha.mid(30, 60)),
                                      semPontos(linha.mid(90, 25)),
                                      tamanho[0],
                                      tamanho[1],
                                      linha.mid(134).trimmed()}
                              .join(QLatin1Char('|'));
    }
    ASSERT_EQ(doPrograma.size(), 21);

    QSet<QString> doManual;
    tabela.clear();
    for (const QString& linha : LeMarkdown(QStringLiteral("importando-dados.md")).split(QLatin1Char('\n'))) {
        if (linha.startsWith(QStringLiteral("#"))) {
            tabela = linha.contains(QStringLiteral(" - ocorrências: ")) ? linha.section(QLatin1Char(' '), 1)
                                                                        : QString();
            continue;
        }
        if (tabela.isEmpty() || !linha.startsWith(QStringLiteral("| `"))) continue;
        const QStringList c = linha.split(QLatin1Char('|'));
        ASSERT_GE(c.size(), 7) << qPrintable(linha);
        const QStringList tamanho = Celula(c[4]).split(QStringLiteral(" / "));
        ASSERT_EQ(tamanho.size(), 2) << qPrintable(linha);
        doManual << tabela + QLatin1Char('#') +
                        QStringList{Celula(c[1]), Celula(c[2]), Celula(c[3]),
                                    tamanho[0],   tamanho[1],   Celula(c[5])}
                            .join(QLatin1Char('|'));
    }
    for (const QString& campo : doPrograma)
        EXPECT_TRUE(doManual.contains(campo)) << "falta no manual: " << qPrintable(campo);
    for (const QString& campo : doManual)
        EXPECT_TRUE(doPrograma.contains(campo)) << "o programa não tem: " << qPrintable(campo);
}

TEST(Manual, CapituloDaLinhaDeComandoTemOsComandosDoPrograma) {
    const Resultado ajuda = ExecutaCli({QStringLiteral("--help")});
    ASSERT_EQ(ajuda.saida, 0);
    QStringList doPrograma;
    bool emComandos = false;
    for (const QString& linha : ajuda.saidaPadrao.split(QLatin1Char('\n'))) {
        if (linha.startsWith(QStringLiteral("Comandos:"))) emComandos = true;
        if (linha.startsWith(QStringLiteral("Saída:"))) emComandos = false;
        static const QRegularExpression comando(QStringLiteral("^  ([a-z][a-z-]*)( |$)"));
        const auto m = comando.match(linha);
        if (emComandos && m.hasMatch()) doPrograma << m.captured(1);
    }
    ASSERT_FALSE(doPrograma.isEmpty());

    QStringList doManual;
    static const QRegularExpression titulo(QStringLiteral("^### `([a-z-]+)`$"),
                                           QRegularExpression::MultilineOption);
    auto it = titulo.globalMatch(LeMarkdown(QStringLiteral("linha-de-comando.md")));
    while (it.hasNext())
        doManual << it.next().captured(1);

    doPrograma.sort();
    doManual.sort();
    EXPECT_EQ(doManual, doPrograma);
}
