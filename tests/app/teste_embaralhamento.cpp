// Hiding personal data: the F2 masking rules and the developer's table scrambling, with its effect on
// the declarant register.

#include "ambiente_teste.h"

#include "app/embaralhamento.h"
#include "app/janela_principal.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "sistema/configuracao.h"
#include "util/texto.h"

#include <QFile>
#include <QSet>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

bool SoLetras(const QString& t) {
    for (QChar c : t)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) return false;
    return true;
}

} // namespace

TEST(Embaralhamento, SubstituicaoMantemTamanhoEApagaOQueNaoELetraOuDigito) {
    const QString nome = RetornaStringEmbaralhada("Joao Batist");
    ASSERT_EQ(nome.size(), 11);
    EXPECT_EQ(nome[4], u' ');
    EXPECT_TRUE(SoLetras(nome.left(4) + nome.mid(5)));
    EXPECT_TRUE(nome[0].isUpper() && nome[1].isLower());
    EXPECT_NE(nome, "Joao Batist");

    // An accented letter, like punctuation, becomes a blank.
    EXPECT_EQ(RetornaStringEmbaralhada("JOSÉ").mid(3), " ");
    const QString cpf = RetornaStringEmbaralhada("123.456.789-09");
    ASSERT_EQ(cpf.size(), 14);
    for (int i : {3, 7, 11})
        EXPECT_EQ(cpf[i], u' ') << i;
    EXPECT_EQ(RetornaSomenteDigitos(cpf).size(), 11);

    // The digits are a permutation: distinct digits stay distinct, and the same text always gives the same.
    const QString digitos = RetornaStringEmbaralhada("0123456789");
    EXPECT_EQ(QSet<QChar>(digitos.begin(), digitos.end()).size(), 10);
    EXPECT_EQ(RetornaStringEmbaralhada("0623079040081"), RetornaStringEmbaralhada("0623079040081"));
    EXPECT_EQ(RetornaStringEmbaralhada(""), "");
}

TEST(Embaralhamento, MascaraPorPosicoesAte47) {
    const QString cpf = MascaraTexto("123.456.789-01", ConjuntoMascara::Cpf);
    EXPECT_EQ(cpf.size(), 14);
    EXPECT_EQ(cpf.left(4), "123.");
    EXPECT_EQ(cpf.right(3), "-01");
    EXPECT_TRUE(cpf.contains(kCaractereMascara));

    const QString longo(60, QLatin1Char('x'));
    const QString grade = MascaraTexto(longo, ConjuntoMascara::Grade);
    EXPECT_EQ(grade.size(), 60);
    EXPECT_TRUE(grade.left(47).contains(kCaractereMascara));
    EXPECT_EQ(grade.mid(47), longo.mid(47)); // beyond 47 nothing changes
    EXPECT_EQ(MascaraTexto("", ConjuntoMascara::Grade), "");
}

TEST(Embaralhamento, LinhasDeMemo) {
    // Never the first two lines; from the third on only the lines a trigger selects.
    const QStringList memo = {"Nome: PRIMEIRA",   "CPF: 12345678901", "Nome: FULANO DA SILVA",
                              "Sem gatilho: abc", "CPF 12345678901",  "Logradouro: Rua A"};
    const QStringList r = MascaraLinhasMemo(memo);
    EXPECT_EQ(r[0], memo[0]);
    EXPECT_EQ(r[1], memo[1]);
    EXPECT_EQ(r[3], memo[3]);
    // "Nome:" with its colon at 5: masked from 7 on, at 9, 12, 15, ...
    EXPECT_EQ(r[2], "Nome: FU?AN? D? S?LV?");
    // Without a colon: every multiple of 3 from 3 on.
    EXPECT_EQ(r[4], "CP? 1?34?67?90?");
    EXPECT_EQ(r[5].size(), memo[5].size());
    EXPECT_NE(r[5], memo[5]); // "LOGRADOURO" in upper case triggers

    EXPECT_EQ(MascaraLinhasMemo({"Nome: A", "Nome: B"}), QStringList({"Nome: A", "Nome: B"}));
    // Rich text: nothing beyond position 150.
    const QString longa = "Nome: " + QString(200, QLatin1Char('x'));
    const QString rica = MascaraLinhasMemo({"", "", longa}, kLimiteMascaraTextoRico)[2];
    EXPECT_TRUE(rica.left(150).contains(kCaractereMascara));
    EXPECT_EQ(rica.mid(150), longa.mid(150));
    EXPECT_TRUE(MascaraLinhasMemo({"", "", longa})[2].mid(150).contains(kCaractereMascara));
}

TEST(Embaralhamento, GatilhosDosCampos) {
    for (const char* c : {"CD_IE", "NM_DECLARANTE", "NM_INFORMANTE"})
        EXPECT_TRUE(CampoQualificaMascaraGrade(c)) << c;
    for (const char* c : {"CD_PRODUTOR_IE", "cd_ie", "QT_LITROS"})
        EXPECT_FALSE(CampoQualificaMascaraGrade(c)) << c;
    for (const char* c : {"CD_PRODUTOR_IE", "NM_PRODUTOR", "CD_PRODUTOR_CPF", "DS_EMAIL", "CD_CNPJ"})
        EXPECT_TRUE(CampoQualificaEmbaralhamento(c)) << c;
    for (const char* c : {"DT_RECEBIMENTO", "CD_PLACA", "nm_produtor"})
        EXPECT_FALSE(CampoQualificaEmbaralhamento(c)) << c;
}

TEST(Embaralhamento, GradeMascaraNoMaximo51LinhasAPartirDaAtual) {
    AmbienteTeste a;
    Tabela t("cdsTeste");
    t.AdicionaCampo("NM_DECLARANTE", TipoCampo::Texto, 60);
    t.AdicionaCampo("QT", TipoCampo::Inteiro);
    t.AdicionaIndice(DefinicaoIndice::De("porNome", "NM_DECLARANTE"));
    t.DefineIndiceAtivo("porNome");

    MascaraGrade(a.s(), &t); // closed: nothing, no failure
    t.Abre();
    for (int i = 0; i < 60; ++i) {
        t.Anexa();
        t.DefineTexto("NM_DECLARANTE", QString("NOME%1XXXX").arg(i, 2, 10, QLatin1Char('0')));
        t.DefineInteiro("QT", i);
        t.Grava();
    }
    t.EditaCampo("NM_DECLARANTE").somenteLeitura = true; // as the grids show their keys
    t.VaiParaPosicao(2);
    MascaraGrade(a.s(), &t);

    EXPECT_EQ(t.Inteiro("QT"), 2); // back on its row
    EXPECT_TRUE(t.CampoDef("NM_DECLARANTE").somenteLeitura);
    int mascaradas = 0;
    for (t.Primeiro(); !t.Eof(); t.Proximo()) {
        const int i = static_cast<int>(t.Inteiro("QT"));
        const QString nome = t.Texto("NM_DECLARANTE");
        EXPECT_EQ(nome.size(), 10);
        const bool deveMascarar = i >= 2 && i <= 52;
        EXPECT_EQ(nome.contains(kCaractereMascara), deveMascarar) << i;
        mascaradas += nome.contains(kCaractereMascara);
    }
    EXPECT_EQ(mascaradas, kLinhasMascaradasGrade);
}

namespace {

// One declarant registered and saved, and two producers as an import leaves them.
struct MesEmbaralhavel {
    MesEmbaralhavel() : s(a.s()) {
        CriaDiretorios(s);
        AnexaDeclarante(s, "LATICINIO SERRA LTDA", "11222333000181", "0000000000183", "serra@exemplo.com.br");
        GravaDadosDeclarante(s);
        registro = a.Le("Declarantes.txt");
        PreparaListaDeclarantes(s);

        Tabela& p = s.dados->cdsProdutores;
        s.ConsiderarProcedimentoProdutores = false;
        for (const auto& [ie, cpf, nome] : {std::tuple{"0623079040081", "52998224725", "JOAO DA SILVA"},
                                            std::tuple{"0000000000183", "11144477735", "MARIA SOUZA"}}) {
            p.Anexa();
            p.DefineTexto("CD_PRODUTOR_IE", ie);
            p.DefineTexto("CD_PRODUTOR_CPF", cpf);
            p.DefineTexto("NM_PRODUTOR", nome);
            p.Grava();
        }
        // After an import the tables' rules are back in their users' mode.
        s.ConsiderarProcedimentoProdutores = true;
        s.ConsiderarProcedimentoDados = true;
        s.ConsiderarProcedimentoNotas = true;
        s.slErros = QStringList{"linha anterior"};
    }
    AmbienteTeste a;
    Sistema& s;
    QByteArray registro;
};

} // namespace

TEST(Embaralhamento, TempoEmbaralhaATabelaDaGradeENuncaGravaOCadastro) {
    MesEmbaralhavel m;
    Sistema& s = m.s;
    Tabela& p = s.dados->cdsProdutores;
    ASSERT_FALSE(s.EmbaralhamentoExecutado);
    s.tela.indiceVisualizacao = 0; // the data grid shows the producers
    const QString indice = p.IndiceAtivo();

    ASSERT_EQ(EmbaralhaDadosPessoais(s, true), &p);

    EXPECT_TRUE(s.EmbaralhamentoExecutado);
    EXPECT_EQ(p.IndiceAtivo(), indice);
    EXPECT_EQ(p.Posicao(), 0);
    EXPECT_EQ(s.slErros, QStringList{"linha anterior"}); // the posts listed nothing
    EXPECT_TRUE(s.ConsiderarProcedimentoProdutores);
    QStringList ies, nomes;
    for (p.Primeiro(); !p.Eof(); p.Proximo()) {
        ies << p.Texto("CD_PRODUTOR_IE");
        nomes << p.Texto("NM_PRODUTOR");
    }
    for (const char* ie : {"0623079040081", "0000000000183"})
        EXPECT_TRUE(ies.contains(RetornaStringEmbaralhada(ie))) << ie;
    EXPECT_TRUE(nomes.contains(RetornaStringEmbaralhada("JOAO DA SILVA")));
    EXPECT_TRUE(m.a.ui.Mensagens().isEmpty());

    // From now on the register is never written: not by the save of a changed register ...
    Tabela& d = s.dados->cdsDeclarantes;
    d.Edita();
    d.DefineTexto("NM_DECLARANTE", RetornaStringEmbaralhada("LATICINIO SERRA LTDA"));
    d.Grava();
    GravaDadosDeclarante(s);
    EXPECT_EQ(m.a.Le("Declarantes.txt"), m.registro);
    EXPECT_EQ(d.ContadorAlteracoes(), 0);
    // ... nor by the rewrite after a delete.
    m.a.ui.respostas = {true};
    d.Exclui();
    EXPECT_EQ(m.a.Le("Declarantes.txt"), m.registro);
    EXPECT_EQ(m.a.Le("Declarantes.bkp"), m.registro);
}

TEST(Embaralhamento, SemTabelaAbertaSoMarcaOEmbaralhamento) {
    AmbienteTeste a;
    Sistema& s = a.s();
    s.dados->cdsProdutores.Fecha();
    s.dados->cdsArquivosTransmissiveis.Fecha();
    EXPECT_EQ(EmbaralhaDadosPessoais(s, true), nullptr);
    EXPECT_TRUE(s.EmbaralhamentoExecutado);
}

TEST(Embaralhamento, CliqueNaBarraEscondeOItemDoDesenvolvedor) {
    AmbienteTeste a;
    a.s().tela.itemDesenvolvedorListaVisivel = true;
    ClicaBarraFerramentas(a.s());
    EXPECT_FALSE(a.s().tela.itemDesenvolvedorListaVisivel);
}
