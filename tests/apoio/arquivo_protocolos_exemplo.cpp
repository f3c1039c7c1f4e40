/*
 * Builds sample media for the archive tests. MidiaArquivoExemplo writes the XML text.
 * ArquivaMidiaExemplo compresses that text into the workspace's entrada folder under the
 * production name and passes it through ArquivaProtocolos, with a PDF writer that writes only
 * "%PDF-". LancaArquivoExemplo lays three such media. Every call goes through the same fonte.xml
 * in the workspace, overwriting it each time.
 */
#include "arquivo_protocolos_exemplo.h"

#include "base/compressao.h"
#include "viewer/arquivo_protocolos.h"

#include <QFile>

#include <stdexcept>

#include <gtest/gtest.h>

namespace brenvo::teste {

namespace {

QString NomeMidia(const QString& ie, const QString& anoMes) {
    // For example, IE 0623079040081 and 2024-02 give BRV_P_01_0623079040081_202402.zib; the dash
    // is dropped, year before month.
    return QStringLiteral("BRV_P_01_%1_%2.zib").arg(ie, QString(anoMes).remove(u'-'));
}

} // namespace

QByteArray MidiaArquivoExemplo(const QString& ie, const QString& anoMes, const QString& protocolo) {
    // anoMes must be in aaaa-mm form: for 2024-02, mes is 02 and ano is 2024.
    const QString mes = anoMes.mid(5, 2), ano = anoMes.left(4);
    // The placeholders are %1 IE, %2 month, %3 year, %4 protocol number, and %5 and %6 the
    // protocol's date and time. Both %5 and %6 are empty when there is no protocol. The final day
    // is 28 for every month. The text is converted to Latin-1 to match the declared ISO-8859-1
    // encoding.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho><periodo_referencia>"
               "<data_inicial>01/%2/%3</data_inicial><data_final>28/%2/%3</data_final></periodo_referencia>"
               "<protocolo><data>%5</data><hora>%6</hora><numero>%4</numero></protocolo>"
               "<verificador_integridade>ABC</verificador_integridade></cabecalho><dados><dadosDeclarante>"
               "<ambiente>MODO PRODUCAO</ambiente><nm_declarante>LATICINIO SERRA</nm_declarante>"
               "<cd_cnpj>11222333000181</cd_cnpj><cd_ie>%1</cd_ie></dadosDeclarante><parametrosGerais>"
               "<nomeEnvio>BRV_P_01_%1_%3%2.xml</nomeEnvio><segmentoDescricao>01 - Brenvo"
               "</segmentoDescricao><quantidadeOperacoes>1</quantidadeOperacoes><dataGeracaoXml>"
               "01/03/2024 08:00:00</dataGeracaoXml></parametrosGerais><mapaRecebimentos>"
               "<produtor IE=\"0012345678901\"><dadosProdutor><nm_produtor>ANA</nm_produtor></dadosProdutor>"
               "<notasFiscais><nota><nr_nf>1</nr_nf><vr_icms>2,5</vr_icms></nota></notasFiscais>"
               "<movimentacaoDiaria><d05><dt_recebimento>05/%2/%3</dt_recebimento><qt_litros>10,5"
               "</qt_litros><cd_placa>ABC1234</cd_placa></d05></movimentacaoDiaria></produtor>"
               "</mapaRecebimentos></dados></arquivo>")
        .arg(ie, mes, ano, protocolo, protocolo.isEmpty() ? QString() : QStringLiteral("05/03/2024"),
             protocolo.isEmpty() ? QString() : QStringLiteral("10:00:00"))
        .toLatin1();
}

QString ArquivaMidiaExemplo(AmbienteTeste& a, const QString& ie, const QString& anoMes,
                            const QString& protocolo, int* pdfsEscritos) {
    a.Grava(QStringLiteral("fonte.xml"), MidiaArquivoExemplo(ie, anoMes, protocolo));
    const QString zib = a.Caminho(QStringLiteral("entrada/") + NomeMidia(ie, anoMes));
    // The entrada folder is created before Comprimir writes into it.
    QDir().mkpath(a.Caminho(QStringLiteral("entrada")));
    Comprimir(a.Caminho(QStringLiteral("fonte.xml")), zib);
    const QStringList arquivadas =
        ArquivaProtocolos(a.s(), {zib}, ContextoProtocolo{QStringLiteral("Brenvo"), QString(), a.agora},
                          [pdfsEscritos](const PaginaRelatorio&, const QString& pdf) {
                              // A writer that cannot write all five bytes throws, so the archiving
                              // sees that PDF as failed. The counter is bumped only after a full
                              // write.
                              QFile f(pdf);
                              if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-") != 5)
                                  throw std::runtime_error("pdf");
                              if (pdfsEscritos) ++*pdfsEscritos;
                          });
    // The first archived path, or an empty string when nothing was archived.
    return arquivadas.value(0);
}

void LancaArquivoExemplo(AmbienteTeste& a) {
    const QString midias[][3] = {{kIeArquivoComNome, QStringLiteral("2024-01"), QStringLiteral("2024000111")},
                                 {kIeArquivoComNome, QStringLiteral("2024-02"), QStringLiteral("2024000222")},
                                 {kIeArquivoSemNome, QStringLiteral("2024-02"), QString()}};
    for (const auto& m : midias)
        ASSERT_FALSE(ArquivaMidiaExemplo(a, m[0], m[1], m[2]).isEmpty());
    // Clears the scripted user's record of the archiving messages, so a test sees only the
    // messages it causes.
    a.ui.Limpa();
}

} // namespace brenvo::teste
