/*
 * Turns the streaming scanner's events into a MapaXml and its failures into ErroSintaxeXml with
 * Portuguese reasons. MapeiaXml runs VarreXml once over the origin with a Mapeador. The Mapeador
 * records the root, every root child and, for the children that detalhar picks, their own
 * children, each with its start and end byte offsets. Any ErroVarreduraXml is rethrown as
 * ErroSintaxeXml with its line and column. The in-memory overload wraps the text in an
 * OrigemMemoria and takes the same path.
 */
#include "import/mapa_xml.h"

namespace brenvo {

namespace {

QString Nome(const std::string& n) {
    return QString::fromStdString(n);
}

// The error in this reader's words.
QString Motivo(const ErroVarreduraXml& e) {
    // Several scanner failures share one wording: DoctypeEmElemento and DoctypeNaoAdmitido,
    // ControleProibido and Utf16, and MarcaSemFim and MarcaLonga each map to the same message, so
    // the text alone cannot tell them apart.
    switch (e.falha) {
    case FalhaXml::SemRaiz:
        return QStringLiteral("o documento não tem elemento raiz");
    case FalhaXml::EsperadaRaiz:
        return QStringLiteral("esperado o elemento raiz");
    case FalhaXml::TextoAntesRaiz:
        return QStringLiteral("texto antes do elemento raiz");
    case FalhaXml::TextoDepoisRaiz:
        return QStringLiteral("conteúdo depois do fim do elemento raiz");
    case FalhaXml::MaisDeUmaRaiz:
        return QStringLiteral("mais de um elemento raiz");
    case FalhaXml::DeclaracaoSemFim:
        return QStringLiteral("declaração XML sem \"?>\"");
    case FalhaXml::DeclaracaoForaInicio:
        return QStringLiteral("declaração XML fora do início do documento");
    case FalhaXml::InstrucaoSemNome:
        return QStringLiteral("instrução de processamento sem nome");
    case FalhaXml::InstrucaoSemFim:
        return QStringLiteral("instrução de processamento sem fim");
    case FalhaXml::ComentarioSemFim:
        return QStringLiteral("comentário sem fim");
    case FalhaXml::HifenDuploComentario:
        return QStringLiteral("\"--\" dentro de comentário");
    case FalhaXml::DoctypeRepetido:
        return QStringLiteral("mais de uma declaração de tipo de documento");
    case FalhaXml::DoctypeSemFim:
        return QStringLiteral("declaração de tipo de documento sem fim");
    case FalhaXml::DoctypeEmElemento:
    case FalhaXml::DoctypeNaoAdmitido:
        return QStringLiteral("declaração de tipo de documento dentro de um elemento");
    case FalhaXml::CdataSemFim:
        return QStringLiteral("seção CDATA sem fim");
    case FalhaXml::FimCdataSolto:
        return QStringLiteral("\"]]>\" fora de uma seção CDATA");
    case FalhaXml::MenorSolto:
        return QStringLiteral("\"<\" que não inicia uma marca (escreva &lt;)");
    case FalhaXml::ReferenciaCaractere:
        return QStringLiteral("referência de caractere inválida");
    case FalhaXml::EComercialSolto:
        return QStringLiteral("\"&\" que não inicia uma referência (escreva &amp;)");
    case FalhaXml::EntidadeNaoDeclarada:
        return QStringLiteral("entidade não declarada: &%1;").arg(Nome(e.nome));
    case FalhaXml::ControleProibido:
    case FalhaXml::Utf16:
        return QStringLiteral("caractere de controle não permitido");
    case FalhaXml::MarcaSemFim:
    case FalhaXml::MarcaLonga:
        return QStringLiteral("marca <%1> sem fim").arg(Nome(e.nome));
    case FalhaXml::BarraForaLugar:
        return QStringLiteral("\"/\" fora de lugar na marca <%1>").arg(Nome(e.nome));
    case FalhaXml::EsperadoEspaco:
        return QStringLiteral("esperado espaço ou fim da marca <%1>").arg(Nome(e.nome));
    case FalhaXml::AtributoInvalido:
        return QStringLiteral("nome de atributo inválido na marca <%1>").arg(Nome(e.nome));
    case FalhaXml::AtributoRepetido:
        // For AtributoRepetido, e.nome is the attribute and e.outro the tag that holds it,
        // matching the order of the placeholders.
        return QStringLiteral("atributo %1 repetido na marca <%2>").arg(Nome(e.nome), Nome(e.outro));
    case FalhaXml::EsperadoIgual:
        return QStringLiteral("esperado \"=\" depois do atributo %1").arg(Nome(e.nome));
    case FalhaXml::AtributoSemAspas:
        return QStringLiteral("valor do atributo %1 sem aspas").arg(Nome(e.nome));
    case FalhaXml::AtributoSemFim:
        return QStringLiteral("valor do atributo %1 sem fim").arg(Nome(e.nome));
    case FalhaXml::MenorEmAtributo:
        return QStringLiteral("\"<\" no valor do atributo %1").arg(Nome(e.nome));
    case FalhaXml::FimMalformado:
        return QStringLiteral("marca de fim malformada");
    case FalhaXml::FimSemInicio:
        return QStringLiteral("marca de fim </%1> sem início").arg(Nome(e.nome));
    case FalhaXml::FimNaoCorresponde:
        // Here e.nome is the end tag as written and e.outro the start tag still open at that
        // point.
        return QStringLiteral("a marca de fim </%1> não corresponde à marca de início <%2>")
            .arg(Nome(e.nome), Nome(e.outro));
    // These three break out of the switch to the shared message after it, which names e.nome as
    // the element left open.
    case FalhaXml::TerminaAberto:
    case FalhaXml::TextoLongo:
    case FalhaXml::Profundo:
        break;
    }
    return QStringLiteral("o documento terminou antes do fim do elemento <%1>").arg(Nome(e.nome));
}

// The upper elements as the scan meets them.
class Mapeador : public EventosXml {
public:
    // Keeps a reference to the caller's detalhar, so the Mapeador must not outlive it; MapeiaXml
    // keeps both in one call.
    explicit Mapeador(const std::function<bool(std::string_view, std::size_t)>& detalhar)
        : detalhar_(detalhar) {}

    void Inicio(std::string_view nome, const std::vector<AtributoXml>&, std::size_t inicio,
                std::size_t nivel) override {
        // Level 0 is the root, 1 a root child, 2 a grandchild; deeper elements are ignored. Each
        // element is pushed with fim 0, and fim is filled in when its end event arrives.
        if (nivel == 0) {
            mapa.raiz = ElementoMapeado{std::string(nome), inicio, 0};
        } else if (nivel == 1) {
            // netos gets one entry per child, possibly empty, so netos[i] always belongs to
            // filhos[i]. pos is that index and is passed to detalhar. The answer is kept in
            // detalhando_ for all of this child's level-2 elements; an empty detalhar lists none.
            const std::size_t pos = mapa.filhos.size();
            mapa.filhos.push_back(ElementoMapeado{std::string(nome), inicio, 0});
            mapa.netos.emplace_back();
            detalhando_ = detalhar_ && detalhar_(nome, pos);
        } else if (nivel == 2 && detalhando_) {
            mapa.netos.back().push_back(ElementoMapeado{std::string(nome), inicio, 0});
        }
    }
    // End events arrive in document order, so the element closing at a level is always the last
    // one pushed there. For example, a child pushed at 120 and closed at 480 becomes {nome, 120,
    // 480}.
    void Fim(std::string_view, std::size_t fim, std::size_t nivel) override {
        if (nivel == 0)
            mapa.raiz.fim = fim;
        else if (nivel == 1)
            mapa.filhos.back().fim = fim;
        else if (nivel == 2 && detalhando_)
            mapa.netos.back().back().fim = fim;
    }
    void Texto(std::string_view, bool, std::size_t) override {}
    // A document type is only noted; its contents raise no events here.
    void Doctype() override { mapa.temDoctype = true; }

    MapaXml mapa;

private:
    const std::function<bool(std::string_view, std::size_t)>& detalhar_;
    bool detalhando_ = false;
};

} // namespace

ErroSintaxeXml::ErroSintaxeXml(const QString& motivo, std::size_t linha, std::size_t coluna)
    : Erro(QStringLiteral("Erro de sintaxe XML na linha %1, coluna %2: %3.")
               .arg(linha)
               .arg(coluna)
               .arg(motivo),
           motivo.toStdString()),
      motivo_(motivo) {}

ErroSintaxeXml::ErroSintaxeXml(const QString& motivo, std::size_t posicao)
    : Erro(QStringLiteral("Erro de sintaxe XML na posição %1 do arquivo: %2.").arg(posicao).arg(motivo),
           motivo.toStdString()),
      motivo_(motivo) {}

// Only ErroVarreduraXml is translated, so other exceptions from the origin pass through unchanged.
// The map is moved out only after a complete scan, so a malformed document never yields a partial
// map.
MapaXml MapeiaXml(OrigemXml& origem,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar) {
    Mapeador m(detalhar);
    try {
        VarreXml(origem, m, OpcoesVarredorXml());
    } catch (const ErroVarreduraXml& e) {
        throw ErroSintaxeXml(Motivo(e), e.linha, e.coluna);
    }
    return std::move(m.mapa);
}

MapaXml MapeiaXml(std::string_view texto,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar) {
    // The origin lives in this frame for the whole scan, which reads texto in place.
    OrigemMemoria origem(texto);
    return MapeiaXml(origem, detalhar);
}

} // namespace brenvo
