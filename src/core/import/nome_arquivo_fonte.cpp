/*
 * Builds and checks source-file names. It produces the expected name and the listing pattern for a
 * mode, IE, year, month and format, lists the matching files of a folder, and checks a chosen name
 * by fixed character positions. VerificaNomeFonteNaConfirmacao runs the checks in order on the
 * upper-cased name: mode letter, extension, structure, then year and month. It reports stage marks
 * through an optional callback. The year and month readers first set their out-parameter to 0 and
 * fill it only when the field passes.
 */
#include "import/nome_arquivo_fonte.h"

#include "util/arquivos.h"

#include "util/formatos.h"
#include "util/gravacao.h"

#include "validation/validadores.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace brenvo {

namespace {

// Only values within ±999,999,999 are returned, so the cast to int cannot overflow. Text that
// LeInteiroRuntime rejects, or a value beyond that range, gives no number.
std::optional<int> LeNumero(QStringView s) {
    const auto v = LeInteiroRuntime(s);
    if (!v || *v > 999999999 || *v < -999999999) return std::nullopt;
    return int(*v);
}

} // namespace

QString TextoVerTopicoManual() {
    return QStringLiteral("Ver tópico \"OBTENDO OS DADOS DAS OPERAÇÕES DE RECEBIMENTOS DIÁRIOS DE LEITE\" no "
                          "Manual da aplicação.");
}

// A dot that is followed later by a slash or backslash belongs to a folder, so there is no
// extension: "pasta.x/arq" gives an empty string, "arq.tar.XML" gives ".XML". Case is kept as
// given.
QString ExtensaoArquivo(const QString& nome) {
    const qsizetype i = nome.lastIndexOf(QLatin1Char('.'));
    if (i < 0 || nome.indexOf(QLatin1Char('/'), i) >= 0 || nome.indexOf(QLatin1Char('\\'), i) >= 0)
        return QString();
    return nome.mid(i);
}

// The extension is upper-cased before the lookup, so ".xml" finds index 1. Anything not in
// kItensFormato, an empty string included, gives -1.
int RetornaIndiceFormato(const QString& extensao) {
    return static_cast<int>(kItensFormato.indexOf(extensao.toUpper()));
}

// The month is written as two digits padded with zeros, so 3 becomes "03". The IE and year text
// are used exactly as given, and only the extension is lowered.
QString RetornaNomeArquivoFonteEsperado(const QString& letraModo, const QString& ie, const QString& textoAno,
                                        int mes, const QString& extensao) {
    return QStringLiteral("BRV_") + letraModo + QStringLiteral("_01_") + ie + QLatin1Char('_') + textoAno +
           QStringLiteral("%1").arg(mes, 2, 10, QLatin1Char('0')) + extensao.toLower();
}

QString RetornaPadraoArquivosFonte(const QString& letraModo, const QString& ie, bool todosArquivos,
                                   const QString& textoAno, const QString& extensao) {
    const QString inicio = QStringLiteral("BRV_") + letraModo + QStringLiteral("_01_") + ie;
    // With the all-files box the pattern stops right after the IE, so every year, month and
    // extension of that IE and mode matches.
    if (todosArquivos) return inicio + QStringLiteral("*.*");
    return inicio + QLatin1Char('_') + textoAno + QStringLiteral("??") + extensao.toLower();
}

bool NomeCombinaComPadrao(const QString& nome, const QString& padrao) {
    return CasaCuringa(nome, padrao);
}

QStringList RetornaArquivosDoFiltro(const QString& pasta, const QString& padrao) {
    QStringList caminhos;
    // Hidden files are listed too, "." and ".." are excluded, and the order is by name with case
    // ignored.
    const QFileInfoList itens = QDir(pasta).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                                          QDir::Name | QDir::IgnoreCase);
    // A copy being written (or left by a killed run) is never a source file.
    for (const QFileInfo& fi : itens)
        if (NomeCombinaComPadrao(fi.fileName(), padrao) && !NomeTemporarioDeGravacao(fi.fileName()))
            caminhos << fi.absoluteFilePath();
    return caminhos;
}

QStringList RetornaMensagemArquivoEsperado(const QString& nomeEsperado, const QString& itemFormato) {
    return {
        QString(),
        QStringLiteral("Arquivo-fonte <") + nomeEsperado +
            QStringLiteral("> não disponibilizado para os parâmetros de Formato, Ano e Mês, selecionados!"),
        QString(),
        QStringLiteral(
            "Disponibilize, na pasta-raiz da aplicação \"..\\Arquivos_FonteDados\" o arquivo indicado "
            "acima para o tipo selecionado (") +
            itemFormato + QLatin1Char(')'),
        QString(),
        TextoVerTopicoManual()};
}

QString MensagemModoDifere(const QString& letraNoNome) {
    return QStringLiteral("A indicação de modo de operação (") + letraNoNome +
           QStringLiteral(
               ") no nome do arquivo difere do padrão selecionado na caixa \"Modo\" da tela principal "
               "( Homologação Produção )!");
}

QString MensagemExtensaoDifere(const QString& extensao, const QString& itemFormato) {
    return QStringLiteral("A extensão do arquivo selecionado (") + extensao +
           QStringLiteral(") difere do padrão selecionado na caixa \"Opções de Formato\" ") + itemFormato;
}

QString MensagemExtensaoInvalida() {
    return QStringLiteral("Extensão do arquivo deve corresponder a um tipo .xlsx, .xml ou txt!");
}

// The checks run in this order and the first failure returns, so a name of the wrong length is
// never checked for its IE or prefix. Each message ends with a newline.
QString VerificaEstruturaNomeFonte(const QString& nome) {
    if (nome.size() != 33 && nome.size() != 34)
        return QStringLiteral(
            "Tamanho do nome do arquivo deve corresponder a 33 para xml/txt ou 34 caracteres para "
            "xlsx!\n");
    if (!ChecaInscZQ(nome.mid(9, 13)))
        return QStringLiteral("Inscrição estadual do Declarante no arquivo inválida!\n");
    if (nome.left(4) != QLatin1String("BRV_"))
        return QStringLiteral(
            "4 primeiros caracteres do nome do arquivo deve corresponder ao prefixo \"BRV_\"!\n");
    const QString letra = nome.mid(4, 1);
    if (letra != QLatin1String("P") && letra != QLatin1String("H"))
        return QStringLiteral(
            "Posição 5 do nome do arquivo deve corresponder à letra <P> de Produção ou <H> de "
            "Homologação!\n");
    return QString();
}

// The production rule is a plain string comparison of the six characters at 24-29 (year and month)
// against the literal. It applies only when the name contains "_P_" and regraProducao is set.
QString LeAnoNomeFonte(const QString& nome, int anoAtual, bool regraProducao, int* ano) {
    *ano = 0;
    const auto n = LeNumero(QStringView(nome).mid(23, 4));
    if (!n) return QStringLiteral("Posição referente ao ano inválida!\n");
    if (*n < kAnoInicialFonte || *n > anoAtual)
        return QStringLiteral("Ano de referência da apuração deve estar entre 2022 e ") +
               QString::number(anoAtual) + QLatin1Char('\n');
    // Production media are accepted by the tax office only from July 2023 on.
    if (regraProducao && nome.contains(QLatin1String("_P_")) && nome.mid(23, 6) < QLatin1String("202307"))
        return QStringLiteral(
            "Referências de arquivos em modo Produção devem ser considerados somente a partir de "
            "07/2023.\n");
    *ano = *n;
    return QString();
}

QString LeMesNomeFonte(const QString& nome, int* mes) {
    *mes = 0;
    // LeNumero alone would also take a blank-padded or signed pair. Membership in the list plus
    // the 1..12 range leaves only "01" to "12".
    const QString texto = nome.mid(27, 2);
    const auto n = LeNumero(texto);
    if (!n) return QStringLiteral("Posição referente ao mês inválida!\n");
    // The two characters must be one of the listed months ("1" or "-1" are numbers, but no month).
    if (texto.size() != 2 || !QStringLiteral("01-02-03-04-05-06-07-08-09-10-11-12").contains(texto) ||
        *n < 1 || *n > 12)
        return QStringLiteral("Posição referente ao mês não encontrada no nome do arquivo!\n");
    *mes = *n;
    return QString();
}

VerificacaoNomeFonte VerificaNomeFonteNaConfirmacao(const QString& nome, const QString& letraModo,
                                                    const QString& itemFormato, int anoAtual,
                                                    const std::function<void(const QString&)>& marca) {
    // Lets marca be empty: every mark then goes nowhere.
    const auto marcar = [&](const QString& m) {
        if (marca) marca(m);
    };
    VerificacaoNomeFonte r;
    // Every check sees the upper-cased name, so a name written in lower case still matches an
    // upper-case letraModo and itemFormato.
    const QString n = nome.toUpper();
    const QString letra = n.mid(4, 1);
    const QString extensao = ExtensaoArquivo(n);
    if (letra != letraModo)
        r.problema = MensagemModoDifere(letra) + QLatin1Char('\n');
    else if (extensao != itemFormato.toUpper())
        r.problema = MensagemExtensaoDifere(extensao, itemFormato.toUpper()) + QLatin1Char('\n');
    else
        r.problema = VerificaEstruturaNomeFonte(n);
    // Mark 03 carries the first problem text, which is empty when the mode, format and structure
    // checks pass.
    marcar(QStringLiteral(" Processo - 03 ") + r.problema);
    if (!r.problema.isEmpty()) return r;

    marcar(QStringLiteral(" Processo - 04-A"));
    // The year and the month are both read even when the year fails, so r.ano and r.mes each hold
    // their own value or 0.
    const QString problemaAno = LeAnoNomeFonte(n, anoAtual, true, &r.ano);
    marcar(QStringLiteral(" Processo - 04-B"));
    marcar(QStringLiteral(" Processo - 05-A"));
    const QString problemaMes = LeMesNomeFonte(n, &r.mes);
    marcar(QStringLiteral(" Processo - 05-B"));
    // A later problem replaces an earlier one.
    r.problema = problemaMes.isEmpty() ? problemaAno : problemaMes;
    return r;
}

} // namespace brenvo
