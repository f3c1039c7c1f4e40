// brenvo-cli gerar-midia and demo, run as a terminal user runs them, on temporary workspaces.

#include "base/compressao.h"
#include "executa_cli.h"
#include "gerador_mes.h"
#include "media/envelope_midia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

using namespace brenvo;

// This is the month's stem without an extension. The tests add ".xml", ".txt", ".zib" or ".pdf" to
// it for the source, the two media and the archived receipt.
const QString kNome = "BRV_H_01_0000000000183_202201";

} // namespace

TEST(MidiaCli, GerarMidiaComRelatorioOuSemMovimento) {
    QTemporaryDir pasta;
    gerador::OpcoesMes o;
    o.produtores = 3;
    o.recebimentos = 2;
    Resultado r = ExecutaCli({"declarante", "incluir", "--nome", "Laticínio Exemplo", "--cnpj", o.cnpj,
                              "--ie", o.ie, "--email", o.email, "--pasta", pasta.path()});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString();

    // One more producer in the register, without receipts or invoice: the import takes him, the media
    // does not unless the month is declared without movement for him.
    QByteArray mes = gerador::GeraMesXml(o);
    // The extra producer is inserted just after the register's opening tag, so the register lists
    // him before the generated producers. He has no receipts or invoices.
    const QString ie = gerador::CompletaIeZQ("06230790400");
    mes.replace("<produtoresCadastro>", "<produtoresCadastro><produtor><cd_produtor_ie>" + ie.toLatin1() +
                                            "</cd_produtor_ie><cd_produtor_cpf>" +
                                            gerador::CompletaCpf("123456789").toLatin1() +
                                            "</cd_produtor_cpf><nm_produtor>PARADO</nm_produtor></produtor>");
    const QString fonte = QDir(pasta.path()).filePath(kNome + ".xml");
    {
        QFile f(fonte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mes);
    }
    const QString xml = pasta.filePath("Arquivos_XML/" + kNome + ".xml");
    const QString zib = pasta.filePath("Arquivos_ZIB/" + kNome + ".zib");

    // Exit code 1 marks a refusal by validation. The count 4 is the 3 generated producers plus
    // PARADO, which the report lists, and no XML media is made.
    r = ExecutaCli({"gerar-midia", fonte, "--pasta", pasta.path(), "--sim"});
    EXPECT_EQ(r.saida, 1) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("Registros de produtores: 4\n")) << r.saidaPadrao.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("[Visualização Texto]\nValidação prévia à geração da mídia"));
    EXPECT_TRUE(r.saidaPadrao.contains("PARADO......"));
    EXPECT_FALSE(QFileInfo::exists(xml));

    // With "--sem-movimento" the same source passes. The output ends with both media paths in
    // native separators, and the ZIB copy is non-empty.
    r = ExecutaCli({"gerar-midia", fonte, "--pasta", pasta.path(), "--sim", "--sem-movimento"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("Mídia de transmissão gerada como " + QDir::toNativeSeparators(xml)));
    EXPECT_TRUE(r.saidaPadrao.endsWith("Mídia XML: " + QDir::toNativeSeparators(xml) +
                                       "\nMídia ZIB: " + QDir::toNativeSeparators(zib)))
        << r.saidaPadrao.toStdString();
    EXPECT_TRUE(QFileInfo(zib).size() > 0);

    // Without --sim the confirmation is answered No: no media this time.
    QFile::remove(xml);
    r = ExecutaCli({"gerar-midia", fonte, "--pasta", pasta.path(), "--sem-movimento"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_FALSE(QFileInfo::exists(xml));
}

TEST(MidiaCli, DemoRepetidaRefazTudoSemPerguntar) {
    QTemporaryDir pasta;
    // The second run must succeed too, this time reporting the declarant as already registered,
    // and both runs end with the ZIB path.
    for (int vez = 0; vez < 2; ++vez) {
        const Resultado r = ExecutaCli({"demo", "--pasta", pasta.path()});
        ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
        EXPECT_TRUE(r.saidaPadrao.contains(vez == 0
                                               ? "Declarante de exemplo cadastrado: IE 0000000000183"
                                               : "Declarante de exemplo já cadastrado: IE 0000000000183"));
        EXPECT_TRUE(r.saidaPadrao.endsWith(
            "Mídia ZIB: " + QDir::toNativeSeparators(pasta.filePath("Arquivos_ZIB/" + kNome + ".zib"))))
            << r.saidaPadrao.toStdString();
    }
    QFile registro(pasta.filePath("Declarantes.txt"));
    ASSERT_TRUE(registro.open(QIODevice::ReadOnly));
    // Exactly one occurrence of the IE in Declarantes.txt shows the repeated demo did not register
    // the declarant twice.
    EXPECT_EQ(registro.readAll().count("0000000000183"), 1);
    // The desktop program opens the workspace in test mode.
    QFile config(pasta.filePath("CONFIG.ini"));
    ASSERT_TRUE(config.open(QIODevice::ReadOnly));
    EXPECT_TRUE(config.readAll().contains("IndexModoOperacao=0"));

    // The demo refuses production mode with exit code 2.
    const Resultado p = ExecutaCli({"demo", "--pasta", pasta.path(), "--modo", "P"});
    EXPECT_EQ(p.saida, 2);
}

// A control character in a text source never reaches the media: the import lists it and refuses.
TEST(MidiaCli, CaractereDeControleNaoChegaAMidia) {
    QTemporaryDir pasta;
    gerador::OpcoesMes o;
    o.produtores = 1;
    o.recebimentos = 1;
    Resultado r = ExecutaCli({"declarante", "incluir", "--nome", "Laticínio Exemplo", "--cnpj", o.cnpj,
                              "--ie", o.ie, "--email", o.email, "--pasta", pasta.path()});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString();

    QString mes = QString::fromLatin1(gerador::GeraMesTxt(o));
    // MultilineOption lets '^' match at each line start. The pattern captures a "211" record's
    // first four fields and matches its fifth, and the test's expected message names that field
    // CD_PLACA.
    const QRegularExpression placa("^(211\\|[^|]*\\|[^|]*\\|[^|]*\\|)[^|]*\\|",
                                   QRegularExpression::MultilineOption);
    ASSERT_TRUE(mes.contains(placa));
    // The literal is split after \x1B because a hex escape goes on taking hex digits: written as
    // one string, "\x1B234" would not be ESC followed by "234". The fifth field becomes "ABC",
    // ESC, "234".
    mes.replace(placa, "\\1ABC\x1B"
                       "234|");
    const QString fonte = QDir(pasta.path()).filePath(kNome + ".txt");
    {
        QFile f(fonte);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // toLatin1 writes each character as one byte, so the control character reaches the file as
        // the single byte 0x1B.
        f.write(mes.toLatin1());
    }
    r = ExecutaCli({"gerar-midia", fonte, "--pasta", pasta.path(), "--sim"});
    EXPECT_EQ(r.saida, 1) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    // The message may come on either stream, so both are searched for the field and the byte's
    // code.
    EXPECT_TRUE((r.saidaPadrao + r.saidaErro)
                    .contains(" - campo CD_PLACA - caractere de controle 0x1B não permitido"))
        << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    // Neither media is created once the source is refused.
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("Arquivos_XML/" + kNome + ".xml")));
    EXPECT_FALSE(QFileInfo::exists(pasta.filePath("Arquivos_ZIB/" + kNome + ".zib")));
}

// The media list of a demo workspace: the header line and one line for the demo's media. Standard
// output is the table alone: a damaged media's message goes to standard error.
TEST(MidiaCli, MidiasListaAMidiaDaDemo) {
    QTemporaryDir pasta;
    ASSERT_EQ(ExecutaCli({"demo", "--pasta", pasta.path()}).saida, 0);
    {
        QFile f(pasta.filePath("nao-xml.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto nao e xml <");
    }
    // Compressing a text that is not XML into a ".zib" with a production-mode name gives the
    // workspace a media that cannot be read.
    brenvo::Comprimir(pasta.filePath("nao-xml.txt"),
                      pasta.filePath("Arquivos_ZIB/BRV_P_01_0000000000183_202112.zib"));
    const Resultado r = ExecutaCli({"midias", "--pasta", pasta.path()});
    // The unreadable media is reported only on standard error, and the command still exits 0.
    EXPECT_TRUE(r.saidaErro.contains("\nArquivo: BRV_P_01_0000000000183_202112.zib"))
        << r.saidaErro.toStdString();
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    const QStringList linhas = r.saidaPadrao.split('\n');
    // Two lines: the header and the demo's media. The damaged media gets no row.
    ASSERT_EQ(linhas.size(), 2) << r.saidaPadrao.toStdString();
    EXPECT_EQ(linhas[0], "NM_ARQUIVO\tCD_IE\tNM_DECLARANTE\tQT_OPERACOES\tDT_GERACAO_XML\tFL_TRANSMITIDO\t"
                         "DT_PROTOCOLO\tHR_PROTOCOLO\tNR_PROTOCOLO\tFL_ENVIAR");
    // The runner trims the output, and with it the empty protocol fields at the line's end.
    const QStringList campos = linhas[1].split('\t');
    // Of the header's ten columns, six remain after trimming. Field 3 is QT_OPERACOES (186 in the
    // demo month), and field 5 is FL_TRANSMITIDO, still "Não".
    ASSERT_EQ(campos.size(), 6) << linhas[1].toStdString();
    EXPECT_EQ(campos[0], kNome + ".zib");
    EXPECT_EQ(campos[1], "0000000000183");
    EXPECT_EQ(campos[3], "186");
    EXPECT_EQ(campos[5], "Não");

    // Filtering by an IE with no media leaves only the header line.
    const Resultado outra = ExecutaCli({"midias", "--pasta", pasta.path(), "--ie", "0000000000264"});
    EXPECT_EQ(outra.saidaPadrao, linhas[0]);
}

// The transmitter delivered the media's copy and nothing read the protocol back: generating the month
// again first puts that protocol into the media and the archive, then asks the substitution question.
TEST(MidiaCli, GerarDeNovoGuardaAntesOProtocoloDaCopia) {
    QTemporaryDir pasta;
    ASSERT_EQ(ExecutaCli({"demo", "--pasta", pasta.path()}).saida, 0);
    const QString xml = pasta.filePath("Arquivos_XML/" + kNome + ".xml");
    QProcess vex;
    // The program is started from the build directory on the media XML, and the test waits for it
    // to finish. Afterwards the media must carry a non-empty protocol number.
    vex.start(DIR_BIN "/VexQor.exe", {xml});
    ASSERT_TRUE(vex.waitForFinished());
    const QString numero = brenvo::LeProtocoloMidia(xml)->numero;
    ASSERT_FALSE(numero.isEmpty());

    const Resultado r = ExecutaCli({"gerar-midia", pasta.filePath("Arquivos_FonteDados/" + kNome + ".xml"),
                                    "--pasta", pasta.path(), "--sim"});
    EXPECT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    // The protocol must be reported as recovered before the question about a transmitted file is
    // asked. "pergunta > recuperado >= 0" also requires both texts to be found.
    const qsizetype recuperado = r.saidaPadrao.indexOf("Protocolos recuperados");
    const qsizetype pergunta = r.saidaPadrao.indexOf("Este arquivo já foi transmitido");
    EXPECT_TRUE(recuperado >= 0 && pergunta > recuperado) << r.saidaPadrao.toStdString();
    // The regenerated media no longer holds the protocol number.
    EXPECT_TRUE(brenvo::LeProtocoloMidia(xml)->numero.isEmpty());

    // The archive list has a header and one line. Its fifth field is the recovered number, and its
    // fourth is a path ending in the month's ".pdf".
    const Resultado arquivo = ExecutaCli({"arquivo", "--pasta", pasta.path()});
    const QStringList linhas = arquivo.saidaPadrao.split('\n');
    ASSERT_EQ(linhas.size(), 2) << arquivo.saidaPadrao.toStdString();
    EXPECT_EQ(linhas[1].split('\t').value(4), numero);
    EXPECT_TRUE(linhas[1].split('\t').value(3).endsWith(kNome + ".pdf")) << linhas[1].toStdString();
}
