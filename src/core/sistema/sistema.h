#pragma once
// The program's shared state: one object per run (and one per test). Every operation takes it, or the
// narrower piece it needs; nothing lives in globals.

#include "base/ambiente.h"
#include "base/config_ini.h"
#include "base/estado_tela.h"
#include "base/interacao.h"
#include "base/periodo.h"
#include "catalogo/leiautes.h"
#include "data/modulo_dados.h"

#include <QDateTime>
#include <QLockFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

namespace brenvo {

// Operating modes.
constexpr int moModoOperacionalHomologacao = 0;
constexpr int moModoOperacionalProducao = 1;

// The program's current day and the full names of the current period's files.
struct TParametros {
    QDateTime Hoje;
    QString ArquivoDeclarante_txt;
    QString TabelasFontes_xml, TabelasFontes_txt, TabelasFontes_xlsx;
    QString TabelasCarga_xml, TabelasCarga_txt, TabelasCarga_xlsx;
    QString TabelaCarga_Produtores_xml, TabelaCarga_Dados_xml, TabelaCarga_NotasFiscais_xml;
    QString TabelasCargaExemplo_xml, TabelasCargaExemplo_txt, TabelasCargaExemplo_xlsx;
    QString Arquivo_txt, Arquivo_Bin, Arquivo_Xls, Arquivo_Csv, Arquivo_Xml, Arquivo_Zib;
};

// The selected segment: code "01" selects the catalogue element "segmento_01".
struct TSegmento {
    QString Codigo = QStringLiteral("01");
    QString Descricao = QStringLiteral("01 - Brenvo");
    QString DispositivoLegal;
    QString DispositivoLegalComplemento;
};

// The declarant selected in the main window.
struct TDeclarante {
    int Quantidade = 0; // registered declarants
    bool Selecionado = false;
    int ID = 0;
    int QuantidadeOperacoes = 0;
    QString NomeArquivo;
    QString CD_IE;
    QString CD_CNPJ;
    QString NM_DECLARANTE;
    QString DS_EMAIL;
    QString CD_SEGMENTO;
    QString DS_SEGMENTO;
};

// A snapshot of the current declarant row (RetornaParametrosCadastro); texts cut to their sizes.
struct TParametrosCadastro {
    bool OK = true; // Mensagem is empty
    int ID = 0;
    QString CD_IE;         // 13
    QString CD_CNPJ;       // 14
    QString NM_DECLARANTE; // 60, blanks removed at both ends
    QString DS_EMAIL;      // 50, not filled by the snapshot
    QString CD_CNAE;       // 7
    QString CD_SEGMENTO;   // 2
    QString DS_SEGMENTO;   // 100
    QString Mensagem;      // 80, always empty
};

class Sistema {
public:
    // dirCorrente: the installation folder (created when missing); a trailing separator is added.
    // somenteLeitura: the workspace is only read (see below).
    Sistema(Interacao& interacao, const QString& dirCorrente, Ambiente ambiente = Ambiente(),
            bool somenteLeitura = false);
    ~Sistema();
    Sistema(const Sistema&) = delete;
    Sistema& operator=(const Sistema&) = delete;

    Interacao& ui;
    Ambiente ambiente;
    // A run that only reads the workspace, without holding it (beside the window, or on a read-only
    // disk): no folder or file of the workspace is created, written or removed — CONFIG.ini keeps its
    // changes in memory, the declarant register is never written, scratch files go to the system's
    // temporary folder.
    const bool somenteLeitura = false;

    // The program's clock; tests and demos may fix it (BRENVO_AGORA does so from outside).
    std::function<QDateTime()> relogio;
    QDateTime Agora() const { return relogio(); }

    // Keeps media read back with their protocol (each ".zib" given) in the transmission archive. Set by
    // the window and by the commands that may read protocols back, which own the archive's PDF writer;
    // unset, nothing is archived.
    std::function<void(const QStringList& zibs)> arquivaProtocolos;

    // Installation folder, with a trailing separator, and the working folders (no trailing separator).
    QString DirCorrente;
    QString DirExemplos, DirFonteDados, DirArquivosSalvos, DirXLS, DirXML, DirZIB, DirBIN;

    IniArquivo CONFIG;
    bool configAberto = false;

    // The working tables (the data module).
    std::unique_ptr<ModuloDados> dados;

    TParametros Parametros;
    TPeriodo Periodo; // the month being worked on, fixed by the source-file selection
    TSegmento SegmentoSelecionado;
    TDeclarante Declarante;
    int ModoOperacional = moModoOperacionalHomologacao;

    // Edit-situation switches read by the table rules.
    bool ConsiderarProcedimentoLaticinios = true;
    bool ConsiderarProcedimentoDados = false;
    bool ConsiderarProcedimentoProdutores = false;
    bool ConsiderarProcedimentoNotas = false;
    bool ProcessandoFontes = false;
    bool DeclaranteConfirmado = false;
    bool EmbaralhamentoExecutado = false;
    bool Cancelado = false;

    // Media generation: the acceptance, at this press of "Gerar mídia", of a media although there are
    // no receipts and no invoices at all. The tick of "Confirmar período sem movimentação para 1 ou mais
    // produtores" is the presentation state's check box; cbPermitirSemMovimento (below) names it too.
    bool GerarMidiaSemMovimento = false;

    int MaiorIdDeclarantes = 0;
    int PosLinhaLida = 0;
    // The last XML parse error of a source read, for the import's failure message.
    QString UltimoErroParse;

    // Shared text lists.
    QStringList slErros;
    QStringList slIeDados;
    QStringList slEstagios;
    QStringList slEmpresasJaCadastradas;

    // The layout catalogue of the run, with its segment list, CampoChave and CampoIndex.
    Leiautes leiautes;

    // What the rules read from the main window (lists, selections, page and tab shown).
    EstadoTela tela;
    // The check box of the page "Preparação" under its own name: the same bool as
    // tela.cbPermitirSemMovimento, so the window, the rules and the writer never disagree.
    bool& cbPermitirSemMovimento = tela.cbPermitirSemMovimento;
    TParametrosCadastro ParametrosCadastro;
    // Set when "Declarantes.txt" could not be loaded: the register is then never written in this run,
    // so that a partial table cannot replace the file.
    bool CadastroDeclarantesBloqueado = false;

    // Locks taken by IsFileInUse, held for the rest of the run.
    std::map<QString, std::unique_ptr<QLockFile>> travasEmUso;

    // The mode letter of file names: "H" or "P".
    QString LetraModo() const { return ModoOperacional == moModoOperacionalProducao ? "P" : "H"; }
};

// False when the file does not exist. Otherwise takes the lock named by the file's bare name and keeps
// it in s.travasEmUso for the rest of the run; true when it was already held, by this run (a second call
// for the same name) or by another process. Any failure answers false.
bool IsFileInUse(Sistema& s, const QString& FileName);

} // namespace brenvo
