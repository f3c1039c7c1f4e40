#pragma once
// A STAND-IN for the tax office's transmitter "VexQor.exe", which is a separate program of the tax
// office and not part of Brenvo. It delivers nothing anywhere: it only behaves as Brenvo expects the real
// one to, so that a month can be taken to a "delivered" media on a machine without the real program.
//
// Arguments: the media XML paths. For each file it "delivers", it writes a protocol (date "dd/mm/yyyy",
// time "hh:mm:ss", a number) into cabecalho/protocolo, every other byte of the file left as it was.
// Environment:
//   VEXQOR_RECUSAR  file names (";"-separated, case ignored; "*" for all) left without a protocol
//   VEXQOR_LOG      a text appended, after the date and time, as one line of "LogExcecaoVEXQOR.txt" in
//                   the program's own folder

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace brenvo::substituto {

// The document with the three protocol values written into its header's protocolo element; nullopt when
// the text has no such element with data, hora and numero.
std::optional<QByteArray> GravaProtocoloNoTexto(const QByteArray& xml, const QString& data,
                                                const QString& hora, const QString& numero);

// True when the file's name is among the refused ones (the VEXQOR_RECUSAR list).
bool Recusado(const QString& caminho, const QString& recusados);

// Delivers one file: writes the protocol in place. False when the file could not be read, is not a
// media or could not be written (it is then left as it was).
bool Entrega(const QString& caminho, const QDateTime& quando, const QString& numero);

// Appends "dd/mm/yyyy hh:mm:ss " + texto + CR LF to the log file.
void AnexaLog(const QString& arquivoLog, const QDateTime& quando, const QString& texto);

// The whole run: answers the program's exit code (0; 1 when some file was not delivered).
int Executa(const QStringList& caminhos, const QString& pastaPrograma, const QDateTime& quando,
            const QString& recusados, const QString& textoLog);

} // namespace brenvo::substituto
