/*
 * Builds and refreshes the media table from the ".zib" files of the media folder. Each file is
 * expanded to a scratch XML, its header is read by RetornaCatalogoXml and written into one row,
 * and a loaded row is re-read only when its file is newer. Before the listing, RecuperaPendencias
 * writes into the media any protocols left in the XML copies. The rest serves the page: the IE
 * filter list and its stored choice, the state of the current row, and the FL_ENVIAR tick, after
 * which the send button is recomputed from the ticked rows.
 */
#include "transmission/lista_midias.h"

#include "transmission/protocolos_pendentes.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "sistema/configuracao.h"
#include "sistema/sistema.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <limits>

namespace brenvo {

namespace {

const QString kEnviar = QStringLiteral("FL_ENVIAR");

// The element's text; the media is written in Windows-1252 and declared as Latin-1, so the code page's
// own characters are put back.
QString TextoElemento(const pugi::xml_node& no) {
    // Latin-1 decoding turns bytes 0x80–0x9F into control characters, where Windows-1252 has
    // printable ones such as curly quotes and the euro sign; each such code point is passed back
    // as a byte to DeByteWindows1252, and every other character is kept.
    QString t = QString::fromUtf8(no.text().get());
    for (QChar& c : t)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F) c = QChar(DeByteWindows1252(uchar(c.unicode())));
    return t;
}

// Keeps at most tamanho characters; a shorter text comes back whole, so "123" cut to 13 stays
// "123".
QString Corta(const QString& t, int tamanho) {
    return t.left(tamanho);
}

// An empty value is stored as null, never as an empty text.
void DefineTextoOuNulo(Tabela& t, const QString& campo, const QString& valor) {
    if (valor.isEmpty())
        t.DefineNulo(campo);
    else
        t.DefineTexto(campo, valor);
}

// Surrounding spaces are dropped before parsing; any text LeDataHora does not accept, empty
// included, leaves the field null.
void DefineDataHoraOuNulo(Tabela& t, const QString& campo, const QString& valor) {
    bool ok = false;
    const QDateTime d = LeDataHora(valor.trimmed(), &ok);
    if (ok)
        t.DefineDataHora(campo, d);
    else
        t.DefineNulo(campo);
}

// Picks the entry equal to ie. When ie is absent it picks the first entry, and -1 only when the
// list is empty: with the list {"A","B"} and ie "C", indiceInscricao becomes 0.
void SelecionaInscricao(Sistema& s, const QString& ie) {
    const int i = s.tela.ListaInscricoes.indexOf(ie);
    s.tela.indiceInscricao = i >= 0 ? i : (s.tela.ListaInscricoes.isEmpty() ? -1 : 0);
}

} // namespace

void FiltraMidiasPorIe(Sistema& s, const QString& ie) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    // The filter is switched off while its expression changes and on again afterwards, so the new
    // expression takes effect; CD_IE must equal ie exactly.
    t.DefineFiltrada(false);
    t.DefineFiltro(QStringLiteral("CD_IE='") + ie + QLatin1Char('\''));
    t.DefineFiltrada(true);
    s.tela.botaoExibirTodosHabilitado = true;
}

namespace {

// Reads one media into the current row (appended or in edit), expanding it into temp. False, with the
// parser's message shown, when the file is not an XML document.
bool LeMidiaNaLinha(Sistema& s, const QFileInfo& zib, const QString& temp, TCatalogoXml& CatalogoXmlMidia) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    // Errors from the expansion, or from RetornaCatalogoXml below, propagate to
    // DescompactaArquivosZib, which cancels the pending row; the same scratch path serves every
    // media.
    Descomprimir(zib.filePath(), temp, kLimiteExpansaoMidia);
    pugi::xml_document doc;
    const pugi::xml_parse_result r =
        doc.load_file(QFile::encodeName(temp).constData(), pugi::parse_default, pugi::encoding_auto);
    // On a parse failure the row is left in append or edit, and the caller cancels it.
    if (!r) {
        s.ui.Mensagem(QString::fromUtf8(r.description()) + QStringLiteral("\nArquivo: ") + zib.fileName());
        return false;
    }
    // The page's catalogue is replaced before any field is written, so it holds this media's
    // header even when a later step fails.
    CatalogoXmlMidia = RetornaCatalogoXml(doc);
    const TCatalogoXml& c = CatalogoXmlMidia;
    t.DefineTexto(QStringLiteral("NM_ARQUIVO"), zib.fileName());
    DefineTextoOuNulo(t, QStringLiteral("NM_DECLARANTE"), c.NM_DECLARANTE);
    t.DefineInteiro(QStringLiteral("QT_OPERACOES"), c.QT_OPERACOES);
    // The protocol is read straight from the document rather than from the catalogue, so its
    // fields reach the row uncut.
    const pugi::xml_node protocolo = doc.child("arquivo").child("cabecalho").child("protocolo");
    DefineProtocoloNaLinha(t, TextoElemento(protocolo.child("data")), TextoElemento(protocolo.child("hora")),
                           TextoElemento(protocolo.child("numero")));
    // TM_ARQUIVO is the size of the expanded XML, not of the compressed ".zib".
    t.DefineInteiro(QStringLiteral("TM_ARQUIVO"), QFileInfo(temp).size());
    DefineDataHoraOuNulo(t, QStringLiteral("DT_GERACAO_XML"), c.DT_GERACAO_XML);
    // DescompactaArquivosZib compares this modification time to decide whether a loaded row must
    // be read again.
    t.DefineDataHora(QStringLiteral("DT_ARQUIVO"), zib.lastModified());
    DefineTextoOuNulo(t, QStringLiteral("CD_SHA1"), c.CD_SHA1);
    DefineTextoOuNulo(t, QStringLiteral("CD_IE"), c.CD_IE);
    DefineTextoOuNulo(t, QStringLiteral("CD_CNPJ"), c.CD_CNPJ);
    // Each new IE joins the list once, and the list is kept sorted.
    if (!s.tela.ListaInscricoes.contains(c.CD_IE)) {
        s.tela.ListaInscricoes << c.CD_IE;
        s.tela.ListaInscricoes.sort();
    }
    t.Grava();
    return true;
}

} // namespace

void DefineProtocoloNaLinha(Tabela& t, const QString& data, const QString& hora, const QString& numero) {
    // Only the number decides: a date and time without a number are discarded, and the row is
    // stored as not transmitted.
    const bool transmitida = !Empty(numero);
    // Only the date is trimmed; the time and the number are stored as given.
    DefineTextoOuNulo(t, QStringLiteral("DT_PROTOCOLO"), transmitida ? data.trimmed() : QString());
    DefineTextoOuNulo(t, QStringLiteral("HR_PROTOCOLO"), transmitida ? hora : QString());
    DefineTextoOuNulo(t, QStringLiteral("NR_PROTOCOLO"), transmitida ? numero : QString());
    t.DefineTexto(QStringLiteral("FL_TRANSMITIDO"),
                  transmitida ? QStringLiteral("Sim") : QStringLiteral("Não"));
    // A media delivered while it was ticked is no longer waiting to be sent.
    if (transmitida && t.Texto(kEnviar) == QLatin1String("S")) t.DefineTexto(kEnviar, QStringLiteral("N"));
}

// For an absent element pugixml returns a null node, whose text is empty, so a missing element
// yields an empty field and not an error.
TCatalogoXml RetornaCatalogoXml(const pugi::xml_document& DocXML) {
    const pugi::xml_node raiz = DocXML.child("arquivo");
    const pugi::xml_node cab = raiz.child("cabecalho");
    const pugi::xml_node dados = raiz.child("dados");
    const pugi::xml_node param = dados.child("parametrosGerais");
    const pugi::xml_node decl = dados.child("dadosDeclarante");
    const pugi::xml_node per = cab.child("periodo_referencia");
    const pugi::xml_node prot = cab.child("protocolo");

    TCatalogoXml c;
    c.CD_SEGMENTO = Corta(TextoElemento(param.child("segmentoCodigo")), 2);
    c.DS_SEGMENTO = Corta(TextoElemento(param.child("segmentoDescricao")), 100);
    c.DT_INICIAL = TextoElemento(per.child("data_inicial"));
    c.DT_FINAL = TextoElemento(per.child("data_final"));
    // True when the ambiente text contains "SEM VALOR"; any other text, an absent element
    // included, leaves it false.
    c.FL_ARQTESTE = TextoElemento(decl.child("ambiente")).contains(QLatin1String("SEM VALOR"));
    c.CD_IE = Corta(TextoElemento(decl.child("cd_ie")), 13);
    c.CD_CNPJ = Corta(TextoElemento(decl.child("cd_cnpj")), 14);
    c.NM_DECLARANTE = Corta(TextoElemento(decl.child("nm_declarante")), 60);
    c.NM_ARQUIVO = Corta(TextoElemento(param.child("nomeEnvio")), 60);
    c.DT_GERACAO_XML = Corta(TextoElemento(param.child("dataGeracaoXml")), 20);
    c.DS_EMAIL = Corta(TextoElemento(decl.child("ds_email")), 50);
    c.DT_PROTOCOLO = Corta(TextoElemento(prot.child("data")), 10);
    c.HR_PROTOCOLO = Corta(TextoElemento(prot.child("hora")), 10);
    c.NR_PROTOCOLO = Corta(TextoElemento(prot.child("numero")), 20);
    const QString qt = TextoElemento(param.child("quantidadeOperacoes"));
    // An absent or empty quantidadeOperacoes leaves QT_OPERACOES at 0. A text that is not a whole
    // number, or that lies outside qint32, throws ErroCatalogoXml, and the media is left out:
    // "3000000000" is above 2147483647.
    if (!qt.isEmpty()) {
        const std::optional<qint64> n = LeInteiroRuntime(qt);
        if (!n || *n < std::numeric_limits<qint32>::min() || *n > std::numeric_limits<qint32>::max())
            throw ErroCatalogoXml(QStringLiteral("'%1' não é um valor inteiro válido").arg(qt));
        c.QT_OPERACOES = qint32(*n);
    }
    c.DS_VERSAO_GERADOR = Corta(TextoElemento(cab.child("versao_programa_gerador")), 10);
    c.DS_VERSAO_DADOS = Corta(TextoElemento(param.child("versaoDados")), 10);
    c.CD_SHA1 = Corta(TextoElemento(cab.child("verificador_integridade")), 40);
    return c;
}

void DescompactaArquivosZib(Sistema& s, EstadoMidias& midias) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    EstadoTela& tela = s.tela;
    tela.gruposMidiasVisiveis = false;
    tela.captionDeclaranteSelecionado.clear();
    tela.stLocalizacaoArquivosXML =
        QStringLiteral("Local de origem dos arquivos gerados: ") + QDir::toNativeSeparators(s.DirZIB);
    // Any IE filter is dropped first, so the lookups below see every row.
    ExibirTodos(s);
    s.ui.Progresso(0, 0);

    // A change counter of 0 marks the run's first load, and the table and the IE list start empty.
    // The counter is raised right after, so later calls keep the rows and only refresh them.
    if (t.ContadorAlteracoes() == 0) {
        tela.ListaInscricoes.clear();
        tela.indiceInscricao = -1;
        t.Esvazia();
    }
    t.IncrementaContadorAlteracoes();
    // naoLidas describes only this load.
    midias.naoLidas.clear();

    // A protocol the transmitter left only in a copy is put into its media before the list reads it.
    const Pendencias pendencias = RecuperaPendencias(s);
    for (const QString& linha : pendencias.ilegiveis)
        s.ui.Mensagem(linha);
    if (!pendencias.aviso.isEmpty()) s.ui.Mensagem(pendencias.aviso);

    QStringList arquivos;
    ListarArquivos(QDir(s.DirZIB).filePath(QStringLiteral("BRV*.zib")), false, arquivos);
    // With no media the groups stay hidden, as set at the start.
    if (arquivos.isEmpty()) {
        tela.stLocalizacaoArquivosXML =
            QStringLiteral("Não há mídias geradas nem transmitidas até o momento");
        return;
    }

    s.ui.Status(QStringLiteral("Descompactando e importando dados das mídias geradas. Aguarde..."));
    // A workspace that is only read gets nothing written into it: the scratch copy goes elsewhere.
    const QTemporaryDir temporaria;
    // temporaria lives until the function returns and removes the scratch file along with itself;
    // in a writable workspace the scratch file lies in DirXML instead.
    const QString temp = s.somenteLeitura ? temporaria.filePath(QStringLiteral("ArqTempoXML.xml"))
                                          : QDir(s.DirXML).filePath(QStringLiteral("ArqTempoXML.xml"));
    bool falhaGravacaoDita = false;
    // The grid hears the whole load once, at its end.
    const CongelamentoTabela congelada(t);
    for (int i = 0; i < arquivos.size(); ++i) {
        const QFileInfo zib(arquivos[i]);
        s.ui.Progresso(i + 1, arquivos.size() - 1);
        s.ui.Status(QStringLiteral("Descompactando o arquivo ") + QDir::toNativeSeparators(zib.filePath()));
        // Each catch below cancels a row still in append or edit. A failing media therefore leaves
        // no half-written row, and the next iteration starts with the table idle.
        try {
            if (t.Localiza(QStringLiteral("NM_ARQUIVO"), {zib.fileName()}, OpcoesLocaliza{true, false})) {
                // A row is skipped when its stored DT_ARQUIVO is not older than the file, so an
                // unchanged media is expanded only once per run. A ".zib" rewritten by the
                // recovery above has a newer modification time and is read again.
                if (t.DataHora(QStringLiteral("DT_ARQUIVO")) >= zib.lastModified()) continue;
                t.Edita();
            } else {
                t.Anexa();
            }
            if (!LeMidiaNaLinha(s, zib, temp, midias.CatalogoXmlMidia)) {
                t.Cancela();
                midias.naoLidas.insert(zib.fileName(), QStringLiteral("não é um documento XML"));
            }
        } catch (const ErroGravacaoDestino& e) {
            // Not the media's fault: the scratch copy could not be written (a full disk). Said once.
            if (t.EmEdicao()) t.Cancela();
            midias.naoLidas.insert(zib.fileName(), e.motivo());
            // Only the first failure shows a message; every failing media is still recorded in
            // naoLidas.
            if (!falhaGravacaoDita)
                s.ui.Mensagem(
                    QStringLiteral("Não foi possível ler as mídias de Arquivos_ZIB: %1").arg(e.motivo()),
                    QString(), Icone::Erro);
            falhaGravacaoDita = true;
        } catch (const std::exception& e) {
            // A media that cannot be expanded or read is left out; the others still load.
            if (t.EmEdicao()) t.Cancela();
            // An exception of the program's Erro type gives its own text and any other
            // std::exception its what(); anything else is recorded with an empty reason.
            const auto* erro = dynamic_cast<const Erro*>(&e);
            midias.naoLidas.insert(zib.fileName(), erro ? erro->texto() : QString::fromUtf8(e.what()));
        } catch (...) {
            if (t.EmEdicao()) t.Cancela();
            midias.naoLidas.insert(zib.fileName(), QString());
        }
    }

    // The index is rebuilt after the load so the rows are ordered on DT_GERACAO_XML, and the
    // cursor goes to the first row.
    t.LimpaIndices();
    t.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("INDEX1"), QStringLiteral("DT_GERACAO_XML"), true));
    t.DefineIndiceAtivo(QStringLiteral("INDEX1"));
    t.Primeiro();

    // Restores the IE stored by an earlier choice. If that IE is no longer listed, the first IE is
    // filtered; with an empty list no filter is set.
    SelecionaInscricao(s, s.CONFIG.LeTexto(kSecaoParametros, QStringLiteral("IeDeclarante")));
    if (tela.indiceInscricao >= 0) FiltraMidiasPorIe(s, tela.ListaInscricoes[tela.indiceInscricao]);
    tela.botaoExibirTodosHabilitado = true;
    // Computed after the filter, so it counts only the rows of the selected IE.
    tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
    tela.gruposMidiasVisiveis = true;
    s.ui.Progresso(0, 0);
    s.ui.Status(QString());
}

// The checks run in order: a protocol number wins over a "_H_" name, and the tick counts only for
// a production media without a number. "BRV_H_01.zib" holding a number is Transmitida.
EstadoMidia RetornaEstadoMidia(const Tabela& t) {
    // The protocol number says it, whatever its date reads as.
    if (!Empty(t.Texto(QStringLiteral("NR_PROTOCOLO")))) return EstadoMidia::Transmitida;
    if (t.Texto(QStringLiteral("NM_ARQUIVO")).contains(QLatin1String("_H_"))) return EstadoMidia::Homologacao;
    return t.Texto(kEnviar) == QLatin1String("S") ? EstadoMidia::Selecionada : EstadoMidia::Transmissivel;
}

bool RetornaTemArquivoParaEnvio(const Tabela& t) {
    for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i)
        if (t.TextoEm(i, kEnviar).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0) return true;
    return false;
}

void ListaInscricoesClick(Sistema& s, int indice) {
    // An index outside the list is ignored and changes nothing.
    if (indice < 0 || indice >= s.tela.ListaInscricoes.size()) return;
    s.tela.indiceInscricao = indice;
    const QString item = s.tela.ListaInscricoes[indice];
    // The table is filtered on the item with its mask removed, while the configuration keeps the
    // item as displayed, which is the text SelecionaInscricao later matches against the list.
    FiltraMidiasPorIe(s, TiraMascara(item));
    GravaConfigProtegido(s, QStringLiteral("13"), [&] {
        s.CONFIG.GravaTexto(kSecaoParametros, QStringLiteral("IeDeclarante"), item);
    });
    // Which ticked rows are visible depends on the filter, so the button is recomputed after it.
    s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(s.dados->cdsArquivosTransmissiveis);
}

void ExibirTodos(Sistema& s) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    t.DefineFiltrada(false);
    t.DefineFiltro(QString());
    // With no filter there is nothing more to show, so the button stays disabled until a filter is
    // set again.
    s.tela.botaoExibirTodosHabilitado = false;
}

QString LocalizaMidia(const Sistema& s, const QString& nomeOuCaminho) {
    // A bare name is looked up in the media folder first. A name with '/', or one not found there,
    // is taken as a path relative to the working directory: "BRV1.zib" finds the folder's file,
    // "x/BRV1.zib" only that path.
    if (!nomeOuCaminho.contains(QLatin1Char('/'))) {
        const QString naPasta = QDir(s.DirZIB).filePath(nomeOuCaminho);
        if (QFileInfo(naPasta).isFile()) return naPasta;
    }
    return QFileInfo(nomeOuCaminho).isFile() ? nomeOuCaminho : QString();
}

QString RetornaMensagemMarcacao(const Tabela& t) {
    // An empty table gets its own message before any field of the current row is read.
    if (t.Vazia()) return QStringLiteral("Não há arquivos gerados até o momento!");
    switch (RetornaEstadoMidia(t)) {
    case EstadoMidia::Homologacao:
        return QStringLiteral(
            "O arquivo selecionado foi gerado no modo <H>omologação cuja transmissão não é permitida "
            "aqui.\n\n"
            "Para gerar mídia transmissível alterne para o modo <P>rodução e reprocesse as informações até a "
            "geração de uma nova mídia.\n\n"
            "Dados em Homologação podem ser aproveitados em modo Produção mediante a renomeação interativa "
            "do "
            "arquivo-fonte, a saber:\n"
            "1. Se objeto de importação for um arquivo com dados migrados do sistema da empresa (Excel, XML "
            "ou "
            "TXT), renomear esses arquivos cuja disponibilidade é esperada na pasta <Arquivos_FonteDados> e "
            "importá-los novamente; \n"
            "2. Se resultantes de digitação direta, renomear os arquivos da pasta <Arquivos_Salvos>\n\n"
            "Assume-se aqui que as informações reprocessadas a partir desta orientação tenham sido "
            "previamente "
            "conferidas antes da efetiva transmissão.");
    case EstadoMidia::Transmitida:
        return QStringLiteral("Arquivo transmitido!\n\nProtocolo: ") +
               t.Texto(QStringLiteral("NR_PROTOCOLO")) + QStringLiteral("\nData: ") +
               t.Texto(QStringLiteral("DT_PROTOCOLO")) + QStringLiteral("\nHora: ") +
               t.Texto(QStringLiteral("HR_PROTOCOLO")) +
               QStringLiteral(
                   "\n\nCaso deseja substituir informações já enviadas à QOR/ZQ, retorne ao modo de "
                   "preparação "
                   "de dados e realize uma nova importaçao ou faça as alterações porventura necessárias e "
                   "gere "
                   "uma nova mídia para envio.\n\n"
                   "Para visualizar os dados dê um duplo-clique em uma coluna diferente de <Enviar>");
    // Selecionada and Transmissivel rows may be ticked, so they get no message.
    default:
        return QString();
    }
}

void ClicaCelulaMidia(Sistema& s, const QString& campo) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    // Only the FL_ENVIAR column acts, but a click on any column refreshes the caption below.
    if (campo.compare(kEnviar, Qt::CaseInsensitive) == 0) {
        const QString mensagem = RetornaMensagemMarcacao(t);
        if (!mensagem.isEmpty()) {
            s.ui.Mensagem(mensagem);
        } else {
            const bool marcada = t.Texto(kEnviar) == QLatin1String("S");
            t.Edita();
            // Unticking stores null, not "N"; either way the row no longer counts as ticked.
            if (marcada)
                t.DefineNulo(kEnviar);
            else
                t.DefineTexto(kEnviar, QStringLiteral("S"));
            t.Grava();
            s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
        }
    }
    // The caption names the current row's file, and is empty when the table has no rows.
    s.tela.captionDeclaranteSelecionado = t.Vazia() ? QString() : t.Texto(QStringLiteral("NM_ARQUIVO"));
}

} // namespace brenvo
