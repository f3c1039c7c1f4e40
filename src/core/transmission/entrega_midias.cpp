#include "transmission/entrega_midias.h"

#include "base/compressao.h"
#include "data/tabela.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"
#include "transmission/protocolos_pendentes.h"
#include "transmission/transmissor.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"

#include <QCoreApplication>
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
    } catch (const ErroGravacaoDestino& e) {
        // The media is sound; its copy could not be written.
        s.ui.Mensagem(QStringLiteral("Não foi possível expandir a mídia %1 em Arquivos_XML: %2")
                          .arg(QFileInfo(zib).fileName(), e.motivo()),
                      QString(), Icone::Erro);
        return false;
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

// The row of a ".zib" marked with the protocol its copy brought back.
void MarcaProtocolo(Tabela& t, const ProtocoloPendente& p) {
    if (!t.Localiza(QStringLiteral("NM_ARQUIVO"), {QFileInfo(p.zib).fileName()}, OpcoesLocaliza{true, false}))
        return;
    t.Edita();
    DefineProtocoloNaLinha(t, p.protocolo.data, p.protocolo.hora, p.protocolo.numero);
    t.DefineTexto(kEnviar, QStringLiteral("N"));
    t.Grava();
}

bool Marcada(const Tabela& t, const QString& zib) {
    for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i)
        if (t.TextoEm(i, QStringLiteral("NM_ARQUIVO"))
                .compare(QFileInfo(zib).fileName(), Qt::CaseInsensitive) == 0)
            return t.TextoEm(i, kEnviar) == QLatin1String("S");
    return false;
}

// What a hand-over that died left comes first: its protocols must not be overwritten by this one's
// copies, and a media it delivered is not handed over again. False when the hand-over stops here.
bool ConcluiPendencias(Sistema& s, ResultadoEntrega& resultado) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    const Pendencias p = RecuperaPendencias(s);
    if (p.emAndamento) {
        s.ui.Mensagem(MensagemEntregaEmAndamento(*p.emAndamento));
        resultado.recusada = true;
        return false;
    }
    QStringList jaEntregues;
    for (const QList<ProtocoloPendente>* lista : {&p.recuperacao.recuperados, &p.recuperacao.naoGravados})
        for (const ProtocoloPendente& r : *lista) {
            if (Marcada(t, r.zib)) jaEntregues << QFileInfo(r.zib).fileName();
            MarcaProtocolo(t, r);
        }
    for (const ProtocoloPendente& r : p.recuperacao.recuperados)
        resultado.protocoladas << r.zib;
    for (const ProtocoloPendente& r : p.recuperacao.naoGravados)
        resultado.naoGravadas << r.zib;
    if (jaEntregues.isEmpty()) {
        if (!p.aviso.isEmpty()) s.ui.Mensagem(p.aviso);
        return true;
    }
    s.ui.Mensagem((p.aviso.isEmpty() ? QString() : p.aviso + QStringLiteral("\n\n")) +
                  QStringLiteral("A transmissão não foi feita: as mídias marcadas abaixo já haviam sido "
                                 "entregues pelo transmissor. Confira a lista e envie as que ainda "
                                 "estiverem marcadas.\n\n") +
                  jaEntregues.join(QLatin1Char('\n')));
    resultado.recusada = true;
    return false;
}

// Checks the transmitter, hands it the ticked media and reads its results.
void EntregaAoTransmissor(Sistema& s, ResultadoEntrega& resultado) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    const QString pasta = RetornaPathVex(s);
    bool querInstalador = false;
    const EstadoTransmissor estado = VerificaTransmissor(s, pasta, &querInstalador);
    if (querInstalador) AbreDownloadInstaladorVexqor(s);
    if (estado != EstadoTransmissor::Pronto) return;
    s.ui.Status(QStringLiteral("Carregando/atualizando mídias para transmissão ou transmitidas..."));
    try {
        if (!ConcluiPendencias(s, resultado)) return;
        QStringList lista;
        for (int i = 0, n = t.QuantidadeRegistros(); i < n; ++i) {
            // A media with a protocol is never handed over again, whatever its tick says.
            if (t.TextoEm(i, kEnviar) != QLatin1String("S") ||
                !Empty(t.TextoEm(i, QStringLiteral("NR_PROTOCOLO"))))
                continue;
            QString xml;
            try {
                if (PreparaMidia(s, t.TextoEm(i, QStringLiteral("NM_ARQUIVO")), xml)) lista << xml;
            } catch (const Erro& e) {
                s.ui.Mensagem(e.texto());
            }
        }
        // Written down before the transmitter starts: a run that dies is finished by the next list.
        RegistroEntrega registro{s.Agora(), qint64(QCoreApplication::applicationPid()), 0, {}};
        for (const QString& xml : std::as_const(lista))
            registro.midias << QFileInfo(xml).fileName();
        try {
            GravaRegistroEntrega(s, registro);
        } catch (const ErroGravacao& e) {
            s.ui.Mensagem(QStringLiteral("Não foi possível registrar a transmissão: %1\n\nNenhuma mídia foi "
                                         "entregue ao transmissor.")
                              .arg(e.motivo()),
                          QString(), Icone::Erro);
            resultado.recusada = true;
            return;
        }
        ExecutaTransmissor(s.ui, pasta, lista, [&](qint64 processo) {
            registro.transmissor = processo;
            try {
                GravaRegistroEntrega(s, registro);
            } catch (const ErroGravacao&) {
                // The record without it still has the run finished by the next list.
            }
        });
        resultado.executado = true;
        resultado.entregues = lista.size();
        resultado.erroTransmissaoVisivel = AtualizaTransmissoes(s, pasta, &resultado);
        RemoveRegistroEntrega(s);
    } catch (const std::exception& e) {
        s.ui.Mensagem(QStringLiteral("Ocorreu o seguinte erro: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace

ResultadoEntrega EnviaMidiasSelecionadas(Sistema& s) {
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
        EntregaAoTransmissor(s, resultado);
        t.VaiParaMarcador(marca);
    }
    s.ui.Status(QStringLiteral("Transmissão concluída"));
    s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
    return resultado;
}

bool AtualizaTransmissoes(Sistema& s, const QString& pastaVex, ResultadoEntrega* resultado) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    // Each copy that came back with a protocol its media lacks; a damaged one is named and skipped, and
    // the others are read all the same.
    QStringList ilegiveis;
    const QList<ProtocoloPendente> pendentes = ProcuraProtocolosPendentes(s, &ilegiveis);
    for (const QString& linha : std::as_const(ilegiveis))
        s.ui.Mensagem(linha);
    const ResultadoRecuperacao r = RecuperaProtocolos(s, pendentes);
    // A delivered media is marked so even when its ".zib" could not be written (that was told): it is
    // not to be sent again, and its copy keeps the protocol for the next reading.
    for (const QList<ProtocoloPendente>* lista : {&r.recuperados, &r.naoGravados})
        for (const ProtocoloPendente& p : *lista)
            MarcaProtocolo(t, p);
    if (resultado) {
        for (const ProtocoloPendente& p : r.recuperados)
            resultado->protocoladas << p.zib;
        for (const ProtocoloPendente& p : r.naoGravados)
            resultado->naoGravadas << p.zib;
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
