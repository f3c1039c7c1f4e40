/*
 * Rewrites an XML document in one fixed form while reading it in pieces. Alimenta appends bytes to
 * the pending input, and Processa consumes each whole tag, text piece, comment, CDATA section and
 * declaration it finds, keeping a cut one for the next call. Conclui processes the rest and fails
 * unless exactly one root element was opened and closed. The output starts with its own ISO-8859-1
 * declaration, drops comments, processing instructions, the DOCTYPE and text pieces of white space
 * only, resolves references to single bytes, turns text line ends into LF and ends with CR LF. Any
 * malformation throws ErroXml with its offset in the whole input.
 */
#include "media/serializador_fixo.h"

#include "util/codificacao.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

// Called after the buffered output is flushed, so what it writes directly follows the first
// child's start tag and content; vazio means the start tag is still unclosed, so "/>" ends the
// element.
void DestinoXml::FechaPrimeiroFilho(QByteArrayView nome, bool vazio) {
    if (vazio) {
        Escreve("/>", 2);
        return;
    }
    Escreve("</", 2);
    Escreve(nome.data(), nome.size());
    Escreve(">", 1);
}

namespace {

// Written at the first start tag; the input's own declaration is a processing instruction and is
// dropped.
constexpr std::string_view kDeclaracao = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n";
// Output collects until it reaches this size before going to the destination; the first child's
// end and Conclui flush it at any size.
constexpr std::size_t kDescarga = 256 * 1024;
// Longest entity reference accepted ("&#x10FFFF;" and the named ones fit).
constexpr std::size_t kMaiorEntidade = 12;

bool EhBranco(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Bytes that text cannot be copied over as they are.
struct TabelaEspeciais {
    bool b[256] = {};
    constexpr TabelaEspeciais() {
        for (unsigned char c : {'&', '<', '>', '\r', '\n'})
            b[c] = true;
    }
};
constexpr TabelaEspeciais kEspeciais;

bool SoBrancos(std::string_view s) {
    for (char c : s)
        if (!EhBranco(c)) return false;
    return true;
}

// Code point of an entity reference's name (between "&" and ";"); 0 when it is not one.
char32_t Entidade(std::string_view nome) {
    if (nome == "amp") return U'&';
    if (nome == "lt") return U'<';
    if (nome == "gt") return U'>';
    if (nome == "quot") return U'"';
    if (nome == "apos") return U'\'';
    if (nome.size() < 2 || nome[0] != '#') return 0;
    const bool hexa = nome[1] == 'x';
    std::size_t i = hexa ? 2 : 1;
    if (i == nome.size()) return 0;
    char32_t v = 0;
    for (; i < nome.size(); ++i) {
        const char c = nome[i];
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hexa && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hexa && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return 0;
        v = v * (hexa ? 16 : 10) + char32_t(d);
        if (v > 0x10FFFF) return 0;
    }
    return v;
}

// The byte written for a character given by reference.
char ByteDoCaractere(char32_t c) {
    if (c <= 0xFF) return char(c);
    if (c <= 0xFFFF) {
        const unsigned char b = CaractereWindows1252(char16_t(c));
        if (b != 0) return char(b);
    }
    return '?';
}

} // namespace

struct SerializadorFixo::Estado {
    DestinoXml& destino;
    explicit Estado(DestinoXml& d) : destino(d) {}

    enum class Fase { Prologo, Raiz, Epilogo };
    Fase fase = Fase::Prologo;

    // Error offsets are base plus the position in ent, so they stay right after consumed bytes are
    // erased.
    std::string ent; // input not yet consumed, from position pos
    std::size_t pos = 0;
    qint64 base = 0;   // offset in the whole input of ent[0]
    std::string saida; // output not yet handed to the destination

    std::vector<std::string> pilha; // open elements
    bool tagAberta = false;         // "<name attrs" written, ">" or "/>" not yet
    // The root's first child is the element opened while only the root is on the stack;
    // primeiroFilhoAberto stays true until that element closes.
    bool primeiroFilhoVisto = false;
    bool primeiroFilhoAberto = false;

    // The piece of text being read: while it holds only white space it is kept aside; once it holds
    // anything else it is written out as it comes.
    std::string brancosPendentes;
    // corridaAtiva: a text piece holding more than white space is being written and continues into
    // the next input piece. ultimoFoiCR: the last text byte was a CR, so a following LF is dropped
    // even across pieces.
    bool corridaAtiva = false;
    bool ultimoFoiCR = false;

    [[noreturn]] void Falha(std::size_t onde, const QString& motivo) const {
        throw ErroXml(
            QStringLiteral("XML malformado perto do byte %1: %2").arg(base + qint64(onde)).arg(motivo));
    }

    void Descarrega() {
        if (!saida.empty()) destino.Escreve(saida.data(), qsizetype(saida.size()));
        saida.clear();
    }
    void DescarregaSeDevido() {
        if (saida.size() >= kDescarga) Descarrega();
    }

    // The ">" of a start tag is deferred so an element that closes with no content can still be
    // written as "/>".
    void FechaTagAberta() {
        if (tagAberta) {
            saida += '>';
            tagAberta = false;
        }
    }

    void EscreveCaractereEscapado(char32_t c) {
        switch (c) {
        case U'&':
            saida += "&amp;";
            break;
        case U'<':
            saida += "&lt;";
            break;
        case U'>':
            saida += "&gt;";
            break;
        default:
            saida += ByteDoCaractere(c);
        }
    }

    // Writes raw text: line ends become LF, references are resolved, "&", "<", ">" escaped. With
    // referencias false (CDATA) an "&" is plain text.
    void EscreveTexto(std::string_view s, std::size_t onde, bool referencias) {
        std::size_t i = 0;
        while (i < s.size()) {
            std::size_t j = i;
            while (j < s.size() && !kEspeciais.b[static_cast<unsigned char>(s[j])])
                ++j;
            if (j > i) {
                saida.append(s.data() + i, j - i);
                ultimoFoiCR = false;
                i = j;
                continue;
            }
            const char c = s[i];
            if (c == '\r') {
                saida += '\n';
                ultimoFoiCR = true;
                ++i;
                continue;
            }
            if (c == '\n') {
                if (!ultimoFoiCR) saida += '\n';
                ultimoFoiCR = false;
                ++i;
                continue;
            }
            ultimoFoiCR = false;
            if (c == '>') {
                saida += "&gt;";
                ++i;
            } else if (c == '<') {
                saida += "&lt;";
                ++i;
            } else if (!referencias) {
                saida += "&amp;";
                ++i;
            } else {
                const std::size_t fim = s.find(';', i);
                const char32_t ch =
                    fim == std::string_view::npos ? 0 : Entidade(s.substr(i + 1, fim - i - 1));
                if (ch == 0) Falha(onde + i, QStringLiteral("referência a entidade inválida"));
                EscreveCaractereEscapado(ch);
                i = fim + 1;
            }
        }
    }

    // A piece of text [ini, fim) of the input; completo: markup follows it (the piece ends there).
    void Texto(std::size_t ini, std::size_t fim, bool completo) {
        std::string_view s(ent.data() + ini, fim - ini);
        if (pilha.empty()) {
            if (!SoBrancos(s)) Falha(ini, QStringLiteral("texto fora do elemento raiz"));
            pos = fim;
            return;
        }
        if (!corridaAtiva) {
            if (SoBrancos(s)) {
                if (completo)
                    brancosPendentes.clear();
                else
                    brancosPendentes.append(s);
                pos = fim;
                return;
            }
            corridaAtiva = true;
            FechaTagAberta();
            ultimoFoiCR = false;
            // ultimoFoiCR is reset before the waiting blanks so their line ends are normalised
            // from a clean start; a CR at their end then swallows an LF that opens this piece.
            EscreveTexto(brancosPendentes, ini, true);
            brancosPendentes.clear();
        }
        std::size_t corte = fim;
        // With "x &am" at the end of the input, corte stops at "&", pos stays there, and the four
        // bytes wait for the next Alimenta; corridaAtiva stays true, so the rest continues the
        // same text piece.
        if (!completo) {
            // A reference cut by the end of the piece waits for the rest.
            const std::size_t amp = s.rfind('&');
            if (amp != std::string_view::npos && s.find(';', amp) == std::string_view::npos) {
                if (s.size() - amp > kMaiorEntidade)
                    Falha(ini + amp, QStringLiteral("referência a entidade inválida"));
                corte = ini + amp;
            }
        }
        EscreveTexto(std::string_view(ent.data() + ini, corte - ini), ini, true);
        pos = corte;
        // Markup ends the piece, so the next text starts collecting blanks again.
        if (completo) corridaAtiva = false;
    }

    void AbreElemento(std::string_view nome) {
        // A start tag after the root has closed fails; the first start tag of all writes the
        // declaration.
        if (fase == Fase::Epilogo) Falha(pos, QStringLiteral("um segundo elemento raiz"));
        if (fase == Fase::Prologo) {
            saida.append(kDeclaracao);
            fase = Fase::Raiz;
        }
        FechaTagAberta();
        if (pilha.size() == 1 && !primeiroFilhoVisto) {
            primeiroFilhoVisto = true;
            primeiroFilhoAberto = true;
        }
        pilha.emplace_back(nome);
        saida += '<';
        saida.append(nome);
        tagAberta = true;
    }

    void FechaElemento() {
        const std::string& nome = pilha.back();
        // Flushes everything before the first child's end so the destination receives it through
        // FechaPrimeiroFilho in order.
        if (pilha.size() == 2 && primeiroFilhoAberto) {
            primeiroFilhoAberto = false;
            Descarrega();
            destino.FechaPrimeiroFilho(QByteArrayView(nome.data(), qsizetype(nome.size())), tagAberta);
        } else if (tagAberta) {
            saida += "/>";
        } else {
            saida += "</";
            saida += nome;
            saida += '>';
        }
        tagAberta = false;
        pilha.pop_back();
        // Closing the root writes the final CR LF and from then on only white space, comments and
        // processing instructions are accepted.
        if (pilha.empty()) {
            saida += "\r\n";
            fase = Fase::Epilogo;
        }
    }

    // An attribute value [ini, fim): blanks for white space, references resolved, escaped for quotes.
    void Atributo(std::size_t ini, std::size_t fim) {
        std::size_t i = ini;
        while (i < fim) {
            const char c = ent[i];
            if (c == '\r') {
                saida += ' ';
                ++i;
                if (i < fim && ent[i] == '\n') ++i;
            } else if (c == '\t' || c == '\n') {
                saida += ' ';
                ++i;
            } else if (c == '<') {
                Falha(i, QStringLiteral("\"<\" no valor de um atributo"));
            } else if (c == '>') {
                saida += "&gt;";
                ++i;
            } else if (c == '"') {
                saida += "&quot;";
                ++i;
            } else if (c == '&') {
                const std::size_t p = ent.find(';', i);
                const char32_t ch = p == std::string::npos || p >= fim
                                        ? 0
                                        : Entidade(std::string_view(ent).substr(i + 1, p - i - 1));
                if (ch == 0) Falha(i, QStringLiteral("referência a entidade inválida"));
                if (ch == U'"')
                    saida += "&quot;";
                else
                    EscreveCaractereEscapado(ch);
                i = p + 1;
            } else {
                saida += c;
                ++i;
            }
        }
    }

    // A start tag between "<" at lt and ">" at gt.
    void TagInicial(std::size_t lt, std::size_t gt) {
        std::size_t fim = gt;
        const bool vazia = ent[gt - 1] == '/';
        if (vazia) --fim;
        std::size_t i = lt + 1;
        while (i < fim && !EhBranco(ent[i]) && ent[i] != '/')
            ++i;
        if (i == lt + 1) Falha(lt, QStringLiteral("\"<\" sem nome de elemento"));
        if (i < fim && ent[i] == '/') Falha(i, QStringLiteral("\"/\" fora de lugar"));
        AbreElemento(std::string_view(ent.data() + lt + 1, i - lt - 1));
        while (true) {
            const std::size_t antes = i;
            while (i < fim && EhBranco(ent[i]))
                ++i;
            if (i >= fim) break;
            // Each attribute after the name needs white space before it: `a="1"b="2"` fails here.
            if (i == antes) Falha(i, QStringLiteral("atributos sem separação"));
            const std::size_t ini = i;
            while (i < fim && !EhBranco(ent[i]) && ent[i] != '=')
                ++i;
            const std::size_t fimNome = i;
            while (i < fim && EhBranco(ent[i]))
                ++i;
            if (i >= fim || ent[i] != '=' || fimNome == ini) Falha(ini, QStringLiteral("atributo sem valor"));
            ++i;
            while (i < fim && EhBranco(ent[i]))
                ++i;
            if (i >= fim || (ent[i] != '"' && ent[i] != '\''))
                Falha(i, QStringLiteral("valor de atributo sem aspas"));
            const char aspa = ent[i];
            const std::size_t iniValor = ++i;
            while (i < fim && ent[i] != aspa)
                ++i;
            if (i >= fim) Falha(iniValor, QStringLiteral("valor de atributo sem fim"));
            saida += ' ';
            saida.append(ent, ini, fimNome - ini);
            saida += "=\"";
            Atributo(iniValor, i);
            saida += '"';
            ++i;
        }
        if (vazia) FechaElemento();
    }

    void TagFinal(std::size_t lt, std::size_t gt) {
        std::size_t fim = gt;
        // White space before ">" is allowed; the name must then match the innermost open element
        // byte for byte.
        while (fim > lt + 2 && EhBranco(ent[fim - 1]))
            --fim;
        const std::string_view nome(ent.data() + lt + 2, fim - lt - 2);
        if (pilha.empty() || nome != pilha.back())
            Falha(lt, pilha.empty() ? QStringLiteral("marca final sem inicial")
                                    : QStringLiteral("marca final </%1> onde se esperava </%2>")
                                          .arg(QString::fromLatin1(nome.data(), qsizetype(nome.size())),
                                               QString::fromLatin1(pilha.back().data(),
                                                                   qsizetype(pilha.back().size()))));
        FechaElemento();
    }

    // Where the ">" of a start tag lies, quoted values skipped; npos when not in the input yet.
    std::size_t FimDaTag(std::size_t lt) const {
        // Most tags hold no quoted value: the first ">" ends them.
        const void* gt = std::memchr(ent.data() + lt + 1, '>', ent.size() - lt - 1);
        if (gt) {
            const std::size_t f = std::size_t(static_cast<const char*>(gt) - ent.data());
            bool simples = true;
            for (std::size_t i = lt + 1; i < f && simples; ++i)
                simples = ent[i] != '"' && ent[i] != '\'' && ent[i] != '<';
            if (simples) return f;
        }
        char aspa = 0;
        for (std::size_t i = lt + 1; i < ent.size(); ++i) {
            const char c = ent[i];
            if (aspa) {
                if (c == aspa) aspa = 0;
            } else if (c == '"' || c == '\'') {
                aspa = c;
            } else if (c == '>') {
                return i;
            } else if (c == '<') {
                Falha(i, QStringLiteral("\"<\" dentro de uma marca"));
            }
        }
        return std::string::npos;
    }

    std::size_t FimDoDoctype(std::size_t lt) const {
        int colchetes = 0;
        char aspa = 0;
        // The scan starts after the nine bytes of "<!DOCTYPE"; brackets are counted so a ">"
        // inside an internal subset does not end it, and quoted text is skipped.
        for (std::size_t i = lt + 9; i < ent.size(); ++i) {
            const char c = ent[i];
            if (aspa) {
                if (c == aspa) aspa = 0;
            } else if (c == '"' || c == '\'') {
                aspa = c;
            } else if (c == '[') {
                ++colchetes;
            } else if (c == ']') {
                --colchetes;
            } else if (c == '>' && colchetes <= 0) {
                return i;
            }
        }
        return std::string::npos;
    }

    bool Comeca(std::size_t p, std::string_view prefixo) const {
        return ent.compare(p, prefixo.size(), prefixo) == 0;
    }

    // Markup at lt. False when it is not whole in the input yet.
    bool Marcacao(std::size_t lt, bool fim) {
        const std::size_t disponivel = ent.size() - lt;
        // A second byte other than "!" or "?" can only be a start or end tag.
        if (disponivel >= 2 && ent[lt + 1] != '!' && ent[lt + 1] != '?') {
            // A start or end tag, by far the most common.
            const std::size_t gt = FimDaTag(lt);
            if (gt == std::string::npos) {
                if (fim) Falha(lt, QStringLiteral("marca sem fim"));
                return false;
            }
            if (ent[lt + 1] == '/')
                TagFinal(lt, gt);
            else
                TagInicial(lt, gt);
            pos = gt + 1;
            return true;
        }
        const auto espera = [&](std::string_view oque) {
            if (fim)
                Falha(lt,
                      QStringLiteral("%1 sem fim").arg(QLatin1String(oque.data(), qsizetype(oque.size()))));
            return false;
        };
        // Enough bytes to tell the kinds apart.
        if (disponivel < 9 && !fim) {
            const std::string_view parte(ent.data() + lt, disponivel);
            for (std::string_view p :
                 {std::string_view("<!--"), std::string_view("<![CDATA["), std::string_view("<!DOCTYPE")})
                if (p.substr(0, parte.size()) == parte.substr(0, p.size())) return false;
        }
        if (Comeca(lt, "<?")) {
            const std::size_t f = ent.find("?>", lt + 2);
            if (f == std::string::npos) return espera("instrução de processamento");
            pos = f + 2;
            return true;
        }
        if (Comeca(lt, "<!--")) {
            const std::size_t f = ent.find("-->", lt + 4);
            if (f == std::string::npos) return espera("comentário");
            pos = f + 3;
            return true;
        }
        if (Comeca(lt, "<![CDATA[")) {
            const std::size_t f = ent.find("]]>", lt + 9);
            if (f == std::string::npos) return espera("seção CDATA");
            // CDATA text has "&" written as "&amp;"; a section of white space only writes nothing.
            if (pilha.empty()) Falha(lt, QStringLiteral("seção CDATA fora do elemento raiz"));
            const std::string_view conteudo(ent.data() + lt + 9, f - lt - 9);
            if (!SoBrancos(conteudo)) {
                FechaTagAberta();
                ultimoFoiCR = false;
                EscreveTexto(conteudo, lt + 9, false);
            }
            pos = f + 3;
            return true;
        }
        if (Comeca(lt, "<!DOCTYPE")) {
            // The DOCTYPE is accepted only before the root and is dropped.
            if (fase != Fase::Prologo) Falha(lt, QStringLiteral("declaração de tipo fora do prólogo"));
            const std::size_t f = FimDoDoctype(lt);
            if (f == std::string::npos) return espera("declaração de tipo");
            pos = f + 1;
            return true;
        }
        if (Comeca(lt, "<!")) Falha(lt, QStringLiteral("marcação desconhecida"));
        // Reached only by a lone "<" as the last input byte with fim set: FimDaTag finds no ">"
        // and espera fails.
        const std::size_t gt = FimDaTag(lt);
        if (gt == std::string::npos) return espera("marca");
        if (Comeca(lt, "</"))
            TagFinal(lt, gt);
        else
            TagInicial(lt, gt);
        pos = gt + 1;
        return true;
    }

    void Processa(bool fim) {
        while (pos < ent.size()) {
            const std::size_t lt = ent.find('<', pos);
            if (lt == std::string::npos) {
                // Text running to the end of the input is complete only on the final call;
                // otherwise it may continue in the next piece.
                Texto(pos, ent.size(), fim);
                break;
            }
            Texto(pos, lt, true);
            // Markup separates text, so a CR before it does not swallow an LF after it.
            ultimoFoiCR = false;
            if (!Marcacao(lt, fim)) break;
            DescarregaSeDevido();
        }
        if (fim && pos < ent.size()) Falha(pos, QStringLiteral("referência a entidade sem fim"));
        // What was consumed goes; a cut piece of markup or reference stays for the next call.
        if (pos > 0) {
            ent.erase(0, pos);
            base += qint64(pos);
            pos = 0;
        }
        DescarregaSeDevido();
    }
};

// The destination is held by reference and must outlive the serializer.
SerializadorFixo::SerializadorFixo(DestinoXml& destino) : e_(std::make_unique<Estado>(destino)) {}
SerializadorFixo::~SerializadorFixo() = default;

// A piece may be cut anywhere, inside a tag, a reference or a comment; the cut part waits in the
// state until later bytes complete it.
void SerializadorFixo::Alimenta(QByteArrayView dados) {
    e_->ent.append(dados.data(), std::size_t(dados.size()));
    e_->Processa(false);
}

// Called once after the last Alimenta: the final pass fails on anything still cut, then a root
// never opened or still open fails, and only then is the rest of the output flushed.
void SerializadorFixo::Conclui() {
    e_->Processa(true);
    if (e_->fase == Estado::Fase::Prologo) e_->Falha(0, QStringLiteral("documento sem elemento raiz"));
    if (e_->fase != Estado::Fase::Epilogo)
        e_->Falha(0,
                  QStringLiteral("elemento <%1> sem marca final")
                      .arg(QString::fromLatin1(e_->pilha.back().data(), qsizetype(e_->pilha.back().size()))));
    e_->Descarrega();
}

// Collects the whole output in memory; an ErroXml from a malformed document leaves this function
// before anything is returned.
QByteArray SerializaFixo(QByteArrayView documento) {
    struct Memoria : DestinoXml {
        QByteArray b;
        void Escreve(const char* dados, qsizetype n) override { b.append(dados, n); }
    } m;
    SerializadorFixo s(m);
    s.Alimenta(documento);
    s.Conclui();
    return m.b;
}

} // namespace brenvo
