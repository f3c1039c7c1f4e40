/*
 * Generates a synthetic month of milk receipts for a declarant in three layouts: an XML map, a
 * pipe-separated text dump and an xlsx workbook. Chosen faults are planted in chosen producers.
 * PercorreMes is the single walk all three writers share: it validates the options and draws the
 * producers, receipts and invoices from seeded random sequences. It then hands each writer the
 * header once and each producer in IE order through callbacks. MapaFalhas picks the producer
 * indexes that carry each fault parsed by LeFalhas, and Escritor buffers lines for a sink that
 * NaMemoria keeps in memory or NoArquivo writes to a file.
 */
#include "gerador_mes.h"

#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <xlsxwriter.h>

#include <algorithm>
#include <set>
#include <vector>

namespace brenvo::gerador {

namespace {

// Check digit from a weighted sum: a remainder of 0 or 1 gives 0, any other remainder r gives 11 -
// r; e.g. 105 % 11 = 6 gives 5, while 100 % 11 = 1 gives 0.
int Modulo11(int soma) {
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

// Folds a doubled digit into one, e.g. 14 into 1 + 4 = 5; zero gives 0.
int SomaAlgarismos(int n) {
    int s = 0;
    for (; n > 0; n /= 10)
        s += n % 10;
    return s;
}

// No check is made, so a non-digit character gives a value outside 0 to 9.
int Digito(QChar c) {
    return c.unicode() - '0';
}

// The same seed and the same order of calls give the same digits.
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
    // Throwing instead of returning stops the whole generation at the first identifier the
    // validators refuse, naming the kind and the value.
    if (!valido)
        throw std::logic_error(QStringLiteral("gerador: %1 %2 não passou na verificação")
                                   .arg(QString::fromLatin1(oque), valor)
                                   .toStdString());
    return valor;
}

// Passes centavos / 100 to FormataNumero with the pattern 0.00###; the receipt writers compare a
// receipt's text with this to tell a plain value from a fault's text.
QString Numero(qint64 centavos) {
    return FormataNumero(static_cast<double>(centavos) / 100.0, QStringLiteral("0.00###"));
}

// Day first, two digits: GeraMesXml takes the daily element's tag from the first two characters of
// this text.
QString DataTexto(const QDate& d) {
    return d.toString(QStringLiteral("dd/MM/yyyy"));
}

// "<nome>valor</nome>" with the value escaped as the load copy escapes it.
QString Elemento(const char* nome, const QString& valor) {
    // Only the value is escaped; the name is written as given, so it must already be a valid tag.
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
// Farm names, used for forma 85 to 96, about 12 producers in 100.
const char* const kSitios[] = {"SÍTIO SÃO JOSÉ", "FAZENDA BOA VISTA", "SÍTIO DAS PEDRAS",
                               "FAZENDA SANTA LUZIA", "SÍTIO ÁGUA LIMPA"};

// cpf may hold a CNPJ for about one producer in ten.
struct Produtor {
    QString ie, cpf, nome;
};

// The producers that get each fault, spread over the month so that faults rarely meet.
class MapaFalhas {
public:
    // Each fault of quantity q gets k = min(q, produtores) indexes spaced produtores / k apart,
    // and each next fault in name order starts 7 further on, wrapping around. With 10 producers, a
    // first fault of quantity 3 hits 0, 3 and 6, and a second of quantity 2 hits 7 and 2 (12 %
    // 10). The indexes are those of the producers after sorting by IE.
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
    // True only if the fault was asked for and this producer index is one of its targets.
    bool Tem(const char* falha, int produtor) const {
        const auto it = alvos_.find(QString::fromLatin1(falha));
        return it != alvos_.end() && it->second.count(produtor) > 0;
    }
    // Without an index: true if the fault was asked for at all, for the faults that touch the
    // month rather than a producer.
    bool Tem(const char* falha) const { return alvos_.count(QString::fromLatin1(falha)) > 0; }

private:
    std::map<QString, std::set<int>> alvos_;
};

class Escritor {
public:
    // Reserves the 1 MiB at which Linha flushes, so the buffer seldom grows past it.
    explicit Escritor(const std::function<void(const QByteArray&)>& saida) : saida_(saida) {
        buf_.reserve(1 << 20);
    }
    // Each line is converted by ParaWindows1252 and ended with CRLF; once the buffer reaches 1 MiB
    // it goes to the sink, so memory stays bounded whatever the month's size.
    void Linha(const QString& s) {
        buf_ += ParaWindows1252(s);
        buf_ += "\r\n";
        if (buf_.size() >= (1 << 20)) Descarrega();
    }
    // Must follow the last line, or the tail still buffered never reaches the sink; an empty
    // buffer makes no call.
    void Descarrega() {
        if (!buf_.isEmpty()) saida_(buf_);
        buf_.clear();
    }

private:
    // Only a reference is kept, so the function given to the constructor must stay alive while
    // lines are written.
    const std::function<void(const QByteArray&)>& saida_;
    QByteArray buf_;
};

} // namespace

// The names LeFalhas accepts, with their descriptions; built once on the first call.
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

// Parses a comma list such as "cpf-12:3, nome-vazio, cpf-12" into cpf-12 = 4 and nome-vazio = 1: a
// name alone counts one, repeated names add up and empty parts are skipped.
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
            // A count that is not a number or is below 1 throws ErroOpcao, as does any name absent
            // from TiposFalha.
            if (!ok || n < 1) throw ErroOpcao(QStringLiteral("quantidade inválida em \"%1\"").arg(p));
        }
        const auto& tipos = TiposFalha();
        if (std::none_of(tipos.begin(), tipos.end(), [&](const auto& t) { return t.first == nome; }))
            throw ErroOpcao(QStringLiteral("falha desconhecida: \"%1\"").arg(nome));
        r[nome] += n;
    }
    return r;
}

// Appends two check digits to 11 digits. The first uses a 12-digit copy with a '0' after the third
// digit: each digit times 1 or 2 alternately is folded by SomaAlgarismos. The first digit is then
// what lifts the sum to a multiple of ten. The second weighs the 11 digits 3, 2, 11 down to 3,
// plus the first check digit by 2, through Modulo11, giving 13 digits.
QString CompletaIeZQ(const QString& onze) {
    const QString base = onze.left(3) + QLatin1Char('0') + onze.mid(3, 8);
    int soma = 0;
    for (int i = 0; i < 12; ++i)
        soma += SomaAlgarismos(Digito(base[i]) * (i % 2 == 0 ? 1 : 2));
    // E.g. a sum of 37 gives 3 and a sum of 40 gives 0.
    const int dv1 = soma % 10 == 0 ? 0 : 10 - soma % 10;
    static constexpr int pesos[12] = {3, 2, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    soma = 0;
    for (int i = 0; i < 11; ++i)
        soma += Digito(onze[i]) * pesos[i];
    soma += dv1 * pesos[11];
    return onze + QString::number(dv1) + QString::number(Modulo11(soma));
}

// The first check digit weighs the nine digits 10 down to 2; the second weighs them 11 down to 3
// plus the first check digit by 2. Both go through Modulo11, giving 11 digits.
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

// Twelve digits plus two check digits from the two weight tables through Modulo11; the second also
// counts the first check digit with weight 2, giving 14 digits.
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

// Weights run 2 to 9 and back to 2 from the 43rd digit leftward; Modulo11 of the sum is appended,
// giving 44 characters. q must hold at least 43 digits.
QString CompletaChaveNFe(const QString& q) {
    int soma = 0, peso = 2;
    for (int i = 42; i >= 0; --i) {
        soma += Digito(q[i]) * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    return q + QString::number(Modulo11(soma));
}

// An all-zero body is drawn again; every IE returned has passed ChecaInscZQ.
QString GeraIeZQ(std::mt19937& rng) {
    QString onze;
    do
        onze = Digitos(rng, 11);
    while (onze == QString(11, QLatin1Char('0')));
    const QString ie = CompletaIeZQ(onze);
    return Confere(ie, ChecaInscZQ(ie), "IE");
}

// A body of nine equal digits is drawn again, and the completed CPF must pass TestaCPF.
QString GeraCpf(std::mt19937& rng) {
    QString nove;
    do
        nove = Digitos(rng, 9);
    while (nove == QString(9, nove[0]));
    const QString cpf = CompletaCpf(nove);
    return Confere(cpf, TestaCPF(cpf), "CPF");
}

QString GeraCnpj(std::mt19937& rng) {
    // Eight random digits and 0001 go before the check digits, and the result must pass TestaCgc.
    const QString cnpj = CompletaCnpj(Digitos(rng, 8) + QStringLiteral("0001"));
    return Confere(cnpj, TestaCgc(cnpj), "CNPJ");
}

// Three letters, a digit, then a digit or a letter from A to J as tipo picks, then two digits:
// seven characters that must pass TestaPlaca.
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

// One receipt, one invoice and one producer's month as every writer sees them. Values in cents.
struct RecebimentoGerado {
    QDate data;
    QString litros; // the text, so that a fault can make it no number
    // Hundredths of a litre, the numbers the invoice sums; litros is their text unless a fault
    // replaces it.
    qint64 centavos = 0;
    QString placa;
};

struct NotaGerada {
    QDate data;
    // 1000 plus the producer's index, so numbers never repeat within a month unless nota-repetida
    // is asked for.
    int numero = 0;
    QString chave, frete;
    // All in hundredths: litres in hundredths of a litre, money in cents.
    qint64 litros = 0, total = 0, mercadoria = 0, valorFrete = 0, incentivo = 0;
};

struct MovimentoProdutor {
    // Points into CabecalhoMes::produtores and is valid only during the walk.
    const Produtor* produtor = nullptr;
    std::vector<RecebimentoGerado> recebimentos;
    // False for sem-nota: every writer then leaves the producer's invoice out.
    bool comNota = true;
    bool notaRepetida = false;
    NotaGerada nota;
    int vezes = 1; // the producer's element or row written twice
};

struct CabecalhoMes {
    QDate ini, fim;
    QString cnpj;                     // the declarant's, or another one for the fault "declarante"
    QDate inicioPeriodo;              // a day late for the fault "periodo"
    std::vector<Produtor> produtores; // sorted by IE
    // Parallel to produtores: false for a producer that fora-cadastro keeps out of the register.
    std::vector<bool> noCadastro;
};

// The month, producer by producer: the same values whatever the writer, and every producer's values
// drawn from his own sequence so that a fault elsewhere does not change them.
void PercorreMes(const OpcoesMes& o, const std::function<void(const CabecalhoMes&)>& cabecalho,
                 const std::function<void(int, const MovimentoProdutor&)>& produtor) {
    // Checked before anything is drawn, so bad options throw ErroOpcao before any callback runs.
    if (o.mes < 1 || o.mes > 12 || o.ano < 1900 || o.ano > 9999)
        throw ErroOpcao(QStringLiteral("ano/mês inválido: %1/%2").arg(o.ano).arg(o.mes));
    if (o.produtores < 0 || o.recebimentos < 0)
        throw ErroOpcao(QStringLiteral("quantidades não podem ser negativas"));
    CabecalhoMes c;
    c.ini = QDate(o.ano, o.mes, 1);
    c.fim = QDate(o.ano, o.mes, c.ini.daysInMonth());
    const int dias = c.ini.daysInMonth();
    // max(..., 1) keeps MapaFalhas from dividing by zero with no producers; then only the
    // month-wide faults can show.
    const MapaFalhas falhas(o.falhas, std::max(o.produtores, 1));

    // The producers, sorted by IE as the load copy lists them.
    std::mt19937 rng(o.semente);
    std::vector<Produtor>& produtores = c.produtores;
    produtores.reserve(static_cast<std::size_t>(o.produtores));
    QSet<QString> ies;
    std::uniform_int_distribution<int> pct(0, 99);
    while (static_cast<int>(produtores.size()) < o.produtores) {
        Produtor p;
        p.ie = GeraIeZQ(rng);
        // A repeated IE is dropped and drawn again, so IEs are unique.
        if (ies.contains(p.ie)) continue;
        ies.insert(p.ie);
        // About 90 producers in 100 get a CPF, the rest a CNPJ in the same field.
        p.cpf = pct(rng) < 90 ? GeraCpf(rng) : GeraCnpj(rng);
        const int forma = pct(rng);
        const QString prenome = QString::fromUtf8(kPrenomes[rng() % std::size(kPrenomes)]);
        const QString sobrenome = QString::fromUtf8(kSobrenomes[rng() % std::size(kSobrenomes)]);
        // forma 0 to 84 gives first name and surname, 85 to 96 a farm and first name, 97 to 99 the
        // name followed by & FILHOS.
        if (forma < 85)
            p.nome = prenome + QLatin1Char(' ') + sobrenome;
        else if (forma < 97)
            p.nome = QString::fromUtf8(kSitios[rng() % std::size(kSitios)]) + QStringLiteral(" - ") + prenome;
        else
            p.nome = prenome + QLatin1Char(' ') + sobrenome + QStringLiteral(" & FILHOS");
        // The override comes after every draw, so apart from the names the month matches the
        // non-repetitive one of the same seed.
        if (o.repetitivo)
            p.nome = QString::fromUtf8(kPrenomes[produtores.size() % 2]) + QLatin1Char(' ') +
                     QString::fromUtf8(kSobrenomes[0]);
        produtores.push_back(p);
    }
    // The sort runs before the faults and the per-producer seeds, so those indexes follow the
    // valid IEs' order.
    std::sort(produtores.begin(), produtores.end(),
              [](const Produtor& a, const Produtor& b) { return a.ie < b.ie; });

    for (int i = 0; i < o.produtores; ++i) {
        Produtor& p = produtores[static_cast<std::size_t>(i)];
        if (falhas.Tem("ie-invalida", i)) {
            // Another last digit, one that no other producer has.
            for (int d = 1; d < 10; ++d) {
                QString outra = p.ie;
                // Index 12 is the IE's last check digit; any other value there no longer matches
                // what CompletaIeZQ gives for the first 11 digits.
                outra[12] = QChar(u'0' + (Digito(p.ie[12]) + d) % 10);
                if (!ies.contains(outra)) {
                    p.ie = outra;
                    break;
                }
            }
        }
        if (falhas.Tem("cpf-invalido", i)) {
            // Rebuilt from the first nine digits, so a producer holding a CNPJ ends with an
            // 11-digit CPF; then the last digit is moved by one.
            p.cpf = CompletaCpf(p.cpf.left(9));
            p.cpf[10] = QChar(u'0' + (Digito(p.cpf[10]) + 1) % 10);
        }
        // Keeps 11 characters and adds a zero, so combined with cpf-invalido the wrong check digit
        // stays.
        if (falhas.Tem("cpf-12", i)) p.cpf = p.cpf.left(11) + QLatin1Char('0');
        if (falhas.Tem("nome-vazio", i)) p.nome.clear();
        c.noCadastro.push_back(!falhas.Tem("fora-cadastro", i));
    }

    c.cnpj = o.cnpj;
    // A sequence seeded semente + 1 draws the other CNPJ, so the main sequence, and every producer
    // and plate with it, is as without the fault. The loop ends only when the drawn CNPJ differs
    // from the declarant's.
    if (falhas.Tem("declarante")) {
        std::mt19937 outro(o.semente + 1);
        do
            c.cnpj = GeraCnpj(outro);
        while (c.cnpj == o.cnpj);
    }
    c.inicioPeriodo = falhas.Tem("periodo") ? c.ini.addDays(1) : c.ini;

    // A pool of trucks: each producer's milk goes mostly on one route's truck.
    std::vector<QString> placas;
    // 300 plates are drawn after the producers; each producer picks a main one, and repetitivo
    // narrows the choice to the first three.
    for (int i = 0; i < 300; ++i)
        placas.push_back(GeraPlaca(rng));
    // The header goes out before any producer, with the faulted identifiers already in place.
    cabecalho(c);

    // One movement is reused for every producer and its receipts are cleared each turn, so a
    // callback must copy anything it keeps.
    MovimentoProdutor m;
    for (int i = 0; i < o.produtores; ++i) {
        const Produtor& p = produtores[static_cast<std::size_t>(i)];
        m.produtor = &p;
        // Each producer's sequence depends only on the seed and the index, so faults and other
        // producers never shift its values.
        std::mt19937 r(o.semente * 7919u + static_cast<quint32>(i) * 104729u + 17u);
        std::uniform_int_distribution<int> base(5000, 80000), variacao(-20, 20), caminhao(0, 299);
        // Daily hundredths of a litre: 5000 to 80000, or with repetitivo one of 10000, 20000,
        // 30000 or 40000.
        const int litrosDia = o.repetitivo ? 10000 * (1 + base(r) % 4) : base(r);
        const QString placa = placas[static_cast<std::size_t>(caminhao(r)) % (o.repetitivo ? 3 : 300)];

        // Receipts first: the invoice sums them.
        m.recebimentos.clear();
        qint64 total = 0;
        for (int j = 0; j < o.recebimentos; ++j) {
            RecebimentoGerado g;
            // Receipt j falls on day 1 + j * dias / recebimentos: 30 days and 10 receipts give
            // days 1, 4, 7 up to 28; more receipts than days put several on one day.
            const int dia = 1 + static_cast<int>(static_cast<long long>(j) * dias / o.recebimentos);
            g.data = QDate(o.ano, o.mes, dia);
            const int v = variacao(r);
            // Up to 20% either way unless repetitivo; e.g. litrosDia 40000 and v = -5 give 38000.
            g.centavos = static_cast<qint64>(litrosDia) * (100 + (o.repetitivo ? 0 : v)) / 100;
            total += g.centavos;
            g.litros = Numero(g.centavos);
            // About one receipt in 20 goes on another plate from the pool; the extra draw happens
            // only then.
            g.placa = r() % 20 == 0 ? placas[static_cast<std::size_t>(caminhao(r)) % (o.repetitivo ? 3 : 300)]
                                    : placa;
            // Receipt faults touch only the first receipt, so with no receipts they leave no
            // trace.
            if (j == 0) {
                if (falhas.Tem("data-fora", i)) g.data = c.ini.addDays(-1);
                if (falhas.Tem("placa-invalida", i)) g.placa = QStringLiteral("AB12345");
                if (falhas.Tem("placa-vazia", i)) g.placa.clear();
                if (falhas.Tem("litros-invalido", i)) g.litros = QStringLiteral("abc");
            }
            m.recebimentos.push_back(g);
        }

        std::uniform_int_distribution<int> preco(210, 260), cnf(0, 99999999);
        NotaGerada& n = m.nota;
        n.litros = total;
        // total is in hundredths of a litre, so total * preco / 100 is cents: 100000 (1000.00
        // litres) at 230 gives 230000, i.e. 2300.00. The incentive below is 2.5% of that, 5750.
        n.mercadoria = total * preco(r) / 100;
        // One producer in three gets freight of 5 cents a litre and responsibility L; the others
        // get no freight and P.
        const bool laticinio = r() % 3 == 0;
        n.valorFrete = laticinio ? total * 5 / 100 : 0;
        n.total = n.mercadoria + n.valorFrete;
        n.incentivo = n.mercadoria * 25 / 1000;
        n.numero = 1000 + i;
        // Built from literal parts, the end month as yyMM, the declarant's CNPJ from the options
        // (not a faulted one), the nine-digit number and eight random digits. A key TestaChaveNFe
        // refuses is drawn again with a new random part.
        do {
            const QString semDv = QStringLiteral("31") + c.fim.toString(QStringLiteral("yyMM")) + o.cnpj +
                                  QStringLiteral("55") + QStringLiteral("001") +
                                  QStringLiteral("%1").arg(n.numero, 9, 10, QLatin1Char('0')) +
                                  QStringLiteral("1") +
                                  QStringLiteral("%1").arg(cnf(r), 8, 10, QLatin1Char('0'));
            n.chave = CompletaChaveNFe(semDv);
        } while (!TestaChaveNFe(n.chave));
        // Index 43 is the appended check digit; chave-vazia, applied after, wins over it.
        if (falhas.Tem("chave-invalida", i)) n.chave[43] = QChar(u'0' + (Digito(n.chave[43]) + 1) % 10);
        if (falhas.Tem("chave-vazia", i)) n.chave.clear();
        // Dated on the month's last day, or two months after its first day for nota-data-fora.
        n.data = falhas.Tem("nota-data-fora", i) ? c.ini.addMonths(2) : c.fim;
        n.frete = falhas.Tem("frete-invalido", i) ? QStringLiteral("p")
                  : laticinio                     ? QStringLiteral("L")
                                                  : QStringLiteral("P");
        m.comNota = !falhas.Tem("sem-nota", i);
        m.notaRepetida = falhas.Tem("nota-repetida", i);
        m.vezes = falhas.Tem("produtor-repetido", i) ? 2 : 1;
        // m is passed by reference and refilled on the next turn.
        produtor(i, m);
    }
}

} // namespace

// Streams the XML map: the declarant, period and register, then one <produtor> per producer inside
// <mapaRecebimentos>. This MapaFalhas has the same arguments as PercorreMes's, so it gives the
// same answers; here it serves only the closing tag.
void GeraMesXml(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida) {
    Escritor e(saida);
    const MapaFalhas falhas(o.falhas, std::max(o.produtores, 1));
    auto dadosProdutor = [&](const Produtor& p, const QString& recuo) {
        e.Linha(recuo + Elemento("cd_produtor_ie", p.ie));
        e.Linha(recuo + Elemento("cd_produtor_cpf", p.cpf));
        e.Linha(recuo + Elemento("nm_produtor", p.nome));
    };

    const auto cabecalho = [&](const CabecalhoMes& c) {
        e.Linha(QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
        e.Linha(QStringLiteral("<operacoesRecebimentoLeite>"));
        e.Linha(QStringLiteral("    <dadosDeclarante>") + Elemento("nm_declarante", o.nome.left(70)) +
                Elemento("cd_cnpj", c.cnpj) + Elemento("cd_ie", o.ie) + Elemento("ds_email", o.email) +
                QStringLiteral("    </dadosDeclarante>"));
        e.Linha(QStringLiteral("<periodo>"));
        e.Linha(QStringLiteral("  <inicio>") + DataTexto(c.inicioPeriodo) + QStringLiteral("</inicio>"));
        e.Linha(QStringLiteral("  <fim>") + DataTexto(c.fim) + QStringLiteral("</fim>"));
        // With no producers or no receipts the period says there was no movement; the register and
        // the map still follow.
        if (o.produtores == 0 || o.recebimentos == 0)
            e.Linha(QStringLiteral("  <operacoes>SEM MOVIMENTO DECLARADO</operacoes>"));
        e.Linha(QStringLiteral("</periodo>"));
        e.Linha(QStringLiteral("<produtoresCadastro>"));
        for (std::size_t i = 0; i < c.produtores.size(); ++i) {
            // Producers left out here by fora-cadastro still appear in the map.
            if (!c.noCadastro[i]) continue;
            e.Linha(QStringLiteral("  <produtor>"));
            dadosProdutor(c.produtores[i], QStringLiteral("    "));
            e.Linha(QStringLiteral("  </produtor>"));
        }
        e.Linha(QStringLiteral("</produtoresCadastro>"));
        e.Linha(QStringLiteral("<mapaRecebimentos>"));
    };

    // Reused across producers; the receipt lines are built once even when the producer is written
    // twice.
    QStringList linhas;
    const auto produtor = [&](int, const MovimentoProdutor& m) {
        const Produtor& p = *m.produtor;
        linhas.clear();
        for (const RecebimentoGerado& g : m.recebimentos) {
            // The tag carries the day from the receipt's own date, so a data-fora receipt takes
            // the previous month's last day.
            const QString dd = DataTexto(g.data).left(2);
            linhas << QStringLiteral("       <d") + dd + QLatin1Char('>') +
                          Elemento("dt_recebimento", DataTexto(g.data)) + Elemento("qt_litros", g.litros) +
                          Elemento("cd_placa", g.placa) + QStringLiteral("      </d") + dd + QLatin1Char('>');
        }
        const NotaGerada& n = m.nota;
        const QString nota =
            QStringLiteral("      <nota>") + Elemento("dt_nf", DataTexto(n.data)) +
            Elemento("nr_nf", QString::number(n.numero)) + Elemento("cd_serie", QStringLiteral("1")) +
            Elemento("cd_chave", n.chave) + Elemento("fl_responsabilidade", n.frete) +
            Elemento("qt_litros", Numero(n.litros)) + Elemento("vr_total_nf", Numero(n.total)) +
            Elemento("vr_mercadoria", Numero(n.mercadoria)) + Elemento("vr_frete", Numero(n.valorFrete)) +
            Elemento("vr_bc", Numero(n.mercadoria)) + Elemento("vr_incentivo", Numero(n.incentivo)) +
            Elemento("vr_deducoes", Numero(0)) + Elemento("vr_icms", Numero(0)) +
            QStringLiteral("      </nota>");
        // produtor-repetido writes the whole element twice with invoice and receipts;
        // nota-repetida writes the invoice twice inside one element.
        for (int v = 0; v < m.vezes; ++v) {
            e.Linha(QStringLiteral("  <produtor IE=\"") + EscapaValorXml(p.ie) + QStringLiteral("\">"));
            e.Linha(QStringLiteral("    <dadosProdutor>"));
            dadosProdutor(p, QStringLiteral("      "));
            e.Linha(QStringLiteral("    </dadosProdutor>"));
            if (m.comNota) {
                e.Linha(QStringLiteral("    <notasFiscais>"));
                e.Linha(nota);
                if (m.notaRepetida) e.Linha(nota);
                e.Linha(QStringLiteral("    </notasFiscais>"));
            }
            // No <movimentacaoDiaria> when there are no receipts.
            if (!linhas.isEmpty()) {
                e.Linha(QStringLiteral("    <movimentacaoDiaria>"));
                for (const QString& l : linhas)
                    e.Linha(l);
                e.Linha(QStringLiteral("    </movimentacaoDiaria>"));
            }
            e.Linha(QStringLiteral("  </produtor>"));
        }
    };

    PercorreMes(o, cabecalho, produtor);
    // malformado closes the map with a name that does not match its opening tag, so the document
    // no longer parses.
    e.Linha(falhas.Tem("malformado") ? QStringLiteral("</mapaRecebimento>")
                                     : QStringLiteral("</mapaRecebimentos>"));
    e.Linha(QStringLiteral("</operacoesRecebimentoLeite>"));
    e.Descarrega();
}

namespace {

using Gerador = void (*)(const OpcoesMes&, const std::function<void(const QByteArray&)>&);

// Every chunk is appended to one array, so the whole month sits in memory.
QByteArray NaMemoria(Gerador gera, const OpcoesMes& o) {
    QByteArray tudo;
    gera(o, [&](const QByteArray& pedaco) { tudo += pedaco; });
    return tudo;
}

// Creates or truncates the file. A failed open, a short write inside the sink or a failed flush
// throws runtime_error through the generator, leaving what was already written.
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

void GeraMesTxt(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida) {
    // The dump has no period, so periodo throws ErroOpcao before anything is written.
    if (o.falhas.count(QStringLiteral("periodo")))
        throw ErroOpcao(
            QStringLiteral("a falha \"periodo\" não existe no formato txt (não há período no arquivo)"));
    // Numbers as the text dump writes them: general form, decimal comma, no fixed decimals.
    const auto numero = [](qint64 centavos) {
        return FormataFloatGeral(static_cast<double>(centavos) / 100.0);
    };
    const QChar b = QLatin1Char('|');

    // Receipts go out as the month is walked; the invoice and producer blocks come after them in the
    // file, one or two lines per producer, so they wait in memory.
    Escritor e(saida);
    std::vector<bool> noCadastro;
    const auto cabecalho = [&](const CabecalhoMes& c) {
        e.Linha(QStringLiteral("100|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|"));
        // Here malformado renames one column title of the 200 layout.
        e.Linha(o.falhas.count(QStringLiteral("malformado"))
                    ? QStringLiteral("200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITRO|CD_PLACA|")
                    : QStringLiteral("200|CD_PRODUTOR_IE|DT_RECEBIMENTO|QT_LITROS|CD_PLACA|"));
        e.Linha(
            QStringLiteral("300|CD_PRODUTOR_IE|DT_NF|NR_NF|CD_SERIE|CD_CHAVE|FL_RESPONSABILIDADE|QT_LITROS|"
                           "VR_TOTAL_NF|VR_MERCADORIA|VR_FRETE|VR_BC|VR_INCENTIVO|VR_DEDUCOES|VR_ICMS|"));
        e.Linha(QStringLiteral("400|CD_PRODUTOR_IE|CD_PRODUTOR_CPF|NM_PRODUTOR|"));
        e.Linha(QStringLiteral("111|") + o.nome.left(70) + b + c.cnpj + b + o.ie + b + o.email + b);
        // Copied because the producer callback gets only an index and must know who is in the
        // register.
        noCadastro = c.noCadastro;
    };

    QStringList notas, cadastro;
    qint64 recebimentos = 0;
    const auto produtor = [&](int i, const MovimentoProdutor& m) {
        const Produtor& p = *m.produtor;
        for (const RecebimentoGerado& g : m.recebimentos) {
            // The walk writes litres in the XML form; only a fault's text is kept as it is.
            const QString litros = g.litros == Numero(g.centavos) ? numero(g.centavos) : g.litros;
            e.Linha(QStringLiteral("211|") + p.ie + b + DataTexto(g.data) + b + litros + b + g.placa + b);
            ++recebimentos;
        }
        if (m.comNota) {
            const NotaGerada& n = m.nota;
            const QString linha = QStringLiteral("311|") + p.ie + b + DataTexto(n.data) + b +
                                  QString::number(n.numero) + b + QStringLiteral("1") + b + n.chave + b +
                                  n.frete + b + numero(n.litros) + b + numero(n.total) + b +
                                  numero(n.mercadoria) + b + numero(n.valorFrete) + b + numero(n.mercadoria) +
                                  b + numero(n.incentivo) + b + numero(0) + b + numero(0) + b;
            // nota-repetida buffers the same 311 line twice, and 399 counts both.
            for (int k = 0; k < (m.notaRepetida ? 2 : 1); ++k)
                notas << linha;
        }
        // Register lines skip fora-cadastro producers and repeat for produtor-repetido; receipts
        // and invoices are not repeated for it.
        if (noCadastro[static_cast<std::size_t>(i)])
            for (int v = 0; v < m.vezes; ++v)
                cadastro << QStringLiteral("411|") + p.ie + b + p.cpf + b + p.nome + b;
    };
    PercorreMes(o, cabecalho, produtor);

    // Each count is the number of lines actually written or buffered for that record type.
    e.Linha(QStringLiteral("299|") + QString::number(recebimentos) + b);
    for (const QString& l : notas)
        e.Linha(l);
    e.Linha(QStringLiteral("399|") + QString::number(notas.size()) + b);
    for (const QString& l : cadastro)
        e.Linha(l);
    e.Linha(QStringLiteral("499|") + QString::number(cadastro.size()) + b);
    e.Linha(QStringLiteral("999|FIM|"));
    e.Descarrega();
}

QByteArray GeraMesTxt(const OpcoesMes& o) {
    return NaMemoria(GeraMesTxt, o);
}

void GravaMesTxt(const OpcoesMes& o, const QString& caminho) {
    NoArquivo(GeraMesTxt, o, caminho);
}

namespace {

// The workbook as a dairy's office would keep it: producer IEs typed as numbers (so a leading zero is
// lost and must come back on import), dates as real date cells, values as numbers.
class PastaXlsx {
public:
    // Temporary files go to the system temp folder and zip64 is on for large workbooks; a workbook
    // that cannot be created throws. Two formats are registered: dd/mm/yyyy for dates and 0.00 for
    // values.
    explicit PastaXlsx(const QString& caminho) : caminho_(caminho) {
        lxw_workbook_options opcoes = {};
        const QByteArray tmp = QFile::encodeName(QDir::tempPath());
        opcoes.tmpdir = const_cast<char*>(tmp.constData());
        opcoes.use_zip64 = LXW_TRUE;
        livro_ = workbook_new_opt(QFile::encodeName(caminho).constData(), &opcoes);
        if (!livro_)
            throw std::runtime_error(QStringLiteral("Não foi possível criar %1").arg(caminho).toStdString());
        data_ = workbook_add_format(livro_);
        format_set_num_format(data_, "dd/mm/yyyy");
        valor_ = workbook_add_format(livro_);
        format_set_num_format(valor_, "0.00");
    }
    // Closes a workbook Fecha did not, as when an exception leaves GravaMesXlsx; the error of that
    // close is lost.
    ~PastaXlsx() {
        if (livro_) workbook_close(livro_);
    }
    // Titles go in row 0, so data rows start at 1.
    lxw_worksheet* Folha(const char* nome, const std::vector<const char*>& titulos) {
        lxw_worksheet* f = workbook_add_worksheet(livro_, nome);
        for (std::size_t c = 0; c < titulos.size(); ++c)
            worksheet_write_string(f, 0, static_cast<lxw_col_t>(c), titulos[c], nullptr);
        return f;
    }
    static void Texto(lxw_worksheet* f, lxw_row_t l, lxw_col_t c, const QString& t) {
        // An empty value leaves the cell blank.
        if (!t.isEmpty()) worksheet_write_string(f, l, c, t.toUtf8().constData(), nullptr);
    }
    static void Numero(lxw_worksheet* f, lxw_row_t l, lxw_col_t c, double v, lxw_format* fmt = nullptr) {
        worksheet_write_number(f, l, c, v, fmt);
    }
    // Time set to zero, with the date format, so the cell holds a date.
    void Data(lxw_worksheet* f, lxw_row_t l, lxw_col_t c, const QDate& d) {
        lxw_datetime dt = {d.year(), d.month(), d.day(), 0, 0, 0};
        worksheet_write_datetime(f, l, c, &dt, data_);
    }
    // Hundredths divided by 100, in the 0.00 format.
    void Centavos(lxw_worksheet* f, lxw_row_t l, lxw_col_t c, qint64 centavos) {
        worksheet_write_number(f, l, c, static_cast<double>(centavos) / 100.0, valor_);
    }
    // livro_ is cleared before the error check so the destructor never closes twice; a close error
    // throws with lxw_strerror's text.
    void Fecha() {
        const lxw_error e = workbook_close(livro_);
        livro_ = nullptr;
        if (e != LXW_NO_ERROR)
            throw std::runtime_error(QStringLiteral("Falha ao gravar %1: %2")
                                         .arg(caminho_, QString::fromUtf8(lxw_strerror(e)))
                                         .toStdString());
    }

private:
    QString caminho_;
    lxw_workbook* livro_ = nullptr;
    lxw_format* data_ = nullptr;
    lxw_format* valor_ = nullptr;
};

} // namespace

// Writes Produtores, Recebimentos and NotasFiscais from the same walk. The workbook holds no
// declarant, period or tags, so declarante, periodo and malformado change nothing in it.
void GravaMesXlsx(const OpcoesMes& o, const QString& caminho) {
    PastaXlsx pasta(caminho);
    lxw_worksheet* produtores =
        pasta.Folha("Produtores", {"CD_PRODUTOR_IE", "CD_PRODUTOR_CPF", "NM_PRODUTOR"});
    lxw_worksheet* recebimentos =
        pasta.Folha("Recebimentos", {"CD_PRODUTOR_IE", "DT_RECEBIMENTO", "QT_LITROS", "CD_PLACA"});
    lxw_worksheet* notas =
        pasta.Folha("NotasFiscais", {"CD_PRODUTOR_IE", "DT_NF", "NR_NF", "CD_SERIE", "CD_CHAVE",
                                     "FL_RESPONSABILIDADE", "QT_LITROS", "VR_TOTAL_NF", "VR_MERCADORIA",
                                     "VR_FRETE", "VR_BC", "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"});
    // Next free row of each sheet.
    lxw_row_t lp = 1, lr = 1, ln = 1;
    // An IE of digits is typed as the number it reads; a faulty one stays text.
    const auto ie = [](lxw_worksheet* f, lxw_row_t l, const QString& v) {
        // A string toLongLong reads whole is written as a number, so a leading zero is lost.
        // Anything else goes as text, blank when empty.
        bool ok = false;
        const qint64 n = v.toLongLong(&ok);
        if (ok)
            PastaXlsx::Numero(f, l, 0, static_cast<double>(n));
        else
            PastaXlsx::Texto(f, l, 0, v);
    };
    const auto cabecalho = [&](const CabecalhoMes& c) {
        // One row per producer kept in the register, in IE order.
        for (std::size_t i = 0; i < c.produtores.size(); ++i) {
            if (!c.noCadastro[i]) continue;
            const Produtor& p = c.produtores[i];
            ie(produtores, lp, p.ie);
            PastaXlsx::Texto(produtores, lp, 1, p.cpf);
            PastaXlsx::Texto(produtores, lp, 2, p.nome);
            ++lp;
        }
    };
    const auto produtor = [&](int, const MovimentoProdutor& m) {
        const Produtor& p = *m.produtor;
        // produtor-repetido appends vezes - 1 extra rows to Produtores at the current row, after
        // the whole register.
        for (int v = 1; v < m.vezes; ++v) {
            ie(produtores, lp, p.ie);
            PastaXlsx::Texto(produtores, lp, 1, p.cpf);
            PastaXlsx::Texto(produtores, lp, 2, p.nome);
            ++lp;
        }
        for (const RecebimentoGerado& g : m.recebimentos) {
            ie(recebimentos, lr, p.ie);
            pasta.Data(recebimentos, lr, 1, g.data);
            // A plain value becomes a numeric cell; the litros-invalido text stays text.
            if (g.litros == Numero(g.centavos))
                pasta.Centavos(recebimentos, lr, 2, g.centavos);
            else
                PastaXlsx::Texto(recebimentos, lr, 2, g.litros);
            PastaXlsx::Texto(recebimentos, lr, 3, g.placa);
            ++lr;
        }
        if (!m.comNota) return;
        const NotaGerada& n = m.nota;
        for (int k = 0; k < (m.notaRepetida ? 2 : 1); ++k) {
            ie(notas, ln, p.ie);
            pasta.Data(notas, ln, 1, n.data);
            PastaXlsx::Numero(notas, ln, 2, n.numero);
            PastaXlsx::Texto(notas, ln, 3, QStringLiteral("1"));
            PastaXlsx::Texto(notas, ln, 4, n.chave);
            PastaXlsx::Texto(notas, ln, 5, n.frete);
            // In column order QT_LITROS to VR_ICMS, columns 6 to 13; the tax base repeats the
            // goods value and the last two are zero.
            const qint64 valores[] = {
                n.litros, n.total, n.mercadoria, n.valorFrete, n.mercadoria, n.incentivo, 0, 0};
            for (lxw_col_t c = 0; c < 8; ++c)
                pasta.Centavos(notas, ln, 6 + c, valores[c]);
            ++ln;
        }
    };
    // Fecha runs only after a complete walk; an exception before it leaves closing to the
    // destructor.
    PercorreMes(o, cabecalho, produtor);
    pasta.Fecha();
}

} // namespace brenvo::gerador
