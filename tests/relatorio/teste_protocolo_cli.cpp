// brenvo-cli protocolo: the page saved as PDF and read back as text, the summary, the refusals.

#include "executa_cli.h"
#include "impressao_qt.h"
#include "midia_protocolo.h"

#include "base/compressao.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Name of a media file inside the workspace's Arquivos_ZIB folder, passed to the command without a
// path.
const QString kMidia = QStringLiteral("BRV_P_01_0000000000183_202401.zib");

class ProtocoloCli : public ::testing::Test {
protected:
    // Unique folder under the system temp path; everything the tests write lives inside it.
    QTemporaryDir pasta{QDir::tempPath() + QStringLiteral("/brenvo-teste-XXXXXX")};
    QString ws = pasta.filePath(QStringLiteral("ws"));

    // The folder where media names given without a path are looked up.
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(ws + QStringLiteral("/Arquivos_ZIB"))); }

    // The media, compressed, at the relative path given.
    void CriaMidia(const QString& relativo, const QByteArray& xml) {
        const QString fonte = pasta.filePath(QStringLiteral("fonte.xml"));
        QFile f(fonte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        Comprimir(fonte, pasta.filePath(relativo));
    }
    // Runs "protocolo" on the given media with --pdf. USERDOMAIN selects protocol or summary, and
    // BRENVO_AGORA fixes the time printed on the page. The working directory is pasta, so a
    // relative PDF name is written there.
    Resultado Executa(const QString& midia, const QString& pdf, const QString& dominio) {
        return ExecutaCli({"--pasta", ws, "protocolo", midia, "--pdf", pdf}, [&](QProcess& p) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("USERDOMAIN"), dominio);
            env.insert(QStringLiteral("BRENVO_AGORA"), QStringLiteral("15/03/2024 10:00:00"));
            // The command finds its own platform: no display is needed.
            env.remove(QStringLiteral("QT_QPA_PLATFORM"));
            env.remove(QStringLiteral("DISPLAY"));
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(pasta.path());
        });
    }
    // The PDF's text as laid out on the page, blank lines and trailing blanks dropped.
    static QStringList TextoPdf(const QString& pdf) {
        QProcess p;
        // -layout keeps each page line on one text line, and "-" sends the text to standard
        // output.
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(30000)) << "pdftotext (poppler-utils) não executou";
        QStringList linhas;
        for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
            const QString t = l.trimmed();
            // Lines holding only a form feed are page breaks, not content.
            if (!t.isEmpty() && t != QLatin1String("\f")) linhas << t;
        }
        return linhas;
    }
    // Ruler lines of the character that reach the page's right edge (the rest of the 190 is cut there).
    static int Reguas(const QStringList& linhas, char c) {
        // Runs of at least 100 of the character count as rulers. The header and body give 4 dash
        // rulers and 3 equals rulers.
        const QRegularExpression regua(QStringLiteral("^\\%1{100,}$").arg(QLatin1Char(c)));
        return int(linhas.filter(regua).size());
    }
};

TEST_F(ProtocoloCli, MidiaTransmitidaSaiComoProtocoloEmPdf) {
    CriaMidia("ws/Arquivos_ZIB/" + kMidia, MidiaXml(true));
    const Resultado r = Executa(kMidia, "protocolo.pdf", "OUTRO");
    // Prints both outputs on failure, to show why the command refused.
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    const QStringList t = TextoPdf(pasta.filePath("protocolo.pdf"));
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.first(), QString::fromUtf8("PROTOCOLO DA TRANSMISSÃO DE DADOS À QOR/ZQ - Página 1"));
    EXPECT_EQ(t.mid(1, 2), QStringList({"CNPJ: 11222333/0001-81 - LATICÍNIO SÃO JOSÉ",
                                        "Inscrição - BRV: 000000000-0183"}));
    for (const char* linha :
         {"Arquivo de origem..................: BRV_P_01_0000000000183_202401.xml",
          "Operações..........................: RECEBIMENTO DE LEITE",
          "Data transmissão...................: 20/02/2024", "Hora transmissão...................: 10:11:12",
          "Número protocolo...................: 2024000123",
          "Responsável - email................: leite@exemplo.com.br",
          "Data de geração deste PROTOCOLO....: 15/03/2024 10:00:00"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(linha))) << linha;
    // The page ends with the two authentication lines, integrity first.
    EXPECT_EQ(t.mid(t.size() - 2), QStringList({"Autenticação de integridade VEX-QOR: " + kVerificador,
                                                "Autenticação protocolo             : " + kMd5Protocolo}));
    EXPECT_EQ(Reguas(t, '-'), 4);
    EXPECT_EQ(Reguas(t, '='), 3);
}

TEST_F(ProtocoloCli, SemProtocoloNaRedeDoFabricanteSaiOResumo) {
    // The media lies outside the workspace and is passed by full path.
    CriaMidia("avulsa.zib", MidiaXml(false));
    // The domain here is in capitals, while the core test uses lower case; both lead to the
    // summary.
    const Resultado r = Executa(pasta.filePath("avulsa.zib"), "resumo.pdf", "BRAMOTA");
    ASSERT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    // The test-condition notice is written to standard output.
    EXPECT_TRUE(r.saidaPadrao.contains("Prossegue na condição de teste para este perfil QOR"));
    const QStringList t = TextoPdf(pasta.filePath("resumo.pdf"));
    ASSERT_FALSE(t.isEmpty());
    EXPECT_EQ(t.first(), QString::fromUtf8("RESUMO - RECEBIMENTO DE LEITE - Página 1"));
    EXPECT_TRUE(t.contains("Status VEX-QOR.....................: Arquivo não transmitido"));
    EXPECT_FALSE(t.join('\n').contains("Número protocolo"));
    EXPECT_EQ(t.last(), "Autenticação de integridade VEX-QOR: " + kVerificador);
}

// Content refusals exit with 1; a missing media file or an unwritable PDF path exits with 2. No
// case may leave a PDF.
TEST_F(ProtocoloCli, RecusasNaoDeixamPdf) {
    CriaMidia("ws/Arquivos_ZIB/" + kMidia, MidiaXml(true));
    CriaMidia("ws/Arquivos_ZIB/sem_protocolo.zib", MidiaXml(false));
    QFile danificada(pasta.filePath("ws/Arquivos_ZIB/danificada.zib"));
    ASSERT_TRUE(danificada.open(QIODevice::WriteOnly));
    // Bytes that are not a zlib stream, for the damaged-file refusal.
    danificada.write("isto não é um fluxo zlib");
    danificada.close();

    struct Caso {
        QString midia, pdf;
        int saida;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"sem_protocolo.zib", "saida.pdf", 1,
         "Arquivo não transmitido!\n\nA visualização ou impressão deste conteúdo deve ser precedida da "
         "transmissão do arquivo à QOR/ZQ!"},
        {"danificada.zib", "saida.pdf", 1, "Arquivo compactado danificado"},
        {"inexistente.zib", "saida.pdf", 2, "Mídia não encontrada: inexistente.zib"},
        {kMidia, "pasta_inexistente/saida.pdf", 2, "saida.pdf"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.midia.toStdString());
        const Resultado r = Executa(c.midia, c.pdf, "OUTRO");
        EXPECT_EQ(r.saida, c.saida);
        EXPECT_TRUE((r.saidaPadrao + r.saidaErro).contains(c.mensagem))
            << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
        // The PDF path named in the case must not exist after the refusal.
        EXPECT_FALSE(QFileInfo::exists(pasta.filePath(c.pdf)));
    }
    // No PDF of any name is left in the test folder either.
    EXPECT_EQ(QDir(pasta.path()).entryList({"*.pdf"}, QDir::Files), QStringList());
}

} // namespace
