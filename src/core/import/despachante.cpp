/*
 * Runs the import for the selected declarant in three steps, each held by one EstradaImportacao
 * object. Prepara loads the catalogue and checks the declarant around the dialog. Importa empties
 * the tables and hands the file to the reader chosen by the period's extension. Finaliza frames
 * and shows the report when the list fails, then picks the page and gives the tables back. Each
 * step adds stage marks to slEstagios, and the outcome in desfecho_ is set as each branch ends.
 */
#include "import/despachante.h"

#include "base/estagios.h"
#include "declarants/declarantes.h"
#include "import/leitor_fonte.h"
#include "import/leitor_xml.h"
#include "import/leitores.h"
#include "layout/carga_leiautes.h"
#include "layout/tabela_dados.h"
#include "media/dump_tabelas.h"
#include "sistema/configuracao.h"
#include "sistema/nomes_periodo.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "util/gravacao.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/relatorio_erros.h"

#include <QFileInfo>

#include <new>
#include <stdexcept>

namespace brenvo {

namespace {

// Written into both segment fields of the declarant row, with code "01", when either field is
// empty.
const QString kSegmentoPadrao = QStringLiteral("01 - Brenvo");

QString TextoExcecao(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

// One import run. It is built anew by each ImportaArquivoFonte call, so selecao_, arquivo_ and
// desfecho_ never carry over from an earlier import.
class EstradaImportacao {
public:
    // d_ binds to *s.dados when the object is built, so s.dados must already point to the data
    // module.
    explicit EstradaImportacao(Sistema& s) : s_(s), d_(*s.dados) {}

    // Both lists are cleared first, so a refusal in Prepara shows no lines from an earlier import.
    // The stage file is written here only when Prepara stops, because Finaliza writes it on the
    // other path.
    DesfechoImportacao Executa(const DialogoArquivoFonte& dialogo) {
        s_.slErros.clear();
        s_.slIeDados.clear();
        if (!Prepara(dialogo)) {
            GravaEstagios(s_.DirCorrente, s_.slEstagios);
            return desfecho_;
        }
        Importa();
        Finaliza();
        return desfecho_;
    }

private:
    void Marca(const QString& marca) { RegistraEstagio(s_.slEstagios, kFormPrincipal, marca); }

    // Steps up to the dialog's confirmation and the declarant's basic check. False when the road ends
    // there (desfecho_ says why).
    bool Prepara(const DialogoArquivoFonte& dialogo) {
        // Every false return below leaves NaoIniciada, except the cancelled dialog.
        desfecho_ = DesfechoImportacao::NaoIniciada;
        Tabela& declarantes = d_.cdsDeclarantes;
        QString mensagem;
        try {
            LocalizaRegistroDeclarante(s_);
            // The loader shows its own message.
            if (!CarregaLeiautes(s_)) return false;
            PreparaDataSetDados(s_);
            Marca(QStringLiteral(" Processo - P-11"));
            s_.leiautes.Segmentos.GaranteSelecaoPadrao();
            Marca(QStringLiteral(" Processo - P-12"));

            // Setting mensagem skips the dialog and the declarant check, and leads to the shared
            // message further down.
            if (declarantes.Vazia())
                mensagem = QStringLiteral(
                    "Tabela de dados de Declarantes vazia.\n\nPara prosseguir é necessário incluir os dados "
                    "básicos de um Declarante!\n\nClique OK para acessar a guia <Declarantes-Cadastro>\n\nEm "
                    "caso de dúvidas consulte o manual.");
            else if (declarantes.EmEdicao())
                mensagem =
                    QStringLiteral("Há um registro da tabela de Declarantes em fase de inclusão/edição e "
                                   "não confirmado ainda!");

            if (mensagem.isEmpty()) {
                // A dialog function that is empty counts as a cancelled dialog.
                if (!dialogo || !dialogo(selecao_)) {
                    s_.slEstagios.append(QStringLiteral("Selecao Arquivo-Fonte Cancelada - 12-A"));
                    desfecho_ = DesfechoImportacao::Cancelada;
                    return false;
                }
                s_.slEstagios.append(QStringLiteral("Selecao Arquivo-Fonte Confirmada - 12-B"));
                // The declarant check runs only after the dialog is confirmed. A problem it names
                // sends the user to the Declarantes page, Cadastro tab. An exception it throws
                // becomes the generic message below instead.
                try {
                    const QString problema = ValidacaoBasicaDeclarante(s_, declarantes);
                    if (!problema.isEmpty()) {
                        Marca(QStringLiteral(" Processo - 13-A"));
                        s_.ui.Mensagem(problema);
                        s_.tela.pagina = PaginaPrincipal::Declarantes;
                        s_.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
                        return false;
                    }
                } catch (const std::exception&) {
                    Marca(QStringLiteral(" Processo - 13-B"));
                    mensagem = QStringLiteral("Ocorreu um erro ao validar dados do Declarante!");
                }
            }
            // On this path only the tab changes; the page stays as it was.
            if (!mensagem.isEmpty()) {
                Marca(QStringLiteral(" Processo - 14-A"));
                s_.ui.Mensagem(mensagem);
                s_.tela.abaDeclarantes = AbaDeclarantes::Cadastro;
                return false;
            }
        } catch (const Abort&) {
            Marca(QStringLiteral(" Processo - 14-B"));
            return false;
        } catch (const std::exception& e) {
            Marca(QStringLiteral(" Processo - 14-B"));
            s_.ui.Mensagem(QStringLiteral("Ocorreu um erro ao tentar abrir o arquivo selecionado!\n\n") +
                           TextoExcecao(e));
            return false;
        }
        // arquivo_ is set only after a confirmed dialog. On every earlier exit it stays empty, and
        // Finaliza never runs then.
        arquivo_ = selecao_.ArquivoDeOrigemDosDadosSelecionado;
        return true;
    }

    void Importa() {
        // These flags stay off while the tables are emptied and filled; Finaliza turns them back
        // on.
        s_.DeclaranteConfirmado = false;
        s_.ConsiderarProcedimentoDados = false;
        s_.ConsiderarProcedimentoProdutores = false;
        s_.ConsiderarProcedimentoNotas = false;
        try {
            PreparaTabelas();
            LeArquivo();
        } catch (const ErroFonteIlegivel&) {
            // The reader has shown why.
            Marca(QStringLiteral(" Processo - 18-B"));
            EsvaziaDados();
            desfecho_ = DesfechoImportacao::Ilegivel;
        } catch (const Abort&) {
            // A refusal that has already said why.
            Marca(QStringLiteral(" Processo - 21-A"));
            desfecho_ = DesfechoImportacao::FalhaInesperada;
        } catch (const ErroGravacao& e) {
            // Not the data's fault: the import could not be carried out, and keeps nothing half done.
            Marca(QStringLiteral(" Processo - 19-C"));
            EsvaziaDados();
            s_.ui.Mensagem(
                QStringLiteral("A importação do arquivo %1 não pôde ser concluída: %2\n\nNenhum dado "
                               "dele foi mantido. Libere espaço em disco ou corrija a pasta de "
                               "trabalho e importe novamente.")
                    .arg(QFileInfo(arquivo_).fileName(), e.motivo()),
                QString(), Icone::Erro);
            desfecho_ = DesfechoImportacao::FalhaGravacao;
        } catch (const std::bad_alloc&) {
            // Refused as an unreadable file is: what was read and listed goes first, to free the memory.
            s_.slErros.clear();
            s_.slIeDados.clear();
            EsvaziaDados();
            Marca(QStringLiteral(" Processo - 18-C"));
            s_.ui.Mensagem(QStringLiteral("Memória insuficiente para importar o arquivo ") +
                               QFileInfo(arquivo_).fileName() +
                               QStringLiteral(". A importação foi recusada e nenhum dado dele foi mantido."),
                           QString(), Icone::Erro);
            desfecho_ = DesfechoImportacao::Ilegivel;
        } catch (const std::exception& e) {
            // Any other std::exception ends in the unexpected-failure message, carrying the
            // exception's text. This includes the runtime_error thrown when no reader exists.
            FalhaInesperada(TextoExcecao(e));
        }
    }

    void PreparaTabelas() {
        SelecionaDeclarante(s_);
        Marca(QStringLiteral(" Processo - 14-C"));
        const ListaSegmentos& seg = s_.leiautes.Segmentos;
        s_.SegmentoSelecionado = RetornaSegmentoSelecionado(seg.Itens, seg.ItemIndex);
        Marca(QStringLiteral(" Processo - 14-D"));
        // With the dialog closed the names fixed at its confirmation stay.
        MantemNomesPeriodo(s_);
        Marca(QStringLiteral(" Processo - 14-E"));
        DefineCaptionDeclaranteSelecionado(s_, true);
        FinalizaColunasDados(s_);
        Marca(QStringLiteral(" Processo - 14-F"));

        Marca(QStringLiteral(" Processo - 15-A"));
        // Producers and invoices are each emptied inside their own try, so a failure there only
        // leaves a 15-B or 16-B mark. The receipt table is emptied further down without a try, so
        // its failure reaches Importa.
        try {
            Esvazia(d_.cdsProdutores);
        } catch (const std::exception&) {
            Marca(QStringLiteral(" Processo - 15-B"));
        }
        try {
            Esvazia(d_.cdsNotasFiscais);
            Marca(QStringLiteral(" Processo - 16-A"));
        } catch (const std::exception&) {
            Marca(QStringLiteral(" Processo - 16-B"));
        }

        Tabela& declarantes = d_.cdsDeclarantes;
        // The row is edited and saved, and s_.Declarante is updated to match, so the table and the
        // in-memory declarant agree.
        if (declarantes.Texto("CD_SEGMENTO").isEmpty() || declarantes.Texto("DS_SEGMENTO").isEmpty()) {
            declarantes.Edita();
            declarantes.DefineTexto("CD_SEGMENTO", QStringLiteral("01"));
            declarantes.DefineTexto("DS_SEGMENTO", kSegmentoPadrao);
            declarantes.Grava();
            s_.Declarante.CD_SEGMENTO = QStringLiteral("01");
            s_.Declarante.DS_SEGMENTO = kSegmentoPadrao;
        }
        Marca(QStringLiteral(" Processo - 16-C"));

        Tabela& dados = d_.cdsDados;
        if (!dados.Aberta()) dados.Abre();
        Marca(QStringLiteral(" Processo - 17-F"));
        // Each catalogue field found in the receipt table gives its description as the column
        // label. Fields the table lacks are skipped.
        for (const DescritorCampo& c : s_.leiautes.NodeEstru()) {
            const int i = dados.ProcuraCampo(c.NomeColuna());
            if (i >= 0) dados.EditaCampo(i).rotulo = c.descCampo;
        }
        // The receipts are emptied after relabelling, and slErros is cleared again, so only the
        // reader's lines follow.
        Esvazia(dados);
        s_.slErros.clear();
        s_.tela.arquivoSelecionado = QFileInfo(arquivo_).fileName();
    }

    void LeArquivo() {
        const QString nome = QFileInfo(arquivo_).fileName();
        Marca(QStringLiteral(" Processo - 18"));
        // The tables are already empty here, so a file missing between the dialog and this point
        // ends as ArquivoAusente with nothing left.
        if (!QFileInfo(arquivo_).isFile()) {
            Marca(QStringLiteral(" Processo - 18-A"));
            s_.ui.Mensagem(
                QStringLiteral("Arquivo ") + nome +
                QStringLiteral(" não disponível na pasta ...\\Arquivos_FonteDados") + QStringLiteral("\n\n") +
                QStringLiteral("Consulte o manual para mais detalhes sobre \"como obter os dados das "
                               "operações de recebimentos diários de leite\"."));
            desfecho_ = DesfechoImportacao::ArquivoAusente;
            return;
        }
        // Only the last component of the source folder's path is shown, cut to 30 characters.
        const QString pasta = QFileInfo(s_.DirFonteDados).fileName().left(30);
        if (!s_.ui.Pergunta(QStringLiteral("Importações"),
                            QStringLiteral("Senhor Usuário,\n\nAquivo selecionado: ") + nome +
                                QStringLiteral(" disponibilizado na pasta ..") + pasta +
                                QStringLiteral("\n\n") +
                                QStringLiteral("Deseja prosseguir com a importação?"))) {
            desfecho_ = DesfechoImportacao::Declinada;
            return;
        }

        // A period extension with no reader throws here. Importa then turns it into
        // FalhaInesperada.
        const QString extensao = s_.Periodo.dsExtensaoFonte;
        const ImportaTabelas leitor = RetornaLeitorPorExtensao(extensao);
        if (!leitor)
            throw std::runtime_error(
                QStringLiteral("Não há leitor para arquivos-fonte do tipo %1").arg(extensao).toStdString());
        // The window stays disabled until Finaliza enables it again.
        s_.tela.janelaHabilitada = false;
        const bool lido = leitor(s_, arquivo_);

        const QString carga = s_.Parametros.TabelasCarga_xml;
        // The load copy is written only after a reading that reached its end with nothing to
        // report.
        if (lido) {
            Marca(QStringLiteral(" Processo - 19-A"));
            GravarTabelasParaXml(s_, carga);
            Marca(QStringLiteral(" Processo - 19-B"));
        }
        // A month without producers takes what the period's load copy holds, unless that copy fails.
        if (lido && QFileInfo::exists(carga) && d_.cdsProdutores.Vazia()) {
            Marca(QStringLiteral(" Processo - 20-A"));
            try {
                ImportaTabelasDoXml(s_, carga);
            } catch (const ErroFonteIlegivel&) {
                // Its reason shown; the month stays as its own file gave it.
            }
            // When the load copy brought problem lines, the tables are emptied and the copy is
            // written again from those empty tables.
            if (!s_.slErros.isEmpty()) {
                EsvaziaDados();
                GravarTabelasParaXml(s_, carga);
            }
            Marca(QStringLiteral(" Processo - 20-B"));
        }

        s_.DeclaranteConfirmado = true;
        const int data = d_.cdsDados.ProcuraCampo(u"DT_RECEBIMENTO");
        if (data >= 0) d_.cdsDados.EditaCampo(data).mascaraEdicao = QStringLiteral("!99/99/9999;1;_");
        // The Preparação page follows a complete reading, or an incomplete one that left receipts
        // and no problem lines.
        if (lido || (s_.slErros.isEmpty() && !d_.cdsDados.Vazia()))
            s_.tela.pagina = PaginaPrincipal::Preparacao;
        // A reading not cancelled whose list does not fail by its first line went to the end, whatever
        // the reader answered.
        const bool ateOFim = lido || (!s_.Cancelado && !ImportacaoFalhou(s_));
        desfecho_ = ateOFim ? DesfechoImportacao::Importada : DesfechoImportacao::Incompleta;
    }

    void FalhaInesperada(const QString& texto) {
        desfecho_ = DesfechoImportacao::FalhaInesperada;
        Marca(QStringLiteral(" Processo - 21-A"));
        QString rede;
        // A non-zero CodVer adds a network line with UltimoErroParse to the message; zero leaves
        // rede empty.
        const int codigo = s_.CONFIG.LeInteiro(kSecaoParametros, QStringLiteral("CodVer"), 0);
        if (codigo != 0)
            rede = QStringLiteral("Detectado erro de conexão com a rede de internet: código ") +
                   QString::number(codigo) + QStringLiteral(" - Parse ") + s_.UltimoErroParse;
        try {
            s_.CONFIG.GravaData(kSecaoParametros, QStringLiteral("OFF_NET"), s_.Agora().date());
        } catch (const std::exception&) {
            // A trace for support; the message below matters more.
        }
        Marca(QStringLiteral(" Processo - 21-B ") + rede);
        // slEstagios.last() is the 21-B mark appended just above, so the list is never empty at
        // this point.
        s_.ui.Mensagem(
            QStringLiteral("Ocorreu um erro ao tentar prosseguir!\n\nGentileza contatar o suporte "
                           "anexando o arquivo (") +
                arquivo_ + QStringLiteral(", objeto desta importação bem como esta janela de mensagem.") +
                QStringLiteral("\n\n") + QStringLiteral("Estágio avaliado: ") + QStringLiteral("\n") +
                s_.slEstagios.last() + QStringLiteral("\n\n") + texto + QStringLiteral("\n\n") + rede,
            QString(), Icone::Erro);
    }

    void Finaliza() {
        s_.tela.janelaHabilitada = true;
        // The list is judged only by its first line. A flawless text file leaves a single empty
        // line, which does not count as a failure. A line such as "Linha 5 ..." is longer than 10
        // characters, so it does.
        const bool falhou = ImportacaoFalhou(s_);
        if (falhou) {
            s_.ui.Status(QStringLiteral("Gerando relatório. Aguarde.."));
            // problemas keeps the bare lines, because MontaRelatorioImportacao rewrites slErros
            // with the framing in front. The written reports receive both versions.
            const QStringList problemas = s_.slErros;
            MontaRelatorioImportacao(s_, arquivo_);
            try {
                GravaTempoErros(s_);
                GravaRelatoriosErros(s_, arquivo_, problemas);
            } catch (const std::exception& e) {
                s_.ui.Mensagem(TextoExcecao(e), QString(), Icone::Erro);
            }
            // What the file holds: the report in the code page it is written in.
            s_.ui.MostraTexto(kTituloVisualizacaoTexto,
                              DeWindows1252(ParaWindows1252(s_.slErros.join(QLatin1Char('\n')))));
            EsvaziaDados();
            // Failure outcomes keep their own value; any other outcome with a failing list becomes
            // Recusada, so an Importada run whose list fails ends as Recusada.
            if (desfecho_ != DesfechoImportacao::FalhaInesperada &&
                desfecho_ != DesfechoImportacao::FalhaGravacao)
                desfecho_ = DesfechoImportacao::Recusada;
        }

        Marca(QStringLiteral(" Processo - 22 ") + s_.slErros.join(QStringLiteral("\r\n")));
        // Ilegivel and FalhaGravacao also lead to Declarantes, while FalhaInesperada without a
        // failing list goes to Preparação.
        const bool recusada = falhou || desfecho_ == DesfechoImportacao::Ilegivel ||
                              desfecho_ == DesfechoImportacao::FalhaGravacao;
        s_.tela.pagina = recusada ? PaginaPrincipal::Declarantes : PaginaPrincipal::Preparacao;
        try {
            // Stores the MD5 of the trimmed line of the selected declarant.
            s_.CONFIG.GravaTexto(kSecaoParametros, QStringLiteral("ImportacaoAtual"),
                                 GeraMD5Texto(s_.tela.LinhaDeclaranteSelecionada().trimmed()));
        } catch (const std::exception&) {
            // Only the page change's reminder depends on it.
        }
        s_.ui.Progresso(0, 0);
        s_.tela.indiceVisualizacao = 0;
        // Each table is thawed until it reports no freeze left, however many freezes a reader left
        // pending.
        for (Tabela* t : {&d_.cdsProdutores, &d_.cdsDados, &d_.cdsNotasFiscais})
            while (t->AtualizacoesCongeladas())
                t->RetomaAtualizacoes();
        s_.ConsiderarProcedimentoDados = true;
        s_.ConsiderarProcedimentoProdutores = true;
        s_.ConsiderarProcedimentoNotas = true;
        s_.ui.Status(QString());
        GravaEstagios(s_.DirCorrente, s_.slEstagios);
    }

    // Unlike EsvaziaDados, this also turns the table's filter off before emptying it.
    static void Esvazia(Tabela& t) {
        if (t.EmEdicao()) t.Cancela();
        t.DefineFiltrada(false);
        t.Esvazia();
    }

    void EsvaziaDados() {
        for (Tabela* t : {&d_.cdsProdutores, &d_.cdsDados, &d_.cdsNotasFiscais}) {
            if (t->EmEdicao()) t->Cancela();
            t->Esvazia();
        }
    }

    Sistema& s_;
    ModuloDados& d_;
    EstadoSelecaoArquivoFonte selecao_;
    QString arquivo_;
    DesfechoImportacao desfecho_ = DesfechoImportacao::NaoIniciada;
};

} // namespace

// PreencheDadosDeclarante writes its lines into slErros. The problem lines are therefore set aside
// and the list cleared first, so that declarante captures only the declarant's lines.
void MontaRelatorioImportacao(Sistema& s, const QString& arquivoFonte) {
    const QStringList problemas = s.slErros;
    s.slErros.clear();
    PreencheDadosDeclarante(s, arquivoFonte);
    const QStringList declarante = s.slErros;

    const QString tracos = Replicate(QStringLiteral("-"), 230);
    QStringList r;
    r << QStringLiteral("Validação do arquivo-fonte para importação dos dados pertinentes ao segmento <") +
             s.SegmentoSelecionado.Descricao +
             QStringLiteral("> limitado ao máximo de 1000 linhas verificadas sempre que detectado pelo "
                            "menos 1 erro dentro dessa faixa")
      << tracos
      << QStringLiteral("Este relatório pode estar refletindo uma leitura parcial cujos erros podem ser "
                        "recorrentes mas que já requer o saneamento ou geração de um novo arquivo fonte.")
      << tracos << declarante << tracos << QStringLiteral("Eventual importação parcial será descartada.")
      << QString();
    // The spreadsheet guidance is added only when the period's extension contains ".xlsx".
    if (s.Periodo.dsExtensaoFonte.contains(QStringLiteral(".xlsx")))
        r << QStringLiteral("Orientação para tipos XLSX (Excel):") << Replicate(QStringLiteral("-"), 34)
          << QStringLiteral("Atentar para construir as planilhas Excel SEM linhas em branco além da última "
                            "linha com dados válidos.")
          << QStringLiteral("Linhas em branco, com indicadores de erros pelo relatório, representam "
                            "situações de linhas adicionadas com alguma célula não nula (\"vazia\") em que "
                            "há processo normal de validação.")
          << QStringLiteral("Para facilitar esta tarefa acesse o arquivo-fonte, clique na 1a coluna "
                            "numerada, da primeira linha em branco de cada planilha e pressione "
                            "CTRL+SHIFT+SETA ABAIXO para selecionar tudo a partir daí, tecle <Delete>, e "
                            "reprocesse.")
          << QStringLiteral("Com esse procedimento dispensa-se a verificação de quantas linhas, visualmente "
                            "sem valores, contém algum preenchimento com valor \"vazio\".")
          << Replicate(QStringLiteral("="), 230);
    r << QStringLiteral("Resultados do processo de consistência:") << QString() << problemas;
    s.slErros = r;
}

// An empty list, or one whose first line has 10 characters or fewer, counts as success.
bool ImportacaoFalhou(const Sistema& s) {
    return !s.slErros.isEmpty() && s.slErros.first().size() > 10;
}

DesfechoImportacao ImportaArquivoFonte(Sistema& s, const DialogoArquivoFonte& dialogo) {
    return EstradaImportacao(s).Executa(dialogo);
}

} // namespace brenvo
