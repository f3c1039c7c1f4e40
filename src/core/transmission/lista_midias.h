#pragma once
// The media list: every ".zib" of the media folder as a row of the media table, with its transmission
// state, the filter by declarant IE and the ticking of media for sending. The table's load counter is
// its change counter (ContadorAlteracoes), which nothing else of this table uses.

#include "base/compressao.h"
#include "util/erro.h"

#include <QMap>
#include <QString>

namespace pugi {
class xml_document;
}

namespace brenvo {

class Sistema;
class Tabela;

// The header values of one media as read back; texts cut to the sizes noted.
struct TCatalogoXml {
    QString CD_SEGMENTO; // 2
    QString DS_SEGMENTO; // 100
    QString DT_INICIAL;  // any length
    QString DT_FINAL;    // any length
    bool FL_ARQTESTE = false;
    QString CD_IE;          // 13
    QString CD_CNPJ;        // 14
    QString NM_DECLARANTE;  // 60
    QString DS_AMBIENTE;    // 50, not filled by the reader
    QString NM_ARQUIVO;     // 60
    QString DT_GERACAO_XML; // 20
    QString DS_EMAIL;       // 50
    QString DT_PROTOCOLO;   // 10
    QString HR_PROTOCOLO;   // 10
    QString NR_PROTOCOLO;   // 20
    qint32 QT_OPERACOES = 0;
    qint32 QT_PRODUTORES = 0;  // not filled by the reader
    qint32 QT_NOTAS = 0;       // not filled by the reader
    QString DS_VERSAO_GERADOR; // 10
    QString DS_VERSAO_DADOS;   // 10
    QString DT_DATAHORAXML;    // 20, not filled by the reader
    QString CD_SHA1;           // 40
};

// A media header that cannot be read (quantidadeOperacoes not a whole number).
class ErroCatalogoXml : public Erro {
public:
    using Erro::Erro;
};

// What the media page keeps for the run besides its table. CatalogoXmlMidia is the last media header
// read: by the list, by the reading of transmission results and by the viewer; the printed protocol
// reads it too. The page owns one and hands it to every operation that reads a header.
struct EstadoMidias {
    TCatalogoXml CatalogoXmlMidia;
    // The media files the last load could not read (file name -> why), left out of the table.
    QMap<QString, QString> naoLidas;
};

// Reads the header record of a parsed media; an absent element reads as empty. Throws ErroCatalogoXml.
TCatalogoXml RetornaCatalogoXml(const pugi::xml_document& DocXML);

// The media a command names: a bare name in "Arquivos_ZIB" first, anything else as a path; empty when
// there is no such file.
QString LocalizaMidia(const Sistema& s, const QString& nomeOuCaminho);

// The expansion ceiling of a media.
constexpr qint64 kLimiteExpansaoMidia = kLimiteExpansao;

// Loads (first call of the run) or refreshes the media table from the media folder; s.tela receives the
// filter list, its selection and the captions; the page's CatalogoXmlMidia the last header read. First,
// protocols the transmitter left only in the copies are recovered (RecuperaPendencias), what was done
// said in one message.
void DescompactaArquivosZib(Sistema& s, EstadoMidias& midias);

// The protocol of the current row (in edit): the date and the time as they came, the number; a blank
// number leaves the row untransmitted. A ticked row that turns out delivered is unticked ("N").
void DefineProtocoloNaLinha(Tabela& t, const QString& data, const QString& hora, const QString& numero);

// The states of a media row; a row is transmitted when it holds a protocol number.
enum class EstadoMidia { Transmissivel = 1, Homologacao = 2, Selecionada = 3, Transmitida = 4 };
EstadoMidia RetornaEstadoMidia(const Tabela& t);

// True when the table, in its current filter, has a row whose FL_ENVIAR is "S"; moves nothing.
bool RetornaTemArquivoParaEnvio(const Tabela& t);

// The filter list: a click on the item at indice, and "Exibir todos".
void ListaInscricoesClick(Sistema& s, int indice);
void ExibirTodos(Sistema& s);
// The table filtered on one declarant IE, as the list does, without storing the choice.
void FiltraMidiasPorIe(Sistema& s, const QString& ie);

// Why the current row cannot be ticked (empty when it can): no row, homologation or transmitted.
QString RetornaMensagemMarcacao(const Tabela& t);
// A click on the column `campo` of the current media row: on FL_ENVIAR, shows the reason a row cannot be
// ticked or toggles its tick.
void ClicaCelulaMidia(Sistema& s, const QString& campo);

} // namespace brenvo
