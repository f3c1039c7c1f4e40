#include "data/tabela.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace brenvo;

namespace {

// A declarant-like table: ID, a required name, an IE.
void DefineCampos(Tabela& t) {
    t.AdicionaCampo("ID", TipoCampo::Inteiro).visivel = false;
    Campo& nome = t.AdicionaCampo("NM_DECLARANTE", TipoCampo::Texto, 70);
    nome.rotulo = "Nome do declarante";
    nome.obrigatorio = true;
    t.AdicionaCampo("CD_IE", TipoCampo::Texto, 13);
}

void Poe(Tabela& t, int id, const QString& nome, const QString& ie = QString()) {
    t.Anexa();
    t.DefineInteiro("ID", id);
    t.DefineTexto("NM_DECLARANTE", nome);
    t.DefineTexto("CD_IE", ie);
    t.Grava();
}

// The IDs of the rows in the table's current order.
std::vector<int> Ids(const Tabela& t) {
    std::vector<int> r;
    for (int p = 0; p < t.QuantidadeRegistros(); ++p)
        r.push_back(t.ValorEm(p, "ID").toInt());
    return r;
}

DefinicaoIndice Indice(const QString& nome, const QString& campos, bool desc = false, bool semCaixa = false) {
    DefinicaoIndice d;
    d.nome = nome;
    d.campos = campos;
    d.descendente = desc;
    d.semCaixa = semCaixa;
    return d;
}

// What the grid's sort tool does on a column: ascending, then descending, then ascending again.
void ClassificaColuna(Tabela& t, const QString& campo) {
    const bool desc = t.IndiceAtivo() == campo + "_ASC";
    const QString alvo = campo + (desc ? "_DESC" : "_ASC");
    if (!t.ExisteIndice(alvo)) t.AdicionaIndice(Indice(alvo, campo, desc));
    t.DefineIndiceAtivo(alvo);
}

struct Observador : ObservadorTabela {
    std::vector<AvisoTabela> avisos;
    void TabelaAvisa(Tabela&, const AvisoTabela& a) override { avisos.push_back(a); }
};

} // namespace

TEST(Tabela, GanchosEEstados) {
    Tabela t("cdsDeclarantes");
    DefineCampos(t);
    std::vector<QString> ordem;
    bool recusaInsercao = false, recusaGravacao = false;
    t.ganchos.AntesInserir = [&](Tabela&) {
        ordem.push_back("antes-inserir");
        if (recusaInsercao) throw Abort();
    };
    t.ganchos.AposInserir = [&](Tabela& x) {
        ordem.push_back("apos-inserir");
        x.DefineInteiro("ID", 99); // a rule fills a key of the new row
    };
    t.ganchos.AntesGravar = [&](Tabela& x) {
        ordem.push_back("antes-gravar:" + x.Texto("NM_DECLARANTE"));
        if (recusaGravacao) throw Abort();
    };
    t.ganchos.AposGravar = [&](Tabela& x) {
        ordem.push_back("apos-gravar");
        x.IncrementaContadorAlteracoes();
    };
    t.ganchos.AposAbrir = [&](Tabela&) { ordem.push_back("apos-abrir"); };
    t.Abre();

    t.Anexa();
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    EXPECT_EQ(t.Inteiro("ID"), 99);
    t.DefineTexto("NM_DECLARANTE", "ACME");
    t.Grava();
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(t.ContadorAlteracoes(), 1);
    EXPECT_EQ(ordem, (std::vector<QString>{"apos-abrir", "antes-inserir", "apos-inserir", "antes-gravar:ACME",
                                           "apos-gravar"}));

    // A refused post keeps the row in edit with the user's values.
    recusaGravacao = true;
    t.Edita();
    t.DefineTexto("NM_DECLARANTE", "NOVO NOME");
    EXPECT_THROW(t.Grava(), Abort);
    EXPECT_EQ(t.Estado(), EstadoTabela::Edicao);
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "NOVO NOME");
    EXPECT_EQ(t.TextoEm(0, "NM_DECLARANTE"), "NOVO NOME"); // the grid shows what is being edited
    t.Cancela();
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "ACME");
    recusaGravacao = false;

    // A refused insert changes nothing and runs no later hook.
    recusaInsercao = true;
    ordem.clear();
    EXPECT_THROW(t.Anexa(), Abort);
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    EXPECT_EQ(ordem, std::vector<QString>{"antes-inserir"});
    recusaInsercao = false;

    // A post error: the error hook hears the text, the row stays in insert with its values.
    QString ouvido;
    t.ganchos.AoErroGravar = [&](Tabela&, const ErroPost& e) { ouvido = e.Mensagem(); };
    t.Anexa();
    t.DefineTexto("CD_IE", "123");
    EXPECT_THROW(t.Grava(), ErroPost);
    EXPECT_EQ(ouvido, "Campo 'Nome do declarante' deve ter um valor");
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    EXPECT_EQ(t.Texto("CD_IE"), "123");
    // A rule's own post error goes the same way; thrown Abort from the error hook makes it silent.
    t.ganchos.AntesGravar = [](Tabela&) { throw ErroPost("IE inválida"); };
    t.ganchos.AoErroGravar = [&](Tabela&, const ErroPost& e) {
        ouvido = e.Mensagem();
        throw Abort();
    };
    t.DefineTexto("NM_DECLARANTE", "B");
    EXPECT_THROW(t.Grava(), Abort);
    EXPECT_EQ(ouvido, "IE inválida");
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    t.ganchos = GanchosTabela();

    // Moving away posts a changed row and cancels an unchanged one.
    t.Primeiro();
    EXPECT_EQ(t.QuantidadeRegistros(), 2);
    t.Anexa();
    t.Primeiro();
    EXPECT_EQ(t.QuantidadeRegistros(), 2);

    // A refused delete keeps the row; a delete makes the next row current.
    Poe(t, 3, "C");
    t.ganchos.AntesExcluir = [](Tabela&) { throw Abort(); };
    t.Primeiro();
    EXPECT_THROW(t.Exclui(), Abort);
    EXPECT_EQ(t.QuantidadeRegistros(), 3);
    t.ganchos.AntesExcluir = nullptr;
    t.Exclui();
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "B");
    t.Ultimo();
    t.Exclui();
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "B");
    t.Exclui();
    EXPECT_TRUE(t.Vazia());
    EXPECT_TRUE(t.Eof());
    EXPECT_THROW(t.Exclui(), ErroTabela);

    // Edit on an empty table inserts.
    t.Edita();
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    t.Cancela();

    t.DefineSomenteLeitura(true);
    EXPECT_THROW(t.Anexa(), ErroTabela);
}

TEST(Tabela, ClassificarColunaTresVezesMantemEmpates) {
    Tabela t("cdsProdutores");
    DefineCampos(t);
    t.EditaCampo("NM_DECLARANTE").obrigatorio = false;
    t.Abre();
    // IDs 1..6; two "B" and two "a" tie, one name is null (stored from an empty text).
    const QString nomes[] = {"b", "B", "", "a", "á", "B"};
    for (int i = 0; i < 6; ++i) {
        t.Anexa();
        t.DefineInteiro("ID", i + 1);
        t.DefineTexto("NM_DECLARANTE", nomes[i]);
        t.DefineTexto("CD_IE", i % 2 ? "X" : "Y");
        t.Grava();
    }
    const std::vector<int> asc{3, 2, 6, 4, 1, 5};  // null first, code point order, ties as added
    const std::vector<int> desc{5, 1, 4, 2, 6, 3}; // reversed, ties still as added
    ClassificaColuna(t, "NM_DECLARANTE");
    EXPECT_EQ(t.IndiceAtivo(), "NM_DECLARANTE_ASC");
    EXPECT_EQ(Ids(t), asc);
    ClassificaColuna(t, "NM_DECLARANTE");
    EXPECT_EQ(t.IndiceAtivo(), "NM_DECLARANTE_DESC");
    EXPECT_EQ(Ids(t), desc);
    ClassificaColuna(t, "NM_DECLARANTE");
    EXPECT_EQ(Ids(t), asc);
    EXPECT_TRUE(t.ExisteIndice("NM_DECLARANTE_ASC"));
    EXPECT_TRUE(t.ExisteIndice("NM_DECLARANTE_DESC"));
    ClassificaColuna(t, "CD_IE"); // another column starts ascending
    EXPECT_EQ(Ids(t), (std::vector<int>{2, 4, 6, 1, 3, 5}));

    // Without regard to case "b" and "B" tie and keep the order in which they were added.
    t.AdicionaIndice(Indice("semCaixa", "NM_DECLARANTE", false, true));
    t.DefineIndiceAtivo("semCaixa");
    EXPECT_EQ(Ids(t), (std::vector<int>{3, 4, 1, 2, 6, 5}));
    // Two fields, the second descending.
    DefinicaoIndice dois = Indice("dois", "CD_IE;ID");
    dois.camposDescendentes = "ID";
    t.AdicionaIndice(dois);
    t.DefineIndiceAtivo("dois");
    EXPECT_EQ(Ids(t), (std::vector<int>{6, 4, 2, 5, 3, 1}));
    // Natural order again; a row inserted before the current one lands there, and stays there when sorted.
    t.DefineIndiceAtivo("");
    EXPECT_EQ(Ids(t), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    t.VaiParaPosicao(1);
    t.Insere();
    t.DefineInteiro("ID", 7);
    t.DefineTexto("NM_DECLARANTE", "B");
    t.Grava();
    EXPECT_EQ(Ids(t), (std::vector<int>{1, 7, 2, 3, 4, 5, 6}));
    t.DefineIndiceAtivo("NM_DECLARANTE_ASC");
    EXPECT_EQ(Ids(t), (std::vector<int>{3, 7, 2, 6, 4, 1, 5}));
    // Dropping the active definition goes back to natural order; a wrong field is refused.
    t.RemoveIndice("NM_DECLARANTE_ASC");
    EXPECT_EQ(t.IndiceAtivo(), "");
    EXPECT_FALSE(t.ExisteIndice("NM_DECLARANTE_ASC"));
    t.AdicionaIndice(Indice("ruim", "NAO_EXISTE"));
    EXPECT_THROW(t.DefineIndiceAtivo("ruim"), ErroTabela);
    EXPECT_THROW(t.DefineIndiceAtivo("sem definição"), ErroTabela);
    EXPECT_EQ(t.IndiceAtivo(), "");
}

TEST(Tabela, FiltrosETiposDeValor) {
    Tabela t("cdsNotasFiscais");
    DefineCampos(t);
    t.AdicionaCampo("DT_NF", TipoCampo::Data);
    t.AdicionaCampo("VR_TOTAL_NF", TipoCampo::Decimal);
    t.Abre();
    const struct {
        int id;
        QString nome;
        QString data;
        double valor;
    } linhas[] = {
        {1, "Silva", "01/03/2024", 10.5},   {2, "d'Ávila", "02/03/2024", 7},
        {3, "SILVANA", "02/03/2024", 10.5}, {4, "Souza", "", 0},
        {5, "Brasil", "31/03/2024", -1.25},
    };
    for (const auto& l : linhas) {
        t.Anexa();
        t.DefineInteiro("ID", l.id);
        t.DefineTexto("NM_DECLARANTE", l.nome);
        t.DefineTexto("DT_NF", l.data);
        t.DefineDecimal("VR_TOTAL_NF", l.valor);
        t.Grava();
    }
    // The text is kept but applies only once filtering is on.
    t.DefineFiltro("NM_DECLARANTE LIKE '%sil%'");
    EXPECT_EQ(t.QuantidadeRegistros(), 5);
    t.DefineFiltrada(true);
    EXPECT_EQ(Ids(t), (std::vector<int>{5}));
    t.DefineFiltroSemCaixa(true);
    EXPECT_EQ(Ids(t), (std::vector<int>{1, 3, 5}));

    struct Caso {
        QString filtro;
        std::vector<int> ids;
    } casos[] = {
        {"NM_DECLARANTE LIKE 'sil%'", {1, 3}},
        {"NM_DECLARANTE LIKE '%A'", {1, 2, 3, 4}},
        {"NM_DECLARANTE LIKE '%'", {1, 2, 3, 4, 5}},
        {"NM_DECLARANTE='silva'", {1}},
        {"NM_DECLARANTE=" + ApostrofaTexto("D'ávila"), {2}},
        {"VR_TOTAL_NF=10,5", {1, 3}},
        {"VR_TOTAL_NF=-1.25", {5}},
        {"ID=4", {4}},
        {"DT_NF='02/03/2024'", {2, 3}},
        {"DT_NF='2/3/2024' AND VR_TOTAL_NF=7", {2}},
        {"CD_IE=''", {1, 2, 3, 4, 5}}, // the empty text is the null one
        {"", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : casos) {
        t.DefineFiltro(c.filtro);
        EXPECT_EQ(Ids(t), c.ids) << c.filtro.toStdString();
        EXPECT_TRUE(t.Bof());
    }

    // Bad filters: a clear message naming field and value; the filter in force stays as it was.
    t.DefineFiltro("ID=4");
    struct Ruim {
        QString filtro;
        QString trecho;
    } ruins[] = {
        {"NAO_EXISTE='1'", "o campo NAO_EXISTE não existe na tabela cdsNotasFiscais"},
        {"CD_IE=123", "o campo CD_IE é texto e o valor 123 deve estar entre apóstrofos"},
        {"ID='4'", "o campo ID é numérico e o valor '4' deve ser um número sem apóstrofos"},
        {"ID=4,5", "o valor 4,5 não é um número inteiro para o campo ID"},
        {"DT_NF='31/02/2024'", "o valor '31/02/2024' não é uma data 'dd/mm/aaaa' para o campo DT_NF"},
        {"DT_NF=2024", "o valor 2024 não é uma data"},
        {"VR_TOTAL_NF LIKE '1%'", "LIKE só se aplica a campos texto; o campo VR_TOTAL_NF é do tipo decimal"},
        {"NM_DECLARANTE LIKE 'a%b'",
         "no LIKE do campo NM_DECLARANTE o % só é aceito no início ou no fim do valor 'a%b'"},
        {"NM_DECLARANTE='x' OR ID=1", "só se aceita AND"},
    };
    for (const auto& r : ruins) {
        try {
            t.DefineFiltro(r.filtro);
            ADD_FAILURE() << "aceitou " << r.filtro.toStdString();
        } catch (const ErroFiltro& e) {
            EXPECT_TRUE(e.Mensagem().contains(r.trecho)) << e.what();
        }
        EXPECT_EQ(t.Filtro(), "ID=4");
        EXPECT_EQ(Ids(t), std::vector<int>{4});
    }
    t.DefineFiltrada(false);
    t.DefineFiltro("ID='x'");                         // not read while filtering is off...
    EXPECT_THROW(t.DefineFiltrada(true), ErroFiltro); // ...but refused when it would apply
    EXPECT_FALSE(t.Filtrada());
    EXPECT_EQ(t.QuantidadeRegistros(), 5);

    // Values: read by type, shown in the fixed Brazilian form, refused with the field named.
    t.Primeiro();
    EXPECT_EQ(t.Texto("DT_NF"), "01/03/2024");
    EXPECT_EQ(t.Data("DT_NF"), QDate(2024, 3, 1));
    EXPECT_EQ(t.TextoExibicao("VR_TOTAL_NF"), "10,5");
    EXPECT_EQ(t.Valor("VR_TOTAL_NF"), QVariant(10.5));
    t.Edita();
    EXPECT_THROW(t.DefineTexto("VR_TOTAL_NF", "1.234,5"), ErroTabela);
    EXPECT_THROW(t.DefineTexto("DT_NF", "32/01/2024"), ErroTabela);
    EXPECT_THROW(t.DefineData("ID", QDate(2024, 1, 1)), ErroTabela);
    EXPECT_THROW(t.DefineTexto("NAO_EXISTE", "x"), ErroTabela);
    t.DefineTexto("CD_IE", "12345678901234567"); // cut to the field's 13
    EXPECT_EQ(t.Texto("CD_IE"), "1234567890123");
    t.DefineTexto("VR_TOTAL_NF", "-0,5");
    t.DefineValor("DT_NF", QVariant());
    t.Grava();
    EXPECT_DOUBLE_EQ(t.Decimal("VR_TOTAL_NF"), -0.5);
    EXPECT_TRUE(t.Nulo("DT_NF"));
    EXPECT_EQ(t.TextoExibicao("DT_NF"), "");
    EXPECT_THROW(t.DefineTexto("CD_IE", "1"), ErroTabela); // not in edit
    t.EditaCampo("CD_IE").somenteLeitura = true;
    t.Edita();
    EXPECT_THROW(t.DefineTexto("CD_IE", "1"), ErroTabela);
    t.Cancela();
}

TEST(Tabela, DataHoraEExibicaoPersonalizada) {
    Tabela t("cdsArquivosTransmissiveis");
    t.AdicionaCampo("DT_ARQUIVO", TipoCampo::DataHora);
    Campo& fl = t.AdicionaCampo("FL_RESPONSABILIDADE", TipoCampo::Texto, 1);
    fl.aoObterTexto = [](const QVariant& v, const QString& s) {
        return v.toString() == "P" ? "Produtor" : s;
    };
    t.Abre();
    t.Anexa();
    t.DefineTexto("DT_ARQUIVO", "05/01/2024 13:04:05");
    t.DefineTexto("FL_RESPONSABILIDADE", "P");
    t.Grava();
    EXPECT_EQ(t.DataHora("DT_ARQUIVO"), QDateTime(QDate(2024, 1, 5), QTime(13, 4, 5)));
    EXPECT_EQ(t.TextoExibicao("DT_ARQUIVO"), "05/01/2024 13:04:05");
    EXPECT_EQ(t.TextoExibicao("FL_RESPONSABILIDADE"), "Produtor");
    t.DefineFiltrada(true);
    t.DefineFiltro("DT_ARQUIVO='05/01/2024 13:04:05'");
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    t.DefineFiltro("DT_ARQUIVO='05/01/2024'");
    EXPECT_EQ(t.QuantidadeRegistros(), 0);
}

// The indexed answers (filter range, FaixaIndice, Localiza) against a plain scan, on random rows that
// are then edited and deleted so that the index is kept up to date rather than rebuilt.
TEST(Tabela, IgualdadeIndexadaComoVarredura) {
    struct Linha {
        int id;
        std::optional<QString> ie;
        std::optional<int> dia;
    };
    std::mt19937 sorte(20240301);
    QStringList ies;
    for (int i = 0; i < 30; ++i)
        ies << QString::number(7000000000000LL + i * 37);
    ies << "ab1"
        << "AB1"
        << "Ab1"
        << "Ωz"
        << "ωZ";
    auto sorteiaIe = [&]() -> std::optional<QString> {
        const int k = static_cast<int>(sorte() % (ies.size() + 1));
        return k == ies.size() ? std::nullopt : std::optional<QString>(ies[k]);
    };
    auto sorteiaDia = [&]() -> std::optional<int> {
        const int k = static_cast<int>(sorte() % 12);
        return k == 0 ? std::nullopt : std::optional<int>(k);
    };

    Tabela t("cdsDados");
    t.AdicionaCampo("ID", TipoCampo::Inteiro);
    t.AdicionaCampo("CD_PRODUTOR_IE", TipoCampo::Texto, 13);
    t.AdicionaCampo("DT_RECEBIMENTO", TipoCampo::Data);
    t.AdicionaIndice(Indice("indexChave", "CD_PRODUTOR_IE;DT_RECEBIMENTO"));
    t.DefineIndiceAtivo("indexChave");
    t.Abre();
    std::vector<Linha> linhas; // natural order
    auto grava = [&](const Linha& l) {
        t.DefineInteiro("ID", l.id);
        t.DefineTexto("CD_PRODUTOR_IE", l.ie.value_or(QString()));
        t.DefineData("DT_RECEBIMENTO", l.dia ? QDate(2024, 3, *l.dia) : QDate());
        t.Grava();
    };
    for (int id = 0; id < 3000; ++id) {
        const Linha l{id, sorteiaIe(), sorteiaDia()};
        t.Anexa();
        grava(l);
        linhas.push_back(l);
    }
    // Expected: rows passing `passa`, in natural order, stably sorted by IE (code points, nulls first)
    // then day (nulls first).
    auto esperado = [&](auto passa) {
        std::vector<Linha> r;
        for (const auto& l : linhas)
            if (passa(l)) r.push_back(l);
        std::stable_sort(r.begin(), r.end(), [](const Linha& a, const Linha& b) {
            if (a.ie != b.ie) return !a.ie || (b.ie && QString::compare(*a.ie, *b.ie) < 0);
            return a.dia != b.dia && (!a.dia || (b.dia && *a.dia < *b.dia));
        });
        std::vector<int> ids;
        for (const auto& l : r)
            ids.push_back(l.id);
        return ids;
    };
    auto confere = [&](const char* fase) {
        SCOPED_TRACE(fase);
        t.DefineFiltrada(false);
        ASSERT_EQ(Ids(t), esperado([](const Linha&) { return true; }));
        t.DefineFiltrada(true);
        for (bool semCaixa : {false, true}) {
            t.DefineFiltroSemCaixa(semCaixa);
            for (const QString& ie : ies) {
                t.DefineFiltro("CD_PRODUTOR_IE=" + ApostrofaTexto(ie));
                const auto ids = esperado([&](const Linha& l) {
                    return l.ie && QString::compare(*l.ie, ie,
                                                    semCaixa ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
                });
                ASSERT_EQ(Ids(t), ids) << ie.toStdString() << " semCaixa " << semCaixa;
                // Digits have no case, so even without regard to case they are a range of the index.
                if (!semCaixa || ie[0].isDigit()) {
                    EXPECT_TRUE(t.FiltroUsaIndice()) << ie.toStdString();
                }
            }
            t.DefineFiltro("CD_PRODUTOR_IE LIKE '70000000001%'");
            EXPECT_TRUE(t.FiltroUsaIndice());
            EXPECT_EQ(Ids(t),
                      esperado([](const Linha& l) { return l.ie && l.ie->startsWith("70000000001"); }));
            t.DefineFiltro("DT_RECEBIMENTO='05/03/2024'"); // not a leading field: a scan
            EXPECT_FALSE(t.FiltroUsaIndice());
            EXPECT_EQ(Ids(t), esperado([](const Linha& l) { return l.dia == 5; }));
        }
        t.DefineFiltrada(false);
        // FaixaIndice and Localiza on the same data, without a filter.
        for (const QString& ie : ies) {
            const auto ids = esperado([&](const Linha& l) { return l.ie == ie; });
            const Faixa f = t.FaixaIndice({ie});
            const auto todos = Ids(t);
            ASSERT_EQ(std::vector<int>(todos.begin() + f.inicio, todos.begin() + f.fim), ids)
                << ie.toStdString();
            for (int dia : {3, 7}) {
                const auto comDia = esperado([&](const Linha& l) { return l.ie == ie && l.dia == dia; });
                EXPECT_EQ(t.FaixaIndice({ie, QDate(2024, 3, dia)}).Quantidade(),
                          static_cast<int>(comDia.size()));
                EXPECT_EQ(t.Localiza("CD_PRODUTOR_IE;DT_RECEBIMENTO", {ie, QDate(2024, 3, dia)}),
                          !comDia.empty());
                if (!comDia.empty()) {
                    EXPECT_EQ(t.Inteiro("ID"), comDia.front());
                }
            }
        }
        EXPECT_EQ(t.FaixaIndice({QVariant()}).Quantidade(),
                  static_cast<int>(esperado([](const Linha& l) { return !l.ie; }).size()));
        EXPECT_TRUE(t.Localiza("DT_RECEBIMENTO", {QDate(2024, 3, 9)}));
        EXPECT_EQ(t.Inteiro("ID"), esperado([](const Linha& l) { return l.dia == 9; }).front());
        EXPECT_TRUE(t.Localiza("CD_PRODUTOR_IE", {"aB"}, {true, true}));
        EXPECT_EQ(t.Inteiro("ID"), esperado([](const Linha& l) {
                                       return l.ie && l.ie->startsWith("ab", Qt::CaseInsensitive);
                                   }).front());
    };
    confere("carga");
    if (HasFatalFailure()) return;

    // Edits that move rows, deletes, appends and inserts before the current row.
    for (int k = 0; k < 400; ++k) {
        const int p = static_cast<int>(sorte() % static_cast<unsigned>(t.QuantidadeRegistros()));
        t.VaiParaPosicao(p);
        const int id = static_cast<int>(t.Inteiro("ID"));
        auto it = std::find_if(linhas.begin(), linhas.end(), [&](const Linha& l) { return l.id == id; });
        switch (k % 4) {
        case 0:
            t.Exclui();
            linhas.erase(it);
            break;
        case 1: {
            t.Edita();
            *it = Linha{id, sorteiaIe(), sorteiaDia()};
            grava(*it);
            break;
        }
        case 2: {
            t.Anexa();
            linhas.push_back(Linha{10000 + k, sorteiaIe(), sorteiaDia()});
            grava(linhas.back());
            break;
        }
        case 3: {
            // Whatever the active index, the new row goes just before the current one in natural order.
            t.Insere();
            const Linha nova{20000 + k, sorteiaIe(), sorteiaDia()};
            grava(nova);
            linhas.insert(it, nova);
            break;
        }
        }
    }
    confere("depois das alterações");
}

TEST(Tabela, MarcadoresSobrevivemAIndiceEFiltro) {
    Tabela t("cdsDeclarantes");
    DefineCampos(t);
    t.AdicionaIndice(Indice("INDEX1", "ID", true));
    t.AdicionaIndice(Indice("nome", "NM_DECLARANTE"));
    t.Abre();
    for (int i = 1; i <= 8; ++i)
        Poe(t, i, QString("N%1").arg(9 - i), i % 2 ? "IMPAR" : "PAR");
    t.Localiza("ID", {5});
    const Marcador m = t.MarcaLinhaAtual();
    t.DefineIndiceAtivo("INDEX1");
    t.Primeiro();
    EXPECT_EQ(t.Inteiro("ID"), 8);
    ASSERT_TRUE(t.VaiParaMarcador(m));
    EXPECT_EQ(t.Inteiro("ID"), 5);
    EXPECT_EQ(t.Posicao(), 3);
    t.DefineIndiceAtivo("nome");
    EXPECT_EQ(t.Inteiro("ID"), 5); // a change of index keeps the current row
    t.DefineFiltro("CD_IE='IMPAR'");
    t.DefineFiltrada(true);
    t.Ultimo();
    ASSERT_TRUE(t.VaiParaMarcador(m));
    EXPECT_EQ(t.Inteiro("ID"), 5);
    t.DefineFiltro("CD_IE='PAR'");
    EXPECT_FALSE(t.VaiParaMarcador(m)); // outside the filter: nothing moves
    EXPECT_EQ(t.Inteiro("ID"), 8);
    // A row edited out of the filter leaves it; the next row takes its place.
    t.Edita();
    t.DefineTexto("CD_IE", "IMPAR");
    t.Grava();
    EXPECT_EQ(t.Inteiro("ID"), 6);
    EXPECT_EQ(t.QuantidadeRegistros(), 3);
    t.DefineFiltrada(false);
    t.Esvazia();
    EXPECT_FALSE(t.MarcadorValido(m));
}

TEST(Tabela, CongelarAvisaUmaVezAoRetomar) {
    Tabela t("cdsDados");
    DefineCampos(t);
    t.Abre();
    Observador o;
    t.AdicionaObservador(&o);
    Poe(t, 1, "A");
    EXPECT_FALSE(o.avisos.empty());

    o.avisos.clear();
    t.CongelaAtualizacoes();
    t.CongelaAtualizacoes();
    for (int i = 2; i < 50; ++i)
        Poe(t, i, "X");
    t.Primeiro();
    t.Proximo();
    t.RetomaAtualizacoes();
    EXPECT_TRUE(o.avisos.empty()); // still frozen once
    t.RetomaAtualizacoes();
    ASSERT_EQ(o.avisos.size(), 1u);
    EXPECT_EQ(o.avisos[0].tipo, TipoAviso::Reinicio);

    // Only moves while frozen: one notice of the current row.
    o.avisos.clear();
    {
        CongelamentoTabela congela(t);
        t.Ultimo();
        t.Primeiro();
        t.Proximo();
    }
    ASSERT_EQ(o.avisos.size(), 1u);
    EXPECT_EQ(o.avisos[0].tipo, TipoAviso::LinhaAtual);
    EXPECT_EQ(o.avisos[0].posicao, 1);

    // Nothing happened: nothing to hear.
    o.avisos.clear();
    t.CongelaAtualizacoes();
    t.RetomaAtualizacoes();
    EXPECT_TRUE(o.avisos.empty());

    // Unfrozen, an edit in place is one row's change.
    t.Edita();
    t.DefineTexto("CD_IE", "1");
    o.avisos.clear();
    t.Grava();
    ASSERT_FALSE(o.avisos.empty());
    EXPECT_EQ(o.avisos[0].tipo, TipoAviso::LinhaAlterada);
    EXPECT_EQ(o.avisos[0].posicao, 1);
    t.RemoveObservador(&o);
}

TEST(Tabela, FecharReabrirERefazerCampos) {
    Tabela t("cdsDados");
    EXPECT_THROW(t.Abre(), ErroTabela); // no fields yet
    int aberturas = 0;
    t.ganchos.AposAbrir = [&](Tabela& x) {
        ++aberturas;
        x.EditaCampo(0).rotulo = "IE-Produtor";
    };
    t.AdicionaCampo("CD_PRODUTOR_IE", TipoCampo::Texto, 13);
    t.AdicionaIndice(Indice("indexChave", "CD_PRODUTOR_IE"));
    t.DefineIndiceAtivo("indexChave");
    t.Abre();
    EXPECT_THROW(t.AdicionaCampo("X", TipoCampo::Inteiro), ErroTabela); // fields change only while closed
    t.Anexa();
    t.DefineTexto(0, "9");
    t.Grava();
    t.Fecha();
    EXPECT_EQ(t.QuantidadeRegistros(), 0);
    EXPECT_THROW(t.Primeiro(), ErroTabela);
    // Rebuilt from another layout: the active index names a field that is gone, so it cannot open.
    t.LimpaCampos();
    t.AdicionaCampo("QT_LITROS", TipoCampo::Decimal);
    EXPECT_THROW(t.Abre(), ErroTabela);
    EXPECT_FALSE(t.Aberta());
    t.LimpaCampos();
    t.AdicionaCampo("QT_LITROS", TipoCampo::Decimal);
    t.AdicionaCampo("cd_produtor_ie", TipoCampo::Texto, 0);
    EXPECT_THROW(t.AdicionaCampo("CD_PRODUTOR_IE", TipoCampo::Texto, 13), ErroTabela); // names ignore case
    t.Abre();
    EXPECT_EQ(aberturas, 2);
    EXPECT_EQ(t.CampoDef(0).RotuloExibicao(), "IE-Produtor");
    EXPECT_EQ(t.CampoDef("CD_PRODUTOR_IE").RotuloExibicao(), "cd_produtor_ie");
    EXPECT_TRUE(t.Vazia());
    // An unsized text column that meets a character beyond Latin-1 keeps what it held, sorted.
    for (const QString& s : QStringList{"b", "a", "Ω", "á", "c"}) {
        t.Anexa();
        t.DefineTexto("CD_PRODUTOR_IE", s + QString(40, 'x'));
        t.Grava();
    }
    t.Primeiro();
    EXPECT_EQ(t.Texto(1), "a" + QString(40, 'x'));
    t.Ultimo();
    EXPECT_EQ(t.Texto(1), "Ω" + QString(40, 'x'));
    EXPECT_TRUE(t.Localiza("CD_PRODUTOR_IE", {"á"}, {false, true}));
    EXPECT_EQ(t.Posicao(), 3);
}

// A Latin-1 text is written as DefineTexto writes the same characters: cut to the field's size, empty as
// null, read by the type of a non-text field, refused where a QString would be.
TEST(Tabela, TextoLatin1ComoTexto) {
    Tabela t("cdsNotasFiscais");
    DefineCampos(t);
    t.AdicionaCampo("DT_NF", TipoCampo::Data);
    t.AdicionaCampo("VR_TOTAL_NF", TipoCampo::Decimal);
    t.AdicionaCampo("CD_SERIE", TipoCampo::Texto, 3).somenteLeitura = true;
    t.Abre();
    const struct {
        const char* campo;
        QByteArray bytes;
    } casos[] = {
        {"NM_DECLARANTE", "JOS\xC9 DA CONCEI\xC7\xC3O"},
        {"NM_DECLARANTE", ""},
        {"CD_IE", "06230790400812345"},
        {"DT_NF", "02/03/2024"},
        {"DT_NF", "31/02/2024"},
        {"VR_TOTAL_NF", "10,5"},
        {"VR_TOTAL_NF", ""},
        {"CD_SERIE", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.campo + (" " + c.bytes.toStdString()));
        const auto define = [&](bool latin1) -> std::optional<QVariant> {
            t.Anexa();
            t.DefineTexto("NM_DECLARANTE", "X");
            try {
                if (latin1)
                    t.DefineTextoLatin1(c.campo, QLatin1StringView(c.bytes));
                else
                    t.DefineTexto(c.campo, QString::fromLatin1(c.bytes));
                t.Grava();
            } catch (const std::exception&) { // a refused value, or a post without the required name
                t.Cancela();
                return std::nullopt;
            }
            return t.Valor(c.campo);
        };
        EXPECT_EQ(define(true), define(false));
    }
    EXPECT_EQ(t.ValorEm(0, "NM_DECLARANTE").toString(), "JOSÉ DA CONCEIÇÃO");
    EXPECT_EQ(t.ValorEm(2, "CD_IE").toString(), "0623079040081");
}

TEST(Tabela, TextoEmNoDestinoComoTexto) {
    Tabela t("cdsProdutores");
    DefineCampos(t);
    t.AdicionaCampo("DT_NF", TipoCampo::Data);
    t.AdicionaCampo("DS_OBS", TipoCampo::Texto); // no size: kept apart from the row
    t.Abre();
    Poe(t, 1, "JOSÉ DA CONCEIÇÃO", "0623079040081");
    Poe(t, 2, "ANA");         // null IE
    Poe(t, 3, "ŁUKASZ", "1"); // beyond Latin-1: the column turns to two bytes a character
    t.Primeiro();
    t.Edita();
    t.DefineTexto("DS_OBS", "sendo editada");
    t.DefineData("DT_NF", QDate(2024, 3, 2));
    QString destino = QStringLiteral("texto anterior, mais longo que todos os valores");
    for (int p = 0; p < t.QuantidadeRegistros(); ++p)
        for (int c = 0; c < t.QuantidadeCampos(); ++c) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(p).arg(t.CampoDef(c).Nome()).toStdString());
            t.TextoEm(p, c, destino);
            const QString esperado = t.TextoEm(p, c);
            EXPECT_EQ(destino, esperado);
            EXPECT_EQ(destino.isNull(), esperado.isNull());
        }
}

// A reader's row path: the notices it gives, the buffer each new row starts from, a cancelled row, and a
// post that lacks a required value whether the row is new or edited.
TEST(Tabela, LinhaNovaComecaNulaECancelarNaoDeixaRastro) {
    Tabela t("cdsDados");
    DefineCampos(t);
    t.AdicionaCampo("DT_RECEBIMENTO", TipoCampo::Data);
    t.AdicionaCampo("QT_LITROS", TipoCampo::Decimal);
    t.Abre();
    Observador o;
    t.AdicionaObservador(&o);
    const auto poe = [&](int id, const char* nome, const char* ie) {
        t.Anexa();
        t.DefineInteiro("ID", id);
        t.DefineTextoLatin1("NM_DECLARANTE", QLatin1StringView(nome));
        t.DefineTextoLatin1("CD_IE", QLatin1StringView(ie));
        t.DefineData("DT_RECEBIMENTO", QDate(2024, 3, id));
        t.DefineDecimal("QT_LITROS", id * 1.5);
    };
    poe(1, "ANA", "0623079040081");
    t.Grava();
    std::vector<std::pair<TipoAviso, int>> ouvidos;
    for (const AvisoTabela& a : o.avisos)
        ouvidos.emplace_back(a.tipo, a.posicao);
    const auto alterada = std::make_pair(TipoAviso::LinhaAlterada, -1);
    EXPECT_EQ(ouvidos, (std::vector<std::pair<TipoAviso, int>>{{TipoAviso::Estado, -1},
                                                               alterada,
                                                               alterada,
                                                               alterada,
                                                               alterada,
                                                               alterada,
                                                               {TipoAviso::Reinicio, -1}}));
    t.RemoveObservador(&o);

    // Every new row starts null, whatever the last one held; a cancelled one leaves nothing behind.
    poe(2, "BETO", "1");
    t.Cancela();
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
    t.Anexa();
    for (int c = 0; c < t.QuantidadeCampos(); ++c)
        EXPECT_TRUE(t.Nulo(c)) << t.CampoDef(c).Nome().toStdString();
    EXPECT_FALSE(t.Modificada());
    t.DefineTextoLatin1("CD_IE", QLatin1StringView("2"));
    EXPECT_THROW(t.Grava(), ErroPost); // the required name is missing
    t.DefineTextoLatin1("NM_DECLARANTE", QLatin1StringView("CARLA"));
    t.Grava();
    t.Ultimo();
    EXPECT_EQ(t.Valor("ID"), QVariant());
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "CARLA");
    EXPECT_EQ(t.Valor("DT_RECEBIMENTO"), QVariant());

    // An edited row that loses its required value is refused, however the value went.
    t.Primeiro();
    for (int forma = 0; forma < 3; ++forma) {
        t.Edita();
        if (forma == 0) t.DefineNulo("NM_DECLARANTE");
        if (forma == 1) t.DefineTexto("NM_DECLARANTE", "");
        if (forma == 2) t.DefineTextoLatin1("NM_DECLARANTE", QLatin1StringView(""));
        EXPECT_THROW(t.Grava(), ErroPost) << forma;
        t.Cancela();
    }
    EXPECT_EQ(t.Texto("NM_DECLARANTE"), "ANA");
    EXPECT_EQ(t.Data("DT_RECEBIMENTO"), QDate(2024, 3, 1));
    EXPECT_EQ(t.Decimal("QT_LITROS"), 1.5);
    // After an edit is posted, a new row starts null too.
    t.Edita();
    t.DefineTextoLatin1("CD_IE", QLatin1StringView("9"));
    t.Grava();
    t.Anexa();
    for (int c = 0; c < t.QuantidadeCampos(); ++c)
        EXPECT_TRUE(t.Nulo(c)) << t.CampoDef(c).Nome().toStdString();
    t.Cancela();
}

// Latin-1 bytes of every length up to past a fixed cell's, into a cell of that size and into a shorter
// one: the value is what DefineTexto gives, before and after the post, and no longer depends on the
// caller's bytes once the call returns.
TEST(Tabela, TextoLatin1DeCadaTamanho) {
    Tabela t("cdsDados");
    t.AdicionaCampo("LONGO", TipoCampo::Texto, 32);
    t.AdicionaCampo("CURTO", TipoCampo::Texto, 7);
    t.AdicionaCampo("COPIA", TipoCampo::Texto, 32);
    t.Abre();
    for (int n = 0; n <= 34; ++n) {
        SCOPED_TRACE(n);
        QByteArray bytes;
        for (int k = 0; k < n; ++k)
            bytes += char(k % 2 ? 'a' + k % 26 : '\xC0' + k % 20);
        const QString esperado = QString::fromLatin1(bytes);
        t.Anexa();
        QByteArray mutavel = bytes;
        t.DefineTextoLatin1("LONGO", QLatin1StringView(mutavel));
        t.DefineTextoLatin1("CURTO", QLatin1StringView(mutavel));
        t.DefineTexto("COPIA", esperado);
        mutavel.fill('#');
        EXPECT_EQ(t.Texto("LONGO"), t.Texto("COPIA"));
        EXPECT_EQ(t.Texto("CURTO"), esperado.left(7));
        t.Grava();
        t.Ultimo();
        EXPECT_EQ(t.Valor("LONGO"), t.Valor("COPIA"));
        EXPECT_EQ(t.Texto("LONGO"), esperado.left(32));
        EXPECT_EQ(t.Texto("CURTO"), esperado.left(7));
    }
}

// Rows enough to fill several storage blocks, with and without room reserved, then deletes, an insert and
// more appends in natural order: every row keeps its values and its place.
TEST(Tabela, MuitasLinhasEmOrdemNatural) {
    for (const bool reserva : {false, true}) {
        SCOPED_TRACE(reserva);
        Tabela t("cdsDados");
        t.AdicionaCampo("ID", TipoCampo::Inteiro);
        t.AdicionaCampo("CD_PLACA", TipoCampo::Texto, 7);
        t.Abre();
        const auto placa = [](int id) { return QByteArray::number(id * 7919 % 10000000).left(1 + id % 7); };
        const auto anexa = [&](int id) {
            t.Anexa();
            t.DefineInteiro("ID", id);
            const QByteArray p = placa(id);
            t.DefineTextoLatin1("CD_PLACA", QLatin1StringView(p));
            t.Grava();
        };
        if (reserva) t.Reserva(100000);
        constexpr int n = 140000; // past two blocks of 65 536 rows
        std::vector<int> esperado;
        for (int id = 0; id < n; ++id) {
            anexa(id);
            esperado.push_back(id);
        }
        // Deletes at block edges, an insert before one of them, more appends.
        for (const int id : {65536, 0, 131071, 70000}) {
            t.VaiParaPosicao(
                static_cast<int>(std::find(esperado.begin(), esperado.end(), id) - esperado.begin()));
            ASSERT_EQ(t.Inteiro("ID"), id);
            t.Exclui();
            esperado.erase(std::find(esperado.begin(), esperado.end(), id));
        }
        t.VaiParaPosicao(65535);
        const int antes = t.Inteiro("ID");
        t.Insere();
        t.DefineInteiro("ID", n);
        t.Grava();
        esperado.insert(std::find(esperado.begin(), esperado.end(), antes), n);
        for (int id = n + 1; id < n + 5; ++id) {
            anexa(id);
            esperado.push_back(id);
        }
        ASSERT_EQ(t.QuantidadeRegistros(), static_cast<int>(esperado.size()));
        for (int p = 0; p < t.QuantidadeRegistros(); ++p) {
            const int id = esperado[static_cast<std::size_t>(p)];
            ASSERT_EQ(t.ValorEm(p, "ID").toInt(), id) << p;
            ASSERT_EQ(t.TextoEm(p, "CD_PLACA"), id == n ? QString() : QString::fromLatin1(placa(id))) << p;
        }
    }
}
