/*
 * Exercises the step that wraps a generated data part into the final transmission media. MesTeste
 * builds a month of producers, receipts and invoices, GeraDados writes the data part to ArqDados,
 * and GravaCabecalhoArquivoXML adds the header, the integrity digest and the compressed .zib copy.
 * The tests pin the exact bytes and encoding of the result and recompute the digest the way a
 * receiver would. They also cover the question asked before replacing a media whose header already
 * holds a protocol, reading that protocol alone, and failures that must leave the previous .xml
 * and .zib untouched.
 */
#include "mes_teste.h"
#include "referencia_xml.h"

#include "base/compressao.h"
#include "media/envelope_midia.h"
#include "media/escritor_midia.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Two producer identifiers that differ only in the last digit, so kIeA sorts before kIeB.
const QString kIeA = QStringLiteral("0012345678901");
const QString kIeB = QStringLiteral("0012345678902");

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    // An unreadable or absent file yields an empty array, so a missing media compares equal to
    // QByteArray() instead of raising an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void GravaArquivo(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    // A failed ASSERT here returns only from this helper; the calling test keeps running and its
    // later comparisons report the damage.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString Sha1(const QByteArray& b) {
    // Upper-case hexadecimal, 40 characters for the 20-byte digest, which is the form the media
    // carries in verificador_integridade.
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha1).toHex().toUpper());
}

// Gives each of two producers two receipts on the same day and one invoice; the names need XML
// escaping and non-ASCII handling, and the lower-case plate with a hyphen shows the writer's
// normalization.
void MesSimples(MesTeste& m) {
    m.Produtor(kIeA, QStringLiteral("12345678909"), QStringLiteral("JOSÉ D'ÁVILA"));
    m.Produtor(kIeB, QStringLiteral("98765432100"), QStringLiteral("MARIA <FILHA> & CIA"));
    for (const QString& ie : {kIeA, kIeB}) {
        m.Recebimento(ie, QDate(2024, 2, 5), 100.5, QStringLiteral("abc-1d23"));
        m.Recebimento(ie, QDate(2024, 2, 5), 80, QStringLiteral("ABC1234"));
        m.Nota(ie, QDate(2024, 2, 29), QStringLiteral("A&B"));
    }
}

// Writes the data part and the media; answers GravaCabecalhoArquivoXML's result.
bool GeraMidia(MesTeste& m, bool exibMsg = false, QString* sha1 = nullptr) {
    bool ok = false;
    // EXPECT rather than ASSERT, so the wrap step still runs and returns its own result even when
    // the data part reported problems.
    m.GeraDados(&ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(m.s.slErros, QStringList());
    // The data part is read back from ArqDados; when sha1 is given, it receives the digest that
    // goes into the header.
    return GravaCabecalhoArquivoXML(m.s, m.s.Parametros.Arquivo_Xml, m.ArqDados(), exibMsg, sha1);
}

QStringList ArquivosEm(const QString& pasta) {
    // Hidden files are included, so a leftover temporary file in the folder would make the list
    // differ.
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(EnvelopeMidia, MidiaComCabecalhoDigestoEZib) {
    // With this domain and the default mode, the ambiente line comes out as the homologation text
    // checked below.
    VariavelAmbiente dominio("USERDOMAIN", "LATICINIO");
    MesTeste m;
    MesSimples(m);
    QString sha;
    ASSERT_TRUE(GeraMidia(m, false, &sha));
    const QString xml = m.s.Parametros.Arquivo_Xml;
    const QByteArray midia = LeArquivo(xml);
    ASSERT_EQ(sha.size(), 40);
    EXPECT_EQ(sha, sha.toUpper());

    // Only the prolog is followed by CRLF; the rest of the media up to the data has no line
    // breaks, empty elements are self-closed, and the digest is the last child of cabecalho. Text
    // is in the single-byte encoding the prolog declares, not UTF-8.
    const QByteArray inicio =
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho><tipo_identificador>IE"
        "</tipo_identificador><identificador>0623079040081</identificador><tipo_arquivo>30</tipo_arquivo>"
        "<versao_programa_gerador>01.00.00</versao_programa_gerador><periodo_referencia><data_inicial>01/02/"
        "2024"
        "</data_inicial><data_final>29/02/2024</data_final></periodo_referencia><substituicao>"
        "<indicativo_substituicao>S</indicativo_substituicao><protocolo_substituicao>S</"
        "protocolo_substituicao>"
        "</substituicao><protocolo><data/><hora/><numero/></protocolo><complemento/"
        "><verificador_integridade>" +
        sha.toLatin1() +
        "</verificador_integridade></cabecalho><dados><dadosDeclarante><ambiente>HOMOLOGACAO - SEM VALOR "
        "LEGAL"
        "</ambiente><id>0001</id><nm_declarante>Latic\xednios Ouro &amp; Prata Ltda</nm_declarante>";
    EXPECT_EQ(midia.left(inicio.size()), inicio);
    // Producer names arrive escaped in the file: less-than, greater-than and ampersand as
    // entities, while the apostrophe is left as is.
    EXPECT_TRUE(midia.contains("<nm_produtor>MARIA &lt;FILHA&gt; &amp; CIA</nm_produtor>"));
    EXPECT_TRUE(midia.contains("<nm_produtor>JOS\xc9 D'\xc1VILA</nm_produtor>"));
    // The plate given in lower case with a hyphen comes out in upper case without it, and 100.5
    // litres as 100,50, with a comma and two decimals.
    EXPECT_TRUE(midia.contains("<d05><dt_recebimento>05/02/2024</dt_recebimento><qt_litros>100,50</qt_litros>"
                               "<cd_placa>ABC1D23</cd_placa></d05><d05>"));
    // The file ends with the closing tags of the last producer and a single CRLF.
    EXPECT_TRUE(midia.endsWith("</movimentacaoDiaria></produtor></mapaRecebimentos></dados></arquivo>\r\n"));

    // The digest is that of the document loaded and saved before the digest element was added.
    QByteArray passo3;
    // Rebuilds the document as it stood before the digest: one element per line ending in CRLF,
    // empty elements as open and close pairs, and the data part inserted verbatim inside dados.
    // SerializaPeloDom then brings it to the fixed form, whose SHA-1 must equal the header's
    // digest.
    for (const char* linha : {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
                              "<arquivo>",
                              "<cabecalho>",
                              "<tipo_identificador>IE</tipo_identificador>",
                              "<identificador>0623079040081</identificador>",
                              "<tipo_arquivo>30</tipo_arquivo>",
                              "<versao_programa_gerador>01.00.00</versao_programa_gerador>",
                              "<periodo_referencia>",
                              "<data_inicial>01/02/2024</data_inicial>",
                              "<data_final>29/02/2024</data_final>",
                              "</periodo_referencia>",
                              "<substituicao>",
                              "<indicativo_substituicao>S</indicativo_substituicao>",
                              "<protocolo_substituicao>S</protocolo_substituicao>",
                              "</substituicao>",
                              "<protocolo>",
                              "<data></data>",
                              "<hora></hora>",
                              "<numero></numero>",
                              "</protocolo>",
                              "<complemento></complemento>",
                              "</cabecalho>"})
        passo3 += QByteArray(linha) + "\r\n";
    passo3 += "<dados>" + LeArquivo(m.ArqDados()) + "</dados>\r\n</arquivo>\r\n";
    EXPECT_EQ(Sha1(SerializaPeloDom(passo3)), sha);

    // A receiver checks it the same way: element out, document saved, digest again.
    pugi::xml_document doc;
    // CarregaDom parses the finished media; the digest must be the last child of cabecalho, and
    // removing it and serializing again must reproduce the bytes that were hashed.
    CarregaDom(doc, midia);
    pugi::xml_node cabecalho = doc.child("arquivo").child("cabecalho");
    EXPECT_EQ(QString::fromLatin1(cabecalho.last_child().name()), "verificador_integridade");
    cabecalho.remove_child("verificador_integridade");
    EXPECT_EQ(Sha1(SerializaDom(doc)), sha);
    // The final file is itself in the fixed form.
    EXPECT_EQ(SerializaPeloDom(midia), midia);

    // The .zib expands to the media byte for byte; nothing else is left behind.
    const QString zib = m.s.DirZIB + "/BRV_H_01_0623079040081_202402.zib";
    EXPECT_EQ(RetornaCaminhoZib(m.s, xml), zib);
    Descomprimir(zib, m.a.Caminho("expandido.xml"));
    EXPECT_EQ(m.a.Le("expandido.xml"), midia);
    // Exactly one file sits in each folder, so no temporary copies remain after a successful run.
    EXPECT_EQ(ArquivosEm(m.s.DirXML), QStringList{"BRV_H_01_0623079040081_202402.xml"});
    EXPECT_EQ(ArquivosEm(m.s.DirZIB), QStringList{"BRV_H_01_0623079040081_202402.zib"});
}

TEST(EnvelopeMidia, SubstituicaoDeMidiaTransmitida) {
    MesTeste m;
    MesSimples(m);
    ASSERT_TRUE(GeraMidia(m));
    const QString xml = m.s.Parametros.Arquivo_Xml;
    const QString zib = RetornaCaminhoZib(m.s, xml);
    // The transmitter wrote its protocol into the file.
    QByteArray transmitida = LeArquivo(xml);
    // Filling the empty protocol elements is what marks the media as transmitted; Comprimir then
    // makes the .zib match that state.
    transmitida.replace(
        "<protocolo><data/><hora/><numero/></protocolo>",
        "<protocolo><data>10/03/2024</data><hora>14:30:05</hora><numero>2024000123</numero></protocolo>");
    GravaArquivo(xml, transmitida);
    Comprimir(xml, zib);
    const QByteArray zibTransmitida = LeArquivo(zib);
    const QString pergunta = "Este arquivo já foi transmitido em\n\nData: 10/03/2024\nHora: 14:30:05 horas\n"
                             "Protocolo 2024000123\n\nDeseja prosseguir como substituição?";

    // The scripted answer No makes the generation return false after the question, with neither
    // file rewritten.
    m.a.ui.respostas = {false};
    EXPECT_FALSE(GeraMidia(m, true));
    ASSERT_EQ(m.a.ui.eventos.back().tipo, Evento::Pergunta);
    EXPECT_EQ(m.a.ui.eventos.back().titulo, "Retransmissão para substituição do arquivo");
    EXPECT_EQ(m.a.ui.eventos.back().texto, pergunta);
    EXPECT_EQ(LeArquivo(xml), transmitida);
    EXPECT_EQ(LeArquivo(zib), zibTransmitida);

    m.a.ui.Limpa();
    // Answering Yes regenerates the media with an empty protocol and recompresses the .zib so that
    // it expands to the new .xml.
    m.a.ui.respostas = {true};
    EXPECT_TRUE(GeraMidia(m));
    EXPECT_EQ(m.a.ui.Perguntas(), QStringList{pergunta});
    EXPECT_TRUE(LeArquivo(xml).contains("<protocolo><data/><hora/><numero/></protocolo>"));
    Descomprimir(zib, m.a.Caminho("expandido.xml"));
    EXPECT_EQ(m.a.Le("expandido.xml"), LeArquivo(xml));

    // Never transmitted, or not a media at all: overwritten without a question.
    for (const QByteArray& anterior : {LeArquivo(xml), QByteArray("isto não é XML"), QByteArray()}) {
        // The first entry was read when the list was built, so it is the media just regenerated
        // with an empty protocol, not the transmitted one.
        GravaArquivo(xml, anterior);
        m.a.ui.Limpa();
        EXPECT_TRUE(GeraMidia(m));
        EXPECT_EQ(m.a.ui.Perguntas(), QStringList());
        EXPECT_TRUE(
            LeArquivo(xml).startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo>"));
    }
}

TEST(EnvelopeMidia, ProtocoloLidoSoDoCabecalho) {
    MesTeste m;
    const QString arq = m.a.Caminho("m.xml");
    // A header followed by anything: only the header is read.
    GravaArquivo(
        arq,
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<arquivo><cabecalho><protocolo><data>01/04/2024"
        "</data><hora>08:00:00</hora><numero> 77 </numero></protocolo></cabecalho><dados><x>");
    // LeProtocoloMidia stops after the header, so the unterminated dados that follows does no
    // harm, and the spaces around the number are trimmed.
    const auto p = LeProtocoloMidia(arq);
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->data, "01/04/2024");
    EXPECT_EQ(p->hora, "08:00:00");
    EXPECT_EQ(p->numero, "77");
    // An unclosed numero makes the header itself malformed and gives no protocol, and so does a
    // file that does not exist.
    GravaArquivo(arq, "<arquivo><cabecalho><protocolo><numero>1</protocolo></cabecalho>");
    EXPECT_FALSE(LeProtocoloMidia(arq).has_value());
    EXPECT_FALSE(LeProtocoloMidia(m.a.Caminho("nao-existe.xml")).has_value());
}

TEST(EnvelopeMidia, SemMovimentoComTabelasVazias) {
    MesTeste m;
    // Each identifier is 00 followed by the index zero-padded to 11 digits, 13 characters like
    // kIeA; no receipts or invoices are added.
    for (int i = 0; i < 1200; ++i)
        m.Produtor(QStringLiteral("00%1").arg(i, 11, 10, QLatin1Char('0')), QStringLiteral("12345678909"),
                   QStringLiteral("Produtor %1").arg(i));
    // The answer "Yes" to generating without receipts and invoices.
    m.s.cbPermitirSemMovimento = true;
    m.s.GerarMidiaSemMovimento = true;
    QString sha;
    // exibMsg true makes the closing summary message appear, which is checked below.
    ASSERT_TRUE(GeraMidia(m, true, &sha));
    const QByteArray midia = LeArquivo(m.s.Parametros.Arquivo_Xml);
    EXPECT_TRUE(midia.contains("<complemento/><verificador_integridade>" + sha.toLatin1() +
                               "</verificador_integridade></cabecalho>"));
    // There is one situation line per producer, 1200 in all, with its text in the media's
    // single-byte encoding.
    EXPECT_EQ(midia.count("<ds_situacao>N\xc3O INFORMADO/SEM MOVIMENTO</ds_situacao>"), 1200);
    EXPECT_EQ(m.a.ui.UltimoStatus(), "Concluído!");
    // The producer count is shown with a dot as thousands separator, 1.200, and the path with
    // native separators.
    EXPECT_EQ(m.a.ui.Mensagens(),
              QStringList{
                  "Mídia de transmissão gerada como " + QDir::toNativeSeparators(m.s.Parametros.Arquivo_Xml) +
                  "\n\n*** < SEM MOVIMENTAÇÃO GERAL ou PARCIAL > ***\n\nRegistros de produtores: 1.200\n"
                  "Registros de movimentações de entrega: 0\nRegistros de Notas Fiscais Globais: 0\n\n"
                  "Esse arquivo encontra-se disponível para visualização/impressão/transmissão através da "
                  "guia <Mídias geradas/transmitidas> deste formulário"});
}

TEST(EnvelopeMidia, FalhasNaoDeixamMidiaPelaMetade) {
    MesTeste m;
    MesSimples(m);
    ASSERT_TRUE(GeraMidia(m));
    const QString xml = m.s.Parametros.Arquivo_Xml;
    const QString zib = RetornaCaminhoZib(m.s, xml);
    const QByteArray xmlAntes = LeArquivo(xml), zibAntes = LeArquivo(zib);

    // Runs the wrap step with messages on and expects an ErroMidia whose reason contains trecho.
    // It then checks that the previous .xml and .zib survive byte for byte, that no extra file
    // appears in DirXML and that no message was shown.
    const auto confere = [&](const char* caso, const QString& arqDados, const QString& trecho) {
        try {
            GravaCabecalhoArquivoXML(m.s, xml, arqDados, true);
            ADD_FAILURE() << caso << ": sem erro";
        } catch (const ErroMidia& e) {
            EXPECT_TRUE(e.motivo().contains(trecho)) << caso << ": " << e.motivo().toStdString();
        }
        EXPECT_EQ(LeArquivo(xml), xmlAntes) << caso;
        EXPECT_EQ(LeArquivo(zib), zibAntes) << caso;
        EXPECT_EQ(ArquivosEm(m.s.DirXML), QStringList{QFileInfo(xml).fileName()}) << caso;
        EXPECT_EQ(m.a.ui.Mensagens(), QStringList()) << caso;
    };
    // A value with a bare "<" (as an unescaped writer would leave it) breaks the document.
    m.a.Grava("quebrado.txt",
              "    <dadosDeclarante>\r\n<nm_declarante>A < B</nm_declarante>\r\n</dadosDeclarante>\r\n");
    confere("dados malformados", m.a.Caminho("quebrado.txt"), "não formam um XML válido");
    // A data file that does not exist is reported by its path.
    confere("dados ausentes", m.a.Caminho("nao-existe.txt"), "nao-existe.txt");

    // The .zib cannot be written: the XML stays as it was too.
    QFile::remove(zib);
    // A directory in place of the .zib makes that write fail; the reason names the path with
    // native separators, and the .xml is not replaced either.
    QDir().mkpath(zib);
    try {
        GravaCabecalhoArquivoXML(m.s, xml, m.ArqDados(), false);
        ADD_FAILURE() << "pasta no lugar do .zib: sem erro";
    } catch (const ErroMidia& e) {
        EXPECT_TRUE(e.motivo().contains(QDir::toNativeSeparators(zib))) << e.motivo().toStdString();
    }
    EXPECT_EQ(LeArquivo(xml), xmlAntes);
    EXPECT_EQ(ArquivosEm(m.s.DirXML), QStringList{QFileInfo(xml).fileName()});
}
