/*
 * Covers three error-list routines: writing the error lines to TempoErros.txt, the cross-table
 * consistency pass, and the field-definition appendix. The consistency pass adds lines for receipt
 * IEs that are missing from the producer or invoice tables. Each test builds its own AmbienteTeste
 * and fills the Sistema's dados tables, slIeDados or slErros. It then calls the routine and
 * compares s.slErros, the written bytes or the last status shown. The consistency test runs one
 * input set through all three TextosConsistencia, so only the message tails, the trimming of IEs
 * and the status text differ between readers.
 */
#include "ambiente_teste.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "validation/lista_erros.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <ostream>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Anexa opens a new row, DefineTexto fills only CD_PRODUTOR_IE and Grava saves it, so each call
// adds one row to t.
void AnexaIe(Tabela& t, const QString& ie) {
    t.Anexa();
    t.DefineTexto("CD_PRODUTOR_IE", ie);
    t.Grava();
}

// These are the 182 hyphens and the explanation that ConsisteIntegridadeEntreTabelas appends after
// its missing-IE lines. The last case shows they are left out when no line is reported.
const QString kSeparador(182, '-');
const QString kExplicacao = QStringLiteral(
    "Esta consistência se baseou nos registros de declaração de recebimentos em relação à existência dos "
    "respectivos registros de Produtores e de Notas Fiscais esperados em contrapartida.");

} // namespace

// Writing must replace the old content rather than append to it, store each character as one
// Windows-1252 byte and end every line, the empty one included, with CR LF.
TEST(ListaErros, GravaTempoErrosEmWindows1252SubstituindoOArquivo) {
    AmbienteTeste a;
    // The old file is 5000 bytes, longer than the new content, so any leftover tail would show in
    // the comparison.
    a.Grava("TempoErros.txt", QByteArray(5000, 'x'));
    a.s().slErros = QStringList{"Linha ção", "", "IE_Produtor 1"};

    GravaTempoErros(a.s());

    EXPECT_EQ(a.Le("TempoErros.txt"), QByteArray("Linha \xE7\xE3o\r\n\r\nIE_Produtor 1\r\n"));

    // A folder in the file's place: the failure reaches the caller.
    QFile::remove(a.Caminho("TempoErros.txt"));
    QDir().mkpath(a.Caminho("TempoErros.txt"));
    // The error must surface as std::runtime_error, not as a silent return.
    EXPECT_THROW(GravaTempoErros(a.s()), std::runtime_error);
}

// Each case pairs a reader with its TextosConsistencia. semNota and semProdutor are the tails
// written after "IE_Produtor <ie>". aparado tells whether an IE is trimmed before lookup. status
// is the last status text expected, which is empty for the xml reader.
TEST(ListaErros, ConsistenciaEntreTabelasComOTextoDeCadaLeitor) {
    struct Caso {
        const char* leitor;
        const TextosConsistencia& textos;
        QString semNota, semProdutor;
        bool aparado;
        QString status;
    } casos[] = {
        {"xml", ConsistenciaXml,
         " - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal.",
         " - ocorrência de operação de recebimento sem correspondência na tabela de produtores.", false, ""},
        {"txt", ConsistenciaTexto,
         " - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela de Nota Fiscal "
         "(Tipo 311).",
         " - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela de produtores "
         "(Tipo 411).",
         false, "Consistindo integridade entre tabelas..."},
        {"xlsx", ConsistenciaPlanilha,
         " - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal.",
         " - ocorrência de operação de recebimento sem correspondência na tabela de Produtores.", true,
         "Consistindo integridade entre tabelas..."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.leitor);
        AmbienteTeste a;
        Sistema& s = a.s();
        AnexaIe(s.dados->cdsProdutores, "1111111111111");
        AnexaIe(s.dados->cdsNotasFiscais, "1111111111111");
        AnexaIe(s.dados->cdsProdutores, "2222222222222"); // a producer without an invoice
        // An IE missing from both tables counts once per entry; a padded one matches only when trimmed.
        s.slIeDados = {"1111111111111", "3333333333333", "2222222222222", "3333333333333", " 1111111111111 "};
        s.slErros.clear(); // the producers' own rules listed their missing names
        // Clearing the UI makes UltimoStatus reflect only the call below.
        a.ui.Limpa();

        ConsisteIntegridadeEntreTabelas(s, c.textos);

        // Lines follow slIeDados order, and for each entry the invoice line comes before the
        // producer line. 1111111111111 is in both tables and gives nothing. The first
        // 3333333333333 gives two lines, 2222222222222 gives only the invoice line, and the second
        // 3333333333333 repeats its two lines.
        QStringList esperado = {
            "IE_Produtor 3333333333333" + c.semNota,     "IE_Produtor 3333333333333" + c.semProdutor,
            "IE_Produtor 2222222222222" + c.semNota,     "IE_Produtor 3333333333333" + c.semNota,
            "IE_Produtor 3333333333333" + c.semProdutor,
        };
        // Untrimmed, " 1111111111111 " finds neither table, and its blanks are printed as given,
        // hence the double space after "IE_Produtor".
        if (!c.aparado)
            esperado << "IE_Produtor  1111111111111 " + c.semNota
                     << "IE_Produtor  1111111111111 " + c.semProdutor;
        esperado << kSeparador << kExplicacao;
        EXPECT_EQ(s.slErros, esperado);
        EXPECT_EQ(a.ui.UltimoStatus(), c.status);

        // Nothing runs when the import already has a problem, or when no receipt named an IE.
        s.slErros = QStringList{"Linha 1 com problema"};
        ConsisteIntegridadeEntreTabelas(s, c.textos);
        EXPECT_EQ(s.slErros, QStringList{"Linha 1 com problema"});
        s.slErros.clear();
        s.slIeDados.clear();
        ConsisteIntegridadeEntreTabelas(s, c.textos);
        EXPECT_TRUE(s.slErros.isEmpty());
    }

    // Every IE found: no line at all.
    AmbienteTeste a;
    // The IE "1" is in both tables once but named twice in slIeDados, and repeats of a found IE
    // add nothing, not even the separator and explanation.
    AnexaIe(a.s().dados->cdsProdutores, "1");
    AnexaIe(a.s().dados->cdsNotasFiscais, "1");
    a.s().slIeDados = {"1", "1"};
    a.s().slErros.clear();
    ConsisteIntegridadeEntreTabelas(a.s(), ConsistenciaXml);
    EXPECT_TRUE(a.s().slErros.isEmpty());
}

// The appendix is appended after what slErros already holds, which the "Linha anterior" prefix
// checks. The rest must equal validation/apendice_campos.txt line for line.
TEST(ListaErros, ApendiceDeDefinicaoDosCampos) {
    // The receipt table with every field type, a hidden field, a text field named VR_ICMS and a label
    // and size too long for their columns.
    const QString catalogo =
        QStringLiteral(R"(<leiautesKormad30><segmentos><segmento>01 - Brenvo</segmento></segmentos>
      <segmento_01><campoIndex>CD_PRODUTOR_IE</campoIndex><estruturaTabela>
        <CD_PRODUTOR_IE><tipo>C</tipo><descCampo>IE-Produtor</descCampo><tamanhosPossiveis>13</tamanhosPossiveis></CD_PRODUTOR_IE>
        <VR_ICMS><tipo>C</tipo><descCampo>ICMS como texto</descCampo><tamanhosPossiveis>5</tamanhosPossiveis></VR_ICMS>
        <VR_BC><tipo>I</tipo><descCampo>Base inteira</descCampo></VR_BC>
        <DT_RECEBIMENTO><tipo>D</tipo><descCampo>Data de recebimento</descCampo></DT_RECEBIMENTO>
        <QT_LITROS><tipo>F</tipo></QT_LITROS>
        <DH_ENTRADA><tipo>DH</tipo><descCampo>Entrada</descCampo></DH_ENTRADA>
        <CD_OCULTO><tipo>C</tipo><campoInvisivel>S</campoInvisivel></CD_OCULTO>
        <DS_LONGA><tipo>C</tipo><tamanhosPossiveis>123456</tamanhosPossiveis>
          <descCampo>Descrição longa demais para caber na coluna de sessenta caracteres do apêndice</descCampo></DS_LONGA>
      </estruturaTabela></segmento_01></leiautesKormad30>)");
    AmbienteTeste a;
    Sistema& s = a.s();
    // ASSERT stops here if the catalogue text fails to load, since PreparaDataSetDados builds the
    // tables from the loaded layouts.
    ASSERT_TRUE(CarregaLeiautesDoTexto(s, catalogo));
    PreparaDataSetDados(s);
    s.slErros = QStringList{"Linha anterior"};

    AcrescentaMetadadosEmSlErros(s);

    QFile f(CaminhoDados("validation", "apendice_campos.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is split on '\n' alone, so it must keep LF line ends, or each expected line would
    // carry a trailing CR.
    QStringList esperado = QString::fromUtf8(f.readAll()).split('\n');
    esperado.removeLast(); // the file's last line end
    esperado.prepend("Linha anterior");
    // Sizes are asserted first so the loop below never indexes past the end of s.slErros.
    ASSERT_EQ(s.slErros.size(), esperado.size());
    for (int i = 0; i < esperado.size(); ++i)
        EXPECT_EQ(s.slErros[i], esperado[i]) << "linha " << i;
}
