#include "transmission/entrega_midias.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"
#include "transmission/transmissor.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "util/formatos.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <string>

namespace brenvo {

namespace {

const QString kEnviar = QStringLiteral("FL_ENVIAR");

pugi::xml_parse_result CarregaXml(pugi::xml_document& doc, const QString& caminho) {
    return doc.load_file(QFile::encodeName(caminho).constData(),
                         pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
}

QString MensagemParser(const pugi::xml_parse_result& r, const QString& caminho) {
    return QString::fromUtf8(r.description()) + QStringLiteral("\nArquivo: ") + QFileInfo(caminho).fileName();
}

// Saves the document over its file, in the media's own encoding.
void SalvaXml(const pugi::xml_document& doc, const QString& caminho) {
    struct Escritor : pugi::xml_writer {
        std::string bytes;
        void write(const void* dados, size_t tamanho) override {
            bytes.append(static_cast<const char*>(dados), tamanho);
        }
    } escritor;
    doc.save(escritor, "", pugi::format_raw, pugi::encoding_latin1);
    ArquivoNovo novo(caminho);
    novo.Escreve(QByteArrayView(escritor.bytes.data(), qsizetype(escritor.bytes.size())));
    novo.Conclui();
}

// Expands, digests and seals one ticked media into the work folder. False (its message shown) when it
// cannot be handed over.
bool PreparaMidia(Sistema& s, const QString& nmArquivo, QString& xml) {
    const QString base = QFileInfo(nmArquivo).completeBaseName();
    const QString zib = QDir(s.DirZIB).filePath(base + QStringLiteral(".zib"));
    xml = QDir(s.DirXML).filePath(base + QStringLiteral(".xml"));
    try {
        Descomprimir(zib, xml, kLimiteExpansaoMidia);
    } catch (const ErroCompressao&) {
        s.ui.Mensagem(QStringLiteral("Erro ao descompactar o arquivo!"));
        return false;
    }
    const QString md5 = GeraMD5Arquivo(xml).toLower();
    pugi::xml_document doc;
    const pugi::xml_parse_result r = CarregaXml(doc, xml);
    if (!r) {
        s.ui.Mensagem(MensagemParser(r, xml));
        return false;
    }
    pugi::xml_node cabecalho = doc.document_element().first_child();
    if (QString::fromUtf8(
            doc.child("arquivo").child("cabecalho").child("verificador_integridade").text().get())
            .isEmpty()) {
        cabecalho.remove_child("verificador_integridade");
        cabecalho.append_child("verificador_integridade").text().set(md5.toUtf8().constData());
        SalvaXml(doc, xml);
    }
    return true;
}

// A document the transmitter gave back is still a media when it keeps the root, the header and the data.
bool EhMidia(const pugi::xml_document& doc) {
    const pugi::xml_node raiz = doc.document_element();
    return QLatin1String(raiz.name()) == QLatin1String("arquivo") && raiz.child("cabecalho") &&
           raiz.child("dados").first_child();
}

// Checks the transmitter, hands it the ticked media and reads its results.
void EntregaAoTransmissor(Sistema& s, EstadoMidias& midias, ResultadoEntrega& resultado) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    const QString pasta = RetornaPathVex(s);
    bool querInstalador = false;
    const EstadoTransmissor estado = VerificaTransmissor(s, pasta, &querInstalador);
    if (querInstalador) AbreDownloadInstaladorVexqor(s);
    if (estado == EstadoTransmissor::Pronto) {
        s.ui.Status(QStringLiteral("Carregando/atualizando mídias para transmissão ou transmitidas..."));
        try {
            QStringList lista;
            for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i) {
                if (t.TextoEm(i, kEnviar) != QLatin1String("S")) continue;
                QString xml;
                try {
                    if (PreparaMidia(s, t.TextoEm(i, QStringLiteral("NM_ARQUIVO")), xml)) lista << xml;
                } catch (const Erro& e) {
                    s.ui.Mensagem(e.texto());
                }
            }
            ExecutaTransmissor(s.ui, pasta, lista);
            resultado.executado = true;
            resultado.entregues = lista.size();
            resultado.erroTransmissaoVisivel =
                AtualizaTransmissoes(s, midias, pasta, &resultado.protocoladas);
        } catch (const std::exception& e) {
            s.ui.Mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace

ResultadoEntrega EnviaMidiasSelecionadas(Sistema& s, EstadoMidias& midias) {
    ResultadoEntrega resultado;
    if (!VerificaPastaSemEspacos(s)) return resultado;
    if (DominioRede() == QLatin1String("BRAMOTA") && UserName().contains(QLatin1Char('.'))) {
        if (!s.ui.Pergunta(
                QStringLiteral("Transmissor VEXQOR"),
                QStringLiteral("Esta transmissão está sendo proposta no ambiente da rede fazendária, "
                               "presumidamente atendendo a um propósito de teste de transmissão!\n\n "
                               "Deseja continuar mesmo assim?")))
            return resultado;
    } else {
        if (s.tela.indiceInscricao < 0) {
            s.ui.Mensagem(
                QStringLiteral("Favor selecionar na lista de inscrição o item que pretende gerar o envio!"));
            return resultado;
        }
        if (!s.ui.Pergunta(QStringLiteral("Transmissão-QOR"),
                           QStringLiteral("Confirma transmissão dos arquivos selecionados?")))
            return resultado;
    }

    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    s.tela.botaoEnviarMidiasHabilitado = false;
    const Marcador marca = t.MarcaLinhaAtual();
    {
        // The grid hears the hand-over once, at its end, back on the remembered row.
        const CongelamentoTabela congelada(t);
        EntregaAoTransmissor(s, midias, resultado);
        t.VaiParaMarcador(marca);
    }
    s.ui.Status(QStringLiteral("Transmissão concluída"));
    s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
    return resultado;
}

bool AtualizaTransmissoes(Sistema& s, EstadoMidias& midias, const QString& pastaVex,
                          QStringList* protocoladas) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    QStringList arquivos;
    ListarArquivos(QDir(s.DirXML).filePath(QStringLiteral("BRV*.xml")), false, arquivos);
    for (const QString& xml : arquivos) {
        pugi::xml_document doc;
        const pugi::xml_parse_result r = CarregaXml(doc, xml);
        if (!r) {
            s.ui.Mensagem(MensagemParser(r, xml));
            break;
        }
        try {
            midias.CatalogoXmlMidia = RetornaCatalogoXml(doc);
            const TCatalogoXml& c = midias.CatalogoXmlMidia;
            if (c.DT_PROTOCOLO.isEmpty() || c.HR_PROTOCOLO.isEmpty() || c.NR_PROTOCOLO.isEmpty()) continue;
            // A file rewritten into something else is not put over a media.
            if (!EhMidia(doc)) continue;
            QString nome = QFileInfo(xml).fileName();
            nome.replace(QStringLiteral(".xml"), QStringLiteral(".zib"), Qt::CaseInsensitive);
            const QString zib = QDir(s.DirZIB).filePath(nome);
            Comprimir(xml, zib);
            if (protocoladas) *protocoladas << zib;
            if (t.Localiza(QStringLiteral("NM_ARQUIVO"), {nome}, OpcoesLocaliza{true, false})) {
                t.Edita();
                t.DefineTexto(kEnviar, QStringLiteral("N"));
                t.DefineTexto(QStringLiteral("FL_TRANSMITIDO"), c.NR_PROTOCOLO.trimmed().isEmpty()
                                                                    ? QStringLiteral("Não")
                                                                    : QStringLiteral("Sim"));
                t.DefineInteiro(QStringLiteral("QT_OPERACOES"), c.QT_OPERACOES);
                bool ok = false;
                const QDateTime data = LeDataHora(c.DT_PROTOCOLO.trimmed(), &ok);
                if (ok)
                    t.DefineDataHora(QStringLiteral("DT_PROTOCOLO"), data);
                else
                    t.DefineNulo(QStringLiteral("DT_PROTOCOLO"));
                t.DefineTexto(QStringLiteral("HR_PROTOCOLO"), c.HR_PROTOCOLO);
                t.DefineTexto(QStringLiteral("NR_PROTOCOLO"), c.NR_PROTOCOLO);
                t.Grava();
            }
        } catch (...) {
            // A media that cannot be read or compressed again keeps its earlier ".zib" and its row.
            if (t.EmEdicao()) t.Cancela();
        }
    }

    s.ui.Status(QStringLiteral("Verificando resultados da transmissão..."));
    const bool erro = TemErroTransmissaoNaData(pastaVex, s.Parametros.Hoje.date());
    // Without a log the button keeps its state.
    if (QFileInfo::exists(ComBarraFinal(pastaVex) + kLogTransmissor))
        s.tela.botaoErroTransmissaoVisivel = erro;
    if (erro) MostraErroTransmissao(s, pastaVex);
    s.ui.Status(QString());
    return erro;
}

void MostraErroTransmissao(Sistema& s, const QString& pastaVex) {
    if (!s.ui.Pergunta(
            QStringLiteral("Erro transmissão VEXQOR"),
            QStringLiteral(
                "Detectado indício de erros em sessão de tramissão de arquivos à QOR-ZQ, nesta data!\n\n"
                "A fim de subsidiar os responsáveis na solução do problema, o relatório de erros poderá "
                "ser exibido na sequência.\n\nNesse caso, copie ou gere um \"print\" da janela com as "
                "últimas informações desse relatório e contate o suporte.\n\nDeseja visualizar este "
                "relatório agora?")))
        return;
    QFile log(ComBarraFinal(pastaVex) + kLogTransmissor);
    if (!log.open(QIODevice::ReadOnly)) return;
    // The window shows the end of the log; its last few megabytes are all a reader looks at.
    constexpr qint64 kFimDoLog = qint64(4) * 1024 * 1024;
    if (log.size() > kFimDoLog) log.seek(log.size() - kFimDoLog);
    s.ui.MostraTexto(kLogTransmissor, DeWindows1252(log.readAll()));
}

} // namespace brenvo
