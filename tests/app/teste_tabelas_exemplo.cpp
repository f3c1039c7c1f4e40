// "Gerar Tabelas-Exemplo": the three example files of an imported month, and each of them read back by
// its own reader into the very same tables.

#include "ambiente_teste.h"
#include "dialogo_fonte_teste.h"
#include "gerador_mes.h"

#include "app/tabelas_exemplo.h"
#include "declarants/declarantes.h"
#include "import/despachante.h"
#include "import/leitor_txt.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"
#include "layout/carga_leiautes.h"
#include "media/dump_tabelas.h"
#include "sistema/configuracao.h"
#include "util/codificacao.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Name under which the generated month is written into Arquivos_FonteDados before the fixture
// imports it.
const QString kNomeFonte = "BRV_H_01_0000000000183_202201.xml";

// A generated month imported through the import button's road.
struct MesImportado {
    // s binds to the system owned by a, which works only because a is declared before s and so is
    // constructed first; reordering the members would hand s a reference from an unbuilt
    // environment.
    MesImportado() : s(a.s()) {
        CriaDiretorios(s);
        a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nTipo=1\r\nAno=0\r\nMes=0\r\n");
        o.produtores = 5;
        o.recebimentos = 4;
        // The declarant from the generation options is registered and the declarant list built
        // before the source file is imported.
        AnexaDeclarante(s, o.nome, o.cnpj, o.ie, o.email);
        PreparaListaDeclarantes(s);
        a.Grava("Arquivos_FonteDados/" + kNomeFonte, gerador::GeraMesXml(o));
        // The import's question is answered yes. Afterwards the log is cleared, so each test sees
        // only the messages and questions it causes itself.
        a.ui.respostas = {true};
        const DesfechoImportacao d = ImportaArquivoFonte(s, DialogoFonteTeste(s));
        // EXPECT rather than ASSERT, because a constructor cannot return early; on failure it
        // prints every message the import showed.
        EXPECT_EQ(d, DesfechoImportacao::Importada) << a.ui.Mensagens().join("\n").toStdString();
        a.ui.Limpa();
    }

    // A missing or unreadable file yields an empty array rather than an error, which is why
    // callers check the load copy with isEmpty.
    QByteArray Le(const QString& caminho) const {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The month's tables as the load copy writes them.
    QByteArray Copia(const QString& nome) {
        const QString c = a.Caminho(nome);
        // Rewrites the current tables in the load copy's XML form, so comparing the bytes with the
        // original copy shows whether a reader restored identical tables.
        GravarTabelasParaXml(s, c);
        return Le(c);
    }
    QString MensagemSalvos() const { return MensagemExemplosSalvos(s.DirArquivosSalvos); }

    AmbienteTeste a;
    Sistema& s;
    gerador::OpcoesMes o;
};

// Every row of a table, in its order, as display-independent texts.
QStringList Linhas(Tabela& t) {
    QStringList linhas;
    // Walks from the first row to Eof, so the table's cursor is left past the last row. Values are
    // joined with "|" in field order.
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        QStringList valores;
        for (int c = 0; c < t.QuantidadeCampos(); ++c)
            valores << t.Texto(c);
        linhas << valores.join('|');
    }
    return linhas;
}

} // namespace

TEST(TabelasExemplo, RespostaNaoNadaGrava) {
    MesImportado m;
    m.a.ui.respostas = {false};
    // A "no" answer must leave no trace: exactly one question under the example title, no message,
    // and an empty example folder.
    EXPECT_EQ(GeraTabelasExemplo(m.s), DesfechoExemplos::Declinado);
    EXPECT_EQ(m.a.ui.Perguntas(), QStringList{PerguntaGravacaoExemplos()});
    EXPECT_EQ(m.a.ui.eventos.front().titulo, kTituloGravacaoExemplos);
    EXPECT_TRUE(m.a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(QDir(m.s.DirExemplos).isEmpty());
}

TEST(TabelasExemplo, CadaExemploReimportadoPeloSeuLeitorDaAsMesmasTabelas) {
    MesImportado m;
    Sistema& s = m.s;
    const TParametros& p = s.Parametros;
    const QByteArray carga = m.Le(p.TabelasCarga_xml);
    ASSERT_FALSE(carga.isEmpty());
    ModuloDados& d = *s.dados;
    const QStringList produtores = Linhas(d.cdsProdutores), recebimentos = Linhas(d.cdsDados),
                      notas = Linhas(d.cdsNotasFiscais);
    // 20 rows are the fixture's 5 producers times 4 receipts. The snapshots above are what every
    // reader must reproduce.
    ASSERT_EQ(recebimentos.size(), 20);

    m.a.ui.respostas = {true};
    ASSERT_EQ(GeraTabelasExemplo(s), DesfechoExemplos::Gravados);
    EXPECT_EQ(m.a.ui.Mensagens(), QStringList{m.MensagemSalvos()});
    EXPECT_TRUE(m.MensagemSalvos().endsWith("../Arquivos_Salvos"));
    EXPECT_TRUE(p.TabelasCargaExemplo_xml.startsWith(s.DirExemplos));

    // The XML example is the load copy itself.
    EXPECT_EQ(m.Le(p.TabelasCargaExemplo_xml), carga);

    s.slErros.clear();
    // Each reader loads into the same tables the import filled, and each result is then rewritten
    // with Copia and compared byte for byte with the load copy.
    ASSERT_TRUE(ImportaTabelasDoXml(s, p.TabelasCargaExemplo_xml)) << s.slErros.join("\n").toStdString();
    EXPECT_EQ(m.Copia("xml.xml"), carga);

    s.slErros.clear();
    ASSERT_TRUE(ImportaTabelasDoXLS(s, p.TabelasCargaExemplo_xlsx)) << s.slErros.join("\n").toStdString();
    EXPECT_EQ(m.Copia("xlsx.xml"), carga);

    // The text reader refuses the instruction block ("{" .. "}"): the example without it.
    const QStringList linhas = DeWindows1252(m.Le(p.TabelasCargaExemplo_txt)).split("\r\n");
    // indexOf gives -1 when a brace line is absent, so the assertion demands both braces with "}"
    // after "{".
    const qsizetype abre = linhas.indexOf("{"), fecha = linhas.indexOf("}");
    ASSERT_TRUE(abre >= 0 && fecha > abre) << linhas.mid(0, 5).join("\n").toStdString();
    QStringList semBloco = linhas.mid(0, abre) + linhas.mid(fecha + 1);
    m.a.Grava("sem_bloco.txt", ParaWindows1252(semBloco.join("\r\n")));
    s.slErros.clear();
    ImportaTabelasDoTxt(s, m.a.Caminho("sem_bloco.txt"));
    // The text reader is checked row by row against the snapshots rather than through an XML copy.
    EXPECT_FALSE(ImportacaoFalhou(s)) << s.slErros.join("\n").toStdString();
    EXPECT_EQ(Linhas(d.cdsProdutores), produtores);
    EXPECT_EQ(Linhas(d.cdsDados), recebimentos);
    EXPECT_EQ(Linhas(d.cdsNotasFiscais), notas);
}

TEST(TabelasExemplo, SemNotasGravaXmlEPlanilhaSemTexto) {
    MesImportado m;
    Sistema& s = m.s;
    // With no invoices, a warning comes first and the text example is skipped, while the XML and
    // spreadsheet examples are still written.
    s.dados->cdsNotasFiscais.Esvazia();
    m.a.ui.respostas = {true};
    EXPECT_EQ(GeraTabelasExemplo(s), DesfechoExemplos::Gravados);
    const QStringList msgs = m.a.ui.Mensagens();
    ASSERT_EQ(msgs.size(), 2);
    EXPECT_TRUE(msgs[0].contains("Arquivo de dados de notas fiscais vazio!")) << msgs[0].toStdString();
    EXPECT_EQ(msgs[1], m.MensagemSalvos());
    const TParametros& p = s.Parametros;
    EXPECT_TRUE(QFileInfo::exists(p.TabelasCargaExemplo_xml));
    EXPECT_FALSE(QFileInfo::exists(p.TabelasCargaExemplo_txt));
    EXPECT_TRUE(QFileInfo::exists(p.TabelasCargaExemplo_xlsx));
}

TEST(TabelasExemplo, FalhaParaNaPrimeiraGravacaoRecusada) {
    MesImportado m;
    Sistema& s = m.s;
    // A folder where the example XML should go: nothing can be written there.
    ASSERT_TRUE(QDir().mkpath(s.Parametros.TabelasCargaExemplo_xml));
    m.a.ui.respostas = {true};
    EXPECT_EQ(GeraTabelasExemplo(s), DesfechoExemplos::Falhou);
    EXPECT_EQ(m.a.ui.Mensagens(), QStringList{kMsgErroExemplos});
    EXPECT_FALSE(QFileInfo::exists(s.Parametros.TabelasCargaExemplo_txt));
    EXPECT_FALSE(QFileInfo::exists(s.Parametros.TabelasCargaExemplo_xlsx));
}

TEST(TabelasExemplo, FinalDaPasta) {
    const struct {
        QString pasta, final;
    } casos[] = {
        {"/home/ana/brenvo/Arquivos_Salvos", "/Arquivos_Salvos"},
        {"C:\\QOR\\Brenvo\\Arquivos_Salvos", "\\Arquivos_Salvos"},
        {"/a/" + QString(40, 'x'), "/" + QString(29, 'x')},
        {QString(40, 'y'), QString(30, 'y')}, // no separator: the first 30 characters
        {"", ""},
    };
    // RetornaFinalPasta keeps at most 30 characters from the last separator on: "/a/" plus 40 x
    // gives "/" plus 29 x. Without a separator it keeps the first 30, and empty input gives empty
    // output.
    for (const auto& c : casos)
        EXPECT_EQ(RetornaFinalPasta(c.pasta), c.final) << c.pasta.toStdString();
    // The message puts ".." before the folder's ending and keeps the path's own separator style.
    EXPECT_EQ(MensagemExemplosSalvos("C:\\QOR\\Arquivos_Salvos"),
              "Tabelas de \"Exemplo\" salvas como sucesso em ..\\Arquivos_Salvos");
}
