#pragma once
// The transmission archive: each media that came back with a protocol kept, with its protocol as PDF,
// under "Arquivos_Protocolos/<IE>/<ano-mes>/<protocol number>/", so that a month's receipt is found by
// declarant and period long after the media folder has moved on, and a substitution (a new media of the
// same name) never takes the place of the transmission it replaces. Media archived before the folder per
// protocol sit in the period's folder itself and are listed too.

#include "viewer/pagina_relatorio.h"
#include "viewer/protocolo.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brenvo {

class Sistema;

inline const QString PastaArquivoProtocolos = QStringLiteral("Arquivos_Protocolos");

// Writes a laid-out page as PDF to the path given; throws (std::exception) when it cannot. The core
// draws no page itself: the caller hands in the PDF writer.
using GravaPdfProtocolo = std::function<void(const PaginaRelatorio&, const QString&)>;

// Copies each ".zib" (with its protocol) into the folder of its declarant, period and protocol number and
// writes the protocol PDF beside it, named as the media with ".pdf". What a transmission already has in
// the archive is kept as it is: its media is not copied again and its PDF never rewritten (a missing one
// is written). A media that cannot be read or written is told through s.ui and the others go on. Answers
// the archived ".zib" paths.
QStringList ArquivaProtocolos(Sistema& s, const QStringList& zibs, const ContextoProtocolo& contexto,
                              const GravaPdfProtocolo& gravaPdf);

// Makes s.arquivaProtocolos archive through ArquivaProtocolos, with the window's title, the computer's
// domain and the clock of the moment, and the PDF writer given.
void LigaArquivoProtocolos(Sistema& s, const QString& tituloAplicacao, const GravaPdfProtocolo& gravaPdf);

struct ItemArquivoProtocolo {
    QString ie;        // the declarant's IE (the folder's name)
    QString periodo;   // "aaaa-mm"
    QString protocolo; // the protocol number (its folder's name); empty for a media archived before them
    QString zib;       // the archived media
    QString pdf;       // its protocol, empty when missing
};

// The archive's media, newest archived first; only those of the IE given, when one is.
QList<ItemArquivoProtocolo> ListaArquivoProtocolos(const Sistema& s, const QString& ie = QString());

// The items of one IE and one period ("aaaa-mm"); an empty IE or period keeps them all.
QList<ItemArquivoProtocolo> FiltraArquivoProtocolos(const QList<ItemArquivoProtocolo>& itens,
                                                    const QString& ie, const QString& periodo);

// A period folder's name as the user reads it: "aaaa-mm" -> "mm/aaaa"; any other name as it is.
QString RetornaPeriodoArquivoExibicao(const QString& periodo);

// The register's name of the declarant of an IE (digits compared, points and dashes ignored); empty when
// the register has none.
QString RetornaNomeDeclaranteArquivo(const Sistema& s, const QString& ie);

// ---- the archive's window ----

// One entry of a filter box: value empty for "Todos".
struct OpcaoFiltroArquivo {
    QString valor;
    QString texto;
};

// One row of the archive's grid.
struct LinhaArquivoProtocolo {
    ItemArquivoProtocolo item;
    QString nomeDeclarante;
    QString periodo;   // "mm/aaaa"
    QString numero;    // the protocol number
    QString midia;     // the media file's name
    QString protocolo; // "Sim" when its PDF is there, else "Não"
};

// The window's state: the archive read once, the two filter boxes, the grid and its selection.
struct EstadoArquivoProtocolos {
    QList<ItemArquivoProtocolo> itens;     // the whole archive
    QMap<QString, QString> nomes;          // IE -> the register's name, for the IEs the register has
    QList<OpcaoFiltroArquivo> declarantes; // "Todos", then each IE of the archive
    QList<OpcaoFiltroArquivo> periodos;    // "Todos", then each period of the chosen declarant
    int indiceDeclarante = 0;
    int indicePeriodo = 0;
    QList<LinhaArquivoProtocolo> linhas;
    int linhaSelecionada = -1;

    bool ArquivoVazio() const { return itens.isEmpty(); }
    const LinhaArquivoProtocolo* Selecionada() const {
        return linhaSelecionada >= 0 && linhaSelecionada < linhas.size() ? &linhas[linhaSelecionada]
                                                                         : nullptr;
    }
    bool AbrirMidiaHabilitado() const { return Selecionada() != nullptr; }
    bool AbrirPdfHabilitado() const { return Selecionada() && !Selecionada()->item.pdf.isEmpty(); }
    bool ReimprimirHabilitado() const { return Selecionada() != nullptr; }
};

inline const QString kTextoArquivoVazio = QStringLiteral("Nenhuma mídia arquivada.");

// Reads the archive and fills the boxes, the declarant preselected when the archive has the one selected
// in the main window (the one accepted for work, else the list's selected line).
void CarregaArquivoProtocolos(const Sistema& s, EstadoArquivoProtocolos& e);
// A declarant chosen: its periods listed, the period kept when the declarant has it, else "Todos".
void EscolheDeclaranteArquivo(EstadoArquivoProtocolos& e, int indice);
void EscolhePeriodoArquivo(EstadoArquivoProtocolos& e, int indice);
void SelecionaLinhaArquivo(EstadoArquivoProtocolos& e, int linha);

// "Abrir mídia": the selected media in the viewer, by the media grid's road (AbreMidia); a media too large
// for the viewer goes to the desktop's program through s.ui.
void AbreMidiaArquivada(Sistema& s, const EstadoArquivoProtocolos& e,
                        const std::function<void(const QString&)>& abreVisualizador);
// "Abrir protocolo (PDF)": the selected media's PDF through the desktop's program; when none takes it,
// the message names the file, for the user to reach it otherwise.
void AbrePdfArquivado(Sistema& s, const EstadoArquivoProtocolos& e);
// "Reimprimir protocolo": the protocol page laid out again from the archived media, as "Gerar protocolo"
// does; empty (told through s.ui) when the media cannot be read or the report is given up.
std::optional<PaginaRelatorio> ReimprimeProtocoloArquivado(Sistema& s, const EstadoArquivoProtocolos& e,
                                                           const ContextoProtocolo& contexto);

} // namespace brenvo
