#pragma once
// Workbooks read without a spreadsheet program. The spreadsheet source reader sees a workbook only
// through LeitorPlanilha: how many sheets, each sheet by position with its name, and the used
// rectangle of a sheet as the texts the spreadsheet shows for its cells (or error marks).
//
// LeitorXlsx reads ".xlsx" packages (Office Open XML) with libzip. Sheets and shared strings are
// decompressed a piece at a time into a small streaming XML scanner, so a sheet is never held whole,
// neither as bytes nor as a tree; only the cells that hold a value are kept. Every part is checked
// against a size cap before it is read, and the bytes that come out of it against the size its entry
// declares, so a zip bomb stops early with a message instead of filling the memory.
//
// Cell texts, as the spreadsheet gives them to a program under Brazilian settings:
//   - texts as stored (shared, inline or formula results), "_xHHHH_" escapes resolved;
//   - numbers with 15 significant digits, a decimal comma, no thousands separator, an exponent only
//     beyond 15 integer digits or below 0,0001 ("620000000131", "150,5", "1E20");
//   - cells whose number format (built-in or custom) is a date or time format: "dd/mm/yyyy", or
//     "dd/mm/yyyy hh:mm:ss" when the value has a time of day (rounded to the second); the 1904 date
//     system is honoured; serials before 01/03/1900 are taken as the spreadsheet shows them;
//   - booleans "VERDADEIRO" / "FALSO";
//   - error cells are marked as errors; their text is the error code ("#DIV/0!", "#N/A", ...);
//   - a formula without a stored result (no value, or an empty one) is no cell: it is listed apart.
// The last used row and column are those of the cells that hold a value: rows that only carry a
// format count for nothing.

#include "util/erro.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo {

// A workbook that cannot be read: not a zip package, a damaged, missing or oversized part, a malformed
// XML part. The text says which part and why, in words for the user.
class ErroPlanilha : public Erro {
public:
    using Erro::Erro;
    const QString& Mensagem() const { return texto(); }
};

// The texts of the shared-string table of a workbook, one after the other.
class TextosPlanilha {
public:
    void Acrescenta(std::string_view texto);
    std::size_t Quantidade() const { return inicios_.size(); }
    std::string_view Texto(std::size_t i) const {
        return std::string_view(textos_).substr(inicios_[i], tamanhos_[i]);
    }

private:
    std::string textos_;
    std::vector<std::uint64_t> inicios_;
    std::vector<std::uint32_t> tamanhos_;
};

// The cells of a sheet's used rectangle: from A1 to the last row and the last column that hold a
// value. Rows and columns count from 1; a cell outside the rectangle or without a value is empty.
// Texts are kept once, as UTF-8; texts of the shared-string table are referred to, not copied.
class GradePlanilha {
public:
    GradePlanilha() = default;
    explicit GradePlanilha(std::shared_ptr<const TextosPlanilha> compartilhados);

    int UltimaLinha() const { return ultimaLinha_; }
    int UltimaColuna() const { return ultimaColuna_; }

    // The cell's text (an error cell's code); empty when the cell holds nothing.
    std::string_view Utf8(int linha, int coluna) const;
    QString Texto(int linha, int coluna) const { return QString::fromUtf8(Utf8(linha, coluna)); }
    bool Erro(int linha, int coluna) const;
    bool Vazia(int linha, int coluna) const { return Acha(linha, coluna) == nullptr; }
    // How many error cells the sheet holds.
    int QuantidadeErros() const { return erros_; }
    // Cells (row, column) holding a formula without a stored result (its value missing or empty), in the
    // order met; they hold no value in the grid.
    const std::vector<std::pair<int, int>>& FormulasSemValor() const { return formulasSemValor_; }

    // Room for this many cells and text bytes, taken from the address space only: pages that are never
    // written cost nothing, and the cells never move while the sheet comes in.
    void Reserva(std::size_t celulas, std::size_t bytesTexto);
    // Filling, in any order; a cell given twice keeps its last value. Conclui orders the cells.
    void Acrescenta(int linha, int coluna, std::string_view texto);
    void AcrescentaCompartilhado(int linha, int coluna, std::size_t indice);
    void AcrescentaErro(int linha, int coluna, std::string_view codigo);
    void AcrescentaFormulaSemValor(int linha, int coluna);
    void Conclui();

    // Bytes held (room reserved included), for measuring.
    std::size_t MemoriaUsada() const;

private:
    enum Tipo : std::uint32_t { Propria = 0, Compartilhada = 1u << 30, ErroCelula = 2u << 30 };
    static constexpr std::uint32_t kMascaraTamanho = (1u << 30) - 1;
    struct Celula {
        std::uint32_t linha, coluna;
        std::uint32_t inicio;  // in textos_, or the shared-string index
        std::uint32_t tamanho; // with the Tipo in the two top bits
    };
    const Celula* Acha(int linha, int coluna) const;
    void Anota(int linha, int coluna, std::uint32_t inicio, std::uint32_t tamanho);

    std::shared_ptr<const TextosPlanilha> compartilhados_;
    std::vector<Celula> celulas_;
    std::string textos_;
    std::vector<std::uint32_t> inicioLinha_; // first cell of each row, ultimaLinha_ + 2 entries
    int ultimaLinha_ = 0, ultimaColuna_ = 0;
    int erros_ = 0;
    std::vector<std::pair<int, int>> formulasSemValor_;
    bool emOrdem_ = true;
};

// What the spreadsheet source reader needs of a workbook.
class LeitorPlanilha {
public:
    virtual ~LeitorPlanilha() = default;
    // Worksheets, in the workbook's order (chart sheets are not worksheets).
    virtual int QuantidadeFolhas() const = 0;
    // posicao from 1.
    virtual QString NomeFolha(int posicao) const = 0;
    // The used rectangle of the sheet, read in one go. Throws ErroPlanilha.
    virtual GradePlanilha LeFolha(int posicao) = 0;
};

// Upper limits of what a package may ask of us; parts beyond them are refused before reading.
struct LimitesXlsx {
    std::uint64_t parteEstrutura = 64ull << 20; // workbook, relationships, styles
    std::uint64_t parteFluxo = 1ull << 30;      // a sheet or the shared strings, read as a stream
};

class LeitorXlsx : public LeitorPlanilha {
public:
    // Opens the package and reads its workbook, relationships and styles. Throws ErroPlanilha.
    explicit LeitorXlsx(const QString& caminho, LimitesXlsx limites = LimitesXlsx());
    ~LeitorXlsx() override;
    LeitorXlsx(const LeitorXlsx&) = delete;
    LeitorXlsx& operator=(const LeitorXlsx&) = delete;

    int QuantidadeFolhas() const override;
    QString NomeFolha(int posicao) const override;
    GradePlanilha LeFolha(int posicao) override;

    bool Sistema1904() const;

private:
    struct Dados;
    std::unique_ptr<Dados> d_;
};

// The text of a spreadsheet number as the spreadsheet shows it under Brazilian settings (see above).
std::string TextoNumeroPlanilha(double valor);
// A date serial as a date text: "dd/mm/yyyy" or "dd/mm/yyyy hh:mm:ss". Empty when out of range.
std::string TextoDataPlanilha(double serial, bool sistema1904);
// True when a number format code shows dates or times.
bool FormatoEhData(std::string_view codigo);

} // namespace brenvo
