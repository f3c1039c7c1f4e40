// The transmission archive found by declarant and period: the filter boxes, the grid's rows and what
// each button does with the selected media.

#include "ambiente_teste.h"
#include "arquivo_protocolos_exemplo.h"

#include "base/compressao.h"
#include "sistema/configuracao.h"
#include "transmission/abre_midia.h"
#include "viewer/arquivo_protocolos.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

class ArquivoProtocolos : public ::testing::Test {
protected:
    AmbienteTeste a;
    EstadoArquivoProtocolos e;

    void SetUp() override {
        CriaDiretorios(a.s());
        AnexaDeclarante(a.s(), QStringLiteral("LATICINIO SERRA"), QStringLiteral("11222333000181"),
                        kIeArquivoComNome, QStringLiteral("a@b.com"));
        ASSERT_NO_FATAL_FAILURE(LancaArquivoExemplo(a));
    }
    static QStringList Textos(const QList<OpcaoFiltroArquivo>& opcoes) {
        QStringList r;
        for (const OpcaoFiltroArquivo& o : opcoes)
            r << o.texto;
        return r;
    }
    QStringList Linhas() const {
        QStringList r;
        for (const LinhaArquivoProtocolo& l : e.linhas)
            r << QStringList{l.item.ie, l.nomeDeclarante, l.periodo, l.numero, l.midia, l.protocolo}.join(
                u'|');
        return r;
    }
    // Selects the row of a media by its IE and period.
    void Seleciona(const QString& ie, const QString& anoMes) {
        for (int i = 0; i < e.linhas.size(); ++i)
            if (e.linhas[i].item.ie == ie && e.linhas[i].item.periodo == anoMes) SelecionaLinhaArquivo(e, i);
        ASSERT_TRUE(e.Selecionada());
    }
};

const QString kMidia01 = QStringLiteral("BRV_P_01_0623079040081_202401.zib");
const QString kMidia02 = QStringLiteral("BRV_P_01_0623079040081_202402.zib");
const QString kMidiaSemPdf = QStringLiteral("BRV_P_01_0000000000183_202402.zib");

} // namespace

// The boxes list what the archive holds; a declarant keeps the period chosen when it has it; the grid
// shows the newest archived first, the register's name where there is one, the protocol number and
// whether the PDF is there.
TEST_F(ArquivoProtocolos, FiltraPorDeclaranteEPeriodo) {
    CarregaArquivoProtocolos(a.s(), e);
    EXPECT_FALSE(e.ArquivoVazio());
    EXPECT_EQ(Textos(e.declarantes),
              (QStringList{"Todos", "0000000000183", "0623079040081 - LATICINIO SERRA"}));
    EXPECT_EQ(e.indiceDeclarante, 0);
    EXPECT_EQ(Textos(e.periodos), (QStringList{"Todos", "01/2024", "02/2024"}));
    EXPECT_EQ(Linhas(),
              (QStringList{"0000000000183||02/2024||" + kMidiaSemPdf + "|Não",
                           "0623079040081|LATICINIO SERRA|02/2024|2024000222|" + kMidia02 + "|Sim",
                           "0623079040081|LATICINIO SERRA|01/2024|2024000111|" + kMidia01 + "|Sim"}));
    EXPECT_FALSE(e.AbrirMidiaHabilitado() || e.AbrirPdfHabilitado() || e.ReimprimirHabilitado());

    EscolheDeclaranteArquivo(e, 2);
    EXPECT_EQ(Textos(e.periodos), (QStringList{"Todos", "01/2024", "02/2024"}));
    EXPECT_EQ(e.linhas.size(), 2);
    EscolhePeriodoArquivo(e, 2);
    EXPECT_EQ(Linhas(), QStringList{"0623079040081|LATICINIO SERRA|02/2024|2024000222|" + kMidia02 + "|Sim"});
    SelecionaLinhaArquivo(e, 0);
    EXPECT_TRUE(e.AbrirMidiaHabilitado() && e.AbrirPdfHabilitado() && e.ReimprimirHabilitado());

    // The other declarant has February too: the period stays; its media has no PDF.
    EscolheDeclaranteArquivo(e, 1);
    EXPECT_EQ(Textos(e.periodos), (QStringList{"Todos", "02/2024"}));
    EXPECT_EQ(e.indicePeriodo, 1);
    EXPECT_EQ(Linhas(), QStringList{"0000000000183||02/2024||" + kMidiaSemPdf + "|Não"});
    EXPECT_EQ(e.linhaSelecionada, -1);
    SelecionaLinhaArquivo(e, 0);
    EXPECT_TRUE(e.AbrirMidiaHabilitado() && e.ReimprimirHabilitado());
    EXPECT_FALSE(e.AbrirPdfHabilitado());

    // January of the first; the other has no January: "Todos" again.
    EscolheDeclaranteArquivo(e, 2);
    EscolhePeriodoArquivo(e, 1);
    EscolheDeclaranteArquivo(e, 1);
    EXPECT_EQ(e.indicePeriodo, 0);
    EXPECT_EQ(e.linhas.size(), 1);
}

// The declarant of the main window comes preselected when the archive has it, whatever its IE's format;
// one the archive lacks leaves "Todos".
TEST_F(ArquivoProtocolos, PreselecionaODeclaranteDaJanela) {
    a.s().Declarante.Selecionado = true;
    a.s().Declarante.CD_IE = QStringLiteral("062.307.904.0081");
    CarregaArquivoProtocolos(a.s(), e);
    EXPECT_EQ(e.indiceDeclarante, 2);
    EXPECT_EQ(e.linhas.size(), 2);

    a.s().Declarante.CD_IE = QStringLiteral("0000000000191");
    CarregaArquivoProtocolos(a.s(), e);
    EXPECT_EQ(e.indiceDeclarante, 0);
    EXPECT_EQ(e.linhas.size(), 3);

    // Without a declarant accepted for work, the list's selected line.
    a.s().Declarante.Selecionado = false;
    a.s().tela.linhasDeclarantes = {QStringLiteral("0000000000183  1        01             OUTRO")};
    a.s().tela.indiceDeclarante = 0;
    CarregaArquivoProtocolos(a.s(), e);
    EXPECT_EQ(e.indiceDeclarante, 1);
}

// A substitution (a new media of the same name, with its own protocol) is kept beside the transmission it
// replaces; archiving a transmission again copies nothing and never rewrites its PDF.
TEST_F(ArquivoProtocolos, CadaTransmissaoGuardadaAParte) {
    int pdfs = 0;
    const QString segunda = ArquivaMidiaExemplo(a, kIeArquivoComNome, QStringLiteral("2024-02"),
                                                QStringLiteral("2024000222"), &pdfs);
    EXPECT_EQ(pdfs, 0);
    EXPECT_TRUE(segunda.endsWith("/2024-02/2024000222/" + kMidia02)) << segunda.toStdString();
    const QString substituta = ArquivaMidiaExemplo(a, kIeArquivoComNome, QStringLiteral("2024-02"),
                                                   QStringLiteral("2024000999"), &pdfs);
    EXPECT_EQ(pdfs, 1);
    EXPECT_TRUE(substituta.endsWith("/2024-02/2024000999/" + kMidia02)) << substituta.toStdString();

    CarregaArquivoProtocolos(a.s(), e);
    EscolheDeclaranteArquivo(e, 2);
    EXPECT_EQ(Linhas(),
              (QStringList{"0623079040081|LATICINIO SERRA|02/2024|2024000999|" + kMidia02 + "|Sim",
                           "0623079040081|LATICINIO SERRA|02/2024|2024000222|" + kMidia02 + "|Sim",
                           "0623079040081|LATICINIO SERRA|01/2024|2024000111|" + kMidia01 + "|Sim"}));
}

TEST(ArquivoProtocolosVazio, SemPastaNadaAListar) {
    AmbienteTeste a;
    EstadoArquivoProtocolos e;
    CarregaArquivoProtocolos(a.s(), e);
    EXPECT_TRUE(e.ArquivoVazio());
    EXPECT_EQ(e.declarantes.size(), 1);
    EXPECT_EQ(e.periodos.size(), 1);
    EXPECT_TRUE(e.linhas.isEmpty());
    EXPECT_FALSE(e.AbrirMidiaHabilitado());
}

TEST(ArquivoProtocolosPeriodo, ExibicaoMesAno) {
    const std::pair<const char*, const char*> casos[] = {{"2024-01", "01/2024"},
                                                         {"1999-12", "12/1999"},
                                                         {"2024-1", "2024-1"},
                                                         {"antigos", "antigos"},
                                                         {"", ""}};
    for (const auto& [pasta, exibido] : casos)
        EXPECT_EQ(RetornaPeriodoArquivoExibicao(QString::fromUtf8(pasta)), QString::fromUtf8(exibido))
            << pasta;
}

// "Abrir mídia" expands the archived media into the viewer's copy; "Abrir protocolo (PDF)" hands the PDF
// to the desktop as a file address; "Reimprimir protocolo" lays the page out again from the media.
TEST_F(ArquivoProtocolos, BotoesAbremAMidiaOPdfEReimprimem) {
    CarregaArquivoProtocolos(a.s(), e);
    ASSERT_NO_FATAL_FAILURE(Seleciona(kIeArquivoComNome, QStringLiteral("2024-02")));

    QString copia;
    AbreMidiaArquivada(a.s(), e, [&](const QString& c) { copia = c; });
    EXPECT_EQ(copia, RetornaArquivoVisualizacaoMidia(a.s()));
    EXPECT_EQ(
        a.Le(QStringLiteral("TempoImpress.xml")),
        MidiaArquivoExemplo(kIeArquivoComNome, QStringLiteral("2024-02"), QStringLiteral("2024000222")));

    AbrePdfArquivado(a.s(), e);
    EXPECT_EQ(a.ui.Textos(Evento::Endereco),
              QStringList{QUrl::fromLocalFile(e.Selecionada()->item.pdf).toString()});
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    // No program takes it: the message names the file.
    a.ui.abreEnderecos = false;
    AbrePdfArquivado(a.s(), e);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Nenhum programa abriu o protocolo em PDF.\n\nArquivo: " +
                                            e.Selecionada()->item.pdf});
    a.ui.Limpa();

    const ContextoProtocolo contexto{QStringLiteral("Brenvo"), QString(), a.agora};
    const std::optional<PaginaRelatorio> pagina = ReimprimeProtocoloArquivado(a.s(), e, contexto);
    ASSERT_TRUE(pagina);
    EXPECT_FALSE(pagina->linhas.isEmpty());
    EXPECT_TRUE(a.ui.Mensagens().isEmpty()) << a.ui.Mensagens().join('\n').toStdString();

    // The media without protocol is not printed outside the maker's network.
    ASSERT_NO_FATAL_FAILURE(Seleciona(kIeArquivoSemNome, QStringLiteral("2024-02")));
    EXPECT_FALSE(ReimprimeProtocoloArquivado(a.s(), e, contexto));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith(QStringLiteral("Arquivo não transmitido!")));
}

// Files gone or damaged since the window read the archive: told, nothing opened.
TEST_F(ArquivoProtocolos, ArquivosSumidosOuDanificados) {
    CarregaArquivoProtocolos(a.s(), e);
    ASSERT_NO_FATAL_FAILURE(Seleciona(kIeArquivoComNome, QStringLiteral("2024-01")));
    const QString zib = e.Selecionada()->item.zib;
    ASSERT_TRUE(QFile::remove(e.Selecionada()->item.pdf));
    AbrePdfArquivado(a.s(), e);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Arquivo não localizado!"});
    EXPECT_TRUE(a.ui.Textos(Evento::Endereco).isEmpty());

    a.ui.Limpa();
    {
        QFile f(zib);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("não é zlib");
    }
    bool aberto = false;
    AbreMidiaArquivada(a.s(), e, [&](const QString&) { aberto = true; });
    EXPECT_FALSE(aberto);
    EXPECT_EQ(a.ui.Mensagens(), QStringList{"Erro ao descompactar o arquivo!"});
    a.ui.Limpa();
    EXPECT_FALSE(ReimprimeProtocoloArquivado(a.s(), e, {}));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Arquivo de protocolos: " + QFileInfo(zib).fileName()));

    a.ui.Limpa();
    ASSERT_TRUE(QFile::remove(zib));
    AbreMidiaArquivada(a.s(), e, [&](const QString&) { aberto = true; });
    EXPECT_FALSE(ReimprimeProtocoloArquivado(a.s(), e, {}));
    EXPECT_FALSE(aberto);
    EXPECT_EQ(a.ui.Mensagens(), (QStringList{"Arquivo não localizado!", "Arquivo não localizado!"}));
}
