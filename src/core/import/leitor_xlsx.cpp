/*
 * Imports a declarant's month from a workbook: ImportaTabelasDaPlanilha runs Prepara, Le and
 * Finaliza on one ImportacaoPlanilha, and Le reads the first three worksheets by position into the
 * producers, receipts and invoices tables. For each sheet, CopiaGrade binds every column to a
 * table field and a Papel from the row-1 titles and reports error cells, and FormulasSemValor
 * reports formulas that have no result. LeRegistros then hands each row to LeLinha, which converts
 * the cells column by column and keeps the record only when the row added no line to slErros.
 * Problems build up in slErros, and an exception empties all three tables before it propagates.
 */
#include "import/leitor_xlsx.h"

#include "import/planilha_xlsx.h"
#include "sistema/sistema.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/valida_campo.h"
#include "validation/validadores.h"

#include <QSet>

#include <charconv>
#include <memory>
#include <string_view>
#include <vector>

namespace brenvo {

namespace {

// Exact name of the producer IE field; it is compared with upper-cased field names and echoed in
// this field's messages.
const QString kIeProdutor = QStringLiteral("CD_PRODUTOR_IE");

// Blanks and controls off both ends, as TrimDelphi does (UTF-8 continuation bytes are never
// below 0x80, so bytes are enough).
std::string_view Apara(std::string_view t) {
    // Bytes 0 to 32 are trimmed, so "\t 12 \r" becomes "12"; the result is a narrower view of the
    // same storage, and nothing is copied.
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= 32)
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= 32)
        t.remove_suffix(1);
    return t;
}

// What a column's title makes of its cells.
enum class Papel {
    // Nenhum also covers a bound field whose type matches none of the roles below: LeLinha skips
    // an unbound column, and Converte leaves such a field unset.
    Nenhum,
    Chave,
    Placa,
    Cpf,
    Cnpj,
    Texto,
    Data,
    DataHora,
    Numero,
    Inteiro,
    IeProdutor,
    OutraIe
};

// An IE column repeats the same value row after row (a producer's receipts): its last check is kept.
enum class ResultadoIe { NaoDigitos, Invalida, Valida };

// One per worksheet column, indexed by column number minus one, and rebuilt for each sheet.
struct Coluna {
    int campo = -1; // -1: the title names no field
    Papel papel = Papel::Nenhum;
    QString nome, rotulo;
    // ultimoTexto, ultimaIe and ultimoResultado hold the trimmed text ConfereIe last checked, its
    // padded 13-character form and the verdict; they count only once temUltimo is set.
    std::string ultimoTexto;
    QString ultimaIe;
    ResultadoIe ultimoResultado = ResultadoIe::NaoDigitos;
    bool temUltimo = false;
};

// Holds one import across the three sheets: the IE sets and the count of unrecognised titles last
// for the whole workbook, while colunas_ and folha_ describe only the current sheet.
class ImportacaoPlanilha {
public:
    // tabelas_ is built from s_, which is declared before it, so the reference it receives is
    // already bound.
    explicit ImportacaoPlanilha(Sistema& s)
        : s_(s), produtores_(s.dados->cdsProdutores), dados_(s.dados->cdsDados),
          notas_(s.dados->cdsNotasFiscais) {}

    void Prepara();
    bool Le(LeitorPlanilha& pasta);
    void Finaliza();

private:
    void LeFolha(LeitorPlanilha& pasta, int posicao, Tabela& t);
    void CopiaGrade(const GradePlanilha& g, Tabela& t);
    void FormulasSemValor(const GradePlanilha& g);
    void LeRegistros(const GradePlanilha& g, int posicao, Tabela& t);
    // False when the Escape question was answered Yes.
    bool LeLinha(const GradePlanilha& g, int posicao, int r, Tabela& t);
    void Converte(const Coluna& col, std::string_view texto, int posicao, int r, int c, Tabela& t);
    // The column's value as an IE of 13 digits, and what its check gave.
    ResultadoIe ConfereIe(Coluna& col, std::string_view texto);
    // Leaves two parentheses open ("(nome rotulo(valor"), and each caller appends text that starts
    // with "))" or ")" to close them. r and c are zero-based here and are shown one-based, so r =
    // 1, c = 0 reads "linha 2 coluna 1".
    QString Erro(int r, int c, const Coluna& col, const QString& valor) const {
        return folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(r + 1) +
               QStringLiteral(" coluna ") + QString::number(c + 1) + QStringLiteral(" (") + col.nome +
               QLatin1Char(' ') + col.rotulo + QLatin1Char('(') + CortaValorEcoado(valor);
    }

    Sistema& s_;
    Tabela& produtores_;
    Tabela& dados_;
    Tabela& notas_;
    QString folha_;               // SHEET: "Planilha " + name, padded with "." to 35
    std::vector<Coluna> colunas_; // by column, from the titles
    QSet<QString> slIeDuplicadas; // producer IEs met on the producers sheet
    QSet<QString> iesDados_;      // receipt IEs already in slIeDados
    // Titles not recognised on the sheets read so far: only they bring the title explanation and the
    // field definitions into the report.
    qsizetype ColunasNaoIdentificadas = 0;
    TabelasEmLeitura tabelas_{s_};
};

// Turns off the flags for the table procedures while rows are written, empties the previous error
// and receipt-IE lists and resets cancellation; Finaliza sets the procedure flags back from the
// operating mode.
void ImportacaoPlanilha::Prepara() {
    s_.ProcessandoFontes = true;
    s_.ConsiderarProcedimentoDados = false;
    s_.ConsiderarProcedimentoProdutores = false;
    s_.ConsiderarProcedimentoNotas = false;
    tabelas_.Prepara(true);
    s_.Cancelado = false;
    s_.slErros.clear();
    s_.slIeDados.clear();
}

bool ImportacaoPlanilha::Le(LeitorPlanilha& pasta) {
    // A workbook with fewer than three sheets throws ErroPlanilha before any table is touched.
    if (pasta.QuantidadeFolhas() < 3)
        throw ErroPlanilha(
            QStringLiteral("A pasta de trabalho tem %1 planilha(s); são lidas as três primeiras: produtores, "
                           "recebimentos e notas fiscais.")
                .arg(pasta.QuantidadeFolhas()));
    // Sheet i (1-based) goes to tabelas[i - 1]: 1 producers, 2 receipts, 3 invoices. LeLinha and
    // Converte rely on these positions for the repeated-IE rule, slIeDados and the date-period
    // check.
    Tabela* tabelas[] = {&produtores_, &dados_, &notas_};
    QString anterior;
    // A cancellation on one sheet stops the loop before the next sheet.
    for (int i = 1; i <= 3 && !s_.Cancelado; ++i) {
        Tabela& t = *tabelas[i - 1];
        s_.PosLinhaLida = 0;
        // Change recording is turned off for each table before its sheet is written.
        t.DefineRegistraAlteracoes(false);
        // The first status names no sheet, since anterior is still empty; later ones name the
        // sheet just read.
        s_.ui.Status(QStringLiteral("Importando ") + anterior + QStringLiteral(". Aguarde..."));
        const QString nome = pasta.NomeFolha(i);
        // Sheet "Dados" gives "Planilha Dados" padded with dots to 35 characters, which prefixes
        // every line this sheet adds.
        folha_ = PadLeft(QStringLiteral("Planilha ") + nome, 35, QLatin1Char('.'));
        s_.ui.Status(QStringLiteral("Importando dados da planilha ") + nome + QStringLiteral(". Aguarde..."));
        LeFolha(pasta, i, t);
        anterior = nome;
    }

    // The explanation is added once for the whole workbook, after all three sheets, when any title
    // went unrecognised.
    if (ColunasNaoIdentificadas > 0) {
        s_.slErros
            << QString(182, QLatin1Char('-'))
            << QStringLiteral(
                   "As mensagens contendo a expressão (\"Coluna não reconhecida na estrutura da tabela "
                   "padrão\") referem-se a nomes de colunas não definidos corretamente no arquivo-fonte, "
                   "portanto diferentes do esperado para a estrutura da tabela criada para receber os "
                   "respectivos valores.")
            << QStringLiteral(
                   "Consulte o manual para os tópicos \"IMPORTANDO DADOS PARA UM ARQUIVO...(EXCEL, "
                   "XML ou TEXTO) para mais informações.");
    }
    // The cross-table check runs even when the sheets reported problems or the reading was
    // cancelled.
    ConsisteIntegridadeEntreTabelas(s_, ConsistenciaPlanilha);
    // With any line in slErros, each table cancels the record it is still editing, and the field
    // definitions are added only when some title was unrecognised.
    if (!s_.slErros.isEmpty()) {
        for (Tabela* t : tabelas)
            if (t->EmEdicao()) t->Cancela();
        if (ColunasNaoIdentificadas > 0) AcrescentaMetadadosEmSlErros(s_);
    }
    // True only with an empty error list and no cancellation.
    return s_.slErros.isEmpty() && !s_.Cancelado;
}

// colunas_ is cleared first, so the bindings of the previous sheet never apply to this one, even
// when this sheet reads no records.
void ImportacaoPlanilha::LeFolha(LeitorPlanilha& pasta, int posicao, Tabela& t) {
    colunas_.clear();
    {
        // The grid lives only in this block and is released before the next sheet is read.
        const GradePlanilha g = pasta.LeFolha(posicao);
        // A sheet that is empty or holds only its title row binds no columns and reads no records.
        if (g.UltimaLinha() > 1) {
            CopiaGrade(g, t);
            FormulasSemValor(g);
            // After a title or reading problem no more records are read, here or on the next sheets.
            if (s_.slErros.isEmpty()) LeRegistros(g, posicao, t);
        }
        s_.ui.Status(QStringLiteral("Consistindo integridade entre tabelas..."));
        s_.ui.Status(QStringLiteral("Excluindo dados temporários de importações anteriores..."));
    }
}

// The titles, and the cells that hold no text (error cells).
void ImportacaoPlanilha::CopiaGrade(const GradePlanilha& g, Tabela& t) {
    // colunas_ gets one unbound entry per column up to the last used one, so LeLinha visits every
    // column even when its title is blank.
    const int ultimaColuna = g.UltimaColuna();
    colunas_.assign(static_cast<std::size_t>(ultimaColuna), Coluna());
    const bool comErros = g.QuantidadeErros() > 0;
    for (int l = 1; l <= g.UltimaLinha(); ++l) {
        // Without error cells only row 1, the titles, is scanned. With error cells every row is
        // scanned for them, and titles are still taken from row 1 only.
        if (l > 1 && !comErros) break;
        for (int c = 1; c <= ultimaColuna; ++c) {
            if (g.Erro(l, c)) {
                // The field at the column's position names the cell, whatever the column's title.
                if (c - 1 < t.QuantidadeCampos()) {
                    // An error cell in column 3 is named after field 2 of the table whenever the
                    // table has at least three fields; continue then moves on to the next column
                    // of the same row.
                    s_.slErros
                        << folha_ + QStringLiteral(": Linha: ") + QString::number(l) +
                               QStringLiteral("  -> Campo ") +
                               PadLeft(t.CampoDef(c - 1).Nome(), 20, QLatin1Char('.')) +
                               QStringLiteral(
                                   ": erro de leitura (valor não informado, nulo ou inválido) - verificar e "
                                   "preencher - admitido zero \"0\" para (valor) ou vazio (\"\") para texto");
                    continue;
                }
                s_.slErros
                    << folha_ + QStringLiteral(": Linha: ") + QString::number(l) +
                           QStringLiteral(
                               " - Provável valor numérico não atribuído à coluna ou com indicador #N/D na "
                               "célula. Substituir por \"0\" ou pelo texto exigido para o tipo da coluna.");
                // Past the table's fields one message covers the row, and the rest of its columns
                // are not scanned.
                break;
            }
            if (l != 1) continue;
            // Blank titles leave their column unbound; the unrecognised-title check upper-cases
            // the title, while the binding below also strips its accents.
            const QString titulo = TrimDelphi(g.Texto(l, c));
            if (titulo.isEmpty()) continue;
            if (t.ProcuraCampo(titulo.toUpper()) < 0) {
                ++ColunasNaoIdentificadas;
                s_.slErros
                    << folha_ + QStringLiteral(": Linha de títulos de colunas: Coluna ") +
                           PadLeft(titulo, 30, QLatin1Char('.')) +
                           QStringLiteral(
                               " não reconhecida na estrutura da tabela padrão. Ver tabela de definição de "
                               "campos no final deste relatório ou no manual.");
            }
            // The binding is made even when the check above reported the title.
            Coluna& col = colunas_[static_cast<std::size_t>(c - 1)];
            col.campo = t.ProcuraCampo(TiraAcentos(titulo.toUpper()));
            if (col.campo < 0) continue;
            const Campo& campo = t.CampoDef(col.campo);
            col.nome = campo.Nome();
            col.rotulo = campo.RotuloExibicao();
            const QString n = col.nome.toUpper();
            // The first rule that matches sets the role. The exact names come before the substring
            // tests, so CD_PRODUTOR_IE is IeProdutor and not OutraIe, and a name holding "_IE" is
            // OutraIe even when it also holds "_CPF".
            if (n == QLatin1String("CD_CHAVE"))
                col.papel = Papel::Chave;
            else if (n == QLatin1String("CD_PLACA"))
                col.papel = Papel::Placa;
            else if (n == kIeProdutor)
                col.papel = Papel::IeProdutor;
            else if (n.contains(QLatin1String("_IE")))
                col.papel = Papel::OutraIe;
            else if (n.contains(QLatin1String("_CPF")))
                col.papel = Papel::Cpf;
            else if (n.contains(QLatin1String("_CNPJ")))
                col.papel = Papel::Cnpj;
            else if (campo.Tipo() == TipoCampo::Texto)
                col.papel = Papel::Texto;
            else if (campo.Tipo() == TipoCampo::Data)
                col.papel = Papel::Data;
            else if (campo.Tipo() == TipoCampo::DataHora)
                col.papel = Papel::DataHora;
            else if (campo.Tipo() == TipoCampo::Decimal)
                col.papel = Papel::Numero;
            else if (campo.Tipo() == TipoCampo::Inteiro)
                col.papel = Papel::Inteiro;
        }
    }
}

// A formula without its stored result would read as an empty cell: each one is a problem line.
void ImportacaoPlanilha::FormulasSemValor(const GradePlanilha& g) {
    // Each pair is a row and a column as the grid gives them, echoed unchanged, and the column is
    // named only when its title bound a field. LeFolha calls this before it tests slErros, so one
    // formula without a value keeps the sheet's records from being read.
    for (const auto& [l, c] : g.FormulasSemValor()) {
        QString campo;
        if (c - 1 < static_cast<int>(colunas_.size())) {
            const Coluna& col = colunas_[static_cast<std::size_t>(c - 1)];
            if (col.campo >= 0)
                campo = QStringLiteral(" (") + col.nome + QLatin1Char(' ') + col.rotulo + QLatin1Char(')');
        }
        s_.slErros << folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(l) +
                          QStringLiteral(" coluna ") + QString::number(c) + campo +
                          QStringLiteral(" - fórmula sem valor calculado — abra e salve a planilha no "
                                         "programa de planilhas");
    }
}

void ImportacaoPlanilha::LeRegistros(const GradePlanilha& g, int posicao, Tabela& t) {
    // Row 1 holds the titles, so record r is on sheet row r + 1; a sheet whose last row is 5
    // yields four records.
    const int registros = g.UltimaLinha() - 1;
    s_.ui.Progresso(0, registros);
    for (int r = 1; r <= registros; ++r) {
        s_.PosLinhaLida = r;
        // Checked before each row: reading stops once the list holds 1000 lines or more.
        if (s_.slErros.size() > 999) break;
        s_.ui.Progresso(r, registros);
        s_.ui.ProcessaEventosSeDevido();
        // A row whose first cell is blank after trimming is skipped without a message.
        if (Apara(g.Utf8(r + 1, 1)).empty()) continue;
        // A false return means the user confirmed cancelling; the rest of the sheet is not read.
        if (!LeLinha(g, posicao, r, t)) return;
    }
}

// When consecutive rows hold the same text in a column, the previous verdict and ultimaIe are
// reused, so a producer's IE repeated down the receipts sheet is checked once. The text is padded
// with '0' to 13 characters before the digit and check-digit tests, and the IE stored and reported
// is that padded form.
ResultadoIe ImportacaoPlanilha::ConfereIe(Coluna& col, std::string_view texto) {
    if (col.temUltimo && col.ultimoTexto == texto) return col.ultimoResultado;
    col.ultimoTexto.assign(texto);
    col.ultimaIe = PadRight(QString::fromUtf8(texto), 13, QLatin1Char('0'));
    col.ultimoResultado = !SoDigitos(col.ultimaIe)     ? ResultadoIe::NaoDigitos
                          : !ChecaInscZQ(col.ultimaIe) ? ResultadoIe::Invalida
                                                       : ResultadoIe::Valida;
    col.temUltimo = true;
    return col.ultimoResultado;
}

bool ImportacaoPlanilha::LeLinha(const GradePlanilha& g, int posicao, int r, Tabela& t) {
    // antes records the list's size so the row can tell at the end whether any of its cells added
    // a line.
    const qsizetype antes = s_.slErros.size();
    const int ultima = static_cast<int>(colunas_.size());
    const bool producao = s_.ModoOperacional == moModoOperacionalProducao;
    // A new record is appended before any cell is read; Grava or Cancela at the end decides
    // whether it stays.
    t.Anexa();
    for (int c = 0; c < ultima; ++c) {
        // Escape is polled before each cell. Confirming cancels the record in progress and ends
        // the sheet.
        if (s_.ui.EscapePressionado() && s_.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"),
                                                        QStringLiteral("Confirma cancelamento?"))) {
            s_.Cancelado = true;
            t.Cancela();
            return false;
        }
        const std::string_view texto = Apara(g.Utf8(r + 1, c + 1));
        // An empty cell before the last column ends the row; what came before it stays.
        if (texto.empty() && c < ultima - 1) break;
        Coluna& col = colunas_[static_cast<std::size_t>(c)];
        // Unbound columns and cells that hold "#N/D" leave the field unset without a message.
        if (col.campo < 0 || texto == "#N/D") continue;
        // A character the media cannot carry.
        if (const int indevido = CaractereIndevidoUtf8(texto); indevido >= 0) {
            s_.slErros << folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(r + 1) +
                              QStringLiteral(" coluna ") + QString::number(c + 1) + QStringLiteral(" (") +
                              col.nome + QLatin1Char(' ') + col.rotulo + QStringLiteral(") - ") +
                              TextoCaractereIndevido(indevido);
            continue;
        }

        // The key's check digit is tested only in production mode; a valid key falls through to
        // Converte, which stores it as text.
        if (col.papel == Papel::Chave && producao) {
            const QString valor = QString::fromUtf8(texto);
            bool valida = false;
            try {
                valida = TestaChaveNFe(valor);
            } catch (const ErroConversao&) {
                valida = false; // a blank among the digits: as invalid as any other wrong key
            }
            if (!valida) {
                s_.slErros << Erro(r, c, col, valor) +
                                  QStringLiteral(")) Chave inválida quanto ao cálculo do DV");
                continue;
            }
        }
        // A valid plate is stored as read. An invalid one adds a line and leaves the field unset.
        if (col.papel == Papel::Placa) {
            const QString valor = QString::fromUtf8(texto);
            if (!TestaPlaca(valor)) {
                s_.slErros << Erro(r, c, col, valor) +
                                  QStringLiteral(")) Placa não informada ou inválida. Preencher com zeros se "
                                                 "inexistente (0000000)");
                continue;
            }
            t.DefineTexto(col.campo, valor);
            continue;
        }
        if (col.papel == Papel::IeProdutor) {
            const ResultadoIe resultado = ConfereIe(col, texto);
            const QString& ie = col.ultimaIe;
            // A non-digit or invalid IE adds a line that quotes the padded IE and numbers the row
            // by r, the record index.
            if (resultado != ResultadoIe::Valida) {
                s_.slErros << folha_ + QStringLiteral(": Linha ") +
                                  PadRight(QString::number(r), 8, QLatin1Char(' ')) +
                                  QStringLiteral(" - campo ") + kIeProdutor + QLatin1Char('(') + ie +
                                  (resultado == ResultadoIe::NaoDigitos
                                       ? QStringLiteral(") deve conter somente dígitos")
                                       : QStringLiteral(") - inscrição inválida."));
                continue;
            }
            // On the producers sheet a repeated IE adds a line and ends the row. Because the row
            // added a line its record is cancelled, so the first row with that IE is the one kept.
            if (posicao == 1) {
                if (slIeDuplicadas.contains(ie)) {
                    s_.slErros << folha_ + QStringLiteral(": Linha ") +
                                      PadRight(QString::number(r), 8, QLatin1Char(' ')) +
                                      QStringLiteral(" - campo ") + kIeProdutor + QLatin1Char('(') + ie +
                                      QStringLiteral(") inscrição repetida.");
                    break;
                }
                slIeDuplicadas.insert(ie);
            }
            t.DefineTexto(col.campo, ie);
            // On the receipts sheet each distinct valid IE is added to slIeDados once, in the
            // order first met.
            if (posicao == 2 && !iesDados_.contains(ie)) {
                iesDados_.insert(ie);
                s_.slIeDados << ie;
            }
            continue;
        }
        // Other IE columns store the padded form when it is valid; no uniqueness rule applies to
        // them.
        if (col.papel == Papel::OutraIe) {
            if (ConfereIe(col, texto) == ResultadoIe::Valida)
                t.DefineTexto(col.campo, col.ultimaIe);
            else
                s_.slErros << Erro(r, c, col, QString::fromUtf8(texto)) +
                                  QStringLiteral(") - IE inválida quanto ao cálculo do DV)");
            continue;
        }
        Converte(col, texto, posicao, r, c, t);
    }
    // Any line added by this row drops the whole record, even when only one column was wrong.
    if (s_.slErros.size() == antes)
        t.Grava();
    else
        t.Cancela();
    return true;
}

// Gets only the roles LeLinha does not finish itself. The text is trimmed and not empty, except
// possibly in the last column.
void ImportacaoPlanilha::Converte(const Coluna& col, std::string_view texto, int posicao, int r, int c,
                                  Tabela& t) {
    // falha reports a value that did not convert, without echoing the value.
    const auto falha = [&] {
        s_.slErros << folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(r + 1) +
                          QStringLiteral(" coluna ") + QString::number(c + 1) + QStringLiteral(" (") +
                          col.nome + QStringLiteral(": ") + col.rotulo + QLatin1Char(')');
    };
    switch (col.papel) {
    case Papel::Cpf:
    case Papel::Texto:
    case Papel::Chave:
        // A CPF, plain text, or a key already checked in LeLinha is stored unchanged.
        t.DefineTexto(col.campo, QString::fromUtf8(texto));
        return;
    case Papel::Cnpj:
        // The CNPJ is padded with '0' to 14 characters.
        t.DefineTexto(col.campo, PadRight(QString::fromUtf8(texto), 14, QLatin1Char('0')));
        return;
    case Papel::Numero:
    case Papel::Inteiro: {
        double v = 0;
        if (!LeDecimalBytes(texto, v)) return falha();
        const TipoCampo tipo = col.papel == Papel::Inteiro ? TipoCampo::Inteiro : TipoCampo::Decimal;
        // A number that parses but lies outside the layout's limits for the field's type adds a
        // line and is not stored.
        if (const LimiteNumero limite = ConfereLimiteNumero(tipo, v); limite != LimiteNumero::Dentro) {
            s_.slErros << Erro(r, c, col, QString::fromUtf8(texto)) + QStringLiteral(")) ") +
                              TextoLimiteNumero(limite, tipo);
            return;
        }
        // An Inteiro column is read as a decimal and passed through ArredondaParaPar before it is
        // stored.
        if (col.papel == Papel::Inteiro)
            t.DefineInteiro(col.campo, ArredondaParaPar(v));
        else
            t.DefineDecimal(col.campo, v);
        return;
    }
    case Papel::Data:
    case Papel::DataHora: {
        // A plain date never goes through a date-time: that would consult the time zone each time.
        QDate d;
        bool ok = false;
        if (col.papel == Papel::Data) {
            if (!LeDataBytes(texto, d)) return falha();
            t.DefineData(col.campo, d);
        } else {
            const QDateTime dh = LeDataHora(QString::fromUtf8(texto), &ok);
            if (!ok) return falha();
            t.DefineDataHora(col.campo, dh);
            d = dh.date();
        }
        // Only the receipts sheet checks dates: an empty date, or one outside IniMes..FimMes of
        // the selected period, adds a line. The value is already stored, and that line makes
        // LeLinha cancel the record.
        if (posicao != 2) return;
        if (d == DataVazia()) {
            s_.slErros << folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(r + 1) +
                              QStringLiteral(" coluna-nr. ") + QString::number(c + 1) + QStringLiteral(" (") +
                              col.nome + QLatin1Char(' ') + col.rotulo + QLatin1Char('(') +
                              QString::fromUtf8(texto) + QStringLiteral(")) - Data não informada");
        } else if (d < s_.Periodo.IniMes || d > s_.Periodo.FimMes) {
            s_.slErros << folha_ + QStringLiteral(": Erro ao importar linha ") + QString::number(r + 1) +
                              QStringLiteral(" coluna ") + QString::number(c + 1) + QStringLiteral(" (") +
                              col.nome + QLatin1Char(' ') + col.rotulo + QStringLiteral(" (") +
                              QString::fromUtf8(texto) +
                              QStringLiteral(")) - Data não pertinente ao período selecionado");
        }
        return;
    }
    default:
        return; // fields of other types are not filled
    }
}

// The procedure flags come back on in production mode and stay off in any other mode.
void ImportacaoPlanilha::Finaliza() {
    s_.ProcessandoFontes = false;
    const bool producao = s_.ModoOperacional == moModoOperacionalProducao;
    s_.ConsiderarProcedimentoDados = producao;
    s_.ConsiderarProcedimentoProdutores = producao;
    s_.ConsiderarProcedimentoNotas = producao;
    tabelas_.Encerra();
}

} // namespace

bool ImportaTabelasDaPlanilha(Sistema& s, LeitorPlanilha& pasta) {
    // Finaliza runs on both paths, so the flags are restored even when reading throws.
    ImportacaoPlanilha imp(s);
    imp.Prepara();
    bool ok = false;
    try {
        ok = imp.Le(pasta);
    } catch (...) {
        // What was read of a workbook that fails midway is not kept.
        for (Tabela* t : {&s.dados->cdsProdutores, &s.dados->cdsDados, &s.dados->cdsNotasFiscais}) {
            if (t->EmEdicao()) t->Cancela();
            t->Esvazia();
        }
        imp.Finaliza();
        throw;
    }
    imp.Finaliza();
    return ok;
}

bool ImportaTabelasDoXLS(Sistema& s, const QString& caminho) {
    std::unique_ptr<LeitorXlsx> pasta;
    try {
        // The reader is built first; a file that cannot be opened as a workbook throws here,
        // before any sheet is looked at.
        pasta = std::make_unique<LeitorXlsx>(caminho);
    } catch (...) {
        // The tables are emptied before the workbook is opened, whether it opens or not.
        ImportacaoPlanilha imp(s);
        imp.Prepara();
        imp.Finaliza();
        throw;
    }
    return ImportaTabelasDaPlanilha(s, *pasta);
}

QString RetornaVersaoExcel(const QString& itemFormato) {
    // The item is compared trimmed and upper-cased, so " .xlsx " matches.
    if (itemFormato.trimmed().toUpper() != QLatin1String(".XLSX")) return QString();
    return QStringLiteral(
        "não requerida - leitor próprio de arquivos .xlsx (Excel 2007 ou posterior, LibreOffice e "
        "outros)");
}

QString TextoIndicadorVersaoExcel(const QString& itemFormato) {
    // Empty exactly when RetornaVersaoExcel gives no text for the item.
    const QString versao = RetornaVersaoExcel(itemFormato);
    if (versao.isEmpty()) return QString();
    return QStringLiteral("Opção de formato: ") + itemFormato + QStringLiteral(" versão Excel ") + versao;
}

} // namespace brenvo
