#include "import/mapa_xml.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_set>

namespace brenvo {

// ---- origins -------------------------------------------------------------------------------------------

std::size_t OrigemMemoria::Le(char* destino, std::size_t maximo) {
    const std::size_t n = std::min(maximo, texto_.size() - lidos_);
    std::memcpy(destino, texto_.data() + lidos_, n);
    lidos_ += n;
    return n;
}

void OrigemMemoria::LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) {
    if (inicio > texto_.size() || tamanho > texto_.size() - inicio)
        throw ErroLeituraXml(QStringLiteral("Trecho fora do documento"));
    destino.assign(texto_.data() + inicio, tamanho);
}

OrigemArquivo::OrigemArquivo(const QString& caminho, qint64 inicio) : arquivo_(caminho), base_(inicio) {
    if (!arquivo_.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || !arquivo_.seek(base_)) Falha();
}

void OrigemArquivo::Falha() {
    throw ErroLeituraXml(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                             .arg(arquivo_.fileName(), arquivo_.errorString()));
}

std::size_t OrigemArquivo::Le(char* destino, std::size_t maximo) {
    const qint64 n = arquivo_.read(destino, static_cast<qint64>(maximo));
    if (n < 0) Falha();
    return static_cast<std::size_t>(n);
}

void OrigemArquivo::LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) {
    // Pieces are asked for in document order: one read serves many of them.
    if (inicio < cacheInicio_ || inicio + tamanho > cacheInicio_ + cache_.size()) {
        const std::size_t quer = std::max(tamanho, kCache);
        cache_.resize(quer);
        if (!arquivo_.seek(base_ + static_cast<qint64>(inicio))) Falha();
        std::size_t lidos = 0;
        while (lidos < quer) {
            const qint64 n = arquivo_.read(cache_.data() + lidos, static_cast<qint64>(quer - lidos));
            if (n < 0) Falha();
            if (n == 0) break;
            lidos += static_cast<std::size_t>(n);
        }
        cache_.resize(lidos);
        cacheInicio_ = inicio;
        if (lidos < tamanho)
            throw ErroLeituraXml(
                QStringLiteral("O arquivo %1 mudou durante a leitura").arg(arquivo_.fileName()));
    }
    destino.assign(cache_.data() + (inicio - cacheInicio_), tamanho);
}

// ---- the scan ----------------------------------------------------------------------------------------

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

// 1: may start a name; 2: may continue one.
constexpr std::array<std::uint8_t, 256> TabelaNome() {
    std::array<std::uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const bool inicio =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' || c >= 0x80;
        const bool parte = inicio || (c >= '0' && c <= '9') || c == '-' || c == '.';
        t[c] = static_cast<std::uint8_t>((inicio ? 1 : 0) | (parte ? 2 : 0));
    }
    return t;
}
constexpr auto kNome = TabelaNome();

bool InicioNome(Byte c) {
    return kNome[c] & 1;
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

// The window ended inside a markup token: read more and scan the token again.
struct FaltaDados {};

class Varredor {
public:
    Varredor(OrigemXml& origem, const std::function<bool(std::string_view, std::size_t)>& detalhar)
        : origem_(origem), detalhar_(detalhar) {
        buf_.resize(kJanela);
        b_ = reinterpret_cast<const Byte*>(buf_.data());
    }

    MapaXml Executa() {
        Prologo();
        ComRecarga([&] {
            if (Acabou(i_)) Falha(QStringLiteral("o documento não tem elemento raiz"));
            if (b_[i_] != '<' || Acabou(i_ + 1) || !InicioNome(b_[i_ + 1]))
                Falha(QStringLiteral("esperado o elemento raiz"));
        });
        Conteudo();
        Epilogo();
        return std::move(mapa_);
    }

private:
    static constexpr std::size_t kJanela = std::size_t(1) << 20;

    // ---- the window ----

    // True at the end of the document; at the end of the window, more is read first.
    bool Acabou(std::size_t j) {
        if (j < n_) return false;
        if (!fimOrigem_) throw FaltaDados{};
        return true;
    }

    // Drops the bytes before `manter`, moves the rest to the front and reads more (a bigger window when
    // one token fills it). False when the document has no more bytes.
    bool Recarrega(std::size_t manter) {
        if (fimOrigem_) return false;
        const char* d = buf_.data();
        if (const std::size_t linhas = static_cast<std::size_t>(std::count(d, d + manter, '\n'))) {
            linhasDescartadas_ += linhas;
            inicioLinha_ =
                base_ + static_cast<std::size_t>(static_cast<const char*>(memrchr(d, '\n', manter)) - d) + 1;
        }
        std::memmove(buf_.data(), buf_.data() + manter, n_ - manter);
        n_ -= manter;
        i_ -= manter;
        base_ += manter;
        if (n_ == buf_.size()) buf_.resize(buf_.size() * 2);
        const std::size_t lidos = origem_.Le(buf_.data() + n_, buf_.size() - n_);
        b_ = reinterpret_cast<const Byte*>(buf_.data());
        if (lidos == 0) {
            fimOrigem_ = true;
            return false;
        }
        n_ += lidos;
        return true;
    }

    // Runs a token's scan; when the window ends inside it, reads more and runs it again from its start.
    // Tokens change nothing until they are whole.
    template <typename F> void ComRecarga(F&& f) {
        for (;;) {
            const std::size_t marca = i_;
            try {
                f();
                return;
            } catch (const FaltaDados&) {
                i_ = marca;
                Recarrega(marca);
            }
        }
    }

    std::string_view Janela() const { return std::string_view(buf_.data(), n_); }

    [[noreturn]] void Falha(const QString& motivo, std::size_t onde) const {
        std::size_t linha = linhasDescartadas_ + 1;
        std::size_t inicioLinha = inicioLinha_;
        for (std::size_t k = 0; k < onde && k < n_; ++k)
            if (buf_[k] == '\n') {
                ++linha;
                inicioLinha = base_ + k + 1;
            }
        // Columns count characters: continuation bytes of UTF-8 do not start one.
        std::size_t coluna = 1;
        const std::size_t abs = base_ + onde;
        for (std::size_t p = inicioLinha; p < abs; ++p)
            if (p < base_ || (static_cast<Byte>(buf_[p - base_]) & 0xC0) != 0x80) ++coluna;
        throw ErroSintaxeXml(motivo, linha, coluna);
    }
    [[noreturn]] void Falha(const QString& motivo) const { Falha(motivo, i_); }

    bool Comeca(const char* s) {
        const std::size_t k = std::strlen(s);
        for (std::size_t j = 0; j < k; ++j) {
            if (Acabou(i_ + j)) return false;
            if (buf_[i_ + j] != s[j]) return false;
        }
        return true;
    }
    // Moves past the first occurrence of fim at or after i_; false when the document has none.
    bool PulaAte(std::string_view fim) {
        const std::size_t p = Janela().find(fim, i_);
        if (p == std::string_view::npos) {
            if (!fimOrigem_) throw FaltaDados{};
            return false;
        }
        i_ = p + fim.size();
        return true;
    }
    void PulaEspacos() {
        while (!Acabou(i_) && Espaco(b_[i_]))
            ++i_;
    }
    std::string_view LeNome() {
        const std::size_t ini = i_;
        if (Acabou(i_) || !InicioNome(b_[i_])) return {};
        ++i_;
        while (!Acabou(i_) && (kNome[b_[i_]] & 2))
            ++i_;
        return Janela().substr(ini, i_ - ini);
    }

    // Blanks between tokens outside the root; false at the end of the document.
    bool PulaEspacosEntreMarcas() {
        for (;;) {
            while (i_ < n_ && Espaco(b_[i_]))
                ++i_;
            if (i_ < n_) return true;
            if (!Recarrega(i_)) return false;
        }
    }

    void Prologo() {
        ComRecarga([&] {
            if (Comeca("<?xml") && !Acabou(i_ + 5) && Espaco(b_[i_ + 5]) && !PulaAte("?>"))
                Falha(QStringLiteral("declaração XML sem \"?>\""));
        });
        while (PulaEspacosEntreMarcas()) {
            bool raiz = false;
            ComRecarga([&] {
                if (Comeca("<!--")) {
                    Comentario();
                } else if (Comeca("<?")) {
                    Instrucao();
                } else if (Comeca("<!DOCTYPE")) {
                    if (mapa_.temDoctype)
                        Falha(QStringLiteral("mais de uma declaração de tipo de documento"));
                    Doctype();
                    mapa_.temDoctype = true;
                } else if (b_[i_] == '<') {
                    raiz = true;
                } else {
                    Falha(QStringLiteral("texto antes do elemento raiz"));
                }
            });
            if (raiz) return;
        }
    }

    void Epilogo() {
        while (PulaEspacosEntreMarcas()) {
            ComRecarga([&] {
                if (Comeca("<!--"))
                    Comentario();
                else if (Comeca("<?"))
                    Instrucao();
                else if (b_[i_] == '<' && !Acabou(i_ + 1) && InicioNome(b_[i_ + 1]))
                    Falha(QStringLiteral("mais de um elemento raiz"));
                else
                    Falha(QStringLiteral("conteúdo depois do fim do elemento raiz"));
            });
        }
    }

    void Comentario() {
        const std::size_t ini = i_;
        i_ += 4;
        const std::size_t p = Janela().find("--", i_);
        if (p == std::string_view::npos) {
            if (!fimOrigem_) throw FaltaDados{};
            Falha(QStringLiteral("comentário sem fim"), ini);
        }
        if (Acabou(p + 2) || b_[p + 2] != '>') Falha(QStringLiteral("\"--\" dentro de comentário"), p);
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
        i_ += 9;
        int colchetes = 0;
        while (!Acabou(i_)) {
            const Byte c = b_[i_];
            if (c == '"' || c == '\'') {
                const std::size_t p = Janela().find(static_cast<char>(c), i_ + 1);
                if (p == std::string_view::npos) {
                    if (!fimOrigem_) throw FaltaDados{};
                    break;
                }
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
        if (!Acabou(i_) && b_[i_] == '#') {
            ++i_;
            const bool hexa = !Acabou(i_) && b_[i_] == 'x';
            if (hexa) ++i_;
            std::uint32_t v = 0;
            int digitos = 0;
            for (; !Acabou(i_) && b_[i_] != ';'; ++i_, ++digitos) {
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
            if (Acabou(i_) || digitos == 0 || !CaractereXml(v))
                Falha(QStringLiteral("referência de caractere inválida"), ini);
            ++i_;
            return;
        }
        const std::string_view nome = LeNome();
        if (nome.empty() || Acabou(i_) || b_[i_] != ';')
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
        atributosVistos_.clear();
        for (;;) {
            const std::size_t antes = i_;
            PulaEspacos();
            if (Acabou(i_)) Falha(QStringLiteral("marca <%1> sem fim").arg(Nome(nome)), ini);
            if (b_[i_] == '>') {
                ++i_;
                return false;
            }
            if (b_[i_] == '/') {
                if (!Acabou(i_ + 1) && b_[i_ + 1] == '>') {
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
            if (!NovoAtributo(atributo))
                Falha(QStringLiteral("atributo %1 repetido na marca <%2>").arg(Nome(atributo), Nome(nome)),
                      posAtributo);
            PulaEspacos();
            if (Acabou(i_) || b_[i_] != '=')
                Falha(QStringLiteral("esperado \"=\" depois do atributo %1").arg(Nome(atributo)));
            ++i_;
            PulaEspacos();
            if (Acabou(i_) || (b_[i_] != '"' && b_[i_] != '\''))
                Falha(QStringLiteral("valor do atributo %1 sem aspas").arg(Nome(atributo)));
            const Byte aspas = b_[i_++];
            for (;;) {
                while (i_ < n_ && !kParaAtributo[b_[i_]])
                    ++i_;
                if (Acabou(i_))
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

    // False when the tag already has an attribute of that name. A few attributes are compared one by one;
    // past that a set keeps a tag of any size linear.
    bool NovoAtributo(std::string_view atributo) {
        static constexpr std::size_t kPoucos = 16;
        if (atributos_.size() < kPoucos) {
            for (const std::string_view& a : atributos_)
                if (a == atributo) return false;
        } else {
            if (atributosVistos_.empty()) atributosVistos_.insert(atributos_.begin(), atributos_.end());
            if (!atributosVistos_.insert(atributo).second) return false;
        }
        atributos_.push_back(atributo);
        return true;
    }

    // An end tag at i_ ("</"): its name, checked against the open element.
    void Fechamento() {
        const std::size_t ini = i_;
        i_ += 2;
        const std::string_view nome = LeNome();
        PulaEspacos();
        if (nome.empty() || Acabou(i_) || b_[i_] != '>')
            Falha(QStringLiteral("marca de fim malformada"), ini);
        ++i_;
        if (profundidade_ == 0) Falha(QStringLiteral("marca de fim </%1> sem início").arg(Nome(nome)), ini);
        const std::string& aberto = pilha_[profundidade_ - 1];
        if (aberto != nome)
            Falha(QStringLiteral("a marca de fim </%1> não corresponde à marca de início <%2>")
                      .arg(Nome(nome), Nome(aberto)),
                  ini);
        --profundidade_;
        Fecha(profundidade_);
    }

    void Empilha(std::string_view nome) {
        if (profundidade_ == pilha_.size()) pilha_.emplace_back();
        pilha_[profundidade_++].assign(nome);
    }

    // An element at depth `nivel` began at window position `inicio` (0 = the root).
    void Abre(std::size_t nivel, std::string_view nome, std::size_t inicio) {
        if (nivel == 0) {
            mapa_.raiz = ElementoMapeado{std::string(nome), base_ + inicio, 0};
        } else if (nivel == 1) {
            const std::size_t pos = mapa_.filhos.size();
            mapa_.filhos.push_back(ElementoMapeado{std::string(nome), base_ + inicio, 0});
            mapa_.netos.emplace_back();
            detalhando_ = detalhar_ && detalhar_(nome, pos);
        } else if (nivel == 2 && detalhando_) {
            mapa_.netos.back().push_back(ElementoMapeado{std::string(nome), base_ + inicio, 0});
        }
    }
    void Fecha(std::size_t nivel) {
        const std::size_t fim = base_ + i_;
        if (nivel == 0)
            mapa_.raiz.fim = fim;
        else if (nivel == 1)
            mapa_.filhos.back().fim = fim;
        else if (nivel == 2 && detalhando_)
            mapa_.netos.back().back().fim = fim;
    }

    // One markup token at i_ ("<" or "&" or "]") inside the root.
    void Marca() {
        const Byte c = b_[i_];
        if (c == '&') {
            Referencia();
        } else if (c == ']') {
            if (Comeca("]]>")) Falha(QStringLiteral("\"]]>\" fora de uma seção CDATA"));
            ++i_;
        } else if (c != '<') {
            Falha(QStringLiteral("caractere de controle não permitido"));
        } else if (!Acabou(i_ + 1) && InicioNome(b_[i_ + 1])) {
            const std::size_t ini = i_;
            std::string_view nome;
            const bool vazio = Abertura(nome);
            const std::size_t nivel = profundidade_;
            Abre(nivel, nome, ini);
            if (vazio)
                Fecha(nivel);
            else
                Empilha(nome);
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
    }

    // From the root's start tag to its end tag.
    void Conteudo() {
        do {
            // Character data up to the next thing that needs a look.
            while (i_ < n_ && !kParaTexto[b_[i_]])
                ++i_;
            if (i_ >= n_) {
                if (Recarrega(i_)) continue;
                break;
            }
            ComRecarga([&] { Marca(); });
        } while (profundidade_ > 0);
        if (profundidade_ > 0)
            Falha(QStringLiteral("o documento terminou antes do fim do elemento <%1>")
                      .arg(Nome(pilha_[profundidade_ - 1])),
                  n_);
    }

    OrigemXml& origem_;
    const std::function<bool(std::string_view, std::size_t)>& detalhar_;
    std::string buf_;
    const Byte* b_ = nullptr;
    std::size_t n_ = 0;    // bytes in the window
    std::size_t i_ = 0;    // position in the window
    std::size_t base_ = 0; // document offset of the window's first byte
    bool fimOrigem_ = false;
    std::size_t linhasDescartadas_ = 0; // line ends in the bytes before the window
    std::size_t inicioLinha_ = 0;       // document offset where the line at the window's start begins
    bool detalhando_ = false;
    std::vector<std::string> pilha_; // open elements; the first profundidade_ are in use
    std::size_t profundidade_ = 0;
    std::vector<std::string_view> atributos_;
    std::unordered_set<std::string_view> atributosVistos_;
    MapaXml mapa_;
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

MapaXml MapeiaXml(OrigemXml& origem,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar) {
    return Varredor(origem, detalhar).Executa();
}

MapaXml MapeiaXml(std::string_view texto,
                  const std::function<bool(std::string_view nome, std::size_t posicao)>& detalhar) {
    OrigemMemoria origem(texto);
    return MapeiaXml(origem, detalhar);
}

} // namespace brenvo
