/*
 * Writes the four data tables to a file, either as nested XML or as pipe-separated text. Output
 * goes through ArquivoDump, and the destination is only replaced by Conclui at the end. Both
 * writers freeze table updates and hold a RestauraAoFim. Whether writing completes or throws,
 * updates then resume, cursors return to the first row and the progress bar resets. The XML writer
 * reindexes cdsDados and cdsNotasFiscais on CD_PRODUTOR_IE, so each producer's rows form one
 * contiguous range found with FaixaIndice. The text writer uses Colunas and RetornaColunas for its
 * header and value lines.
 */
#include "media/dump_tabelas.h"

#include "media/formatos_midia.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/escrita_buffer.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"

#include <QFile>

#include <stdexcept>
#include <string>
#include <vector>

namespace brenvo {

namespace {

// A new file in Windows-1252 with CR LF, replacing the earlier one only when complete.
class ArquivoDump : public EscritaBuffer {
public:
    using EscritaBuffer::EscritaBuffer;
    // Writes the text through T and then ends the line with Fim.
    void Linha(QStringView s) { T(s).Fim(); }
    QString texto; // the text value being written, its room kept from value to value
};

// A date as the dump writes it; a null date is the empty date.
void AnexaDataDump(std::string& b, const QDate& d) {
    // An invalid date writes a fixed text, so a date tag is never left empty.
    if (d.isValid())
        AnexaDataMidia(b, d);
    else
        b += "30/12/1899";
}

// One field as the XML dump writes it: its tags and the way its kind is formatted.
struct CampoXml {
    // Position of the column in its table, used for every NuloEm, TextoEm and ValorEm call.
    int indice;
    TipoCampo tipo;
    std::string abre, fecha;
};

// The tag name is the field name lowercased and passed through ParaWindows1252; for example,
// "NM_PRODUTOR" gives "<nm_produtor>" and "</nm_produtor>". Tags are built once per field and
// reused for every row.
CampoXml DefineCampoXml(int indice, TipoCampo tipo, const QString& nome) {
    const std::string n = ParaWindows1252(nome.toLower()).toStdString();
    return CampoXml{indice, tipo, "<" + n + ">", "</" + n + ">"};
}

// Keeps table column order and calls incluir once per column in that order, which lets a predicate
// with state count columns.
std::vector<CampoXml> CamposXml(const Tabela& t, const std::function<bool(const Campo&)>& incluir) {
    std::vector<CampoXml> r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (incluir(c)) r.push_back(DefineCampoXml(i, c.Tipo(), c.Nome()));
    }
    return r;
}

// One value between its tags, the empty value of its kind for a null (pos -1: no row). Text is escaped
// in full, so the copy always parses again; decimals take the media's direct form of "0.00###".
void AnexaValor(ArquivoDump& out, const Tabela& t, int pos, const CampoXml& c) {
    static const QString kInteiro = QStringLiteral("0###");
    out.A(c.abre);
    // The null test covers both a missing row and a null cell, and picks the empty value of the
    // kind.
    const bool nulo = pos < 0 || t.NuloEm(pos, c.indice);
    switch (c.tipo) {
    case TipoCampo::Texto:
        // A null text writes nothing between its tags.
        if (!nulo) {
            t.TextoEm(pos, c.indice, out.texto);
            out.V(out.texto);
        }
        break;
    case TipoCampo::Decimal:
        // A null decimal is written as 0.
        AnexaDecimalMidia(out.Bytes(), nulo ? 0.0 : t.ValorEm(pos, c.indice).toDouble());
        break;
    case TipoCampo::Inteiro:
        out.T(
            FormataNumero(nulo ? 0.0 : static_cast<double>(t.ValorEm(pos, c.indice).toLongLong()), kInteiro));
        break;
    case TipoCampo::Data:
        AnexaDataDump(out.Bytes(), nulo ? QDate() : t.ValorEm(pos, c.indice).toDate());
        break;
    case TipoCampo::DataHora: {
        const QDateTime d = nulo ? QDateTime() : t.ValorEm(pos, c.indice).toDateTime();
        if (d.isValid())
            AnexaDataHora(d, out.Bytes());
        else
            out.A("30/12/1899 00:00:00");
        break;
    }
    }
    out.A(c.fecha);
}

// Puts back what a dump changed for its duration, also when writing failed.
class RestauraAoFim {
public:
    explicit RestauraAoFim(std::function<void()> f) : f_(std::move(f)) {}
    ~RestauraAoFim() {
        // Exceptions are swallowed because this destructor may run during unwinding, where a
        // second throw would terminate the program.
        try {
            f_();
        } catch (...) {
        }
    }

private:
    std::function<void()> f_;
};

// RetornaColunas of one row of the current order.
QString Colunas(const Tabela& t, int Tipo, const QString& Separador, int pos) {
    QString r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (!c.visivel) continue;
        // Tipo 1 gives names and Tipo 2 gives the values of row pos. Any other Tipo gives only one
        // separator per visible field.
        if (Tipo == 1)
            r += c.Nome();
        else if (Tipo == 2)
            r += c.Tipo() == TipoCampo::Texto ? EscapaBarraVertical(t.TextoEm(pos, i)) : t.TextoEm(pos, i);
        r += Separador;
    }
    return r;
}

} // namespace

// Any exception gives an empty string, so a caller's line ends with just its prefix.
QString RetornaColunas(const Tabela& DataSet, int Tipo, const QString& Separador) {
    try {
        // Names need no row, so pos -1 is passed.
        if (Tipo != 2) return Colunas(DataSet, Tipo, Separador, -1);
        // The current row (the values being edited while it is in edit).
        QString r;
        for (int i = 0; i < DataSet.QuantidadeCampos(); ++i) {
            const Campo& c = DataSet.CampoDef(i);
            if (!c.visivel) continue;
            // Texto(i) reads the current row, unlike TextoEm at a given position.
            r += c.Tipo() == TipoCampo::Texto ? EscapaBarraVertical(DataSet.Texto(i)) : DataSet.Texto(i);
            r += Separador;
        }
        return r;
    } catch (...) {
        return QString();
    }
}

void GravarTabelasParaXml(Sistema& s, const QString& nmXmlDestino, bool) {
    Tabela& decl = s.dados->cdsDeclarantes;
    Tabela& prod = s.dados->cdsProdutores;
    Tabela& dados = s.dados->cdsDados;
    Tabela& notas = s.dados->cdsNotasFiscais;

    // Filters are switched off so that every row is written.
    dados.DefineFiltrada(false);
    notas.DefineFiltrada(false);
    s.ui.Status(QStringLiteral("Gerando tabelas para tipo XML..."));
    ArquivoDump arq(nmXmlDestino);

    dados.CongelaAtualizacoes();
    // Built after the freeze, so the resume always pairs with it.
    RestauraAoFim fim([&] {
        dados.RetomaAtualizacoes();
        dados.Primeiro();
        s.ui.Progresso(0, 0);
    });
    dados.LimpaIndices();
    // With CD_PRODUTOR_IE as the first index field, FaixaIndice({ie}) finds each producer's rows
    // together, ordered by receipt date within the range.
    dados.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexIeDtRecebimento"),
                                             QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO")));
    dados.DefineIndiceAtivo(QStringLiteral("indexIeDtRecebimento"));
    notas.LimpaIndices();
    notas.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeDtNF"), QStringLiteral("CD_PRODUTOR_IE;DT_NF")));
    notas.DefineIndiceAtivo(QStringLiteral("indexIeDtNF"));

    arq.A("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>").Fim();
    arq.A("<operacoesRecebimentoLeite>").Fim();

    // The declarant's visible fields among the first eight; the current row, read in place.
    arq.A("    <dadosDeclarante>");
    {
        int n = 0;
        // n++ counts every column, so the first eight by position are taken. Visibility is tested
        // afterwards, so a hidden field among them is skipped and no ninth column takes its place.
        const auto campos = CamposXml(decl, [&](const Campo&) { return n++ < 8; });
        const int atual = decl.Posicao();
        for (const CampoXml& c : campos)
            if (decl.CampoDef(c.indice).visivel) AnexaValor(arq, decl, atual, c);
    }
    arq.A("    </dadosDeclarante>").Fim();

    arq.A("<periodo>").Fim();
    arq.A("  <inicio>");
    AnexaDataDump(arq.Bytes(), s.Periodo.IniMes);
    arq.A("</inicio>").Fim();
    arq.A("  <fim>");
    AnexaDataDump(arq.Bytes(), s.Periodo.FimMes);
    arq.A("</fim>").Fim();
    // The no-movement marker appears only when cdsDados has no rows.
    if (dados.Vazia()) arq.A("  <operacoes>SEM MOVIMENTO DECLARADO</operacoes>").Fim();
    arq.A("</periodo>").Fim();

    const int iIe = prod.IndiceCampo(QStringLiteral("CD_PRODUTOR_IE"));
    // All three producer fields are treated as text whatever their column type, so they are read
    // with TextoEm.
    const CampoXml produtor[3] = {DefineCampoXml(iIe, TipoCampo::Texto, QStringLiteral("CD_PRODUTOR_IE")),
                                  DefineCampoXml(prod.IndiceCampo(QStringLiteral("CD_PRODUTOR_CPF")),
                                                 TipoCampo::Texto, QStringLiteral("CD_PRODUTOR_CPF")),
                                  DefineCampoXml(prod.IndiceCampo(QStringLiteral("NM_PRODUTOR")),
                                                 TipoCampo::Texto, QStringLiteral("NM_PRODUTOR"))};
    const int nProdutores = prod.QuantidadeRegistros();

    arq.A("<produtoresCadastro>").Fim();
    // The register lists every producer, including those with no notes.
    for (int p = 0; p < nProdutores; ++p) {
        arq.A("  <produtor>").Fim();
        for (const CampoXml& c : produtor) {
            arq.A("    ");
            AnexaValor(arq, prod, p, c);
            arq.Fim();
        }
        arq.A("  </produtor>").Fim();
    }
    arq.A("</produtoresCadastro>").Fim();

    const auto camposNota = CamposXml(notas, [](const Campo& c) {
        // This is a substring test: a name is left out when it occurs anywhere in that text. This
        // excludes "CD_PRODUTOR_IE" and "CD_DECLARANTE_IE", but also a name such as "PRODUTOR".
        return !QStringLiteral("CD_DECLARANTE_IE/CD_PRODUTOR_IE").contains(c.Nome());
    });
    const auto camposDados =
        CamposXml(dados, [](const Campo& c) { return c.Nome() != QLatin1String("CD_PRODUTOR_IE"); });
    const int iData = dados.IndiceCampo(QStringLiteral("DT_RECEBIMENTO"));

    arq.A("<mapaRecebimentos>").Fim();
    s.ui.Progresso(0, nProdutores);
    for (int p = 0; p < nProdutores; ++p) {
        // Progress advances for every producer, including the ones skipped below.
        s.ui.Progresso(p + 1, nProdutores);
        const QString ie = prod.TextoEm(p, iIe);
        const Faixa fn = notas.FaixaIndice({ie});
        // A producer with no notes is left out of the map entirely, even if it has daily rows.
        if (fn.Vazia()) continue;
        // The IE attribute is written with V, like text values.
        arq.A("  <produtor IE=\"").V(ie).A("\">").Fim();
        arq.A("    <dadosProdutor>").Fim();
        for (const CampoXml& c : produtor) {
            arq.A("      ");
            AnexaValor(arq, prod, p, c);
            arq.Fim();
        }
        arq.A("    </dadosProdutor>").Fim();
        arq.A("    <notasFiscais>").Fim();
        // The range is half-open, from inicio up to but not including fim.
        for (int n = fn.inicio; n < fn.fim; ++n) {
            arq.A("      <nota>");
            for (const CampoXml& c : camposNota)
                AnexaValor(arq, notas, n, c);
            arq.A("      </nota>").Fim();
        }
        arq.A("    </notasFiscais>").Fim();
        const Faixa fd = dados.FaixaIndice({ie});
        if (!fd.Vazia()) {
            arq.A("    <movimentacaoDiaria>").Fim();
            for (int d = fd.inicio; d < fd.fim; ++d) {
                // The day: the two digits of the date's text, nothing for a null date.
                const QDate data = dados.ValorEm(d, iData).toDate();
                const int dia = data.isValid() ? data.day() : -1;
                const char dd[2] = {char('0' + dia / 10), char('0' + dia % 10)};
                // For example, day 7 gives "07" and the tag "<d07>"; a null date gives length 0
                // and the tag "<d>".
                const std::string_view nomeDia(dd, dia < 0 ? 0 : 2);
                arq.A("       <d").A(nomeDia).A('>');
                for (const CampoXml& c : camposDados)
                    AnexaValor(arq, dados, d, c);
                arq.A("      </d").A(nomeDia).A('>').Fim();
            }
            arq.A("    </movimentacaoDiaria>").Fim();
        }
        arq.A("  </produtor>").Fim();
    }
    arq.A("</mapaRecebimentos>").Fim();
    arq.A("</operacoesRecebimentoLeite>").Fim();
    // Only this call completes the file; a throw before it leaves the earlier destination as it
    // was.
    arq.Conclui();
}

void GravarTabelasParaTxt(Sistema& s, const QString& nmTxtDestino, bool) {
    Tabela& decl = s.dados->cdsDeclarantes;
    Tabela& prod = s.dados->cdsProdutores;
    Tabela& dados = s.dados->cdsDados;
    Tabela& notas = s.dados->cdsNotasFiscais;

    QString mensagem;
    // All three tables are checked before any file is opened, so the message lists every empty one
    // and nothing is written.
    if (dados.Vazia())
        mensagem += QStringLiteral("Arquivo de dados de operações de recebimentos de leite vazio!\n");
    if (prod.Vazia()) mensagem += QStringLiteral("Arquivo de dados do cadastro de produtores vazio!\n");
    if (notas.Vazia()) mensagem += QStringLiteral("Arquivo de dados de notas fiscais vazio!\n");
    if (!mensagem.isEmpty()) {
        s.ui.Mensagem(mensagem, QString(), Icone::Erro);
        return;
    }

    // The declarant table is not frozen; only its current row is written.
    for (Tabela* t : {&dados, &notas, &prod})
        t->CongelaAtualizacoes();
    RestauraAoFim fim([&] {
        for (Tabela* t : {&dados, &notas, &prod}) {
            // Each table returns to its first row before its updates resume.
            t->Primeiro();
            t->RetomaAtualizacoes();
        }
        s.ui.Status(QString());
        s.ui.Progresso(0, 0);
    });
    // The total counts only data rows, not instruction, header or count lines.
    const qint64 total =
        dados.QuantidadeRegistros() + notas.QuantidadeRegistros() + prod.QuantidadeRegistros();
    ArquivoDump arq(nmTxtDestino);

    static const char16_t* const kInstrucoes[] = {
        u"{",
        u"1ª coluna = Tipo",
        u"Tipo 100 = Tabela de dados da empresa declarante - titulo  das colunas de cabeçalho.",
        u"     111 = Tabela de dados da empresa declarante - valores das colunas.",
        u"     200 = Tabela de Movimentação das recebimentos diários de leite - titulo das colunas de "
        u"cabeçalho.",
        u"     211 = Tabela de Movimentação das recebimentos diários de leite - valores das colunas.",
        u"     300 = Tabela de Notas Fiscais - titulo das colunas de cabeçalho.",
        u"     311 = Tabela de Notas Fiscais - valores das colunas.",
        u"     400 = Tabela de dados cadastrais dos Produtores - titulo das colunas de cabeçalho.",
        u"     411 = Tabela de dados cadastrais dos Produtores - valores das colunas.",
        u"Tipo 999 = Indicador de final do arquivo.",
        u"Certificar da correta correspondência entre os campos da linha de títulos das colunas com as "
        u"linhas de "
        u"valores.",
        u"Ver detalhamento das estruturas das tabelas de destino no manual.",
        u"Descartar estas instruções ao gerar o arquivo",
        u"}",
    };
    for (const char16_t* l : kInstrucoes)
        arq.Linha(QStringView(l));

    const QString sep = QStringLiteral("|");
    // One header line per table with the visible field names, each followed by "|"; for example,
    // visible fields A and B give "100|A|B|".
    arq.Linha(QStringLiteral("100|") + RetornaColunas(decl, 1, sep));
    arq.Linha(QStringLiteral("200|") + RetornaColunas(dados, 1, sep));
    arq.Linha(QStringLiteral("300|") + RetornaColunas(notas, 1, sep));
    arq.Linha(QStringLiteral("400|") + RetornaColunas(prod, 1, sep));

    s.ui.Progresso(0, total);
    // The declarant's values come from its current row only.
    arq.Linha(QStringLiteral("111|") + RetornaColunas(decl, 2, sep));

    qint64 feitas = 0;
    // Each row becomes its prefix plus its values, or the bare prefix if reading fails. The block
    // then closes with a count line; for example, 3 data rows give "299|3|".
    auto escreve = [&](Tabela& t, const QString& tipo, const QString& totalizador) {
        const int n = t.QuantidadeRegistros();
        for (int i = 0; i < n; ++i) {
            QString valores;
            try {
                valores = Colunas(t, 2, sep, i);
            } catch (...) {
                valores.clear();
            }
            arq.Linha(tipo + valores);
            // The bar moves by data lines; a few hundred steps are enough to show it moving.
            if (++feitas % 512 == 0) s.ui.Progresso(feitas, total);
            s.ui.ProcessaEventosSeDevido();
        }
        arq.Linha(totalizador + QString::number(n) + QLatin1Char('|'));
    };
    s.ui.Status(QStringLiteral("Gerando tabelas para tipo TXT..."));
    escreve(dados, QStringLiteral("211|"), QStringLiteral("299|"));
    escreve(notas, QStringLiteral("311|"), QStringLiteral("399|"));
    escreve(prod, QStringLiteral("411|"), QStringLiteral("499|"));
    s.ui.Progresso(total, total);
    // The end marker is written last, after the three count lines.
    arq.Linha(u"999|FIM|");
    arq.Conclui();
}

} // namespace brenvo
