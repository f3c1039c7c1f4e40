#include "import/varredor_xml.h"
#include "util/texto.h"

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

// Outside strict mode only the end of the text or of the value matters.
constexpr std::array<std::uint8_t, 256> TabelaSo(char a, char b) {
    std::array<std::uint8_t, 256> t{};
    t[static_cast<unsigned char>(a)] = t[static_cast<unsigned char>(b)] = 1;
    return t;
}
constexpr auto kParaTextoLivre = TabelaSo('<', '<');
constexpr auto kParaAtributoLivre = TabelaSo('"', '\'');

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

// The window ended inside a markup token: read more and scan the token again.
struct FaltaDados {};

class Varredor {
public:
    Varredor(OrigemXml& origem, EventosXml& eventos, const OpcoesVarredorXml& opcoes)
        : origem_(origem), ev_(eventos), op_(opcoes), paraTexto_(op_.estrito ? kParaTexto : kParaTextoLivre),
          paraAtributo_(op_.estrito ? kParaAtributo : kParaAtributoLivre) {
        buf_.resize(kJanela);
        b_ = reinterpret_cast<const Byte*>(buf_.data());
    }

    void Executa() {
        if (op_.marcaDeOrdem)
            ComRecarga([&] {
                if (!Acabou(i_ + 1) &&
                    ((b_[i_] == 0xFF && b_[i_ + 1] == 0xFE) || (b_[i_] == 0xFE && b_[i_ + 1] == 0xFF)))
                    Falha(FalhaXml::Utf16);
                if (!Acabou(i_ + 2) && b_[i_] == 0xEF && b_[i_ + 1] == 0xBB && b_[i_ + 2] == 0xBF) i_ += 3;
            });
        Prologo();
        ComRecarga([&] {
            if (Acabou(i_)) Falha(FalhaXml::SemRaiz);
            if (b_[i_] != '<' || Acabou(i_ + 1) || !InicioNome(b_[i_ + 1])) Falha(FalhaXml::EsperadaRaiz);
        });
        Conteudo();
        Epilogo();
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
        inicioTexto_ = std::max(inicioTexto_, manter) - manter;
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

    // What the window must keep: from `marca` on, and a pending text from its start.
    std::size_t Manter(std::size_t marca) const {
        return op_.textos && emConteudo_ ? std::min(marca, inicioTexto_) : marca;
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
                if (op_.maiorMarca != 0 && n_ - marca > op_.maiorMarca) Falha(FalhaXml::MarcaLonga, marca);
                i_ = marca;
                Recarrega(Manter(marca));
            }
        }
    }

    std::string_view Janela() const { return std::string_view(buf_.data(), n_); }

    [[noreturn]] void Falha(FalhaXml falha, std::size_t onde, std::string_view nome = {},
                            std::string_view outro = {}) const {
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
        throw ErroVarreduraXml{falha, abs, linha, coluna, std::string(nome), std::string(outro)};
    }
    [[noreturn]] void Falha(FalhaXml falha) const { Falha(falha, i_); }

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
    std::string_view Relatado(std::string_view nome) const {
        return op_.nomesLocais ? NomeLocalXml(nome) : nome;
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
                Falha(FalhaXml::DeclaracaoSemFim);
        });
        while (PulaEspacosEntreMarcas()) {
            bool raiz = false;
            ComRecarga([&] {
                if (Comeca("<!--")) {
                    Comentario();
                } else if (Comeca("<?")) {
                    Instrucao();
                } else if (Comeca("<!DOCTYPE")) {
                    if (!op_.aceitaDoctype) Falha(FalhaXml::DoctypeNaoAdmitido);
                    if (temDoctype_) Falha(FalhaXml::DoctypeRepetido);
                    Doctype();
                    temDoctype_ = true;
                } else if (b_[i_] == '<') {
                    raiz = true;
                } else {
                    Falha(FalhaXml::TextoAntesRaiz);
                }
            });
            if (raiz) break;
        }
        if (temDoctype_) ev_.Doctype();
    }

    void Epilogo() {
        while (PulaEspacosEntreMarcas()) {
            ComRecarga([&] {
                if (Comeca("<!--"))
                    Comentario();
                else if (Comeca("<?"))
                    Instrucao();
                else if (b_[i_] == '<' && !Acabou(i_ + 1) && InicioNome(b_[i_ + 1]))
                    Falha(FalhaXml::MaisDeUmaRaiz);
                else
                    Falha(FalhaXml::TextoDepoisRaiz);
            });
        }
    }

    void Comentario() {
        const std::size_t ini = i_;
        i_ += 4;
        const std::size_t p = Janela().find("--", i_);
        if (p == std::string_view::npos) {
            if (!fimOrigem_) throw FaltaDados{};
            Falha(FalhaXml::ComentarioSemFim, ini);
        }
        if (Acabou(p + 2) || b_[p + 2] != '>') Falha(FalhaXml::HifenDuploComentario, p);
        i_ = p + 3;
    }

    void Instrucao() {
        const std::size_t ini = i_;
        i_ += 2;
        const std::string_view alvo = LeNome();
        if (alvo.empty()) Falha(FalhaXml::InstrucaoSemNome);
        if (alvo.size() == 3 && (alvo[0] | 0x20) == 'x' && (alvo[1] | 0x20) == 'm' && (alvo[2] | 0x20) == 'l')
            Falha(FalhaXml::DeclaracaoForaInicio, ini);
        if (!PulaAte("?>")) Falha(FalhaXml::InstrucaoSemFim, ini);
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
        Falha(FalhaXml::DoctypeSemFim, ini);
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
                    Falha(FalhaXml::ReferenciaCaractere, ini);
                v = v * (hexa ? 16 : 10) + static_cast<std::uint32_t>(d);
                if (v > 0x10FFFF) Falha(FalhaXml::ReferenciaCaractere, ini);
            }
            if (Acabou(i_) || digitos == 0 || !CaractereXml(v)) Falha(FalhaXml::ReferenciaCaractere, ini);
            ++i_;
            return;
        }
        const std::string_view nome = LeNome();
        if (nome.empty() || Acabou(i_) || b_[i_] != ';') Falha(FalhaXml::EComercialSolto, ini);
        ++i_;
        if (!temDoctype_ && nome != "lt" && nome != "gt" && nome != "amp" && nome != "apos" && nome != "quot")
            Falha(FalhaXml::EntidadeNaoDeclarada, ini, nome);
    }

    // False when the tag already has an attribute of that name. A few attributes are compared one by one;
    // past that a set keeps a tag of any size linear.
    bool NovoAtributo(std::string_view atributo, std::string_view valor) {
        static constexpr std::size_t kPoucos = 16;
        if (atributos_.size() < kPoucos) {
            for (const AtributoXml& a : atributos_)
                if (a.nome == atributo) return false;
        } else {
            if (atributosVistos_.empty())
                for (const AtributoXml& a : atributos_)
                    atributosVistos_.insert(a.nome);
            if (!atributosVistos_.insert(atributo).second) return false;
        }
        atributos_.push_back({atributo, valor});
        return true;
    }

    // A start tag at i_ ("<" and a name start). Answers whether it closed itself ("/>").
    bool Abertura(std::string_view& nome) {
        const std::size_t ini = i_;
        ++i_;
        nome = LeNome();
        atributos_.clear();
        // Only a tag of many attributes fills the set; it is dropped whole, so that every later tag does
        // not clear the buckets that one tag grew.
        if (!atributosVistos_.empty()) std::unordered_set<std::string_view>().swap(atributosVistos_);
        for (;;) {
            const std::size_t antes = i_;
            PulaEspacos();
            if (Acabou(i_)) Falha(FalhaXml::MarcaSemFim, ini, nome);
            if (b_[i_] == '>') {
                ++i_;
                return false;
            }
            if (b_[i_] == '/') {
                if (!Acabou(i_ + 1) && b_[i_ + 1] == '>') {
                    i_ += 2;
                    return true;
                }
                Falha(FalhaXml::BarraForaLugar, i_, nome);
            }
            if (i_ == antes) Falha(FalhaXml::EsperadoEspaco, i_, nome);
            const std::size_t posAtributo = i_;
            const std::string_view atributo = LeNome();
            if (atributo.empty()) Falha(FalhaXml::AtributoInvalido, i_, nome);
            PulaEspacos();
            if (Acabou(i_) || b_[i_] != '=') Falha(FalhaXml::EsperadoIgual, i_, atributo);
            ++i_;
            PulaEspacos();
            if (Acabou(i_) || (b_[i_] != '"' && b_[i_] != '\''))
                Falha(FalhaXml::AtributoSemAspas, i_, atributo);
            const Byte aspas = b_[i_++];
            const std::size_t inicioValor = i_;
            for (;;) {
                while (i_ < n_ && !paraAtributo_[b_[i_]])
                    ++i_;
                if (Acabou(i_)) Falha(FalhaXml::AtributoSemFim, posAtributo, atributo);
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
                    Falha(FalhaXml::MenorEmAtributo, i_, atributo);
                else
                    Falha(FalhaXml::ControleProibido);
            }
            if (!NovoAtributo(Relatado(atributo), Janela().substr(inicioValor, i_ - 1 - inicioValor)))
                Falha(FalhaXml::AtributoRepetido, posAtributo, atributo, nome);
        }
    }

    // An end tag at i_ ("</"): its name, checked against the open element.
    void Fechamento() {
        const std::size_t ini = i_;
        i_ += 2;
        const std::string_view nome = LeNome();
        PulaEspacos();
        if (nome.empty() || Acabou(i_) || b_[i_] != '>') Falha(FalhaXml::FimMalformado, ini);
        ++i_;
        if (profundidade_ == 0) Falha(FalhaXml::FimSemInicio, ini, nome);
        const std::string& aberto = pilha_[profundidade_ - 1];
        if (aberto != nome) Falha(FalhaXml::FimNaoCorresponde, ini, nome, aberto);
        --profundidade_;
        ev_.Fim(Relatado(nome), base_ + i_, profundidade_);
    }

    void Empilha(std::string_view nome) {
        if (op_.maiorProfundidade != 0 && profundidade_ >= op_.maiorProfundidade) Falha(FalhaXml::Profundo);
        if (profundidade_ == pilha_.size()) pilha_.emplace_back();
        pilha_[profundidade_++].assign(nome);
    }

    // One markup token at i_ ("<" or "&" or "]") inside the root.
    void Marca() {
        const Byte c = b_[i_];
        if (c == '&') {
            Referencia();
        } else if (c == ']') {
            if (Comeca("]]>")) Falha(FalhaXml::FimCdataSolto);
            ++i_;
        } else if (c != '<') {
            Falha(FalhaXml::ControleProibido);
        } else if (!Acabou(i_ + 1) && InicioNome(b_[i_ + 1])) {
            const std::size_t ini = i_;
            std::string_view nome;
            const bool vazio = Abertura(nome);
            const std::size_t nivel = profundidade_;
            if (!vazio) Empilha(nome);
            ev_.Inicio(Relatado(nome), atributos_, base_ + ini, nivel);
            if (vazio) ev_.Fim(Relatado(nome), base_ + i_, nivel);
        } else if (Comeca("</")) {
            Fechamento();
        } else if (Comeca("<!--")) {
            Comentario();
        } else if (Comeca("<![CDATA[")) {
            const std::size_t ini = i_;
            if (!PulaAte("]]>")) Falha(FalhaXml::CdataSemFim, ini);
            if (op_.textos) ev_.Texto(Janela().substr(ini + 9, i_ - ini - 12), true, base_ + ini);
        } else if (Comeca("<?")) {
            Instrucao();
        } else if (Comeca("<!DOCTYPE")) {
            Falha(op_.aceitaDoctype ? FalhaXml::DoctypeEmElemento : FalhaXml::DoctypeNaoAdmitido);
        } else {
            Falha(FalhaXml::MenorSolto);
        }
    }

    // From the root's start tag to its end tag.
    void Conteudo() {
        emConteudo_ = true;
        inicioTexto_ = i_;
        const auto& para = paraTexto_;
        do {
            // Character data up to the next thing that needs a look.
            while (i_ < n_ && !para[b_[i_]])
                ++i_;
            if (i_ >= n_) {
                if (op_.textos && op_.maiorTexto != 0 && i_ - inicioTexto_ > op_.maiorTexto)
                    Falha(FalhaXml::TextoLongo, inicioTexto_);
                if (Recarrega(Manter(i_))) continue;
                break;
            }
            const bool marcacao = b_[i_] == '<';
            if (marcacao) {
                if (op_.textos && i_ > inicioTexto_)
                    ev_.Texto(Janela().substr(inicioTexto_, i_ - inicioTexto_), false, base_ + inicioTexto_);
                inicioTexto_ = i_;
            }
            ComRecarga([&] { Marca(); });
            if (marcacao) inicioTexto_ = i_;
        } while (profundidade_ > 0);
        emConteudo_ = false;
        if (profundidade_ > 0) Falha(FalhaXml::TerminaAberto, n_, pilha_[profundidade_ - 1]);
    }

    OrigemXml& origem_;
    EventosXml& ev_;
    const OpcoesVarredorXml& op_;
    const std::array<std::uint8_t, 256>& paraTexto_;
    const std::array<std::uint8_t, 256>& paraAtributo_;
    std::string buf_;
    const Byte* b_ = nullptr;
    std::size_t n_ = 0;    // bytes in the window
    std::size_t i_ = 0;    // position in the window
    std::size_t base_ = 0; // document offset of the window's first byte
    bool fimOrigem_ = false;
    std::size_t linhasDescartadas_ = 0; // line ends in the bytes before the window
    std::size_t inicioLinha_ = 0;       // document offset where the line at the window's start begins
    bool temDoctype_ = false;
    bool emConteudo_ = false;
    std::size_t inicioTexto_ = 0;    // window position where the pending text begins
    std::vector<std::string> pilha_; // open elements; the first profundidade_ are in use
    std::size_t profundidade_ = 0;
    std::vector<AtributoXml> atributos_;
    std::unordered_set<std::string_view> atributosVistos_;
};

} // namespace

void VarreXml(OrigemXml& origem, EventosXml& eventos, const OpcoesVarredorXml& opcoes) {
    Varredor(origem, eventos, opcoes).Executa();
}

} // namespace brenvo
