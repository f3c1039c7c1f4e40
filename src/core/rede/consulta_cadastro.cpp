/*
 * Builds the SOAP request for the taxpayer registry, sends it through ExecutaHttp and turns the
 * answer into one XML document. MontaEnvelopeCadastro picks the operation from the identifier's
 * length. RetornaEnderecoContribuinteORVAL posts that envelope to the address and with the
 * password taken from configuration. LeRetornoCadastro pulls the returned text out of the SOAP
 * answer, and that text is then wrapped under a single root. Every failure along the way ends as
 * an empty string.
 */
#include "rede/consulta_cadastro.h"
#include "util/texto.h"

#include "rede/http.h"
#include "sistema/configuracao.h"

#include <pugixml.hpp>

namespace brenvo {

namespace {

// Walks the whole tree depth-first and answers the first element whose NomeLocalXml equals nome,
// or a null node, which tests false.
pugi::xml_node ProcuraLocal(const pugi::xml_node& raiz, const char* nome) {
    return raiz.find_node([nome](const pugi::xml_node& n) {
        return n.type() == pugi::node_element && NomeLocalXml(n.name()) == nome;
    });
}

QString Escapa(const QString& texto) {
    return texto.toHtmlEscaped();
}

} // namespace

QByteArray MontaEnvelopeCadastro(const QString& identificador, const QString& senha) {
    QString operacao, parametro;
    bool numerico = true;
    switch (identificador.size()) {
    case 11:
        operacao = QStringLiteral("qorPorCPF");
        parametro = QStringLiteral("cpf");
        break;
    case 13:
        operacao = QStringLiteral("qorCnaeEnderecoPorIE");
        parametro = QStringLiteral("ie");
        numerico = false;
        break;
    case 14:
        operacao = QStringLiteral("qorCnaeEnderecoPorCNPJ");
        parametro = QStringLiteral("cnpj");
        break;
    default:
        return {};
    }
    // Number-typed identifiers are parsed and printed again, which drops leading zeros:
    // "01234567890" goes out as "1234567890". The 13-character IE is sent as typed.
    QString valor = identificador;
    if (numerico) {
        bool ok = false;
        const qlonglong numero = identificador.toLongLong(&ok);
        if (!ok) return {};
        valor = QString::number(numero);
    }
    const QString envelope =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soap:Body><ws:%1 xmlns:ws=\"%2\"><%3>%4</%3><orgao>QOR</orgao><senha>%5</senha>"
                       "</ws:%1></soap:Body></soap:Envelope>")
            .arg(operacao, kNamespaceCadastro, parametro, Escapa(valor), Escapa(senha));
    return envelope.toUtf8();
}

QString LeRetornoCadastro(const QByteArray& envelope) {
    pugi::xml_document doc;
    // No DTD, no entity other than the five of XML: nothing is fetched.
    if (!doc.load_buffer(envelope.constData(), static_cast<size_t>(envelope.size()),
                         pugi::parse_default & ~pugi::parse_doctype, pugi::encoding_utf8))
        return {};
    // A fault anywhere in the answer means no result, even when a Return element is also present.
    if (ProcuraLocal(doc, "Fault")) return {};
    const pugi::xml_node retorno = doc.find_node([](const pugi::xml_node& n) {
        if (n.type() != pugi::node_element) return false;
        const std::string_view nome = NomeLocalXml(n.name());
        return nome.starts_with("qor") && nome.ends_with("Return");
    });
    // text() reads the element's first character data; an element with none gives an empty string,
    // which the caller takes as failure.
    return retorno ? QString::fromUtf8(retorno.text().get()) : QString();
}

QString RetornaEnderecoContribuinteORVAL(Sistema& s, const QString& identificador) {
    try {
        const QString id = identificador.trimmed();
        if (id.isEmpty()) return {};
        PedidoHttp pedido;
        pedido.endereco = QUrl(EnderecoCadastro(s));
        pedido.metodo = "POST";
        pedido.corpo = MontaEnvelopeCadastro(id, SenhaCadastro(s));
        if (pedido.corpo.isEmpty()) return {};
        pedido.cabecalhos = {{"Content-Type", "text/xml; charset=utf-8"}, {"SOAPAction", "\"\""}};
        const RespostaHttp r = ExecutaHttp(pedido);
        // Only a cut transfer stops here. An HTTP error status with a whole body goes on, and a
        // SOAP fault inside it is caught by LeRetornoCadastro.
        if (!r.completa) return {};
        QString texto = LeRetornoCadastro(r.corpo);
        if (texto.isEmpty()) return {};
        // One root over the answer's several top-level elements.
        const QString declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
        // The declaration stays first: "<?xml ...?><a/><b/>" becomes "<?xml ...?>
        // <geral><a/><b/></geral>".
        if (texto.contains(declaracao))
            texto.replace(declaracao, declaracao + QStringLiteral(" <geral>"));
        else
            texto.prepend(QStringLiteral("<geral>"));
        return texto + QStringLiteral("</geral>");
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace brenvo
