#include "import/leitor_txt.h"

#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/valida_campo.h"
#include "validation/validadores.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo {

namespace {

const QString kTracos182 = QString(182, QLatin1Char('-'));

// Far beyond what anyone reads, and what a month with one mistake in every record gives; a file of
// nothing but bad lines would otherwise grow the report and the memory without end.
constexpr qsizetype kMaximoOcorrencias = 100000;

// ---- small readings on bytes -------------------------------------------------------------------------

bool Digito(char c) {
    return c >= '0' && c <= '9';
}

bool SoAscii(std::string_view v) {
    unsigned char o = 0; // no early exit: the loop then goes many bytes at a time
    for (char c : v)
        o |= static_cast<unsigned char>(c);
    return o < 0x80;
}

// Bytes as text, after the file's encoding (Windows-1252, or UTF-8 when `utf8`).
void BytesParaTexto(std::string_view b, bool utf8, QString& destino) {
    if (utf8 && !SoAscii(b)) {
        destino = QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size()));
        return;
    }
    destino.resize(static_cast<qsizetype>(b.size()));
    QChar* d = destino.data();
    for (std::size_t i = 0; i < b.size(); ++i) {
        const auto c = static_cast<unsigned char>(b[i]);
        d[i] = QChar(c < 0x80 ? char16_t(c) : DeByteWindows1252(c));
    }
}

QString BytesParaTexto(std::string_view b, bool utf8) {
    QString r;
    BytesParaTexto(b, utf8, r);
    return r;
}

// ---- the file's text ---------------------------------------------------------------------------------

// A source file held whole. Windows-1252 and UTF-8 bytes are kept as they are; UTF-16 is turned into
// UTF-8, so that the reader deals with two byte encodings only.
struct Conteudo {
    QByteArray bytes;
    qsizetype inicio = 0; // past the byte-order mark
    bool utf8 = false;
    qint64 tamanhoArquivo = 0;

    std::string_view Texto() const {
        return std::string_view(bytes.constData() + inicio, static_cast<std::size_t>(bytes.size() - inicio));
    }
};

// Throws std::runtime_error when the file cannot be opened or read.
Conteudo LeConteudo(const QString& caminho) {
    QFile arquivo(caminho);
    const auto falha = [&] {
        throw std::runtime_error(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                                     .arg(caminho, arquivo.errorString())
                                     .toStdString());
    };
    if (!arquivo.open(QIODevice::ReadOnly)) falha();
    Conteudo c;
    c.tamanhoArquivo = arquivo.size();
    c.bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError) falha();
    const QByteArrayView b(c.bytes);
    if (b.startsWith("\xEF\xBB\xBF")) {
        c.utf8 = true;
        c.inicio = 3;
    } else if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        QStringDecoder decodificador(b.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                              : QStringDecoder::Utf16BE);
        const QString texto = decodificador.decode(b.sliced(2));
        c.bytes = texto.toUtf8();
        c.utf8 = true;
    }
    return c;
}

std::string_view SemCR(std::string_view l) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    return l;
}

// The lines of a text in order: CR LF or LF ends a line, and a last line without its end counts.
class Linhas {
public:
    explicit Linhas(std::string_view texto) : resto_(texto) {}

    bool Proxima(std::string_view& linha) {
        if (resto_.empty()) return false;
        const void* nl = std::memchr(resto_.data(), '\n', resto_.size());
        const std::size_t fim =
            nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - resto_.data()) : resto_.size();
        linha = SemCR(resto_.substr(0, fim));
        resto_.remove_prefix(nl ? fim + 1 : fim);
        return true;
    }

private:
    std::string_view resto_;
};

// ---- repeated lines -----------------------------------------------------------------------------------

// A line as lines are compared: every character outside ASCII counts as "?", as the digest of a short
// text reads it. An ASCII line is itself; any other is written into `copia`.
std::string_view LinhaComparada(std::string_view linha, bool utf8, std::string& copia) {
    if (SoAscii(linha)) return linha;
    copia.clear();
    for (char c : linha) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            copia += c;
        else if (!utf8 || (b & 0xC0) != 0x80) // one "?" per character, not per byte
            copia += '?';
    }
    return copia;
}

// The lines read so far, to tell a repeated one: a hash set with open addressing over one flat array.
// A slot holds where its line starts in the text (held whole in memory) and the top bits of the hash of
// the line as compared, eight bytes in all, so that the set of a big month stays small; lines whose
// bits match are compared themselves.
class LinhasVistas {
public:
    // `linhas`: how many lines will come (the first pass counted them); the set never grows.
    LinhasVistas(std::string_view texto, bool utf8, std::size_t linhas) : texto_(texto), utf8_(utf8) {
        if (texto.size() >= kLimite) throw std::runtime_error("Arquivo grande demais para a leitura");
        std::size_t capacidade = 1024;
        while (capacidade * 3 < linhas * 4)
            capacidade *= 2;
        slots_.assign(capacidade, kLivre);
    }

    // The hash of `linha` as compared, for its Insere; the slot where it goes is brought towards the
    // cache meanwhile: the set is far larger than the cache, and reading one line takes long enough to
    // fetch the next one's slot.
    std::uint64_t Antecipa(std::string_view linha) {
        const std::uint64_t hash = Hash(LinhaComparada(linha, utf8_, copia_));
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
        return hash;
    }

    // False when an earlier line reads the same. `linha` lies in the text; `hash` is Antecipa's.
    bool Insere(std::string_view linha, std::uint64_t hash) {
        const std::uint64_t marca = hash & ~(kLimite - 1);
        const std::size_t mascara = slots_.size() - 1;
        for (std::size_t i = hash & mascara;; i = (i + 1) & mascara) {
            std::uint64_t& s = slots_[i];
            if (s == kLivre) {
                s = marca | static_cast<std::uint64_t>(linha.data() - texto_.data());
                return true;
            }
            if ((s & ~(kLimite - 1)) == marca &&
                Comparada(s, copiaAnterior_) == LinhaComparada(linha, utf8_, copia_))
                return false;
        }
    }

private:
    // The low 40 bits of a slot say where its line starts; the others are the top bits of its hash.
    static constexpr std::uint64_t kLimite = std::uint64_t(1) << 40;
    static constexpr std::uint64_t kLivre = ~std::uint64_t(0);

    static std::uint64_t Hash(std::string_view t) { return std::hash<std::string_view>{}(t); }

    // The line a slot stands for, as compared.
    std::string_view Comparada(std::uint64_t slot, std::string& copia) const {
        std::string_view linha = texto_.substr(slot & (kLimite - 1));
        Linhas(linha).Proxima(linha);
        return LinhaComparada(linha, utf8_, copia);
    }

    std::string_view texto_;
    bool utf8_ = false;
    std::vector<std::uint64_t> slots_;
    std::string copia_, copiaAnterior_;
};

// ---- declared columns ----------------------------------------------------------------------------------

bool ChaveValida(const QString& chave) {
    try {
        return TestaChaveNFe(chave);
    } catch (const ErroConversao&) {
        return false; // a blank among the digits: as wrong as any other key
    }
}

enum class Papel { Outro, Ie, Chave };

// One declared column of a block, resolved once per declaration line.
struct Coluna {
    QString nome; // upper-cased, as the messages show it
    int campo = -1;
    TipoCampo tipo = TipoCampo::Texto;
    bool numerico = false;
    Papel papel = Papel::Outro;
};

enum IndiceBloco { bDeclarante, bDados, bNotas, bProdutores, kBlocos };

// What the last declaration line of a block made of its columns.
struct Colunas {
    QString texto;             // the column list ("" before any declaration)
    bool temSeparador = false; // texto holds a "|"
    std::vector<Coluna> lista;
};

// The columns a declaration line declares, resolved against its table's fields (which it only reads).
void ResolveColunas(Colunas& r, const Tabela& t, std::string_view linha, bool utf8) {
    r.texto = BytesParaTexto(linha.substr(4), utf8);
    r.temSeparador = r.texto.contains(QLatin1Char('|'));
    r.lista.clear();
    // A name counts only when a "|" follows it.
    qsizetype inicio = 0;
    for (;;) {
        const qsizetype barra = r.texto.indexOf(QLatin1Char('|'), inicio);
        if (barra < 0) break;
        Coluna c;
        c.nome = r.texto.mid(inicio, barra - inicio).toUpper();
        c.campo = t.ProcuraCampo(c.nome);
        if (c.campo >= 0) {
            const Campo& campo = t.CampoDef(c.campo);
            c.tipo = campo.Tipo();
            c.numerico = campo.Numerico();
        }
        if (c.nome == QLatin1String("CD_PRODUTOR_IE"))
            c.papel = Papel::Ie;
        else if (c.nome == QLatin1String("CD_CHAVE"))
            c.papel = Papel::Chave;
        r.lista.push_back(std::move(c));
        inicio = barra + 1;
    }
}

// The record type of a line that starts with three digits and "|" (-1 for any other start).
int TipoDaLinha(std::string_view l) {
    if (l.size() < 4 || !Digito(l[0]) || !Digito(l[1]) || !Digito(l[2]) || l[3] != '|') return -1;
    return (l[0] - '0') * 100 + (l[1] - '0') * 10 + (l[2] - '0');
}

// The next value of a record line as written: up to the "|" that closes it (escaped ones skipped), or the
// rest; values missing at the end are empty.
std::string_view ProximoValor(std::string_view& resto) {
    const std::size_t fim = FimValorBarraVertical(resto);
    const std::string_view v = resto.substr(0, fim);
    resto.remove_prefix(fim < resto.size() ? fim + 1 : fim);
    return v;
}

// ---- the reader ----------------------------------------------------------------------------------------

struct Bloco {
    Tabela* tabela = nullptr;
    QStringList visiveis;          // the visible fields of the table
    QStringList visiveisSeparador; // the same, each followed by "|"
    Colunas colunas;
    int declaracoes = 0;
};

class LeitorTxt {
public:
    explicit LeitorTxt(Sistema& s)
        : s_(s), produtores_(s.dados->cdsProdutores), dados_(s.dados->cdsDados),
          notas_(s.dados->cdsNotasFiscais) {}

    bool Importa(const QString& caminho);

private:
    void Prepara();
    bool Passo1();
    void Passo2();
    // Segue: on to the next line; FimDoPasso: the pass ends here (Escape, a wrong 111 line);
    // Cancelada: a problem met before a declaration line, the reading ends without its last steps.
    enum class Desfecho { Segue, FimDoPasso, Cancelada };
    // `n`: the line's number; `repetida`: an earlier line reads the same.
    Desfecho LeLinha(std::string_view linha, qint64 n, bool repetida);
    void Estrutura();
    void Finaliza();
    void LeRegistro(IndiceBloco ib, std::string_view linha, qint64 n);
    void LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor);
    bool ConfereDeclarante(std::string_view linha);

    // Bytes as text, after the file's encoding.
    QString Texto(std::string_view b) const { return BytesParaTexto(b, conteudo_.utf8); }
    void Texto(std::string_view b, QString& destino) const { BytesParaTexto(b, conteudo_.utf8, destino); }
    // The first four characters of a line (sixteen bytes hold them in any encoding).
    QString Inicio(std::string_view linha) const { return Texto(linha.substr(0, 16)).left(4); }
    static int BlocoDeclaracao(std::string_view linha);
    // The start of the problem lines of a value: "Linha " + NUM + " Tipo " + type + " - campo " + name.
    QString Cabecalho(const Coluna& c) const;
    QString Num(qint64 n) const { return PadRight(QString::number(n), 8, QLatin1Char(' ')); }

    Sistema& s_;
    Tabela& produtores_;
    Tabela& dados_;
    Tabela& notas_;
    Conteudo conteudo_;
    Bloco blocos_[kBlocos];
    std::size_t linhasPasso1_ = 0;
    qint64 tamanho_ = 0, progresso_ = 0;
    qsizetype ColunasNaoIdentificadas_ = 0;
    std::size_t registros_[kBlocos] = {}; // data lines per table, as pass 1 counted them
    int linhas111_ = 0;
    TabelasEmLeitura tabelas_{s_};
    QString cnpjDeclarante_, ieDeclarante_;

    // The line being read.
    std::string_view LinhaTxtLida_;
    qint64 PosLinhaLida_ = 0;
    qsizetype errosAntesDaLinha_ = 0;

    // Consecutive lines of one producer repeat his IE: the last one checked, and the IEs of receipts
    // already in slIeDados.
    std::string ultimaIe_;
    bool ultimaIeValida_ = false;
    bool ultimaIeEmDados_ = false; // already looked up in iesDados_
    QString ultimaIeTexto_;
    QSet<QString> iesDados_;
    QString valor_;        // reused for the text values
    std::string desfeito_; // a value with its escapes undone
};

int LeitorTxt::BlocoDeclaracao(std::string_view l) {
    if (l.size() < 3 || l[1] != '0' || l[2] != '0') return -1;
    switch (l[0]) {
    case '1':
        return bDeclarante;
    case '2':
        return bDados;
    case '3':
        return bNotas;
    case '4':
        return bProdutores;
    default:
        return -1;
    }
}

QString LeitorTxt::Cabecalho(const Coluna& c) const {
    return QStringLiteral("Linha ") + Num(PosLinhaLida_) + QStringLiteral(" Tipo ") + Inicio(LinhaTxtLida_) +
           QStringLiteral(" - campo ") + c.nome;
}

void LeitorTxt::Prepara() {
    s_.ConsiderarProcedimentoDados = false;
    s_.ConsiderarProcedimentoProdutores = false;
    s_.ConsiderarProcedimentoNotas = false;
    s_.slErros.clear();
    s_.slIeDados.clear();
    s_.ProcessandoFontes = true;
    s_.Cancelado = false;

    Tabela* tabelas[kBlocos] = {&s_.dados->cdsDeclarantes, &dados_, &notas_, &produtores_};
    for (int i = 0; i < kBlocos; ++i) {
        Bloco& b = blocos_[i];
        b.tabela = tabelas[i];
        for (int k = 0; k < b.tabela->QuantidadeCampos(); ++k) {
            const Campo& c = b.tabela->CampoDef(k);
            if (!c.visivel) continue;
            b.visiveis << c.Nome();
            b.visiveisSeparador << c.Nome() + QLatin1Char('|');
        }
    }
    const Tabela& decl = s_.dados->cdsDeclarantes;
    if (decl.QuantidadeRegistros() > 0) {
        cnpjDeclarante_ = decl.Texto(QStringLiteral("CD_CNPJ"));
        ieDeclarante_ = decl.Texto(QStringLiteral("CD_IE"));
    }
}

bool LeitorTxt::Passo1() {
    std::size_t linhas = 0;
    Linhas texto(conteudo_.Texto());
    for (std::string_view l; texto.Proxima(l);) {
        if ((++linhas & 0x3F) == 0) s_.ui.ProcessaEventosSeDevido();
        // 211, 311 and 411 lines counted, so that the tables take their room at once.
        if (l.size() >= 4 && l[1] == '1' && l[2] == '1' && l[3] == '|' && l[0] >= '2' && l[0] <= '4')
            ++registros_[l[0] - '1'];
        const int ib = BlocoDeclaracao(l);
        if (ib < 0) continue;
        const Bloco& b = blocos_[ib];
        const QString linha = Texto(l);
        for (qsizetype k = 0; k < b.visiveis.size(); ++k)
            if (!linha.contains(b.visiveisSeparador[k]))
                s_.slErros << QStringLiteral("Campo ") + PadLeft(b.visiveis[k], 25, QLatin1Char('.')) +
                                  QStringLiteral(" não localizado na linha de declaração de colunas tipo (") +
                                  CortaValorEcoado(linha) + QStringLiteral(") ou não grafado corretamente.");
    }
    ColunasNaoIdentificadas_ = s_.slErros.size();
    if (ColunasNaoIdentificadas_ != 0) return false;
    linhasPasso1_ = linhas;
    return true;
}

bool LeitorTxt::ConfereDeclarante(std::string_view l) {
    const QString linha = Texto(l);
    // An empty registration is in no line.
    bool ok = true;
    if (cnpjDeclarante_.isEmpty() || !linha.contains(cnpjDeclarante_)) {
        s_.slErros << QStringLiteral("CNPJ do declarante não contido na linha tipo ") + QStringLiteral("111");
        ok = false;
    }
    if (ieDeclarante_.isEmpty() || !linha.contains(ieDeclarante_)) {
        s_.slErros << QStringLiteral("Inscrição do declarante não contida na linha tipo ") +
                          QStringLiteral("111");
        ok = false;
    }
    return ok;
}

void LeitorTxt::LeValor(IndiceBloco ib, const Coluna& c, std::string_view valor) {
    QStringList& erros = s_.slErros;
    // A character the media cannot carry.
    if (c.campo >= 0) {
        const int indevido =
            conteudo_.utf8 ? CaractereIndevidoUtf8(valor) : CaractereIndevidoWindows1252(valor);
        if (indevido >= 0) {
            erros << Cabecalho(c) + QStringLiteral(" - ") + TextoCaractereIndevido(indevido);
            return;
        }
    }
    std::string preenchida;
    if (c.papel == Papel::Ie) {
        // Left-padded with zeros to 13 characters; a longer value keeps its last 13.
        if (SoAscii(valor)) {
            if (valor.size() != 13) {
                preenchida = valor.size() < 13 ? std::string(13 - valor.size(), '0') + std::string(valor)
                                               : std::string(valor.substr(valor.size() - 13));
                valor = preenchida;
            }
        } else {
            QString t = Texto(valor);
            t = t.size() < 13 ? QString(13 - t.size(), QLatin1Char('0')) + t : t.right(13);
            const QByteArray b = conteudo_.utf8 ? t.toUtf8() : ParaWindows1252(t);
            preenchida.assign(b.constData(), static_cast<std::size_t>(b.size()));
            valor = preenchida;
        }
        if (valor != ultimaIe_) {
            ultimaIe_.assign(valor);
            ultimaIeTexto_ = Texto(valor);
            ultimaIeValida_ = false;
            ultimaIeEmDados_ = false;
            if (!SoDigitos(valor)) {
                erros << Cabecalho(c) + QLatin1Char('(') + ultimaIeTexto_ +
                             QStringLiteral(") deve conter somente dígitos [0..9].");
                ultimaIe_.clear(); // the line must come again on the next record
            } else if (!ChecaInscZQ(ultimaIeTexto_)) {
                erros << Cabecalho(c) + QLatin1Char('(') + ultimaIeTexto_ +
                             QStringLiteral(") - inscrição inválida.");
                ultimaIe_.clear();
            } else {
                ultimaIeValida_ = true;
            }
        }
        if (ultimaIeValida_ && ib == bDados && !ultimaIeEmDados_) {
            ultimaIeEmDados_ = true;
            if (!iesDados_.contains(ultimaIeTexto_)) {
                iesDados_.insert(ultimaIeTexto_);
                s_.slIeDados << ultimaIeTexto_;
            }
        }
    } else if (c.papel == Papel::Chave) {
        // An empty key is as wrong as any other that fails the check.
        if (!ChaveValida(Texto(valor)))
            erros << Cabecalho(c) + QLatin1Char('(') + CortaValorEcoado(Texto(valor)) +
                         QStringLiteral(") - chave de acesso inválida.");
    }

    if (erros.size() != errosAntesDaLinha_ || c.campo < 0) return;
    Tabela& t = *blocos_[ib].tabela;
    if (valor.empty())
        erros << Cabecalho(c) + (c.numerico
                                     ? QStringLiteral(" não informado - informar 0 (zero) ao invés de vazio")
                                     : QStringLiteral(" não informado"));
    auto linhaValor = [&](const char* resto) {
        return Cabecalho(c) + QLatin1Char('(') + CortaValorEcoado(Texto(valor)) + QString::fromUtf8(resto);
    };
    switch (c.tipo) {
    case TipoCampo::Texto:
        if (SoAscii(valor)) {
            t.DefineTextoLatin1(c.campo,
                                QLatin1StringView(valor.data(), static_cast<qsizetype>(valor.size())));
        } else {
            Texto(valor, valor_);
            t.DefineTexto(c.campo, valor_);
        }
        break;
    case TipoCampo::Decimal:
    case TipoCampo::Inteiro: {
        const bool decimal = c.tipo == TipoCampo::Decimal;
        bool permitido = true;
        for (char ch : valor)
            if (!Digito(ch) && !(decimal && ch == ',')) permitido = false;
        // The layout's size is its digits: eleven before the comma, whatever the zeros in front.
        const std::size_t virgula = std::min(valor.find(','), valor.size());
        const std::size_t zeros = std::min(valor.find_first_not_of('0'), virgula);
        double v = 0;
        int inteiro = 0;
        if (!permitido) {
            erros << linhaValor(
                ") deve conter somente a vírgula como separador de decimais e SEM separador de milhares");
        } else if (virgula - zeros > 11) {
            erros << linhaValor(
                decimal ? ") quantidade de dígitos excede o tamanho esperado para um tipo decimal"
                        : ") quantidade de dígitos excede o tamanho esperado para um tipo inteiro");
        } else if (decimal ? !LeDecimalBytes(valor, v) : !LeInteiroBytes(valor, inteiro)) {
            erros << linhaValor(") inválido: use o formato 999999999,99 (sem separador de milhares)");
        } else if (const LimiteNumero l = ConfereLimiteNumero(c.tipo, decimal ? v : inteiro);
                   l != LimiteNumero::Dentro) {
            erros << linhaValor(") ") + TextoLimiteNumero(l, c.tipo);
        } else if (decimal) {
            t.DefineDecimal(c.campo, v);
        } else {
            t.DefineInteiro(c.campo, inteiro);
        }
        break;
    }
    case TipoCampo::Data:
    case TipoCampo::DataHora: {
        const bool soData = c.tipo == TipoCampo::Data;
        QDate d;
        QDateTime dh;
        bool ok = false;
        if (soData) {
            ok = LeDataBytes(valor, d);
        } else {
            dh = LeDataHora(Texto(valor), &ok);
            d = dh.date();
        }
        if (!ok) {
            erros << linhaValor(") não informado ou inválido!");
        } else if (ib == bDados && (d < s_.Periodo.IniMes || d > s_.Periodo.FimMes)) {
            erros << linhaValor(" não contida no intervalo do período selecionado!");
        } else if (ib == bNotas && d < s_.Periodo.IniMes) {
            erros << linhaValor(") com emissão anterior ao período selecionado!");
        } else if (soData) {
            t.DefineData(c.campo, d);
        } else {
            t.DefineDataHora(c.campo, dh);
        }
        break;
    }
    }
}

void LeitorTxt::LeRegistro(IndiceBloco ib, std::string_view l, qint64 n) {
    Bloco& b = blocos_[ib];
    const Colunas& colunas = b.colunas;
    if (colunas.texto.isEmpty()) return; // before its block's declaration
    if (!colunas.temSeparador) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Linha de cabeçalho ") +
                          QLatin1Char('(') + colunas.texto +
                          QStringLiteral(
                              ") não contém o separador de lista esperado (tipo barra vertical -|-)");
        return;
    }
    Tabela& t = *b.tabela;
    errosAntesDaLinha_ = s_.slErros.size();
    t.Anexa();
    std::string_view resto = l.substr(4);
    for (const Coluna& c : colunas.lista) {
        std::string_view valor = ProximoValor(resto);
        if (DesfazEscapaBarraVertical(valor, desfeito_)) valor = desfeito_;
        LeValor(ib, c, valor);
    }
    // Values beyond the declared columns: a "|" inside a value that was not written "\|" shifts the rest
    // of the line, so the line is not taken by its first values.
    if (resto.find_first_not_of(' ') != std::string_view::npos) {
        qsizetype valores = colunas.lista.size();
        while (!resto.empty()) {
            ProximoValor(resto);
            ++valores;
        }
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" Tipo ") + Inicio(l) +
                          QStringLiteral(" - a linha tem ") + QString::number(valores) +
                          QStringLiteral(" valores e a declaração de colunas tipo ") +
                          QString::number((ib + 1) * 100) + QStringLiteral(" tem ") +
                          QString::number(colunas.lista.size()) +
                          QStringLiteral(" (dentro de um valor, \"|\" se escreve \"\\|\"): ") +
                          CortaValorEcoado(Texto(l));
    }
    if (s_.slErros.size() == errosAntesDaLinha_)
        t.Grava();
    else
        t.Cancela();
}

void LeitorTxt::Passo2() {
    tamanho_ = conteudo_.tamanhoArquivo;
    s_.slIeDados.clear();
    produtores_.Esvazia();
    for (int i = bDados; i < kBlocos; ++i)
        blocos_[i].tabela->Reserva(static_cast<int>(std::min<std::size_t>(registros_[i], 0x7FFFFFFF)));
    LinhasVistas vistas(conteudo_.Texto(), conteudo_.utf8, linhasPasso1_);
    Linhas texto(conteudo_.Texto());
    qint64 n = 0;
    Desfecho desfecho = Desfecho::Segue;
    std::string_view l, proxima;
    bool ha = texto.Proxima(l);
    std::uint64_t hash = ha ? vistas.Antecipa(l) : 0;
    for (; ha && desfecho == Desfecho::Segue; l = proxima) {
        ha = texto.Proxima(proxima);
        const std::uint64_t hashProxima = ha ? vistas.Antecipa(proxima) : 0;
        desfecho = LeLinha(l, ++n, !vistas.Insere(l, hash));
        hash = hashProxima;
        if (desfecho == Desfecho::Segue && s_.slErros.size() > kMaximoOcorrencias) {
            s_.slErros << QStringLiteral("Leitura interrompida na linha ") + QString::number(n) +
                              QStringLiteral(": mais de ") + QString::number(kMaximoOcorrencias) +
                              QStringLiteral(" ocorrências. Corrija as linhas acima e importe novamente.");
            desfecho = Desfecho::FimDoPasso;
        }
    }
    s_.ui.Progresso(tamanho_, tamanho_);
    if (desfecho == Desfecho::Cancelada) return;

    s_.ui.Status(QStringLiteral("Consistindo integridade entre tabelas..."));
    ConsisteIntegridadeEntreTabelas(s_, ConsistenciaTexto);
    Estrutura();
}

LeitorTxt::Desfecho LeitorTxt::LeLinha(std::string_view l, qint64 n, bool repetida) {
    if (s_.ui.EscapePressionado() &&
        s_.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"), QStringLiteral("Confirma cancelamento?"))) {
        s_.Cancelado = true;
        return Desfecho::FimDoPasso;
    }
    LinhaTxtLida_ = l;
    PosLinhaLida_ = n;
    s_.PosLinhaLida = static_cast<int>(n); // the producer rules number their lines by it
    if (repetida) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" Tipo ") + Inicio(l) +
                          QStringLiteral(" - informação duplicada para todo conteúdo da linha: ") +
                          CortaValorEcoado(Texto(l));
        return Desfecho::Segue;
    }
    progresso_ += static_cast<qint64>(l.size()) + 2;
    // Every line would do, but reading the clock costs more than most lines.
    if ((n & 0x3F) == 0) {
        s_.ui.ProcessaEventosSeDevido();
        if ((n & 0x3FF) == 0) s_.ui.Progresso(std::min(progresso_, tamanho_), tamanho_);
    }

    const int ib = BlocoDeclaracao(l);
    if (ib >= 0) {
        const QString linha = Texto(l);
        const Bloco& b = blocos_[ib];
        for (qsizetype k = 0; k < b.visiveis.size(); ++k)
            if (!linha.contains(b.visiveisSeparador[k]))
                s_.slErros << QStringLiteral("Campo ") + b.visiveis[k] +
                                  QStringLiteral(" não localizado no conjunto de colunas tipo (") +
                                  CortaValorEcoado(linha) + QLatin1Char(')');
        // A problem met before a later declaration stops the reading there.
        if (!s_.slErros.isEmpty()) {
            s_.slErros << kTracos182;
            s_.Cancelado = true;
            return Desfecho::Cancelada;
        }
    }

    if (!l.empty() && l[0] == '|') {
        s_.slErros << QStringLiteral("Linha ") + Num(n) +
                          QStringLiteral(" - Linha do registro NÃO deve iniciar com a barra vertical \"|\".");
        return Desfecho::Segue;
    }
    // Four characters, not bytes: a UTF-8 line may be short in characters and long in bytes.
    if (l.size() < 4 || (!SoAscii(l.substr(0, 4)) && Inicio(l).size() < 4)) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Tipo de registro (") +
                          CortaValorEcoado(Texto(l)) +
                          QStringLiteral(") não contido na lista: 100| 200| 300| 400| 111| 211| 299| 311| "
                                         "399| 411| 499| 999| - Use a barra separadora logo após o código");
        return Desfecho::Segue;
    }
    static constexpr int kTipos[] = {100, 111, 200, 211, 299, 300, 311, 399, 400, 411, 499, 999};
    const int lido = TipoDaLinha(l);
    const int tipo = std::find(std::begin(kTipos), std::end(kTipos), lido) != std::end(kTipos) ? lido : -1;
    if (tipo < 0) {
        s_.slErros << QStringLiteral("Linha ") + Num(n) + QStringLiteral(" - Tipo de registro (") +
                          Inicio(l) +
                          QStringLiteral(") não contido na lista: 100| 200| 300| 400| 111| 211| 299| 311| "
                                         "399| 411| 499| 999| (Linha lida - ") +
                          CortaValorEcoado(Texto(l)) + QStringLiteral(" -> Ver Manual)");
        return Desfecho::Segue;
    }

    switch (tipo) {
    case 100:
    case 200:
    case 300:
    case 400: {
        Bloco& b = blocos_[ib];
        ResolveColunas(b.colunas, *b.tabela, l, conteudo_.utf8);
        ++b.declaracoes;
        break;
    }
    case 111:
        ++linhas111_;
        if (!ConfereDeclarante(l)) return Desfecho::FimDoPasso;
        break;
    case 211:
        LeRegistro(bDados, l, n);
        break;
    case 311:
        LeRegistro(bNotas, l, n);
        break;
    case 411:
        LeRegistro(bProdutores, l, n);
        break;
    default: // 299, 399, 499 and 999 carry nothing to read
        break;
    }
    return Desfecho::Segue;
}

void LeitorTxt::Estrutura() {
    QStringList& e = s_.slErros;
    if (ColunasNaoIdentificadas_ != 0) {
        AcrescentaMetadadosEmSlErros(s_);
        return;
    }
    // The blank line separates the structure lines from the problems found before them. With no such
    // problem it would stand first and make a file that lacks its declarations pass for a flawless one
    // (the import is judged by its first line), so it is then left out.
    const bool semProblemasAntes = e.isEmpty();
    e << QString();
    static const char* const kAusente[kBlocos] = {
        "Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - não encontrada no "
        "arquivo-fonte! "
        "Linhas de cabeçalho devem iniciar com 100| 200| 300| e 400|)",
        "Linha  de registro de cabeçalho tipo 200 (operações de recebimentos <1-1>) não encontrada no "
        "arquivo-fonte!",
        "Linha  de registro de cabeçalho tipo 300 (dados de notas fiscais globais <1-1>) não encontrada no "
        "arquivo-fonte!",
        "Linha  de registro de cabeçalho tipo 400 (dados dos produtores <1-1>) não encontrada no "
        "arquivo-fonte!"};
    static const char* const kExcedente[kBlocos] = {
        "Linha  de registro de cabeçalho tipo 100 (dados do Declarante <1-1>) - quantidade informada excede "
        "o "
        "parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 200 (operações de recebimentos <1-1>) quantidade informada "
        "excede o "
        "parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 300 (dados de notas fiscais globais <1-1>) quantidade "
        "informada "
        "excede o parâmetro esperado de 1 ocorrência!",
        "Linha  de registro de cabeçalho tipo 400 (dados dos produtores <1-1>) quantidade informada excede o "
        "parâmetro esperado de 1 ocorrência!"};
    for (int i = 0; i < kBlocos; ++i) {
        if (blocos_[i].declaracoes == 0)
            e << QString::fromUtf8(kAusente[i]);
        else if (blocos_[i].declaracoes > 1)
            e << QString::fromUtf8(kExcedente[i]);
    }
    if (linhas111_ == 0)
        e << QStringLiteral(
            "Linha  de registro tipo 111 (dados do Declarante <1-1>) não encontrada no arquivo-fonte!");
    if (semProblemasAntes && e.size() > 1) e.removeFirst();
}

void LeitorTxt::Finaliza() {
    s_.ProcessandoFontes = false;
    s_.ui.Status(QString());
    if (s_.Cancelado)
        s_.ui.Mensagem(QStringLiteral("Importação cancelada ou interrompida por erros de formatação!"));
    s_.ui.Progresso(0, 0);
    tabelas_.Encerra();
}

bool LeitorTxt::Importa(const QString& caminho) {
    Prepara();
    try {
        conteudo_ = LeConteudo(caminho);
        s_.ui.Progresso(0, conteudo_.tamanhoArquivo);
        tabelas_.Prepara(true);
        if (Passo1()) {
            Passo2();
        } else {
            s_.slErros << kTracos182;
            AcrescentaMetadadosEmSlErros(s_);
        }
    } catch (...) {
        Finaliza();
        throw;
    }
    Finaliza();
    // A flawless file leaves its closing empty line and nothing else.
    return !s_.Cancelado &&
           std::all_of(s_.slErros.cbegin(), s_.slErros.cend(), [](const QString& l) { return l.isEmpty(); });
}

} // namespace

bool ImportaTabelasDoTxt(Sistema& s, const QString& caminho) {
    return LeitorTxt(s).Importa(caminho);
}

} // namespace brenvo
