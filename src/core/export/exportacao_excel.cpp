// Formatted workbooks of tables, written with libxlsxwriter: one sheet of a grid, or the three sheets of a
// media.

#include "export/exportacao.h"

#include "data/tabela.h"
#include "transmission/abre_midia.h"
#include "util/formatos.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>

namespace brenvo {

namespace {

// Title of both confirmation dialogs of the single-sheet export: the size question before it
// starts and the cancel question while it runs.
const QString kTituloExcel = QStringLiteral("Exportação para Excel");
// Shown when the single-sheet export fails with ErroPlanilhaEscrita; file failures get their own
// message through MostraErroArquivo.
const QString kMsgFalhaConsulta =
    QStringLiteral("Erro detectado durante a conversão da consulta para o MS-Excel");
// The same kind of message for the multi-sheet export.
const QString kMsgFalhaTabela =
    QStringLiteral("Aconteceu um erro desconhecido durante a conversão da tabela para o Ms-Excel");
// Record count above which ExportaParaExcelFormatado asks before starting; exactly 1000 records go
// without the question.
constexpr int kLinhasSemPergunta = 1000;
// The widest column a sheet takes, in characters.
constexpr double kLarguraMaxima = 100;

// A failure of the library while cells are written (not of the target file).
class ErroPlanilhaEscrita : public Erro {
public:
    using Erro::Erro;
};

// Turns every libxlsxwriter status other than LXW_NO_ERROR into ErroPlanilhaEscrita carrying the
// library's own text. Callers then handle all cell-writing failures with one catch instead of
// testing each return.
void Exige(lxw_error e) {
    if (e != LXW_NO_ERROR) throw ErroPlanilhaEscrita(QString::fromUtf8(lxw_strerror(e)));
}

// A workbook written into a temporary file beside its target and put in place by Conclui; dropped
// (nothing left behind) otherwise.
class PastaExcel {
public:
    // The workbook is opened on ArquivoNovo's temporary path when it gives one, otherwise straight
    // on destino. A null workbook becomes ErroGravacao, naming the target rather than the
    // temporary file.
    explicit PastaExcel(const QString& destino) : arquivo_(destino) {
        const QString caminho = arquivo_.Temporario().isEmpty() ? destino : arquivo_.Temporario();
        lxw_workbook_options opcoes{};
        // Rows go to the disk as they are completed: a large month never sits whole in memory.
        opcoes.constant_memory = LXW_TRUE;
        // Zip64 lets the package grow past the size limits of the plain zip format.
        opcoes.use_zip64 = LXW_TRUE;
        wb_ = workbook_new_opt(QFile::encodeName(caminho).constData(), &opcoes);
        if (!wb_)
            throw ErroGravacao(QStringLiteral("Não foi possível criar a planilha %1")
                                   .arg(QDir::toNativeSeparators(destino)));
        // The formats are registered once per workbook and shared by every sheet, so they must
        // exist before any cell is written.
        formatoTexto_ = Formato(kFormatoTextoExcel);
        formatoInteiro_ = Formato(kFormatoInteiroExcel);
        formatoDecimal_ = Formato(kFormatoDecimalExcel);
        formatoData_ = Formato(kFormatoDataExcel);
        formatoDataHora_ = Formato(kFormatoDataHoraExcel);
    }
    // Conclui nulls wb_, so the workbook is freed here only when Conclui was not reached, for
    // example after a throw or a cancel. Freeing it this way writes no package.
    ~PastaExcel() {
        if (wb_) lxw_workbook_free(wb_);
    }
    // A copy would share wb_, and both destructors would free the same workbook.
    PastaExcel(const PastaExcel&) = delete;
    PastaExcel& operator=(const PastaExcel&) = delete;

    // Clears larguras_, so the measured widths always belong to the newest sheet. AjustaColunas
    // for a sheet must therefore run before the next NovaFolha. A null sheet, for example from a
    // name the library refuses, throws.
    lxw_worksheet* NovaFolha(const QString& nome) {
        lxw_worksheet* f = workbook_add_worksheet(wb_, nome.toUtf8().constData());
        if (!f) throw ErroPlanilhaEscrita(QStringLiteral("A folha %1 não pôde ser criada").arg(nome));
        larguras_.clear();
        return f;
    }

    // Row 1 of a sheet: the visible fields' names.
    void Titulos(lxw_worksheet* f, const Tabela& t, const std::vector<int>& campos) {
        // Sheet column j is the j-th visible field, not the field's index in the table;
        // PreencheCelulaExcel is called with the same j.
        for (std::size_t j = 0; j < campos.size(); ++j) {
            const QString nome = t.CampoDef(campos[j]).Nome();
            Exige(worksheet_write_string(f, 0, lxw_col_t(j), nome.toUtf8().constData(), nullptr));
            // Widths are counted in QString units, so a title always counts even when the column
            // has no values.
            Mede(j, nome.size());
        }
    }

    // One cell by its field's type; an empty value writes nothing.
    void PreencheCelulaExcel(lxw_worksheet* f, int Linha, const Tabela& t, int posicao, int campo,
                             int Coluna) {
        // A null cell leaves the sheet cell blank and does not widen the column.
        const Campo& c = t.CampoDef(campo);
        if (t.NuloEm(posicao, campo)) return;
        const auto l = lxw_row_t(Linha);
        const auto col = lxw_col_t(Coluna);
        const QVariant v = t.ValorEm(posicao, campo);
        switch (c.Tipo()) {
        case TipoCampo::Inteiro:
            // Integers go in as doubles with the integer format.
            Exige(worksheet_write_number(f, l, col, double(v.toLongLong()), formatoInteiro_));
            // The width counts the text under the same "#,##0" pattern, so group separators count
            // and the bare digits alone do not decide it.
            Mede(std::size_t(Coluna), FormataNumero(double(v.toLongLong()), QStringLiteral("#,##0")).size());
            return;
        case TipoCampo::Decimal:
            Exige(worksheet_write_number(f, l, col, v.toDouble(), formatoDecimal_));
            Mede(std::size_t(Coluna), FormataNumero(v.toDouble(), QStringLiteral("#,##0.00########")).size());
            return;
        case TipoCampo::Data:
        case TipoCampo::DataHora: {
            const bool soData = c.Tipo() == TipoCampo::Data;
            // A Data field gets midnight, so both date types share one conversion and one validity
            // test.
            const QDateTime dh = soData ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            // The workbook's calendar starts in 1900: an earlier date stays as its text.
            if (dh.isValid() && dh.date().year() >= 1900) {
                lxw_datetime d{dh.date().year(), dh.date().month(),  dh.date().day(),
                               dh.time().hour(), dh.time().minute(), double(dh.time().second())};
                Exige(worksheet_write_datetime(f, l, col, &d, soData ? formatoData_ : formatoDataHora_));
                // Date cells use fixed widths of 10 and 19 rather than a measured text.
                Mede(std::size_t(Coluna), soData ? 10 : 19);
                return;
            }
            // An invalid or pre-1900 value leaves the switch and is written below as TextoEm's
            // text, with the text format.
            break;
        }
        case TipoCampo::Texto:
            break;
        }
        // Texto fields and dates that could not be written as dates all end here.
        const QString texto = t.TextoEm(posicao, campo);
        Exige(worksheet_write_string(f, l, col, texto.toUtf8().constData(), formatoTexto_));
        Mede(std::size_t(Coluna), texto.size());
    }

    // The columns of the sheet just filled, sized to their widest text.
    void AjustaColunas(lxw_worksheet* f) {
        // Width is the widest text × 1.1 + 2, capped at 100. For example, 20 characters give 24,
        // and 90 characters would give 101 and are cut to 100. Only columns that Mede saw get a
        // width.
        for (std::size_t j = 0; j < larguras_.size(); ++j)
            Exige(worksheet_set_column(f, lxw_col_t(j), lxw_col_t(j),
                                       std::min(kLarguraMaxima, larguras_[j] * 1.1 + 2), nullptr));
    }

    // Writes the package and puts it in place. Throws ErroGravacao for the file, ErroPlanilhaEscrita for
    // the rest.
    void Conclui() {
        // workbook_close frees the workbook whatever its result, so wb_ is cleared first;
        // otherwise the destructor would free it a second time.
        lxw_workbook* wb = wb_;
        wb_ = nullptr;
        // errno is zeroed so that a value left by earlier calls is not taken as the reason for
        // this close.
        errno = 0;
        const lxw_error e = workbook_close(wb);
        const int erroSistema = errno;
        // File creation, temporary file and the zip range of errors become ErroGravacao. Any other
        // failure goes through Exige as ErroPlanilhaEscrita. The range test depends on the
        // library's enum order.
        if (e == LXW_ERROR_CREATING_XLSX_FILE || e == LXW_ERROR_CREATING_TMPFILE ||
            (e >= LXW_ERROR_ZIP_FILE_OPERATION && e <= LXW_ERROR_ZIP_CLOSE))
            // The system's reason ("No space left on device") says more than the library's.
            throw ErroGravacao(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                   .arg(QDir::toNativeSeparators(arquivo_.Destino()),
                                        erroSistema != 0 ? TextoErroSistema(erroSistema)
                                                         : QString::fromUtf8(lxw_strerror(e))),
                               erroSistema);
        Exige(e);
        // Runs only after a successful close, so the target receives a complete package or nothing
        // from this call.
        arquivo_.Conclui();
    }

private:
    // A fresh format that sets only the number format.
    lxw_format* Formato(const char* codigo) {
        lxw_format* f = workbook_add_format(wb_);
        format_set_num_format(f, codigo);
        return f;
    }
    // Grows the vector up to the column and keeps the largest count seen. A title of 5 with values
    // of 3 and 12 leaves 12.
    void Mede(std::size_t coluna, qsizetype caracteres) {
        if (larguras_.size() <= coluna) larguras_.resize(coluna + 1, 0);
        larguras_[coluna] = std::max(larguras_[coluna], double(caracteres));
    }

    ArquivoNovo arquivo_;
    lxw_workbook* wb_ = nullptr;
    lxw_format *formatoTexto_ = nullptr, *formatoInteiro_ = nullptr, *formatoDecimal_ = nullptr;
    lxw_format *formatoData_ = nullptr, *formatoDataHora_ = nullptr;
    std::vector<double> larguras_;
};

// Indices of the visible fields, in field order; this is the column order of the sheet.
std::vector<int> CamposVisiveis(const Tabela& t) {
    std::vector<int> r;
    for (int i = 0; i < t.QuantidadeCampos(); ++i)
        if (t.CampoDef(i).visivel) r.push_back(i);
    return r;
}

// ErroGravacao's reason is appended under the common export error text.
void MostraErroArquivo(Sistema& s, const ErroGravacao& e) {
    s.ui.Mensagem(kMsgErroExportacao + QStringLiteral("\n\n") + e.motivo(), QString(), Icone::Erro);
}

// The suffix test ignores case: "a.XLSX" stays as it is, while "a.xls" becomes "a.xls.xlsx".
QString ComExtensaoXlsx(const QString& caminho) {
    return QFileInfo(caminho).suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0
               ? caminho
               : caminho + QStringLiteral(".xlsx");
}

// Hands the saved workbook to the desktop; a refusal is told with the file's place.
void Abre(Sistema& s, const AbreArquivoNoSistema& abre, const QString& caminho) {
    // With no opener set there is nothing to do; only an opener that returns false leads to the
    // message.
    if (!abre || abre(caminho)) return;
    s.ui.Mensagem(
        QStringLiteral("Planilha gravada em %1\n\n%2")
            .arg(QDir::toNativeSeparators(caminho), RetornaErroShellExecute(kErroShellSemAssociacao)));
}

} // namespace

// Turns a fraction into a percentage: 0.1234 gives the text of 12.34 under "#,##0.00", followed by
// '%'.
QString FormataPercentual(double fracao) {
    return FormataNumero(fracao * 100, QStringLiteral("#,##0.00")) + QLatin1Char('%');
}

// Asks on large tables, lets the user choose the file, writes one sheet row by row with Esc
// cancelling, then opens the result. Returns true only when the workbook was put in place.
bool ExportaParaExcelFormatado(Sistema& s, Tabela& DataSet, const AbreArquivoNoSistema& abre) {
    const int total = DataSet.QuantidadeRegistros();
    if (total > kLinhasSemPergunta &&
        !s.ui.Pergunta(
            kTituloExcel,
            QString::number(total) + QStringLiteral(" registros retornados") + QStringLiteral("\n\n") +
                QStringLiteral("Exportar diretamente para um formato Excel é um pouco mais demorado "
                               "que para formatos simples de texto (.txt/.csv).") +
                QStringLiteral("\n\n") + QStringLiteral("Prosseguir mesmo assim?")))
        return false;

    // The default folder is created so the file dialog can start inside it.
    if (!s.DirXLS.isEmpty()) QDir().mkpath(s.DirXLS);
    QString caminho = s.Parametros.Arquivo_Xls.isEmpty() ? s.DirXLS + QStringLiteral("/Consulta_1.xlsx")
                                                         : s.Parametros.Arquivo_Xls;
    if (!s.ui.EscolheArquivo(true, QStringLiteral("Exportar para Excel"),
                             QStringLiteral("Planilhas Excel (*.xlsx);;Todos os arquivos (*.*)"), caminho) ||
        caminho.isEmpty())
        return false;
    // The extension is added after the dialog, so a name typed without ".xlsx" still ends with it.
    caminho = ComExtensaoXlsx(caminho);

    Aguarde(s.ui, QStringLiteral("Exportando dados para planilha Excel..."));
    const std::vector<int> campos = CamposVisiveis(DataSet);
    // Cleared here because the loop and the closing code read this shared flag.
    s.Cancelado = false;
    bool salvo = false;
    int feitos = 0;
    // For example, 250 of 1000 gives 0.25 and "25.00%". An empty table counts as 100% instead of
    // dividing by zero.
    const auto percentual = [&] { return FormataPercentual(total > 0 ? double(feitos) / total : 1.0); };
    try {
        PastaExcel pasta(caminho);
        CongelamentoTabela congela(DataSet);
        lxw_worksheet* folha = pasta.NovaFolha(QStringLiteral("Consulta_1"));
        pasta.Titulos(folha, DataSet, campos);
        QString ultimo;
        // Record p goes to sheet row p + 1 because row 0 holds the titles. A cancel stops the loop
        // before the next record.
        for (int p = 0; p < total && !s.Cancelado; ++p) {
            feitos = p + 1;
            s.ui.Progresso(feitos, total);
            const QString pct = percentual();
            // The status changes only when the share shown does.
            if (pct != ultimo) {
                s.ui.Status(QStringLiteral("Percentual exportado: ") + pct +
                            QStringLiteral(" Para cancelar pressione ESC"));
                ultimo = pct;
            }
            // Esc is checked after each cell. A confirmed cancel leaves the rest of that row
            // empty, and the outer loop's test then ends the export.
            for (std::size_t j = 0; j < campos.size(); ++j) {
                pasta.PreencheCelulaExcel(folha, p + 1, DataSet, p, campos[j], int(j));
                if (s.ui.EscapePressionado() &&
                    s.ui.Pergunta(kTituloExcel, QStringLiteral("Confirma cancelamento desta exportação?"))) {
                    s.Cancelado = true;
                    break;
                }
            }
            s.ui.ProcessaEventosSeDevido();
        }
        // After a cancel, feitos still holds the record reached, so the status shows the share
        // actually done.
        s.ui.Status(QStringLiteral("Concluído: ") + percentual() +
                    QStringLiteral(" Para cancelar pressione ESC"));
        // A cancelled export never calls Conclui: the destructor of pasta drops the workbook and
        // nothing is put at caminho.
        if (!s.Cancelado) {
            worksheet_activate(folha);
            pasta.AjustaColunas(folha);
            pasta.Conclui();
            salvo = true;
        }
    } catch (const ErroGravacao& e) {
        MostraErroArquivo(s, e);
    } catch (const ErroPlanilhaEscrita&) {
        s.ui.Mensagem(kMsgFalhaConsulta, QString(), Icone::Erro);
    }
    // Clears the progress display on every path, errors included.
    s.ui.Progresso(0, 0);
    if (s.Cancelado) {
        s.ui.Mensagem(QStringLiteral("Exportação cancelada pelo usuário com ") + percentual() +
                      QStringLiteral(" do conteúdo total"));
        return false;
    }
    if (!salvo) return false;
    s.ui.Status(QStringLiteral("Concluído"));
    Abre(s, abre, caminho);
    return true;
}

// A null grid is ignored; the result of the export is not used here.
void ExportaGradeParaExcel(Sistema& s, Tabela* DataSet, const AbreArquivoNoSistema& abre) {
    if (DataSet) ExportaParaExcelFormatado(s, *DataSet, abre);
}

bool ExportaParaExcelFormatadoMultiDataSet(Sistema& s, const QString& nmXlsDestino,
                                           const std::vector<Tabela*>& DataSets) {
    // The first three sheets get fixed names; any further sheet is named by its position, so k = 3
    // gives "Planilha4".
    static const QString nomes[] = {QStringLiteral("Produtores"), QStringLiteral("Recebimentos-Leite"),
                                    QStringLiteral("Notas Fiscais - Globais")};
    bool salvo = false;
    try {
        PastaExcel pasta(nmXlsDestino);
        // The first sheet is kept so that the workbook opens on it, whatever sheet was added last.
        lxw_worksheet* primeira = nullptr;
        for (std::size_t k = 0; k < DataSets.size(); ++k) {
            Tabela& t = *DataSets[k];
            const QString nome = k < 3 ? nomes[k] : QStringLiteral("Planilha%1").arg(k + 1);
            lxw_worksheet* folha = pasta.NovaFolha(nome);
            if (!primeira) primeira = folha;
            Aguarde(s.ui, QStringLiteral("Salvando planilha ") + nome);
            // Each table is frozen only while its own rows are read.
            CongelamentoTabela congela(t);
            const std::vector<int> campos = CamposVisiveis(t);
            const int total = t.QuantidadeRegistros();
            pasta.Titulos(folha, t, campos);
            for (int p = 0; p < total; ++p) {
                s.ui.Progresso(p + 1, total);
                for (std::size_t j = 0; j < campos.size(); ++j)
                    pasta.PreencheCelulaExcel(folha, p + 1, t, p, campos[j], int(j));
                s.ui.ProcessaEventosSeDevido();
            }
            // Must run before the next NovaFolha, which clears the measured widths.
            pasta.AjustaColunas(folha);
        }
        if (primeira) worksheet_activate(primeira);
        // This export has no cancel: it either writes every table or fails with its message
        // already shown.
        pasta.Conclui();
        salvo = true;
    } catch (const ErroGravacao& e) {
        MostraErroArquivo(s, e);
    } catch (const ErroPlanilhaEscrita&) {
        s.ui.Mensagem(kMsgFalhaTabela, QString(), Icone::Erro);
    }
    s.ui.Progresso(0, 0);
    return salvo;
}

void ExportaPlanilhasParaExcel(Sistema& s, Tabela& produtores, Tabela& recebimentos, Tabela& notas,
                               const QString& nmArquivoMidia, const AbreArquivoNoSistema& abre) {
    // A configured target wins. Otherwise the media name gives it: " /x/mapa.dados.zib " is
    // trimmed to "mapa.dados", which gives DirXLS/mapa.dados.xlsx. A name left empty becomes
    // "Planilhas".
    QString destino = s.Parametros.Arquivo_Xls;
    if (destino.isEmpty()) {
        // No period chosen in this run: the workbook is named after the media.
        QString base = QFileInfo(nmArquivoMidia.trimmed()).completeBaseName();
        if (base.isEmpty()) base = QStringLiteral("Planilhas");
        destino = s.DirXLS + QLatin1Char('/') + base + QStringLiteral(".xlsx");
    }
    // The parent folder of the target is created, whichever way the target was chosen.
    QDir().mkpath(QFileInfo(destino).absolutePath());
    // On failure the message has already been shown, so the function just returns.
    if (!ExportaParaExcelFormatadoMultiDataSet(s, destino, {&produtores, &recebimentos, &notas})) return;
    const QFileInfo fi(destino);
    if (s.ui.Pergunta(QStringLiteral("Arquivo Excel"),
                      QStringLiteral("Arquivo \n") + fi.fileName() + QStringLiteral("\n\n") +
                          QStringLiteral(" gerado com sucesso para a pasta: ") + QStringLiteral("\n") +
                          QDir::toNativeSeparators(fi.absolutePath()) + QStringLiteral("\n\n") +
                          QStringLiteral("Deseja abrí-lo agora?")))
        Abre(s, abre, destino);
}

} // namespace brenvo
