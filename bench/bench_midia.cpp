// Generation of a month's media, writer and envelope, against gzip -9 over the same final XML.
//
// A synthetic month (20,000 producers x 30 daily receipts = 600,000 receipts, one global invoice each)
// is put straight into the working tables; then the data writer writes "TempoEnvio.txt" and the
// envelope turns it into the media XML (fixed form, SHA-1) and its .zib. The floor of this work is one
// formatting pass, one SHA-1 pass and one deflate pass; gzip -9 over the final XML measures the
// deflate pass alone. Peak memory is the process's high-water mark (VmHWM), the tables included.
//
//   bench_midia [produtores] [recebimentos-por-produtor] [pasta onde deixar uma cópia dos arquivos]

#include "app/inicializacao.h"
#include "base/periodo.h"
#include "media/envelope_midia.h"
#include "media/escritor_midia.h"
#include "sistema/nomes_periodo.h"
#include "sistema/sistema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

using namespace brenvo;

namespace {

// Reads the process's peak resident size from the VmHWM line of /proc/self/status. The kernel
// reports it in kB, so the first token after the label is multiplied by 1024. For example, "VmHWM:
// 123456 kB" becomes 126 418 944 bytes. Returns -1 if the file cannot be opened or has no such
// line.
qint64 PicoMemoria() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linha : f.readAll().split('\n'))
        if (linha.startsWith("VmHWM:")) return linha.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

// Resets the high-water mark so that the next reading covers only what follows.
void ZeraPicoMemoria() {
    // Writing "5" to clear_refs makes the kernel reset the high-water mark to the current resident
    // size. If the open fails, nothing is reset, and the next reading still covers the whole
    // process since it started.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

// Divides by 1 048 576, so every "MB" printed here is a mebibyte: 2 097 152 bytes prints as 2.0.
double Mb(qint64 bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

// Fills the working tables directly, without any reader. There is one declarant row. Each producer
// gets one producer row, porProdutor receipts and one invoice, and the invoice's litres are the
// sum of that producer's receipts.
void PreencheMes(Sistema& s, int produtores, int porProdutor) {
    ModuloDados& d = *s.dados;
    Tabela& decl = d.cdsDeclarantes;
    decl.Anexa();
    decl.DefineInteiro(QStringLiteral("ID"), 1);
    decl.DefineTexto(QStringLiteral("NM_DECLARANTE"), QStringLiteral("Laticínios Ouro & Prata Ltda"));
    decl.DefineTexto(QStringLiteral("CD_CNPJ"), QStringLiteral("11222333000181"));
    decl.DefineTexto(QStringLiteral("CD_IE"), QStringLiteral("0623079040081"));
    decl.DefineTexto(QStringLiteral("DS_EMAIL"), QStringLiteral("fiscal@ouroprata.com.br"));
    decl.DefineTexto(QStringLiteral("CD_SEGMENTO"), QStringLiteral("01"));
    decl.DefineTexto(QStringLiteral("DS_SEGMENTO"), QStringLiteral("01 - Brenvo"));
    decl.Grava();

    // 300 plates, shared among all receipts in turn by (p + r) % 300.
    QStringList placas;
    for (int i = 0; i < 300; ++i)
        placas << QStringLiteral("ABC%1D%2").arg(i % 10).arg(10 + i % 90);
    Tabela& prod = d.cdsProdutores;
    Tabela& rec = d.cdsDados;
    Tabela& nf = d.cdsNotasFiscais;
    // Room for every receipt is reserved before the loop: 20 000 × 30 = 600 000 rows by default.
    rec.Reserva(produtores * porProdutor);
    const QDate ini = s.Periodo.IniMes;
    const int dias = ini.daysInMonth();
    for (int p = 0; p < produtores; ++p) {
        // A 13-digit IE, zero-padded, stepping by 7919 per producer: p = 2 gives 1000000015838.
        const QString ie = QStringLiteral("%1").arg(1000000000000LL + p * 7919LL, 13, 10, QLatin1Char('0'));
        prod.Anexa();
        prod.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
        prod.DefineTexto(QStringLiteral("CD_PRODUTOR_CPF"),
                         QStringLiteral("%1").arg(10000000000LL + p, 11, 10, QLatin1Char('0')));
        prod.DefineTexto(QStringLiteral("NM_PRODUTOR"),
                         QStringLiteral("Produtor Rural Número %1 da Silva").arg(p));
        prod.Grava();
        double total = 0;
        for (int r = 0; r < porProdutor; ++r) {
            // Litres run from 80 to 479.99. For example, p = 1 and r = 2 gives 80 + (31 + 34) %
            // 400 + 3/100 = 145.03.
            const double litros = 80 + (p * 31 + r * 17) % 400 + ((p + r) % 100) / 100.0;
            total += litros;
            rec.Anexa();
            rec.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
            // r % dias keeps every date inside the month. With 30 receipts in March's 31 days, the
            // dates run from the 1st to the 30th. With more receipts than days, the dates wrap
            // back to the 1st.
            rec.DefineData(QStringLiteral("DT_RECEBIMENTO"), ini.addDays(r % dias));
            rec.DefineDecimal(QStringLiteral("QT_LITROS"), litros);
            rec.DefineTexto(QStringLiteral("CD_PLACA"), placas[(p + r) % placas.size()]);
            rec.Grava();
        }
        nf.Anexa();
        nf.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
        nf.DefineData(QStringLiteral("DT_NF"), s.Periodo.FimMes);
        nf.DefineTexto(QStringLiteral("NR_NF"), QString::number(100000 + p));
        nf.DefineTexto(QStringLiteral("CD_SERIE"), QStringLiteral("1"));
        // A 25-character fixed prefix followed by p padded to 19 digits, so every key has 44
        // characters and each one is distinct.
        nf.DefineTexto(QStringLiteral("CD_CHAVE"),
                       QStringLiteral("3124021122233300018155001%1").arg(p, 19, 10, QLatin1Char('0')));
        nf.DefineTexto(QStringLiteral("FL_RESPONSABILIDADE"), QStringLiteral("P"));
        nf.DefineDecimal(QStringLiteral("QT_LITROS"), total);
        // Every value is a multiple of the litre total. Total = merchandise (×2) + freight (×0.1)
        // = ×2.1, and that is also the base. The incentive is 2.5 % of the base and the last
        // amount is 12 % of it.
        nf.DefineDecimal(QStringLiteral("VR_TOTAL_NF"), total * 2.1);
        nf.DefineDecimal(QStringLiteral("VR_MERCADORIA"), total * 2);
        nf.DefineDecimal(QStringLiteral("VR_FRETE"), total * 0.1);
        nf.DefineDecimal(QStringLiteral("VR_BC"), total * 2.1);
        nf.DefineDecimal(QStringLiteral("VR_INCENTIVO"), total * 2.1 * 0.025);
        nf.DefineDecimal(QStringLiteral("VR_DEDUCOES"), 0);
        nf.DefineDecimal(QStringLiteral("VR_ICMS"), total * 2.1 * 0.12);
        nf.Grava();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so a bad argument yields an empty month.
    const int produtores = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int porProdutor = argc > 2 ? std::atoi(argv[2]) : 30;

    QTemporaryDir pasta;
    InteracaoSilenciosa ui;
    const auto criado = CriaSistema(ui, pasta.path());
    Sistema& s = *criado;
    CriaDiretorios(s);
    // March 2024, so dias is 31 in PreencheMes.
    s.Periodo = *RetornaPeriodo(2024, 3, QStringLiteral(".xml"));
    s.Declarante.CD_IE = QStringLiteral("0623079040081");
    GeraNomesPeriodo(s, s.Declarante.CD_IE);

    QElapsedTimer t;
    t.start();
    PreencheMes(s, produtores, porProdutor);
    const qint64 msCarga = t.elapsed();
    // The peak after the tables are filled is kept, then reset, so that picoGeracao covers only
    // the writer and the envelope on top of the loaded tables.
    const qint64 picoTabelas = PicoMemoria();
    ZeraPicoMemoria();

    const QString dados = s.DirCorrente + QStringLiteral("TempoEnvio.txt");
    t.start();
    QString motivo;
    // The writer counts as failed if it returns false or leaves any line in slErros. value(0)
    // prints an empty string when the list is empty.
    if (!GeraDadosParaTransmissao(s, dados, &motivo) || !s.slErros.isEmpty()) {
        std::fprintf(stderr, "escritor falhou: %s %s\n", qPrintable(motivo), qPrintable(s.slErros.value(0)));
        return 1;
    }
    const qint64 msEscritor = t.elapsed();
    t.start();
    // The envelope reads the data file just written and produces the media XML at
    // Parametros.Arquivo_Xml. Its .zib is located afterwards by RetornaCaminhoZib.
    GravaCabecalhoArquivoXML(s, s.Parametros.Arquivo_Xml, dados, false);
    const qint64 msEnvelope = t.elapsed();
    const qint64 picoGeracao = PicoMemoria();

    // gzip -9 over the final media, in the same run.
    t.start();
    QProcess gz;
    gz.setStandardOutputFile(pasta.filePath(QStringLiteral("midia.xml.gz")));
    gz.start(QStringLiteral("gzip"), {QStringLiteral("-9"), QStringLiteral("-c"), s.Parametros.Arquivo_Xml});
    // -1 waits with no timeout. msGzip therefore includes starting the gzip process as well as
    // compressing.
    gz.waitForFinished(-1);
    const qint64 msGzip = t.elapsed();

    const qint64 tamTemp = QFileInfo(dados).size();
    const qint64 tamXml = QFileInfo(s.Parametros.Arquivo_Xml).size();
    const qint64 tamZib = QFileInfo(RetornaCaminhoZib(s, s.Parametros.Arquivo_Xml)).size();
    const qint64 tamGz = QFileInfo(pasta.filePath(QStringLiteral("midia.xml.gz"))).size();
    // The table fill is left out, so the comparison with gzip covers only the media generation
    // itself.
    const qint64 msGeracao = msEscritor + msEnvelope;
    // The optional third argument copies the data file, the XML and the .zib out of the temporary
    // folder. Any old copy is removed first, because QFile::copy does not overwrite.
    if (argc > 3) {
        const QString destino = QString::fromLocal8Bit(argv[3]);
        for (const QString& arq :
             {dados, s.Parametros.Arquivo_Xml, RetornaCaminhoZib(s, s.Parametros.Arquivo_Xml)}) {
            const QString copia = destino + QLatin1Char('/') + QFileInfo(arq).fileName();
            QFile::remove(copia);
            QFile::copy(arq, copia);
        }
    }
    std::printf(
        "mês sintético: %d produtores x %d recebimentos = %d recebimentos (carga das tabelas %lld ms)\n",
        produtores, porProdutor, produtores * porProdutor, msCarga);
    std::printf("TempoEnvio.txt %.1f MB, mídia XML %.1f MB, .zib %.2f MB, gzip -9 %.2f MB\n", Mb(tamTemp),
                Mb(tamXml), Mb(tamZib), Mb(tamGz));
    std::printf("escritor %lld ms + envelope (forma fixa, SHA-1, .zib) %lld ms = geração %lld ms\n",
                msEscritor, msEnvelope, msGeracao);
    // A gzip time of 0 ms prints a ratio of 0 instead of dividing by zero.
    std::printf("gzip -9 sobre a mídia XML: %lld ms; geração / gzip = %.2f (meta <= 2)\n", msGzip,
                msGzip > 0 ? double(msGeracao) / double(msGzip) : 0.0);
    std::printf(
        "memória: pico com as tabelas cheias %.1f MB; pico durante a geração %.1f MB = %.2f x a mídia XML "
        "(meta <= 4)\n",
        Mb(picoTabelas), Mb(picoGeracao), double(picoGeracao) / double(tamXml));
    return 0;
}
