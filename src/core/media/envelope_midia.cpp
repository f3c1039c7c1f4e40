/*
 * Builds the media XML around a data-part file and writes it together with its ".zib", and reads a
 * media's header back. EscreveDocumento feeds the header text, the data file in chunks and the
 * closing tags into SerializadorFixo. The serializer writes through DestinoMidia, which sends
 * every byte both to a SHA-1 and to a buffered ArquivoNovo. When the first child closes,
 * DestinoMidia leaves a zero-filled digest element in the file, and Conclui overwrites it once the
 * hash is final. GravaCabecalhoArquivoXML asks about substitution, creates the folders, writes the
 * XML, compresses it and then commits both files. Write, compression and XML errors all reach the
 * caller as ErroMidia.
 */
#include "media/envelope_midia.h"

#include "base/compressao.h"
#include "media/serializador_fixo.h"
#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "util/escrita_buffer.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

namespace brenvo {

namespace {

// Read size for the data file: 1 MiB per chunk.
constexpr qint64 kPedaco = 1 << 20;
constexpr char kAberturaDigesto[] = "<verificador_integridade>";
constexpr char kFechoDigesto[] = "</verificador_integridade>";
// A SHA-1 result is 20 bytes, which is 40 hex digits; the placeholder and the patched digest both
// have this length.
constexpr int kTamanhoDigesto = 40;

QString Nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

// The serializer's bytes go to the digest and to the file; the digest element goes only to the file,
// with room for the 40 digits, which are written once the digest is known.
class DestinoMidia : public DestinoXml {
public:
    // Keeps a reference to f, so the ArquivoNovo must outlive this object. The buffer out_ writes
    // into that same file.
    explicit DestinoMidia(ArquivoNovo& f) : f_(f), out_(f) {}

    // Each serializer byte is hashed and written in the same call, so the digest and the file stay
    // in step.
    void Escreve(const char* dados, qsizetype n) override {
        sha_.addData(QByteArrayView(dados, n));
        Arquivo(std::string_view(dados, std::size_t(n)));
    }

    // Takes the closing of the first child in place of Escreve. The hash gets the closing exactly
    // as it is without the digest ("/>" for an empty element, "</name>" otherwise). The file gets
    // ">" where needed, then the digest element, then "</name>". This way the digest element sits
    // inside the element but is left out of the hash.
    void FechaPrimeiroFilho(QByteArrayView nome, bool vazio) override {
        const std::string_view n(nome.data(), std::size_t(nome.size()));
        if (vazio) {
            sha_.addData(QByteArrayView("/>"));
            Arquivo(">");
        } else {
            sha_.addData(QByteArrayView("</"));
            sha_.addData(nome);
            sha_.addData(QByteArrayView(">"));
        }
        Arquivo(kAberturaDigesto);
        // Absolute file offset of the 40 zeros, which Conclui overwrites. It stays -1 if no first
        // child ever closed.
        posDigesto_ = out_.Posicao();
        Arquivo(std::string(kTamanhoDigesto, '0'));
        Arquivo(kFechoDigesto);
        Arquivo("</");
        Arquivo(n);
        Arquivo(">");
    }

    // Completes the file with the digest in its place; answers the digest.
    QString Conclui() {
        // Flushes first, so the placeholder is really in the file before EscreveEm overwrites it.
        // Without that flush the buffered zeros could land on top of the digest.
        Descarrega();
        if (posDigesto_ < 0) throw ErroMidia(QStringLiteral("O cabeçalho da mídia não foi escrito"));
        const QString hex = HexMaiusculo(sha_.result());
        try {
            f_.EscreveEm(posDigesto_, hex.toLatin1());
        } catch (const ErroGravacao& e) {
            throw ErroMidia(e.motivo());
        }
        return hex;
    }

private:
    // Appends and flushes when the buffer is full, turning ErroGravacao into ErroMidia so callers
    // handle a single error type.
    void Arquivo(std::string_view s) {
        try {
            out_.A(s).DescarregaSeCheio();
        } catch (const ErroGravacao& e) {
            throw ErroMidia(e.motivo());
        }
    }
    void Descarrega() {
        try {
            out_.Descarrega();
        } catch (const ErroGravacao& e) {
            throw ErroMidia(e.motivo());
        }
    }

    ArquivoNovo& f_;
    EscritaBuffer out_;
    QCryptographicHash sha_{QCryptographicHash::Sha1};
    // -1 means the header was not written yet; Conclui refuses in that case.
    qint64 posDigesto_ = -1;
};

// The document's text before the data part, as lines in the code page. The declarant's IE is escaped
// so that no value can break the document; the serialized bytes are the same for every valid IE.
QByteArray TextoCabecalho(const Sistema& s) {
    const QString ie = EscapaValorXml(s.Declarante.CD_IE);
    const QStringList linhas = {
        QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"),
        QStringLiteral("<arquivo>"),
        QStringLiteral("<cabecalho>"),
        QStringLiteral("<tipo_identificador>IE</tipo_identificador>"),
        QStringLiteral("<identificador>") + ie + QStringLiteral("</identificador>"),
        QStringLiteral("<tipo_arquivo>30</tipo_arquivo>"),
        QStringLiteral("<versao_programa_gerador>01.00.00</versao_programa_gerador>"),
        QStringLiteral("<periodo_referencia>"),
        QStringLiteral("<data_inicial>") + FormataData(s.Periodo.IniMes) + QStringLiteral("</data_inicial>"),
        QStringLiteral("<data_final>") + FormataData(s.Periodo.FimMes) + QStringLiteral("</data_final>"),
        QStringLiteral("</periodo_referencia>"),
        QStringLiteral("<substituicao>"),
        QStringLiteral("<indicativo_substituicao>S</indicativo_substituicao>"),
        QStringLiteral("<protocolo_substituicao>S</protocolo_substituicao>"),
        QStringLiteral("</substituicao>"),
        QStringLiteral("<protocolo>"),
        QStringLiteral("<data></data>"),
        QStringLiteral("<hora></hora>"),
        QStringLiteral("<numero></numero>"),
        QStringLiteral("</protocolo>"),
        QStringLiteral("<complemento></complemento>"),
        QStringLiteral("</cabecalho>"),
    };
    // Each line is converted to Windows-1252 and ends in CR LF, while the declaration names
    // ISO-8859-1. LeCabecalhoMidia maps the 0x80-0x9F range back when it reads.
    QByteArray b;
    for (const QString& l : linhas)
        b += ParaWindows1252(l) + "\r\n";
    // No line break follows, so the first data byte comes right after "<dados>".
    return b + "<dados>";
}

// Writes the whole media document into f; answers the digest.
QString EscreveDocumento(const Sistema& s, ArquivoNovo& f, const QString& arqDados) {
    // The data file is opened before anything goes to f, so a missing data part fails with nothing
    // written.
    QFile dados(arqDados);
    if (!dados.open(QIODevice::ReadOnly))
        throw ErroMidia(QStringLiteral("Não foi possível abrir os dados da mídia %1: %2")
                            .arg(Nativo(arqDados), dados.errorString()));
    DestinoMidia destino(f);
    SerializadorFixo ser(destino);
    try {
        ser.Alimenta(TextoCabecalho(s));
        QByteArray pedaco(kPedaco, Qt::Uninitialized);
        while (true) {
            // A negative count is a read error; zero is end of file. A 2.5 MiB data file arrives
            // as chunks of 1 MiB, 1 MiB and 0.5 MiB.
            const qint64 n = dados.read(pedaco.data(), pedaco.size());
            if (n < 0)
                throw ErroMidia(QStringLiteral("Erro ao ler os dados da mídia %1: %2")
                                    .arg(Nativo(arqDados), dados.errorString()));
            if (n == 0) break;
            ser.Alimenta(QByteArrayView(pedaco.constData(), n));
        }
        // Closes the two elements opened by TextoCabecalho, so the serializer sees a complete
        // document.
        ser.Alimenta("</dados>\r\n</arquivo>\r\n");
        ser.Conclui();
    } catch (const ErroXml& e) {
        throw ErroMidia(QStringLiteral("Os dados da mídia não formam um XML válido: %1").arg(e.motivo()));
    }
    // Runs only after ser.Conclui, so every serialized byte is in the hash before the digest is
    // taken.
    return destino.Conclui();
}

QString Resumo(const Sistema& s, const QString& sNomeArquivo) {
    const ModuloDados& d = *s.dados;
    // The thousands pattern for the three record counts in the summary.
    const QString milhar = QStringLiteral("#,##0");
    QString t =
        QStringLiteral("Mídia de transmissão gerada como ") + Nativo(sNomeArquivo) + QStringLiteral("\n\n");
    if (s.GerarMidiaSemMovimento) t += QStringLiteral("*** < SEM MOVIMENTAÇÃO GERAL ou PARCIAL > ***\n\n");
    t += QStringLiteral("Registros de produtores: ") +
         FormataNumero(d.cdsProdutores.QuantidadeRegistros(), milhar) + QStringLiteral("\n") +
         QStringLiteral("Registros de movimentações de entrega: ") +
         FormataNumero(d.cdsDados.QuantidadeRegistros(), milhar) + QStringLiteral("\n") +
         QStringLiteral("Registros de Notas Fiscais Globais: ") +
         FormataNumero(d.cdsNotasFiscais.QuantidadeRegistros(), milhar) + QStringLiteral("\n\n") +
         QStringLiteral(
             "Esse arquivo encontra-se disponível para visualização/impressão/transmissão através da "
             "guia <Mídias geradas/transmitidas> deste formulário");
    return t;
}

} // namespace

QString RetornaCaminhoZib(const Sistema& s, const QString& arquivoXml) {
    QString nome = QFileInfo(arquivoXml).fileName();
    // Replaces every ".xml" in the name, case-sensitively: "m.xml" gives "m.zib" and "a.xml.xml"
    // gives "a.zib.zib", while "M.XML" stays unchanged. Only the file name is kept; the folder is
    // s.DirZIB.
    nome.replace(QStringLiteral(".xml"), QStringLiteral(".zib"), Qt::CaseSensitive);
    return QDir(s.DirZIB).filePath(nome);
}

std::optional<TCabecalhoMidia> LeCabecalhoMidia(const QByteArray& inicio) {
    static const QByteArray fim("</cabecalho>");
    const qsizetype achado = inicio.indexOf(fim);
    // Without a closing header tag in the bytes there is nothing to parse.
    if (achado < 0) return std::nullopt;
    // The header closed by hand: enough of the document to read it as XML.
    QByteArray doc = inicio.left(achado + fim.size()) + "</arquivo>";
    pugi::xml_document x;
    // With encoding_auto pugixml follows the declared ISO-8859-1 and gives UTF-8, so bytes
    // 0x80-0x9F come out as U+0080-U+009F.
    if (!x.load_buffer(doc.constData(), std::size_t(doc.size()), pugi::parse_default, pugi::encoding_auto))
        return std::nullopt;
    // A missing element gives an empty node whose text is "". A header without protocolo therefore
    // yields empty fields, not nullopt.
    const pugi::xml_node cabecalho = x.child("arquivo").child("cabecalho");
    const auto texto = [](const pugi::xml_node& no) {
        QString t = QString::fromUtf8(no.text().get());
        // Read as Latin-1, written as Windows-1252: put the code page's own characters back.
        for (QChar& c : t)
            if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) c = QChar(DeByteWindows1252(uchar(c.unicode())));
        return t.trimmed();
    };
    const pugi::xml_node protocolo = cabecalho.child("protocolo");
    return TCabecalhoMidia{TProtocoloMidia{texto(protocolo.child("data")), texto(protocolo.child("hora")),
                                           texto(protocolo.child("numero"))},
                           texto(cabecalho.child("verificador_integridade"))};
}

std::optional<TCabecalhoMidia> LeCabecalhoArquivoMidia(const QString& arquivoXml) {
    QFile f(arquivoXml);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    static const QByteArray fim("</cabecalho>");
    QByteArray inicio;
    qsizetype achado = -1;
    // Stops once 1 MiB is gathered, so the last 64 KiB chunk can take inicio past the limit by up
    // to one chunk.
    while (achado < 0 && inicio.size() < kLimiteCabecalhoMidia) {
        const QByteArray pedaco = f.read(64 * 1024);
        if (pedaco.isEmpty()) break;
        // The search restarts fim.size() (12) bytes before the old end, so a tag split across two
        // chunks is still found. With 65536 bytes read, the search starts at 65524.
        const qsizetype de = std::max<qsizetype>(0, inicio.size() - fim.size());
        inicio += pedaco;
        achado = inicio.indexOf(fim, de);
    }
    return achado < 0 ? std::nullopt : LeCabecalhoMidia(inicio);
}

std::optional<TProtocoloMidia> LeProtocoloMidia(const QString& arquivoXml) {
    const std::optional<TCabecalhoMidia> c = LeCabecalhoArquivoMidia(arquivoXml);
    return c ? std::optional<TProtocoloMidia>(c->protocolo) : std::nullopt;
}

bool GravaCabecalhoArquivoXML(Sistema& s, const QString& sNomeArquivo, const QString& arqDados, bool ExibMsg,
                              QString* sha1) {
    const QString zib = RetornaCaminhoZib(s, sNomeArquivo);

    if (QFileInfo::exists(sNomeArquivo)) {
        const std::optional<TProtocoloMidia> p = LeProtocoloMidia(sNomeArquivo);
        // Asks only when a protocol number was filled in. A media never transmitted, or an
        // unreadable header, is overwritten without asking.
        if (p && !p->numero.isEmpty()) {
            const QString pergunta = QStringLiteral("Este arquivo já foi transmitido em\n\nData: ") +
                                     p->data + QStringLiteral("\n") + QStringLiteral("Hora: ") + p->hora +
                                     QStringLiteral(" horas\n") + QStringLiteral("Protocolo ") + p->numero +
                                     QStringLiteral("\n\n") +
                                     QStringLiteral("Deseja prosseguir como substituição?");
            if (!s.ui.Pergunta(QStringLiteral("Retransmissão para substituição do arquivo"), pergunta))
                return false;
        }
    }

    // A folder at either target name is rejected before any folder is created or any file written.
    for (const QString& alvo : {sNomeArquivo, zib})
        if (QFileInfo(alvo).isDir())
            throw ErroMidia(QStringLiteral("Não foi possível gravar a mídia %1: há uma pasta com esse nome")
                                .arg(Nativo(alvo)));
    const QString pastaXml = QFileInfo(sNomeArquivo).absolutePath();
    // Creates both parent folders, which may differ, since the ".zib" goes to s.DirZIB.
    for (const QString& pasta : {pastaXml, QFileInfo(zib).absolutePath()})
        if (!QDir().mkpath(pasta))
            throw ErroMidia(QStringLiteral("Não foi possível criar a pasta %1").arg(Nativo(pasta)));

    // Both files are written beside their places and put there together: a failure at any step leaves
    // both old or both new.
    try {
        ArquivoNovo xml(sNomeArquivo);
        const QString digesto = EscreveDocumento(s, xml, arqDados);
        // Closed before compressing, so Comprimir reads the complete temporary XML.
        xml.Fecha();
        ArquivoNovo compactado(zib);
        try {
            Comprimir(xml.Temporario(), compactado);
        } catch (const ErroCompressao& e) {
            throw ErroMidia(e.motivo());
        }
        // sha1 is set only after both files are committed, so a caller never gets the digest of a
        // media that failed.
        ConcluiJuntos({&xml, &compactado});
        if (sha1) *sha1 = digesto;
    } catch (const ErroGravacao& e) {
        throw ErroMidia(e.motivo());
    }

    // The summary is shown only after a successful write; a refused substitution returns false
    // before this point.
    if (ExibMsg) {
        s.ui.Status(QStringLiteral("Concluído!"));
        s.ui.Mensagem(Resumo(s, sNomeArquivo), QString(), Icone::Informacao);
    }
    return true;
}

} // namespace brenvo
