/*
 * Test data shared by the protocol tests. MidiaXml builds one media document, with the protocol
 * block either filled or holding empty elements. kVerificador is written into its integrity
 * element, and kMd5Protocolo is the value the protocol page must print for the filled block.
 */
#pragma once
// A media document as the transmitter leaves it, with or without its protocol, in the media's code page.

#include <QByteArray>
#include <QString>

namespace brenvo::teste {

// Inserted as %2 and expected verbatim on the integrity authentication line of both the protocol
// and the summary.
inline const QString kVerificador = QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567");
// MD5 of "20/02/2024" + "10:11:12" + "2024000123", worked out apart from the program.
inline const QString kMd5Protocolo = QStringLiteral("F4A202FB99F22ABE189A1A82A2F3267C");

inline QByteArray MidiaXml(bool comProtocolo) {
    // Without a protocol the block is still present, with empty data, hora and numero elements.
    const QString protocolo = comProtocolo
                                  ? QStringLiteral("<protocolo><data>20/02/2024</data><hora>10:11:12</hora>"
                                                   "<numero>2024000123</numero></protocolo>")
                                  : QStringLiteral("<protocolo><data/><hora/><numero/></protocolo>");
    // arg fills %1 and %2, and toLatin1 writes accented letters as single bytes, matching the
    // ISO-8859-1 declaration.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<arquivo><cabecalho>"
               "<versao_programa_gerador>1.0.0.1</versao_programa_gerador>%1"
               "<verificador_integridade>%2</verificador_integridade></cabecalho><dados>"
               "<dadosDeclarante><ambiente>MODO PRODUCAO</ambiente><nm_declarante>LATICÍNIO SÃO JOSÉ"
               "</nm_declarante><cd_cnpj>11222333000181</cd_cnpj><cd_ie>0000000000183</cd_ie>"
               "<ds_email>leite@exemplo.com.br</ds_email></dadosDeclarante><parametrosGerais>"
               "<segmentoCodigo>01</segmentoCodigo><segmentoDescricao>RECEBIMENTO DE "
               "LEITE</segmentoDescricao>"
               "<nomeEnvio>BRV_P_01_0000000000183_202401.xml</nomeEnvio><versaoDados>1.0</versaoDados>"
               "<quantidadeOperacoes>7</quantidadeOperacoes><dataGeracaoXml>01/02/2024 08:00:00"
               "</dataGeracaoXml></parametrosGerais></dados></arquivo>")
        .arg(protocolo, kVerificador)
        .toLatin1();
}

} // namespace brenvo::teste
