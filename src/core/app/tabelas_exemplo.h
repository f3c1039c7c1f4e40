#pragma once
// "Gerar Tabelas-Exemplo": the month's three working tables written as example source files in the
// three formats the import reads (the XML and text dumps, the three-sheet workbook), under the current
// declarant's and period's names in "Exemplos". The command line does the same for the month last
// imported, read back from its load copy.

#include "sistema/sistema.h"

#include <QString>

namespace brenvo {

inline const QString kTituloGravacaoExemplos = QStringLiteral("Gravação da movimentação do período");
QString PerguntaGravacaoExemplos();
inline const QString kMsgErroExemplos =
    QStringLiteral("Ocorreu um erro ao tentar salvar as Tabelas de \"Exemplo\"");

// The folder's tail as the closing message shows it: from its last separator, the separator included,
// at most 30 characters; the first 30 characters when it has none.
QString RetornaFinalPasta(const QString& pasta);
// "Tabelas de \"Exemplo\" salvas como sucesso em .." + the tail of the saved-files folder.
QString MensagemExemplosSalvos(const QString& pastaArquivosSalvos);

enum class DesfechoExemplos { Declinado, Gravados, Falhou };

// The button's road: the question; the XML dump; the text dump (which refuses, with its own message,
// when a table is empty: then no text file and the road goes on); the workbook; the closing message.
// A failure stops it with kMsgErroExemplos; the files already written stay.
DesfechoExemplos GeraTabelasExemplo(Sistema& s);

// The newest load copy of the run's mode in "Arquivos_Salvos" ("BRV_<mode>_<segment>_<IE>_<yyyymm>
// _Carga.xml"); empty when there is none.
QString RetornaUltimaCarga(const Sistema& s);

// The month of a load copy made current again: the declarant of its IE selected in the list, its period
// and per-period names, the receipt table built from the layout, and the copy read back by the XML
// reader. False, with the reason shown, when its declarant is not registered or the copy does not read
// back clean.
bool CarregaMesDaCarga(Sistema& s, const QString& carga);

// The second half of CarregaMesDaCarga: the copy's month read into the working tables for the declarant
// at the current row of the declarant table, which must be the copy's.
bool LeMesDaCarga(Sistema& s, const QString& carga);

// The IE a load copy's name gives; empty when the name is not one of ours.
QString IeDaCarga(const QString& carga);

} // namespace brenvo
