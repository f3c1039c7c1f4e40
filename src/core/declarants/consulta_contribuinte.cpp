/*
 * Turns the registry's XML answer into registration fields and drives the insert that fills a new
 * declarant from them. BuscaEPreencheDadosDeDeclarante asks for an identifier until
 * ValidaIdentificadorConsulta finds no problem. It then hands the identifier to the injected
 * lookup through RetornaDadosCadastraisCampos, which parses the answer with LeCamposCadastro. The
 * fields go into the declarants table while it is in insert state, and the row is stored. The list
 * of registered identifiers in Sistema is checked before the lookup and extended after it, so the
 * same identifier is refused on the next attempt.
 */
#include "declarants/consulta_contribuinte.h"

#include "declarants/formulario_declarante.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <pugixml.hpp>

namespace brenvo {

namespace {

// Matches by local name, so a prefixed element such as ns:mensagem is found as mensagem. Only
// direct children are scanned. A null node comes back when none matches, and later Filho and
// TextoDe calls accept it and yield empty text.
pugi::xml_node Filho(const pugi::xml_node& pai, const char* nome) {
    for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element && NomeLocalXml(n.name()) == nome) return n;
    return {};
}

QString TextoDe(const pugi::xml_node& no) {
    return QString::fromUtf8(no.child_value());
}

} // namespace

TCamposCadastro LeCamposCadastro(const QString& resposta) {
    TCamposCadastro c;
    QString texto = resposta;
    // Every ampersand is escaped before parsing, so a bare & in a name does not make load_buffer
    // fail and empty every field.
    texto.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    texto = TiraAcentos(texto);
    const QByteArray bytes = texto.toUtf8();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default,
                         pugi::encoding_utf8))
        return c;
    const pugi::xml_node raiz = doc.document_element();
    // A missing mensagem element gives empty text, which fails the check, so the fields stay
    // empty.
    if (!TextoDe(Filho(raiz, "mensagem")).contains(kSucessoConsultaCadastro)) return c;
    const pugi::xml_node contribuinte = Filho(raiz, "contribuinte");
    // Digits are kept, then cut: for example "12.345.678/0001-90" becomes "12345678000190". A
    // missing contribuinte node leaves each field empty rather than failing.
    c.cdIE = RetornaSomenteDigitos(TextoDe(Filho(contribuinte, "numeroIE")).trimmed()).left(13);
    c.cdCNPJ = RetornaSomenteDigitos(TextoDe(Filho(contribuinte, "identificacao")).trimmed()).left(14);
    c.dsRazao = TiraAcentos(TextoDe(Filho(contribuinte, "nome"))).trimmed().left(70);
    c.dsEmail =
        TiraAcentos(TextoDe(Filho(Filho(contribuinte, "dadosComunicacao"), "email"))).trimmed().left(60);
    return c;
}

TCamposCadastro RetornaDadosCadastraisCampos(const ConsultaContribuinte& consulta,
                                             const QString& identificador) {
    // An empty consulta function counts as an empty answer, which gives all-empty fields.
    return LeCamposCadastro(consulta ? consulta(identificador) : QString());
}

// Checks run in order and the first failure is returned: empty, then non-digit, then a length
// other than 13 or 14. Next comes the check digit for that length (13 as an IE, 14 as a CNPJ),
// then an identifier already in the registered list.
QString ValidaIdentificadorConsulta(const Sistema& s, const QString& valor) {
    if (valor.isEmpty()) return QStringLiteral("Valor não informdo!");
    for (const QChar c : valor)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Valor deve conter somente dígitos!");
    if (valor.size() != 13 && valor.size() != 14)
        return QStringLiteral("Valor do campo deve corresponder a uma IE ou CNPJ!");
    if (valor.size() == 13 && !ChecaInscZQ(valor)) return QStringLiteral("Inscrição inválida!");
    if (valor.size() == 14 && !TestaCgc(valor)) return QStringLiteral("CNPJ inválido!");
    if (s.slEmpresasJaCadastradas.contains(valor))
        return QStringLiteral("Dados já cadastrados par esta inscrição!");
    return {};
}

bool BuscaEPreencheDadosDeDeclarante(Sistema& s, const QString& legenda, const QString& texto,
                                     const ConsultaContribuinte& consulta, bool redeFabricante,
                                     const QString& usuario) {
    Tabela& t = s.dados->cdsDeclarantes;
    // Any unmet condition returns false without prompting or touching the table.
    if (t.Estado() != EstadoTabela::Insercao || !texto.isEmpty() || !redeFabricante ||
        !usuario.contains(QLatin1Char('.')))
        return false;
    QString valor = texto.trimmed();
    for (;;) {
        // The prompt reads back into valor, so after a rejected value it reopens showing what the
        // user typed.
        if (!s.ui.PedeTexto(QStringLiteral("Cadastro exclusivo teste QOR"),
                            QStringLiteral("Informe ") + legenda, valor)) {
            // Cancelling the prompt abandons the pending insert and resyncs the form's segment
            // before returning false.
            if (t.Estado() == EstadoTabela::Insercao) t.Cancela();
            SincronizaSegmentoDoFormulario(s);
            return false;
        }
        valor = valor.trimmed();
        const QString problema = ValidaIdentificadorConsulta(s, valor);
        if (problema.isEmpty()) break;
        s.ui.Mensagem(problema);
    }

    const TCamposCadastro c = RetornaDadosCadastraisCampos(consulta, valor);
    // Raised before the fields are written and the store is triggered; ValidaDadosDeclarante
    // checks nothing while it is false.
    s.ConsiderarProcedimentoDados = true;
    t.DefineTexto("CD_IE", c.cdIE);
    t.DefineTexto("CD_CNPJ", c.cdCNPJ);
    t.DefineTexto("NM_DECLARANTE", c.dsRazao);
    t.DefineTexto("DS_EMAIL", c.dsEmail);
    // The CNAE is not in the answer, so seven zeros fill it.
    t.DefineTexto("CD_CNAE", QStringLiteral("0000000"));
    t.DefineTexto("DS_SEGMENTO", s.leiautes.Segmentos.Selecionado());
    const bool gravou = AcionaBotaoManutencao(s, BotaoManutencao::Gravar);
    // The identifier is remembered even when the store failed, so ValidaIdentificadorConsulta
    // rejects it next time.
    if (!s.slEmpresasJaCadastradas.contains(valor)) s.slEmpresasJaCadastradas.append(valor);
    if (!s.leiautes.Segmentos.Itens.isEmpty()) s.leiautes.Segmentos.ItemIndex = 0;
    return gravou;
}

} // namespace brenvo
