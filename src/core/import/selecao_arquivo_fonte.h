#pragma once
// The source-file selection dialog as rules over plain state: the desktop dialog mirrors
// EstadoSelecaoArquivoFonte and forwards its events to SelecaoArquivoFonte; the command line uses
// SelecionaArquivoFonte. Also the period of the dialog (RetornaPeriodoCorrente) and the per-period
// names it fixes (GeraNomesDestinoXml).

#include "base/periodo.h"
#include "sistema/sistema.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

// What the dialog shows, and the selection it hands to the import.
// The declarant is the one the main window's list made current: the declarant table's row, or
// s.Declarante when the register has no row.
struct EstadoSelecaoArquivoFonte {
    QString caption;
    QString banner;               // the declarant's IE (display format) + " " + name
    int indiceFormato = 0;        // kItensFormato
    QStringList itensAno;         // "2022" .. the current year
    int indiceAno = -1;           // -1: no year selected
    int indiceMes = -1;           // 0 = JAN; -1: no month selected
    bool todosArquivos = false;   // "Todos arquivos disponíveis da IE e modo selecionados"
    bool digitacaoDireta = false; // never shown, never ticked
    QStringList arquivos;         // file names, without folder
    int indiceArquivo = -1;
    bool listaVisivel = false;
    QStringList mensagem; // red message area, one entry per line; shown only while the list is hidden
    QString status = QStringLiteral("Selecione o arquivo a importar e clique em  <Confirmar>");
    bool confirmarHabilitado = false;
    bool armado = false; // year and month changes reload the list only once the opening is done
    bool ativo = false;  // the dialog is open

    // The main window's period line, which the period computation writes.
    QString stPeriodo;

    // Handed to the import once confirmed.
    QString TipoArquivoDeOrigemDosDadosSelecionado; // ".xlsx", ".xml" or ".txt"
    QString ArquivoDeOrigemDosDadosSelecionado;     // full path of the confirmed file
    QString IeDeclarante;                           // CD_IE of the selected declarant (listing filter)
    QString ieDeclarante;                           // first 13 characters of the declarant list line (names)
    bool DigitacaoDiretaLiberada = false;

    QString TextoAno() const {
        return indiceAno >= 0 && indiceAno < itensAno.size() ? itensAno[indiceAno] : QString();
    }
    QString ItemFormato() const;
    bool MensagemVisivel() const { return !listaVisivel; }
};

// What the dialog needs of the main window and of other parts; every member may be left empty.
struct GanchosSelecaoArquivoFonte {
    // The selected line of the main window's declarant list (empty: no line selected).
    std::function<QString()> LinhaDeclaranteSelecionada;
    // Positions the declarant table on the list's selection, before Declarante is read.
    std::function<void()> LocalizaRegistroDeclarante;
    // Enables/disables the main window's declarant list around a reload.
    std::function<void(bool)> HabilitaListaDeclarantes;
    // Shows the main window's first page and first sub-page.
    std::function<void()> MostraPrimeiraPagina;
    // Refreshes the spreadsheet-application version indicator of the main window.
    std::function<void()> AtualizaVersaoExcel;
    // Loads the layout catalogue; false when none could be loaded. Left empty, the catalogue is
    // taken as loaded.
    std::function<bool()> CarregaLeiautes;
};

// The period of the dialog's year and month (mes: a month read elsewhere, 0 for none; the larger of
// it and the selected month wins). Writes the period line; on failure disables "Confirmar" and answers
// a period with empty dates.
TPeriodo RetornaPeriodoCorrente(Sistema& s, EstadoSelecaoArquivoFonte& e, int mes);

// Recomputes s.Periodo and the per-period names; does nothing unless a declarant line is selected and
// a file is selected in the dialog's list. formulario names the active window for the stage log.
void GeraNomesDestinoXml(Sistema& s, EstadoSelecaoArquivoFonte& e, const QString& linhaDeclarante,
                         const QString& formulario);

class SelecaoArquivoFonte {
public:
    SelecaoArquivoFonte(Sistema& s, GanchosSelecaoArquivoFonte ganchos = {});

    EstadoSelecaoArquivoFonte estado;

    // Opening: caption, years, the saved (or previous-month) format, year and month, the list; then armed.
    void Abre();
    // Rebuilds the file list for the current filter and selects the expected file.
    void CarregaItens();
    // Selects the expected file; true when the list holds it, else fills the message area.
    bool RetornaArquivoEsperadoExiste();

    // Events of the controls (the user's choices).
    void AlteraFormato(int indice);
    void AlteraAno(int indice);
    void AlteraMes(int indice);
    void AlteraTodosArquivos(bool marcado);
    void ClicaArquivo(int indice);
    // Between window messages: "Confirmar" follows the list's selection; the format is copied.
    void AtualizaEntreMensagens();

    // "Confirmar": true when the dialog may close with OK; the caller then closes it (Fecha).
    bool Confirma();
    // Every closing, OK or cancel: settings saved, list emptied, stage log written.
    void Fecha();

    // Full path of the selected file, empty when none (for "Abrir o arquivo selecionado").
    QString CaminhoArquivoSelecionado() const;
    // Opens the selected file with abre (the shell); shows the failure message when it answers false.
    void AbreArquivoSelecionado(const std::function<bool(const QString&)>& abre);

    // The settings "Tipo", "Ano", "Mes" (list positions); absent ones default to the format 0 and the
    // year and month of the month before hoje.
    static void LeParametrosGravados(const Sistema& s, const QStringList& itensAno, int* tipo, int* ano,
                                     int* mes);

private:
    QString LinhaDeclarante() const;
    void Marca(const QString& marca);
    void GravaParametros();

    Sistema& s_;
    GanchosSelecaoArquivoFonte g_;
    int mesLido_ = 0;
};

// The years of the year selector: 2022 to the given year.
QStringList PreencheComboAno(int anoAtual);

// Stores the settings the dialog's closing keeps in CONFIG.ini, "Tipo", "Ano" and "Mes" (positions in
// the format, year and month selectors), under the numbered message "15". False when not written.
bool GravaParametrosSelecao(Sistema& s, int tipo, int ano, int mes);
// The same settings for a month chosen without the dialog (its extension, year and month), so that
// the dialog opens on that format, year and month.
bool GravaParametrosSelecaoDoMes(Sistema& s, const QString& extensao, int ano, int mes);

// What the command line's import does instead of the dialog: the format from the extension, the year
// and month from the name, and the dialog's confirmation checks; the name must also belong to the
// declarant the main window's list has made current (the declarant table's row; s.Declarante when the
// register has none) and the mode. On success s.Periodo and the per-period names
// are set. The message is not shown: it is the text the dialog would show.
struct ResultadoSelecaoArquivoFonte {
    bool ok = false;
    QString mensagem;
    QString ArquivoDeOrigemDosDadosSelecionado;
    QString TipoArquivoDeOrigemDosDadosSelecionado;
    TPeriodo periodo;
};
ResultadoSelecaoArquivoFonte SelecionaArquivoFonte(Sistema& s, const QString& caminho);

} // namespace brenvo
