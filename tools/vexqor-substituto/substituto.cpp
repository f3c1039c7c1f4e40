/*
 * Writes a protocol of date, time and number into the cabecalho/protocolo element of each media
 * XML file named, splicing the bytes in place so the rest of the file is untouched. Executa walks
 * the paths, builds one number per file and skips refused names via Recusado before Entrega reads
 * the file, has GravaProtocoloNoTexto rewrite the text and saves it through ArquivoNovo. The run
 * then optionally appends one line to a log file, and any single failure turns the exit code to 1
 * without stopping the remaining files.
 */
#include "substituto.h"

#include "util/gravacao.h"

#include <QFile>
#include <QFileInfo>

namespace brenvo::substituto {

namespace {

// Span [inicio, fim) of the element's content inside [de, ate), for <nome>...</nome> or <nome/>; the
// empty form is widened to the whole tag, which is then rewritten as an open and close pair.
struct Trecho {
    qsizetype inicio = -1, fim = -1;
    bool vazio = false;
};

// Not found is inicio -1. The empty form wins only when it starts before the opening tag and
// before ate, and an open tag counts only if its closing tag starts before ate.
Trecho AchaElemento(const QByteArray& xml, const QByteArray& nome, qsizetype de, qsizetype ate) {
    Trecho t;
    const QByteArray abre = "<" + nome + ">";
    const QByteArray vazio = "<" + nome + "/>";
    const qsizetype a = xml.indexOf(abre, de);
    const qsizetype v = xml.indexOf(vazio, de);
    if (v >= 0 && v < ate && (a < 0 || v < a)) {
        t.inicio = v;
        t.fim = v + vazio.size();
        t.vazio = true;
        return t;
    }
    if (a < 0 || a >= ate) return t;
    const qsizetype f = xml.indexOf("</" + nome + ">", a + abre.size());
    if (f < 0 || f >= ate) return t;
    t.inicio = a + abre.size();
    t.fim = f;
    return t;
}

} // namespace

std::optional<QByteArray> GravaProtocoloNoTexto(const QByteArray& xml, const QString& data,
                                                const QString& hora, const QString& numero) {
    const Trecho cabecalho = AchaElemento(xml, "cabecalho", 0, xml.size());
    // An empty cabecalho or protocolo has no content span to search, so it is rejected rather than
    // expanded.
    if (cabecalho.inicio < 0 || cabecalho.vazio) return std::nullopt;
    const Trecho protocolo = AchaElemento(xml, "protocolo", cabecalho.inicio, cabecalho.fim);
    if (protocolo.inicio < 0 || protocolo.vazio) return std::nullopt;

    const QByteArray nomes[] = {"data", "hora", "numero"};
    const QString valores[] = {data, hora, numero};
    Trecho trechos[3];
    for (int i = 0; i < 3; ++i) {
        trechos[i] = AchaElemento(xml, nomes[i], protocolo.inicio, protocolo.fim);
        // Empty data, hora or numero elements are accepted here and become open and close pairs
        // below.
        if (trechos[i].inicio < 0) return std::nullopt;
    }
    // From the last to the first, so that the earlier offsets stay valid.
    QByteArray saida = xml;
    for (int i = 2; i >= 0; --i) {
        const QByteArray valor = valores[i].toLatin1();
        const QByteArray novo =
            trechos[i].vazio ? "<" + nomes[i] + ">" + valor + "</" + nomes[i] + ">" : valor;
        saida.replace(trechos[i].inicio, trechos[i].fim - trechos[i].inicio, novo);
    }
    return saida;
}

bool Recusado(const QString& caminho, const QString& recusados) {
    const QString nome = QFileInfo(caminho).fileName();
    // Only the file name is compared, never the directory, and empty or blank items between
    // semicolons match nothing.
    for (const QString& r : recusados.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString item = r.trimmed();
        if (item == QLatin1String("*") || item.compare(nome, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

bool Entrega(const QString& caminho, const QDateTime& quando, const QString& numero) {
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const QByteArray xml = f.readAll();
    f.close();
    const std::optional<QByteArray> novo =
        GravaProtocoloNoTexto(xml, quando.toString(QStringLiteral("dd/MM/yyyy")),
                              quando.toString(QStringLiteral("hh:mm:ss")), numero);
    if (!novo) return false;
    try {
        ArquivoNovo saida(caminho);
        saida.Escreve(*novo);
        saida.Conclui();
    } catch (const ErroGravacao&) {
        return false;
    }
    return true;
}

void AnexaLog(const QString& arquivoLog, const QDateTime& quando, const QString& texto) {
    QByteArray anterior;
    QFile f(arquivoLog);
    // A log that cannot be opened is treated as empty, and the whole file is then rewritten with
    // the new line at its end.
    if (f.open(QIODevice::ReadOnly)) anterior = f.readAll();
    f.close();
    ArquivoNovo saida(arquivoLog);
    saida.Escreve(anterior);
    saida.Escreve(quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss ")).toLatin1() + texto.toLatin1() +
                  "\r\n");
    saida.Conclui();
}

int Executa(const QStringList& caminhos, const QString& pastaPrograma, const QDateTime& quando,
            const QString& recusados, const QString& textoLog) {
    int codigo = 0;
    int sequencia = 0;
    for (const QString& caminho : caminhos) {
        ++sequencia;
        // The timestamp gives 14 digits and the file's position adds 3 more, so the second path
        // ends in "002" and the thousandth wraps to "000".
        const QString numero = quando.toString(QStringLiteral("yyyyMMddhhmmss")) +
                               QString::number(sequencia % 1000).rightJustified(3, u'0');
        // The short-circuit keeps a refused file from being opened at all.
        if (Recusado(caminho, recusados) || !Entrega(caminho, quando, numero)) codigo = 1;
    }
    if (!textoLog.isEmpty()) {
        try {
            AnexaLog(pastaPrograma + QStringLiteral("/LogExcecaoVEXQOR.txt"), quando, textoLog);
        } catch (const ErroGravacao&) {
            // A failed log write fails the run even when every file was delivered.
            codigo = 1;
        }
    }
    return codigo;
}

} // namespace brenvo::substituto
