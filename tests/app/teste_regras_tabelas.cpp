// The edit rules of the working tables, through the table operations as the windows and readers use them.

#include "ambiente_teste.h"
#include "base/periodo.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "validation/validadores.h"

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// Identifiers with their check digits found by the checks themselves.
QString IeValida(const QString& onze) {
    for (int dv = 0; dv < 100; ++dv) {
        const QString ie = onze + QString::number(dv).rightJustified(2, '0');
        if (ChecaInscZQ(ie)) return ie;
    }
    return QString();
}
QString CnpjValido(const QString& doze) {
    for (int dv = 0; dv < 100; ++dv) {
        const QString c = doze + QString::number(dv).rightJustified(2, '0');
        if (TestaCgc(c)) return c;
    }
    return QString();
}

const QString kIe1 = QStringLiteral("0623079040081");
const QString kCnpj1 = QStringLiteral("11222333000181");

// The register form as the user has it after the activation: list built, form shown, editing on.
void AbreFormulario(Sistema& s) {
    RecuperaBackupDeclarante(s);
    PreparaListaDeclarantes(s);
    s.tela.pagina = PaginaPrincipal::Declarantes;
    s.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
    AcionaBarraManutencao(s);
}

// Types a declarant into the form and posts it; the text of the refusal, or "" when stored.
QString Inclui(AmbienteTeste& a, const QString& nome, const QString& cnpj, const QString& ie,
               const QString& email = QStringLiteral("leite@laticinio.com.br"),
               const QString& cnae = QString()) {
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    AcionaBarraManutencao(s);
    t.Anexa();
    t.DefineTexto("NM_DECLARANTE", nome);
    t.DefineTexto("CD_CNPJ", cnpj);
    t.DefineTexto("CD_IE", ie);
    t.DefineTexto("DS_EMAIL", email);
    t.DefineTexto("CD_CNAE", cnae);
    a.ui.Limpa();
    try {
        t.Grava();
        return QString();
    } catch (const Abort&) {
        const QStringList m = a.ui.Mensagens();
        return m.isEmpty() ? QStringLiteral("(recusa sem mensagem)") : m.last();
    }
}

} // namespace

TEST(RegrasDeclarantes, InclusaoNoFormulario) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    AbreFormulario(s);

    // Stored: a new ID, an empty CNAE as seven zeros, the segment taken, IE and CNPJ known from now on.
    EXPECT_EQ(Inclui(a, "LATICINIO SERRA", kCnpj1, kIe1), "");
    EXPECT_EQ(t.Inteiro("ID"), 1);
    EXPECT_EQ(t.Texto("CD_CNAE"), "0000000");
    EXPECT_EQ(t.Texto("CD_SEGMENTO"), "01");
    EXPECT_EQ(t.Texto("DS_SEGMENTO"), "01 - Brenvo");
    EXPECT_EQ(s.slEmpresasJaCadastradas, QStringList({kIe1, kCnpj1}));
    EXPECT_EQ(s.Declarante.Quantidade, 1);
    EXPECT_EQ(t.ContadorAlteracoes(), 2); // the insert and the accepted post
    EXPECT_EQ(a.ui.UltimoStatus(), "Para selecionar um declarante retorne à aba <Declarante>/<Lista de "
                                   "declarantes> e dê um duplo clique sobre a linha desejada");

    // The same IE again is refused before the full validation runs (its invalid e-mail is not reported).
    const QString outroCnpj = CnpjValido("443332220001");
    EXPECT_EQ(Inclui(a, "OUTRO LATICINIO", outroCnpj, kIe1, "sem-arroba"),
              "Favor informar ou corrigir os valores abaixo: \n\nCombinação CNPJ(" + outroCnpj + ") IE(" +
                  kIe1 + " já cadastrados!\n");
    EXPECT_EQ(t.Estado(), EstadoTabela::Insercao);
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Cadastro);
    t.Cancela();

    // The full validation's problems, all of them, in order.
    EXPECT_EQ(Inclui(a, "AAAA  BB", "12345678000100", "1111111111111", "x@"),
              "Favor informar ou corrigir os valores abaixo: \n\n"
              "Inscrição inválida: dígitos replicados (1111111111111)!\n"
              "CNPJ inválido pelo cálculo do DV!\n"
              "Formato de email inválido (x@)\n"
              "Sequência replicada para a Letra <A> no nome do declarante\n");
    t.Cancela();

    // A "|" would shift every later value of the register file.
    EXPECT_EQ(Inclui(a, "LATICINIO | DOIS", CnpjValido("443332220001"), IeValida("06230790401"), "a|b@c.com"),
              "Favor informar ou corrigir os valores abaixo: \n\n"
              "Campo <Nome do declarante> não pode conter o caractere \"|\" (separador do arquivo de "
              "declarantes)!\n"
              "Campo <email> não pode conter o caractere \"|\" (separador do arquivo de declarantes)!\n");
    t.Cancela();
    // A line break (or another control character) would split the declarant's line in two.
    EXPECT_EQ(Inclui(a, "EMPRESA\r\nX", CnpjValido("443332220001"), IeValida("06230790401"), "a@b.com\t"),
              "Favor informar ou corrigir os valores abaixo: \n\n"
              "Campo <Nome do declarante> não pode conter quebra de linha, tabulação ou outro caractere de "
              "controle!\n"
              "Campo <email> não pode conter quebra de linha, tabulação ou outro caractere de controle!\n");
    t.Cancela();
    // The register file and the media are Windows-1252: a character it lacks would become "?".
    EXPECT_EQ(Inclui(a, "LATICÍNIO ŁÓDŹ", CnpjValido("443332220001"), IeValida("06230790401"), "a@b.com"),
              "Favor informar ou corrigir os valores abaixo: \n\n"
              "Campo <Nome do declarante> não pode conter o caractere U+0141 não representável em "
              "Windows-1252!\n");
    t.Cancela();
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
}

TEST(RegrasDeclarantes, ForaDoFormularioNaoValida) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    PreparaListaDeclarantes(s);
    // The list tab is shown: the values are not checked, the CNAE stays empty, but a "|" is still refused.
    s.ConsiderarProcedimentoDados = true;
    t.Anexa();
    t.DefineTexto("NM_DECLARANTE", "X");
    t.DefineTexto("CD_CNPJ", "1");
    t.DefineTexto("CD_IE", "2");
    t.Grava();
    EXPECT_TRUE(t.Nulo("CD_CNAE"));
    t.Edita();
    t.DefineTexto("DS_SEGMENTO", "01|Brenvo");
    EXPECT_THROW(t.Grava(), Abort);
    EXPECT_EQ(t.Estado(), EstadoTabela::Edicao);
    EXPECT_FALSE(s.Declarante.Selecionado);
}

TEST(RegrasDeclarantes, ExclusaoPerguntaEReescreveArquivo) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    AbreFormulario(s);
    ASSERT_EQ(Inclui(a, "LATICINIO SERRA", kCnpj1, kIe1), "");
    ASSERT_EQ(Inclui(a, "LATICINIO VALE", CnpjValido("443332220001"), IeValida("06230790401")), "");
    GeraListaDeclarantes(s);
    ClicaLinhaDeclarante(s, 0); // the newest first: ID 2
    ASSERT_EQ(t.Inteiro("ID"), 2);
    AcionaBarraManutencao(s);

    a.ui.respostas = {false};
    EXPECT_THROW(t.Exclui(), Abort);
    EXPECT_EQ(a.ui.Perguntas(), QStringList{"Confirma exclusão do registro deste declarante?"});
    EXPECT_EQ(t.QuantidadeRegistros(), 2);

    a.ui.Limpa();
    a.ui.respostas = {true};
    t.Exclui();
    EXPECT_EQ(a.ui.Mensagens().last(), "ID 2_" + IeValida("06230790401") +
                                           "_01_LATICINIO VALE (01 - Brenvo) excluído com sucesso!\n\n"
                                           "Clique OK e retorne à aba <Lista de declarantes>");
    EXPECT_EQ(s.tela.abaDeclarantes, AbaDeclarantes::Lista);
    EXPECT_EQ(s.tela.linhasDeclarantes.size(), 1);
    EXPECT_FALSE(s.ConsiderarProcedimentoDados);
    // The register holds the remaining declarant at once.
    EXPECT_EQ(QString::fromLatin1(a.Le("Declarantes.txt")),
              "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
              "1|LATICINIO SERRA|" +
                  kCnpj1 + "|" + kIe1 + "|leite@laticinio.com.br|0000000|01|01 - Brenvo|\r\n");
}

TEST(RegrasTabelas, InsercoesRecusadasEmEdicaoInterativa) {
    AmbienteTeste a;
    Sistema& s = a.s();
    ModuloDados& m = *s.dados;
    s.ConsiderarProcedimentoDados = s.ConsiderarProcedimentoProdutores = s.ConsiderarProcedimentoNotas = true;
    for (Tabela* t : {&m.cdsDados, &m.cdsProdutores, &m.cdsNotasFiscais}) {
        EXPECT_THROW(t->Anexa(), Abort) << t->Nome().toStdString();
        EXPECT_EQ(t->Estado(), EstadoTabela::Navegacao);
    }
    EXPECT_TRUE(a.ui.eventos.empty());

    // A media row never leaves through a delete.
    m.cdsArquivosTransmissiveis.Anexa();
    m.cdsArquivosTransmissiveis.DefineTexto("CD_IE", kIe1);
    m.cdsArquivosTransmissiveis.Grava();
    EXPECT_THROW(m.cdsArquivosTransmissiveis.Exclui(), Abort);
    EXPECT_EQ(m.cdsArquivosTransmissiveis.QuantidadeRegistros(), 1);
}

TEST(RegrasTabelas, ProdutorNaImportacaoENaEdicao) {
    const QString ie = kIe1;
    const QString cpf = QStringLiteral("52998224725");
    const struct {
        QString nome, ie, cpf;
        QStringList erros; // import mode: lines appended to the error list, none with a line break
        QString mensagem;  // interactive: the message shown ("" = stored)
    } casos[] = {
        {"joão da silva", ie, cpf, {}, ""},
        {"  ",
         "",
         "123456789012",
         {"Linha       42 Tipo produtor: Campo <Produtor-Nome> não informado!",
          "Linha       42 Tipo produtor: Campo <Produtor-IE> () não informado!",
          "Linha       42 Tipo produtor: Campo <Produtor-CPF/CNPJ> (123456789012) deve conter 11 ou 14 "
          "caracteres "
          "(CPF/CNPJ)!"},
         "Linha       42 - Campo <Produtor-Nome> não informado!\n"
         "Linha       42 - Campo <Produtor-IE> () não informado!\n"
         "Linha       42 - Campo <Produtor-CPF/CNPJ> (123456789012) deve conter 11 ou 14 caracteres "
         "(CPF/CNPJ)!\n"},
        {"ana",
         "0623079040082",
         "52998224726",
         {"Linha       42 Tipo produtor: Campo <Produtor-Nome> (ANA) tamanho inválido!",
          "Linha       42 Tipo produtor: Campo <Produtor-IE> (0623079040082) inválido!",
          "Linha       42 Tipo produtor: Campo <Produtor-CPF/CNPJ> (52998224726) CPF inválido!"},
         "Linha       42 - Campo <Produtor-Nome> (ANA) tamanho inválido!\n"
         "Linha       42 - Campo <Produtor-IE> (0623079040082) inválido!\n"
         "Linha       42 - Campo <Produtor-CPF/CNPJ> (52998224726) CPF inválido!\n"},
        {"JOSE",
         ie,
         "11222333000182",
         {"Linha       42 Tipo produtor: Campo <Produtor-CPF/CNPJ> (11222333000182) CNPJ inválido!"},
         "Linha       42 - Campo <Produtor-CPF/CNPJ> (11222333000182) CPF/CNPJ inválido!\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome.toStdString());
        // Import mode: stored, problems listed.
        AmbienteTeste a;
        Sistema& s = a.s();
        Tabela& p = s.dados->cdsProdutores;
        s.PosLinhaLida = 42;
        p.Anexa();
        p.DefineTexto("NM_PRODUTOR", c.nome);
        p.DefineTexto("CD_PRODUTOR_IE", c.ie);
        p.DefineTexto("CD_PRODUTOR_CPF", c.cpf);
        p.Grava();
        EXPECT_EQ(s.slErros, c.erros);
        EXPECT_EQ(p.QuantidadeRegistros(), 1);
        EXPECT_EQ(p.Texto("NM_PRODUTOR"), c.nome.toUpper());
        EXPECT_TRUE(a.ui.Mensagens().isEmpty());

        // Interactive: the same row edited by the user is refused with the message, and stays in edit.
        s.slErros.clear();
        s.ConsiderarProcedimentoProdutores = true;
        p.Edita();
        p.DefineTexto("NM_PRODUTOR", c.nome);
        if (c.mensagem.isEmpty()) {
            p.Grava();
            EXPECT_TRUE(s.slErros.isEmpty());
            continue;
        }
        EXPECT_THROW(p.Grava(), Abort);
        EXPECT_EQ(a.ui.Mensagens(), QStringList{c.mensagem});
        EXPECT_EQ(p.Estado(), EstadoTabela::Edicao);
        // A short name is listed in every mode.
        EXPECT_EQ(s.slErros.size(), c.nome == "ana" ? 1 : 0);
    }
}

TEST(RegrasTabelas, RecebimentosENotasNaEdicaoInterativa) {
    AmbienteTeste a;
    Sistema& s = a.s();
    s.Periodo = *RetornaPeriodo(2024, 1, ".xml");
    ModuloDados& m = *s.dados;
    // An import fills the tables; each new row takes the current producer's IE.
    m.cdsProdutores.Anexa();
    m.cdsProdutores.DefineTexto("CD_PRODUTOR_IE", kIe1);
    m.cdsProdutores.DefineTexto("NM_PRODUTOR", "JOSE");
    m.cdsProdutores.DefineTexto("CD_PRODUTOR_CPF", "52998224725");
    m.cdsProdutores.Grava();
    for (Tabela* t : {&m.cdsDados, &m.cdsNotasFiscais}) {
        t->Anexa();
        EXPECT_EQ(t->Texto("CD_PRODUTOR_IE"), kIe1);
        t->Grava();
    }
    EXPECT_TRUE(a.ui.eventos.empty());

    // Edited by the user, a receipt is always refused: with the field checker's problems when it finds
    // some, else with the producer message.
    s.ConsiderarProcedimentoDados = s.ConsiderarProcedimentoNotas = true;
    const QString tracos(50, '-');
    const QString cabecalhoDados = "Validação para IE: " + kIe1 + "\n" + tracos + "\n";
    m.cdsDados.Edita();
    EXPECT_THROW(m.cdsDados.Grava(), Abort);
    EXPECT_EQ(a.ui.Mensagens().last(), cabecalhoDados +
                                           "Campo DT_RECEBIMENTO(Data de recebimento) não informado!\n"
                                           "Campo QT_LITROS(Quantidade de litros) não informado!\n"
                                           "Campo CD_PLACA(Nr.Placa) não informado!");
    EXPECT_EQ(m.cdsDados.Estado(), EstadoTabela::Edicao);
    m.cdsDados.DefineData("DT_RECEBIMENTO", s.Periodo.IniMes);
    m.cdsDados.DefineDecimal("QT_LITROS", 10);
    m.cdsDados.DefineTexto("CD_PLACA", "ABC1234");
    EXPECT_THROW(m.cdsDados.Grava(), Abort);
    EXPECT_EQ(a.ui.Mensagens().last(),
              cabecalhoDados +
                  "Inscrição do produtor neste registro deve ser igual à inscrição do produtor selecionado!");
    m.cdsDados.Cancela();

    // An invoice with problems is refused with them; a complete one is stored.
    m.cdsNotasFiscais.Edita();
    EXPECT_THROW(m.cdsNotasFiscais.Grava(), Abort);
    EXPECT_TRUE(a.ui.Mensagens().last().startsWith("Validação para IE " + kIe1 + "\n" + tracos +
                                                   "\nCampo DT_NF(Data Nota) não informado!"));
    EXPECT_EQ(m.cdsNotasFiscais.Estado(), EstadoTabela::Edicao);
    m.cdsNotasFiscais.DefineData("DT_NF", s.Periodo.FimMes);
    for (const char* texto : {"NR_NF", "CD_SERIE", "CD_CHAVE"})
        m.cdsNotasFiscais.DefineTexto(texto, "1");
    m.cdsNotasFiscais.DefineTexto("FL_RESPONSABILIDADE", "P");
    for (const char* valor : {"QT_LITROS", "VR_TOTAL_NF", "VR_MERCADORIA", "VR_FRETE", "VR_BC",
                              "VR_INCENTIVO", "VR_DEDUCOES", "VR_ICMS"})
        m.cdsNotasFiscais.DefineDecimal(valor, 1);
    m.cdsNotasFiscais.Grava();
    EXPECT_EQ(m.cdsNotasFiscais.Estado(), EstadoTabela::Navegacao);
}
