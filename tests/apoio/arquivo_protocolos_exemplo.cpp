#include "arquivo_protocolos_exemplo.h"

#include "base/compressao.h"
#include "viewer/arquivo_protocolos.h"

#include <QFile>

#include <stdexcept>

#include <gtest/gtest.h>

namespace brenvo::teste {

namespace {

QString NomeMidia(const QString& ie, const QString& anoMes) {
    return QStringLiteral("BRV_P_01_%1_%2.zib").arg(ie, QString(anoMes).remove(u'-'));
}

} // namespace

QByteArray MidiaArquivoExemplo(const QString& ie, const QString& anoMes, const QString& protocolo) {
    const QString mes = anoMes.mid(5, 2), ano = anoMes.left(4);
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

void LancaArquivoExemplo(AmbienteTeste& a) {
    struct Midia {
        QString ie, anoMes, protocolo;
    };
    const Midia midias[] = {{kIeArquivoComNome, QStringLiteral("2024-01"), QStringLiteral("2024000111")},
                            {kIeArquivoComNome, QStringLiteral("2024-02"), QStringLiteral("2024000222")},
                            {kIeArquivoSemNome, QStringLiteral("2024-02"), QString()}};
    QStringList zibs;
    for (const Midia& m : midias) {
        a.Grava(QStringLiteral("fonte.xml"), MidiaArquivoExemplo(m.ie, m.anoMes, m.protocolo));
        zibs << a.Caminho(QStringLiteral("entrada/") + NomeMidia(m.ie, m.anoMes));
        QDir().mkpath(a.Caminho(QStringLiteral("entrada")));
        Comprimir(a.Caminho(QStringLiteral("fonte.xml")), zibs.constLast());
    }
    const QStringList arquivadas =
        ArquivaProtocolos(a.s(), zibs, ContextoProtocolo{QStringLiteral("Brenvo"), QString(), a.agora},
                          [](const PaginaRelatorio&, const QString& pdf) {
                              QFile f(pdf);
                              if (!f.open(QIODevice::WriteOnly) || f.write("%PDF-") != 5)
                                  throw std::runtime_error("pdf");
                          });
    ASSERT_EQ(arquivadas.size(), 3);
    a.ui.Limpa();
}

QString MidiaArquivadaExemplo(const AmbienteTeste& a, const QString& ie, const QString& anoMes) {
    return a.Caminho(QStringLiteral("Arquivos_Protocolos/%1/%2/").arg(ie, anoMes) + NomeMidia(ie, anoMes));
}

} // namespace brenvo::teste
