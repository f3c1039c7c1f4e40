#include "ambiente_teste.h"
#include "identificadores_exemplo.h"
#include "servidor_teste.h"

#include "declarants/consulta_contribuinte.h"
#include "declarants/declarantes.h"
#include "declarants/formulario_declarante.h"
#include "rede/consulta_cadastro.h"
#include "sistema/configuracao.h"

#include <gtest/gtest.h>

namespace brenvo {
namespace {

using teste::AmbienteTeste;
using teste::RespostaServidor;
using teste::ServidorTeste;

const QString kCaminhoServico = QStringLiteral("/ws/ConsultaContribuinteOrgaoWSService");

// The service's SOAP answer wrapping the registry's document as text.
QByteArray Envelope(const QString& operacao, const QString& mensagem) {
    const QString documento =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><mensagem>%1</mensagem><contribuinte>"
            "<numeroIE> 062.307.904.0081 </numeroIE><identificacao>11.222.333/0001-81</identificacao>"
            "<nome> Laticínios São João & Filhos </nome><dadosComunicacao><email> leite@sj.com.br "
            "</email></dadosComunicacao></contribuinte>")
            .arg(mensagem);
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><S:Envelope "
                          "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><ns2:%1Response "
                          "xmlns:ns2=\"http://ws.cadastro.qor.zq.gov.br/\"><%1Return>%2</%1Return>"
                          "</ns2:%1Response></S:Body></S:Envelope>")
        .arg(operacao, documento.toHtmlEscaped())
        .toUtf8();
}

class ConsultaCadastro : public ::testing::Test {
protected:
    void SetUp() override {
        a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("EnderecoCadastro"), srv.Base() + kCaminhoServico);
        a.s().CONFIG.GravaTexto(kSecaoRede, QStringLiteral("SenhaCadastro"), QStringLiteral("c2VncmVkbw=="));
    }
    ConsultaContribuinte Consulta() {
        return [this](const QString& id) { return RetornaEnderecoContribuinteORVAL(a.s(), id); };
    }

    ServidorTeste srv;
    AmbienteTeste a;
};

TEST_F(ConsultaCadastro, CamposSoComMensagemDeSucesso) {
    struct Caso {
        QString identificador, operacao, parametro;
        RespostaServidor resposta;
        bool preenche;
    };
    const QString cnpj = teste::kCnpj;
    const Caso casos[] = {
        {cnpj,
         "qorCnaeEnderecoPorCNPJ",
         "<cnpj>11222333000181</cnpj>",
         {RespostaServidor::Inteira, 200,
          Envelope("qorCnaeEnderecoPorCNPJ", "Consulta realizada com sucesso")},
         true},
        {" 0623079040081 ",
         "qorCnaeEnderecoPorIE",
         "<ie>0623079040081</ie>",
         {RespostaServidor::Inteira, 200, Envelope("qorCnaeEnderecoPorIE", "Contribuinte não encontrado")},
         false},
        {cnpj,
         "qorCnaeEnderecoPorCNPJ",
         "<cnpj>",
         {RespostaServidor::Inteira, 500,
          "<S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body><S:Fault><faultstring>x"
          "</faultstring><detail><message>falha</message></detail></S:Fault></S:Body></S:Envelope>"},
         false},
        {cnpj, "qorCnaeEnderecoPorCNPJ", "<cnpj>", {RespostaServidor::Inteira, 200, "não é xml"}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacao.toStdString() + " " + c.resposta.corpo.left(60).toStdString());
        srv.Define(kCaminhoServico, c.resposta);
        const TCamposCadastro campos = RetornaDadosCadastraisCampos(Consulta(), c.identificador);
        EXPECT_EQ(srv.ultimoCaminho, kCaminhoServico);
        const QString pedido = QString::fromUtf8(srv.ultimoCorpo);
        EXPECT_TRUE(pedido.contains(c.operacao + QStringLiteral(" ")) && pedido.contains(c.parametro) &&
                    pedido.contains(QStringLiteral("<orgao>QOR</orgao>")))
            << pedido.toStdString();
        EXPECT_EQ(campos.cdIE, c.preenche ? QStringLiteral("0623079040081") : QString());
        EXPECT_EQ(campos.cdCNPJ, c.preenche ? cnpj : QString());
        EXPECT_EQ(campos.dsRazao, c.preenche ? QStringLiteral("Laticinios Sao Joao & Filhos") : QString());
        EXPECT_EQ(campos.dsEmail, c.preenche ? QStringLiteral("leite@sj.com.br") : QString());
    }
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
}

TEST_F(ConsultaCadastro, DuploCliqueConfereOValorEGravaODeclarante) {
    Sistema& s = a.s();
    PreparaListaDeclarantes(s);
    s.tela.pagina = PaginaPrincipal::Declarantes;
    ASSERT_TRUE(AlteraAbaDeclarantes(s, AbaDeclarantes::Cadastro));
    Tabela& t = s.dados->cdsDeclarantes;
    srv.Define(kCaminhoServico, Envelope("qorCnaeEnderecoPorCNPJ", "Consulta realizada com sucesso"));

    // Outside the maker's network, for a user name without ".", or on a box with text: nothing.
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    EXPECT_FALSE(BuscaEPreencheDadosDeDeclarante(s, "CNPJ:", QString(), Consulta(), false, "ana.lima"));
    EXPECT_FALSE(BuscaEPreencheDadosDeDeclarante(s, "CNPJ:", QString(), Consulta(), true, "analima"));
    EXPECT_FALSE(BuscaEPreencheDadosDeDeclarante(s, "CNPJ:", "1", Consulta(), true, "ana.lima"));

    a.ui.textos = {QStringLiteral("112223330001"), QStringLiteral("11222333000182"), teste::kCnpj};
    EXPECT_TRUE(BuscaEPreencheDadosDeDeclarante(s, "CNPJ:", QString(), Consulta(), true, "ana.lima"));
    EXPECT_EQ(a.ui.Mensagens(),
              (QStringList{QStringLiteral("Valor do campo deve corresponder a uma IE ou CNPJ!"),
                           QStringLiteral("CNPJ inválido!")}));
    EXPECT_TRUE(a.ui.Textos(teste::Evento::PedeTexto).first().startsWith(QStringLiteral("Informe CNPJ: ")));
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(t.Texto("CD_CNPJ"), teste::kCnpj);
    EXPECT_EQ(t.Texto("CD_IE"), QStringLiteral("0623079040081"));
    EXPECT_EQ(t.Texto("CD_CNAE"), QStringLiteral("0000000"));

    // The same CNPJ again: already registered in this run; a cancel then drops the new row.
    a.ui.Limpa();
    ASSERT_TRUE(AcionaBotaoManutencao(s, BotaoManutencao::Inserir));
    a.ui.textos = {teste::kCnpj, std::nullopt};
    EXPECT_FALSE(BuscaEPreencheDadosDeDeclarante(s, "CNPJ:", QString(), Consulta(), true, "ana.lima"));
    EXPECT_EQ(a.ui.Mensagens(), QStringList{QStringLiteral("Dados já cadastrados par esta inscrição!")});
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(t.QuantidadeRegistros(), 1);
}

} // namespace
} // namespace brenvo
