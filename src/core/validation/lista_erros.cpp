/*
 * Builds the error report kept in Sistema::slErros and writes it to disk.
 * ConsisteIntegridadeEntreTabelas checks that each producer IE in slIeDados occurs in both the
 * invoice and the producer tables. It runs only while slErros is still empty, and then appends one
 * line per missing link followed by a footer. AcrescentaMetadadosEmSlErros appends an appendix
 * describing the visible fields of the three tables. GravaTempoErros writes the lines in
 * Windows-1252 with CRLF endings. The three TextosConsistencia sets carry the wording for each
 * kind of input and two flags that decide whether a status message is shown and whether IEs are
 * trimmed. The XML set turns both off and the spreadsheet set turns both on.
 */
#include "validation/lista_erros.h"

#include "sistema/sistema.h"
#include "util/codificacao.h"
#include "util/gravacao.h"
#include "util/texto.h"

#include <QHash>

#include <vector>

namespace brenvo {

const TextosConsistencia ConsistenciaXml{
    QStringLiteral(" - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal."),
    QStringLiteral(" - ocorrência de operação de recebimento sem correspondência na tabela de produtores."),
    false, false};

const TextosConsistencia ConsistenciaTexto{
    QStringLiteral(
        " - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela de Nota "
        "Fiscal (Tipo 311)."),
    QStringLiteral(" - ocorrência de operação de recebimento (Tipo 211) sem correspondência na tabela de "
                   "produtores (Tipo 411)."),
    false, true};

const TextosConsistencia ConsistenciaPlanilha{
    QStringLiteral(" - ocorrência de operação de recebimento sem correspondência na tabela de Nota Fiscal."),
    QStringLiteral(" - ocorrência de operação de recebimento sem correspondência na tabela de Produtores."),
    true, true};

namespace {

const QString kCampoIe = QStringLiteral("CD_PRODUTOR_IE");

// Which of the IEs looked for (each numbered once, however often the list repeats it) some row of a
// table holds, null ones as the empty text, over its current filter. The rows' IEs are only looked up,
// never kept: a month's table would otherwise make a text and a set entry for each of its rows.
std::vector<char> IesPresentes(const Tabela& t, const QHash<QString, int>& procuradas) {
    // One flag per distinct IE, indexed by the number it was given; a closed table leaves them all
    // 0.
    std::vector<char> presente(static_cast<std::size_t>(procuradas.size()), 0);
    if (!t.Aberta()) return presente;
    const int campo = t.IndiceCampo(kCampoIe);
    const int n = t.QuantidadeRegistros();
    QString ie;
    for (int i = 0; i < n; ++i) {
        // One reused buffer receives each row's IE, so no text is kept for a row.
        t.TextoEm(i, campo, ie);
        const auto it = procuradas.constFind(ie);
        if (it != procuradas.cend()) presente[static_cast<std::size_t>(*it)] = 1;
    }
    return presente;
}

// Field types in the appendix: name, size and decimals.
struct DescricaoTipo {
    QString nome;
    int tamanho;
    QString casas;
};

DescricaoTipo DescreveTipo(const Campo& c) {
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        return {QStringLiteral("Alfanumérico"), c.Tamanho(), QStringLiteral("-")};
    case TipoCampo::Inteiro:
        // Non-text types have a fixed width and decimal count for the appendix; only text uses the
        // field's own size.
        return {QStringLiteral("Inteiro"), 14, QStringLiteral("-")};
    case TipoCampo::Decimal:
        return {QStringLiteral("Decimal"), 13, QStringLiteral("2")};
    case TipoCampo::Data:
        return {QStringLiteral("Data"), 10, QStringLiteral("-")};
    case TipoCampo::DataHora:
        return {QStringLiteral("Data-Hora"), 19, QStringLiteral("-")};
    }
    // Reached only by a type value none of the cases names.
    return {QString(), 0, QStringLiteral("-")};
}

QString LinhaDoCampo(const Campo& c) {
    const DescricaoTipo tipo = DescreveTipo(c);
    // PadRight fills on the left. Size and decimals are each right-aligned in 5 and joined by a
    // blank, then the 11 characters are dot-filled on the left to 17; Decimal gives "......   13
    // 2".
    const QString tamanho = PadRight(PadRight(QString::number(tipo.tamanho), 5, QLatin1Char(' ')) +
                                         QLatin1Char(' ') + PadRight(tipo.casas, 5, QLatin1Char(' ')),
                                     17, QLatin1Char('.'));
    const bool zeroSeInexistente =
        c.Numerico() && QStringLiteral("VR_BC/VR_DEDUCOES/VR_ICMS/VR_INCENTIVO/VR_FRETE").contains(c.Nome());
    const QString requerido =
        zeroSeInexistente ? QStringLiteral("preencher com zero se inexistente") : QStringLiteral("Sim");
    // PadLeft fills on the right, so name, label and type each get dot leaders up to their column
    // width.
    return PadLeft(c.Nome(), 30, QLatin1Char('.')) + PadLeft(c.RotuloExibicao(), 60, QLatin1Char('.')) +
           PadLeft(tipo.nome, 25, QLatin1Char('.')) + tamanho + QStringLiteral("  ") +
           PadLeft(requerido, 35, QLatin1Char(' '));
}

void AcrescentaCampos(QStringList& l, const Tabela& t) {
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        // Hidden fields are left out, and the rest keep the table's order.
        if (c.visivel) l << LinhaDoCampo(c);
    }
}

} // namespace

void GravaTempoErros(Sistema& s) {
    // A megabyte at a time: a report of a million lines never sits whole in memory a second time.
    ArquivoNovo arquivo(s.DirCorrente + ArquivoTempoErros);
    QByteArray bloco;
    // Slack beyond the megabyte holds the last line appended before a flush.
    bloco.reserve((1 << 20) + 4096);
    for (const QString& linha : s.slErros) {
        bloco += ParaWindows1252(linha);
        bloco += "\r\n";
        if (bloco.size() >= (1 << 20)) {
            arquivo.Escreve(bloco);
            bloco.resize(0);
        }
    }
    // Writes whatever is left over, possibly nothing, before the file is concluded.
    arquivo.Escreve(bloco);
    arquivo.Conclui();
}

void ConsisteIntegridadeEntreTabelas(Sistema& s, const TextosConsistencia& textos) {
    // Runs only when there are IEs and no earlier error, so this check reports on an otherwise
    // clean declaration.
    if (s.slIeDados.isEmpty() || !s.slErros.isEmpty()) return;
    if (textos.mostraStatus) s.ui.Status(QStringLiteral("Consistindo integridade entre tabelas..."));

    const QStringList& ies = s.slIeDados;
    // The list may hold an IE per receipt: each distinct one is numbered, each entry keeps its number.
    QHash<QString, int> procuradas;
    std::vector<int> numeroDe(static_cast<std::size_t>(ies.size()));
    for (qsizetype k = 0; k < ies.size(); ++k) {
        const QString chave = textos.comparaAparado ? TrimDelphi(ies[k]) : ies[k];
        auto it = procuradas.constFind(chave);
        // Numbers follow first appearance: ["1", "2", "1"] gives 1 -> 0 and 2 -> 1, and numeroDe
        // becomes [0, 1, 0].
        if (it == procuradas.cend()) it = procuradas.insert(chave, static_cast<int>(procuradas.size()));
        numeroDe[static_cast<std::size_t>(k)] = *it;
    }
    const std::vector<char> notas = IesPresentes(s.dados->cdsNotasFiscais, procuradas);
    const std::vector<char> produtores = IesPresentes(s.dados->cdsProdutores, procuradas);
    const qsizetype antes = s.slErros.size();
    // Every entry is reported, so an IE repeated in the list gives one line per occurrence, in
    // list order, with its untrimmed text.
    for (qsizetype k = 0; k < ies.size(); ++k) {
        const auto numero = static_cast<std::size_t>(numeroDe[static_cast<std::size_t>(k)]);
        if (!notas[numero]) s.slErros << QStringLiteral("IE_Produtor ") + ies[k] + textos.semNotaFiscal;
        if (!produtores[numero]) s.slErros << QStringLiteral("IE_Produtor ") + ies[k] + textos.semProdutor;
    }
    // The ruler and explanation are appended only when this check added lines.
    if (s.slErros.size() > antes) {
        s.slErros << QString(182, QLatin1Char('-'));
        s.slErros << QStringLiteral(
            "Esta consistência se baseou nos registros de declaração de recebimentos em "
            "relação à existência dos respectivos registros de Produtores e de Notas "
            "Fiscais esperados em contrapartida.");
    }
}

void AcrescentaMetadadosEmSlErros(Sistema& s) {
    // The appendix's rulers are 250 characters wide, while the integrity check's ruler is 182.
    const QString traco(250, QLatin1Char('-'));
    const QString igual(250, QLatin1Char('='));
    QStringList& l = s.slErros;

    l << QString() << traco << QStringLiteral("TABELA AUXILIAR DE DEFINIÇÃO DE CAMPOS")
      << QStringLiteral("TABELA/Campos.................Descrição......................................."
                        "............Tipo.........................Tamanho/Casas..Requerido")
      << igual;

    l << QStringLiteral("Produtores - ocorrências: 1-1") << igual;
    AcrescentaCampos(l, s.dados->cdsProdutores);

    l << igual << QStringLiteral("Notas Fiscais Globais dos Recebimentos Mensais - ocorrências: 1-N")
      << traco;
    AcrescentaCampos(l, s.dados->cdsNotasFiscais);

    l << igual << QStringLiteral("Operações de recebimentos leite pelo Declarante - ocorrências: 1-N")
      << traco;
    AcrescentaCampos(l, s.dados->cdsDados);

    // The legend for the "1-1" and "1-N" occurrence counts shown in the table headings.
    l << traco << QStringLiteral("Ocorrências: 1-1 = requerido e limitado a 1 registro")
      << QStringLiteral("             1-N = requerido até o limite de emissões necessárias para o período");
}

} // namespace brenvo
