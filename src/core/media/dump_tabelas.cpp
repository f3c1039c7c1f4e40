#include "media/dump_tabelas.h"

#include "media/formatos_midia.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"

#include <QFile>

#include <stdexcept>
#include <string>
#include <vector>

namespace brenvo {

namespace {

// Lines of a new file in Windows-1252 with CR LF, a megabyte at a time; the file replaces the earlier
// one only when complete.
class ArquivoDump {
public:
    explicit ArquivoDump(const QString& caminho) : arquivo_(caminho) { buf_.reserve(kBloco + 4096); }

    void Linha(QStringView s) {
        const qsizetype ini = buf_.size();
        buf_.resize(ini + s.size() + 2);
        char* d = buf_.data() + ini;
        for (qsizetype i = 0; i < s.size(); ++i) {
            const char16_t c = s[i].unicode();
            if (c < 0x80) {
                *d++ = static_cast<char>(c);
                continue;
            }
            const unsigned char b = CaractereWindows1252(c);
            *d++ = b ? static_cast<char>(b) : '?';
            // A character beyond the code page is one "?", even when it takes two code units.
            if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s[i + 1].unicode()))
                ++i;
        }
        *d++ = '\r';
        *d++ = '\n';
        buf_.resize(d - buf_.data());
        if (buf_.size() >= kBloco) Descarrega();
    }

    void Fecha() {
        Descarrega();
        arquivo_.Conclui();
    }

private:
    static constexpr qsizetype kBloco = 1 << 20;
    void Descarrega() {
        arquivo_.Escreve(buf_);
        buf_.resize(0); // keeps its capacity for the next block
    }

    ArquivoNovo arquivo_;
    QByteArray buf_;
};

// "dd/mm/yyyy" appended in place: a month's dump writes over a million dates.
void AcrescentaData(QString& linha, const QDate& d) {
    if (!d.isValid()) {
        linha += QLatin1String("30/12/1899");
        return;
    }
    // One calendar conversion for the three parts.
    int ano, mes, dia;
    d.getDate(&ano, &mes, &dia);
    if (ano < 0 || ano > 9999) {
        linha += FormataData(d);
        return;
    }
    char16_t t[10];
    t[0] = u'0' + dia / 10;
    t[1] = u'0' + dia % 10;
    t[2] = u'/';
    t[3] = u'0' + mes / 10;
    t[4] = u'0' + mes % 10;
    t[5] = u'/';
    for (int i = 9; i >= 6; --i, ano /= 10)
        t[i] = u'0' + ano % 10;
    linha.append(reinterpret_cast<const QChar*>(t), 10);
}

QString DataXml(const QDate& d) {
    QString r;
    AcrescentaData(r, d);
    return r;
}

// A value escaped in full; most values need nothing and are appended as they are.
void AcrescentaEscapado(QString& linha, const QString& v) {
    for (QChar c : v)
        if (c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') ||
            c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            linha += EscapaValorXml(v);
            return;
        }
    linha += v;
}

// One field as the XML dump writes it: its tags and the way its kind is formatted.
struct CampoXml {
    int indice;
    TipoCampo tipo;
    QString abre, fecha;
};

std::vector<CampoXml> CamposXml(const Tabela& t, const std::function<bool(const Campo&)>& incluir) {
    std::vector<CampoXml> r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (!incluir(c)) continue;
        const QString nome = c.Nome().toLower();
        r.push_back(CampoXml{i, c.Tipo(), QLatin1Char('<') + nome + QLatin1Char('>'),
                             QStringLiteral("</") + nome + QLatin1Char('>')});
    }
    return r;
}

// Values of the dump: patterns per kind, the empty value of the kind for a null. Decimals go through
// the media's direct form of "0.00###" (the same characters, without the general pattern engine).
class ValoresXml {
public:
    // pos -1: no row, the value is a null.
    void Acrescenta(QString& linha, const Tabela& t, int pos, const CampoXml& c) {
        linha += c.abre;
        const bool nulo = pos < 0 || t.NuloEm(pos, c.indice);
        switch (c.tipo) {
        case TipoCampo::Texto:
            if (!nulo) AcrescentaEscapado(linha, t.TextoEm(pos, c.indice));
            break;
        case TipoCampo::Decimal:
            numero_.clear();
            AnexaDecimalMidia(numero_, nulo ? 0.0 : t.ValorEm(pos, c.indice).toDouble());
            linha += QLatin1StringView(numero_.data(), static_cast<qsizetype>(numero_.size()));
            break;
        case TipoCampo::Inteiro:
            linha += FormataNumero(nulo ? 0.0 : static_cast<double>(t.ValorEm(pos, c.indice).toLongLong()),
                                   kInteiro);
            break;
        case TipoCampo::Data:
            AcrescentaData(linha, nulo ? QDate() : t.ValorEm(pos, c.indice).toDate());
            break;
        case TipoCampo::DataHora: {
            const QDateTime d = nulo ? QDateTime() : t.ValorEm(pos, c.indice).toDateTime();
            linha += d.isValid() ? FormataDataHora(d) : QStringLiteral("30/12/1899 00:00:00");
            break;
        }
        }
        linha += c.fecha;
    }

private:
    inline static const QString kInteiro = QStringLiteral("0###");
    std::string numero_;
};

// Puts back what a dump changed for its duration, also when writing failed.
class RestauraAoFim {
public:
    explicit RestauraAoFim(std::function<void()> f) : f_(std::move(f)) {}
    ~RestauraAoFim() {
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
        if (Tipo == 1)
            r += c.Nome();
        else if (Tipo == 2)
            r +=
                c.Tipo() == TipoCampo::Texto ? ConverteSimbolosParaXml(t.TextoEm(pos, i)) : t.TextoEm(pos, i);
        r += Separador;
    }
    return r;
}

} // namespace

QString RetornaColunas(const Tabela& DataSet, int Tipo, const QString& Separador) {
    try {
        if (Tipo != 2) return Colunas(DataSet, Tipo, Separador, -1);
        // The current row (the values being edited while it is in edit).
        QString r;
        for (int i = 0; i < DataSet.QuantidadeCampos(); ++i) {
            const Campo& c = DataSet.CampoDef(i);
            if (!c.visivel) continue;
            r += c.Tipo() == TipoCampo::Texto ? ConverteSimbolosParaXml(DataSet.Texto(i)) : DataSet.Texto(i);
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

    dados.DefineFiltrada(false);
    notas.DefineFiltrada(false);
    s.ui.Status(QStringLiteral("Gerando tabelas para tipo XML..."));
    ArquivoDump arq(nmXmlDestino);

    dados.CongelaAtualizacoes();
    RestauraAoFim fim([&] {
        dados.RetomaAtualizacoes();
        dados.Primeiro();
        s.ui.Progresso(0, 0);
    });
    dados.LimpaIndices();
    dados.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexIeDtRecebimento"),
                                             QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO")));
    dados.DefineIndiceAtivo(QStringLiteral("indexIeDtRecebimento"));
    notas.LimpaIndices();
    notas.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeDtNF"), QStringLiteral("CD_PRODUTOR_IE;DT_NF")));
    notas.DefineIndiceAtivo(QStringLiteral("indexIeDtNF"));

    ValoresXml valores;
    QString linha;

    arq.Linha(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    arq.Linha(u"<operacoesRecebimentoLeite>");

    // The declarant's visible fields among the first eight; the current row, read in place.
    linha = QStringLiteral("    <dadosDeclarante>");
    {
        int n = 0;
        const auto campos = CamposXml(decl, [&](const Campo&) { return n++ < 8; });
        const int atual = decl.Posicao();
        for (const CampoXml& c : campos)
            if (decl.CampoDef(c.indice).visivel) valores.Acrescenta(linha, decl, atual, c);
    }
    linha += QStringLiteral("    </dadosDeclarante>");
    arq.Linha(linha);

    arq.Linha(u"<periodo>");
    arq.Linha(QStringLiteral("  <inicio>") + DataXml(s.Periodo.IniMes) + QStringLiteral("</inicio>"));
    arq.Linha(QStringLiteral("  <fim>") + DataXml(s.Periodo.FimMes) + QStringLiteral("</fim>"));
    if (dados.Vazia()) arq.Linha(u"  <operacoes>SEM MOVIMENTO DECLARADO</operacoes>");
    arq.Linha(u"</periodo>");

    const int iIe = prod.IndiceCampo(QStringLiteral("CD_PRODUTOR_IE"));
    const CampoXml produtor[3] = {
        {iIe, TipoCampo::Texto, QStringLiteral("<cd_produtor_ie>"), QStringLiteral("</cd_produtor_ie>")},
        {prod.IndiceCampo(QStringLiteral("CD_PRODUTOR_CPF")), TipoCampo::Texto,
         QStringLiteral("<cd_produtor_cpf>"), QStringLiteral("</cd_produtor_cpf>")},
        {prod.IndiceCampo(QStringLiteral("NM_PRODUTOR")), TipoCampo::Texto, QStringLiteral("<nm_produtor>"),
         QStringLiteral("</nm_produtor>")}};
    const int nProdutores = prod.QuantidadeRegistros();

    arq.Linha(u"<produtoresCadastro>");
    for (int p = 0; p < nProdutores; ++p) {
        arq.Linha(u"  <produtor>");
        for (const CampoXml& c : produtor) {
            linha = QStringLiteral("    ");
            valores.Acrescenta(linha, prod, p, c);
            arq.Linha(linha);
        }
        arq.Linha(u"  </produtor>");
    }
    arq.Linha(u"</produtoresCadastro>");

    const auto camposNota = CamposXml(notas, [](const Campo& c) {
        return !QStringLiteral("CD_DECLARANTE_IE/CD_PRODUTOR_IE").contains(c.Nome());
    });
    const auto camposDados =
        CamposXml(dados, [](const Campo& c) { return c.Nome() != QLatin1String("CD_PRODUTOR_IE"); });
    const int iData = dados.IndiceCampo(QStringLiteral("DT_RECEBIMENTO"));

    arq.Linha(u"<mapaRecebimentos>");
    s.ui.Progresso(0, nProdutores);
    for (int p = 0; p < nProdutores; ++p) {
        s.ui.Progresso(p + 1, nProdutores);
        const QString ie = prod.TextoEm(p, iIe);
        const Faixa fn = notas.FaixaIndice({ie});
        if (fn.Vazia()) continue;
        arq.Linha(QStringLiteral("  <produtor IE=\"") + EscapaValorXml(ie) + QStringLiteral("\">"));
        arq.Linha(u"    <dadosProdutor>");
        for (const CampoXml& c : produtor) {
            linha = QStringLiteral("      ");
            valores.Acrescenta(linha, prod, p, c);
            arq.Linha(linha);
        }
        arq.Linha(u"    </dadosProdutor>");
        arq.Linha(u"    <notasFiscais>");
        for (int n = fn.inicio; n < fn.fim; ++n) {
            linha = QStringLiteral("      <nota>");
            for (const CampoXml& c : camposNota)
                valores.Acrescenta(linha, notas, n, c);
            linha += QStringLiteral("      </nota>");
            arq.Linha(linha);
        }
        arq.Linha(u"    </notasFiscais>");
        const Faixa fd = dados.FaixaIndice({ie});
        if (!fd.Vazia()) {
            arq.Linha(u"    <movimentacaoDiaria>");
            for (int d = fd.inicio; d < fd.fim; ++d) {
                // The day: the first two characters of the date's text ("" for a null date).
                const QDate data = dados.ValorEm(d, iData).toDate();
                const QString dia = data.isValid() ? DataXml(data).left(2) : QString();
                linha = QStringLiteral("       <d") + dia + QLatin1Char('>');
                for (const CampoXml& c : camposDados)
                    valores.Acrescenta(linha, dados, d, c);
                linha += QStringLiteral("      </d") + dia + QLatin1Char('>');
                arq.Linha(linha);
            }
            arq.Linha(u"    </movimentacaoDiaria>");
        }
        arq.Linha(u"  </produtor>");
    }
    arq.Linha(u"</mapaRecebimentos>");
    arq.Linha(u"</operacoesRecebimentoLeite>");
    arq.Fecha();
}

void GravarTabelasParaTxt(Sistema& s, const QString& nmTxtDestino, bool) {
    Tabela& decl = s.dados->cdsDeclarantes;
    Tabela& prod = s.dados->cdsProdutores;
    Tabela& dados = s.dados->cdsDados;
    Tabela& notas = s.dados->cdsNotasFiscais;

    QString mensagem;
    if (dados.Vazia())
        mensagem += QStringLiteral("Arquivo de dados de operações de recebimentos de leite vazio!\n");
    if (prod.Vazia()) mensagem += QStringLiteral("Arquivo de dados do cadastro de produtores vazio!\n");
    if (notas.Vazia()) mensagem += QStringLiteral("Arquivo de dados de notas fiscais vazio!\n");
    if (!mensagem.isEmpty()) {
        s.ui.Mensagem(mensagem, QString(), Icone::Erro);
        return;
    }

    for (Tabela* t : {&dados, &notas, &prod})
        t->CongelaAtualizacoes();
    RestauraAoFim fim([&] {
        for (Tabela* t : {&dados, &notas, &prod}) {
            t->Primeiro();
            t->RetomaAtualizacoes();
        }
        s.ui.Status(QString());
        s.ui.Progresso(0, 0);
    });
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
    arq.Linha(QStringLiteral("100|") + RetornaColunas(decl, 1, sep));
    arq.Linha(QStringLiteral("200|") + RetornaColunas(dados, 1, sep));
    arq.Linha(QStringLiteral("300|") + RetornaColunas(notas, 1, sep));
    arq.Linha(QStringLiteral("400|") + RetornaColunas(prod, 1, sep));

    s.ui.Progresso(0, total);
    arq.Linha(QStringLiteral("111|") + RetornaColunas(decl, 2, sep));

    qint64 feitas = 0;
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
    arq.Linha(u"999|FIM|");
    arq.Fecha();
}

} // namespace brenvo
