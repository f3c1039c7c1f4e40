#include "viewer/arquivo_protocolos.h"

#include "base/interacao.h"
#include "sistema/sistema.h"
#include "util/erro.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "viewer/protocolo.h"

#include <QDir>
#include <QFileInfo>

#include <pugixml.hpp>

namespace brenvo {

namespace {

QString RaizArquivo(const Sistema& s) {
    return s.DirCorrente + PastaArquivoProtocolos;
}

// "aaaa-mm" of the media's first day; empty when the header has no readable date.
QString PeriodoDaMidia(const TCatalogoXml& c) {
    bool ok = false;
    QDate d = LeData(c.DT_INICIAL.trimmed(), &ok);
    if (!ok || !d.isValid()) d = LeDataHora(c.DT_INICIAL.trimmed(), &ok).date();
    return ok && d.isValid() ? d.toString(QStringLiteral("yyyy-MM")) : QString();
}

bool SoDigitos(const QString& t) {
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (!c.isDigit()) return false;
    return true;
}

} // namespace

QStringList ArquivaProtocolos(Sistema& s, const QStringList& zibs, const ContextoProtocolo& contexto,
                              const GravaPdfProtocolo& gravaPdf) {
    QStringList arquivadas;
    for (const QString& zib : zibs) {
        const QString nome = QFileInfo(zib).fileName();
        try {
            const MidiaProtocolo midia = CarregaProtocoloDeMidia(zib);
            const QString ie = midia.catalogo.CD_IE.trimmed();
            const QString periodo = PeriodoDaMidia(midia.catalogo);
            // The IE names a folder: only digits may do so.
            if (!SoDigitos(ie) || periodo.isEmpty())
                throw Erro(QStringLiteral("A mídia %1 não informa a IE ou o período.").arg(nome));
            const QString pasta = RaizArquivo(s) + QLatin1Char('/') + ie + QLatin1Char('/') + periodo;
            if (!QDir().mkpath(pasta))
                throw Erro(
                    QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(pasta)));
            const QString destino = QDir(pasta).filePath(nome);
            CopiaArquivo(zib, destino);
            arquivadas << destino;
            const std::optional<PaginaRelatorio> pagina =
                GeraProtocolo(s.ui, midia.catalogo, *midia.documento, contexto);
            if (pagina && gravaPdf)
                gravaPdf(*pagina,
                         QDir(pasta).filePath(QFileInfo(nome).completeBaseName() + QStringLiteral(".pdf")));
        } catch (const std::exception& e) {
            const auto* erro = dynamic_cast<const Erro*>(&e);
            s.ui.Mensagem(QStringLiteral("Arquivo de protocolos: ") + nome + QStringLiteral("\n\n") +
                          (erro ? erro->texto() : QString::fromUtf8(e.what())));
        }
    }
    return arquivadas;
}

QList<ItemArquivoProtocolo> ListaArquivoProtocolos(const Sistema& s, const QString& ie) {
    QList<ItemArquivoProtocolo> itens;
    const QDir raiz(RaizArquivo(s));
    // Only an IE names a folder here: anything else would lead elsewhere.
    if (!ie.trimmed().isEmpty() && !SoDigitos(ie.trimmed())) return itens;
    const QStringList ies = ie.trimmed().isEmpty()
                                ? raiz.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)
                                : QStringList{ie.trimmed()};
    for (const QString& umaIe : ies) {
        const QDir pastaIe(raiz.filePath(umaIe));
        for (const QString& periodo : pastaIe.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const QDir pasta(pastaIe.filePath(periodo));
            for (const QString& zib : pasta.entryList({QStringLiteral("*.zib")}, QDir::Files, QDir::Name)) {
                const QString pdf =
                    pasta.filePath(QFileInfo(zib).completeBaseName() + QStringLiteral(".pdf"));
                itens << ItemArquivoProtocolo{umaIe, periodo, pasta.filePath(zib),
                                              QFileInfo::exists(pdf) ? pdf : QString()};
            }
        }
    }
    return itens;
}

} // namespace brenvo
