/*
 * Reads .xlsx workbooks. It opens the zip package with libzip and follows the relationship parts
 * to the workbook, its worksheets, the shared strings and the styles. It then turns one sheet at a
 * time into a GradePlanilha of cell texts. Small parts (relationships, workbook, styles) are read
 * whole and parsed with pugixml. Shared strings and sheets are streamed through the XML scanner in
 * 256 KiB pieces, with LeitorTextos and LeitorFolha reacting to its events. Each part is held to a
 * declared-size limit, an expansion ratio and an exact inflated size; shared strings are read once
 * and shared by all grids.
 */
#include "import/planilha_xlsx.h"
#include "util/texto.h"

#include "import/varredor_xml.h"
#include "util/formatos.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>

namespace brenvo {

namespace {

// Sheets and the shared strings come out of the package in pieces of this size.
constexpr std::size_t kPedaco = 256 * 1024;
// Parts declaring more than 16 MiB uncompressed must stay within 100 times their compressed size.
// For example, 32 MiB from 300 KiB is refused, because 33,554,432 / 100 = 335,544 is more than
// 307,200. The same 32 MiB from 400 KiB is accepted.
constexpr std::uint64_t kExpansaoJulgadaAPartir = 16ull << 20;
constexpr std::uint64_t kExpansaoMaxima = 100;
// No tag or text of a real part comes near these; beyond them the part is taken as damaged instead of
// letting one token grow without end.
// Parts are read leniently (references are resolved, and checked, as texts are taken) and a
// spreadsheet part never has a document type: nothing is ever expanded.
OpcoesVarredorXml OpcoesPartes() {
    // Text events are requested because both streamed readers need cell and item texts, and the
    // options are built fresh for each scan.
    OpcoesVarredorXml o;
    o.textos = true;
    o.estrito = false;
    o.aceitaDoctype = false;
    o.marcaDeOrdem = true;
    o.nomesLocais = true;
    // Tags are limited to 1 MiB, texts to 64 MiB and nesting to 256 levels. A part beyond these
    // fails its scan and is reported through Motivo like any other scan failure.
    o.maiorMarca = 1 << 20;
    o.maiorTexto = 64 << 20;
    o.maiorProfundidade = 256;
    return o;
}

// The scanner's error in this reader's words.
const char* Motivo(FalhaXml f) {
    // Only failures with wording of their own are listed; every other failure falls to the default
    // "marca malformada". The caller converts the returned text with fromUtf8.
    switch (f) {
    case FalhaXml::Utf16:
        return "codificação UTF-16 não suportada";
    case FalhaXml::SemRaiz:
        return "documento vazio";
    case FalhaXml::TextoAntesRaiz:
    case FalhaXml::TextoDepoisRaiz:
        return "texto fora do elemento raiz";
    case FalhaXml::MaisDeUmaRaiz:
        return "mais de um elemento raiz";
    case FalhaXml::DoctypeRepetido:
    case FalhaXml::DoctypeSemFim:
    case FalhaXml::DoctypeNaoAdmitido:
    case FalhaXml::DoctypeEmElemento:
        return "declaração de tipo de documento não admitida";
    case FalhaXml::FimSemInicio:
    case FalhaXml::FimNaoCorresponde:
        return "marca de fim não corresponde à de início";
    case FalhaXml::TerminaAberto:
        return "o documento termina antes de fechar seus elementos";
    case FalhaXml::DeclaracaoSemFim:
    case FalhaXml::InstrucaoSemFim:
    case FalhaXml::ComentarioSemFim:
    case FalhaXml::CdataSemFim:
    case FalhaXml::MarcaSemFim:
    case FalhaXml::AtributoSemFim:
        return "o documento termina no meio de uma marca ou de um texto";
    case FalhaXml::MarcaLonga:
        return "marca longa demais";
    case FalhaXml::TextoLongo:
        return "texto longo demais";
    case FalhaXml::Profundo:
        return "elementos aninhados em profundidade excessiva";
    case FalhaXml::EsperadaRaiz:
        return "marca sem nome";
    case FalhaXml::EsperadoEspaco:
    case FalhaXml::AtributoInvalido:
    case FalhaXml::EsperadoIgual:
    case FalhaXml::AtributoRepetido:
        return "atributo malformado";
    case FalhaXml::AtributoSemAspas:
        return "atributo sem aspas";
    default:
        return "marca malformada";
    }
}
// The spreadsheet's own grid.
constexpr int kMaiorLinha = 1048576;
// These bounds are checked by LeReferencia and LeitorFolha, so every stored row and column fits in
// int and uint32.
constexpr int kMaiorColuna = 16384;

// A problem inside one part; the reader adds the part's name and makes it an ErroPlanilha.
struct ErroFormato : Erro {
    using Erro::Erro;
};

// This is thrown from inside scanner callbacks. Pacote::Varre catches it and reports it with the
// last position the scan reached.
[[noreturn]] void Falha(const char* motivo) {
    throw ErroFormato(motivo);
}

// ---- XML texts -------------------------------------------------------------------------------------

void AcrescentaCodigo(std::uint32_t cp, std::string& d) {
    // Writes cp as one to four UTF-8 bytes, chosen by its range. For example, U+00E9 is below
    // 0x800 and becomes 0xC3 0xA9. The callers never pass a surrogate or a value above 0x10FFFF.
    if (cp < 0x80) {
        d += static_cast<char>(cp);
    } else if (cp < 0x800) {
        d += static_cast<char>(0xC0 | (cp >> 6));
        d += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        d += static_cast<char>(0xE0 | (cp >> 12));
        d += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        d += static_cast<char>(0xF0 | (cp >> 18));
        d += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        d += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        d += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Character data with its references resolved and its line ends made "\n", appended to destino.
void DecodificaXml(std::string_view t, std::string& destino) {
    // Runs free of '&' and '\r' are copied in one append. A "\r\n" pair or a lone "\r" becomes one
    // "\n". A reference must close with ';' within 12 characters of its '&', or the part fails.
    // For example, "a&#x41;\r\nb" appends "aA\nb".
    std::size_t i = 0;
    while (i < t.size()) {
        std::size_t j = i;
        while (j < t.size() && t[j] != '&' && t[j] != '\r')
            ++j;
        destino.append(t.data() + i, j - i);
        if (j == t.size()) break;
        if (t[j] == '\r') {
            destino += '\n';
            i = j + 1;
            if (i < t.size() && t[i] == '\n') ++i;
            continue;
        }
        const std::size_t fim = t.find(';', j);
        if (fim == std::string_view::npos || fim - j > 12) Falha("referência de caractere incompleta");
        const std::string_view nome = t.substr(j + 1, fim - j - 1);
        if (nome == "lt")
            destino += '<';
        else if (nome == "gt")
            destino += '>';
        else if (nome == "amp")
            destino += '&';
        else if (nome == "quot")
            destino += '"';
        else if (nome == "apos")
            destino += '\'';
        else if (nome.size() > 1 && nome[0] == '#') {
            // "#65" is read as decimal and "#x41" or "#X41" as hex, and both give 'A'. Empty
            // digits, trailing characters, a value too large for 32 bits, zero, a surrogate or a
            // value above 0x10FFFF all fail the part.
            const bool hexa = nome[1] == 'x' || nome[1] == 'X';
            const std::string_view dig = nome.substr(hexa ? 2 : 1);
            std::uint32_t cp = 0;
            const auto r = std::from_chars(dig.data(), dig.data() + dig.size(), cp, hexa ? 16 : 10);
            if (dig.empty() || r.ec != std::errc() || r.ptr != dig.data() + dig.size() || cp == 0 ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
                Falha("referência de caractere inválida");
            AcrescentaCodigo(cp, destino);
        } else {
            // Only the five predefined entities are known, since spreadsheet parts have no
            // document type that could declare others.
            Falha("entidade desconhecida");
        }
        i = fim + 1;
    }
}

int Hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of an "_xHHHH_" at t[i], or -1.
int EscapeX(const std::string& t, std::size_t i) {
    // All seven characters are needed: "_x", four hex digits in either case, then "_". "_x000D_"
    // gives 13; a short tail or a non-hex digit gives -1, and the caller then copies the '_' as it
    // is.
    if (i + 7 > t.size() || t[i] != '_' || t[i + 1] != 'x' || t[i + 6] != '_') return -1;
    int v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = Hexa(t[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// Spreadsheet texts write the characters XML cannot hold as "_xHHHH_" (and a literal "_x" as "_x005F_x").
void ResolveEscapesX(std::string& t) {
    // The common case with no "_x" returns without building a copy.
    if (t.find("_x") == std::string::npos) return;
    std::string r;
    r.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        const int u = EscapeX(t, i);
        if (u < 0) {
            r += t[i++];
            continue;
        }
        i += 7;
        std::uint32_t cp = static_cast<std::uint32_t>(u);
        // A high surrogate joins the next escape only when that escape is a low surrogate. For
        // example, "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600. An unpaired
        // half becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int baixo = EscapeX(t, i);
            if (baixo >= 0xDC00 && baixo <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(baixo) - 0xDC00);
                i += 7;
            } else {
                cp = 0xFFFD;
            }
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AcrescentaCodigo(cp, r);
    }
    t.swap(r);
}

bool EspacoXml(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view Atributo(const std::vector<AtributoXml>& atributos, std::string_view nome) {
    for (const AtributoXml& a : atributos)
        if (a.nome == nome) return a.valor;
    return {};
}

// XML whitespace is trimmed at both ends. The rest must be digits only, since from_chars on an
// unsigned type takes no sign, and must fit 64 bits. Empty or blank text fails.
bool LeNatural(std::string_view t, std::uint64_t& v) {
    while (!t.empty() && EspacoXml(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && EspacoXml(t.back()))
        t.remove_suffix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// "AB12" -> column 28, row 12.
bool LeReferencia(std::string_view r, int& coluna, int& linha) {
    // Letters build a base-26 column with A = 1, case ignored: "AB" = 1 × 26 + 2 = 28. Reading
    // stops as soon as the column passes 16384. The rest must be a row 1..1048576 that starts with
    // a digit, so "A0", "12" or "AB" alone fail. The outputs are written only on success.
    std::size_t i = 0;
    int c = 0;
    while (i < r.size() && ((r[i] >= 'A' && r[i] <= 'Z') || (r[i] >= 'a' && r[i] <= 'z'))) {
        c = c * 26 + ((r[i] | 0x20) - 'a' + 1);
        if (c > kMaiorColuna) return false;
        ++i;
    }
    if (i == 0 || i == r.size()) return false;
    std::uint64_t l = 0;
    if (!LeNatural(r.substr(i), l) || r[i] < '0' || r[i] > '9' || l < 1 || l > kMaiorLinha) return false;
    coluna = c;
    linha = static_cast<int>(l);
    return true;
}

// ---- numbers and dates -------------------------------------------------------------------------------

// A serial of the workbook's date system as a plain day count from 30/12/1899 (fraction: the time).
double SerialParaDias(double serial, bool sistema1904) {
    // In the 1904 system serial 0 becomes 1462. In the other system serials 1 to 60 gain one day,
    // so 60 and 61 both become 61 and serials from 61 on need no shift.
    if (sistema1904) return serial + 1462;
    // Up to February 1900 the spreadsheet counts a 29/02/1900 that never was.
    return serial >= 1 && serial < 61 ? serial + 1 : serial;
}

// v is split into whole days and seconds rounded to the nearest second. A rounding that reaches
// 86400 carries into the next day: 1.9999999 gives day 2 and 0 seconds. A time is appended only
// when seconds remain. On false nothing has been appended.
bool AcrescentaData(double v, std::string& destino) {
    // 31/12/9999 is the last day either system reaches.
    if (!std::isfinite(v) || v < 0 || v >= 2958466.0) return false;
    double dias = std::floor(v);
    long long segundos = std::llround((v - dias) * 86400.0);
    if (segundos >= 86400) {
        dias += 1;
        segundos -= 86400;
    }
    const QDate d = DataVazia().addDays(static_cast<qint64>(dias));
    if (!d.isValid() || d.year() > 9999) return false;
    AnexaData(d, destino);
    if (segundos != 0) {
        destino += ' ';
        AnexaHora(QTime::fromMSecsSinceStartOfDay(static_cast<int>(segundos) * 1000), destino);
    }
    return true;
}

// Works like LeNatural for doubles, but first drops one leading '+', which from_chars would
// refuse. Signs, fractions and exponents are left to from_chars.
bool LeDouble(std::string_view t, double& v) {
    while (!t.empty() && EspacoXml(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && EspacoXml(t.back()))
        t.remove_suffix(1);
    if (!t.empty() && t[0] == '+') t.remove_prefix(1);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// "yyyy-mm-dd[Thh:mm:ss[.fff]][Z]" of a date cell, as a plain day count from 30/12/1899.
bool LeDataIso(std::string_view t, double& serialOle) {
    // The date sits at fixed positions 0-9, and an optional "T" at position 10 brings hh:mm:ss.
    // Seconds are read from position 17 as digits and dots, and anything after them, such as a
    // "Z", is ignored. QDate rejects impossible days. For example, a time of 12:00:00 adds 43200 /
    // 86400 = 0.5 day.
    int a = 0, m = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    auto num = [&](std::size_t de, std::size_t n, int& v) {
        if (de + n > t.size()) return false;
        const auto r = std::from_chars(t.data() + de, t.data() + de + n, v);
        return r.ec == std::errc() && r.ptr == t.data() + de + n;
    };
    if (!num(0, 4, a) || t.size() < 10 || t[4] != '-' || !num(5, 2, m) || t[7] != '-' || !num(8, 2, d))
        return false;
    const QDate data(a, m, d);
    if (!data.isValid()) return false;
    if (t.size() > 10) {
        if (t[10] != 'T' || t.size() < 19 || !num(11, 2, h) || t[13] != ':' || !num(14, 2, mi) ||
            t[16] != ':')
            return false;
        std::size_t fim = 17;
        while (fim < t.size() && ((t[fim] >= '0' && t[fim] <= '9') || t[fim] == '.'))
            ++fim;
        const auto r = std::from_chars(t.data() + 17, t.data() + fim, s);
        if (r.ec != std::errc()) return false;
    }
    serialOle = static_cast<double>(DataVazia().daysTo(data)) + (h * 3600 + mi * 60 + s) / 86400.0;
    return true;
}

// Built-in number format ids treated as dates or times; LeEstilos uses this only for ids that the
// styles part does not define itself.
bool IdFormatoDataEmbutido(std::uint64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// ---- the package ------------------------------------------------------------------------------------

QString Bytes(std::uint64_t n) {
    return QString::number(n);
}

// What a file that is no zip package is, when it is a workbook of another kind, and what to do.
QString MotivoNaoZip(const QString& caminho) {
    // This runs only after libzip says the file is no zip. At most 64 MiB are read. A file without
    // the eight signature bytes compared here is called simply no package. Otherwise
    // "EncryptedPackage" is searched both as plain bytes and with a zero byte after each
    // character, and a hit reports a password-protected workbook. Any other such file is taken for
    // the old .xls format.
    QFile f(caminho);
    QByteArray b;
    // The directory of a compound file lies anywhere in it; a workbook of this kind is small enough.
    if (f.open(QIODevice::ReadOnly)) b = f.read(64 * 1024 * 1024);
    if (!b.startsWith(QByteArrayView("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
        return QStringLiteral("o arquivo não é uma pasta de trabalho .xlsx (não é um pacote zip)");
    static const QByteArray kCifrado = QByteArrayLiteral("EncryptedPackage");
    QByteArray cifradoUtf16;
    for (char c : kCifrado)
        cifradoUtf16 += QByteArray(1, c) + QByteArray(1, '\0');
    if (b.contains(cifradoUtf16) || b.contains(kCifrado))
        return QStringLiteral(
            "a pasta de trabalho está protegida por senha; abra-a no programa de planilhas, "
            "retire a senha e salve-a como .xlsx sem proteção");
    return QStringLiteral(
        "o arquivo é uma pasta de trabalho no formato antigo do Excel (.xls), apenas com o "
        "nome .xlsx; abra-a no programa de planilhas e salve-a como .xlsx (Pasta de Trabalho "
        "do Excel), sem proteção");
}

// Owns the libzip handle, opened read-only and discarded in the destructor, and the read buffer
// shared by every part. It is not copyable. Every message goes through Mensagem, so it names the
// workbook file.
class Pacote {
public:
    Pacote(const QString& caminho, const LimitesXlsx& limites) : caminho_(caminho), limites_(limites) {
        const QFileInfo info(caminho);
        // An empty file is reported before libzip sees it. A missing path goes on to zip_open and
        // gets the ZIP_ER_NOENT message.
        if (info.exists() && info.isFile() && info.size() == 0)
            throw ErroPlanilha(Mensagem(QStringLiteral("o arquivo está vazio")));
        int codigo = 0;
        zip_ = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &codigo);
        if (!zip_) {
            QString motivo;
            switch (codigo) {
            case ZIP_ER_NOZIP:
                motivo = MotivoNaoZip(caminho);
                break;
            case ZIP_ER_NOENT:
                motivo = QStringLiteral("o arquivo não existe");
                break;
            case ZIP_ER_OPEN:
            case ZIP_ER_READ:
                motivo = QStringLiteral("o arquivo não pôde ser lido");
                break;
            default: {
                zip_error_t e;
                zip_error_init_with_code(&e, codigo);
                motivo = QStringLiteral("o pacote zip está danificado (%1)")
                             .arg(QString::fromUtf8(zip_error_strerror(&e)));
                zip_error_fini(&e);
            }
            }
            throw ErroPlanilha(Mensagem(motivo));
        }
    }
    ~Pacote() {
        if (zip_) zip_discard(zip_);
    }
    Pacote(const Pacote&) = delete;
    Pacote& operator=(const Pacote&) = delete;

    QString Mensagem(const QString& motivo) const {
        return QStringLiteral("Não foi possível ler a pasta de trabalho %1: %2.")
            .arg(QFileInfo(caminho_).fileName(), motivo);
    }
    [[noreturn]] void FalhaParte(const std::string& parte, const QString& motivo) const {
        throw ErroPlanilha(
            Mensagem(QStringLiteral("a parte %1 %2").arg(QString::fromStdString(parte), motivo)));
    }

    // The uncompressed size the part's entry declares; 0 when there is no such part.
    std::uint64_t TamanhoDeclarado(const std::string& parte) const {
        // Part names are looked up with case ignored, here and in Existe and Le, so
        // "XL/Workbook.xml" finds "xl/workbook.xml".
        const zip_int64_t i = zip_name_locate(zip_, parte.c_str(), ZIP_FL_NOCASE);
        zip_stat_t st;
        zip_stat_init(&st);
        if (i < 0 || zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            return 0;
        return st.size;
    }

    bool Existe(const std::string& parte) const {
        return zip_name_locate(zip_, parte.c_str(), ZIP_FL_NOCASE) >= 0;
    }

    // The whole part (a small one). Missing: empty, unless obrigatoria.
    std::string LeInteira(const std::string& parte, bool obrigatoria) {
        // Goes through Le, so the parteEstrutura limit, the expansion ratio and the exact-size
        // check all apply. buf_ has already been sized by Le when the loop runs, and the loop
        // stops at the zero-length read that ends the entry.
        std::string r;
        if (!Existe(parte)) {
            if (obrigatoria) FalhaParte(parte, QStringLiteral("não existe"));
            return r;
        }
        Le(parte, limites_.parteEstrutura, [&](OrigemXml& origem) {
            for (;;) {
                const std::size_t n = origem.Le(buf_.data(), buf_.size());
                if (n == 0) break;
                r.append(buf_.data(), n);
            }
        });
        return r;
    }

    // The part through the scanner, a piece at a time.
    void Varre(const std::string& parte, EventosXml& ev) {
        // Both kinds of failure become an ErroPlanilha that names the part. A scanner failure
        // carries the scanner's own byte position; a handler's ErroFormato carries the start of
        // the last event Posicionado passed on.
        Posicionado posicionado(ev);
        try {
            Le(parte, limites_.parteFluxo,
               [&](OrigemXml& origem) { VarreXml(origem, posicionado, OpcoesPartes()); });
        } catch (const ErroVarreduraXml& e) {
            FalhaParte(parte, QStringLiteral("não é um XML válido (%1, perto do byte %2)")
                                  .arg(QString::fromUtf8(Motivo(e.falha)))
                                  .arg(e.posicao));
        } catch (const ErroFormato& e) {
            FalhaParte(parte, QStringLiteral("não é um XML válido (%1, perto do byte %2)")
                                  .arg(QString::fromUtf8(e.what()))
                                  .arg(posicionado.posicao));
        }
    }

private:
    // The checks run in order: the part exists, its size is declared, the size is within limite,
    // the expansion ratio holds, and the entry opens. Only then is anything inflated. Fecha closes
    // the entry on every exit, throws included. ConfereFim runs after usa returns, so a part that
    // inflates to fewer bytes than declared is still refused.
    template <typename Usa> void Le(const std::string& parte, std::uint64_t limite, const Usa& usa) {
        const zip_int64_t indice = zip_name_locate(zip_, parte.c_str(), ZIP_FL_NOCASE);
        if (indice < 0) FalhaParte(parte, QStringLiteral("não existe"));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip_, static_cast<zip_uint64_t>(indice), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_SIZE))
            FalhaParte(parte, QStringLiteral("não tem tamanho declarado"));
        if (st.size > limite)
            FalhaParte(parte, QStringLiteral("declara %1 bytes descomprimidos, acima do limite de %2")
                                  .arg(Bytes(st.size), Bytes(limite)));
        // Sheets that spreadsheet programs write shrink a few dozen times at most; a part that would
        // grow more than a hundredfold is made to exhaust memory. Small parts are not judged. What it
        // really inflates to is held to what it declares (OrigemParte).
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > kExpansaoJulgadaAPartir &&
            st.size / kExpansaoMaxima > st.comp_size)
            FalhaParte(parte,
                       QStringLiteral("declara %1 bytes descomprimidos a partir de %2: mais de %3 vezes "
                                      "o tamanho comprimido")
                           .arg(Bytes(st.size), Bytes(st.comp_size))
                           .arg(kExpansaoMaxima));
        zip_file_t* f = zip_fopen_index(zip_, static_cast<zip_uint64_t>(indice), 0);
        if (!f)
            FalhaParte(parte,
                       QStringLiteral("não pôde ser aberta (%1)").arg(QString::fromUtf8(zip_strerror(zip_))));
        struct Fecha {
            zip_file_t* f;
            ~Fecha() { zip_fclose(f); }
        } fecha{f};
        if (buf_.size() < kPedaco) buf_.resize(kPedaco);
        // The origin refers to this Pacote and to parte, both of which outlive it in this frame.
        OrigemParte origem(*this, parte, f, st.size);
        usa(origem);
        origem.ConfereFim();
    }

    // A part's bytes as they inflate, checked against the size its entry declares.
    class OrigemParte : public OrigemXml {
    public:
        OrigemParte(const Pacote& pacote, const std::string& parte, zip_file_t* f, std::uint64_t declarado)
            : pacote_(pacote), parte_(parte), f_(f), declarado_(declarado) {}
        std::size_t Le(char* destino, std::size_t maximo) override {
            // Each call reads at most kPedaco, whatever the scanner asks, and returns 0 at the end
            // of the entry. The running total is checked after every read, so at most one piece
            // beyond the declared size is ever inflated.
            const zip_int64_t n = zip_fread(f_, destino, std::min<std::size_t>(maximo, kPedaco));
            if (n < 0)
                pacote_.FalhaParte(
                    parte_,
                    QStringLiteral("está danificada (%1)").arg(QString::fromUtf8(zip_file_strerror(f_))));
            total_ += static_cast<std::uint64_t>(n);
            // More than its entry declares: a forged entry; stop before it costs anything.
            if (total_ > declarado_)
                pacote_.FalhaParte(
                    parte_,
                    QStringLiteral("descomprime mais bytes do que os %1 declarados").arg(Bytes(declarado_)));
            return static_cast<std::size_t>(n);
        }
        // A compressed entry cannot be reread at an offset, so any request for a past stretch
        // fails with ErroLeituraXml.
        void LeTrecho(std::size_t, std::size_t, std::string&) override {
            throw ErroLeituraXml(QStringLiteral("Trecho de uma parte comprimida"));
        }
        void ConfereFim() const {
            if (total_ != declarado_)
                pacote_.FalhaParte(parte_, QStringLiteral("descomprime %1 bytes em vez dos %2 declarados")
                                               .arg(Bytes(total_), Bytes(declarado_)));
        }

    private:
        const Pacote& pacote_;
        const std::string& parte_;
        zip_file_t* f_;
        std::uint64_t declarado_;
        std::uint64_t total_ = 0;
    };

    // Notes where the scan is, for an error a handler finds in what it is handed.
    struct Posicionado : EventosXml {
        explicit Posicionado(EventosXml& ev) : ev_(ev) {}
        void Inicio(std::string_view nome, const std::vector<AtributoXml>& atributos, std::size_t inicio,
                    std::size_t nivel) override {
            posicao = inicio;
            ev_.Inicio(nome, atributos, inicio, nivel);
        }
        void Fim(std::string_view nome, std::size_t fim, std::size_t nivel) override {
            posicao = fim;
            ev_.Fim(nome, fim, nivel);
        }
        void Texto(std::string_view bruto, bool cdata, std::size_t inicio) override {
            posicao = inicio;
            ev_.Texto(bruto, cdata, inicio);
        }
        EventosXml& ev_;
        std::size_t posicao = 0;
    };

    QString caminho_;
    LimitesXlsx limites_;
    zip_t* zip_ = nullptr;
    std::vector<char> buf_;
};

// ---- small parts with pugixml ----------------------------------------------------------------------

bool NomeLocalIgual(const pugi::xml_node& no, const char* nome) {
    return NomeLocalXml(no.name()) == nome;
}

pugi::xml_node FilhoLocal(const pugi::xml_node& no, const char* nome) {
    for (pugi::xml_node f = no.first_child(); f; f = f.next_sibling())
        if (f.type() == pugi::node_element && NomeLocalIgual(f, nome)) return f;
    return pugi::xml_node();
}

pugi::xml_attribute AtributoLocal(const pugi::xml_node& no, const char* nome) {
    for (pugi::xml_attribute a = no.first_attribute(); a; a = a.next_attribute())
        if (NomeLocalXml(a.name()) == nome) return a;
    return pugi::xml_attribute();
}

// A relationship target made a part name: relative to the folder of the part that names it.
std::string ResolveAlvo(const std::string& pastaOrigem, std::string alvo) {
    // A target that starts with '/' is taken from the package root; otherwise it is joined to
    // pastaOrigem. ".." drops the previous segment but never goes above the root, and "." and
    // empty segments vanish. For example, folder "xl/" with "../docProps/app.xml" gives
    // "docProps/app.xml", and "/xl/a.xml" gives "xl/a.xml".
    std::string caminho = alvo.rfind('/', 0) == 0 ? alvo.substr(1) : pastaOrigem + alvo;
    std::vector<std::string> partes;
    std::size_t i = 0;
    while (i <= caminho.size()) {
        std::size_t j = caminho.find('/', i);
        if (j == std::string::npos) j = caminho.size();
        const std::string seg = caminho.substr(i, j - i);
        if (seg == "..") {
            if (!partes.empty()) partes.pop_back();
        } else if (!seg.empty() && seg != ".") {
            partes.push_back(seg);
        }
        i = j + 1;
    }
    std::string r;
    for (const std::string& p : partes)
        r += (r.empty() ? "" : "/") + p;
    return r;
}

// The trailing slash is kept: "xl/workbook.xml" gives "xl/", and a part at the root gives "".
std::string PastaDe(const std::string& parte) {
    const std::size_t p = parte.rfind('/');
    return p == std::string::npos ? std::string() : parte.substr(0, p + 1);
}

bool TipoTermina(const char* tipo, const char* sufixo) {
    const std::string_view t(tipo), s(sufixo);
    return t.size() >= s.size() && t.substr(t.size() - s.size()) == s;
}

struct Relacao {
    std::string tipo, alvo;
};

// ---- shared strings -------------------------------------------------------------------------------

class LeitorTextos : public EventosXml {
public:
    // Collects each <si> item as the concatenation of its <t> texts, leaving out those inside
    // phonetic runs (rPh, counted). It resolves the _xHHHH_ escapes and appends the item at </si>.
    // Each si adds one entry, an empty one included, so positions match the indexes that sheets
    // refer to. CDATA is copied as it is; other text is decoded.
    explicit LeitorTextos(TextosPlanilha& t) : t_(t) {}
    void Inicio(std::string_view nome, const std::vector<AtributoXml>&, std::size_t, std::size_t) override {
        if (nome == "si") {
            atual_.clear();
            emSi_ = true;
        } else if (nome == "rPh") {
            ++fonetica_;
        } else if (nome == "t" && emSi_ && fonetica_ == 0) {
            captura_ = true;
        }
    }
    void Fim(std::string_view nome, std::size_t, std::size_t) override {
        if (nome == "t") {
            captura_ = false;
        } else if (nome == "rPh") {
            if (fonetica_ > 0) --fonetica_;
        } else if (nome == "si" && emSi_) {
            ResolveEscapesX(atual_);
            t_.Acrescenta(atual_);
            emSi_ = false;
        }
    }
    void Texto(std::string_view bruto, bool cdata, std::size_t) override {
        if (!captura_) return;
        if (cdata)
            atual_.append(bruto);
        else
            DecodificaXml(bruto, atual_);
    }

private:
    TextosPlanilha& t_;
    std::string atual_;
    bool emSi_ = false, captura_ = false;
    int fonetica_ = 0;
};

// ---- a sheet ---------------------------------------------------------------------------------------

// Most names of a sheet are one letter long; they are told apart without a comparison call.
bool Nome1(std::string_view nome, char c) {
    return nome.size() == 1 && nome[0] == c;
}

class LeitorFolha : public EventosXml {
public:
    // Ignores everything until <sheetData>, then follows the current row and cell. The state of a
    // cell is reset at each <c>, and Conclui turns the cell into grid text at </c>. Inside a cell
    // only v, f, is, t and rPh are looked at.
    LeitorFolha(GradePlanilha& g, const TextosPlanilha& textos, const std::vector<bool>& estiloData,
                bool sistema1904)
        : g_(g), textos_(textos), estiloData_(estiloData), sistema1904_(sistema1904) {}

    void Inicio(std::string_view nome, const std::vector<AtributoXml>& atr, std::size_t,
                std::size_t) override {
        if (!emDados_) {
            if (nome == "sheetData") emDados_ = true;
            return;
        }
        if (emCelula_) {
            if (Nome1(nome, 'v'))
                capturaV_ = true;
            else if (Nome1(nome, 'f'))
                formula_ = true;
            else if (nome == "is")
                emIs_ = true;
            else if (nome == "rPh")
                ++fonetica_;
            else if (Nome1(nome, 't') && emIs_ && fonetica_ == 0)
                capturaT_ = true;
            return;
        }
        if (nome.size() == 3 && nome == "row") {
            const std::string_view r = Atributo(atr, "r");
            std::uint64_t l = 0;
            // A row without r follows the previous one, so the first such row is 1. Rows out of
            // order are accepted here and sorted later by GradePlanilha::Conclui.
            if (r.empty())
                l = static_cast<std::uint64_t>(linha_) + 1;
            else if (!LeNatural(r, l))
                Falha("número de linha inválido");
            if (l < 1 || l > kMaiorLinha) Falha("número de linha fora da grade");
            linha_ = static_cast<int>(l);
            coluna_ = 0;
        } else if (Nome1(nome, 'c')) {
            emCelula_ = true;
            const std::string_view r = Atributo(atr, "r");
            // A cell without r takes the column after the previous cell of the row. For example,
            // the third such cell of a new row is column 3. A cell before any row is put in row 1.
            if (r.empty()) {
                if (linha_ == 0) linha_ = 1;
                if (++coluna_ > kMaiorColuna) Falha("coluna fora da grade");
                linhaCelula_ = linha_;
            } else if (!LeReferencia(r, coluna_, linhaCelula_)) {
                Falha("referência de célula inválida");
            }
            const std::string_view t = Atributo(atr, "t");
            // Unknown type codes become '?' and are kept as text, like "str".
            tipo_ = t.empty() || t == "n" ? 'n'
                    : t == "s"            ? 's'
                    : t == "inlineStr"    ? 'i'
                    : t == "str"          ? 'f'
                    : t == "b"            ? 'b'
                    : t == "e"            ? 'e'
                    : t == "d"            ? 'd'
                                          : '?';
            std::uint64_t s = 0;
            // A cell is a date cell when its style index s points at a style that LeEstilos marked
            // as a date format. A missing, unreadable or out-of-range s means it is not a date.
            data_ = LeNatural(Atributo(atr, "s"), s) && s < estiloData_.size() && estiloData_[s];
            valor_.clear();
            inline_.clear();
            capturaV_ = capturaT_ = emIs_ = formula_ = false;
            fonetica_ = 0;
        }
    }

    void Fim(std::string_view nome, std::size_t, std::size_t) override {
        if (!emDados_) return;
        if (emCelula_) {
            if (Nome1(nome, 'v'))
                capturaV_ = false;
            else if (Nome1(nome, 't'))
                capturaT_ = false;
            else if (nome == "rPh" && fonetica_ > 0)
                --fonetica_;
            else if (nome == "is")
                emIs_ = false;
            else if (Nome1(nome, 'c')) {
                emCelula_ = false;
                Conclui();
            }
            return;
        }
        if (nome == "sheetData") emDados_ = false;
    }

    void Texto(std::string_view bruto, bool cdata, std::size_t) override {
        // Only the text of v, or of an inline t, is kept. Text with no '&' and no '\r' needs no
        // decoding and is appended directly.
        std::string* d = capturaV_ ? &valor_ : capturaT_ ? &inline_ : nullptr;
        if (!d) return;
        if (cdata || bruto.find_first_of("&\r") == std::string_view::npos)
            d->append(bruto);
        else
            DecodificaXml(bruto, *d);
    }

private:
    void Conclui() {
        const int l = linhaCelula_, c = coluna_;
        // A formula no spreadsheet program has calculated: its value is unknown, not empty. Writers that
        // do not calculate leave out its value or write it empty.
        if (formula_ && tipo_ != 'i' && valor_.empty()) return g_.AcrescentaFormulaSemValor(l, c);
        // Shared strings store only the index, and an empty shared text stores nothing. Inline,
        // "str" and unknown texts get their escapes resolved. Booleans become VERDADEIRO or FALSO,
        // and any other boolean value is dropped. Error codes are kept, marked as errors. ISO
        // dates become the date text, or the raw value when they do not convert. Plain numbers
        // leave the switch.
        switch (tipo_) {
        case 's': {
            if (valor_.empty()) return;
            std::uint64_t i = 0;
            if (!LeNatural(valor_, i) || i >= textos_.Quantidade())
                Falha("referência a texto compartilhado inexistente");
            if (!textos_.Texto(i).empty()) g_.AcrescentaCompartilhado(l, c, i);
            return;
        }
        case 'i':
            ResolveEscapesX(inline_);
            if (!inline_.empty()) g_.Acrescenta(l, c, inline_);
            return;
        case 'f':
        case '?':
            ResolveEscapesX(valor_);
            if (!valor_.empty()) g_.Acrescenta(l, c, valor_);
            return;
        case 'b':
            if (valor_ == "1" || valor_ == "true")
                g_.Acrescenta(l, c, "VERDADEIRO");
            else if (valor_ == "0" || valor_ == "false")
                g_.Acrescenta(l, c, "FALSO");
            return;
        case 'e':
            if (!valor_.empty()) g_.AcrescentaErro(l, c, valor_);
            return;
        case 'd': {
            double v = 0;
            texto_.clear();
            if (LeDataIso(valor_, v) && AcrescentaData(v, texto_))
                g_.Acrescenta(l, c, texto_);
            else if (!valor_.empty())
                g_.Acrescenta(l, c, valor_);
            return;
        }
        default:
            break;
        }
        // For a number, a non-date cell first tries AnexaFloatGeralDeTexto on the text as written.
        // Failing that, the value is parsed and shown as a date when the style is a date and the
        // serial converts, and otherwise in general number format. A value that does not parse is
        // kept as written.
        if (valor_.empty()) return;
        texto_.clear();
        if (!data_ && AnexaFloatGeralDeTexto(valor_, texto_)) {
            g_.Acrescenta(l, c, texto_);
            return;
        }
        double v = 0;
        if (!LeDouble(valor_, v)) {
            g_.Acrescenta(l, c, valor_); // not a number after all: kept as written
            return;
        }
        texto_.clear();
        if (!data_ || !AcrescentaData(SerialParaDias(v, sistema1904_), texto_)) {
            texto_.clear();
            AnexaFloatGeral(v, texto_);
        }
        g_.Acrescenta(l, c, texto_);
    }

    // linha_ is the row set by the last <row>, while linhaCelula_ is the row of the cell being
    // read, which a cell reference may set differently. coluna_ is the column of the last cell.
    GradePlanilha& g_;
    const TextosPlanilha& textos_;
    const std::vector<bool>& estiloData_;
    bool sistema1904_;
    bool emDados_ = false, emCelula_ = false, emIs_ = false, capturaV_ = false, capturaT_ = false;
    bool formula_ = false;
    bool data_ = false;
    int fonetica_ = 0;
    int linha_ = 0, coluna_ = 0, linhaCelula_ = 0;
    char tipo_ = 'n';
    std::string valor_, inline_, texto_;
};

} // namespace

// ---- TextosPlanilha, GradePlanilha -----------------------------------------------------------------

void TextosPlanilha::Acrescenta(std::string_view texto) {
    // All texts share one buffer. Each entry keeps its start offset and a length capped at
    // UINT32_MAX, so an entry is found by its position without any search.
    inicios_.push_back(textos_.size());
    tamanhos_.push_back(static_cast<std::uint32_t>(std::min<std::size_t>(texto.size(), UINT32_MAX)));
    textos_.append(texto);
}

GradePlanilha::GradePlanilha(std::shared_ptr<const TextosPlanilha> compartilhados)
    : compartilhados_(std::move(compartilhados)) {}

// The reservation is a hint only: if it fails, the grid grows as cells arrive.
void GradePlanilha::Reserva(std::size_t celulas, std::size_t bytesTexto) {
    try {
        celulas_.reserve(celulas);
        textos_.reserve(bytesTexto);
    } catch (const std::bad_alloc&) {
        // Without the room the grid grows as it goes.
    }
}

// emOrdem_ is cleared as soon as a cell does not come strictly after the previous one in
// row-then-column order, a repeated cell included; Conclui then sorts. The highest row and column
// seen bound every lookup in Acha.
void GradePlanilha::Anota(int linha, int coluna, std::uint32_t inicio, std::uint32_t tamanho) {
    if (!celulas_.empty()) {
        const Celula& u = celulas_.back();
        if (static_cast<std::uint32_t>(linha) < u.linha ||
            (static_cast<std::uint32_t>(linha) == u.linha && static_cast<std::uint32_t>(coluna) <= u.coluna))
            emOrdem_ = false;
    }
    celulas_.push_back(
        {static_cast<std::uint32_t>(linha), static_cast<std::uint32_t>(coluna), inicio, tamanho});
    ultimaLinha_ = std::max(ultimaLinha_, linha);
    ultimaColuna_ = std::max(ultimaColuna_, coluna);
}

void GradePlanilha::Acrescenta(int linha, int coluna, std::string_view texto) {
    // tamanho holds the length in the bits of kMascaraTamanho and the kind of cell in the others.
    // So a text longer than the mask, or a buffer past 32-bit offsets, cannot be recorded and
    // fails the sheet.
    if (texto.size() > kMascaraTamanho || textos_.size() + texto.size() > UINT32_MAX)
        throw ErroPlanilha(QStringLiteral("Textos de células grandes demais para uma planilha."));
    const auto inicio = static_cast<std::uint32_t>(textos_.size());
    textos_.append(texto);
    Anota(linha, coluna, inicio, static_cast<std::uint32_t>(texto.size()) | Propria);
}

void GradePlanilha::AcrescentaCompartilhado(int linha, int coluna, std::size_t indice) {
    // For a shared cell, inicio is the index into the shared strings and the length bits are zero;
    // Utf8 takes the text from compartilhados_.
    Anota(linha, coluna, static_cast<std::uint32_t>(indice), Compartilhada);
}

void GradePlanilha::AcrescentaFormulaSemValor(int linha, int coluna) {
    // Formulas without a value are kept in a list of their own and never enter the grid, so Utf8
    // finds nothing at their position.
    formulasSemValor_.emplace_back(linha, coluna);
}

void GradePlanilha::AcrescentaErro(int linha, int coluna, std::string_view codigo) {
    const auto inicio = static_cast<std::uint32_t>(textos_.size());
    // Error codes are cut to 64 bytes before they are stored.
    const std::string_view c = codigo.substr(0, 64);
    textos_.append(c);
    Anota(linha, coluna, inicio, static_cast<std::uint32_t>(c.size()) | ErroCelula);
    ++erros_;
}

void GradePlanilha::Conclui() {
    if (!emOrdem_) {
        // stable_sort keeps the document order among equal positions, so the loop that follows
        // keeps the last value written. erros_ is recounted afterwards, since dropped duplicates
        // may have been error cells.
        std::stable_sort(celulas_.begin(), celulas_.end(), [](const Celula& a, const Celula& b) {
            return a.linha != b.linha ? a.linha < b.linha : a.coluna < b.coluna;
        });
        // A cell given twice keeps its last value.
        std::vector<Celula> unicas;
        unicas.reserve(celulas_.size());
        for (const Celula& c : celulas_) {
            if (!unicas.empty() && unicas.back().linha == c.linha && unicas.back().coluna == c.coluna)
                unicas.back() = c;
            else
                unicas.push_back(c);
        }
        celulas_.swap(unicas);
        emOrdem_ = true;
        erros_ = static_cast<int>(std::count_if(celulas_.begin(), celulas_.end(), [](const Celula& c) {
            return (c.tamanho & ~kMascaraTamanho) == ErroCelula;
        }));
    }
    // Room far beyond what came in (a sheet of formats more than values) is given back; a copy of so
    // little costs little, and untouched room holds no memory anyway.
    if (celulas_.size() < celulas_.capacity() / 16) celulas_.shrink_to_fit();
    if (textos_.size() < textos_.capacity() / 16) textos_.shrink_to_fit();
    // inicioLinha_[l] is the index of the first cell in row l or later, for l = 0 to ultimaLinha_
    // + 1. Row l's cells are therefore [inicioLinha_[l], inicioLinha_[l + 1]). For example, cells
    // in rows 1, 1 and 3 give {0, 0, 2, 2, 3}.
    inicioLinha_.assign(static_cast<std::size_t>(ultimaLinha_) + 2, 0);
    std::size_t k = 0;
    for (int l = 0; l <= ultimaLinha_ + 1; ++l) {
        while (k < celulas_.size() && celulas_[k].linha < static_cast<std::uint32_t>(l))
            ++k;
        inicioLinha_[static_cast<std::size_t>(l)] = static_cast<std::uint32_t>(k);
    }
}

const GradePlanilha::Celula* GradePlanilha::Acha(int linha, int coluna) const {
    // Conclui must run first: before it, inicioLinha_ is empty and every lookup answers null.
    if (linha < 1 || linha > ultimaLinha_ || coluna < 1 || coluna > ultimaColuna_ || inicioLinha_.empty())
        return nullptr;
    const Celula* ini = celulas_.data() + inicioLinha_[static_cast<std::size_t>(linha)];
    const Celula* fim = celulas_.data() + inicioLinha_[static_cast<std::size_t>(linha) + 1];
    const auto col = static_cast<std::uint32_t>(coluna);
    // Rows are short: a walk beats a search.
    for (const Celula* c = ini; c != fim; ++c) {
        if (c->coluna == col) return c;
        if (c->coluna > col) break;
    }
    return nullptr;
}

std::string_view GradePlanilha::Utf8(int linha, int coluna) const {
    const Celula* c = Acha(linha, coluna);
    if (!c) return {};
    // A shared cell's text lives in the shared-strings table; any other cell's text is its slice
    // of textos_, masked to its length.
    if ((c->tamanho & ~kMascaraTamanho) == Compartilhada) return compartilhados_->Texto(c->inicio);
    return std::string_view(textos_).substr(c->inicio, c->tamanho & kMascaraTamanho);
}

bool GradePlanilha::Erro(int linha, int coluna) const {
    const Celula* c = Acha(linha, coluna);
    return c && (c->tamanho & ~kMascaraTamanho) == ErroCelula;
}

// Counts capacities, not sizes, since reserved room is memory held by the grid.
std::size_t GradePlanilha::MemoriaUsada() const {
    return celulas_.capacity() * sizeof(Celula) + textos_.capacity() +
           inicioLinha_.capacity() * sizeof(std::uint32_t);
}

// ---- LeitorXlsx ------------------------------------------------------------------------------------

struct LeitorXlsx::Dados {
    // pacote is built first, so a workbook that cannot be opened throws before anything else is
    // set up.
    Dados(const QString& caminho, const LimitesXlsx& l) : pacote(caminho, l), limites(l) {}
    Pacote pacote;
    LimitesXlsx limites;
    struct Folha {
        QString nome;
        std::string parte;
    };
    std::vector<Folha> folhas;
    std::string parteTextos;
    std::vector<bool> estiloData;
    bool sistema1904 = false;
    std::shared_ptr<TextosPlanilha> textos;

    // The bytes are parsed in place, so they must outlive the returned document. An empty string,
    // as from a missing optional part, gives an empty document in which every lookup finds
    // nothing.
    pugi::xml_document Analisa(const std::string& parte, std::string& bytes) {
        pugi::xml_document doc;
        if (bytes.empty()) return doc;
        const pugi::xml_parse_result r =
            doc.load_buffer_inplace(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
        if (!r)
            pacote.FalhaParte(parte, QStringLiteral("não é um XML válido (%1, perto do byte %2)")
                                         .arg(QString::fromUtf8(r.description()))
                                         .arg(r.offset));
        return doc;
    }

    std::map<std::string, Relacao> Relacoes(const std::string& parte) {
        // The relationships of "xl/workbook.xml" are in "xl/_rels/workbook.xml.rels", and those of
        // the package itself ("") in "_rels/.rels". External targets are skipped, and a repeated
        // Id keeps the last entry.
        const std::string nome = PastaDe(parte) + "_rels/" + parte.substr(PastaDe(parte).size()) + ".rels";
        std::string bytes = pacote.LeInteira(nome, false);
        const pugi::xml_document doc = Analisa(nome, bytes);
        std::map<std::string, Relacao> r;
        for (pugi::xml_node n = doc.document_element().first_child(); n; n = n.next_sibling()) {
            if (!NomeLocalIgual(n, "Relationship")) continue;
            if (std::string_view(n.attribute("TargetMode").value()) == "External") continue;
            r[n.attribute("Id").value()] = {n.attribute("Type").value(),
                                            ResolveAlvo(PastaDe(parte), n.attribute("Target").value())};
        }
        return r;
    }

    void Abre() {
        // Falls back to "xl/workbook.xml" when the package relationships name no officeDocument.
        // If several do, the last in Id order wins, since the map is ordered by Id.
        std::string parteLivro = "xl/workbook.xml";
        for (const auto& [id, rel] : Relacoes(""))
            if (TipoTermina(rel.tipo.c_str(), "/officeDocument")) parteLivro = rel.alvo;
        const std::map<std::string, Relacao> rels = Relacoes(parteLivro);

        std::string bytes = pacote.LeInteira(parteLivro, true);
        const pugi::xml_document livro = Analisa(parteLivro, bytes);
        const pugi::xml_node raiz = livro.document_element();
        const std::string_view d1904 = AtributoLocal(FilhoLocal(raiz, "workbookPr"), "date1904").value();
        // Only "1" or "true" selects the 1904 date system; a missing workbookPr or attribute
        // leaves the 1900 system.
        sistema1904 = d1904 == "1" || d1904 == "true";
        for (pugi::xml_node f = FilhoLocal(raiz, "sheets").first_child(); f; f = f.next_sibling()) {
            if (!NomeLocalIgual(f, "sheet")) continue;
            // The relationship id is found by local name, whatever its namespace prefix, and a
            // sheet without a matching relationship is skipped.
            const auto it = rels.find(AtributoLocal(f, "id").value());
            // Chart and macro sheets are not worksheets: the spreadsheet does not count them either.
            if (it == rels.end() || !TipoTermina(it->second.tipo.c_str(), "/worksheet")) continue;
            folhas.push_back({QString::fromUtf8(f.attribute("name").value()), it->second.alvo});
        }

        std::string parteEstilos;
        // When more than one relationship has the same type, the last in Id order is used.
        for (const auto& [id, rel] : rels) {
            if (TipoTermina(rel.tipo.c_str(), "/sharedStrings")) parteTextos = rel.alvo;
            if (TipoTermina(rel.tipo.c_str(), "/styles")) parteEstilos = rel.alvo;
        }
        if (!parteEstilos.empty()) LeEstilos(parteEstilos);
    }

    void LeEstilos(const std::string& parte) {
        std::string bytes = pacote.LeInteira(parte, false);
        const pugi::xml_document doc = Analisa(parte, bytes);
        const pugi::xml_node raiz = doc.document_element();
        std::map<std::uint64_t, bool> proprios;
        // Each custom numFmt id maps to FormatoEhData of its code. Each xf of cellXfs adds one
        // flag in order, so estiloData[s] is the flag of style index s. Ids that are not defined
        // here fall back to the built-in list.
        for (pugi::xml_node n = FilhoLocal(raiz, "numFmts").first_child(); n; n = n.next_sibling())
            if (NomeLocalIgual(n, "numFmt"))
                proprios[n.attribute("numFmtId").as_ullong()] =
                    FormatoEhData(n.attribute("formatCode").value());
        for (pugi::xml_node x = FilhoLocal(raiz, "cellXfs").first_child(); x; x = x.next_sibling()) {
            if (!NomeLocalIgual(x, "xf")) continue;
            const std::uint64_t id = x.attribute("numFmtId").as_ullong();
            const auto it = proprios.find(id);
            estiloData.push_back(it != proprios.end() ? it->second : IdFormatoDataEmbutido(id));
        }
    }

    const TextosPlanilha& Textos() {
        // The shared strings are read once, on first use. A missing part gives an empty table, and
        // any shared reference in a sheet then fails in Conclui.
        if (!textos) {
            auto t = std::make_shared<TextosPlanilha>();
            if (!parteTextos.empty() && pacote.Existe(parteTextos)) {
                LeitorTextos leitor(*t);
                pacote.Varre(parteTextos, leitor);
            }
            textos = std::move(t);
        }
        return *textos;
    }
};

LeitorXlsx::LeitorXlsx(const QString& caminho, LimitesXlsx limites)
    : d_(std::make_unique<Dados>(caminho, limites)) {
    // The package and workbook are opened in the constructor, so a broken workbook throws
    // ErroPlanilha from construction.
    d_->Abre();
}

LeitorXlsx::~LeitorXlsx() = default;

int LeitorXlsx::QuantidadeFolhas() const {
    return static_cast<int>(d_->folhas.size());
}

QString LeitorXlsx::NomeFolha(int posicao) const {
    if (posicao < 1 || posicao > QuantidadeFolhas()) return QString();
    return d_->folhas[static_cast<std::size_t>(posicao - 1)].nome;
}

bool LeitorXlsx::Sistema1904() const {
    return d_->sistema1904;
}

GradePlanilha LeitorXlsx::LeFolha(int posicao) {
    if (posicao < 1 || posicao > QuantidadeFolhas())
        throw ErroPlanilha(
            d_->pacote.Mensagem(QStringLiteral("a pasta de trabalho não tem a planilha %1 (tem %2)")
                                    .arg(posicao)
                                    .arg(QuantidadeFolhas())));
    // The shared strings are read before the sheet. The grid holds the same shared_ptr, so its
    // texts stay valid after this reader is gone.
    const TextosPlanilha& textos = d_->Textos();
    GradePlanilha g(d_->textos);
    const std::string& parte = d_->folhas[static_cast<std::size_t>(posicao - 1)].parte;
    // No cell with a value takes fewer than 14 bytes of the sheet ("<c><v>1</v></c>"), and no cell's text
    // is longer than its markup. A part beyond the cap is refused before any of this is used.
    const std::uint64_t tamanho = std::min(d_->pacote.TamanhoDeclarado(parte), d_->limites.parteFluxo);
    g.Reserva(static_cast<std::size_t>(tamanho / 14), static_cast<std::size_t>(tamanho));
    LeitorFolha leitor(g, textos, d_->estiloData, d_->sistema1904);
    d_->pacote.Varre(parte, leitor);
    g.Conclui();
    return g;
}

// ---- free functions --------------------------------------------------------------------------------

std::string TextoNumeroPlanilha(double valor) {
    std::string r;
    AnexaFloatGeral(valor, r);
    return r;
}

std::string TextoDataPlanilha(double serial, bool sistema1904) {
    std::string r;
    // An empty string means the serial is not a date either system can show.
    if (!std::isfinite(serial) || serial < 0 || !AcrescentaData(SerialParaDias(serial, sistema1904), r))
        r.clear();
    return r;
}

// Quoted literals are skipped, and so is the character after '\\', '_' or '*'. A bracketed part
// counts only when it is made of one of h, m or s repeated, and "General" is skipped as a word.
// Any other d, m, y, h or s, in either case, makes a date. For example, "0.00" and "[Red]0" give
// false, while "dd/mm/yyyy" and "[h]:mm" give true.
bool FormatoEhData(std::string_view codigo) {
    // The first subpattern (up to ";") is the one of positive numbers, and of dates.
    std::size_t i = 0;
    while (i < codigo.size()) {
        const char c = codigo[i];
        if (c == ';') break;
        if (c == '"') {
            const std::size_t fim = codigo.find('"', i + 1);
            if (fim == std::string_view::npos) break;
            i = fim + 1;
            continue;
        }
        if (c == '\\' || c == '_' || c == '*') {
            i += 2;
            continue;
        }
        if (c == '[') {
            const std::size_t fim = codigo.find(']', i + 1);
            if (fim == std::string_view::npos) break;
            // Elapsed time ([h], [mm], [ss]) is a time; colours, conditions and locales are not.
            const std::string_view dentro = codigo.substr(i + 1, fim - i - 1);
            if (!dentro.empty() && std::all_of(dentro.begin(), dentro.end(), [&](char x) {
                    const char l = static_cast<char>(x | 0x20);
                    return l == (dentro[0] | 0x20) && (l == 'h' || l == 'm' || l == 's');
                }))
                return true;
            i = fim + 1;
            continue;
        }
        // Needs at least seven characters left, so a trailing "g" or "G" alone is passed over like
        // any other letter.
        if ((c | 0x20) == 'g' && codigo.size() - i >= 7) {
            std::string palavra(codigo.substr(i, 7));
            for (char& x : palavra)
                x = static_cast<char>(x | 0x20);
            if (palavra == "general") {
                i += 7;
                continue;
            }
        }
        switch (c | 0x20) {
        case 'd':
        case 'm':
        case 'y':
        case 'h':
        case 's':
            return true;
        default:
            break;
        }
        ++i;
    }
    return false;
}

} // namespace brenvo
