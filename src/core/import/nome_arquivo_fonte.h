#pragma once
// The source-file name scheme: "BRV_" + mode letter + "_01_" + the declarant's IE + "_" + yyyymm +
// ".xml"/".txt" (33 characters) or ".xlsx" (34), the listing patterns of the source folder and the
// checks a chosen name goes through. Pure rules; the dialog and the command line both use them.
// Positions in comments count from 1, on the name in upper case.

#include <QString>
#include <QStringList>

#include <functional>

namespace brenvo {

// Items of the format option group ("Tipo" stores the index) and of the month group ("Mes", 0 = JAN).
inline const QStringList kItensFormato = {QStringLiteral(".XLSX"), QStringLiteral(".XML"),
                                          QStringLiteral(".TXT")};
inline const QStringList kItensMes = {QStringLiteral("JAN"), QStringLiteral("FEV"), QStringLiteral("MAR"),
                                      QStringLiteral("ABR"), QStringLiteral("MAI"), QStringLiteral("JUN"),
                                      QStringLiteral("JUL"), QStringLiteral("AGO"), QStringLiteral("SET"),
                                      QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ")};
// The year list starts here ("Ano" index 0).
constexpr int kAnoInicialFonte = 2022;

// The closing line of every message about a source file.
QString TextoVerTopicoManual();

// The extension: from the last dot on, dot included; empty when
// the name has none.
QString ExtensaoArquivo(const QString& nome);
// Index of the format item matching an extension (any case), or -1.
int RetornaIndiceFormato(const QString& extensao);

// The file expected for the chosen parameters: "BRV_" + letter + "_01_" + IE + "_" + year text +
// month as two digits + extension in lower case.
QString RetornaNomeArquivoFonteEsperado(const QString& letraModo, const QString& ie, const QString& textoAno,
                                        int mes, const QString& extensao);
// The listing pattern: every file of the IE and mode ("*.*") with the all-files box, else every month
// of the year in the chosen format ("??" + extension in lower case).
QString RetornaPadraoArquivosFonte(const QString& letraModo, const QString& ie, bool todosArquivos,
                                   const QString& textoAno, const QString& extensao);
// A wildcard match as the system's file search does it: "*" any run, "?" one character, case ignored,
// and a final "*.*" also takes names without a dot.
bool NomeCombinaComPadrao(const QString& nome, const QString& padrao);
// Full paths of the plain files of pasta (no folders, no subfolders) matching padrao, in listing
// order (by name, case ignored).
QStringList RetornaArquivosDoFiltro(const QString& pasta, const QString& padrao);

// The text shown in place of the empty list when the expected file is missing, line by line.
QStringList RetornaMensagemArquivoEsperado(const QString& nomeEsperado, const QString& itemFormato);

// Message texts of the name checks.
QString MensagemModoDifere(const QString& letraNoNome);
QString MensagemExtensaoDifere(const QString& extensao, const QString& itemFormato);
QString MensagemExtensaoInvalida();

// Length, IE at 10-22 (ChecaInscZQ), prefix "BRV_", letter at 5: the first failure's text, or empty.
QString VerificaEstruturaNomeFonte(const QString& nomeMaiusculo);
// Year at 24-27: a problem text, or empty with *ano set when it lies in 2022..anoAtual. With
// regraProducao, a "_P_" name before 07/2023 is refused as well (confirmation only).
QString LeAnoNomeFonte(const QString& nomeMaiusculo, int anoAtual, bool regraProducao, int* ano);
// Month at 28-29: a problem text, or empty with *mes set (1..12).
QString LeMesNomeFonte(const QString& nomeMaiusculo, int* mes);

struct VerificacaoNomeFonte {
    QString problema; // empty when the name is fit
    int ano = 0;      // read from the name when valid, else 0
    int mes = 0;      // likewise
};

// The checks made when the dialog is confirmed, in their order: mode letter, format, the four
// structural checks (the first failure ends them); then year (with the production rule) and month,
// a later problem replacing an earlier one. marca, when given, receives the stage marks made on the
// way (" Processo - 04-A", ...).
VerificacaoNomeFonte VerificaNomeFonteNaConfirmacao(const QString& nome, const QString& letraModo,
                                                    const QString& itemFormato, int anoAtual,
                                                    const std::function<void(const QString&)>& marca = {});

} // namespace brenvo
