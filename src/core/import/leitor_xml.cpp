/*
 * Imports a declarant's month from an XML source file into the producers, receipts and invoices
 * tables. AbreFonte settles the file's encoding, and Abre scans the file with MapeiaXml, which
 * gives the byte ranges of the root's children (filhos) and, for <produtoresCadastro> and
 * <mapaRecebimentos>, of their children (netos). Pedaco then parses one range at a time, so the
 * document is never held as one tree. Le checks the declarant and the period, reads the producer
 * register, then reads each producer of the map with its notes and receipts, and appends every
 * problem to slErros. A piece that fails to parse, or a file that changed, empties the three
 * tables and ends in ErroFonteIlegivel.
 */
#include "import/leitor_xml.h"

#include "validation/lista_erros.h"

#include "import/mapa_xml.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/valida_campo.h"
#include "validation/validadores.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <charconv>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace brenvo {

namespace {

// Element texts are kept in the element itself (no text node each): a producer's month parses with
// about half the nodes.
constexpr unsigned kOpcoesAnalise = pugi::parse_default | pugi::parse_embed_pcdata;

// ---- the file's bytes --------------------------------------------------------------------------

// A file that declares UTF-8 is read as UTF-8 when its bytes are UTF-8. Older systems declare UTF-8
// over Windows-1252 bytes, and such a file reads as it always did: its bytes are checked as they stream
// through the scan, before any value is taken.
class OrigemUtf8Declarada : public OrigemXml {
public:
    explicit OrigemUtf8Declarada(std::unique_ptr<OrigemXml> base) : base_(std::move(base)) {}
    // Every byte handed to the scan is decoded until the first invalid one; after that valido_
    // stays false and no further bytes are decoded. The bytes are returned unchanged either way.
    std::size_t Le(char* destino, std::size_t maximo) override {
        const std::size_t n = base_->Le(destino, maximo);
        for (std::size_t i = 0; i < n && valido_; ++i)
            valido_ = utf8_.Byte(static_cast<unsigned char>(destino[i])) != DecodificadorUtf8::kInvalido;
        if (n == 0 && utf8_.NoMeio()) valido_ = false; // the file ends inside a character
        return n;
    }
    // Pieces read again later are not checked: the verdict comes from the scan alone.
    void LeTrecho(std::size_t inicio, std::size_t tamanho, std::string& destino) override {
        base_->LeTrecho(inicio, tamanho, destino);
    }
    // Meaningful only after the scan has reached the end of the file, which is when Abre reads it.
    bool Valido() const { return valido_; }

private:
    std::unique_ptr<OrigemXml> base_;
    DecodificadorUtf8 utf8_;
    bool valido_ = true;
};

// The encoding the XML declaration at the very start of the file names; empty when it names none.
QByteArray CodificacaoDeclarada(const QByteArray& inicio) {
    // The declaration must open the file, with no blank or mark before "<?xml". Without "?>",
    // indexOf gives -1, and left then keeps the whole buffer.
    if (!inicio.startsWith("<?xml")) return QByteArray();
    const QByteArray declaracao = inicio.left(inicio.indexOf("?>"));
    // The quotes must match: encoding='utf-8' gives "UTF-8", upper-cased so the caller compares
    // one spelling.
    static const QRegularExpression re(QStringLiteral("\\sencoding\\s*=\\s*([\"'])([A-Za-z0-9._-]+)\\1"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(declaracao));
    return m.hasMatch() ? m.captured(2).toLatin1().toUpper() : QByteArray();
}

// The file as it will be scanned: read from disk as it is (Windows-1252, or UTF-8 after its mark or
// when it declares UTF-8), or held converted to UTF-8 when it came in UTF-16.
struct Fonte {
    // Reads the bytes for the scan and for Pedaco's pieces; for UTF-16 input it views convertido,
    // which must outlive it.
    std::unique_ptr<OrigemXml> origem;
    QByteArray convertido;
    // True when pieces must be converted from Windows-1252 before parsing; Abre may still change
    // it after the scan.
    bool windows1252 = true;
    // Does not own the object: it points into origem, and it is null unless the declaration named
    // UTF-8.
    OrigemUtf8Declarada* declarada = nullptr; // in origem, when the file declares UTF-8
};

// Throws ErroLeituraXml when the file cannot be read.
void AbreFonte(const QString& caminho, Fonte& f) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw ErroLeituraXml(
            QStringLiteral("Não foi possível abrir o arquivo %1: %2").arg(caminho, arquivo.errorString()));
    // Three bytes are read for the mark. b gives 0 past the end of a short file, so a file under
    // three bytes never matches the UTF-8 mark.
    const QByteArray marca = arquivo.read(3);
    const auto b = [&](qsizetype i) { return i < marca.size() ? static_cast<uchar>(marca[i]) : 0; };
    if (b(0) == 0xEF && b(1) == 0xBB && b(2) == 0xBF) {
        f.windows1252 = false;
        // The UTF-8 origin starts after the mark, at offset 3.
        f.origem = std::make_unique<OrigemArquivo>(caminho, 3);
    } else if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF)) {
        // The UTF-16 mark is two bytes, so reading restarts at offset 2 and the rest is decoded
        // whole into memory. From then on offsets refer to the converted UTF-8 bytes.
        arquivo.seek(2);
        QStringDecoder dec(b(0) == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        f.convertido = QString(dec.decode(arquivo.readAll())).toUtf8();
        f.windows1252 = false;
        f.origem = std::make_unique<OrigemMemoria>(
            std::string_view(f.convertido.constData(), static_cast<std::size_t>(f.convertido.size())));
    } else {
        f.origem = std::make_unique<OrigemArquivo>(caminho, 0);
        // Without a mark the declaration decides: UTF-8 when it says so (and the bytes agree, see
        // OrigemUtf8Declarada); ISO-8859-1, as our own files declare, or none: Windows-1252.
        const QByteArray codificacao = CodificacaoDeclarada(marca + arquivo.read(1021));
        // Both spellings are accepted; ISO-8859-1, any other name, or no declaration leaves
        // windows1252 true.
        if (codificacao == "UTF-8" || codificacao == "UTF8") {
            auto declarada = std::make_unique<OrigemUtf8Declarada>(std::move(f.origem));
            f.declarada = declarada.get();
            f.origem = std::move(declarada);
        }
    }
}

// Windows-1252 bytes appended to a UTF-8 text.
void AcrescentaUtf8(const char* p, std::size_t n, std::string& destino) {
    // ASCII runs are appended as they are. Each byte from 0x80 up goes through DeByteWindows1252
    // and is encoded as two or three UTF-8 bytes, three only for code points from 0x800. For
    // example, 0xE9 maps to U+00E9 and becomes C3 A9.
    std::size_t i = 0;
    while (i < n) {
        std::size_t j = i;
        while (j < n && static_cast<unsigned char>(p[j]) < 0x80)
            ++j;
        destino.append(p + i, j - i);
        // A run that reaches the end leaves nothing more to convert.
        if (j == n) break;
        const char16_t c = DeByteWindows1252(static_cast<unsigned char>(p[j]));
        if (c < 0x800) {
            destino += static_cast<char>(0xC0 | (c >> 6));
            destino += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            destino += static_cast<char>(0xE0 | (c >> 12));
            destino += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            destino += static_cast<char>(0x80 | (c & 0x3F));
        }
        i = j + 1;
    }
}

// Parses one mapped element on its own. The nodes it answers live until the next call.
class Pedaco {
public:
    // Keeps a reference to the Fonte, so the Fonte must outlive the Pedaco.
    explicit Pedaco(const Fonte& fonte) : fonte_(fonte) {}

    // Throws ErroSintaxeXml, or ErroLeituraXml when the file changed since it was scanned.
    pugi::xml_node Analisa(const ElementoMapeado& e) {
        // Windows-1252 pieces are read into bruto_ and converted into buf_; other pieces are
        // already UTF-8 and are read into buf_ directly.
        if (fonte_.windows1252) {
            fonte_.origem->LeTrecho(e.inicio, e.fim - e.inicio, bruto_);
            buf_.clear();
            AcrescentaUtf8(bruto_.data(), bruto_.size(), buf_);
        } else {
            fonte_.origem->LeTrecho(e.inicio, e.fim - e.inicio, buf_);
        }
        // The previous piece's tree is dropped and buf_ is parsed in place, so the returned nodes
        // point into buf_ and last only until buf_ is refilled.
        doc_.reset();
        const pugi::xml_parse_result r =
            doc_.load_buffer_inplace(buf_.data(), buf_.size(), kOpcoesAnalise, pugi::encoding_utf8);
        // The position reported is the piece's start plus pugixml's offset within the parsed
        // buffer.
        if (!r)
            throw ErroSintaxeXml(QString::fromUtf8(r.description()),
                                 e.inicio + static_cast<std::size_t>(r.offset));
        // The mapped element is the piece's document element.
        return doc_.document_element();
    }

private:
    const Fonte& fonte_;
    std::string bruto_, buf_;
    pugi::xml_document doc_;
};

// ---- element texts -------------------------------------------------------------------------------

// Walks the element's descendants in document order without recursion: a value may nest elements
// deeper than any stack.
void JuntaTexto(const pugi::xml_node& no, std::string& destino) {
    // Appends, in document order, the embedded text of every descendant element and the text of
    // each pcdata and cdata node. The starting node's own value is not included; TextoBruto adds
    // it first.
    pugi::xml_node f = no.first_child();
    while (f) {
        const pugi::xml_node_type tipo = f.type();
        if (tipo == pugi::node_pcdata || tipo == pugi::node_cdata || tipo == pugi::node_element)
            destino += f.value();
        // Go down into children first; otherwise climb until a node has a next sibling, and stop
        // on reaching no itself.
        if (tipo == pugi::node_element && f.first_child()) {
            f = f.first_child();
            continue;
        }
        while (f != no && !f.next_sibling())
            f = f.parent();
        if (f == no) break;
        f = f.next_sibling();
    }
}

// The text of an element: all the character data inside it. A missing element has none.
const char* TextoBruto(const pugi::xml_node& no, std::string& apoio) {
    // An element without children gives its own embedded text, pointing into the parsed buffer
    // with no copy, and a null node's value is the empty string, so a missing element reads as "".
    // Otherwise the text is built in apoio, and the result lasts only until apoio next changes.
    if (!no.first_child()) return no.value();
    apoio = no.value();
    JuntaTexto(no, apoio);
    return apoio.c_str();
}

// UTF-8 into a reused string: plain ASCII (nearly every value) is copied without a new allocation.
void AtribuiUtf8(QString& destino, const char* s) {
    // destino is resized to the byte count and filled byte by byte while the bytes stay below
    // 0x80, reusing its buffer. The first byte from 0x80 up switches to a full UTF-8 conversion of
    // the whole text.
    const std::size_t n = std::strlen(s);
    destino.resize(static_cast<qsizetype>(n));
    QChar* d = destino.data();
    for (std::size_t i = 0; i < n; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            destino = QString::fromUtf8(s, static_cast<qsizetype>(n));
            return;
        }
        d[i] = QChar(c);
    }
}

// Uses its own support string, so the result does not depend on apoio_.
QString Texto(const pugi::xml_node& no) {
    std::string apoio;
    return QString::fromUtf8(TextoBruto(no, apoio));
}

QString Nome(const pugi::xml_node& no) {
    return QString::fromUtf8(no.name());
}

// Appends whatever pugixml writes to the string destino points to; destino must be set before
// print.
struct EscritorTexto : pugi::xml_writer {
    std::string* destino = nullptr;
    void write(const void* dados, std::size_t tamanho) override {
        destino->append(static_cast<const char*>(dados), tamanho);
    }
};

// The XML text of an element, as pugixml writes it in raw format.
const std::string& TextoXml(const pugi::xml_node& no, std::string& destino) {
    // format_raw adds no indentation or line breaks; the MD5 repeat checks hash this text, and the
    // messages echo it.
    destino.clear();
    EscritorTexto w;
    w.destino = &destino;
    no.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    return destino;
}

// Only direct children count; text-only and empty elements give false.
bool TemFilhoElemento(const pugi::xml_node& no) {
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling())
        if (f.type() == pugi::node_element) return true;
    return false;
}

// ---- conversions ---------------------------------------------------------------------------------

[[noreturn]] void FalhaValor(const char* elemento, const char* valor, const QString& tipo,
                             const QString& onde) {
    // Throws ErroValorFonte, which Importa does not turn into ErroFonteIlegivel: it goes through
    // the catch-all, which only calls Finaliza. The value is shortened by CortaValorEcoado before
    // it is echoed.
    throw ErroValorFonte(
        QStringLiteral("O valor '%1' do elemento <%2> não é %3 - %4.")
            .arg(CortaValorEcoado(std::string_view(valor)), QString::fromUtf8(elemento), tipo, onde));
}

// ---- fields by element name ---------------------------------------------------------------------

enum class Papel { Outro, Ie, Placa, Litros };

// One element name's binding in a table; a name with no field is cached too, with indice -1.
struct CampoMapeado {
    std::string elemento;
    int indice = -1; // -1: the table has no such field
    TipoCampo tipo = TipoCampo::Texto;
    // Set only for the exact names CD_PRODUTOR_IE, CD_PLACA and QT_LITROS, compared upper-cased.
    Papel papel = Papel::Outro;
};

// Resolves an element name to its field once; a month repeats a handful of names many times.
class MapaCampos {
public:
    explicit MapaCampos(Tabela& t) : t_(t) {}
    // Searches the names met so far in order; a new name is resolved upper-cased, so <qt_litros>
    // binds QT_LITROS. The returned reference lasts only until a later call adds a name, since
    // push_back may move the vector's elements.
    const CampoMapeado& Acha(const char* nome) {
        for (const CampoMapeado& c : cache_)
            if (c.elemento == nome) return c;
        CampoMapeado c;
        c.elemento = nome;
        const QString campo = QString::fromUtf8(nome).toUpper();
        c.indice = t_.ProcuraCampo(campo);
        if (c.indice >= 0) {
            c.tipo = t_.CampoDef(c.indice).Tipo();
            if (campo == QLatin1String("CD_PRODUTOR_IE"))
                c.papel = Papel::Ie;
            else if (campo == QLatin1String("CD_PLACA"))
                c.papel = Papel::Placa;
            else if (campo == QLatin1String("QT_LITROS"))
                c.papel = Papel::Litros;
        }
        cache_.push_back(std::move(c));
        return cache_.back();
    }

private:
    Tabela& t_;
    std::vector<CampoMapeado> cache_;
};

struct Digesto {
    // The 16 MD5 bytes as two 64-bit halves in host byte order; two digests are equal only when
    // both halves are.
    quint64 a = 0, b = 0;
    bool operator==(const Digesto& o) const { return a == o.a && b == o.b; }
};
struct HashDigesto {
    // Mixes both halves into one hash value.
    std::size_t operator()(const Digesto& d) const { return static_cast<std::size_t>(d.a ^ (d.b * 31)); }
};

Digesto Md5(const std::string& texto) {
    const QByteArray h = QCryptographicHash::hash(
        QByteArrayView(texto.data(), static_cast<qsizetype>(texto.size())), QCryptographicHash::Md5);
    Digesto d;
    std::memcpy(&d.a, h.constData(), 8);
    std::memcpy(&d.b, h.constData() + 8, 8);
    return d;
}

// ---- the reader --------------------------------------------------------------------------------------

class LeitorXml {
public:
    // pedaco_ keeps a reference to fonte_. Finaliza assigns a fresh Fonte to fonte_ rather than
    // destroying it, so the reference stays valid.
    explicit LeitorXml(Sistema& s)
        : s_(s), produtores_(s.dados->cdsProdutores), dados_(s.dados->cdsDados),
          notas_(s.dados->cdsNotasFiscais), pedaco_(fonte_), camposNota_(notas_), camposDados_(dados_) {}

    bool Importa(const QString& caminho);

private:
    bool Abre(const QString& caminho);
    void Prepara();
    void Le();
    bool ConfereDeclarante();
    bool ConferePeriodo();
    void LeCadastro();
    void LeMapa();
    void LeNotas(const pugi::xml_node& produtor, const QString& ie, int p);
    void LeRecebimentos(const pugi::xml_node& produtor, const QString& ie, int p);
    void CriaRegistroProdutor(const pugi::xml_node& no, int p);
    // onde: where the value stands, for the message of a value that does not convert (built only then).
    // False when the value is a problem line (a character the media cannot carry, a number out of the
    // layout's limits) and was not stored.
    template <typename Onde>
    bool Preenche(Tabela& t, const CampoMapeado& c, const char* texto, const QString& ie, const Onde& onde);
    void Finaliza();
    void ErroAnalise(const QString& texto);
    // Shows the reason and refuses the file.
    [[noreturn]] void Ilegivel(const QString& texto);
    const ElementoMapeado* Filho(const char* nome) const;
    pugi::xml_node AnalisaFilho(const char* nome);

    Sistema& s_;
    Tabela& produtores_;
    Tabela& dados_;
    Tabela& notas_;
    Fonte fonte_;
    MapaXml mapa_;
    Pedaco pedaco_;
    // std::size_t(-1) means the scan met no such element; any other value indexes mapa_.netos.
    std::size_t posCadastro_ = std::size_t(-1), posMapa_ = std::size_t(-1);
    MapaCampos camposNota_, camposDados_;
    QSet<QString> iesProdutores_; // IEs in the producer table, upper-cased
    // IEs met so far in the list being read, the register or the map; it is cleared before each
    // list.
    QSet<QString> ieDuplicadas_;
    // MD5 of each note read and of each producer element that created a producer; a note whose
    // text hashes the same as one already seen is reported as repeated.
    std::unordered_set<Digesto, HashDigesto> duplicados_;
    // Reused buffers: xml_ for serialized elements, apoio_ for texts that TextoBruto builds.
    std::string xml_, apoio_;
    // Reused by AtribuiUtf8 for text values.
    QString valor_;
    // Field indexes that Prepara looks up; -1 when the table lacks the field.
    int iProdIe_ = -1, iProdCpf_ = -1, iProdNome_ = -1, iNotaIe_ = -1, iDadosIe_ = -1;
    TabelasEmLeitura tabelas_{s_};
};

void LeitorXml::ErroAnalise(const QString& texto) {
    // The text is put on one line, with CR dropped and LF turned into a space, then kept in
    // UltimoErroParse and shown as an error message.
    QString t = texto;
    t.remove(QLatin1Char('\r'));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    s_.UltimoErroParse = t;
    s_.ui.Mensagem(t, QString(), Icone::Erro);
}

void LeitorXml::Ilegivel(const QString& texto) {
    ErroAnalise(texto);
    throw ErroFonteIlegivel(texto);
}

const ElementoMapeado* LeitorXml::Filho(const char* nome) const {
    // Linear search for the first root child with that name; null when there is none.
    for (const ElementoMapeado& e : mapa_.filhos)
        if (e.nome == nome) return &e;
    return nullptr;
}

// The first root child of that name, parsed; a missing one reads as an empty element.
pugi::xml_node LeitorXml::AnalisaFilho(const char* nome) {
    const ElementoMapeado* e = Filho(nome);
    return e ? pedaco_.Analisa(*e) : pugi::xml_node();
}

bool LeitorXml::Abre(const QString& caminho) {
    s_.ui.Status(QStringLiteral("Carregando arquivo ") + caminho + QStringLiteral("..."));
    try {
        AbreFonte(caminho, fonte_);
        bool cadastro = false, mapa = false;
        // The callback returns true only for the first <produtoresCadastro> and the first
        // <mapaRecebimentos>, and keeps their positions, which index mapa_.netos for their
        // children.
        mapa_ = MapeiaXml(*fonte_.origem, [&](std::string_view nome, std::size_t pos) {
            if (!cadastro && nome == "produtoresCadastro") {
                cadastro = true;
                posCadastro_ = pos;
                return true;
            }
            if (!mapa && nome == "mapaRecebimentos") {
                mapa = true;
                posMapa_ = pos;
                return true;
            }
            return false;
        });
    } catch (const ErroSintaxeXml& e) {
        // Both failures are shown and rethrown as ErroFonteIlegivel; nothing has been written to
        // any table yet.
        Ilegivel(e.Texto());
    } catch (const ErroLeituraXml& e) {
        Ilegivel(e.Texto());
    }
    // Set only now that the scan has passed every byte: a file that declares UTF-8 but whose bytes
    // are not UTF-8 is then read as Windows-1252.
    if (fonte_.declarada) fonte_.windows1252 = !fonte_.declarada->Valido();
    // A generated media file carries its digest in the header.
    try {
        const pugi::xml_node cabecalho = AnalisaFilho("cabecalho");
        // A header with child elements and a non-empty <verificador_integridade> marks a media
        // file. The false return makes Importa stop before Prepara, so no table is touched.
        if (TemFilhoElemento(cabecalho) && !Texto(cabecalho.child("verificador_integridade")).isEmpty()) {
            s_.ui.Mensagem(MensagemArquivoMidia());
            // The main window then shows its first page: a matter of the window, not of this reader.
            return false;
        }
    } catch (const ErroSintaxeXml& e) {
        Ilegivel(e.Texto());
    } catch (const ErroLeituraXml& e) {
        Ilegivel(e.Texto());
    }
    return true;
}

void LeitorXml::Prepara() {
    s_.ConsiderarProcedimentoDados = false;
    s_.ConsiderarProcedimentoProdutores = false;
    s_.ConsiderarProcedimentoNotas = false;
    s_.slErros.clear();
    s_.slIeDados.clear();
    s_.Cancelado = false;
    s_.ProcessandoFontes = true;
    tabelas_.Prepara(false);
    // The field indexes are resolved once here; CriaRegistroProdutor, LeNotas and LeRecebimentos
    // use them on every record.
    iProdIe_ = produtores_.IndiceCampo(QStringLiteral("CD_PRODUTOR_IE"));
    iProdCpf_ = produtores_.IndiceCampo(QStringLiteral("CD_PRODUTOR_CPF"));
    iProdNome_ = produtores_.IndiceCampo(QStringLiteral("NM_PRODUTOR"));
    iNotaIe_ = notas_.IndiceCampo(QStringLiteral("CD_PRODUTOR_IE"));
    iDadosIe_ = dados_.IndiceCampo(QStringLiteral("CD_PRODUTOR_IE"));
}

bool LeitorXml::ConfereDeclarante() {
    // CNPJ, IE and e-mail are compared exactly, as texts, with the registered declarant, and each
    // difference adds a line. A missing <dadosDeclarante> gives three empty texts to compare.
    QString cnpj, ie, email;
    {
        // The parsed piece lasts only in this block; its values are copied into QStrings before
        // the next piece is parsed.
        const pugi::xml_node d = AnalisaFilho("dadosDeclarante");
        cnpj = Texto(d.child("cd_cnpj"));
        ie = Texto(d.child("cd_ie"));
        email = Texto(d.child("ds_email"));
    }
    const Tabela& decl = s_.dados->cdsDeclarantes;
    const QString regCnpj = decl.Texto(QStringLiteral("CD_CNPJ"));
    const QString regIe = decl.Texto(QStringLiteral("CD_IE"));
    const QString regEmail = decl.Texto(QStringLiteral("DS_EMAIL"));
    bool ok = true;
    if (cnpj != regCnpj) {
        s_.slErros << QStringLiteral("CNPJ do declarante indicado no cadastro (") + regCnpj +
                          QStringLiteral(") é diferente do CNPJ informado em dados do declarante no xml (") +
                          cnpj + QStringLiteral(")!");
        ok = false;
    }
    if (ie != regIe) {
        s_.slErros << QStringLiteral("IE do declarante indicado no cadastro (") + regIe +
                          QStringLiteral(") é diferente da IE informada em dados do declarante no xml (") +
                          ie + QStringLiteral(")!");
        ok = false;
    }
    if (email != regEmail) {
        s_.slErros << QStringLiteral("E-mail do declarante indicado no cadastro (") + regEmail +
                          QStringLiteral(
                              ") é diferente do e-mail informado em dados do declarante no xml (") +
                          email + QStringLiteral(")!");
        ok = false;
    }
    return ok;
}

bool LeitorXml::ConferePeriodo() {
    // inicio and fim are copied into std::string because TextoBruto may return apoio_'s buffer,
    // which the second call overwrites.
    std::string inicio, fim;
    {
        const pugi::xml_node p = AnalisaFilho("periodo");
        inicio = TextoBruto(p.child("inicio"), apoio_);
        fim = TextoBruto(p.child("fim"), apoio_);
    }
    const TPeriodo& per = s_.Periodo;
    bool ok = true;
    auto confere = [&](const std::string& texto, const char* elemento, const QDate& esperada,
                       const QString& rotulo) {
        QDate d;
        // An unreadable date throws ErroValorFonte; a readable one that differs from IniMes or
        // FimMes adds a line.
        if (!LeDataBytes(texto, d))
            FalhaValor(elemento, texto.c_str(), QStringLiteral("uma data válida"),
                       QStringLiteral("elemento <periodo>"));
        if (d != esperada) {
            s_.slErros << rotulo + FormataData(esperada) +
                              QStringLiteral(", não corresponde ao informado no ") + per.dsExtensaoFonte +
                              QStringLiteral(" (") + CortaValorEcoado(texto);
            ok = false;
        }
    };
    confere(inicio, "inicio", per.IniMes, QStringLiteral("Período inicial selecionado ("));
    confere(fim, "fim", per.FimMes, QStringLiteral("Período final selecionado ("));
    return ok;
}

void LeitorXml::CriaRegistroProdutor(const pugi::xml_node& no, int p) {
    const QString ie = TrimDelphi(Texto(no.child("cd_produtor_ie")));
    const QString pos = QStringLiteral("Linha/Posição Elemento Xml ") + QString::number(p);
    // The IE must be present, digits only, 13 long, and pass ChecaInscZQ, tested in that order.
    // The first failure adds a line and creates no producer.
    if (ie.isEmpty()) {
        s_.slErros << pos + QStringLiteral(" - campo CD_PRODUTOR_IE não informada - Grupo de elementos:") +
                          CortaValorEcoado(TextoXml(no, xml_));
        return;
    }
    if (!SoDigitos(ie)) {
        s_.slErros << pos + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                          QStringLiteral(") deve conter somente dígitos [0..9].");
        return;
    }
    if (ie.size() != 13) {
        s_.slErros << pos + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                          QStringLiteral(") deve conter 13 dígitos.");
        return;
    }
    if (!ChecaInscZQ(ie)) {
        s_.slErros << pos + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                          QStringLiteral(") - inscrição inválida.");
        return;
    }
    const QString chave = ie.toUpper();
    // A producer already recorded is skipped without a line, since the register and the map may
    // both carry it.
    if (iesProdutores_.contains(chave)) return;

    produtores_.Anexa();
    produtores_.DefineTexto(iProdIe_, ie);
    const QString cpf = TrimDelphi(Texto(no.child("cd_produtor_cpf")));
    // A CPF/CNPJ of 11 characters goes through TestaCPF and one of 14 through TestaCgc. Any other
    // length, or a failed check, adds a line and leaves the field unset, but the record is still
    // written.
    if (cpf.isEmpty())
        s_.slErros << QStringLiteral("Produtor CPF ") + cpf + QStringLiteral(" - CPF não informado!");
    else if (cpf.size() != 11 && cpf.size() != 14)
        s_.slErros << QStringLiteral("Produtor IE ") + ie + QStringLiteral(" - cpf/cnpj(") +
                          CortaValorEcoado(cpf) + QStringLiteral(") Tamanho inválido para CNPJ/CPF!");
    else if (cpf.size() == 11 && !TestaCPF(cpf))
        s_.slErros << QStringLiteral("Produtor IE ") + ie + QStringLiteral(" - CPF (") + cpf +
                          QStringLiteral(") inválido!");
    else if (cpf.size() == 14 && !TestaCgc(cpf))
        s_.slErros << QStringLiteral("Produtor IE ") + ie + QStringLiteral(" - CNPJ (") + cpf +
                          QStringLiteral(") inválido!");
    else
        produtores_.DefineTexto(iProdCpf_, cpf);
    // An empty name, or one with a character the media cannot carry, adds a line; the name is
    // stored only otherwise.
    const QString nome = Texto(no.child("nm_produtor"));
    if (nome.isEmpty())
        s_.slErros << QStringLiteral("Produtor IE ") + ie + QStringLiteral(" - Nome não informado!");
    else if (const int indevido = CaractereIndevido(nome); indevido >= 0)
        s_.slErros << pos + QStringLiteral(" - campo NM_PRODUTOR - ") + TextoCaractereIndevido(indevido) +
                          QStringLiteral(" (produtor IE ") + ie + QLatin1Char(')');
    else
        produtores_.DefineTexto(iProdNome_, nome);
    // The IE is remembered only after the record is written.
    produtores_.Grava();
    iesProdutores_.insert(chave);
}

void LeitorXml::LeCadastro() {
    // Without <produtoresCadastro>, no producers come from the register.
    if (posCadastro_ == std::size_t(-1)) return;
    const std::vector<ElementoMapeado>& lista = mapa_.netos[posCadastro_];
    ieDuplicadas_.clear();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const int p = static_cast<int>(i);
        // Each child element is parsed on its own; its node is valid only until the next Analisa.
        const pugi::xml_node no = pedaco_.Analisa(lista[i]);
        const QString ie = TrimDelphi(Texto(no.child("cd_produtor_ie")));
        // An empty IE is recorded but never counted as repeated, so every producer without an IE
        // reaches CriaRegistroProdutor, which reports it.
        if (!ie.isEmpty() && ieDuplicadas_.contains(ie)) {
            s_.slErros << QStringLiteral("Produtor IE - ") + ie +
                              QStringLiteral(
                                  " - Inscrição repetida no elemento <produtoresCadastro> - Sequencial do "
                                  "elemento lido =  ") +
                              QString::number(p) + QStringLiteral(" Node: ") + Nome(no);
            continue;
        }
        ieDuplicadas_.insert(ie);
        // The producer rules number their lines by it.
        s_.PosLinhaLida = p;
        CriaRegistroProdutor(no, p);
    }
}

template <typename Onde>
bool LeitorXml::Preenche(Tabela& t, const CampoMapeado& c, const char* texto, const QString& ie,
                         const Onde& onde) {
    // Builds the line from the field's name, the echoed value and onde(), and returns false so
    // callers can return its result directly.
    const auto problema = [&](const QString& valor, const QString& motivo) {
        s_.slErros << QStringLiteral("Produtor IE ") + ie + QStringLiteral(" - campo ") +
                          t.CampoDef(c.indice).Nome() + valor + QStringLiteral(" - ") + motivo +
                          QStringLiteral(" - ") + onde();
        return false;
    };
    // A text value is stored unchanged unless it holds a character the media cannot carry.
    if (c.tipo == TipoCampo::Texto) {
        if (const int indevido = CaractereIndevidoUtf8(texto); indevido >= 0)
            return problema(QString(), TextoCaractereIndevido(indevido));
        AtribuiUtf8(valor_, texto);
        t.DefineTexto(c.indice, valor_);
        return true;
    }
    // As the client dataset takes a text: an empty one clears the field, any other must convert.
    if (*texto == '\0') {
        t.DefineNulo(c.indice);
        return true;
    }
    // Limits are checked for numbers only; a date is stored as soon as it parses.
    const auto numero = [&](double v) {
        const LimiteNumero limite = ConfereLimiteNumero(c.tipo, v);
        if (limite == LimiteNumero::Dentro) return true;
        return problema(QStringLiteral(" (") + CortaValorEcoado(std::string_view(texto)) + QLatin1Char(')'),
                        TextoLimiteNumero(limite, c.tipo));
    };
    switch (c.tipo) {
    case TipoCampo::Decimal: {
        double v = 0;
        // A number that does not parse throws and ends the whole import; one outside the limits
        // only adds a line.
        if (!LeDecimalBytes(texto, v))
            FalhaValor(c.elemento.c_str(), texto, QStringLiteral("um número válido"), onde());
        if (!numero(v)) return false;
        t.DefineDecimal(c.indice, v);
        break;
    }
    case TipoCampo::Inteiro: {
        int v = 0;
        if (!LeInteiroBytes(texto, v))
            FalhaValor(c.elemento.c_str(), texto, QStringLiteral("um número inteiro válido"), onde());
        if (!numero(v)) return false;
        t.DefineInteiro(c.indice, v);
        break;
    }
    case TipoCampo::Data: {
        QDate d;
        if (!LeDataBytes(texto, d))
            FalhaValor(c.elemento.c_str(), texto, QStringLiteral("uma data válida"), onde());
        t.DefineData(c.indice, d);
        break;
    }
    case TipoCampo::DataHora: {
        bool ok = false;
        const QDateTime d = LeDataHora(QString::fromUtf8(texto), &ok);
        if (!ok) FalhaValor(c.elemento.c_str(), texto, QStringLiteral("uma data e hora válida"), onde());
        t.DefineDataHora(c.indice, d);
        break;
    }
    // Other field types are neither read nor reported, and count as stored.
    default:
        break;
    }
    return true;
}

void LeitorXml::LeNotas(const pugi::xml_node& produtor, const QString& ie, int p) {
    const TPeriodo& per = s_.Periodo;
    const QString cab = QStringLiteral("Produtor IE ") + CortaValorEcoado(ie);
    const bool producao = s_.ModoOperacional == moModoOperacionalProducao;
    // k counts every element child, including the empty ones skipped below, so posNota is the
    // element's place among all of them.
    int k = 0;
    for (pugi::xml_node nota = produtor.child("notasFiscais").first_child(); nota;
         nota = nota.next_sibling()) {
        if (nota.type() != pugi::node_element) continue;
        const int posNota = k++;
        if (!TemFilhoElemento(nota)) continue;
        // Confirming sets Cancelado and stops this producer's notes.
        if (s_.ui.EscapePressionado() && s_.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"),
                                                        QStringLiteral("Confirma cancelamento?"))) {
            s_.Cancelado = true;
            break;
        }
        // The note's raw XML is hashed, so an identical note anywhere in the file, under any
        // producer, is reported as repeated and not stored. The line gives p, the producer's
        // position.
        if (!duplicados_.insert(Md5(TextoXml(nota, xml_))).second) {
            s_.slErros << QStringLiteral("Produtor IE - ") + ie +
                              QStringLiteral(" - Registro repetido - Sequencial do elemento lido =  ") +
                              QString::number(p);
            continue;
        }
        auto onde = [&] {
            return QStringLiteral("produtor IE %1 na posição %2 de <mapaRecebimentos>, nota na posição %3 de "
                                  "<notasFiscais>")
                .arg(ie)
                .arg(p)
                .arg(posNota);
        };
        // vazio tells whether a child element is missing or has no text.
        auto vazio = [&](const char* filho) { return *TextoBruto(nota.child(filho), apoio_) == '\0'; };

        const QString chave = Texto(nota.child("cd_chave"));
        if (chave.isEmpty()) {
            s_.slErros << cab + QStringLiteral(" - Chave da NFe não informada");
        } else if (producao) {
            bool valida = false;
            try {
                valida = TestaChaveNFe(chave);
            } catch (const ErroConversao&) {
                valida = false; // a blank among the digits: as invalid as any other wrong key
            }
            if (!valida)
                s_.slErros << cab + QStringLiteral(" - Chave da NFe ") + CortaValorEcoado(chave) +
                                  QStringLiteral(" inválida para o cálculo do DV");
        }
        // Copied into a std::string because vazio reuses apoio_.
        const std::string data = TextoBruto(nota.child("dt_nf"), apoio_);
        if (data.empty()) s_.slErros << cab + QStringLiteral(" - Data da recebimento não informada");
        if (vazio("qt_litros")) s_.slErros << cab + QStringLiteral(" - Quantidade de litros não informada");
        const QString numero = Texto(nota.child("nr_nf"));
        if (numero.isEmpty())
            s_.slErros << cab + QStringLiteral(" - Número da NF não informado");
        else if (!SoDigitos(numero))
            s_.slErros << cab + QStringLiteral(" - Número da NF deve conter somente dígitos [0..9]");
        const QString dataTexto = QString::fromUtf8(data);
        // A note date may lie from IniMes up to FimMesSubsequente; a date that cannot be read
        // throws.
        if (!data.empty()) {
            QDate d;
            if (!LeDataBytes(data, d))
                FalhaValor("dt_nf", data.c_str(), QStringLiteral("uma data válida"), onde());
            if (d < per.IniMes)
                s_.slErros << cab + QStringLiteral(" - Data NF ") + dataTexto +
                                  QStringLiteral(
                                      "  não contida nos períodos de referencia selecionado e o período "
                                      "subsequente (") +
                                  FormataData(per.IniMesSubsequente) + QStringLiteral(")!");
            else if (d > per.FimMesSubsequente)
                s_.slErros << cab + QStringLiteral(" - Data NF ") + dataTexto +
                                  QStringLiteral(
                                      " maior que fim do período subsequente ao período de referência "
                                      "selecionado (") +
                                  FormataData(per.FimMesSubsequente) + QStringLiteral(")!");
        } else {
            s_.slErros << cab + QStringLiteral(" - data ") + dataTexto + QStringLiteral(" não informada");
        }
        if (vazio("vr_total_nf")) s_.slErros << cab + QStringLiteral(" - Valor total da nota não informado");
        const QString frete = Texto(nota.child("fl_responsabilidade"));
        // The flag passes when it is a non-empty part of "PL", that is "P", "L" or "PL"; anything
        // else adds a line.
        if (frete.isEmpty() || !QStringLiteral("PL").contains(frete))
            s_.slErros << cab + QStringLiteral(
                                    " - \"Flag\" Frete sob responsabilidade do <P>rodutor ou <L>aticínio!");
        if (vazio("vr_mercadoria"))
            s_.slErros << cab + QStringLiteral(" - Valor da mercadoria não informado");
        if (vazio("vr_bc")) s_.slErros << cab + QStringLiteral(" - Valor da base de cálculo não informado");
        if (vazio("vr_icms")) s_.slErros << cab + QStringLiteral(" - Valor do ICMS não informado");

        // The note is written even when the checks above added lines; those lines make the import
        // as a whole fail.
        notas_.Anexa();
        notas_.DefineTexto(iNotaIe_, ie);
        for (pugi::xml_node f = nota.first_child(); f; f = f.next_sibling()) {
            if (f.type() != pugi::node_element) continue;
            const CampoMapeado& c = camposNota_.Acha(f.name());
            // The IE always comes from the producer element.
            if (c.indice < 0 || c.papel == Papel::Ie) continue;
            // Preenche's result is not used: a value it refused stays unset in this note.
            Preenche(notas_, c, TextoBruto(f, apoio_), ie, onde);
        }
        notas_.Grava();
    }
}

void LeitorXml::LeRecebimentos(const pugi::xml_node& produtor, const QString& ie, int p) {
    const TPeriodo& per = s_.Periodo;
    int k = 0;
    for (pugi::xml_node rec = produtor.child("movimentacaoDiaria").first_child(); rec;
         rec = rec.next_sibling()) {
        if (rec.type() != pugi::node_element) continue;
        const int posRec = k++;
        auto onde = [&] {
            return QStringLiteral(
                       "produtor IE %1 na posição %2 de <mapaRecebimentos>, recebimento <%3> na posição %4 "
                       "de <movimentacaoDiaria>")
                .arg(ie)
                .arg(p)
                .arg(Nome(rec))
                .arg(posRec);
        };
        // Each element child is one receipt carrying the producer's IE. The IE is added to
        // slIeDados once per receipt, so the list repeats it.
        dados_.Anexa();
        dados_.DefineTexto(iDadosIe_, ie);
        s_.slIeDados << ie;
        // Once a field of this receipt adds a line, comLinha makes the later fields skip their
        // date check and storage; the plate and litre checks still run.
        bool comLinha = false;
        for (pugi::xml_node f = rec.first_child(); f; f = f.next_sibling()) {
            if (f.type() != pugi::node_element) continue;
            const CampoMapeado& c = camposDados_.Acha(f.name());
            if (c.indice < 0 || c.papel == Papel::Ie) continue;
            const char* texto = TextoBruto(f, apoio_);
            // An empty or invalid plate adds a line; a valid one is stored by Preenche below.
            if (c.papel == Papel::Placa) {
                if (*texto == '\0') {
                    s_.slErros << QStringLiteral("Produtor IE ") + ie +
                                      QStringLiteral(" - Placa não informada (") +
                                      QStringLiteral("): preencher com zeros se inexistente (0000000)");
                    comLinha = true;
                } else {
                    AtribuiUtf8(valor_, texto);
                    if (!TestaPlaca(valor_)) {
                        s_.slErros << QStringLiteral("Produtor IE ") + ie +
                                          QStringLiteral(" - Numeração de Placa: ") +
                                          CortaValorEcoado(valor_) + QStringLiteral(" - inválida.");
                        comLinha = true;
                    }
                }
            } else if (c.papel == Papel::Litros) {
                // The litres are parsed only so that an unreadable value throws; Preenche stores
                // them.
                double v = 0;
                if (!LeDecimalBytes(texto, v))
                    FalhaValor(f.name(), texto, QStringLiteral("um número válido"), onde());
            }
            if (comLinha) continue;
            // A receipt date must lie within IniMes..FimMes; outside that range it adds a line and
            // stays unset.
            if (c.tipo == TipoCampo::Data) {
                QDate d;
                if (!LeDataBytes(texto, d))
                    FalhaValor(f.name(), texto, QStringLiteral("uma data válida"), onde());
                if (d < per.IniMes) {
                    s_.slErros << QStringLiteral("Produtor IE ") + ie +
                                      QStringLiteral(" - Data recebimento ") + CortaValorEcoado(texto) +
                                      QStringLiteral(
                                          "  menor que início do período de referência selecionado (") +
                                      FormataData(per.IniMes) + QStringLiteral(")!");
                    comLinha = true;
                } else if (d > per.FimMes) {
                    s_.slErros << QStringLiteral("Produtor IE ") + ie +
                                      QStringLiteral(" - Data recebimento ") + CortaValorEcoado(texto) +
                                      QStringLiteral(
                                          " maior que fim do período de referência selecionado (") +
                                      FormataData(per.FimMes) + QStringLiteral(")!");
                    comLinha = true;
                } else {
                    dados_.DefineData(c.indice, d);
                }
            } else if (!Preenche(dados_, c, texto, ie, onde)) {
                comLinha = true;
            }
        }
        // The receipt is written whatever lines its fields added.
        dados_.Grava();
    }
}

void LeitorXml::LeMapa() {
    // Receipts and notes of an earlier import are emptied here; Le has already emptied the
    // producers.
    dados_.Esvazia();
    notas_.Esvazia();
    s_.ui.Status(QStringLiteral("Importando dados de ") + s_.Parametros.TabelasFontes_xml +
                 QStringLiteral("..."));
    static const std::vector<ElementoMapeado> nenhum;
    // A file without <mapaRecebimentos> reads an empty list.
    const std::vector<ElementoMapeado>& lista = posMapa_ == std::size_t(-1) ? nenhum : mapa_.netos[posMapa_];
    const qint64 total = static_cast<qint64>(lista.size());
    s_.ui.Progresso(0, total);
    ieDuplicadas_.clear();
    for (std::size_t i = 0; i < lista.size(); ++i) {
        const int p = static_cast<int>(i);
        s_.ui.Progresso(p, total);
        if (s_.ui.EscapePressionado() && s_.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"),
                                                        QStringLiteral("Confirma cancelamento?"))) {
            s_.Cancelado = true;
            break;
        }
        const qsizetype linhasAntes = s_.slErros.size();
        s_.PosLinhaLida = p;
        const pugi::xml_node no = pedaco_.Analisa(lista[i]);
        // The IE comes from the element's IE attribute, untrimmed, and goes through the same
        // checks as the register's.
        const QString ie = QString::fromUtf8(no.attribute("IE").value());
        const QString cab =
            QStringLiteral("Tag/Item - Produtor ") + PadRight(QString::number(p), 8, QLatin1Char(' '));
        if (ie.isEmpty())
            s_.slErros << cab + QStringLiteral(" - campo CD_PRODUTOR_IE não informado.");
        else if (!SoDigitos(ie))
            s_.slErros << cab + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                              QStringLiteral(") deve conter somente dígitos [0..9].");
        else if (ie.size() != 13)
            s_.slErros << cab + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                              QStringLiteral(") deve conter 13 dígitos.");
        else if (!ChecaInscZQ(ie))
            s_.slErros << cab + QStringLiteral(" - campo CD_PRODUTOR_IE (") + CortaValorEcoado(ie) +
                              QStringLiteral(") - inscrição inválida.");

        bool pula = false;
        // The repetition check runs only for an IE that passed every test.
        if (s_.slErros.size() == linhasAntes) {
            if (ieDuplicadas_.contains(ie)) {
                s_.slErros << QStringLiteral("Produtor IE - ") + ie +
                                  QStringLiteral(" - Inscrição repetida - Sequencial do elemento lido =  ") +
                                  QString::number(p) + QStringLiteral(" Node: ") + Nome(no);
                pula = true;
            } else {
                ieDuplicadas_.insert(ie);
                // A producer not yet recorded is created from its <dadosProdutor>, and the digest
                // of the whole producer element is kept in duplicados_.
                if (!iesProdutores_.contains(ie.toUpper())) {
                    CriaRegistroProdutor(no.child("dadosProdutor"), p);
                    duplicados_.insert(Md5(TextoXml(no, xml_)));
                }
            }
        }
        // Only a repeated IE skips the notes and receipts; an IE that failed its checks still has
        // them read under that IE.
        if (!pula) {
            LeNotas(no, ie, p);
            LeRecebimentos(no, ie, p);
        }

        s_.ui.ProcessaEventosSeDevido();
        // Reading stops once the list holds more than 1000 lines; a blank line separates each
        // producer that added lines from the next.
        if (s_.slErros.size() > 1000) break;
        if (s_.slErros.size() > linhasAntes) s_.slErros << QString();
    }
}

void LeitorXml::Le() {
    // On a declarant mismatch Le returns before the producer table is emptied; a period mismatch
    // returns after emptying it but before any record is read.
    if (!ConfereDeclarante()) return;
    produtores_.Esvazia();
    // The producer table gets an index on CD_PRODUTOR_IE after it is emptied.
    produtores_.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexIeProdutor"), QStringLiteral("CD_PRODUTOR_IE")));
    iesProdutores_.clear();
    if (!ConferePeriodo()) return;
    LeCadastro();
    LeMapa();
    ConsisteIntegridadeEntreTabelas(s_, ConsistenciaXml);
}

void LeitorXml::Finaliza() {
    s_.ui.Status(QStringLiteral("Finalizando..."));
    s_.ProcessandoFontes = false;
    // A value that did not convert leaves its row half filled: it is not kept.
    tabelas_.Encerra();
    // Binding the grid to the receipts and showing the maintenance pages belong to the main window.
    fonte_ = Fonte();
    // Replacing fonte_ and mapa_ releases the origin, any converted buffer and the scanned ranges,
    // so nothing of this file carries over to the next import.
    mapa_ = MapaXml();
}

bool LeitorXml::Importa(const QString& caminho) {
    const QFileInfo info(caminho);
    // A path that does not exist returns false without a message.
    if (!info.exists()) return false;
    // An empty regular file is refused with a message and ErroFonteIlegivel.
    if (info.isFile() && info.size() == 0)
        Ilegivel(QStringLiteral("O arquivo %1 está vazio.").arg(info.fileName()));
    // A false Abre, meaning a media file, returns before Prepara and leaves the tables as they
    // were.
    if (!Abre(caminho)) return false;
    Prepara();
    // A piece that pugixml refused although the whole passed the check, or a file that changed since it
    // was checked: treated as the malformed file it then is, so nothing read stays.
    auto descarta = [&](const QString& texto) {
        for (Tabela* t : {&produtores_, &dados_, &notas_}) {
            if (t->EmEdicao()) t->Cancela();
            t->Esvazia();
        }
        s_.slErros.clear();
        s_.slIeDados.clear();
        Finaliza();
        ErroAnalise(texto);
    };
    try {
        Le();
    } catch (const ErroSintaxeXml& e) {
        descarta(e.Texto());
        throw ErroFonteIlegivel(e.Texto());
    } catch (const ErroLeituraXml& e) {
        descarta(e.Texto());
        throw ErroFonteIlegivel(e.Texto());
    } catch (...) {
        // Any other exception, such as ErroValorFonte from a value that does not convert, only
        // runs Finaliza before it propagates; the tables and lines are not cleared here.
        Finaliza();
        throw;
    }
    Finaliza();
    // True only with an empty error list and no cancellation.
    return s_.slErros.isEmpty() && !s_.Cancelado;
}

} // namespace

QString MensagemArquivoMidia() {
    // Abre shows this text when the file is a generated media file.
    return QStringLiteral(
        "O arquivo selecionado não corresponde a um tipo de fonte para importação de dados gerados sob as "
        "orientações do Manual mas sim a um arquivo de mídia gerado para o propósito de transmissão que "
        "provavelmente fora movido inadvertidamente para pasta <..\\Arquivos_FonteDados>.\n\nAo prosseguir a "
        "aplicação importará eventuais dados já salvos por ocasião da última importação.");
}

bool ImportaTabelasDoXml(Sistema& s, const QString& caminho) {
    // Each call builds a new reader, so no state carries over between files.
    return LeitorXml(s).Importa(caminho);
}

} // namespace brenvo
