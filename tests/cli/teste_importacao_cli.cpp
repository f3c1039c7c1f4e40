// brenvo-cli importar, run as a dairy's batch job runs it, on a temporary workspace.

#include "executa_cli.h"
#include "gerador_mes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "disco_pequeno.h"
#include "util/codificacao.h"

#include <sys/stat.h>

namespace {

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

using namespace brenvo;

const QString kNome = "BRV_H_01_0000000000183_202201.xml";

struct ImportacaoCli : ::testing::Test {
    QTemporaryDir pasta; // the workspace
    QTemporaryDir fora;  // where the dairy's system left the file
    gerador::OpcoesMes o;

    void SetUp() override {
        o.produtores = 4;
        o.recebimentos = 3;
        const Resultado r = Executa({"declarante", "incluir", "--nome", "Laticínio Exemplo", "--cnpj", o.cnpj,
                                     "--ie", o.ie, "--email", o.email});
        ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString();
    }

    Resultado Executa(QStringList args) { return ExecutaCli(args << "--pasta" << pasta.path()); }
    QString Fonte() {
        const QString c = fora.filePath(kNome);
        gerador::GravaMesXml(o, c);
        return c;
    }
    // A copy of the file under another name, beside it.
    QString Renomeada(const QString& arquivo, const QString& nome) {
        const QString c = fora.filePath(nome);
        QFile::copy(arquivo, c);
        return c;
    }
    QByteArray NoEspaco(const QString& relativo) {
        QFile f(pasta.filePath(relativo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(ImportacaoCli, ImportaTrazendoOArquivoEPerguntaAntesDeSubstituir) {
    const QString fonte = Fonte();
    Resultado r = Executa({"importar", fonte, "--sim"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.endsWith("Importação concluída: " + kNome +
                                       "\nRegistros de produtores: 4"
                                       "\nRegistros de movimentações de entrega: 12"
                                       "\nRegistros de Notas Fiscais Globais: 4"))
        << r.saidaPadrao.toStdString();
    EXPECT_EQ(NoEspaco("Arquivos_FonteDados/" + kNome), gerador::GeraMesXml(o));
    EXPECT_FALSE(NoEspaco("Arquivos_Salvos/BRV_H_01_0000000000183_202201_Carga.xml").isEmpty());

    // Another month under the same name: the copy in the workspace is replaced only when the user says so.
    o.produtores = 5;
    Fonte();
    r = Executa({"importar", fonte, "--ie", "0000000000183"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaPadrao.contains("Deseja substituí-lo pelo arquivo informado?\n> Não"))
        << r.saidaPadrao.toStdString();
    o.produtores = 4;
    EXPECT_EQ(NoEspaco("Arquivos_FonteDados/" + kNome), gerador::GeraMesXml(o));
}

TEST_F(ImportacaoCli, RecusasSaemComDois) {
    const QString fonte = Fonte();
    const QString fila = fora.filePath("BRV_H_01_0000000000183_202202.xml");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fila).constData(), 0644), 0);
    struct Caso {
        QStringList args;
        QString texto; // in stdout or stderr
    };
    const Caso casos[] = {
        // The "Importações" question is answered No without --sim.
        {{"importar", fonte}, "Deseja prosseguir com a importação?\n> Não"},
        {{"importar", fonte, "--ie", "0623079040081", "--sim"},
         "Declarante de IE 0623079040081 não encontrado no cadastro."},
        // A production-mode run does not take a test-mode file.
        {{"importar", fonte, "--modo", "P", "--sim"},
         "A indicação de modo de operação (H) no nome do arquivo difere do padrão selecionado na caixa "
         "\"Modo\" "
         "da tela principal ( Homologação Produção )!"},
        {{"importar", fora.filePath("falta.xml"), "--sim"}, "Arquivo não encontrado: "},
        // What is there but is no file is called what it is.
        {{"importar", fila, "--sim"},
         fila + " não é um arquivo comum (é um dispositivo, um pipe ou um soquete)"},
        {{"importar", "/dev/null", "--sim"}, "/dev/null não é um arquivo comum"},
        {{"importar", fora.path(), "--sim"}, fora.path() + " é uma pasta, não um arquivo-fonte."},
        {{"importar"}, "Informe o arquivo-fonte."},
        // A name the dialog would refuse is not brought into the workspace.
        {{"importar", Renomeada(fonte, "BRV_H_01_0000000000183_202213.xml"), "--sim"},
         "Posição referente ao mês"},
    };
    for (const Caso& c : casos) {
        const Resultado r = Executa(c.args);
        EXPECT_EQ(r.saida, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.saidaPadrao.contains(c.texto) || r.saidaErro.contains(c.texto))
            << c.args.join(' ').toStdString() << "\n"
            << r.saidaPadrao.toStdString() << "\n"
            << r.saidaErro.toStdString();
    }
    EXPECT_TRUE(NoEspaco("Arquivos_Salvos/BRV_H_01_0000000000183_202201_Carga.xml").isEmpty());
    EXPECT_EQ(QDir(pasta.filePath("Arquivos_FonteDados")).entryList(QDir::Files), QStringList{kNome});
}

TEST_F(ImportacaoCli, DadosRecusadosImprimemORelatorio) {
    o.falhas = {{"placa-invalida", 1}};
    const Resultado r = Executa({"importar", Fonte(), "--sim"});
    EXPECT_EQ(r.saida, 1);
    EXPECT_TRUE(r.saidaPadrao.contains("[Visualização Texto]\nValidação do arquivo-fonte para importação"))
        << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains(" - inválida.")) << r.saidaPadrao.toStdString();
    const QByteArray relatorio = NoEspaco("TempoErros.txt");
    EXPECT_TRUE(relatorio.startsWith("Valida\xE7\xE3o do arquivo-fonte")) << relatorio.left(80).toStdString();
    EXPECT_TRUE(r.saidaErro.contains("TempoErros.txt"));
}

// A disk too full for the load copy: the import could not be carried out (2, with the system's reason),
// which is not a refusal of its data (1).
TEST(ImportacaoCliDisco, DiscoCheioNaoERecusaDosDados) {
    brenvo::teste::DiscoPequeno disco(8 * 1024 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const QString pasta = disco.Caminho() + "/ws";
    gerador::OpcoesMes o;
    o.produtores = 4;
    o.recebimentos = 3;
    ASSERT_EQ(ExecutaCli({"declarante", "incluir", "--pasta", pasta, "--nome", "Laticínio Exemplo", "--cnpj",
                          o.cnpj, "--ie", o.ie, "--email", o.email})
                  .saida,
              0);
    const QString fonte = pasta + "/Arquivos_FonteDados/" + kNome;
    gerador::GravaMesXml(o, fonte);
    disco.Enche();
    const Resultado r = ExecutaCli({"importar", fonte, "--sim", "--pasta", pasta});
    EXPECT_EQ(r.saida, 2) << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("A importação do arquivo " + kNome + " não pôde ser concluída: "))
        << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("No space left on device")) << r.saidaPadrao.toStdString();
}

// A file that cannot be read is a refused import.
TEST_F(ImportacaoCli, FonteIlegivelSaiComUm) {
    const QString fonte = fora.filePath(kNome);
    QFile f(fonte);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<arquivo><cabecalho></arquivo>");
    f.close();
    const Resultado r = Executa({"importar", fonte, "--sim"});
    EXPECT_EQ(r.saida, 1);
    EXPECT_TRUE(r.saidaPadrao.contains("Erro de sintaxe XML")) << r.saidaPadrao.toStdString();
    EXPECT_FALSE(r.saidaPadrao.contains("concluída")) << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaErro.contains("Importação recusada: o arquivo " + kNome + " não pôde ser lido."))
        << r.saidaErro.toStdString();
}

// The text reader always leaves its closing line in the error list: a clean month is still imported,
// with its load copy as every format, a faulty one refused with its report.
TEST_F(ImportacaoCli, MesEmTexto) {
    const QString nome = "BRV_H_01_0000000000183_202201.txt";
    const QString fonte = fora.filePath(nome);
    gerador::GravaMesTxt(o, fonte);
    Resultado r = Executa({"importar", fonte, "--sim"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.endsWith("Importação concluída: " + nome +
                                       "\nRegistros de produtores: 4"
                                       "\nRegistros de movimentações de entrega: 12"
                                       "\nRegistros de Notas Fiscais Globais: 4"))
        << r.saidaPadrao.toStdString();
    EXPECT_FALSE(NoEspaco("Arquivos_Salvos/BRV_H_01_0000000000183_202201_Carga.xml").isEmpty());

    o.falhas = {{"ie-invalida", 1}};
    gerador::GravaMesTxt(o, fonte);
    r = Executa({"importar", fonte, "--sim"});
    EXPECT_EQ(r.saida, 1) << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains(") - inscrição inválida.")) << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaErro.contains("TempoErros.txt"));
}

// The refused month's problems as JSON on standard output, valid against the published schema, one record
// per problem line of TempoErros.txt (the same line whole), with the place each format can tell.
TEST_F(ImportacaoCli, JsonDosProblemasSegueOEsquemaEAsLinhasDoRelatorio) {
    struct Caso {
        QString nome;
        void (*grava)(const gerador::OpcoesMes&, const QString&);
        bool planilha;
    } casos[] = {
        {kNome, gerador::GravaMesXml, false},
        {"BRV_H_01_0000000000183_202201.xlsx", gerador::GravaMesXlsx, true},
    };
    o.falhas = {{"placa-invalida", 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        QFile::remove(pasta.filePath("TempoErros.json"));
        const QString fonte = fora.filePath(c.nome);
        c.grava(o, fonte);
        const Resultado r = Executa({"importar", fonte, "--sim", "--json"});
        ASSERT_EQ(r.saida, 1) << r.saidaErro.toStdString();
        EXPECT_TRUE(r.saidaErro.contains("TempoErros.txt"));

        QJsonParseError erro;
        const QJsonDocument doc = QJsonDocument::fromJson(r.saidaPadrao.toUtf8(), &erro);
        ASSERT_EQ(erro.error, QJsonParseError::NoError) << r.saidaPadrao.toStdString();
        EXPECT_EQ(doc.object()["arquivo"].toString(), c.nome);
        const QJsonArray problemas = doc.object()["problemas"].toArray();
        ASSERT_FALSE(problemas.isEmpty());

        QProcess valida;
        // Debian's interpreter, where python3-jsonschema is installed (a user's PATH may put another first).
        valida.start(QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3",
                     {"-c",
                      "import json,sys,jsonschema\n"
                      "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))",
                      QStringLiteral(DIR_DADOS_TESTE "/../docs/relatorio-erros.schema.json"),
                      pasta.filePath("TempoErros.json")});
        ASSERT_TRUE(valida.waitForFinished(60000));
        EXPECT_EQ(valida.exitCode(), 0) << valida.readAllStandardError().toStdString();
        EXPECT_EQ(NoEspaco("TempoErros.json").trimmed(), r.saidaPadrao.toUtf8());

        const QStringList relatorio = DeWindows1252(NoEspaco("TempoErros.txt")).split("\r\n");
        bool lugar = false, placa = false;
        for (const QJsonValue& v : problemas) {
            const QJsonObject p = v.toObject();
            EXPECT_TRUE(relatorio.contains(p["texto"].toString())) << p["texto"].toString().toStdString();
            // A workbook line tells the cell; an XML one the producer.
            if (c.planilha)
                lugar |= p["planilha"] == "Recebimentos" && !p["linha"].isNull() && !p["coluna"].isNull() &&
                         p["campo"] == "CD_PLACA";
            else
                lugar |= !p["produtor"].isNull();
            placa |= p["valor"] == "AB12345";
        }
        EXPECT_TRUE(lugar);
        EXPECT_TRUE(placa);
        // The CSV: a header and a line per record (no problem line here spans two).
        EXPECT_EQ(NoEspaco("TempoErros.csv").count("\r\n"), problemas.size() + 1);
    }
}
