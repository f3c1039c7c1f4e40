// The pipe-separated text export of a table and the saving of the viewer's text listing.

#include "export/exportacao.h"

#include "data/tabela.h"
#include "util/codificacao.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace brenvo {

namespace {

// Title of the cancel question asked during ExpCSV.
const QString kTituloInterrupcao = QStringLiteral("Interrupção de Tarefa");

// A text field without a size limit holds what the client dataset keeps in a memo.
bool EhMemo(const Campo& c) {
    return c.Tipo() == TipoCampo::Texto && c.Tamanho() == 0;
}

// A memo always gets a leading apostrophe, and non-text fields go out as they are displayed. Other
// text fields have their separators replaced, and long digit values are marked.
QString ValorCsv(const Tabela& t, int posicao, int campo) {
    const Campo& c = t.CampoDef(campo);
    QString exibido = t.TextoExibicaoEm(posicao, campo);
    if (EhMemo(c)) return QLatin1Char('\'') + exibido;
    if (c.Tipo() != TipoCampo::Texto) return exibido;
    // Neither separator may stand inside a value: the file keeps one column per field.
    exibido.replace(QLatin1Char(';'), QLatin1Char('!'));
    exibido.replace(QLatin1Char('|'), QLatin1Char('!'));
    // A long digit text (a key, a CPF) must stay text in a spreadsheet that opens the file.
    if (t.TextoEm(posicao, campo).trimmed().size() > 14 && !exibido.isEmpty() && exibido.at(0).isDigit() &&
        exibido.at(0).unicode() < 0x80)
        exibido.prepend(QLatin1Char('\''));
    return exibido;
}

QString Nativo(const QString& caminho) {
    return QDir::toNativeSeparators(caminho);
}

} // namespace

// The comparison is case-sensitive, so "a.CSV" becomes "a.CSV.csv".
QString AplicaExtensaoCsv(const QString& nome) {
    return QFileInfo(nome).suffix() == QStringLiteral("csv") ? nome : nome + QStringLiteral(".csv");
}

// Builds every line in memory and writes the file once. Each field, the last included, is followed
// by '|', titles too. NomeEstrutural picks field names over display labels. Returns false only
// when the write fails.
bool ExpCSV(Sistema& s, Tabela& DataSet, const QString& Arq, bool NomeEstrutural) {
    std::vector<int> visiveis;
    for (int i = 0; i < DataSet.QuantidadeCampos(); ++i)
        if (DataSet.CampoDef(i).visivel) visiveis.push_back(i);

    QStringList linhas;
    QString titulo;
    for (int i : visiveis) {
        const Campo& c = DataSet.CampoDef(i);
        titulo += (NomeEstrutural ? c.Nome() : c.RotuloExibicao()) + QLatin1Char('|');
    }
    linhas << titulo;

    // The current row is bookmarked before the freeze and restored afterwards, so walking the
    // records does not move the grid's position.
    const Marcador marcado = DataSet.MarcaLinhaAtual();
    s.Cancelado = false;
    {
        CongelamentoTabela congela(DataSet);
        const int total = DataSet.QuantidadeRegistros();
        linhas.reserve(total + 1);
        // A cancel breaks out of the field loop, but the partly built row is still appended, and
        // the loop's test then stops.
        for (int p = 0; p < total && !s.Cancelado; ++p) {
            QString linha;
            for (int i : visiveis) {
                linha += ValorCsv(DataSet, p, i);
                linha += QLatin1Char('|');
                if (s.ui.EscapePressionado() &&
                    s.ui.Pergunta(kTituloInterrupcao, QStringLiteral("Confirma cancelamento?"))) {
                    s.Cancelado = true;
                    break;
                }
            }
            linhas << linha;
            s.ui.ProcessaEventosSeDevido();
        }
    }
    if (!marcado.Vazio()) DataSet.VaiParaMarcador(marcado);

    // The file is written even after a cancel, holding the rows gathered so far.
    try {
        GravaLinhasArquivo(Arq, linhas);
    } catch (const ErroGravacao& e) {
        s.ui.Mensagem(kMsgErroExportacao + QStringLiteral("\n\n") + e.motivo(), QString(), Icone::Erro);
        return false;
    }
    if (s.Cancelado) {
        s.ui.Mensagem(QStringLiteral("Tarefa cancelada pelo usuário!\nArquivo salvo parcialmente."));
    } else {
        const QFileInfo fi(Arq);
        s.ui.Mensagem(QStringLiteral("Dados exportados com sucesso para: \n\n") + Nativo(fi.absolutePath()) +
                      QStringLiteral("\ncomo ") + fi.fileName());
    }
    return true;
}

// The default name comes from the parameters, and the export always uses field names as titles.
void ExportaGradeParaCsv(Sistema& s, Tabela* DataSet) {
    if (!DataSet) return;
    QString caminho = s.Parametros.Arquivo_Csv;
    if (!s.ui.EscolheArquivo(true, QStringLiteral("Exportar para arquivo .CSV"),
                             QStringLiteral("Arquivos CSV (*.csv);;Todos os arquivos (*.*)"), caminho) ||
        caminho.isEmpty())
        return;
    ExpCSV(s, *DataSet, AplicaExtensaoCsv(caminho), true);
}

// Names the file after the media and writes it into the export folder under DirCorrente. Returns
// false, with the message shown, when there is no usable name or the write fails.
bool ExportaTextoParaArquivo(Sistema& s, const QString& nmArquivoMidia, const QString& texto) {
    // The name comes from inside the media: only its last part is taken, so that it cannot lead
    // anywhere else.
    QString base = QFileInfo(nmArquivoMidia.trimmed()).fileName();
    // lastIndexOf must be above 0, so "Mapa.zib" becomes "Mapa" while ".cfg" stays whole.
    const int ponto = base.lastIndexOf(QLatin1Char('.'));
    if (ponto > 0) base.truncate(ponto);
    if (base.isEmpty() || base == QStringLiteral(".")) {
        s.ui.Mensagem(kMsgErroExportacao + QStringLiteral("\n\nA mídia não informa o nome do seu arquivo."),
                      QString(), Icone::Erro);
        return false;
    }
    const QString pasta = s.DirCorrente + kPastaExportacoesTxt;
    const QString nome = base + QStringLiteral(".txt");
    try {
        if (!QDir().mkpath(pasta))
            throw ErroGravacao(QStringLiteral("Não foi possível criar a pasta %1").arg(Nativo(pasta)));
        GravaTextoArquivo(pasta + QLatin1Char('/') + nome, texto);
    } catch (const ErroGravacao& e) {
        s.ui.Mensagem(kMsgErroExportacao + QStringLiteral("\n\n") + e.motivo(), QString(), Icone::Erro);
        return false;
    }
    s.ui.Mensagem(QStringLiteral("Arquivo salvo na pasta-raiz da aplicação (...\\Exportacoes_TXT) como:\n") +
                  nome);
    return true;
}

} // namespace brenvo
