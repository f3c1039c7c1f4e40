/*
 * Copies transmitted media into a folder tree of IE, period and protocol number, and builds the
 * state of the window that browses that tree. ArquivaProtocolos writes each media and its protocol
 * PDF once, and LigaArquivoProtocolos installs it as s.arquivaProtocolos. ListaArquivoProtocolos
 * walks the tree back into items, which CarregaArquivoProtocolos turns into the declarant and
 * period boxes. EscolheDeclaranteArquivo rebuilds the periods and EscolhePeriodoArquivo the rows,
 * both through MontaLinhas, which clears the selection. The open and reprint actions act only on
 * the selected row, so SelecionaLinhaArquivo must come after the last filter change.
 */
#include "viewer/arquivo_protocolos.h"

#include "base/interacao.h"
#include "declarants/declarantes.h"
#include "sistema/sistema.h"
#include "transmission/abre_midia.h"
#include "util/arquivos.h"
#include "util/erro.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"
#include "viewer/protocolo.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <utility>

#include <pugixml.hpp>

namespace brenvo {

namespace {

// DirCorrente and the folder name are joined as they stand; no separator is inserted here.
QString RaizArquivo(const Sistema& s) {
    return s.DirCorrente + PastaArquivoProtocolos;
}

// "aaaa-mm" of the media's first day; empty when the header has no readable date.
QString PeriodoDaMidia(const TCatalogoXml& c) {
    bool ok = false;
    // DT_INICIAL is read first as a plain date, then as a date-time whose date part is kept; ok
    // must come out true from the read that is used.
    QDate d = LeData(c.DT_INICIAL.trimmed(), &ok);
    if (!ok || !d.isValid()) d = LeDataHora(c.DT_INICIAL.trimmed(), &ok).date();
    return ok && d.isValid() ? d.toString(QStringLiteral("yyyy-MM")) : QString();
}

// The folder of a protocol number: the number names a folder, so anything but letters, digits, "-" and
// "_" becomes "_" (no number can lead out of its period's folder).
QString PastaDoProtocolo(const QString& numero) {
    QString r = numero.trimmed();
    for (QChar& c : r)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') && c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return r;
}

} // namespace

QStringList ArquivaProtocolos(Sistema& s, const QStringList& zibs, const ContextoProtocolo& contexto,
                              const GravaPdfProtocolo& gravaPdf) {
    QStringList arquivadas;
    for (const QString& zib : zibs) {
        const QString nome = QFileInfo(zib).fileName();
        try {
            // A media that cannot be read throws here, and the catch below reports it for this
            // media alone; the loop goes on with the next one.
            const MidiaProtocolo midia = CarregaProtocoloDeMidia(zib);
            const QString ie = midia.catalogo.CD_IE.trimmed();
            const QString periodo = PeriodoDaMidia(midia.catalogo);
            const QString numero = PastaDoProtocolo(midia.catalogo.NR_PROTOCOLO);
            // The IE names a folder: only digits may do so.
            if (!SoDigitos(ie) || periodo.isEmpty())
                throw Erro(QStringLiteral("A mídia %1 não informa a IE ou o período.").arg(nome));
            // A media without a protocol (never sent by the hand-over) stays in the period's folder.
            QString pasta = RaizArquivo(s) + QLatin1Char('/') + ie + QLatin1Char('/') + periodo;
            // For IE "123", period "2024-03" and protocol "A1", the folder is
            // <root>/123/2024-03/A1.
            if (!numero.isEmpty()) pasta += QLatin1Char('/') + numero;
            // mkpath also answers true when the folder already exists, so archiving the same media
            // again is not an error.
            if (!QDir().mkpath(pasta))
                throw Erro(
                    QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(pasta)));
            // One transmission, one folder: what it already holds stays as it was archived.
            const QString destino = QDir(pasta).filePath(nome);
            // An existing copy is left untouched but its path is still returned, so the caller
            // gets every media of the batch, new or not.
            if (!QFileInfo::exists(destino)) CopiaArquivo(zib, destino);
            arquivadas << destino;
            const QString pdf =
                QDir(pasta).filePath(QFileInfo(nome).completeBaseName() + QStringLiteral(".pdf"));
            // A PDF already there means this transmission was done; only a missing PDF is laid out
            // and written.
            if (QFileInfo::exists(pdf)) continue;
            const std::optional<PaginaRelatorio> pagina =
                GeraProtocolo(s.ui, midia.catalogo, *midia.documento, contexto);
            // With no page (report given up) or no writer, no PDF is written, and a later
            // archiving of the same media tries again.
            if (pagina && gravaPdf) gravaPdf(*pagina, pdf);
        } catch (const std::exception& e) {
            // An Erro carries its own user text; any other std::exception falls back to what().
            const auto* erro = dynamic_cast<const Erro*>(&e);
            s.ui.Mensagem(QStringLiteral("Arquivo de protocolos: ") + nome + QStringLiteral("\n\n") +
                          (erro ? erro->texto() : QString::fromUtf8(e.what())));
        }
    }
    return arquivadas;
}

void LigaArquivoProtocolos(Sistema& s, const QString& tituloAplicacao, const GravaPdfProtocolo& gravaPdf) {
    // s is captured by reference, so it must outlive s.arquivaProtocolos; the title and the writer
    // are copied. The context is built on each call, so s.Agora() is the moment of archiving, not
    // of wiring.
    s.arquivaProtocolos = [&s, tituloAplicacao, gravaPdf](const QStringList& zibs) {
        ArquivaProtocolos(s, zibs, ContextoProtocolo{tituloAplicacao, DominioRede(), s.Agora()}, gravaPdf);
    };
}

namespace {

// The media of one folder of the archive.
void ListaPasta(const QDir& pasta, const QString& ie, const QString& periodo, const QString& protocolo,
                QList<std::pair<QDateTime, ItemArquivoProtocolo>>& itens) {
    // Only regular files matching "*.zib" are taken, in name order; subfolders are walked by the
    // caller.
    for (const QFileInfo& zib : pasta.entryInfoList({QStringLiteral("*.zib")}, QDir::Files, QDir::Name)) {
        // The PDF shares the media's complete base name, so "a.b.zib" pairs with "a.b.pdf".
        const QString pdf = pasta.filePath(zib.completeBaseName() + QStringLiteral(".pdf"));
        itens.append({zib.lastModified(), ItemArquivoProtocolo{ie, periodo, protocolo, zib.filePath(),
                                                               QFileInfo::exists(pdf) ? pdf : QString()}});
    }
}

} // namespace

QList<ItemArquivoProtocolo> ListaArquivoProtocolos(const Sistema& s, const QString& ie) {
    QList<ItemArquivoProtocolo> itens;
    const QDir raiz(RaizArquivo(s));
    // Only an IE names a folder here: anything else would lead elsewhere.
    if (!ie.trimmed().isEmpty() && !SoDigitos(ie.trimmed())) return itens;
    // With no IE, every subfolder of the root is walked, whatever its name; a missing root gives
    // no folders and an empty list.
    const QStringList ies = ie.trimmed().isEmpty()
                                ? raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                                : QStringList{ie.trimmed()};
    const auto pastas = QDir::Dirs | QDir::NoDotAndDotDot;
    QList<std::pair<QDateTime, ItemArquivoProtocolo>> achados;
    for (const QString& umaIe : ies) {
        const QDir pastaIe(raiz.filePath(umaIe));
        for (const QString& periodo : pastaIe.entryList(pastas, QDir::Name)) {
            const QDir pasta(pastaIe.filePath(periodo));
            // Media lying directly in a period folder get an empty protocol; each subfolder of the
            // period is then taken as one protocol.
            ListaPasta(pasta, umaIe, periodo, QString(), achados);
            for (const QString& protocolo : pasta.entryList(pastas, QDir::Name))
                ListaPasta(QDir(pasta.filePath(protocolo)), umaIe, periodo, protocolo, achados);
        }
    }
    // Newest archived first: the moment its media was copied in.
    std::stable_sort(achados.begin(), achados.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& achado : std::as_const(achados))
        itens << achado.second;
    return itens;
}

QList<ItemArquivoProtocolo> FiltraArquivoProtocolos(const QList<ItemArquivoProtocolo>& itens,
                                                    const QString& ie, const QString& periodo) {
    QList<ItemArquivoProtocolo> r;
    for (const ItemArquivoProtocolo& item : itens)
        if ((ie.isEmpty() || item.ie == ie) && (periodo.isEmpty() || item.periodo == periodo)) r << item;
    return r;
}

QString RetornaPeriodoArquivoExibicao(const QString& periodo) {
    static const QRegularExpression anoMes(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const QRegularExpressionMatch m = anoMes.match(periodo);
    // "2024-03" gives "03/2024"; "2024-3" or "antigo" do not match and come back unchanged.
    return m.hasMatch() ? m.captured(2) + QLatin1Char('/') + m.captured(1) : periodo;
}

QString RetornaNomeDeclaranteArquivo(const Sistema& s, const QString& ie) {
    const Tabela& t = s.dados->cdsDeclarantes;
    // A negative position means the register has no declarant with this IE.
    const int i = ProcuraPosicaoDeclarantePorIe(t, ie);
    return i < 0 ? QString() : t.TextoEm(i, QStringLiteral("NM_DECLARANTE")).trimmed();
}

namespace {

const QString kTodos = QStringLiteral("Todos");

QString IeDaJanelaPrincipal(const Sistema& s) {
    // The declarant accepted for work takes precedence over the list's selected line; only digits
    // are kept, for comparison with the archive's IE.
    if (s.Declarante.Selecionado) return RetornaSomenteDigitos(s.Declarante.CD_IE);
    return RetornaSomenteDigitos(RetornaIeLinhaDeclarante(s.tela.LinhaDeclaranteSelecionada()));
}

QString ValorEm(const QList<OpcaoFiltroArquivo>& opcoes, int indice) {
    return indice >= 0 && indice < opcoes.size() ? opcoes[indice].valor : QString();
}

void MontaLinhas(EstadoArquivoProtocolos& e) {
    e.linhas.clear();
    // The rows are rebuilt, so the old selection is dropped rather than pointed at a different
    // row.
    e.linhaSelecionada = -1;
    for (const ItemArquivoProtocolo& item : FiltraArquivoProtocolos(
             e.itens, ValorEm(e.declarantes, e.indiceDeclarante), ValorEm(e.periodos, e.indicePeriodo))) {
        e.linhas << LinhaArquivoProtocolo{item,
                                          e.nomes.value(item.ie),
                                          RetornaPeriodoArquivoExibicao(item.periodo),
                                          item.protocolo,
                                          QFileInfo(item.zib).fileName(),
                                          item.pdf.isEmpty() ? QStringLiteral("Não") : QStringLiteral("Sim")};
    }
}

} // namespace

void CarregaArquivoProtocolos(const Sistema& s, EstadoArquivoProtocolos& e) {
    // The whole state is reset first, so the selection and both indexes start from their defaults.
    e = EstadoArquivoProtocolos();
    e.itens = ListaArquivoProtocolos(s);
    e.declarantes = {{QString(), kTodos}};
    const QString daJanela = IeDaJanelaPrincipal(s);
    QStringList ies;
    for (const ItemArquivoProtocolo& item : std::as_const(e.itens))
        if (!ies.contains(item.ie)) ies << item.ie;
    ies.sort();
    for (const QString& ie : std::as_const(ies)) {
        const QString nome = RetornaNomeDeclaranteArquivo(s, ie);
        if (!nome.isEmpty()) e.nomes.insert(ie, nome);
        e.declarantes << OpcaoFiltroArquivo{ie, nome.isEmpty() ? ie : ie + QStringLiteral(" - ") + nome};
        // Digits are compared on both sides because a folder name may carry other characters. If
        // several IEs match, the last one wins; with none, the index stays at 0.
        if (!daJanela.isEmpty() && RetornaSomenteDigitos(ie) == daJanela)
            e.indiceDeclarante = int(e.declarantes.size()) - 1;
    }
    // This fills the period box and the rows from the preselected declarant.
    EscolheDeclaranteArquivo(e, e.indiceDeclarante);
}

void EscolheDeclaranteArquivo(EstadoArquivoProtocolos& e, int indice) {
    e.indiceDeclarante = indice >= 0 && indice < e.declarantes.size() ? indice : 0;
    const QString periodoAntes = ValorEm(e.periodos, e.indicePeriodo);
    QStringList periodos;
    for (const ItemArquivoProtocolo& item :
         FiltraArquivoProtocolos(e.itens, ValorEm(e.declarantes, e.indiceDeclarante), QString()))
        if (!periodos.contains(item.periodo)) periodos << item.periodo;
    periodos.sort();
    e.periodos = {{QString(), kTodos}};
    e.indicePeriodo = 0;
    for (const QString& p : std::as_const(periodos)) {
        e.periodos << OpcaoFiltroArquivo{p, RetornaPeriodoArquivoExibicao(p)};
        // If "2024-03" was chosen and the new declarant also has it, it stays chosen at its new
        // index; otherwise the index stays at 0.
        if (p == periodoAntes) e.indicePeriodo = int(e.periodos.size()) - 1;
    }
    MontaLinhas(e);
}

void EscolhePeriodoArquivo(EstadoArquivoProtocolos& e, int indice) {
    e.indicePeriodo = indice >= 0 && indice < e.periodos.size() ? indice : 0;
    MontaLinhas(e);
}

void SelecionaLinhaArquivo(EstadoArquivoProtocolos& e, int linha) {
    // Any row out of range gives -1, and then Selecionada answers null and the actions do nothing.
    e.linhaSelecionada = linha >= 0 && linha < e.linhas.size() ? linha : -1;
}

void AbreMidiaArquivada(Sistema& s, const EstadoArquivoProtocolos& e,
                        const std::function<void(const QString&)>& abreVisualizador) {
    const LinhaArquivoProtocolo* l = e.Selecionada();
    if (!l) return;
    AbreMidia(
        s, l->item.zib, -1,
        [&s](const QString& arquivo) { return s.ui.AbreEndereco(QUrl::fromLocalFile(arquivo).toString()); },
        abreVisualizador);
}

void AbrePdfArquivado(Sistema& s, const EstadoArquivoProtocolos& e) {
    const LinhaArquivoProtocolo* l = e.Selecionada();
    if (!l || l->item.pdf.isEmpty()) return;
    // The PDF may have gone since the archive was listed, so its existence is checked again when
    // it is opened.
    if (!QFileInfo::exists(l->item.pdf)) {
        s.ui.Mensagem(QStringLiteral("Arquivo não localizado!"));
        return;
    }
    // A false answer means no program took the file; the message gives the native path.
    if (!s.ui.AbreEndereco(QUrl::fromLocalFile(l->item.pdf).toString()))
        s.ui.Mensagem(QStringLiteral("Nenhum programa abriu o protocolo em PDF.\n\nArquivo: ") +
                      QDir::toNativeSeparators(l->item.pdf));
}

std::optional<PaginaRelatorio> ReimprimeProtocoloArquivado(Sistema& s, const EstadoArquivoProtocolos& e,
                                                           const ContextoProtocolo& contexto) {
    const LinhaArquivoProtocolo* l = e.Selecionada();
    if (!l) return std::nullopt;
    // The media's existence is checked again before reading, for the same reason as for the PDF.
    if (!QFileInfo::exists(l->item.zib)) {
        s.ui.Mensagem(QStringLiteral("Arquivo não localizado!"));
        return std::nullopt;
    }
    MidiaProtocolo midia;
    try {
        midia = CarregaProtocoloDeMidia(l->item.zib);
    } catch (const Erro& erro) {
        // l->midia holds the file name alone, which is what the message shows.
        s.ui.Mensagem(QStringLiteral("Arquivo de protocolos: ") + l->midia + QStringLiteral("\n\n") +
                      erro.texto());
        return std::nullopt;
    }
    return GeraProtocolo(s.ui, midia.catalogo, *midia.documento, contexto);
}

} // namespace brenvo
