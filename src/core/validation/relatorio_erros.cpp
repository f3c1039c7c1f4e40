/*
 * Turns the problem lines of a refused import into records and writes them as CSV and JSON.
 * GravaRelatoriosErros passes the lines to ProblemasDasLinhas, which drops separator lines and
 * hands each remaining line, in its original order, to Le. Le tries a fixed series of patterns and
 * fills only what the first matching one captures, keeping the whole line in texto. The two
 * serializers render the same list, and Grava writes each result through ArquivoNovo.
 */
#include "validation/relatorio_erros.h"

#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/gravacao.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace brenvo {

namespace {

// Empty when the group took no part in the match, or when its digits do not fit a qint64, since
// toLongLong then reports failure.
std::optional<qint64> Numero(const QRegularExpressionMatch& m, int grupo) {
    if (!m.hasCaptured(grupo)) return std::nullopt;
    bool ok = false;
    const qint64 n = m.captured(grupo).toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Tells a value the line does not quote (nullopt) apart from one quoted as "()", which captures an
// empty text.
std::optional<QString> Valor(const QRegularExpressionMatch& m, int grupo) {
    if (!m.hasCaptured(grupo)) return std::nullopt;
    return m.captured(grupo);
}

// True also for blank lines; a line that has a blank between the signs, as in "- -", is kept.
bool Separador(const QString& linha) {
    if (linha.trimmed().isEmpty()) return true;
    for (const QChar c : linha)
        if (c != QLatin1Char('-') && c != QLatin1Char('=')) return false;
    return true;
}

// "Planilha Recebimentos......" names the sheet "Recebimentos".
QString NomePlanilha(QString folha) {
    // Only the exact prefix "Planilha " (9 characters) is removed; any other name keeps its start
    // and loses only trailing dots and blanks.
    if (folha.startsWith(QStringLiteral("Planilha "))) folha.remove(0, 9);
    while (folha.endsWith(QLatin1Char('.')))
        folha.chop(1);
    return folha.trimmed();
}

// The shapes of the readers' and the checks' lines, the most particular first.
ProblemaImportacao Le(const QString& linha) {
    // Example: "Planilha Recebimentos...: Erro ao importar linha 12 coluna 3 (VR_ICMS valor (1,5)"
    // gives sheet "Recebimentos", row 12, column 3, field VR_ICMS and value "1,5"; the column and
    // each parenthesised part may be absent.
    static const QRegularExpression celula(
        QStringLiteral("^(.*?): Erro ao importar linha (\\d+)(?: coluna (\\d+))?"
                       "(?: \\((\\w+)(?: [^(]*\\(([^)]*)\\))?)?"));
    static const QRegularExpression linhaPlanilha(
        QStringLiteral("^(.*?): Linha\\s+(\\d+)\\s*- campo (\\w+)(?:\\(([^)]*)\\))?"));
    static const QRegularExpression elementoXml(
        QStringLiteral("^Linha/Posição Elemento Xml (\\d+)(?: - campo (\\w+)(?: ?\\(([^)]*)\\))?)?"));
    static const QRegularExpression linhaTexto(
        QStringLiteral("^Linha\\s+(\\d+)\\s*(?:Tipo \\S*\\s*)?(?:- campo (\\w+)(?:\\(([^)]*)\\))?)?"));
    static const QRegularExpression produtorXml(QStringLiteral("^Produtor IE (?:- )?(\\d+) - (.*)$"));
    static const QRegularExpression sequencial(QStringLiteral("Sequencial do elemento lido =\\s*(\\d+)"));
    static const QRegularExpression campoXml(QStringLiteral("^campo (\\w+)(?: ?\\(([^)]*)\\))?"));
    static const QRegularExpression rotuloValor(QStringLiteral("^[^:(]+(?::\\s*(\\S+) - |\\(([^)]*)\\))"));
    static const QRegularExpression ieProdutor(QStringLiteral("^IE_Produtor (\\S*) - "));
    // Tried last: a line opened by a tab or by "Campo ", as the field checker writes them, gives
    // only the field name, and only when "(", "." or a blank follows it.
    static const QRegularExpression campo(QStringLiteral("^(?:\\t|Campo )(\\w+)(?:\\(|\\.| )"));

    // A line that no pattern matches still becomes a record, with only texto filled.
    ProblemaImportacao p;
    p.texto = linha;
    QRegularExpressionMatch m;
    // The first pattern that matches decides and the rest are not tried, so a line that fits
    // several is read by the earliest one.
    if ((m = celula.match(linha)).hasMatch()) {
        p.planilha = NomePlanilha(m.captured(1));
        p.linha = Numero(m, 2);
        p.coluna = Numero(m, 3);
        p.campo = m.captured(4);
        p.valor = Valor(m, 5);
    } else if ((m = linhaPlanilha.match(linha)).hasMatch()) {
        p.planilha = NomePlanilha(m.captured(1));
        p.linha = Numero(m, 2);
        p.campo = m.captured(3);
        p.valor = Valor(m, 4);
    } else if ((m = elementoXml.match(linha)).hasMatch()) {
        p.elemento = Numero(m, 1);
        p.campo = m.captured(2);
        p.valor = Valor(m, 3);
    } else if ((m = linhaTexto.match(linha)).hasMatch()) {
        p.linha = Numero(m, 1);
        p.campo = m.captured(2);
        p.valor = Valor(m, 3);
    } else if ((m = produtorXml.match(linha)).hasMatch()) {
        p.produtor = m.captured(1);
        const QString resto = m.captured(2);
        const QRegularExpressionMatch seq = sequencial.match(resto);
        // The element position and the field are read independently, so the rest of the line may
        // give either, both or neither.
        if (seq.hasMatch()) p.elemento = Numero(seq, 1);
        QRegularExpressionMatch c;
        if ((c = campoXml.match(resto)).hasMatch()) {
            p.campo = c.captured(1);
            p.valor = Valor(c, 2);
        } else if ((c = rotuloValor.match(resto)).hasMatch()) {
            p.valor = c.hasCaptured(1) ? c.captured(1) : c.captured(2);
        }
    } else if ((m = ieProdutor.match(linha)).hasMatch()) {
        // The check lines name no field, so the record takes CD_PRODUTOR_IE as its field and the
        // IE, possibly empty, as its value.
        p.campo = QStringLiteral("CD_PRODUTOR_IE");
        p.valor = m.captured(1);
    } else if ((m = campo.match(linha)).hasMatch()) {
        p.campo = m.captured(1);
    }
    return p;
}

// Numbers go out as JSON doubles, which are exact up to 2^53.
QJsonValue Json(const std::optional<qint64>& n) {
    return n ? QJsonValue(static_cast<double>(*n)) : QJsonValue();
}

// An empty text is written as null. valor does not use this overload, so an empty quoted value
// stays "".
QJsonValue Json(const QString& t) {
    return t.isEmpty() ? QJsonValue() : QJsonValue(t);
}

QString Csv(const QString& t) {
    // Quoting is needed only for a comma, a quote, a line break or a tab; for example, a"b,c
    // becomes "a""b,c".
    if (!t.contains(QLatin1Char(',')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n')) &&
        !t.contains(QLatin1Char('\r')) && !t.contains(QLatin1Char('\t')))
        return t;
    QString c = t;
    c.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + c + QLatin1Char('"');
}

QString Csv(const std::optional<qint64>& n) {
    return n ? QString::number(*n) : QString();
}

void Grava(const QString& destino, const QByteArray& conteudo) {
    ArquivoNovo arquivo(destino);
    arquivo.Escreve(conteudo);
    arquivo.Conclui();
}

} // namespace

QList<ProblemaImportacao> ProblemasDasLinhas(const QStringList& linhas) {
    QList<ProblemaImportacao> r;
    for (const QString& linha : linhas)
        // As the line stands in the report's code page.
        if (!Separador(linha)) r << Le(DeWindows1252(ParaWindows1252(linha)));
    return r;
}

QByteArray RelatorioErrosJson(const QString& arquivoFonte, const QList<ProblemaImportacao>& problemas) {
    QJsonArray lista;
    for (const ProblemaImportacao& p : problemas) {
        QJsonObject o;
        o.insert(QStringLiteral("planilha"), Json(p.planilha));
        o.insert(QStringLiteral("linha"), Json(p.linha));
        o.insert(QStringLiteral("coluna"), Json(p.coluna));
        o.insert(QStringLiteral("elemento"), Json(p.elemento));
        o.insert(QStringLiteral("produtor"), Json(p.produtor));
        o.insert(QStringLiteral("campo"), Json(p.campo));
        o.insert(QStringLiteral("valor"), p.valor ? QJsonValue(*p.valor) : QJsonValue());
        o.insert(QStringLiteral("texto"), p.texto);
        lista.append(o);
    }
    QJsonObject raiz;
    raiz.insert(QStringLiteral("arquivo"), QFileInfo(arquivoFonte).fileName());
    raiz.insert(QStringLiteral("problemas"), lista);
    return QJsonDocument(raiz).toJson(QJsonDocument::Indented);
}

QByteArray RelatorioErrosCsv(const QString& arquivoFonte, const QList<ProblemaImportacao>& problemas) {
    // Computed once and repeated on every row, so each row names its file.
    const QString arquivo = Csv(QFileInfo(arquivoFonte).fileName());
    QString r = QStringLiteral("arquivo,planilha,linha,coluna,elemento,produtor,campo,valor,texto\r\n");
    for (const ProblemaImportacao& p : problemas) {
        // An absent value and an empty one both give an empty cell here, while the JSON keeps them
        // apart.
        const QStringList campos{
            arquivo,         Csv(p.planilha), Csv(p.linha), Csv(p.coluna),
            Csv(p.elemento), Csv(p.produtor), Csv(p.campo), Csv(p.valor.value_or(QString())),
            Csv(p.texto)};
        r += campos.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return r.toUtf8();
}

void GravaRelatoriosErros(Sistema& s, const QString& arquivoFonte, const QStringList& linhas) {
    const QList<ProblemaImportacao> problemas = ProblemasDasLinhas(linhas);
    // The CSV is written first; when that write throws, the JSON file is not touched.
    Grava(s.DirCorrente + ArquivoTempoErrosCsv, RelatorioErrosCsv(arquivoFonte, problemas));
    Grava(s.DirCorrente + ArquivoTempoErrosJson, RelatorioErrosJson(arquivoFonte, problemas));
}

} // namespace brenvo
