// A protocol the transmitter left only in a media's copy is put into the media and archived before the
// list shows it, and only when the copy is that same media; a hand-over that died is finished by the
// next list.

#include "ambiente_teste.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "media/envelope_midia.h"
#include "sistema/configuracao.h"
#include "transmission/lista_midias.h"
#include "transmission/protocolos_pendentes.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Base name shared by the compressed media in DirZIB and its XML copy in DirXML, so the two files
// differ only in folder and extension.
const QString kNome = QStringLiteral("BRV_P_01_0000000000183_202401");

// Builds a Latin-1 media document in which only the integrity checker and the protocol block vary;
// an empty numero gives the blank block (empty date, time and number), which the cases use for a
// media or copy with no protocol yet.
QByteArray Midia(const QString& verificador, const QString& numero, const QString& data = "05/03/2024") {
    // A filled block always carries the time 10:00:00, so a copy made with "77" leads to the
    // expected message text "protocolo 77 de <data> 10:00:00".
    const QString protocolo = numero.isEmpty()
                                  ? QStringLiteral("<protocolo><data/><hora/><numero/></protocolo>")
                                  : QStringLiteral("<protocolo><data>%1</data><hora>10:00:00</hora>"
                                                   "<numero>%2</numero></protocolo>")
                                        .arg(data, numero);
    // %1 takes the protocol block and %2 the checker; toLatin1 keeps the bytes in the encoding the
    // XML declaration names.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho>%1"
                          "<verificador_integridade>%2</verificador_integridade></cabecalho><dados>"
                          "<dadosDeclarante><ambiente>MODO PRODUCAO</ambiente><nm_declarante>LATICINIO"
                          "</nm_declarante><cd_cnpj>11222333000181</cd_cnpj><cd_ie>0000000000183</cd_ie>"
                          "</dadosDeclarante><parametrosGerais><quantidadeOperacoes>7</quantidadeOperacoes>"
                          "<dataGeracaoXml>01/02/2024 08:00:00</dataGeracaoXml></parametrosGerais></dados>"
                          "</arquivo>")
        .arg(protocolo, verificador)
        .toLatin1();
}

// Each test gets a fresh environment; the list fills t, and arquivadas records what the archiving
// hook receives in place of real archiving.
class ProtocolosPendentes : public ::testing::Test {
protected:
    AmbienteTeste amb;
    EstadoMidias midias;
    // Bound to the environment's data, which works only because amb is declared, and so built,
    // before this reference.
    Tabela& t = amb.s().dados->cdsArquivosTransmissiveis;
    QStringList arquivadas;

    void SetUp() override {
        CriaDiretorios(amb.s());
        // The hook only collects paths, so a test can check exactly which media were archived and
        // how many times.
        amb.s().arquivaProtocolos = [this](const QStringList& zibs) { arquivadas += zibs; };
    }
    QString Zib() { return QDir(amb.s().DirZIB).filePath(kNome + ".zib"); }
    QString Copia() { return QDir(amb.s().DirXML).filePath(kNome + ".xml"); }
    // The XML goes to a scratch file and is compressed onto the media's path, so the media's
    // modification time is the moment of this call.
    void CriaZib(const QByteArray& xml) {
        amb.Grava("fonte.xml", xml);
        Comprimir(amb.Caminho("fonte.xml"), Zib());
    }
    // The copy, dated `segundos` from the media's own time.
    void CriaCopia(const QByteArray& xml, int segundos) {
        // An ASSERT failing in this void helper only leaves the helper, which is why callers wrap
        // it in ASSERT_NO_FATAL_FAILURE.
        amb.Grava("Arquivos_XML/" + kNome + ".xml", xml);
        QFile f(Copia());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QFileInfo(Zib()).lastModified().addSecs(segundos),
                                  QFileDevice::FileModificationTime));
    }
    // Reads only the start of the media, up to kLimiteCabecalhoMidia, to parse its header; "?"
    // marks an unreadable header so it never equals an expected number such as "77" or an empty
    // one.
    QString NumeroNaMidia() {
        const std::optional<TCabecalhoMidia> c =
            LeCabecalhoMidia(DescomprimirInicio(Zib(), kLimiteCabecalhoMidia));
        return c ? c->protocolo.numero : QStringLiteral("?");
    }
};

TEST_F(ProtocolosPendentes, SoAMesmaMidiaSemProtocoloRecebeODaCopia) {
    const struct {
        const char* caso;
        QByteArray zib, copia;
        int segundos;
        bool recupera;
    } casos[] = {
        {"a mesma mídia", Midia("ABC", ""), Midia("ABC", "77"), 5, true},
        {"mídia sem verificador", Midia("", ""), Midia("abc", "77"), 5, true},
        {"cópia de outra mídia", Midia("ABC", ""), Midia("DEF", "77"), 5, false},
        // A workspace copied to another computer: the dates are new, the copy's older than the media's.
        {"cópia com data anterior à da mídia", Midia("ABC", ""), Midia("ABC", "77"), -5, true},
        {"mídia já com protocolo", Midia("ABC", "11"), Midia("ABC", "77"), 5, false},
        {"cópia sem protocolo", Midia("ABC", ""), Midia("ABC", ""), 5, false},
    };
    // The cases share one fixture, so each iteration clears the change counter, the archived list
    // and the shown messages, and rewrites the media over the previous case's file.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        t.ZeraContadorAlteracoes();
        arquivadas.clear();
        amb.ui.Limpa();
        CriaZib(c.zib);
        // Kept so the cases that must not recover can show the media unchanged: blank for most of
        // them, "11" for the media that already had a protocol.
        const QString antes = NumeroNaMidia();
        ASSERT_NO_FATAL_FAILURE(CriaCopia(c.copia, c.segundos));

        // A list is decompressing the media followed by showing all rows; the recovery must be
        // visible by the time the row is read.
        DescompactaArquivosZib(amb.s(), midias);
        ExibirTodos(amb.s());
        // Positions the table on the media's row, so the following Texto call reads that row's
        // protocol number.
        ASSERT_TRUE(t.Localiza(QStringLiteral("NM_ARQUIVO"), {kNome + ".zib"}));
        if (c.recupera) {
            EXPECT_EQ(NumeroNaMidia(), QStringLiteral("77"));
            EXPECT_EQ(t.Texto("NR_PROTOCOLO"), QStringLiteral("77"));
            // Archived exactly once, under the media's path, not the copy's.
            EXPECT_EQ(arquivadas, QStringList{Zib()});
            ASSERT_EQ(amb.ui.Mensagens().size(), 1);
            EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith("Protocolos recuperados"));
            EXPECT_TRUE(amb.ui.Mensagens()[0].contains(kNome + ".zib: protocolo 77 de 05/03/2024 10:00:00"))
                << amb.ui.Mensagens()[0].toStdString();
        } else {
            // Without recovery the media keeps its earlier number, nothing is archived and no
            // message is shown.
            EXPECT_EQ(NumeroNaMidia(), antes);
            EXPECT_TRUE(arquivadas.isEmpty());
            EXPECT_TRUE(amb.ui.Mensagens().isEmpty()) << amb.ui.Mensagens().join('\n').toStdString();
        }
    }
}

// A record left by a hand-over whose program and transmitter are gone is finished by the next list;
// one whose transmitter still runs stays, and its copy is left to it.
TEST_F(ProtocolosPendentes, EntregaInterrompidaConcluidaNaProximaLista) {
    // Same checker and a filled copy: an ordinary list would recover "88", so only the hand-over
    // record can hold it back in the first pass.
    CriaZib(Midia("ABC", ""));
    ASSERT_NO_FATAL_FAILURE(CriaCopia(Midia("ABC", "88"), 5));

    // A transmitter still at work: a program of that name, alive.
    QTemporaryDir pasta;
    // A copy of the sleep program under the transmitter's file name gives a live process of that
    // name for 30 seconds.
    const QString transmissor = pasta.filePath("VexQor.exe");
    ASSERT_TRUE(QFile::copy("/bin/sleep", transmissor));
    QProcess vivo;
    vivo.start(transmissor, {"30"});
    ASSERT_TRUE(vivo.waitForStarted());
    // The record names the copy by file name and holds the live process id.
    RegistroEntrega r{QDateTime(QDate(2024, 3, 15), QTime(9, 0)), 1, vivo.processId(), {kNome + ".xml"}};
    GravaRegistroEntrega(amb.s(), r);
    DescompactaArquivosZib(amb.s(), midias);
    // First pass: the record stays, the media keeps its blank number and no message is shown.
    EXPECT_TRUE(LeRegistroEntrega(amb.s()));
    EXPECT_EQ(NumeroNaMidia(), QString());
    EXPECT_TRUE(amb.ui.Mensagens().isEmpty()) << amb.ui.Mensagens().join('\n').toStdString();
    // Waiting for the kill to finish makes sure the process is gone before the second pass.
    vivo.kill();
    vivo.waitForFinished();

    t.ZeraContadorAlteracoes();
    DescompactaArquivosZib(amb.s(), midias);
    // Second pass: the record is removed, the media gets "88" and is archived, and the one message
    // puts the interrupted-transmission notice before the list of recovered protocols.
    EXPECT_FALSE(LeRegistroEntrega(amb.s()));
    EXPECT_EQ(NumeroNaMidia(), QStringLiteral("88"));
    EXPECT_EQ(arquivadas, QStringList{Zib()});
    ASSERT_EQ(amb.ui.Mensagens().size(), 1);
    EXPECT_TRUE(amb.ui.Mensagens()[0].startsWith(
        "A transmissão iniciada em 15/03/2024 09:00:00 foi interrompida antes de o Brenvo ler os seus "
        "resultados; eles foram lidos agora.\n\nProtocolos recuperados"))
        << amb.ui.Mensagens()[0].toStdString();
}

} // namespace
