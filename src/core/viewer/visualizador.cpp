/*
 * Turns a media's XML document into three viewer tables: producers, invoices, and the daily
 * receipts held in the DataSet passed in. CarregaVisualizador resets the viewer state, copies the
 * producer and invoice columns from the working tables and then calls
 * CarregaMidiaGeradaParaDataSetTempo. That function reads the header record, picks the segment
 * from the file name and builds the receipts columns with PreparaDataSetDadosTempo. It then walks
 * every producer element, appending rows through AnexaLinha, and finally has GeraVisaoTextoDados
 * build the text listing. Media declared without movement are sent to the XML page instead. The
 * other functions read a compressed media into a document, save the title style on closing, sort
 * by a column, and refuse deletions.
 */
#include "viewer/visualizador.h"

#include "base/compressao.h"

#include "base/interacao.h"
#include "sistema/configuracao.h"
#include "sistema/sistema.h"
#include "util/erro.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "viewer/listagem.h"

#include <QFile>
#include <QFileInfo>

#include <QDir>
#include <QTemporaryDir>
#include <pugixml.hpp>

namespace brenvo {

namespace {

// The marker is compared with element text that TextoNo has already trimmed, so surrounding spaces
// in the XML still match.
const QString kSemMovimentacaoGeral = QStringLiteral("SEM MOVIMENTACAO GERAL");
// The IE column is filled on every appended row, in all three tables.
const QString kCampoIe = QStringLiteral("CD_PRODUTOR_IE");

QString Nome(const pugi::xml_node& n) {
    return QString::fromUtf8(n.name());
}

// The text of an element as the document model gives it: every text below it, trimmed.
QString TextoNo(const pugi::xml_node& n) {
    QString r;
    for (pugi::xml_node d = n.first_child(); d; d = d.next_sibling()) {
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata)
            r += QString::fromUtf8(d.value());
        else if (d.type() == pugi::node_element)
            r += TextoNo(d);
    }
    return r.trimmed();
}

// Only element children are counted, so an element that holds only text counts 0; a null node also
// counts 0.
int QuantidadeFilhos(const pugi::xml_node& n) {
    int q = 0;
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) ++q;
    return q;
}

// This skips text and comments and answers a null node when there is no element child.
pugi::xml_node PrimeiroFilho(const pugi::xml_node& n) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) return c;
    return {};
}

// Redefines a viewer table with the fields of a working table (labels, formats, widths), empty and open.
void CopiaCampos(const Tabela& origem, Tabela& destino) {
    // The table is made writable and closed before its indexes and fields are cleared, and it is
    // reopened only after the new fields exist.
    destino.DefineSomenteLeitura(false);
    destino.Fecha();
    destino.DefineFiltrada(false);
    destino.DefineFiltro(QString());
    destino.DefineIndiceAtivo(QString());
    destino.LimpaIndices();
    destino.LimpaCampos();
    for (int i = 0; i < origem.QuantidadeCampos(); ++i) {
        const Campo& c = origem.CampoDef(i);
        Campo& novo = destino.AdicionaCampo(c.Nome(), c.Tipo(), c.Tamanho());
        // The whole field definition is copied over the one just added, so labels, formats and
        // widths carry over; only the two flags below are then reset.
        novo = c;
        // The viewer shows what the media holds, complete or not.
        novo.obrigatorio = false;
        novo.somenteLeitura = false;
    }
    destino.Abre();
}

// Sets a field of the row being added from an element's text. Numbers without a value read as 0 where
// zeroVazio says so.
void DefineDoElemento(Tabela& t, int campo, const QString& valor, bool zeroVazio) {
    const Campo& c = t.CampoDef(campo);
    // For example, a numeric field given "  " is set to "0", while a text field given "" stays
    // empty. Without zeroVazio the raw text goes through unchanged.
    if (zeroVazio && c.Numerico() && valor.trimmed().isEmpty())
        t.DefineTexto(campo, QStringLiteral("0"));
    else
        t.DefineTexto(campo, valor);
}

// Appends one row with the IE and the element's children that are fields; throws what the table throws,
// after cancelling the row. erroCampo receives the field being set when it fails.
void AnexaLinha(Tabela& t, const QString& ie, const pugi::xml_node& elemento, bool zeroVazio,
                QString* campoFalho = nullptr, QString* valorFalho = nullptr) {
    // Anexa opens a new row. Any failure while filling it cancels the row only if it is still in
    // edit, then rethrows, so the caller sees the original exception.
    t.Anexa();
    try {
        t.DefineTexto(kCampoIe, ie);
        for (pugi::xml_node c = elemento.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const QString nome = Nome(c).toUpper();
            const int campo = t.ProcuraCampo(nome);
            // Child elements whose uppercased name matches no column are skipped without notice.
            if (campo < 0) continue;
            const QString valor = TextoNo(c);
            // The failing field and value are recorded before each set, so after an exception they
            // name the last field tried.
            if (campoFalho) *campoFalho = nome;
            if (valorFalho) *valorFalho = valor;
            DefineDoElemento(t, campo, valor, zeroVazio);
        }
        t.Grava();
    } catch (...) {
        if (t.EmEdicao()) t.Cancela();
        throw;
    }
}

QString TextoErro(const std::exception& e) {
    // An Erro gives its own text; any other exception's what() is decoded as local 8-bit text.
    if (const auto* erro = dynamic_cast<const Erro*>(&e)) return erro->texto();
    return QString::fromLocal8Bit(e.what());
}

// Escape: asks whether to stop; Yes sets the shared cancel flag.
bool Cancelou(Sistema& s) {
    // If Escape was not pressed, this answers false without asking. Answering No also answers
    // false, and the load goes on.
    if (!s.ui.EscapePressionado()) return false;
    if (s.ui.Pergunta(QStringLiteral("Interrupção de Tarefa"), QStringLiteral("Confirma cancelamento?"))) {
        s.Cancelado = true;
        return true;
    }
    return false;
}

} // namespace

int LeCamposEstruturais(Sistema& s) {
    // Only kTitulosEstruturais is kept; a missing entry (read as 0) or any other stored value maps
    // to kTitulosDescritivos.
    const int estilo = s.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("CamposEstruturais"), 0);
    return estilo == kTitulosEstruturais ? kTitulosEstruturais : kTitulosDescritivos;
}

TSegmentoMidia RetornaSegmentoMidia(const ListaSegmentos& segmentos, const QString& CodSegmentoMidia) {
    TSegmentoMidia r;
    // The loop does not stop at the first match: any item that starts with the code sets success.
    // An empty code never succeeds.
    for (const QString& item : segmentos.Itens)
        if (!CodSegmentoMidia.isEmpty() && item.startsWith(CodSegmentoMidia)) r.flSucesso = true;
    // The first two characters of the code are kept even when nothing matched. A match with no
    // selection in the list clears the code, which makes PreparaDataSetDadosTempo return false.
    r.CdCodigo = CodSegmentoMidia.left(2);
    if (r.flSucesso) {
        if (segmentos.TemSelecao()) {
            r.DsDescricao = segmentos.Selecionado().left(100);
        } else {
            r.CdCodigo.clear();
            r.DsDescricao.clear();
        }
    }
    return r;
}

bool PreparaDataSetDadosTempo(Sistema& s, EstadoVisualizador& v, Tabela& DataSet,
                              const QString& CodSegmentoMidia) {
    // An empty code returns before the table is touched, so it keeps whatever state it was in; in
    // the viewer it was closed beforehand.
    if (CodSegmentoMidia.isEmpty()) return false;
    DataSet.DefineSomenteLeitura(false);
    DataSet.Fecha();
    DataSet.DefineFiltrada(false);
    DataSet.DefineFiltro(QString());
    DataSet.DefineIndiceAtivo(QString());
    DataSet.LimpaIndices();
    DataSet.LimpaCampos();

    Leiautes& l = s.leiautes;
    // Fetched layouts are tried first, then the built-in contingency copy. An ErroCatalogo from
    // that copy is swallowed, and the segment lookup below decides what happens next.
    if (!l.Carregado() && v.baixaLeiautes) CarregaLeiautesBaixados(s, v.baixaLeiautes);
    // Without a fetched copy the built-in one serves; the segment list stays as the form has it.
    if (!l.Carregado()) {
        try {
            l.Substitui(CatalogoLeiautes::Le(LeiauteXmlContingencial()));
        } catch (const ErroCatalogo&) {
        }
    }
    // Another program may be using the workspace that this run only reads.
    if (!s.somenteLeitura) QFile::remove(s.DirCorrente + ArquivoLeiautesXml);

    const LeiauteSegmento* seg = l.SegmentoDoCodigo(CodSegmentoMidia);
    if (!seg || seg->campos.empty()) {
        s.ui.Mensagem(
            QStringLiteral("Leiaute de campos não localizado!\n\nProvável erro no download do arquivo. "
                           "Certifique sobre o provimento de internet, caso ok tente novamente "
                           "fechando e reabrindo o aplicativo"));
        return false;
    }

    std::vector<const DescritorCampo*> campos;
    for (const DescritorCampo& d : seg->campos) {
        // Fields are taken in layout order up to, but not including, the first DT_NF; every
        // descriptor after it is ignored.
        if (d.nome == QLatin1String("DT_NF")) break;
        campos.push_back(&d);
    }
    try {
        std::vector<const DescritorCampo*> criados;
        for (const DescritorCampo* d : campos) {
            const QString tipo = d->tipo;
            TipoCampo t;
            // C, N and CN all become text columns. A descriptor of any other type is skipped
            // entirely, with no column, label or hint.
            if (tipo == QLatin1String("F"))
                t = TipoCampo::Decimal;
            else if (tipo == QLatin1String("C") || tipo == QLatin1String("N") || tipo == QLatin1String("CN"))
                t = TipoCampo::Texto;
            else if (tipo == QLatin1String("I"))
                t = TipoCampo::Inteiro;
            else if (tipo == QLatin1String("D"))
                t = TipoCampo::Data;
            else if (tipo == QLatin1String("DH"))
                t = TipoCampo::DataHora;
            else
                continue;
            // Only text columns take a size, from RetornaTamanhoCampo; every other type is added
            // with size 0.
            const int tamanho = t == TipoCampo::Texto ? RetornaTamanhoCampo(*d) : 0;
            // A repeated element makes no second column; its hint is refused below.
            if (DataSet.ProcuraCampo(d->NomeColuna()) < 0) DataSet.AdicionaCampo(d->NomeColuna(), t, tamanho);
            // A repeated descriptor is still recorded, so its label, width and formats overwrite
            // the first one's, and its hint trips the duplicate check below.
            criados.push_back(d);
        }
        DataSet.Abre();

        Tabela& hints = s.dados->cdsHints;
        // The hints table is emptied on each call, so it holds only this segment's hints.
        hints.Esvazia();
        for (const DescritorCampo* d : criados) {
            Campo& c = DataSet.EditaCampo(d->NomeColuna());
            c.rotulo = d->descCampo;
            // A blank visibility size leaves the display width as the field already had it.
            if (!d->tamanhoVisibilidade.trimmed().isEmpty())
                c.larguraExibicao = ConverteInteiro(d->tamanhoVisibilidade.trimmed());
            switch (c.Tipo()) {
            case TipoCampo::Texto:
                c.mascaraEdicao = d->mascaraEdit;
                break;
            case TipoCampo::Decimal:
                c.formatoEdicao = QStringLiteral("0.00#####");
                c.formatoExibicao = QStringLiteral("#,###,##0.00#####");
                break;
            case TipoCampo::Data:
                c.formatoExibicao = QStringLiteral("dd/mm/yyyy");
                c.mascaraEdicao = QStringLiteral("99/99/9999;1;_");
                break;
            case TipoCampo::DataHora:
                c.formatoExibicao = QStringLiteral("dd/mm/yyyy hh:mm:ss");
                c.mascaraEdicao = QStringLiteral("99/99/9999 00:00:00;1;_");
                break;
            case TipoCampo::Inteiro:
                break;
            }
            if (d->hint.isEmpty()) continue;
            // A hint already present for this column ends the whole loop, so the descriptors after
            // it get no label, format or hint.
            if (hints.Localiza(QStringLiteral("NM_CAMPO"), {c.Nome()})) {
                s.ui.Mensagem(QStringLiteral("Elementos excedentes no leiaute!\n\nGentileza repassar esta "
                                             "notificação de erro ao suporte"));
                break;
            }
            hints.Anexa();
            hints.DefineTexto(QStringLiteral("NM_CAMPO"), c.Nome());
            hints.DefineTexto(QStringLiteral("DS_HINT"), d->hint);
            hints.Grava();
        }
    } catch (const std::exception& e) {
        // Any std::exception while building the columns or hints ends the preparation with false;
        // the columns created so far stay in place.
        s.ui.Mensagem(QStringLiteral("Erro: ") + TextoErro(e) + QStringLiteral("Tente novamente!") +
                      QStringLiteral("\n\n") +
                      QStringLiteral("Se persistir o problema favor comunicar ao responsável pelo email <a "
                                     "definir>"));
        return false;
    }
    return true;
}

void CarregaMidiaGeradaParaDataSetTempo(Sistema& s, EstadoVisualizador& v, Tabela& DataSet,
                                        const pugi::xml_document& DocXml) {
    // A missing element anywhere in this path gives a null node, whose text is empty and whose
    // child count is 0, so the checks below take the no-producers branch.
    const pugi::xml_node mapa = DocXml.child("arquivo").child("dados").child("mapaRecebimentos");
    // 1. A month declared without any movement has only its XML to show.
    if (TextoNo(mapa.child("movimentacaoDiaria")) == kSemMovimentacaoGeral) {
        s.ui.Mensagem(
            QStringLiteral("Transmissão de declaração como: SEM MOVIMENTO - GERAL\n\nClique OK para "
                           "acessar o XML correspondente."));
        v.pagina = PaginaVisualizador::Xml;
        v.paginaTextoVisivel = false;
        v.paginaPlanilhasVisivel = false;
        return;
    }

    // The three tables are made writable and frozen together. From here on, every exit goes
    // through finaliza, which reverses both steps.
    Tabela* tabelas[] = {&v.cdsProdutoresTempo, &v.cdsNotasFiscaisTempo, &DataSet};
    s.ui.Status(QStringLiteral("Preparando tarefa..."));
    for (Tabela* t : tabelas) {
        t->DefineSomenteLeitura(false);
        t->CongelaAtualizacoes();
    }
    // The previous ProcessandoFontes value is restored by finaliza. Cancelado is reset so that an
    // earlier cancellation does not stop this load.
    const bool regras = s.ProcessandoFontes;
    s.ProcessandoFontes = true;
    s.Cancelado = false;

    auto finaliza = [&] {
        for (Tabela* t : tabelas) {
            // Only open tables are made read-only and rewound, but updates are resumed on all
            // three.
            if (t->Aberta()) {
                t->DefineSomenteLeitura(true);
                t->Primeiro();
            }
            t->RetomaAtualizacoes();
        }
        s.ProcessandoFontes = regras;
    };

    try {
        v.CatalogoXmlMidia = RetornaCatalogoXml(DocXml);
    } catch (const ErroCatalogoXml& e) {
        s.ui.Mensagem(e.texto());
        // Without a readable header record, neither the text page nor the spreadsheet page is
        // shown.
        v.paginaTextoVisivel = v.paginaPlanilhasVisivel = false;
        finaliza();
        return;
    }
    const QString nomeArquivo = v.CatalogoXmlMidia.NM_ARQUIVO;
    v.stArquivoSelecionado = QStringLiteral("Mídia selecionada: ") + nomeArquivo;

    // 3. The segment is in the media's name: "BRV_H_01_...".
    v.SegmentoMidia = RetornaSegmentoMidia(s.leiautes.Segmentos, nomeArquivo.mid(6, 2));
    // The result is ignored. If the columns could not be built, DataSet stays closed, and only
    // producers and invoices are loaded below.
    PreparaDataSetDadosTempo(s, v, DataSet, v.SegmentoMidia.CdCodigo);

    // 4. Without producers the media is malformed.
    const int produtores = QuantidadeFilhos(mapa);
    v.paginaTextoVisivel = v.paginaPlanilhasVisivel = produtores > 0;
    if (produtores == 0) {
        s.ui.Mensagem(
            QStringLiteral("Erro detectado!\n\nO arquivo xml selecionado (") + nomeArquivo +
            QStringLiteral(") apresenta erro na sua estrutura por não conter as tags <mapaRecebimentos> "
                           "correspondentes às declarações esperadas aqui!") +
            QStringLiteral("\n\n") +
            QStringLiteral("Provável problema na composição dos parâmetros de geração do arquivo.") +
            QStringLiteral("\n\n") +
            QStringLiteral(
                "Solução sugerida: gerar nova mídia para envio, preferencialmente após atualizar a "
                "versão disponível na página QOR, precedido de conferência dos dados antes de "
                "enviar."));
        finaliza();
        return;
    }

    // 5. A single producer without movement.
    if (produtores == 1) {
        const pugi::xml_node unico = PrimeiroFilho(mapa);
        // A single producer whose only child is a no-movement marker ends the load silently: no
        // listing is built, and both pages stay visible.
        if (QuantidadeFilhos(unico) == 1 &&
            TextoNo(unico.child("movimentacaoDiaria")) == kSemMovimentacaoGeral) {
            finaliza();
            return;
        }
        // This branch moves to the XML page but leaves the text and spreadsheet pages marked
        // visible.
        if (QuantidadeFilhos(unico.child("dadosProdutor")) == 0 && TextoNo(unico) == kSemMovimentacaoGeral) {
            s.ui.Mensagem(QStringLiteral("Transmissão realizada como <SEM MOVIMENTACAO GERAL> no "
                                         "período\nVisualização exclusiva e justificada somente para o "
                                         "arquivo XML"));
            v.pagina = PaginaVisualizador::Xml;
            finaliza();
            return;
        }
    }

    // 6. Every producer, in document order.
    s.ui.Status(QStringLiteral("Importando dados de ") + s.Parametros.TabelasCarga_xml +
                QStringLiteral("..."));
    // The progress counts only element children, matching the count taken above.
    s.ui.Progresso(0, produtores);
    Tabela& prod = v.cdsProdutoresTempo;
    Tabela& notas = v.cdsNotasFiscaisTempo;
    const bool receitasAbertas = DataSet.Aberta();
    int n = 0;
    for (pugi::xml_node p = mapa.first_child(); p; p = p.next_sibling()) {
        if (p.type() != pugi::node_element) continue;
        // A close request, or a confirmed Escape, stops the walk. Rows already appended are kept,
        // and the listing is still built.
        if (v.fechamentoPedido || Cancelou(s)) break;
        ++n;
        s.ui.Progresso(n, produtores);
        s.ui.ProcessaEventosSeDevido();
        // A producer without an IE attribute gets an empty IE on every row.
        const QString ie = QString::fromUtf8(p.attribute("IE").value());
        try {
            const pugi::xml_node dados = p.child("dadosProdutor");
            // A producer row is added only when dadosProdutor has element children. Producers keep
            // empty numbers as given, while invoices and receipts read them as 0.
            if (QuantidadeFilhos(dados) > 0) AnexaLinha(prod, ie, dados, false);
            bool parou = false;
            for (pugi::xml_node nf = p.child("notasFiscais").first_child(); nf; nf = nf.next_sibling()) {
                if (nf.type() != pugi::node_element) continue;
                // The stop flag carries the stop out of the invoice loop so that the producer loop
                // stops too.
                if (v.fechamentoPedido || Cancelou(s)) {
                    parou = true;
                    break;
                }
                if (QuantidadeFilhos(nf) > 0) AnexaLinha(notas, ie, nf, true);
            }
            if (parou) break;
        } catch (const std::exception& e) {
            // A failure in the producer or an invoice skips this producer's receipts and moves on
            // to the next producer; rows appended before the failure remain.
            s.ui.Mensagem(QStringLiteral("Produtor ") + ie + QStringLiteral(": ") + TextoErro(e));
            continue;
        }
        // Receipts are loaded only if DataSet was open before the walk, that is, only if its
        // columns were built.
        if (!receitasAbertas) continue;
        int j = 0;
        for (pugi::xml_node d = p.child("movimentacaoDiaria").first_child(); d; d = d.next_sibling()) {
            if (d.type() != pugi::node_element) continue;
            // j counts empty receipt elements too, so the number in the error message is the
            // receipt's position among its siblings.
            ++j;
            if (QuantidadeFilhos(d) == 0) continue;
            QString campo, valor;
            try {
                AnexaLinha(DataSet, ie, d, true, &campo, &valor);
            } catch (const std::exception&) {
                // The field name follows the number with no separator. The break stops only this
                // producer's receipts.
                s.ui.Mensagem(QStringLiteral("J=") + QString::number(j) + campo +
                              QStringLiteral(" - Valor: ") + valor);
                break;
            }
        }
    }

    // 7. The listing.
    v.muitoGrande = DataSet.Aberta() && DataSet.QuantidadeRegistros() > kLimiteLinhasVisualizador;
    // Each open table is rewound before the listing is built.
    for (Tabela* t : tabelas)
        if (t->Aberta()) t->Primeiro();
    GeraVisaoTextoDados(s, v, DocXml);
    s.ui.Status(QStringLiteral("Processos complementares em andamento. Aguarde..."));
    finaliza();
}

DocumentoMidia LeDocumentoMidia(const QString& zib) {
    // The folder and the expanded XML are removed when pasta goes out of scope, so only the parsed
    // document outlives this call.
    QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-midia-XXXXXX"));
    if (!pasta.isValid())
        throw ErroCompressao(QStringLiteral("Não foi possível criar uma pasta temporária: ") +
                             pasta.errorString());
    const QString xml = pasta.filePath(QStringLiteral("midia.xml"));
    Descomprimir(zib, xml, kLimiteExpansaoMidia);
    DocumentoMidia m;
    m.documento = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result r = m.documento->load_file(QFile::encodeName(xml).constData());
    // A parse failure does not throw: the document is emptied and the parser's description is kept
    // in erro.
    if (!r) {
        m.documento->reset();
        m.erro = QString::fromUtf8(r.description());
    }
    return m;
}

void CarregaVisualizador(Sistema& s, EstadoVisualizador& v, const pugi::xml_document& DocXml) {
    // Every viewer field is reset before the load, and the XML page is the starting page whatever
    // the load decides.
    v.CamposEstruturais = LeCamposEstruturais(s);
    v.linhasTexto.clear();
    v.slTitulos.clear();
    v.Complin = 0;
    v.stArquivoSelecionado.clear();
    v.paginaTextoVisivel = v.paginaPlanilhasVisivel = true;
    v.pagina = PaginaVisualizador::Xml;
    v.muitoGrande = false;
    v.CatalogoXmlMidia = TCatalogoXml();
    v.SegmentoMidia = TSegmentoMidia();
    CopiaCampos(s.dados->cdsNotasFiscais, v.cdsNotasFiscaisTempo);
    CopiaCampos(s.dados->cdsProdutores, v.cdsProdutoresTempo);
    Tabela& prod = v.cdsProdutoresTempo;
    // Indexes are added while the table is closed, and IE is made the active order before the
    // table is reopened.
    prod.Fecha();
    prod.AdicionaIndice(DefinicaoIndice::De(QStringLiteral("indexIeProdutor"), kCampoIe));
    prod.AdicionaIndice(
        DefinicaoIndice::De(QStringLiteral("indexNmProdutor"), QStringLiteral("NM_PRODUTOR")));
    prod.DefineIndiceAtivo(QStringLiteral("indexIeProdutor"));
    prod.Abre();
    v.cdsDadosTempo.DefineSomenteLeitura(false);
    // The receipts table is only closed here, so its columns come solely from
    // PreparaDataSetDadosTempo.
    v.cdsDadosTempo.Fecha();

    s.ui.Status(QStringLiteral("Carregando dados XML. Aguarde..."));
    s.ui.Status(QStringLiteral("Gerando dados em formato planilha"));
    CarregaMidiaGeradaParaDataSetTempo(s, v, v.cdsDadosTempo, DocXml);
    // The temporary XML in the workspace is removed only when this run may write there.
    if (!s.somenteLeitura) QFile::remove(s.DirCorrente + QStringLiteral("TempoXml.xml"));
    // A zero range resets the progress after the load.
    s.ui.Progresso(0, 0);
    s.ui.Status(QStringLiteral("Cargas de dados para visualização em texto e planilha concluída"));
}

bool CarregaXmlNoWebBrowser(Interacao& ui, const QString& arqXml) {
    const QString extensao = QFileInfo(arqXml).suffix().toLower();
    // An empty suffix is refused. Otherwise "." plus the lowercased suffix must occur inside
    // ".xml", so "XML" passes and "txt" does not.
    if (extensao.isEmpty() || !QStringLiteral(".xml").contains(QLatin1Char('.') + extensao)) {
        ui.Mensagem(QStringLiteral("Arquivo deve corresponder a um padrão xml!"));
        return false;
    }
    return true;
}

void FechaVisualizador(Sistema& s, EstadoVisualizador& v) {
    try {
        // A failure to save the title style is shown, and closing still goes on.
        s.CONFIG.GravaInteiro(kSecaoParametros, QStringLiteral("CamposEstruturais"), v.CamposEstruturais);
    } catch (const Erro& e) {
        s.ui.Mensagem(e.texto());
    }
    v.linhasTexto.clear();
    // The three tables are left writable for the next load.
    for (Tabela* t : {&v.cdsProdutoresTempo, &v.cdsNotasFiscaisTempo, &v.cdsDadosTempo})
        t->DefineSomenteLeitura(false);
}

void ClassificaColunaAtual(Tabela& t, RefCampo coluna) {
    // A closed table is left untouched.
    if (!t.Aberta()) return;
    const QString nome = t.CampoDef(coluna).Nome();
    t.DefineIndiceAtivo(QString());
    // Every index is replaced by a single index on the chosen column, named after the column, so
    // the producers' IE and name indexes are dropped here.
    t.LimpaIndices();
    t.AdicionaIndice(DefinicaoIndice::De(nome, nome));
    t.DefineIndiceAtivo(nome);
    t.Primeiro();
}

// Only a message is shown; nothing is deleted.
void RecusaCtrlDelete(Interacao& ui) {
    ui.Mensagem(QStringLiteral("Ação não permitida neste contexto!"));
}

// Only a message is shown; no receipt is removed.
void RecusaDeleteRecebimentos(Interacao& ui) {
    ui.Mensagem(QStringLiteral("Exclusão não permitida por esse método!"));
}

} // namespace brenvo
