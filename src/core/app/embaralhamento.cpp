#include "app/embaralhamento.h"

#include "app/janela_principal.h"
#include "data/tabela.h"

#include <array>

namespace brenvo {

namespace {

// A CPF keeps its first three and last two digits in view: "123.???.???-01".
constexpr std::array<int, 6> kPosicoesCpf = {5, 6, 7, 9, 10, 11};

const QStringList kGatilhosGrade = {QStringLiteral("CD_IE"), QStringLiteral("NM_DECLARANTE"),
                                    QStringLiteral("NM_INFORMANTE")};
const QStringList kGatilhosEmbaralhamento = {
    QStringLiteral("MASP"),        QStringLiteral("CD_MASP"),    QStringLiteral("CD_PRODUTOR_IE"),
    QStringLiteral("NM_PRODUTOR"), QStringLiteral("DS_USUARIO"), QStringLiteral("NOME"),
    QStringLiteral("DS_NOME"),     QStringLiteral("LOGREDE"),    QStringLiteral("EMAIL"),
    QStringLiteral("DS_EMAIL"),    QStringLiteral("CPF"),        QStringLiteral("CNPJ")};
// Lines naming these people are masked wherever they stand.
const QStringList kGatilhosLinha = {QStringLiteral("CPF"), QStringLiteral("Nome"),
                                    QStringLiteral("Responsável"), QStringLiteral("Fulano de Tal"),
                                    QStringLiteral("Beltrano de Souza")};

// The letter that replaces A..Z (not one-to-one: the result need not be read back) and the digits'
// permutation.
constexpr char kLetras[27] = "QWERTYUIOPASDFGHJKLZXCVBNQ";
constexpr char kDigitos[11] = "7305918264";

bool ContemAlgum(const QString& texto, const QStringList& gatilhos) {
    for (const QString& g : gatilhos)
        if (texto.contains(g)) return true;
    return false;
}

// The posts of masking and scrambling are not user edits: the tables' rules run as in an import, and
// what an import's rules would list is dropped afterwards.
class ModoCarga {
public:
    explicit ModoCarga(Sistema& s)
        : s_(s), laticinios_(s.ConsiderarProcedimentoLaticinios), dados_(s.ConsiderarProcedimentoDados),
          produtores_(s.ConsiderarProcedimentoProdutores), notas_(s.ConsiderarProcedimentoNotas),
          erros_(s.slErros) {
        s.ConsiderarProcedimentoLaticinios = false;
        s.ConsiderarProcedimentoDados = false;
        s.ConsiderarProcedimentoProdutores = false;
        s.ConsiderarProcedimentoNotas = false;
    }
    ~ModoCarga() {
        s_.ConsiderarProcedimentoLaticinios = laticinios_;
        s_.ConsiderarProcedimentoDados = dados_;
        s_.ConsiderarProcedimentoProdutores = produtores_;
        s_.ConsiderarProcedimentoNotas = notas_;
        s_.slErros = erros_;
    }
    ModoCarga(const ModoCarga&) = delete;
    ModoCarga& operator=(const ModoCarga&) = delete;

private:
    Sistema& s_;
    bool laticinios_, dados_, produtores_, notas_;
    QStringList erros_;
};

// The text fields whose names a trigger list selects.
std::vector<int> CamposTexto(const Tabela& t, bool (*qualifica)(const QString&)) {
    std::vector<int> campos;
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (c.Tipo() == TipoCampo::Texto && qualifica(c.Nome())) campos.push_back(i);
    }
    return campos;
}

} // namespace

bool PosicaoMascarada(ConjuntoMascara conjunto, int p) {
    if (p < 1 || p > kUltimaPosicaoMascaravel) return false;
    if (conjunto == ConjuntoMascara::Cpf) {
        for (int q : kPosicoesCpf)
            if (q == p) return true;
        return false;
    }
    // Grid: every even position from the fourth on, so that a name or IE stays recognisable in length
    // and start only.
    return p >= 4 && p % 2 == 0;
}

QString MascaraTexto(const QString& texto, ConjuntoMascara conjunto) {
    QString r = texto;
    for (int p = 1; p <= r.size(); ++p)
        if (PosicaoMascarada(conjunto, p)) r[p - 1] = kCaractereMascara;
    return r;
}

bool CampoQualificaMascaraGrade(const QString& nomeCampo) {
    return ContemAlgum(nomeCampo, kGatilhosGrade);
}

bool CampoQualificaEmbaralhamento(const QString& nomeCampo) {
    return ContemAlgum(nomeCampo, kGatilhosEmbaralhamento);
}

bool LinhaQualificaMascara(const QString& linha) {
    const QString maiusculas = linha.toUpper();
    if (maiusculas.contains(QStringLiteral("NÚMERO")) || maiusculas.contains(QStringLiteral("LOGRADOURO")))
        return true;
    return ContemAlgum(linha, kGatilhosLinha);
}

QString MascaraLinha(const QString& linha, int limite) {
    QString r = linha;
    const int doisPontos = r.indexOf(QLatin1Char(':')) + 1; // position from 1; 0 when there is none
    const int inicio = doisPontos > 0 ? doisPontos + 2 : 2;
    const int fim = limite > 0 ? std::min<int>(limite, r.size()) : static_cast<int>(r.size());
    for (int p = inicio; p <= fim; ++p)
        if (p % 3 == 0) r[p - 1] = kCaractereMascara;
    return r;
}

QStringList MascaraLinhasMemo(const QStringList& linhas, int limite) {
    QStringList r = linhas;
    if (r.size() < 3) return r;
    for (qsizetype i = 2; i < r.size(); ++i)
        if (LinhaQualificaMascara(r[i])) r[i] = MascaraLinha(r[i], limite);
    return r;
}

void MascaraGrade(Sistema& s, Tabela* tabela) {
    if (!tabela || !tabela->Aberta() || tabela->Vazia()) return;
    Tabela& t = *tabela;
    if (t.EmEdicao()) t.Grava();
    const std::vector<int> campos = CamposTexto(t, CampoQualificaMascaraGrade);
    if (campos.empty()) return;
    const Marcador atual = t.MarcaLinhaAtual();
    // The rows are fixed first: a masked value may move its row in the active index.
    std::vector<Marcador> linhas;
    const int inicio = std::max(0, t.Posicao());
    for (int p = inicio; p < t.QuantidadeRegistros() && p < inicio + kLinhasMascaradasGrade; ++p) {
        t.VaiParaPosicao(p);
        linhas.push_back(t.MarcaLinhaAtual());
    }
    ModoCarga modo(s);
    for (const Marcador& m : linhas) {
        if (!t.VaiParaMarcador(m)) continue;
        for (int c : campos) {
            const bool somenteLeitura = t.CampoDef(c).somenteLeitura;
            if (somenteLeitura) t.EditaCampo(c).somenteLeitura = false;
            try {
                if (!t.EmEdicao()) t.Edita();
                t.DefineTexto(c, MascaraTexto(t.Texto(c), ConjuntoMascara::Grade));
            } catch (...) {
                if (somenteLeitura) t.EditaCampo(c).somenteLeitura = true;
                throw;
            }
            if (somenteLeitura) t.EditaCampo(c).somenteLeitura = true;
        }
        if (t.EmEdicao()) t.Grava();
    }
    if (!atual.Vazio()) t.VaiParaMarcador(atual);
}

QString RetornaStringEmbaralhada(const QString& texto) {
    try {
        QString r(texto.size(), QLatin1Char(' '));
        for (qsizetype i = 0; i < texto.size(); ++i) {
            const char16_t c = texto[i].unicode();
            if (c >= u'A' && c <= u'Z')
                r[i] = QLatin1Char(kLetras[c - u'A']);
            else if (c >= u'a' && c <= u'z')
                r[i] = QChar(QLatin1Char(kLetras[c - u'a'])).toLower();
            else if (c >= u'0' && c <= u'9')
                r[i] = QLatin1Char(kDigitos[c - u'0']);
        }
        return r;
    } catch (...) {
        return texto;
    }
}

void EmbaralhaTabela(Sistema& s, Tabela& t) {
    if (!t.Aberta()) return;
    if (t.EmEdicao()) t.Grava();
    const std::vector<int> campos = CamposTexto(t, CampoQualificaEmbaralhamento);
    const QString indice = t.IndiceAtivo();
    // Natural order: a scrambled key must not move rows under the loop.
    t.DefineIndiceAtivo(QString());
    t.CongelaAtualizacoes();
    const auto restaura = [&] {
        if (t.EmEdicao()) t.Cancela();
        t.Primeiro();
        t.DefineIndiceAtivo(indice);
        t.Primeiro();
        t.RetomaAtualizacoes();
    };
    try {
        ModoCarga modo(s);
        for (t.Primeiro(); !t.Eof(); t.Proximo()) {
            t.Edita();
            for (int c : campos) {
                const QString valor = t.Texto(c);
                const QString embaralhado = RetornaStringEmbaralhada(valor);
                if (embaralhado != valor) t.DefineTexto(c, embaralhado);
            }
            t.Grava();
        }
    } catch (...) {
        restaura();
        throw;
    }
    restaura();
}

Tabela* EmbaralhaDadosPessoais(Sistema& s, bool SomenteDataSet) {
    s.EmbaralhamentoExecutado = true;
    if (!SomenteDataSet) return nullptr;
    for (GradeJanela g : {GradeJanela::Dados, GradeJanela::Midias}) {
        Tabela* t = TabelaDaGrade(s, g);
        if (t && t->Aberta()) {
            EmbaralhaTabela(s, *t);
            return t;
        }
    }
    return nullptr;
}

void ClicaBarraFerramentas(Sistema& s) {
    s.tela.itemDesenvolvedorListaVisivel = false;
}

} // namespace brenvo
