#include "gerador_mes.h"

#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <set>
#include <vector>

namespace brenvo::gerador {

namespace {

int Modulo11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

int SomaAlgarismos(int n) {
    int s = 0;
    for (; n > 0; n /= 10)
        s += n % 10;
    return s;
}

int Digito(QChar c) {
    return c.unicode() - '0';
}

QString Digitos(std::mt19937& rng, int n) {
    std::uniform_int_distribution<int> d(0, 9);
    QString r;
    r.reserve(n);
    for (int i = 0; i < n; ++i)
        r += QChar(u'0' + d(rng));
    return r;
}

// Every identifier leaves here checked by the program's own validators: a generator that wrote an
// invalid "valid" month would make every test built on it lie.
QString Confere(const QString& valor, bool valido, const char* oque) {
    if (!valido)
        throw std::logic_error(QStringLiteral("gerador: %1 %2 não passou na verificação")
                                   .arg(QString::fromLatin1(oque), valor)
                                   .toStdString());
    return valor;
}

QString Numero(qint64 centavos) {
    return FormataNumero(static_cast<double>(centavos) / 100.0, QStringLiteral("0.00###"));
}

QString DataTexto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// "<nome>valor</nome>" with the value escaped as the load copy escapes it.
QString Elemento(const char* nome, const QString& valor) {
    const QString n = QString::fromLatin1(nome);
    return QLatin1Char('<') + n + QLatin1Char('>') + EscapaValorXml(valor) + QStringLiteral("</") + n +
           QLatin1Char('>');
}

const char* const kPrenomes[] = {"JOÃO",     "JOSÉ",      "MARIA",     "ANTÔNIO",   "FRANCISCO",
                                 "ANA",      "LUÍS",      "SEBASTIÃO", "CONCEIÇÃO", "GERALDO",
                                 "MÁRCIA",   "PAULO",     "RAIMUNDA",  "JOAQUIM",   "TEREZINHA",
                                 "BENEDITO", "APARECIDA", "OSMAR",     "VICENTE",   "HELENA"};
const char* const kSobrenomes[] = {"DA SILVA", "DOS SANTOS", "DE OLIVEIRA", "SOUZA",   "PEREIRA",
                                   "ALVES",    "LIMA",       "GONÇALVES",   "RIBEIRO", "FERREIRA",
                                   "ARAÚJO",   "CARVALHO",   "MENDES",      "BATISTA", "CONCEIÇÃO"};
const char* const kSitios[] = {"SÍTIO SÃO JOSÉ", "FAZENDA BOA VISTA", "SÍTIO DAS PEDRAS",
                               "FAZENDA SANTA LUZIA", "SÍTIO ÁGUA LIMPA"};

struct Produtor {
    QString ie, cpf, nome;
};

// The producers that get each fault, spread over the month so that faults rarely meet.
class MapaFalhas {
public:
    MapaFalhas(const std::map<QString, int>& falhas, int produtores) {
        int deslocamento = 0;
        for (const auto& [nome, quantidade] : falhas) {
            std::set<int>& alvo = alvos_[nome];
            const int k = std::min(quantidade, produtores);
            for (int j = 0; j < k; ++j)
                alvo.insert((static_cast<long long>(j) * produtores / k + deslocamento) % produtores);
            deslocamento += 7;
        }
    }
    bool Tem(const char* falha, int produtor) const {
        const auto it = alvos_.find(QString::fromLatin1(falha));
        return it != alvos_.end() && it->second.count(produtor) > 0;
    }
    bool Tem(const char* falha) const { return alvos_.count(QString::fromLatin1(falha)) > 0; }

private:
    std::map<QString, std::set<int>> alvos_;
};

class Escritor {
public:
    explicit Escritor(const std::function<void(const QByteArray&)>& saida) : saida_(saida) {
        buf_.reserve(1 << 20);
    }
    void Linha(const QString& s) {
        buf_ += ParaWindows1252(s);
        buf_ += "\r\n";
        if (buf_.size() >= (1 << 20)) Descarrega();
    }
    void Descarrega() {
        if (!buf_.isEmpty()) saida_(buf_);
        buf_.clear();
    }

private:
    const std::function<void(const QByteArray&)>& saida_;
    QByteArray buf_;
};

} // namespace

const std::vector<std::pair<QString, QString>>& TiposFalha() {
    static const std::vector<std::pair<QString, QString>> tipos = {
        {"ie-invalida", "IE do produtor com dígito verificador errado"},
        {"cpf-invalido", "CPF do produtor com dígito verificador errado"},
        {"cpf-12", "CPF do produtor com 12 dígitos"},
        {"nome-vazio", "produtor sem nome"},
        {"fora-cadastro", "produtor ausente de <produtoresCadastro> (só no mapa)"},
        {"produtor-repetido", "elemento do produtor repetido no mapa"},
        {"placa-invalida", "um recebimento com placa inválida"},
        {"placa-vazia", "um recebimento sem placa"},
        {"data-fora", "um recebimento datado no mês anterior"},
        {"litros-invalido", "um recebimento com quantidade de litros que não é número"},
        {"sem-nota", "produtor sem nota fiscal global"},
        {"nota-repetida", "nota fiscal repetida"},
        {"nota-data-fora", "nota datada dois meses depois do período"},
        {"chave-invalida", "chave da NF-e com dígito verificador errado"},
        {"chave-vazia", "nota sem chave da NF-e"},
        {"frete-invalido", "responsabilidade do frete \"p\""},
        {"declarante", "CNPJ do declarante diferente do cadastro"},
        {"periodo", "início do período um dia depois"},
        {"malformado", "marca de fim errada no fim do mapa (XML malformado)"},
    };
    return tipos;
}

std::map<QString, int> LeFalhas(const QString& texto) {
    std::map<QString, int> r;
    for (const QString& parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = parte.trimmed();
        const qsizetype dois = p.indexOf(QLatin1Char(':'));
        const QString nome = dois < 0 ? p : p.left(dois);
        int n = 1;
        if (dois >= 0) {
            bool ok = false;
            n = p.mid(dois + 1).toInt(&ok);
            if (!ok || n < 1) throw ErroOpcao(QStringLiteral("quantidade inválida em \"%1\"").arg(p));
        }
        const auto& tipos = TiposFalha();
        if (std::none_of(tipos.begin(), tipos.end(), [&](const auto& t) { return t.first == nome; }))
            throw ErroOpcao(QStringLiteral("falha desconhecida: \"%1\"").arg(nome));
        r[nome] += n;
    }
    return r;
}

QString CompletaIeZQ(const QString& onze) {
    const QString base = onze.left(3) + QLatin1Char('0') + onze.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += SomaAlgarismos(Digito(base[i]) * (i % 2 == 0 ? 1 : 2));
    const int dv1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    static constexpr int pesos[12] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    soma = 0;
    for (int i = 0; i < 11; ++i)
        soma += Digito(onze[i]) * pesos[i];
    soma += dv1 * pesos[11];
    return onze + QString::number(dv1) + QString::number(Modulo11(soma));
}

QString CompletaCpf(const QString& nove) {
    int soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += Digito(nove[i]) * (10 - i);
    const int dv1 = Modulo11(soma);
    soma = 0;
    for (int i = 0; i < 9; ++i)
        soma += Digito(nove[i]) * (11 - i);
    return nove + QString::number(dv1) + QString::number(Modulo11(soma + dv1 * 2));
}

QString CompletaCnpj(const QString& doze) {
    static constexpr int pesos1[12] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static constexpr int pesos2[12] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};
    int soma1 = 0, soma2 = 0;
    for (int i = 0; i < 12; ++i) {
        soma1 += Digito(doze[i]) * pesos1[i];
        soma2 += Digito(doze[i]) * pesos2[i];
    }
    const int dv1 = Modulo11(soma1);
    return doze + QString::number(dv1) + QString::number(Modulo11(soma2 + dv1 * 2));
}

QString CompletaChaveNFe(const QString& q) {
    int soma = 0, peso = 2;
    for (int i = 42; i >= 0; --i) {
        soma += Digito(q[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return q + QString::number(Modulo11(soma));
}

QString GeraIeZQ(std::mt19937& rng) {
    QString onze;
    do
        onze = Digitos(rng, 11);
    while (onze == QString(11, QLatin1Char('0')));
    const QString ie = CompletaIeZQ(onze);
    return Confere(ie, ChecaInscZQ(ie), "IE");
}

QString GeraCpf(std::mt19937& rng) {
    QString nove;
    do
        nove = Digitos(rng, 9);
    while (nove == QString(9, nove[0]));
    const QString cpf = CompletaCpf(nove);
    return Confere(cpf, TestaCPF(cpf), "CPF");
}

QString GeraCnpj(std::mt19937& rng) {
    const QString cnpj = CompletaCnpj(Digitos(rng, 8) + QStringLiteral("0001"));
    return Confere(cnpj, TestaCgc(cnpj), "CNPJ");
}

QString GeraPlaca(std::mt19937& rng) {
    std::uniform_int_distribution<int> letra(0, 25), digito(0, 9), mercosul(0, 9), tipo(0, 1);
    QString p;
    for (int i = 0; i < 3; ++i)
        p += QChar(u'A' + letra(rng));
    p += QChar(u'0' + digito(rng));
    p += tipo(rng) ? QChar(u'A' + mercosul(rng)) : QChar(u'0' + digito(rng));
    p += QChar(u'0' + digito(rng));
    p += QChar(u'0' + digito(rng));
    return Confere(p, TestaPlaca(p), "placa");
}

namespace {

// What every format of one month shares: the producers with their faults, the trucks, the
// declarant's CNPJ as the file gives it.
struct Mes {
    const OpcoesMes& o;
    QDate ini, fim;
    int dias = 0;
    MapaFalhas falhas;
    std::vector<Produtor> produtores;
    std::vector<QString> placas;
    QString cnpj;
};

Mes PreparaMes(const OpcoesMes& o) {
    if (o.mes < 1 || o.mes > 12 || o.ano < 1900 || o.ano > 9999)
        throw ErroOpcao(QStringLiteral("ano/mês inválido: %1/%2").arg(o.ano).arg(o.mes));
    if (o.produtores < 0 || o.recebimentos < 0)
        throw ErroOpcao(QStringLiteral("quantidades não podem ser negativas"));
    const QDate ini(o.ano, o.mes, 1);
    Mes m{o,
          ini,
          QDate(o.ano, o.mes, ini.daysInMonth()),
          ini.daysInMonth(),
          MapaFalhas(o.falhas, std::max(o.produtores, 1)),
          {},
          {},
          o.cnpj};

    // The producers, sorted by IE as the load copy lists them.
    std::mt19937 rng(o.semente);
    std::vector<Produtor>& produtores = m.produtores;
    produtores.reserve(static_cast<std::size_t>(o.produtores));
    QSet<QString> ies;
    std::uniform_int_distribution<int> pct(0, 99);
    while (static_cast<int>(produtores.size()) < o.produtores) {
        Produtor p;
        p.ie = GeraIeZQ(rng);
        if (ies.contains(p.ie)) continue;
        ies.insert(p.ie);
        p.cpf = pct(rng) < 90 ? GeraCpf(rng) : GeraCnpj(rng);
        const int forma = pct(rng);
        const QString prenome = QString::fromUtf8(kPrenomes[rng() % std::size(kPrenomes)]);
        const QString sobrenome = QString::fromUtf8(kSobrenomes[rng() % std::size(kSobrenomes)]);
        if (forma < 85)
            p.nome = prenome + QLatin1Char(' ') + sobrenome;
        else if (forma < 97)
            p.nome = QString::fromUtf8(kSitios[rng() % std::size(kSitios)]) + QStringLiteral(" - ") + prenome;
        else
            p.nome = prenome + QLatin1Char(' ') + sobrenome + QStringLiteral(" & FILHOS");
        produtores.push_back(p);
    }
    std::sort(produtores.begin(), produtores.end(),
              [](const Produtor& a, const Produtor& b) { return a.ie < b.ie; });

    for (int i = 0; i < o.produtores; ++i) {
        Produtor& p = produtores[static_cast<std::size_t>(i)];
        if (m.falhas.Tem("ie-invalida", i)) {
            // Another last digit, one that no other producer has.
            for (int d = 1; d < 10; ++d) {
                QString outra = p.ie;
                outra[12] = QChar(u'0' + (Digito(p.ie[12]) + d) % 10);
                if (!ies.contains(outra)) {
                    p.ie = outra;
                    break;
                }
            }
        }
        if (m.falhas.Tem("cpf-invalido", i)) {
            p.cpf = CompletaCpf(p.cpf.left(9));
            p.cpf[10] = QChar(u'0' + (Digito(p.cpf[10]) + 1) % 10);
        }
        if (m.falhas.Tem("cpf-12", i)) p.cpf = p.cpf.left(11) + QLatin1Char('0');
        if (m.falhas.Tem("nome-vazio", i)) p.nome.clear();
    }

    if (m.falhas.Tem("declarante")) {
        std::mt19937 outro(o.semente + 1);
        do
            m.cnpj = GeraCnpj(outro);
        while (m.cnpj == o.cnpj);
    }

    // A pool of trucks: each producer's milk goes mostly on one route's truck.
    for (int i = 0; i < 300; ++i)
        m.placas.push_back(GeraPlaca(rng));
    return m;
}

struct RecebimentoProdutor {
    QDate data;
    qint64 centavos = 0;
    QString litros; // a text that is no number, when asked for
    QString placa;
};

struct NotaProdutor {
    QDate data;
    int numero = 0;
    QString chave;
    QString frete; // "P", "L" or the wrong flag
    qint64 litros = 0, mercadoria = 0, valorFrete = 0;
};

// One producer's month: the same values whatever the format, and whatever faults other producers get.
void MovimentoDoProdutor(const Mes& m, int i, std::vector<RecebimentoProdutor>& recebimentos,
                         NotaProdutor& nota) {
    const OpcoesMes& o = m.o;
    std::mt19937 r(o.semente * 7919u + static_cast<quint32>(i) * 104729u + 17u);
    std::uniform_int_distribution<int> base(5000, 80000), variacao(-20, 20), caminhao(0, 299);
    const int litrosDia = base(r);
    const QString placa = m.placas[static_cast<std::size_t>(caminhao(r))];

    // Receipts first: the invoice sums them.
    recebimentos.clear();
    qint64 total = 0;
    for (int j = 0; j < o.recebimentos; ++j) {
        RecebimentoProdutor rec;
        const int dia = 1 + static_cast<int>(static_cast<long long>(j) * m.dias / o.recebimentos);
        rec.data = QDate(o.ano, o.mes, dia);
        rec.centavos = static_cast<qint64>(litrosDia) * (100 + variacao(r)) / 100;
        total += rec.centavos;
        rec.placa = r() % 20 == 0 ? m.placas[static_cast<std::size_t>(caminhao(r))] : placa;
        if (j == 0) {
            if (m.falhas.Tem("data-fora", i)) rec.data = m.ini.addDays(-1);
            if (m.falhas.Tem("placa-invalida", i)) rec.placa = QStringLiteral("AB12345");
            if (m.falhas.Tem("placa-vazia", i)) rec.placa.clear();
            if (m.falhas.Tem("litros-invalido", i)) rec.litros = QStringLiteral("abc");
        }
        recebimentos.push_back(std::move(rec));
    }

    std::uniform_int_distribution<int> preco(210, 260), cnf(0, 99999999);
    nota.litros = total;
    nota.mercadoria = total * preco(r) / 100;
    const bool laticinio = r() % 3 == 0;
    nota.valorFrete = laticinio ? total * 5 / 100 : 0;
    nota.numero = 1000 + i;
    do {
        const QString semDv = QStringLiteral("31") + m.fim.toString(QStringLiteral("yyMM")) + o.cnpj +
                              QStringLiteral("55") + QStringLiteral("001") +
                              QStringLiteral("%1").arg(nota.numero, 9, 10, QLatin1Char('0')) +
                              QStringLiteral("1") + QStringLiteral("%1").arg(cnf(r), 8, 10, QLatin1Char('0'));
        nota.chave = CompletaChaveNFe(semDv);
    } while (!TestaChaveNFe(nota.chave));
    if (m.falhas.Tem("chave-invalida", i)) nota.chave[43] = QChar(u'0' + (Digito(nota.chave[43]) + 1) % 10);
    if (m.falhas.Tem("chave-vazia", i)) nota.chave.clear();
    nota.data = m.falhas.Tem("nota-data-fora", i) ? m.ini.addMonths(2) : m.fim;
    nota.frete = m.falhas.Tem("frete-invalido", i) ? QStringLiteral("p")
                 : laticinio                       ? QStringLiteral("L")
                                                   : QStringLiteral("P");
}

} // namespace

void GeraMesXml(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida) {
    const Mes m = PreparaMes(o);
    const MapaFalhas& falhas = m.falhas;

    Escritor e(saida);
    e.Linha(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    e.Linha(QStringLiteral("<operacoesRecebimentoLeite>"));
    e.Linha(QStringLiteral("    <dadosDeclarante>") + Elemento("nm_declarante", o.nome.left(70)) +
            Elemento("cd_cnpj", m.cnpj) + Elemento("cd_ie", o.ie) + Elemento("ds_email", o.email) +
            QStringLiteral("    </dadosDeclarante>"));
    e.Linha(QStringLiteral("<periodo>"));
    e.Linha(QStringLiteral("  <inicio>") + DataTexto(falhas.Tem("periodo") ? m.ini.addDays(1) : m.ini) +
            QStringLiteral("</inicio>"));
    e.Linha(QStringLiteral("  <fim>") + DataTexto(m.fim) + QStringLiteral("</fim>"));
    if (o.produtores == 0 || o.recebimentos == 0)
        e.Linha(QStringLiteral("  <operacoes>SEM MOVIMENTO DECLARADO</operacoes>"));
    e.Linha(QStringLiteral("</periodo>"));

    auto dadosProdutor = [&](const Produtor& p, const QString& recuo) {
        e.Linha(recuo + Elemento("cd_produtor_ie", p.ie));
        e.Linha(recuo + Elemento("cd_produtor_cpf", p.cpf));
        e.Linha(recuo + Elemento("nm_produtor", p.nome));
    };

    e.Linha(QStringLiteral("<produtoresCadastro>"));
    for (int i = 0; i < o.produtores; ++i) {
        if (falhas.Tem("fora-cadastro", i)) continue;
        e.Linha(QStringLiteral("  <produtor>"));
        dadosProdutor(m.produtores[static_cast<std::size_t>(i)], QStringLiteral("    "));
        e.Linha(QStringLiteral("  </produtor>"));
    }
    e.Linha(QStringLiteral("</produtoresCadastro>"));

    e.Linha(QStringLiteral("<mapaRecebimentos>"));
    std::vector<RecebimentoProdutor> recebimentos;
    NotaProdutor n;
    for (int i = 0; i < o.produtores; ++i) {
        const Produtor& p = m.produtores[static_cast<std::size_t>(i)];
        MovimentoDoProdutor(m, i, recebimentos, n);
        QStringList linhas;
        for (const RecebimentoProdutor& rec : recebimentos) {
            const QString dd = DataTexto(rec.data).left(2);
            linhas << QStringLiteral("       <d") + dd + QLatin1Char('>') +
                          Elemento("dt_recebimento", DataTexto(rec.data)) +
                          Elemento("qt_litros", rec.litros.isEmpty() ? Numero(rec.centavos) : rec.litros) +
                          Elemento("cd_placa", rec.placa) + QStringLiteral("      </d") + dd +
                          QLatin1Char('>');
        }
        const QString nota =
            QStringLiteral("      <nota>") + Elemento("dt_nf", DataTexto(n.data)) +
            Elemento("nr_nf", QString::number(n.numero)) + Elemento("cd_serie", QStringLiteral("1")) +
            Elemento("cd_chave", n.chave) + Elemento("fl_responsabilidade", n.frete) +
            Elemento("qt_litros", Numero(n.litros)) +
            Elemento("vr_total_nf", Numero(n.mercadoria + n.valorFrete)) +
            Elemento("vr_mercadoria", Numero(n.mercadoria)) + Elemento("vr_frete", Numero(n.valorFrete)) +
            Elemento("vr_bc", Numero(n.mercadoria)) +
            Elemento("vr_incentivo", Numero(n.mercadoria * 25 / 1000)) + Elemento("vr_deducoes", Numero(0)) +
            Elemento("vr_icms", Numero(0)) + QStringLiteral("      </nota>");

        const int vezes = falhas.Tem("produtor-repetido", i) ? 2 : 1;
        for (int v = 0; v < vezes; ++v) {
            e.Linha(QStringLiteral("  <produtor IE=\"") + EscapaValorXml(p.ie) + QStringLiteral("\">"));
            e.Linha(QStringLiteral("    <dadosProdutor>"));
            dadosProdutor(p, QStringLiteral("      "));
            e.Linha(QStringLiteral("    </dadosProdutor>"));
            if (!falhas.Tem("sem-nota", i)) {
                e.Linha(QStringLiteral("    <notasFiscais>"));
                e.Linha(nota);
                if (falhas.Tem("nota-repetida", i)) e.Linha(nota);
                e.Linha(QStringLiteral("    </notasFiscais>"));
            }
            if (!linhas.isEmpty()) {
                e.Linha(QStringLiteral("    <movimentacaoDiaria>"));
                for (const QString& l : linhas)
                    e.Linha(l);
                e.Linha(QStringLiteral("    </movimentacaoDiaria>"));
            }
            e.Linha(QStringLiteral("  </produtor>"));
        }
    }
    e.Linha(falhas.Tem("malformado") ? QStringLiteral("</mapaRecebimento>")
                                     : QStringLiteral("</mapaRecebimentos>"));
    e.Linha(QStringLiteral("</operacoesRecebimentoLeite>"));
    e.Descarrega();
}

void GeraMesTxt(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida) {
    if (o.falhas.count(QStringLiteral("periodo")))
        throw ErroOpcao(
            QStringLiteral("a falha \"periodo\" não existe no formato txt (não há período no arquivo)"));
    const Mes m = PreparaMes(o);
    const MapaFalhas& falhas = m.falhas;
    // Numbers as the text dump writes them: general form, decimal comma, no fixed decimals.
    auto numero = [](qint64 centavos) { return FormataFloatGeral(static_cast<double>(centavos) / 100.0); };
    const QChar b = QLatin1Char('|');

    Escritor e(saida);
    e.Linha(QStringLiteral("100|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|"));
    e.Linha(falhas.Tem("malformado")
                ? QStringLiteral("200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITRO|CD_PLACA|")
                : QStringLiteral("200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|"));
    e.Linha(QStringLiteral("300|CD_PRODUTOR_IE|DT_NF|NR_NF|CD_SERIE|CD_CHAVE|FL_RESPONSABILIDADE|QT_LITROS|"
                           "VR_TOTAL_NF|VR_MERCADORIA|VR_FRETE|VR_BC|VR_INCENTIVO|VR_DEDUCOES|VR_ICMS|"));
    e.Linha(QStringLiteral("400|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|"));
    e.Linha(QStringLiteral("111|") + o.nome.left(70) + b + m.cnpj + b + o.ie + b + o.email + b);

    std::vector<RecebimentoProdutor> recebimentos;
    NotaProdutor n;
    qint64 linhas = 0;
    for (int i = 0; i < o.produtores; ++i) {
        const QString& ie = m.produtores[static_cast<std::size_t>(i)].ie;
        MovimentoDoProdutor(m, i, recebimentos, n);
        for (const RecebimentoProdutor& rec : recebimentos) {
            e.Linha(QStringLiteral("211|") + ie + b + DataTexto(rec.data) + b +
                    (rec.litros.isEmpty() ? numero(rec.centavos) : rec.litros) + b + rec.placa + b);
            ++linhas;
        }
    }
    e.Linha(QStringLiteral("299|") + QString::number(linhas) + b);

    linhas = 0;
    for (int i = 0; i < o.produtores; ++i) {
        if (falhas.Tem("sem-nota", i)) continue;
        MovimentoDoProdutor(m, i, recebimentos, n);
        const QString linha = QStringLiteral("311|") + m.produtores[static_cast<std::size_t>(i)].ie + b +
                              DataTexto(n.data) + b + QString::number(n.numero) + b + QStringLiteral("1") +
                              b + n.chave + b + n.frete + b + numero(n.litros) + b +
                              numero(n.mercadoria + n.valorFrete) + b + numero(n.mercadoria) + b +
                              numero(n.valorFrete) + b + numero(n.mercadoria) + b +
                              numero(n.mercadoria * 25 / 1000) + b + numero(0) + b + numero(0) + b;
        const int vezes = falhas.Tem("nota-repetida", i) ? 2 : 1;
        for (int v = 0; v < vezes; ++v, ++linhas)
            e.Linha(linha);
    }
    e.Linha(QStringLiteral("399|") + QString::number(linhas) + b);

    linhas = 0;
    for (int i = 0; i < o.produtores; ++i) {
        if (falhas.Tem("fora-cadastro", i)) continue;
        const Produtor& p = m.produtores[static_cast<std::size_t>(i)];
        const QString linha = QStringLiteral("411|") + p.ie + b + p.cpf + b + p.nome + b;
        const int vezes = falhas.Tem("produtor-repetido", i) ? 2 : 1;
        for (int v = 0; v < vezes; ++v, ++linhas)
            e.Linha(linha);
    }
    e.Linha(QStringLiteral("499|") + QString::number(linhas) + b);
    e.Linha(QStringLiteral("999|FIM|"));
    e.Descarrega();
}

namespace {

using Gerador = void (*)(const OpcoesMes&, const std::function<void(const QByteArray&)>&);

QByteArray NaMemoria(Gerador gera, const OpcoesMes& o) {
    QByteArray tudo;
    gera(o, [&](const QByteArray& pedaco) { tudo += pedaco; });
    return tudo;
}

void NoArquivo(Gerador gera, const OpcoesMes& o, const QString& caminho) {
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(
            QStringLiteral("Não foi possível criar %1: %2").arg(caminho, f.errorString()).toStdString());
    gera(o, [&](const QByteArray& pedaco) {
        if (f.write(pedaco) != pedaco.size())
            throw std::runtime_error(
                QStringLiteral("Falha ao gravar %1: %2").arg(caminho, f.errorString()).toStdString());
    });
    if (!f.flush())
        throw std::runtime_error(
            QStringLiteral("Falha ao gravar %1: %2").arg(caminho, f.errorString()).toStdString());
}

} // namespace

QByteArray GeraMesXml(const OpcoesMes& o) {
    return NaMemoria(GeraMesXml, o);
}

void GravaMesXml(const OpcoesMes& o, const QString& caminho) {
    NoArquivo(GeraMesXml, o, caminho);
}

QByteArray GeraMesTxt(const OpcoesMes& o) {
    return NaMemoria(GeraMesTxt, o);
}

void GravaMesTxt(const OpcoesMes& o, const QString& caminho) {
    NoArquivo(GeraMesTxt, o, caminho);
}

} // namespace brenvo::gerador
