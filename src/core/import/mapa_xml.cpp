#include "import/mapa_xml.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace brenvo {

namespace {

using Byte = unsigned char;

// Bytes that stop the run over character data: markup, references, "]" (of a forbidden "]]>") and the
// control characters XML does not allow.
constexpr std::array<std::uint8_t, 256> TabelaTexto() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 1;
    t['\t'] = t['\n'] = t['\r'] = 0;
    t['<'] = t['&'] = t[']'] = 1;
    return t;
}
constexpr auto kParaTexto = TabelaTexto();

constexpr std::array<std::uint8_t, 256> TabelaAtributo() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 0x20; ++c)
        t[c] = 1;
    t['\t'] = t['\n'] = t['\r'] = 0;
    t['<'] = t['&'] = t['"'] = t['\''] = 1;
    return t;
}
constexpr auto kParaAtributo = TabelaAtributo();

bool InicioNome(Byte c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
}
bool ParteNome(Byte c) {
    return InicioNome(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}
bool Espaco(Byte c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool CaractereXml(std::uint32_t v) {
    return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
           (v >= 0x10000 && v <= 0x10FFFF);
}

QString Nome(std::string_view n) {
    return QString::fromUtf8(n.data(), static_cast<qsizetype>(n.size()));
}

class Varredor {
public:
    Varredor(std::string_view t, const std::function<bool(std::string_view, std::size_t)>& detalhar)
        : t_(t), b_(reinterpret_cast<const Byte*>(t.data())), n_(t.size()), detalhar_(detalhar) {}

    MapaXml Executa() {
        Prologo();
        if (i_ >= n_ || b_[i_] != '<' || !(i_ + 1 < n_ && InicioNome(b_[i_ + 1])))
            Falha(i_ >= n_ ? QStringLiteral("o documento não tem elemento raiz")
                           : QStringLiteral("esperado o elemento raiz"));
        Conteudo();
        Epilogo();
        return std::move(mapa_);
    }

private:
    [[noreturn]] void Falha(const QString& motivo, std::size_t onde) const {
        std::size_t linha, coluna;
        LinhaColuna(t_, onde, linha, coluna);
        throw ErroSintaxeXml(motivo, linha, coluna);
    }
    [[noreturn]] void Falha(const QString& motivo) const { Falha(motivo, i_); }

    bool Comeca(const char* s) const {
        const std::size_t k = std::strlen(s);
        return n_ - i_ >= k && std::memcmp(b_ + i_, s, k) == 0;
    }
    // Moves past the first occurrence of fim at or after i_; false when there is none.
    bool PulaAte(std::string_view fim) {
        const std::size_t p = t_.find(fim, i_);
        if (p == std::string_view::npos) return false;
        i_ = p + fim.size();
        return true;
    }
    void PulaEspacos() {
        while (i_ < n_ && Espaco(b_[i_]))
            ++i_;
    }
    std::string_view LeNome() {
        const std::size_t ini = i_;
        if (i_ >= n_ || !InicioNome(b_[i_])) return {};
        ++i_;
        while (i_ < n_ && ParteNome(b_[i_]))
            ++i_;
        return t_.substr(ini, i_ - ini);
    }

    void Prologo() {
        if (Comeca("<?xml") && i_ + 5 < n_ && Espaco(b_[i_ + 5])) {
            if (!PulaAte("?>")) Falha(QStringLiteral("declaração XML sem \"?>\""));
        }
        for (;;) {
            PulaEspacos();
            if (i_ >= n_) return;
            if (Comeca("<!--")) {
                Comentario();
            } else if (Comeca("<?")) {
                Instrucao();
            } else if (Comeca("<!DOCTYPE")) {
                if (mapa_.temDoctype) Falha(QStringLiteral("mais de uma declaração de tipo de documento"));
                Doctype();
            } else if (b_[i_] == '<') {
                return;
            } else {
                Falha(QStringLiteral("texto antes do elemento raiz"));
            }
        }
    }

    void Epilogo() {
        for (;;) {
            PulaEspacos();
            if (i_ >= n_) return;
            if (Comeca("<!--"))
                Comentario();
            else if (Comeca("<?"))
                Instrucao();
            else if (b_[i_] == '<' && i_ + 1 < n_ && InicioNome(b_[i_ + 1]))
                Falha(QStringLiteral("mais de um elemento raiz"));
            else
                Falha(QStringLiteral("conteúdo depois do fim do elemento raiz"));
        }
    }

    void Comentario() {
        const std::size_t ini = i_;
        i_ += 4;
        const std::size_t p = t_.find("--", i_);
        if (p == std::string_view::npos) Falha(QStringLiteral("comentário sem fim"), ini);
        if (p + 2 >= n_ || b_[p + 2] != '>') Falha(QStringLiteral("\"--\" dentro de comentário"), p);
        i_ = p + 3;
    }

    void Instrucao() {
        const std::size_t ini = i_;
        i_ += 2;
        const std::string_view alvo = LeNome();
        if (alvo.empty()) Falha(QStringLiteral("instrução de processamento sem nome"));
        if (alvo.size() == 3 && (alvo[0] | 0x20) == 'x' && (alvo[1] | 0x20) == 'm' && (alvo[2] | 0x20) == 'l')
            Falha(QStringLiteral("declaração XML fora do início do documento"), ini);
        if (!PulaAte("?>")) Falha(QStringLiteral("instrução de processamento sem fim"), ini);
    }

    // The declaration is read only far enough to find its end: quoted texts and the internal subset
    // (with its own comments and quoted texts) may hold ">".
    void Doctype() {
        const std::size_t ini = i_;
        mapa_.temDoctype = true;
        i_ += 9;
        int colchetes = 0;
        while (i_ < n_) {
            const Byte c = b_[i_];
            if (c == '"' || c == '\'') {
                const std::size_t p = t_.find(static_cast<char>(c), i_ + 1);
                if (p == std::string_view::npos) break;
                i_ = p + 1;
            } else if (Comeca("<!--")) {
                Comentario();
            } else if (c == '[') {
                ++colchetes;
                ++i_;
            } else if (c == ']') {
                --colchetes;
                ++i_;
            } else if (c == '>' && colchetes <= 0) {
                ++i_;
                return;
            } else {
                ++i_;
            }
        }
        Falha(QStringLiteral("declaração de tipo de documento sem fim"), ini);
    }

    // "&...;" at i_: a character reference to an XML character, or an entity; without a document type
    // only the five predefined entities exist.
    void Referencia() {
        const std::size_t ini = i_;
        ++i_;
        if (i_ < n_ && b_[i_] == '#') {
            ++i_;
            const bool hexa = i_ < n_ && b_[i_] == 'x';
            if (hexa) ++i_;
            std::uint32_t v = 0;
            int digitos = 0;
            for (; i_ < n_ && b_[i_] != ';'; ++i_, ++digitos) {
                const Byte c = b_[i_];
                int d;
                if (c >= '0' && c <= '9')
                    d = c - '0';
                else if (hexa && (c | 0x20) >= 'a' && (c | 0x20) <= 'f')
                    d = (c | 0x20) - 'a' + 10;
                else
                    Falha(QStringLiteral("referência de caractere inválida"), ini);
                v = v * (hexa ? 16 : 10) + static_cast<std::uint32_t>(d);
                if (v > 0x10FFFF) Falha(QStringLiteral("referência de caractere inválida"), ini);
            }
            if (i_ >= n_ || digitos == 0 || !CaractereXml(v))
                Falha(QStringLiteral("referência de caractere inválida"), ini);
            ++i_;
            return;
        }
        const std::string_view nome = LeNome();
        if (nome.empty() || i_ >= n_ || b_[i_] != ';')
            Falha(QStringLiteral("\"&\" que não inicia uma referência (escreva &amp;)"), ini);
        ++i_;
        if (!mapa_.temDoctype && nome != "lt" && nome != "gt" && nome != "amp" && nome != "apos" &&
            nome != "quot")
            Falha(QStringLiteral("entidade não declarada: &%1;").arg(Nome(nome)), ini);
    }

    // A start tag at i_ ("<" and a name start). Answers whether it closed itself ("/>").
    bool Abertura(std::string_view& nome) {
        const std::size_t ini = i_;
        ++i_;
        nome = LeNome();
        atributos_.clear();
        for (;;) {
            const std::size_t antes = i_;
            PulaEspacos();
            if (i_ >= n_) Falha(QStringLiteral("marca <%1> sem fim").arg(Nome(nome)), ini);
            if (b_[i_] == '>') {
                ++i_;
                return false;
            }
            if (b_[i_] == '/') {
                if (i_ + 1 < n_ && b_[i_ + 1] == '>') {
                    i_ += 2;
                    return true;
                }
                Falha(QStringLiteral("\"/\" fora de lugar na marca <%1>").arg(Nome(nome)));
            }
            if (i_ == antes) Falha(QStringLiteral("esperado espaço ou fim da marca <%1>").arg(Nome(nome)));
            const std::size_t posAtributo = i_;
            const std::string_view atributo = LeNome();
            if (atributo.empty())
                Falha(QStringLiteral("nome de atributo inválido na marca <%1>").arg(Nome(nome)));
            for (const std::string_view& a : atributos_)
                if (a == atributo)
                    Falha(
                        QStringLiteral("atributo %1 repetido na marca <%2>").arg(Nome(atributo), Nome(nome)),
                        posAtributo);
            atributos_.push_back(atributo);
            PulaEspacos();
            if (i_ >= n_ || b_[i_] != '=')
                Falha(QStringLiteral("esperado \"=\" depois do atributo %1").arg(Nome(atributo)));
            ++i_;
            PulaEspacos();
            if (i_ >= n_ || (b_[i_] != '"' && b_[i_] != '\''))
                Falha(QStringLiteral("valor do atributo %1 sem aspas").arg(Nome(atributo)));
            const Byte aspas = b_[i_++];
            for (;;) {
                while (i_ < n_ && !kParaAtributo[b_[i_]])
                    ++i_;
                if (i_ >= n_)
                    Falha(QStringLiteral("valor do atributo %1 sem fim").arg(Nome(atributo)), posAtributo);
                const Byte c = b_[i_];
                if (c == aspas) {
                    ++i_;
                    break;
                }
                if (c == '&')
                    Referencia();
                else if (c == '"' || c == '\'')
                    ++i_;
                else if (c == '<')
                    Falha(QStringLiteral("\"<\" no valor do atributo %1").arg(Nome(atributo)));
                else
                    Falha(QStringLiteral("caractere de controle não permitido"));
            }
        }
    }

    void Fechamento() {
        const std::size_t ini = i_;
        i_ += 2;
        const std::string_view nome = LeNome();
        PulaEspacos();
        if (nome.empty() || i_ >= n_ || b_[i_] != '>') Falha(QStringLiteral("marca de fim malformada"), ini);
        ++i_;
        if (pilha_.empty()) Falha(QStringLiteral("marca de fim </%1> sem início").arg(Nome(nome)), ini);
        if (pilha_.back() != nome)
            Falha(QStringLiteral("a marca de fim </%1> não corresponde à marca de início <%2>")
                      .arg(Nome(nome), Nome(pilha_.back())),
                  ini);
        pilha_.pop_back();
        Fecha(pilha_.size());
    }

    // An element at depth `nivel` began at `inicio` (0 = the root).
    void Abre(std::size_t nivel, std::string_view nome, std::size_t inicio) {
        if (nivel == 0) {
            mapa_.raiz = ElementoMapeado{nome, inicio, 0};
        } else if (nivel == 1) {
            const std::size_t pos = mapa_.filhos.size();
            mapa_.filhos.push_back(ElementoMapeado{nome, inicio, 0});
            mapa_.netos.emplace_back();
            detalhando_ = detalhar_ && detalhar_(nome, pos);
        } else if (nivel == 2 && detalhando_) {
            mapa_.netos.back().push_back(ElementoMapeado{nome, inicio, 0});
        }
    }
    void Fecha(std::size_t nivel) {
        if (nivel == 0)
            mapa_.raiz.fim = i_;
        else if (nivel == 1)
            mapa_.filhos.back().fim = i_;
        else if (nivel == 2 && detalhando_)
            mapa_.netos.back().back().fim = i_;
    }

    // From the root's start tag to its end tag.
    void Conteudo() {
        do {
            // Character data up to the next thing that needs a look.
            while (i_ < n_ && !kParaTexto[b_[i_]])
                ++i_;
            if (i_ >= n_) break;
            const Byte c = b_[i_];
            if (c == '&') {
                Referencia();
            } else if (c == ']') {
                if (Comeca("]]>")) Falha(QStringLiteral("\"]]>\" fora de uma seção CDATA"));
                ++i_;
            } else if (c != '<') {
                Falha(QStringLiteral("caractere de controle não permitido"));
            } else if (i_ + 1 < n_ && InicioNome(b_[i_ + 1])) {
                const std::size_t ini = i_;
                std::string_view nome;
                const bool vazio = Abertura(nome);
                const std::size_t nivel = pilha_.size();
                Abre(nivel, nome, ini);
                if (vazio)
                    Fecha(nivel);
                else
                    pilha_.push_back(nome);
            } else if (Comeca("</")) {
                Fechamento();
            } else if (Comeca("<!--")) {
                Comentario();
            } else if (Comeca("<![CDATA[")) {
                const std::size_t ini = i_;
                if (!PulaAte("]]>")) Falha(QStringLiteral("seção CDATA sem fim"), ini);
            } else if (Comeca("<?")) {
                Instrucao();
            } else if (Comeca("<!DOCTYPE")) {
                Falha(QStringLiteral("declaração de tipo de documento dentro de um elemento"));
            } else {
                Falha(QStringLiteral("\"<\" que não inicia uma marca (escreva &lt;)"));
            }
        } while (!pilha_.empty());
        if (!pilha_.empty())
            Falha(
                QStringLiteral("o documento terminou antes do fim do elemento <%1>").arg(Nome(pilha_.back())),
                n_);
    }

    std::string_view t_;
    const Byte* b_;
    std::size_t n_;
    std::size_t i_ = 0;
    const std::function<bool(std::string_view, std::size_t)>& detalhar_;
    bool detalhando_ = false;
    std::vector<std::string_view> pilha_;
    std::vector<std::string_view> atributos_;
    MapaXml mapa_;
};

} // namespace

ErroSintaxeXml::ErroSintaxeXml(const QString& motivo, std::size_t linha, std::size_t coluna)
    : std::runtime_error(motivo.toStdString()), motivo_(motivo), linha_(linha), coluna_(coluna),
      texto_(QStringLiteral("Erro de sintaxe XML na linha %1, coluna %2: %3.")
                 .arg(linha)
                 .arg(coluna)
                 .arg(motivo)) {}

void LinhaColuna(std::string_view texto, std::size_t posicao, std::size_t& linha, std::size_t& coluna) {
    posicao = std::min(posicao, texto.size());
    linha = 1;
    std::size_t inicioLinha = 0;
    for (std::size_t i = 0; i < posicao; ++i)
        if (texto[i] == '\n') {
            ++linha;
            inicioLinha = i + 1;
        }
    // Columns count characters: continuation bytes of UTF-8 do not start one.
    coluna = 1;
    for (std::size_t i = inicioLinha; i < posicao; ++i)
        if ((static_cast<Byte>(texto[i]) & 0xC0) != 0x80) ++coluna;
}

MapaXml MapeiaXml(std::string_view texto,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar) {
    return Varredor(texto, detalhar).Executa();
}

} // namespace brenvo
