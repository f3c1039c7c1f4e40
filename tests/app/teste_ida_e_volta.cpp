// Every file Brenvo writes reads back exactly: a month of awkward values (accents and "ß", ";", "|",
// quotes, a leading apostrophe, "&", "<", ">", "\", leading zeros in identifiers, a 60-character name, the
// largest litres and money the layout allows, the first and last day of the month, a producer without
// movement) goes from each source format through the import, the media, the viewer's tables, the CSV and
// workbook exports and the example files, and is imported again; every value must arrive unchanged. The
// values a format cannot hold are refused with a problem line.
//
// The sources (dados/ida_e_volta) are written by other programs from mes.json: Python for the XML and
// text files, openpyxl and LibreOffice for the workbooks (gera_fontes.py). The exported workbooks are read
// back by openpyxl and the CSV files by Python's csv module (le_exportacao.py).

#include "ambiente_teste.h"
#include "dialogo_fonte_teste.h"

#include "app/tabelas_exemplo.h"
#include "declarants/declarantes.h"
#include "export/tabelas_midia.h"
#include "import/despachante.h"
#include "import/leitor_txt.h"
#include "import/leitor_xlsx.h"
#include "import/leitor_xml.h"
#include "media/envelope_midia.h"
#include "media/geracao_midia.h"
#include "sistema/configuracao.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "validation/lista_erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

QString Dados(const QString& nome) {
    return CaminhoDados("app", "ida_e_volta/" + nome);
}

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The month of mes.json: per table its field names and its records.
struct Tabelado {
    QStringList campos;
    QList<QJsonObject> registros;
};

struct Mes {
    QJsonObject declarante;
    Tabelado produtores, recebimentos, notas;
};

const Mes& MesEsperado() {
    static const Mes mes = [] {
        const QJsonObject o = QJsonDocument::fromJson(LeArquivo(Dados("mes.json"))).object();
        Mes m;
        m.declarante = o["declarante"].toObject();
        const auto tabela = [&](const char* nome, QStringList campos) {
            Tabelado t{std::move(campos), {}};
            for (const QJsonValue& v : o[nome].toArray())
                t.registros << v.toObject();
            return t;
        };
        m.produtores = tabela("produtores", {"CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"});
        m.recebimentos =
            tabela("recebimentos", {"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"});
        m.notas = tabela("notas", {"CD_PRODUTOR_IE", "DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE",
                                   "FL_RESPONSABILIDADE", "QT_LITROS", "VR_TOTAL_NF", "VR_MERCADORIA",
                                   "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"});
        return m;
    }();
    return mes;
}

enum class Tipo { Texto, Numero, Data };
Tipo TipoDe(const QString& campo) {
    if (campo.startsWith("DT_")) return Tipo::Data;
    if (campo.startsWith("QT_") || campo.startsWith("VR_")) return Tipo::Numero;
    return Tipo::Texto;
}

// A number compared by its value.
QString Numero(double v) {
    return "N:" + QString::number(v, 'g', 17);
}

// A value compared by what it is: a text by its characters, a number by its value (with or without the
// grid's thousands), a date by its day.
QString Comparado(const QString& campo, const QString& texto) {
    switch (TipoDe(campo)) {
    case Tipo::Texto:
        break;
    case Tipo::Numero:
        return Numero(LeDecimalComMilhar(texto));
    case Tipo::Data:
        return "D:" + texto;
    }
    return "S:" + texto;
}

// What the CSV export makes of a text: the grid's text (the freight flag by name), neither separator
// inside a value, and a leading "'" on a long text that starts with a digit.
QString TextoCsv(const QString& campo, QString v) {
    if (TipoDe(campo) != Tipo::Texto) return v;
    if (campo == "FL_RESPONSABILIDADE") v = v == "P" ? "Produtor" : v == "L" ? "Laticínio" : v;
    v.replace(';', '!').replace('|', '!');
    if (v.trimmed().size() > 14 && v.at(0).isDigit()) v.prepend('\'');
    return v;
}

// Rows as one text, a row a line, for readable failures.
std::string Texto(QStringList linhas) {
    linhas.sort();
    return linhas.join('\n').toStdString();
}

// The expected rows of a table, each value in its compared form; csv: as the CSV export writes texts.
std::string Esperadas(const Tabelado& t, bool csv = false) {
    QStringList linhas;
    for (const QJsonObject& r : t.registros) {
        QStringList valores;
        for (const QString& c : t.campos)
            valores << Comparado(c, csv ? TextoCsv(c, r[c].toString()) : r[c].toString());
        linhas << valores.join(" | ");
    }
    return Texto(linhas);
}

// The rows of a working or viewer table, in the same form.
std::string Linhas(const Tabela& t, const Tabelado& esperado) {
    QStringList linhas;
    for (int p = 0; p < t.QuantidadeRegistros(); ++p) {
        QStringList valores;
        for (const QString& c : esperado.campos)
            valores << Comparado(c, t.TextoEm(p, t.IndiceCampo(c)));
        linhas << valores.join(" | ");
    }
    return Texto(linhas);
}

// The rows another program read (openpyxl's cells, or the csv module's values with their titles), in
// the same form; the titles must be the field names.
std::string Linhas(const QJsonArray& lidas, const Tabelado& esperado, bool csv) {
    QStringList linhas;
    if (lidas.isEmpty()) return "(nada lido)";
    const QJsonArray titulos = lidas.first().toArray();
    std::vector<int> colunas;
    for (const QString& c : esperado.campos) {
        int k = -1;
        for (int j = 0; j < titulos.size(); ++j)
            if (titulos[j].toString() == (csv ? c : "S:" + c)) k = j;
        if (k < 0) return "(sem a coluna " + c.toStdString() + ")";
        colunas.push_back(k);
    }
    for (int l = 1; l < lidas.size(); ++l) {
        const QJsonArray linha = lidas[l].toArray();
        QStringList valores;
        for (std::size_t k = 0; k < colunas.size(); ++k) {
            const QJsonValue v = linha[colunas[k]];
            // openpyxl's cells come typed; the CSV holds the grid's texts.
            if (csv)
                valores << Comparado(esperado.campos[int(k)], v.toString());
            else
                valores << (v.isDouble() ? Numero(v.toDouble()) : v.toString());
        }
        linhas << valores.join(" | ");
    }
    return Texto(linhas);
}

// What le_exportacao.py printed for the given files.
QJsonObject LidoPorPython(const QString& modo, const QStringList& arquivos) {
    const QString python = QFileInfo::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    QProcess p;
    p.start(python, QStringList{Dados("le_exportacao.py"), modo} + arquivos);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "le_exportacao.py " << modo.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The three tables against the month, named after where they came from.
void ConfereTabelas(const Tabela& produtores, const Tabela& recebimentos, const Tabela& notas,
                    const std::string& onde) {
    SCOPED_TRACE(onde);
    const Mes& m = MesEsperado();
    EXPECT_EQ(Linhas(produtores, m.produtores), Esperadas(m.produtores));
    EXPECT_EQ(Linhas(recebimentos, m.recebimentos), Esperadas(m.recebimentos));
    EXPECT_EQ(Linhas(notas, m.notas), Esperadas(m.notas));
}

// A workspace with the month's declarant, into which a source is imported through the import button's
// road (the source-file dialog's own rules, its format by the extension).
struct Ida {
    Ida() : s(a.s()) {
        CriaDiretorios(s);
        const QJsonObject d = MesEsperado().declarante;
        AnexaDeclarante(s, d["NM_DECLARANTE"].toString(), d["CD_CNPJ"].toString(), d["CD_IE"].toString(),
                        d["DS_EMAIL"].toString());
        // Its segment, as the register form makes the user choose it: the media is named after it.
        Tabela& t = s.dados->cdsDeclarantes;
        t.Edita();
        t.DefineTexto("CD_SEGMENTO", "01");
        t.DefineTexto("DS_SEGMENTO", "01 - Brenvo");
        t.Grava();
        PreparaListaDeclarantes(s);
    }

    // The file given (a source's bytes) imported as the period's source of that extension.
    DesfechoImportacao Importa(const QByteArray& bytes, const QString& extensao) {
        const int tipo = extensao == ".xlsx" ? 0 : extensao == ".xml" ? 1 : 2;
        a.Grava("CONFIG.ini",
                "[KORMAD30_PARAMETROS]\r\nTipo=" + QByteArray::number(tipo) + "\r\nAno=0\r\nMes=0\r\n");
        a.Grava("Arquivos_FonteDados/BRV_H_01_0000000000183_202201" + extensao, bytes);
        a.ui.respostas = {true};
        return ImportaArquivoFonte(s, DialogoFonteTeste(s));
    }

    void ConfereTabelasDeTrabalho(const std::string& onde) {
        const ModuloDados& d = *s.dados;
        ConfereTabelas(d.cdsProdutores, d.cdsDados, d.cdsNotasFiscais, onde);
    }

    AmbienteTeste a;
    Sistema& s;
};

// The example text file without its block of instructions, which the text reader refuses.
QByteArray SemInstrucoes(const QByteArray& exemplo) {
    QList<QByteArray> linhas = exemplo.split('\n');
    const qsizetype abre = linhas.indexOf("{\r"), fecha = linhas.indexOf("}\r");
    if (abre < 0 || fecha < abre) return QByteArray();
    linhas.remove(abre, fecha - abre + 1);
    return linhas.join('\n');
}

// The numbers of the media's data part: the "0.00###" form, never a sign or an exponent.
void ConfereNumerosDaMidia(const QByteArray& midia) {
    static const QRegularExpression numero("<(?:qt|vr)_[a-z_]+>([^<]*)</");
    static const QRegularExpression forma("^\\d{1,11},\\d{2,5}$");
    int vistos = 0;
    for (const QRegularExpressionMatch& m : numero.globalMatch(QString::fromLatin1(midia))) {
        ++vistos;
        EXPECT_TRUE(forma.match(m.captured(1)).hasMatch()) << m.captured(0).toStdString();
    }
    EXPECT_GT(vistos, 0);
}

} // namespace

// Each source format, through every road and back.
TEST(IdaEVolta, CadaValorChegaIgualPorTodosOsCaminhos) {
    const struct {
        const char* fonte;
        const char* extensao;
    } fontes[] = {
        {"mes.xml", ".xml"},               // ISO-8859-1 declared, Windows-1252 bytes
        {"mes.utf8.xml", ".xml"},          // UTF-8 named only by its declaration
        {"mes.txt", ".txt"},               // "|" inside values escaped
        {"mes.openpyxl.xlsx", ".xlsx"},    // receipts' IEs typed as numbers
        {"mes.libreoffice.xlsx", ".xlsx"}, // the same workbook saved by LibreOffice
    };
    const Mes& m = MesEsperado();
    for (const auto& f : fontes) {
        SCOPED_TRACE(f.fonte);
        Ida ida;
        Sistema& s = ida.s;

        // Source -> working tables, and the load copy written for every format.
        ASSERT_EQ(ida.Importa(LeArquivo(Dados(f.fonte)), f.extensao), DesfechoImportacao::Importada)
            << s.slErros.join('\n').toStdString();
        ida.ConfereTabelasDeTrabalho("importação");
        const TParametros& p = s.Parametros;
        ASSERT_TRUE(QFileInfo::exists(p.TabelasCarga_xml));

        // Tables -> media -> the viewer's tables.
        s.tela.cbPermitirSemMovimento = true;
        ASSERT_EQ(GeraMidia(s), DesfechoGeracao::Gerada) << s.slErros.join('\n').toStdString();
        ConfereNumerosDaMidia(LeArquivo(p.Arquivo_Xml));
        EstadoVisualizador v;
        CarregaTabelasDaMidia(s, RetornaCaminhoZib(s, p.Arquivo_Xml), v);
        ConfereTabelas(v.cdsProdutoresTempo, v.cdsDadosTempo, v.cdsNotasFiscaisTempo, "visualizador");

        // The viewer's tables -> the three-sheet workbook (read by openpyxl) and the CSV files (read by the
        // csv module).
        const QString exportados = ida.a.Caminho("exportados");
        ASSERT_TRUE(QDir().mkpath(exportados));
        const QString planilha = exportados + "/midia.xlsx";
        ASSERT_TRUE(ExportaMidia(s, v.cdsProdutoresTempo, v.cdsDadosTempo, v.cdsNotasFiscaisTempo,
                                 FormatoExportacaoMidia::Xlsx, planilha, "midia.zib"));
        const QJsonObject folhas = LidoPorPython("planilha", {planilha});
        EXPECT_EQ(Linhas(folhas["Produtores"].toArray(), m.produtores, false), Esperadas(m.produtores));
        EXPECT_EQ(Linhas(folhas["Recebimentos-Leite"].toArray(), m.recebimentos, false),
                  Esperadas(m.recebimentos));
        EXPECT_EQ(Linhas(folhas["Notas Fiscais - Globais"].toArray(), m.notas, false), Esperadas(m.notas));
        ASSERT_TRUE(ExportaMidia(s, v.cdsProdutoresTempo, v.cdsDadosTempo, v.cdsNotasFiscaisTempo,
                                 FormatoExportacaoMidia::Csv, exportados, "midia.zib"));
        const QJsonObject csv = LidoPorPython("csv", {exportados + "/midia_Produtores.csv",
                                                      exportados + "/midia_Recebimentos.csv",
                                                      exportados + "/midia_NotasFiscais.csv"});
        EXPECT_EQ(Linhas(csv["midia_Produtores.csv"].toArray(), m.produtores, true),
                  Esperadas(m.produtores, true));
        EXPECT_EQ(Linhas(csv["midia_Recebimentos.csv"].toArray(), m.recebimentos, true),
                  Esperadas(m.recebimentos, true));
        EXPECT_EQ(Linhas(csv["midia_NotasFiscais.csv"].toArray(), m.notas, true), Esperadas(m.notas, true));
        // One column per field in every line, the title's trailing "|" included.
        for (const QString& nome : csv.keys()) {
            const QJsonArray linhas = csv[nome].toArray();
            for (const QJsonValue& l : linhas)
                EXPECT_EQ(l.toArray().size(), linhas.first().toArray().size()) << nome.toStdString();
        }

        // The working tables -> the example files -> each read again by its own reader.
        ida.a.ui.respostas = {true};
        ASSERT_EQ(GeraTabelasExemplo(s), DesfechoExemplos::Gravados);
        const QJsonObject exemplo = LidoPorPython("planilha", {p.TabelasCargaExemplo_xlsx});
        EXPECT_EQ(Linhas(exemplo["Produtores"].toArray(), m.produtores, false), Esperadas(m.produtores));
        EXPECT_EQ(Linhas(exemplo["Notas Fiscais - Globais"].toArray(), m.notas, false), Esperadas(m.notas));

        s.slErros.clear();
        EXPECT_TRUE(ImportaTabelasDoXml(s, p.TabelasCargaExemplo_xml)) << s.slErros.join('\n').toStdString();
        ida.ConfereTabelasDeTrabalho("exemplo XML");
        EXPECT_TRUE(ImportaTabelasDoXLS(s, p.TabelasCargaExemplo_xlsx)) << s.slErros.join('\n').toStdString();
        ida.ConfereTabelasDeTrabalho("exemplo XLSX");
        const QByteArray texto = SemInstrucoes(LeArquivo(p.TabelasCargaExemplo_txt));
        ASSERT_FALSE(texto.isEmpty());
        // A text file holds plain text: no XML entity.
        EXPECT_FALSE(texto.contains("&amp;") || texto.contains("&apos;") || texto.contains("&quot;"));
        ida.a.Grava("exemplo.txt", texto);
        EXPECT_TRUE(ImportaTabelasDoTxt(s, ida.a.Caminho("exemplo.txt")))
            << s.slErros.join('\n').toStdString();
        ida.ConfereTabelasDeTrabalho("exemplo TXT");
    }
}

// Values the layout or the media cannot hold are refused, each with a problem line naming where it
// stands, the field and the value.
TEST(IdaEVolta, OQueOFormatoNaoComportaERecusado) {
    const struct Caso {
        const char* fonte;
        const char* extensao;
        QByteArray troca, por; // in the source's bytes (nothing to change when empty)
        QStringList linhas;    // each must be a line of the report
    } casos[] = {
        {"mes.xml",
         ".xml",
         "<qt_litros>1234,5</qt_litros><cd_placa>",
         "<qt_litros>99999999999999999999,99</qt_litros><cd_placa>",
         {"Produtor IE 0623079040081 - campo QT_LITROS (99999999999999999999,99) - valor excede o máximo do "
          "leiaute (99999999999,99) - produtor IE 0623079040081 na posição 1 de <mapaRecebimentos>, "
          "recebimento <d15> na posição 0 de <movimentacaoDiaria>"}},
        {"mes.xml",
         ".xml",
         "<vr_total_nf>2469</vr_total_nf>",
         "<vr_total_nf>1e308</vr_total_nf>",
         {"Produtor IE 0623079040081 - campo VR_TOTAL_NF (1e308) - valor excede o máximo do leiaute "
          "(99999999999,99) - produtor IE 0623079040081 na posição 1 de <mapaRecebimentos>, nota na posição "
          "0 "
          "de <notasFiscais>"}},
        {"mes.xml",
         ".xml",
         "<vr_frete>68,5</vr_frete>",
         "<vr_frete>-50000000000,00</vr_frete>",
         {"Produtor IE 0623079040081 - campo VR_FRETE (-50000000000,00) - valor negativo: o leiaute não "
          "admite "
          "sinal - produtor IE 0623079040081 na posição 1 de <mapaRecebimentos>, nota na posição 0 de "
          "<notasFiscais>"}},
        {"mes.xml",
         ".xml",
         "FILHOS",
         "FIL\x7fHOS",
         {"Linha/Posição Elemento Xml 0 - campo NM_PRODUTOR - caractere de controle 0x7F não permitido "
          "(produtor IE 0000000001902)"}},
        // One of the five bytes Windows-1252 leaves undefined: a C1 control.
        {"mes.xml",
         ".xml",
         "PIPE",
         "PI\x81PE",
         {"Linha/Posição Elemento Xml 1 - campo NM_PRODUTOR - caractere de controle 0x81 não permitido "
          "(produtor IE 0623079040081)"}},
        {"mes.utf8.xml",
         ".xml",
         "LU\xc3\x8dS",
         "\xc5\x81U\xc3\x8dS",
         {"Linha/Posição Elemento Xml 4 - campo NM_PRODUTOR - caractere U+0141 não representável em "
          "Windows-1252 (produtor IE 9876543210975)"}},
        // A "|" written as it is, as the text dump once wrote it: the line has a value too many.
        {"mes.txt",
         ".txt",
         "MARIA\\|PIPE",
         "MARIA|PIPE",
         {"Linha       18 Tipo 411| - a linha tem 4 valores e a declaração de colunas tipo 400 tem 3 (dentro "
          "de um valor, \"|\" se escreve \"\\|\"): 411|0623079040081|98765432100|MARIA|PIPE; SILVA|"}},
        {"mes.txt",
         ".txt",
         "|1234,5|XYZ",
         "|99999999999999999999,99|XYZ",
         {"Linha        8 Tipo 211| - campo QT_LITROS(99999999999999999999,99) quantidade de dígitos excede "
          "o "
          "tamanho esperado para um tipo decimal"}},
        {"mes.txt",
         ".txt",
         "|1234,5|XYZ",
         "|-1234,5|XYZ",
         {"Linha        8 Tipo 211| - campo QT_LITROS(-1234,5) deve conter somente a vírgula como separador "
          "de "
          "decimais e SEM separador de milhares"}},
        {"mes.txt",
         ".txt",
         "PIPE",
         "PI\x8dPE",
         {"Linha       18 Tipo 411| - campo NM_PRODUTOR - caractere de controle 0x8D não permitido"}},
        // openpyxl saves a formula with an empty value: no program has calculated it.
        {"formula.openpyxl.xlsx",
         ".xlsx",
         "",
         "",
         {"Planilha Recebimentos..............: Erro ao importar linha 3 coluna 3 (QT_LITROS Quantidade de "
          "litros) - fórmula sem valor calculado — abra e salve a planilha no programa de planilhas"}},
        {"nomes.openpyxl.xlsx",
         ".xlsx",
         "",
         "",
         {"Planilha Produtores................: Erro ao importar linha 2 coluna 3 (NM_PRODUTOR "
          "Produtor-Nome) - "
          "caractere de controle 0x7F não permitido",
          "Planilha Produtores................: Erro ao importar linha 3 coluna 3 (NM_PRODUTOR "
          "Produtor-Nome) - "
          "caractere de controle 0x81 não permitido",
          "Planilha Produtores................: Erro ao importar linha 4 coluna 3 (NM_PRODUTOR "
          "Produtor-Nome) - "
          "caractere U+0141 não representável em Windows-1252"}},
        {"numeros.openpyxl.xlsx",
         ".xlsx",
         "",
         "",
         {"Planilha Recebimentos..............: Erro ao importar linha 7 coluna 3 (QT_LITROS Quantidade de "
          "litros(1E20)) valor excede o máximo do leiaute (99999999999,99)",
          "Planilha Recebimentos..............: Erro ao importar linha 8 coluna 3 (QT_LITROS Quantidade de "
          "litros(1E308)) valor excede o máximo do leiaute (99999999999,99)",
          "Planilha Recebimentos..............: Erro ao importar linha 9 coluna 3 (QT_LITROS Quantidade de "
          "litros(-50000000000)) valor negativo: o leiaute não admite sinal",
          "Planilha Recebimentos..............: Erro ao importar linha 10 coluna 3 (QT_LITROS Quantidade de "
          "litros(1E20)) valor excede o máximo do leiaute (99999999999,99)"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.fonte) + ": " + c.por.toStdString());
        QByteArray bytes = LeArquivo(Dados(c.fonte));
        if (!c.troca.isEmpty()) {
            ASSERT_TRUE(bytes.contains(c.troca));
            bytes.replace(c.troca, c.por);
        }
        Ida ida;
        EXPECT_EQ(ida.Importa(bytes, c.extensao), DesfechoImportacao::Recusada);
        const QStringList relatorio = DeWindows1252(ida.a.Le(ArquivoTempoErros)).split("\r\n");
        for (const QString& l : c.linhas)
            EXPECT_TRUE(relatorio.contains(l)) << l.toStdString() << "\n---\n"
                                               << relatorio.join('\n').toStdString();
        // Nothing of a refused month stays.
        EXPECT_TRUE(ida.s.dados->cdsProdutores.Vazia());
    }
}

// The XML declaration names the encoding of a file without a byte-order mark: UTF-8 is read as UTF-8
// when its bytes are; ISO-8859-1 (as our own files declare), no declaration, or a UTF-8 declared over
// Windows-1252 bytes (older systems write such files) as Windows-1252.
TEST(IdaEVolta, XmlLidoNaCodificacaoDeclarada) {
    const QByteArray latin = LeArquivo(Dados("mes.xml")), utf8 = LeArquivo(Dados("mes.utf8.xml"));
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    ASSERT_TRUE(latin.startsWith(decl));
    const QByteArray semDeclaracao = latin.mid(decl.size() + 2);
    QByteArray utf8SobreWindows = latin;
    utf8SobreWindows.replace("ISO-8859-1", "utf-8");
    QByteArray utf8Aspas = utf8;
    utf8Aspas.replace("encoding=\"UTF-8\"", "encoding = 'utf8'");
    for (const QByteArray& fonte : {latin, utf8, semDeclaracao, utf8SobreWindows, utf8Aspas}) {
        SCOPED_TRACE(fonte.left(60).toStdString());
        Ida ida;
        ASSERT_EQ(ida.Importa(fonte, ".xml"), DesfechoImportacao::Importada)
            << ida.s.slErros.join('\n').toStdString();
        ida.ConfereTabelasDeTrabalho("importação");
    }
}
