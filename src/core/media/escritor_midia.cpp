/*
 * Writes the data part of the media, the text that GravaCabecalhoArquivoXML later wraps between
 * "<dados>" and "</dados>", into a temporary file. GeraDadosParaTransmissao clears the error list,
 * holds the three tables with CongelamentoTabela and orders them by producer IE. It then writes
 * the declarant block, the general parameters and one producer element per row of cdsProdutores.
 * Invoices and daily receipts are taken from each producer's index range, found by IE. Missing or
 * invalid values do not stop the walk: they are added to s.slErros and the element is left out.
 * Only write, table or standard exceptions make the run fail. In every case the tables are left
 * unfiltered at their first row.
 */
#include "media/escritor_midia.h"

#include "media/dump_tabelas.h"

#include "base/versao.h"
#include "media/formatos_midia.h"
#include "sistema/sistema.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/erro.h"
#include "util/escrita_buffer.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

namespace {

const QString kIndiceRecebimentos = QStringLiteral("indexIeDtRecebimento");
const QString kIndiceProdutores = QStringLiteral("indexIeProdutores");
const QString kIndiceNotas = QStringLiteral("indexIeDataNota");
const QString kCampoIe = QStringLiteral("CD_PRODUTOR_IE");

// Empty or only blanks and control characters, as a trimmed text would be empty.
bool EmBranco(QStringView s) {
    // Any character at or below U+0020 counts as blank, and an empty string is blank. So " \t" is
    // blank and " a" is not.
    for (QChar c : s)
        if (c.unicode() > ' ') return false;
    return true;
}

// Already a plate as the media wants it: seven upper-case letters or digits.
bool PlacaLimpa(QStringView s) {
    // "ABC1D23" passes; "abc1234" (lower case) and "ABC-1234" (eight characters) do not and go
    // through cleaning.
    if (s.size() != 7) return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (!((u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))) return false;
    }
    return true;
}

// A field as the walk needs it.
struct CampoSaida {
    int indice;
    TipoCampo tipo;
    QString nome;
    QString rotulo;
    std::string abre, fecha; // "<name>" and "</name>", the name in lower case
    // True only for a text field named CD_PLACA, which then goes through plate cleaning and
    // checking.
    bool placa;
};

// Keeps the fields accepted by fica, in field order. The tags are built once here, so the row
// loops only copy them.
std::vector<CampoSaida> CamposSaida(const Tabela& t, const std::function<bool(const QString&)>& fica) {
    std::vector<CampoSaida> r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (!fica(c.Nome())) continue;
        // Element names are the field names in lower case, converted to the file's code page.
        const std::string elemento = ParaWindows1252(c.Nome().toLower()).toStdString();
        r.push_back({i, c.Tipo(), c.Nome(), c.RotuloExibicao(), "<" + elemento + ">", "</" + elemento + ">",
                     c.Tipo() == TipoCampo::Texto && c.Nome() == QLatin1String("CD_PLACA")});
    }
    return r;
}

void Elemento(EscritaBuffer& out, const QString& nome, const QString& valor) {
    out.A("<").T(nome).A(">").V(valor).A("</").T(nome).A(">");
}

// A table value between its tags; numbers and dates go straight into the buffer.
void Elemento(EscritaBuffer& out, const CampoSaida& c, const QVariant& v) {
    // Decimal, date and date-time values are appended to the bytes directly. Text goes through V,
    // and any other type goes through FormataValorMidia.
    out.A(c.abre);
    switch (c.tipo) {
    case TipoCampo::Decimal:
        AnexaDecimalMidia(out.Bytes(), v.toDouble());
        break;
    case TipoCampo::Data:
        AnexaDataMidia(out.Bytes(), v.toDate());
        break;
    case TipoCampo::DataHora:
        AnexaDataHora(v.toDateTime(), out.Bytes());
        break;
    case TipoCampo::Texto:
        out.V(v.toString());
        break;
    default:
        out.V(FormataValorMidia(c.tipo, v));
    }
    out.A(c.fecha);
}

// Orders the three tables as the walk needs them, with no filter left on.
void PreparaTabelas(ModuloDados& d) {
    Tabela& rec = d.cdsDados;
    // The receipts and producers indexes are added only the first time and reused after that.
    // Ordering by IE, then date, puts each producer's rows in one contiguous range for
    // FaixaIndice.
    if (!rec.ExisteIndice(kIndiceRecebimentos))
        rec.AdicionaIndice(
            DefinicaoIndice::De(kIndiceRecebimentos, QStringLiteral("CD_PRODUTOR_IE;DT_RECEBIMENTO")));
    rec.DefineIndiceAtivo(kIndiceRecebimentos);
    Tabela& prod = d.cdsProdutores;
    if (!prod.ExisteIndice(kIndiceProdutores))
        prod.AdicionaIndice(DefinicaoIndice::De(kIndiceProdutores, kCampoIe));
    prod.DefineIndiceAtivo(kIndiceProdutores);
    Tabela& nf = d.cdsNotasFiscais;
    // The invoices table loses all its indexes and gets the IE;DT_NF index again on every run.
    nf.LimpaIndices();
    nf.AdicionaIndice(DefinicaoIndice::De(kIndiceNotas, QStringLiteral("CD_PRODUTOR_IE;DT_NF")));
    nf.DefineIndiceAtivo(kIndiceNotas);
    // The media carries the whole month: a filter left on a grid must not shorten it.
    for (Tabela* t : {&rec, &prod, &nf}) {
        t->DefineFiltrada(false);
        // Each table starts again from its first row.
        t->Primeiro();
    }
}

void EscreveDeclarante(Sistema& s, EscritaBuffer& out) {
    out.A("    <dadosDeclarante>").Fim();
    // In the tax office's own network every media is a test one.
    if (DominioRede() == QLatin1String("BRAMOTA"))
        out.A("<ambiente>TESTE QOR - SEM VALOR LEGAL</ambiente>").Fim();
    else if (s.ModoOperacional == moModoOperacionalHomologacao)
        out.A("<ambiente>HOMOLOGACAO - SEM VALOR LEGAL</ambiente>").Fim();
    else if (s.ModoOperacional == moModoOperacionalProducao)
        out.A("<ambiente>MODO PRODUCAO</ambiente>").Fim();

    const Tabela& t = s.dados->cdsDeclarantes;
    // Only the declarant's first eight fields are written, or fewer if the table has fewer. Values
    // come from the current row of cdsDeclarantes.
    const int n = std::min(8, t.QuantidadeCampos());
    for (int i = 0; i < n; ++i) {
        const Campo& c = t.CampoDef(i);
        const QVariant v = t.Valor(i);
        // A required field that is null or blank is reported and left out. An optional blank field
        // is still written, with an empty value.
        if (c.obrigatorio && (!v.isValid() || EmBranco(t.Texto(i)))) {
            s.slErros << QStringLiteral("Declarante:  Campo ") + c.Nome() + QStringLiteral(" (") +
                             c.RotuloExibicao() + QStringLiteral(") não informado!");
            continue;
        }
        Elemento(out, c.Nome().toLower(), FormataValorMidia(c.Tipo(), v));
        out.Fim();
    }
    out.A("</dadosDeclarante>").Fim();
}

void EscreveParametros(Sistema& s, EscritaBuffer& out) {
    const ModuloDados& d = *s.dados;
    const TPeriodo& p = s.Periodo;
    out.A("    <parametrosGerais>").Fim();
    out.A("      <versaoDados>").V(VersaoAtual()).A("</versaoDados>").Fim();
    out.A("      <nomeEnvio>").V(QFileInfo(s.Parametros.Arquivo_Xml).fileName()).A("</nomeEnvio>").Fim();
    out.A("      <periodo>").Fim();
    // The year is padded to four digits and the month to two: year 5, month 3 gives "000503".
    out.A("        <anoMes>")
        .T(QStringLiteral("%1%2").arg(p.ano, 4, 10, QLatin1Char('0')).arg(p.mes, 2, 10, QLatin1Char('0')))
        .A("</anoMes>")
        .Fim();
    out.A("        <inicio>").T(FormataDataMidia(p.IniMes)).A("</inicio>").Fim();
    out.A("        <fim>").T(FormataDataMidia(p.FimMes)).A("</fim>").Fim();
    out.A("      </periodo>").Fim();
    out.A("      <segmentoCodigo>").V(s.SegmentoSelecionado.Codigo).A("</segmentoCodigo>").Fim();
    out.A("      <segmentoDescricao>").V(s.SegmentoSelecionado.Descricao).A("</segmentoDescricao>").Fim();
    // The counts cover whole tables, because PreparaTabelas has already turned every filter off.
    out.A("      <quantidadeProdutores>")
        .Inteiro(d.cdsProdutores.QuantidadeRegistros())
        .A("</quantidadeProdutores>")
        .Fim();
    out.A("      <quantidadeOperacoes>")
        .Inteiro(d.cdsDados.QuantidadeRegistros())
        .A("</quantidadeOperacoes>")
        .Fim();
    out.A("      <quantidadeNotas>")
        .Inteiro(d.cdsNotasFiscais.QuantidadeRegistros())
        .A("</quantidadeNotas>")
        .Fim();
    const QString barra = QStringLiteral("|");
    // The field names of each table, each followed by "|", as RetornaColunas gives them with Tipo
    // 1.
    out.A("      <colunasProdutores>")
        .V(RetornaColunas(d.cdsProdutores, 1, barra))
        .A("</colunasProdutores>")
        .Fim();
    out.A("      <colunasRecebimentos>")
        .V(RetornaColunas(d.cdsDados, 1, barra))
        .A("</colunasRecebimentos>")
        .Fim();
    out.A("      <colunasNotas>").V(RetornaColunas(d.cdsNotasFiscais, 1, barra)).A("</colunasNotas>").Fim();
    out.A("      <dataGeracaoXml>")
        .T(FormataValorMidia(TipoCampo::DataHora, s.Agora()))
        .A("</dataGeracaoXml>")
        .Fim();
    out.A("    </parametrosGerais>").Fim();
}

// What the producer walk reads from the receipts and invoices tables, resolved once.
struct Percurso {
    Tabela& rec;
    Tabela& nf;
    std::vector<CampoSaida> camposRec, camposNf;
    int dataRec;   // DT_RECEBIMENTO, -1 when the layout has none
    QString texto; // the text value being written, its room kept from value to value
};

void EscreveNotas(Sistema& s, EscritaBuffer& out, Percurso& w, Faixa faixa, const QString& ie,
                  const QString& nome) {
    out.A("<notasFiscais>").Fim();
    for (int p = faixa.inicio; p < faixa.fim; ++p) {
        out.A("      <nota>");
        for (const CampoSaida& c : w.camposNf) {
            // A null invoice field is reported and left out. A text field that is only blank is
            // written as it is.
            if (w.nf.NuloEm(p, c.indice)) {
                s.slErros << QStringLiteral("Produtor ") + ie + QLatin1Char(' ') + nome +
                                 QStringLiteral(" - Notas Fiscais: Campo ") + c.nome + QStringLiteral(" (") +
                                 c.rotulo + QStringLiteral(") não informado!");
                continue;
            }
            // Text is read into the reused w.texto, which avoids building a new string for each
            // value.
            if (c.tipo == TipoCampo::Texto) {
                w.nf.TextoEm(p, c.indice, w.texto);
                out.A(c.abre).V(w.texto).A(c.fecha);
            } else {
                Elemento(out, c, w.nf.ValorEm(p, c.indice));
            }
        }
        out.A("      </nota>").Fim();
    }
    out.A("</notasFiscais>").Fim();
}

void EscreveRecebimentos(Sistema& s, EscritaBuffer& out, Percurso& w, Faixa faixa, const QString& F,
                         const QString& nome) {
    out.A("    <movimentacaoDiaria>").Fim();
    const QDate vazia = DataVazia();
    for (int p = faixa.inicio; p < faixa.fim; ++p) {
        // The day of the month names the element; an absent date counts as the empty date (day 30).
        const QVariant data = w.dataRec >= 0 ? w.rec.ValorEm(p, w.dataRec) : QVariant();
        // A null date, or a layout without DT_RECEBIMENTO, gives DataVazia's day.
        const int dia = (data.isValid() ? data.toDate() : vazia).day();
        // Two digits without a terminator, used with size 2. Day 5 gives "d05" and day 30 gives
        // "d30".
        const char dd[2] = {char('0' + dia / 10), char('0' + dia % 10)};
        out.A("       <d").A(std::string_view(dd, 2)).A(">");
        for (const CampoSaida& c : w.camposRec) {
            const bool texto = c.tipo == TipoCampo::Texto;
            const bool nulo = w.rec.NuloEm(p, c.indice);
            // Text is read only when not null. Since the null test comes first, a stale w.texto is
            // never checked for a null field.
            if (texto && !nulo) w.rec.TextoEm(p, c.indice, w.texto);
            if (nulo || (texto && EmBranco(w.texto))) {
                s.slErros << QStringLiteral("Produtor ") + F + QLatin1Char(' ') + nome +
                                 QStringLiteral(" - Recebimentos:  Campo ") + c.nome + QStringLiteral(" (") +
                                 c.rotulo + QStringLiteral(") não informado!");
                continue;
            }
            if (c.placa) {
                QString placa = w.texto;
                // A plate that is not already clean is reduced by RetornaSomenteDigitosELetras,
                // and the result is checked again.
                if (!PlacaLimpa(placa)) placa = RetornaSomenteDigitosELetras(placa, 2);
                // A plate still rejected by TestaPlaca is reported with the value as cleaned, and
                // no element is written.
                if (!TestaPlaca(placa)) {
                    s.slErros << QStringLiteral("\tIE-Produtor: ") + F + QStringLiteral(" Campo ") + c.nome +
                                     QLatin1Char('(') + c.rotulo + QStringLiteral(") - ") + placa +
                                     QStringLiteral(": placa inválida! Informar \"0000000\" se inexistente!");
                    continue;
                }
                out.A(c.abre).V(placa).A(c.fecha);
                continue;
            }
            if (texto) {
                out.A(c.abre).V(w.texto).A(c.fecha);
                continue;
            }
            const QVariant v = w.rec.ValorEm(p, c.indice);
            // A date on or before the empty date, or a date-time on or before its midnight, counts
            // as missing and is reported instead of written.
            const bool semData =
                (c.tipo == TipoCampo::Data && v.toDate() <= vazia) ||
                (c.tipo == TipoCampo::DataHora && v.toDateTime() <= QDateTime(vazia, QTime(0, 0)));
            if (semData) {
                s.slErros << QStringLiteral("\tIE-Produtor: ") + F + QStringLiteral(" Campo ") + c.nome +
                                 QLatin1Char('(') + c.rotulo +
                                 QStringLiteral(
                                     "): data não informada. Verificar arquivo-fonte da importação!");
                continue;
            }
            Elemento(out, c, v);
        }
        out.A("      </d").A(std::string_view(dd, 2)).A(">").Fim();
    }
    out.A("    </movimentacaoDiaria>").Fim();
}

void EscreveProdutores(Sistema& s, EscritaBuffer& out) {
    ModuloDados& d = *s.dados;
    Tabela& prod = d.cdsProdutores;
    Percurso w{
        d.cdsDados, d.cdsNotasFiscais, {}, {}, d.cdsDados.ProcuraCampo(QStringLiteral("DT_RECEBIMENTO")), {}};
    const QString fora = QStringLiteral("CD_DECLARANTE_IE/CD_PRODUTOR_IE");
    // Invoice fields whose name occurs inside the fora text are left out, which covers both IE
    // fields.
    w.camposNf = CamposSaida(w.nf, [&](const QString& nome) { return !fora.contains(nome); });
    // Receipts leave out only the producer IE, which already appears as the producer's IE
    // attribute.
    w.camposRec = CamposSaida(w.rec, [&](const QString& nome) { return nome != kCampoIe; });
    const int pIe = prod.IndiceCampo(kCampoIe);
    const int pCpf = prod.IndiceCampo(QStringLiteral("CD_PRODUTOR_CPF"));
    const int pNome = prod.IndiceCampo(QStringLiteral("NM_PRODUTOR"));
    const bool permiteSemMovimento = s.cbPermitirSemMovimento;

    const int n = prod.QuantidadeRegistros();
    for (int p = 0; p < n; ++p) {
        // Progress runs from 1 to n. Pending UI events are processed during the walk.
        s.ui.Progresso(p + 1, n);
        s.ui.ProcessaEventosSeDevido();
        const QString ie = prod.TextoEm(p, pIe);
        const QString cpf = prod.TextoEm(p, pCpf);
        const QString nome = prod.TextoEm(p, pNome);
        const bool semIe = EmBranco(ie), semCpf = EmBranco(cpf), semNome = EmBranco(nome);
        // The producer is reported when any of IE, CPF or name is blank, but its element is still
        // written.
        if (semIe && semCpf && semNome)
            s.slErros << QStringLiteral("Tabela produtores: IE, CPF e Nome do produtor não informados!");
        else if (semIe || semCpf || semNome)
            s.slErros << QStringLiteral("Tabela produtores: IE, CPF ou Nome não contido na expressão (IE:") +
                             ie + QStringLiteral(" CPF: ") + cpf + QStringLiteral(" Nome: ") + nome +
                             QStringLiteral("+)");

        out.A("  <produtor IE=\"").V(ie).A("\">").Fim();
        out.A("    <dadosProdutor>").Fim();
        out.A("      <cd_produtor_cpf>").V(cpf).A("</cd_produtor_cpf>").Fim();
        out.A("      <nm_produtor>").V(nome).A("</nm_produtor>").Fim();

        const QVariantList chave{ie};
        // The same IE key finds the producer's range in the receipts and in the invoices, through
        // the indexes set by PreparaTabelas.
        const Faixa recebimentos = w.rec.FaixaIndice(chave);
        const Faixa notas = w.nf.FaixaIndice(chave);
        const bool R = !recebimentos.Vazia(), N = !notas.Vazia();
        const QString F = FormataINSC(ie, QStringLiteral("ZQ"));
        // A producer with neither receipts nor invoices gets a situation line only when
        // cbPermitirSemMovimento allows it. Otherwise each missing side is reported.
        if (!R && !N && permiteSemMovimento) {
            out.A("      <ds_situacao>")
                .T(QStringLiteral("NÃO INFORMADO/SEM MOVIMENTO"))
                .A("</ds_situacao>")
                .Fim();
        } else {
            const QString P = PadLeft(nome, 45, QLatin1Char('.'));
            if (!R)
                s.slErros << F + QLatin1Char(' ') + P +
                                 QStringLiteral(": Sem movimentação de recebimentos de leite no período");
            if (!N)
                s.slErros << F + QLatin1Char(' ') + P +
                                 QStringLiteral(": Nota Fiscal Global não encontrada para o produtor");
        }
        out.A("    </dadosProdutor>").Fim();
        // Invoices and receipts are written only when both exist. With receipts but no invoices,
        // only dadosProdutor is written, along with the reported error.
        if (R && N) {
            EscreveNotas(s, out, w, notas, ie, nome);
            EscreveRecebimentos(s, out, w, recebimentos, F, nome);
        }
        out.A("  </produtor>").Fim();
    }
}

} // namespace

bool GeraDadosParaTransmissao(Sistema& s, const QString& ArqTempo, QString* motivoFalha) {
    // Cleared first, so the list holds only this run's problems.
    s.slErros.clear();
    ModuloDados& d = *s.dados;
    bool ok = true;
    try {
        EscritaBuffer out(ArqTempo);
        s.ui.Progresso(0, d.cdsProdutores.QuantidadeRegistros());
        // The three tables are held for the whole write; c1 to c3 end with the try block.
        CongelamentoTabela c1(d.cdsDados), c2(d.cdsProdutores), c3(d.cdsNotasFiscais);
        PreparaTabelas(d);
        // Without producers, and without permission for a media without movement, the file is
        // completed with no content.
        if (d.cdsProdutores.Vazia() && !s.GerarMidiaSemMovimento) {
            out.Conclui();
        } else {
            EscreveDeclarante(s, out);
            EscreveParametros(s, out);
            out.A("<mapaRecebimentos>").Fim();
            EscreveProdutores(s, out);
            out.A("</mapaRecebimentos>").Fim();
            out.Conclui();
        }
    } catch (const ErroGravacao& e) {
        ok = false;
        if (motivoFalha) *motivoFalha = e.motivo();
    } catch (const ErroTabela& e) {
        ok = false;
        if (motivoFalha) *motivoFalha = e.Mensagem();
    } catch (const std::exception& e) {
        // Reached for any other standard exception. The ErroGravacao handler above it must stay
        // first, because ErroGravacao is a std::runtime_error.
        ok = false;
        if (motivoFalha) *motivoFalha = QString::fromLocal8Bit(e.what());
    }
    // The closing steps run in every case.
    for (Tabela* t : {&d.cdsDados, &d.cdsProdutores, &d.cdsNotasFiscais}) {
        // Each table is reset on its own, and errors here are swallowed, so one failing table
        // neither stops the others nor changes ok.
        try {
            t->DefineFiltrada(false);
            t->Primeiro();
        } catch (const std::exception&) {
        }
    }
    s.ui.Progresso(0, 0);
    // ok reports only write, table and standard exceptions. Validation problems are in s.slErros
    // even when ok is true.
    return ok;
}

} // namespace brenvo
