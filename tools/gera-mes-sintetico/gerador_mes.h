#pragma once
// A synthetic month of one declarant: producers with valid IEs, CPFs or CNPJs, daily receipts with
// valid plates and one global invoice each with a valid NF-e key, written as a source file (XML or an
// Excel workbook) that the import reads without a single error line. Faults can be injected on purpose, a few
// producers each.
//
// The XML is written exactly as the load copy is (same lines, same order: producers by IE, invoices
// and receipts by date), so a clean month read and dumped again gives the same bytes. The text is
// written as the text dump writes it, without its block of instructions (the text reader refuses it):
// the four column declarations, the declarant, then receipts, invoices and producers with their
// counts, and "999|FIM|"; values plain, numbers in the general form ("1500", "10,25"). The same
// options give the same month in every format.

#include "util/erro.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <random>

namespace brenvo::gerador {

struct OpcoesMes {
    QString ie = QStringLiteral("0000000000183");
    QString cnpj = QStringLiteral("11222333000181");
    QString email = QStringLiteral("laticinio@exemplo.com.br");
    QString nome = QStringLiteral("LATICÍNIO EXEMPLO LTDA");
    int ano = 2022;
    int mes = 1;
    int produtores = 10;
    int recebimentos = 30; // per producer
    quint32 semente = 1;
    // Values that repeat more, as deflate finds them in some dairies' months: two names, a handful of
    // daily quantities and three trucks. Identifiers stay distinct.
    bool repetitivo = false;
    // Fault name -> how many producers get it (spread over the month's producers).
    std::map<QString, int> falhas;
};

// A bad option or fault name.
class ErroOpcao : public Erro {
public:
    using Erro::Erro;
};

// The fault names and what each one does, in the order the help shows them.
const std::vector<std::pair<QString, QString>>& TiposFalha();

// Reads "nome,nome:3,..." (a name alone counts 1). Throws ErroOpcao on an unknown name or count.
std::map<QString, int> LeFalhas(const QString& texto);

// Identifiers with their check digits computed.
QString CompletaIeZQ(const QString& onzeDigitos);       // 11 digits -> 13
QString CompletaCpf(const QString& noveDigitos);        // 9 -> 11
QString CompletaCnpj(const QString& dozeDigitos);       // 12 -> 14
QString CompletaChaveNFe(const QString& quarentaETres); // 43 -> 44
QString GeraIeZQ(std::mt19937& rng);
QString GeraCpf(std::mt19937& rng);
QString GeraCnpj(std::mt19937& rng);
QString GeraPlaca(std::mt19937& rng);

// Writes the month in the XML source format, handing the bytes (Windows-1252, CR LF) to `saida` in
// pieces of about a megabyte. Throws ErroOpcao for bad options.
void GeraMesXml(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida);
// The whole file in memory (small months).
QByteArray GeraMesXml(const OpcoesMes& o);
// Writes the file; throws std::runtime_error when it cannot be written.
void GravaMesXml(const OpcoesMes& o, const QString& caminho);

// The same month as an Excel workbook: sheets "Produtores", "Recebimentos" and "NotasFiscais" with the
// field names as titles, producer IEs typed as numbers (a leading zero is lost, as when a user types
// them), dates as date cells, quantities and values as numbers. The faults that concern the XML
// document only (declarante, periodo, malformado) change nothing here; produtor-repetido repeats the
// producer's row. Throws std::runtime_error when it cannot be written.
void GravaMesXlsx(const OpcoesMes& o, const QString& caminho);

// The same month in the pipe-delimited text format. Faults as in XML, except: "periodo" does not exist
// there (ErroOpcao); "malformado" misspells a column of the 200 declaration; "produtor-repetido"
// repeats the producer's 411 line; "nota-repetida" repeats his 311 line.
void GeraMesTxt(const OpcoesMes& o, const std::function<void(const QByteArray&)>& saida);
QByteArray GeraMesTxt(const OpcoesMes& o);
void GravaMesTxt(const OpcoesMes& o, const QString& caminho);

} // namespace brenvo::gerador
