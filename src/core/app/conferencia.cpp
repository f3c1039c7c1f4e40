/*
 * Checks an imported month of receipts for signs of error and builds chart data from it. ResumeMes
 * condenses the data tables into per-producer totals and the vehicle plates used by more than one
 * producer on the same day. ConfereLitros and AvisosDoMes compare that summary with the tolerances
 * and, when a load copy of the previous month exists in the saved-files folder, with that month's
 * summary. The previous month is read into a separate Sistema on the same working folder, so the
 * open month's tables stay as they are. ConfereMes combines these steps into one
 * ResultadoConferencia, and the Grafico functions turn the same data into labelled bars.
 */
#include "app/conferencia.h"

#include "app/regras_tabelas.h"
#include "app/tabelas_exemplo.h"
#include "declarants/declarantes.h"
#include "sistema/nomes_periodo.h"
#include "util/formatos.h"

#include <QDir>

#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace brenvo {

namespace {

// Litres are kept with two decimals: smaller differences are the sums' rounding.
constexpr double kCentesimo = 0.005;

// Two-decimal grouped pattern, used for every litre figure in these texts.
QString Litros(double v) {
    return FormataNumero(v, QStringLiteral("#,##0.00"));
}

// With no name known, only the IE is shown.
QString Produtor(const QString& ie, const QString& nome) {
    return nome.isEmpty() ? QStringLiteral("Produtor IE %1").arg(ie)
                          : QStringLiteral("Produtor IE %1 (%2)").arg(ie, nome);
}

} // namespace

// Producers are keyed by trimmed IE. An IE met only in the invoice table still gets an entry, with
// zero receipts and zero litres received. Names come from the producer register only for IEs
// already present. Without a CD_PLACA field, the plate check is skipped for the whole table.
ResumoMes ResumeMes(const ModuloDados& dados) {
    ResumoMes r;
    const Tabela& d = dados.cdsDados;
    const bool temPlaca = d.ProcuraCampo(QStringLiteral("CD_PLACA")) >= 0;
    QHash<QString, QStringList> iesPorDiaPlaca;
    QList<QString> ordemDiaPlaca;
    for (int i = 0, n = d.QuantidadeRegistros(); i < n; ++i) {
        const QString ie = d.TextoEm(i, QStringLiteral("CD_PRODUTOR_IE")).trimmed();
        ProdutorConferido& p = r.produtores[ie];
        p.litrosRecebidos += d.ValorEm(i, QStringLiteral("QT_LITROS")).toDouble();
        ++p.recebimentos;
        if (!temPlaca) continue;
        const QString placa = d.TextoEm(i, QStringLiteral("CD_PLACA")).trimmed().toUpper();
        const QDate dia = d.ValorEm(i, QStringLiteral("DT_RECEBIMENTO")).toDate();
        if (placa.isEmpty() || !dia.isValid()) continue;
        // The ISO date is always ten characters, so left(10) and mid(11) split the key back apart
        // below. Sorting the keys as text sorts them by day, then by plate.
        const QString chave = dia.toString(Qt::ISODate) + QLatin1Char('|') + placa;
        QStringList& ies = iesPorDiaPlaca[chave];
        // operator[] creates an empty list the first time a key is seen, so each key is listed
        // once. Repeated rows of the same producer add no duplicate IE.
        if (ies.isEmpty()) ordemDiaPlaca << chave;
        if (!ies.contains(ie)) ies << ie;
    }
    const Tabela& nf = dados.cdsNotasFiscais;
    for (int i = 0, n = nf.QuantidadeRegistros(); i < n; ++i)
        r.produtores[nf.TextoEm(i, QStringLiteral("CD_PRODUTOR_IE")).trimmed()].litrosNotas +=
            nf.ValorEm(i, QStringLiteral("QT_LITROS")).toDouble();
    const Tabela& pr = dados.cdsProdutores;
    for (int i = 0, n = pr.QuantidadeRegistros(); i < n; ++i) {
        const auto it = r.produtores.find(pr.TextoEm(i, QStringLiteral("CD_PRODUTOR_IE")).trimmed());
        if (it != r.produtores.end()) it->nome = pr.TextoEm(i, QStringLiteral("NM_PRODUTOR")).trimmed();
    }
    std::sort(ordemDiaPlaca.begin(), ordemDiaPlaca.end());
    for (const QString& chave : ordemDiaPlaca) {
        QStringList ies = iesPorDiaPlaca.value(chave);
        // A plate used by a single producer that day is normal; only two or more distinct IEs make
        // an entry, with their IEs sorted.
        if (ies.size() < 2) continue;
        ies.sort();
        r.placas.append({QDate::fromString(chave.left(10), Qt::ISODate), chave.mid(11), ies});
    }
    return r;
}

// A difference passes when it is within the absolute tolerance, or within the percentage of the
// invoice litres, each with half a hundredth of slack. For example, 1015 litres received against
// 1000 in invoices, with t.litros 10 and t.percentual 2: 15 exceeds 10.005, but 1500 ≤ 2000.005,
// so no entry is made.
QList<DiferencaLitros> ConfereLitros(const ResumoMes& mes, const ToleranciasConferencia& t) {
    QList<DiferencaLitros> lista;
    for (auto it = mes.produtores.cbegin(); it != mes.produtores.cend(); ++it) {
        const double dif = std::fabs(it->litrosRecebidos - it->litrosNotas);
        if (dif <= t.litros + kCentesimo) continue;
        // A producer without invoice litres has no base for the share: any difference is above it.
        if (it->litrosNotas > 0 && dif * 100.0 <= t.percentual * it->litrosNotas + kCentesimo) continue;
        lista.append({it.key(), it->nome, it->litrosRecebidos, it->litrosNotas});
    }
    return lista;
}

QString TextoDiferenca(const DiferencaLitros& d) {
    QString texto = Produtor(d.ie, d.nome) +
                    QStringLiteral(": recebimentos %1 litros, notas fiscais %2 litros, diferença %3 litros")
                        .arg(Litros(d.litrosRecebidos), Litros(d.litrosNotas), Litros(d.Diferenca()));
    // The percentage is appended only when there are invoice litres, as a share of them, so there
    // is never a division by zero.
    if (d.litrosNotas > 0)
        texto += QStringLiteral(" (%1%)").arg(
            FormataNumero(d.Diferenca() * 100.0 / d.litrosNotas, QStringLiteral("#,##0.00")));
    return texto;
}

// Warnings come in order: shared plates, then producers with more receipts than days in the month.
// Only with a previous month do new producers, large changes in litres and producers that vanished
// follow. A diasNoMes of 0 turns the receipts-per-day check off.
QStringList AvisosDoMes(const ResumoMes& mes, int diasNoMes, const ResumoMes* anterior,
                        const ToleranciasConferencia& t) {
    QStringList avisos;
    for (const PlacaCompartilhada& p : mes.placas)
        avisos << QStringLiteral("Placa %1 em recebimentos de %2 produtores no dia %3: IE %4")
                      .arg(p.placa)
                      .arg(p.ies.size())
                      .arg(FormataData(p.dia), p.ies.join(QStringLiteral(", ")));
    for (auto it = mes.produtores.cbegin(); it != mes.produtores.cend(); ++it)
        if (diasNoMes > 0 && it->recebimentos > diasNoMes)
            avisos << Produtor(it.key(), it->nome) + QStringLiteral(": %1 recebimentos num mês de %2 dias")
                                                         .arg(it->recebimentos)
                                                         .arg(diasNoMes);
    if (!anterior) return avisos;
    for (auto it = mes.produtores.cbegin(); it != mes.produtores.cend(); ++it) {
        const auto antes = anterior->produtores.constFind(it.key());
        if (antes == anterior->produtores.cend()) {
            avisos << Produtor(it.key(), it->nome) +
                          QStringLiteral(": novo neste mês (não constava no mês anterior)");
            continue;
        }
        const double de = antes->litrosRecebidos, para = it->litrosRecebidos;
        // A previous month without positive litres gives no base for a percentage, so no change is
        // reported.
        if (de <= 0) continue;
        // For example, 1000 litres before and 1300 now give a variacao of 30, which is warned
        // whenever t.variacaoMensal is below 29.995.
        const double variacao = (para - de) * 100.0 / de;
        if (std::fabs(variacao) > t.variacaoMensal + kCentesimo)
            avisos << Produtor(it.key(), it->nome) +
                          QStringLiteral(": litros recebidos passaram de %1 no mês anterior para %2 (%3%)")
                              .arg(Litros(de), Litros(para),
                                   FormataNumero(variacao, QStringLiteral("+#,##0.00;-#,##0.00")));
    }
    for (auto it = anterior->produtores.cbegin(); it != anterior->produtores.cend(); ++it)
        if (!mes.produtores.contains(it.key()))
            avisos << Produtor(it.key(), it->nome) +
                          QStringLiteral(": constava no mês anterior e não aparece neste mês");
    return avisos;
}

// The path joins the saved-files folder, the period radical (built from the mode letter, the
// segment code, the selected declarant's IE and the previous month as yyyyMM) and "_Carga.xml"; a
// January period looks for December of the year before. The result is empty when no month is open
// or no such file exists.
QString CargaDoMesAnterior(const Sistema& s) {
    if (!s.Periodo.IniMes.isValid()) return QString();
    const QString ie = s.dados->cdsDeclarantes.Texto(QStringLiteral("CD_IE"));
    const QString carga =
        s.DirArquivosSalvos +
        RetornaRadicalNomesPeriodo(s.LetraModo(), s.SegmentoSelecionado.Codigo, ie,
                                   s.Periodo.IniMes.addMonths(-1).toString(QStringLiteral("yyyyMM"))) +
        QStringLiteral("_Carga.xml");
    return QFileInfo::exists(carga) ? carga : QString();
}

namespace {

// Keeps the first message the reading of the previous month tells, to say why it failed.
class InteracaoColetora : public InteracaoSilenciosa {
public:
    // Only the first message is kept; the title and icon are dropped, and nothing reaches the
    // user.
    void Mensagem(const QString& texto, const QString&, Icone) override {
        if (primeira.isEmpty()) primeira = texto;
    }
    QString primeira;
};

// The declarant row of the IE in s's register, appended to t; false when the register has none.
bool CopiaDeclarante(const Tabela& origem, Tabela& t, const QString& ie) {
    // Fields are matched by name, so a register field the target table lacks is skipped; the row
    // is written with Grava after the copy.
    const int i = ProcuraPosicaoDeclarantePorIe(origem, ie);
    if (i < 0) return false;
    t.Anexa();
    for (int c = 0; c < origem.QuantidadeCampos(); ++c) {
        const int destino = t.ProcuraCampo(origem.CampoDef(c).Nome());
        if (destino >= 0) t.DefineValor(destino, origem.ValorEm(i, c));
    }
    t.Grava();
    return true;
}

} // namespace

// The temporary Sistema takes the clock, operating mode and selected segment from s, and gets only
// the declarant row of the IE that IeDaCarga reads from the path. On failure problema holds the
// first message the reading showed, else the exception's text, else a generic text with the path,
// and no summary is returned.
std::optional<ResumoMes> ResumeCargaAnterior(const Sistema& s, const QString& carga, QString& problema) {
    InteracaoColetora ui;
    // Not CriaSistema: that would also clear the workspace's leftovers under a running window.
    Sistema outro(ui, s.DirCorrente, s.ambiente);
    InstalaRegrasTabelas(outro);
    outro.relogio = s.relogio;
    outro.ModoOperacional = s.ModoOperacional;
    outro.SegmentoSelecionado = s.SegmentoSelecionado;
    const QString ie = IeDaCarga(carga);
    bool lido = false;
    try {
        CriaDiretorios(outro);
        if (!CopiaDeclarante(s.dados->cdsDeclarantes, outro.dados->cdsDeclarantes, ie)) {
            problema = QStringLiteral("Declarante de IE %1 não encontrado no cadastro.").arg(ie);
            return std::nullopt;
        }
        lido = LeMesDaCarga(outro, carga);
    } catch (const std::exception& e) {
        // The exception's text is used only when no message came before it.
        if (ui.primeira.isEmpty()) ui.primeira = QString::fromUtf8(e.what());
    }
    if (!lido) {
        problema = ui.primeira.isEmpty() ? QStringLiteral("A cópia de carga %1 não pôde ser lida.")
                                               .arg(QDir::toNativeSeparators(carga))
                                         : ui.primeira;
        return std::nullopt;
    }
    return ResumeMes(*outro.dados);
}

// A month with no valid start gives 0 days, which turns off the receipts-per-day warning. A
// previous month that cannot be used goes into observacao, not into avisos.
ResultadoConferencia ConfereMes(const Sistema& s, const ToleranciasConferencia& t) {
    ResultadoConferencia r;
    r.tolerancias = t;
    const ResumoMes mes = ResumeMes(*s.dados);
    const int dias = s.Periodo.IniMes.isValid() ? s.Periodo.IniMes.daysInMonth() : 0;
    r.diferencas = ConfereLitros(mes, t);
    const QString carga = CargaDoMesAnterior(s);
    std::optional<ResumoMes> anterior;
    if (carga.isEmpty()) {
        r.observacao =
            QStringLiteral("Sem cópia de carga do mês anterior: comparação com o mês anterior não feita.");
    } else {
        QString problema;
        anterior = ResumeCargaAnterior(s, carga, problema);
        if (anterior)
            r.cargaAnterior = carga;
        else
            r.observacao = QStringLiteral("A cópia de carga do mês anterior %1 não pôde ser lida (%2): "
                                          "comparação com o mês anterior não feita.")
                               .arg(QDir::toNativeSeparators(carga), problema);
    }
    r.avisos = AvisosDoMes(mes, dias, anterior ? &*anterior : nullptr, t);
    return r;
}

QList<double> LitrosPorDia(const ModuloDados& dados, const QDate& inicioMes) {
    // One zero slot per day of the start month. Rows dated outside that month are skipped. A table
    // lacking either field returns the zeros as they are.
    QList<double> litros(inicioMes.isValid() ? inicioMes.daysInMonth() : 0, 0.0);
    const Tabela& d = dados.cdsDados;
    const int iData = d.ProcuraCampo(QStringLiteral("DT_RECEBIMENTO"));
    const int iLitros = d.ProcuraCampo(QStringLiteral("QT_LITROS"));
    if (iData < 0 || iLitros < 0) return litros;
    for (int i = 0, n = d.QuantidadeRegistros(); i < n; ++i) {
        const QDate dia = d.ValorEm(i, iData).toDate();
        if (dia.year() != inicioMes.year() || dia.month() != inicioMes.month()) continue;
        // day() counts from 1, so day 1 goes to slot 0.
        litros[dia.day() - 1] += d.ValorEm(i, iLitros).toDouble();
    }
    return litros;
}

// Only producers with positive litres take part, and stable_sort keeps the summary's order among
// equal totals. A negative n gives an empty list through max(n, 0).
QList<ProdutorLitros> MaioresProdutores(const ResumoMes& mes, int n) {
    QList<ProdutorLitros> todos;
    for (auto it = mes.produtores.cbegin(); it != mes.produtores.cend(); ++it)
        if (it->litrosRecebidos > 0) todos.append({it.key(), it->nome, it->litrosRecebidos});
    std::stable_sort(todos.begin(), todos.end(),
                     [](const ProdutorLitros& a, const ProdutorLitros& b) { return a.litros > b.litros; });
    if (todos.size() > n) todos.resize(std::max(n, 0));
    return todos;
}

namespace {

const QString kSemMes = QStringLiteral("Nenhum mês importado.");

} // namespace

// Without an open month or without rows, only the title and the matching no-data text are set.
// Otherwise there is one bar per day of the month, labelled with its number, worth its litres,
// with the full date and litres as its detail text.
Grafico GraficoLitrosPorDia(const Sistema& s) {
    Grafico g;
    const QDate inicio = s.Periodo.IniMes;
    g.semDados = kSemMes;
    if (!inicio.isValid() || s.dados->cdsDados.QuantidadeRegistros() == 0) {
        g.titulo = QStringLiteral("Litros recebidos por dia");
        if (inicio.isValid()) g.semDados = QStringLiteral("Nenhum recebimento no mês.");
        return g;
    }
    g.titulo =
        QStringLiteral("Litros recebidos por dia - %1").arg(inicio.toString(QStringLiteral("MM/yyyy")));
    const QList<double> litros = LitrosPorDia(*s.dados, inicio);
    for (int i = 0; i < litros.size(); ++i)
        g.itens.append(
            {QString::number(i + 1), litros[i],
             QStringLiteral("%1: %2 litros").arg(FormataData(inicio.addDays(i)), Litros(litros[i]))});
    return g;
}

// Each bar is labelled with the producer's name, or the IE when the register has none. The no-data
// text depends only on whether a month is open; an empty item list is left to the chart.
Grafico GraficoMaioresProdutores(const Sistema& s, int n) {
    Grafico g;
    g.titulo = QStringLiteral("Os %1 maiores produtores do mês (litros recebidos)").arg(n);
    g.semDados = s.Periodo.IniMes.isValid() ? QStringLiteral("Nenhum recebimento no mês.") : kSemMes;
    for (const ProdutorLitros& p : MaioresProdutores(ResumeMes(*s.dados), n))
        g.itens.append({p.nome.isEmpty() ? p.ie : p.nome, p.litros,
                        Produtor(p.ie, p.nome) + QStringLiteral(": %1 litros").arg(Litros(p.litros))});
    return g;
}

} // namespace brenvo
