// The import button's road over a workspace: the real dialog rules, the real XML reader, real files.

#include "ambiente_teste.h"
#include "dialogo_fonte_teste.h"
#include "gerador_mes.h"

#include "app/inicializacao.h"
#include "base/estagios.h"
#include "declarants/declarantes.h"
#include "import/despachante.h"
#include "layout/carga_leiautes.h"
#include "util/codificacao.h"
#include "util/digestos.h"
#include "validation/lista_erros.h"

#include <QFile>
#include <QFileInfo>

#include <new>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

// The source name the dialog selects; messages, the load copy's name and the stages are compared
// against it.
const QString kNomeFonte = "BRV_H_01_0000000000183_202201.xml";
// The 230-dash separator the failure report puts at indexes 1, 3 and 10.
const QString kTracos(230, QLatin1Char('-'));

// One declarant (the generator's), its list built, the dialog set to open on XML, 2022, January.
struct Despacho {
    // s binds to the system of a, which works because a is declared before s and so is built
    // first; swapping the two members would bind s to an unbuilt object.
    explicit Despacho(bool comDeclarante = true) : s(a.s()) {
        CriaDiretorios(s);
        // A fresh CONFIG.ini with only the parameter section, so ImportacaoAtual and OFF_NET are
        // absent until an import writes them.
        a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nTipo=1\r\nAno=0\r\nMes=0\r\n");
        // Six producers with four receipts each, so a clean import gives 6 producers, 24 receipts
        // and 6 invoices.
        o.produtores = 6;
        o.recebimentos = 4;
        // Without a declarant the dispatcher stops before the dialog, with the empty-table
        // message.
        if (comDeclarante) AnexaDeclarante(s, o.nome, o.cnpj, o.ie, o.email);
        PreparaListaDeclarantes(s);
    }

    QString Fonte() const { return s.DirFonteDados + "/" + kNomeFonte; }
    // Writes the generated month under the source name; tests that need a missing or damaged
    // source skip this or write their own bytes.
    void GravaFonte() { a.Grava("Arquivos_FonteDados/" + kNomeFonte, gerador::GeraMesXml(o)); }

    // The dialog's own rules, opened, confirmed (or cancelled) and closed as the desktop does.
    DialogoArquivoFonte Dialogo(bool confirma = true) {
        // The dialog object is moved into the lambda, and dialogos counts how many times the
        // import opens it. The lambda holds this, so the Despacho must outlive it.
        return [this, dialogo = DialogoFonteTeste(s, confirma)](EstadoSelecaoArquivoFonte& e) {
            ++dialogos;
            return dialogo(e);
        };
    }
    DesfechoImportacao Importa(bool confirma = true) { return ImportaArquivoFonte(s, Dialogo(confirma)); }

    // A producer already in the table, as an earlier import left it.
    void ProdutorAnterior() {
        // Appended and posted so the producer table holds one record before the import: a cancel
        // keeps it (count 1), while a decline or a refusal empties it (count 0).
        Tabela& p = s.dados->cdsProdutores;
        p.Anexa();
        p.DefineTexto("CD_PRODUTOR_IE", gerador::CompletaIeZQ("06230790400"));
        p.DefineTexto("CD_PRODUTOR_CPF", gerador::CompletaCpf("123456789"));
        p.DefineTexto("NM_PRODUTOR", "JOSÉ DA SILVA");
        p.Grava();
    }
    int Produtores() const { return s.dados->cdsProdutores.QuantidadeRegistros(); }
    int Recebimentos() const { return s.dados->cdsDados.QuantidadeRegistros(); }
    int Notas() const { return s.dados->cdsNotasFiscais.QuantidadeRegistros(); }
    // The stage file ends with CR LF, so the split leaves an empty last element and the last stage
    // sits at size()-2.
    QStringList Estagios() const { return DeWindows1252(a.Le(kArquivoEstagios)).split("\r\n"); }

    AmbienteTeste a;
    Sistema& s;
    gerador::OpcoesMes o;
    int dialogos = 0;
};

// The confirmation question asked after the dialog, compared literally.
QString Pergunta() {
    return "Senhor Usuário,\n\nAquivo selecionado: " + kNomeFonte +
           " disponibilizado na pasta ..Arquivos_FonteDados\n\nDeseja prosseguir com a importação?";
}

} // namespace

TEST(Despachante, MesImportadoVaiParaPreparacaoComCopiaDeCarga) {
    Despacho d;
    d.GravaFonte();
    // One yes, for the confirmation question.
    d.a.ui.respostas = {true};
    ASSERT_EQ(d.Importa(), DesfechoImportacao::Importada) << d.a.ui.Mensagens().join("\n").toStdString();
    Sistema& s = d.s;

    EXPECT_EQ(d.a.ui.Perguntas(), QStringList{Pergunta()});
    EXPECT_EQ(d.a.ui.eventos.front().tipo, Evento::Status); // no message at all
    EXPECT_TRUE(d.a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(d.a.ui.Textos(Evento::MostraTexto).isEmpty());
    EXPECT_EQ(d.Produtores(), 6);
    // 6 producers times 4 receipts each.
    EXPECT_EQ(d.Recebimentos(), 24);
    EXPECT_EQ(d.Notas(), 6);
    EXPECT_EQ(s.tela.pagina, PaginaPrincipal::Preparacao);
    EXPECT_EQ(s.tela.indiceVisualizacao, 0);
    EXPECT_EQ(s.tela.arquivoSelecionado, kNomeFonte);
    EXPECT_TRUE(s.tela.janelaHabilitada);
    EXPECT_TRUE(s.DeclaranteConfirmado);
    EXPECT_TRUE(s.ConsiderarProcedimentoDados && s.ConsiderarProcedimentoProdutores &&
                s.ConsiderarProcedimentoNotas);
    EXPECT_EQ(d.a.ui.UltimoStatus(), QString());
    EXPECT_FALSE(QFileInfo::exists(s.DirCorrente + ArquivoTempoErros));

    // The load copy of a clean month is the source itself, byte for byte.
    EXPECT_EQ(s.Parametros.TabelasCarga_xml,
              s.DirArquivosSalvos + "/BRV_H_01_0000000000183_202201_Carga.xml");
    QFile carga(s.Parametros.TabelasCarga_xml);
    ASSERT_TRUE(carga.open(QIODevice::ReadOnly));
    EXPECT_EQ(carga.readAll(), gerador::GeraMesXml(d.o));

    // Receipt columns labelled by the catalogue; the date's edit mask.
    const Campo& data = s.dados->cdsDados.CampoDef("DT_RECEBIMENTO");
    EXPECT_FALSE(data.rotulo.isEmpty());
    EXPECT_EQ(data.rotulo, s.leiautes.Campo(u"DT_RECEBIMENTO").descCampo);
    EXPECT_EQ(data.mascaraEdicao, "!99/99/9999;1;_");
    // The empty segment of the register filled in.
    EXPECT_EQ(s.dados->cdsDeclarantes.Texto("DS_SEGMENTO"), "01 - Brenvo");
    EXPECT_EQ(s.Declarante.CD_SEGMENTO, "01");

    // The import key is the MD5 text of the selected declarant line, trimmed.
    EXPECT_EQ(s.CONFIG.LeTexto(kSecaoParametros, "ImportacaoAtual"),
              GeraMD5Texto(s.tela.LinhaDeclaranteSelecionada().trimmed()));
    const QStringList estagios = d.Estagios();
    EXPECT_TRUE(estagios.contains("Selecao Arquivo-Fonte Confirmada - 12-B"));
    // Every middle stage of the road must be recorded, each as its own line in the stage file.
    for (const char* m : {"14-C", "15-A", "16-C", "17-F", "18", "19-A", "19-B"})
        EXPECT_TRUE(estagios.contains("fPrincipal Processo - " + QString(m))) << m;
    // In a clean import the last stage is 22 followed by a space and nothing more; after a failure
    // the report's first line follows it.
    EXPECT_EQ(estagios[estagios.size() - 2], "fPrincipal Processo - 22 ");
}

// The road stops before anything is emptied: the earlier tables stay.
TEST(Despachante, CanceladoOuRecusadoNadaMuda) {
    // dialogo says whether the file dialog is reached. mensagem is the last message shown, and a
    // non-empty one also means the declarants tab moves to Cadastro.
    struct Caso {
        const char* nome;
        bool comDeclarante;
        std::function<void(Despacho&)> prepara;
        bool confirma;
        DesfechoImportacao desfecho;
        QString mensagem; // empty: none
        bool dialogo;
    };
    const Caso casos[] = {
        {"cancelado", true, [](Despacho&) {}, false, DesfechoImportacao::Cancelada, QString(), true},
        {"sem declarantes", false, [](Despacho&) {}, true, DesfechoImportacao::NaoIniciada,
         "Tabela de dados de Declarantes vazia.\n\nPara prosseguir é necessário incluir os dados básicos de "
         "um "
         "Declarante!\n\nClique OK para acessar a guia <Declarantes-Cadastro>\n\nEm caso de dúvidas consulte "
         "o "
         "manual.",
         false},
        // An edit the post rule refuses stays pending through the list's positioning.
        {"declarante em edição", true,
         [](Despacho& d) {
             // The edit is left open and not posted, so the record is still in edit state when the
             // import starts.
             d.s.dados->cdsDeclarantes.Edita();
             d.s.dados->cdsDeclarantes.DefineTexto("NM_DECLARANTE", "LATICÍNIO | EXEMPLO");
         },
         true, DesfechoImportacao::NaoIniciada,
         "Há um registro da tabela de Declarantes em fase de inclusão/edição e não confirmado ainda!", false},
        {"email inválido", true,
         [](Despacho& d) {
             Tabela& t = d.s.dados->cdsDeclarantes;
             t.Edita();
             // Posted with an invalid email; this check runs only after the dialog, as the case's
             // dialogo of true shows.
             t.DefineTexto("DS_EMAIL", "leite@");
             t.Grava();
         },
         true, DesfechoImportacao::NaoIniciada, "Formato de email inválido (leite@)\n", true},
    };
    for (const Caso& c : casos) {
        Despacho d(c.comDeclarante);
        d.GravaFonte();
        // A producer from an earlier import, to show that no table is emptied when the road stops.
        d.ProdutorAnterior();
        // Starts on the list tab so that a move to Cadastro can be seen.
        d.s.tela.abaDeclarantes = AbaDeclarantes::Lista;
        c.prepara(d);
        // Clearing the UI log keeps the preparation's own messages out of the comparison.
        d.a.ui.Limpa();
        EXPECT_EQ(d.Importa(c.confirma), c.desfecho) << c.nome;
        EXPECT_EQ(d.dialogos, c.dialogo ? 1 : 0) << c.nome;
        // The check's message comes last (a refused post has said its own before).
        const QStringList mensagens = d.a.ui.Mensagens();
        EXPECT_EQ(mensagens.isEmpty() ? QString() : mensagens.last(), c.mensagem) << c.nome;
        EXPECT_TRUE(d.a.ui.Perguntas().isEmpty()) << c.nome;
        // The earlier producer survives in every case.
        EXPECT_EQ(d.Produtores(), 1) << c.nome;
        // Cases with a message send the user to the Cadastro tab; the plain cancel stays on the
        // list.
        EXPECT_EQ(d.s.tela.abaDeclarantes,
                  c.mensagem.isEmpty() ? AbaDeclarantes::Lista : AbaDeclarantes::Cadastro)
            << c.nome;
        // No import key is written when the road stops early, yet the stage file exists.
        EXPECT_FALSE(d.s.CONFIG.ExisteChave(kSecaoParametros, "ImportacaoAtual")) << c.nome;
        EXPECT_TRUE(QFileInfo::exists(d.s.DirCorrente + kArquivoEstagios)) << c.nome;
    }
}

TEST(Despachante, CanceladoMarcaOEstagio) {
    Despacho d;
    // Cancelled at the dialog, with no source file written; the stage records the cancel.
    d.Importa(false);
    EXPECT_TRUE(d.Estagios().contains("Selecao Arquivo-Fonte Cancelada - 12-A"));
}

TEST(Despachante, DeclinadaEsvaziaSemRelatorio) {
    Despacho d;
    d.GravaFonte();
    d.ProdutorAnterior();
    // The dialog is confirmed, then the question is answered no.
    d.a.ui.respostas = {false};
    EXPECT_EQ(d.Importa(), DesfechoImportacao::Declinada);
    EXPECT_EQ(d.a.ui.Perguntas(), QStringList{Pergunta()});
    // Unlike a cancel, a decline empties all three tables, the earlier producer included, yet
    // shows no report and keeps no load copy.
    EXPECT_EQ(d.Produtores() + d.Recebimentos() + d.Notas(), 0);
    EXPECT_TRUE(d.a.ui.Textos(Evento::MostraTexto).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(d.s.Parametros.TabelasCarga_xml));
    EXPECT_FALSE(d.s.DeclaranteConfirmado);
}

TEST(Despachante, ArquivoSumidoAposConfirmar) {
    Despacho d;
    d.GravaFonte();
    const DialogoArquivoFonte dialogo = d.Dialogo();
    // The wrapped dialog confirms and then deletes the source before the dispatcher looks for it.
    const auto r = ImportaArquivoFonte(d.s, [&](EstadoSelecaoArquivoFonte& e) {
        const bool ok = dialogo(e);
        QFile::remove(d.Fonte());
        return ok;
    });
    EXPECT_EQ(r, DesfechoImportacao::ArquivoAusente);
    EXPECT_EQ(d.a.ui.Mensagens(),
              QStringList{
                  "Arquivo " + kNomeFonte +
                  " não disponível na pasta ...\\Arquivos_FonteDados\n\nConsulte o manual para mais "
                  "detalhes sobre \"como obter os dados das operações de recebimentos diários de leite\"."});
    EXPECT_TRUE(d.a.ui.Perguntas().isEmpty());
    // Stage 18-A marks the missing file.
    EXPECT_TRUE(d.Estagios().contains("fPrincipal Processo - 18-A"));
}

TEST(Despachante, FalhaMostraRelatorioEmolduradoEDescarta) {
    Despacho d;
    // One generated row with an empty plate, giving a single validation problem.
    d.o.falhas = {{"placa-vazia", 1}};
    d.GravaFonte();
    d.a.ui.respostas = {true};
    EXPECT_EQ(d.Importa(), DesfechoImportacao::Recusada);
    EXPECT_EQ(d.Produtores() + d.Recebimentos() + d.Notas(), 0);
    // A refused import returns to the declarants page with the tables empty and no load copy.
    EXPECT_EQ(d.s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_FALSE(QFileInfo::exists(d.s.Parametros.TabelasCarga_xml));

    const QStringList& r = d.s.slErros;
    // Indexes 0 to 14 are the report header; the problem line is at index 15.
    ASSERT_GE(r.size(), 17);
    EXPECT_EQ(r[0],
              "Validação do arquivo-fonte para importação dos dados pertinentes ao segmento <01 - Brenvo> "
              "limitado ao máximo de 1000 linhas verificadas sempre que detectado pelo menos 1 erro "
              "dentro dessa faixa");
    EXPECT_EQ(r[1], kTracos);
    EXPECT_EQ(r[2],
              "Este relatório pode estar refletindo uma leitura parcial cujos erros podem ser recorrentes "
              "mas que já requer o saneamento ou geração de um novo arquivo fonte.");
    EXPECT_EQ(r[3], kTracos);
    // Compared literally, so this depends on the time the test environment supplies.
    EXPECT_EQ(r[4], "Processado em ...........: 15/03/2024 10:00:00");
    EXPECT_EQ(r[5], "Arquivo-fonte............: " + kNomeFonte);
    // Indexes 6 to 8 are not checked here.
    EXPECT_EQ(r[9], "Declarante - Email.......: " + d.o.email);
    EXPECT_EQ(r.mid(10, 5), (QStringList{kTracos, "Eventual importação parcial será descartada.", "",
                                         "Resultados do processo de consistência:", ""}));
    EXPECT_TRUE(r[15].endsWith(" - Placa não informada (): preencher com zeros se inexistente (0000000)"))
        << r[15].toStdString();

    // Shown as the file holds it, written whole.
    const auto mostrados = d.a.ui.eventos;
    const auto texto = std::find_if(mostrados.begin(), mostrados.end(),
                                    [](const Evento& e) { return e.tipo == Evento::MostraTexto; });
    ASSERT_NE(texto, mostrados.end());
    EXPECT_EQ(texto->titulo, "Visualização Texto");
    EXPECT_EQ(texto->texto, r.join('\n'));
    EXPECT_EQ(d.a.Le(ArquivoTempoErros), ParaWindows1252(r.join("\r\n") + "\r\n"));
    // The failure's stage 22 carries the report's first line.
    EXPECT_TRUE(d.Estagios().contains("fPrincipal Processo - 22 " + r.first()));
}

TEST(Despachante, RelatorioDePlanilhaTrazOrientacao) {
    // The same report is built for three extensions; only .xlsx gets the guidance block.
    for (const QString ext : {".xml", ".txt", ".xlsx"}) {
        Despacho d;
        d.s.Periodo.dsExtensaoFonte = ext;
        // One existing problem line, which the report keeps last, after its header.
        d.s.slErros = QStringList{"problema"};
        MontaRelatorioImportacao(d.s, "/x/BRV_H_01_0000000000183_202201" + ext);
        const QStringList& r = d.s.slErros;
        const int i = r.indexOf("Eventual importação parcial será descartada.");
        ASSERT_GT(i, 0);
        QStringList depois = {"", "Resultados do processo de consistência:", "", "problema"};
        // The guidance block starts with its own empty line, so mid(1) drops the first empty line
        // of depois to avoid doubling it.
        if (ext == ".xlsx")
            depois =
                QStringList{
                    "",
                    "Orientação para tipos XLSX (Excel):",
                    QString(34, '-'),
                    "Atentar para construir as planilhas Excel SEM linhas em branco além da última "
                    "linha com dados válidos.",
                    "Linhas em branco, com indicadores de erros pelo relatório, representam situações "
                    "de linhas adicionadas com alguma célula não nula (\"vazia\") em que há processo "
                    "normal de validação.",
                    "Para facilitar esta tarefa acesse o arquivo-fonte, clique na 1a coluna numerada, "
                    "da primeira linha em branco de cada planilha e pressione CTRL+SHIFT+SETA ABAIXO "
                    "para selecionar tudo a partir daí, tecle <Delete>, e reprocesse.",
                    "Com esse procedimento dispensa-se a verificação de quantas linhas, visualmente "
                    "sem valores, contém algum preenchimento com valor \"vazio\".",
                    QString(230, '=')} +
                depois.mid(1);
        EXPECT_EQ(r.mid(i + 1), depois) << ext.toStdString();
    }
}

TEST(Despachante, SoPrimeiraLinhaLongaEFalha) {
    struct Caso {
        QStringList erros;
        bool falhou;
    };
    // Only the first line's length counts: 10 characters pass, 11 fail, a longer second line is
    // ignored, and an empty list passes.
    const Caso casos[] = {
        {{}, false},
        {{"0123456789"}, false},
        {{"0123456789", "uma linha bem mais longa que dez caracteres"}, false},
        {{"0123456789A"}, true},
    };
    for (const Caso& c : casos) {
        Despacho d;
        d.s.slErros = c.erros;
        EXPECT_EQ(ImportacaoFalhou(d.s), c.falhou) << c.erros.join('|').toStdString();
    }
}

TEST(Despachante, FalhaInesperadaMostraEstagioERede) {
    Despacho d;
    // An invalid amount that here ends in an unexpected failure rather than in a report.
    d.o.falhas = {{"litros-invalido", 1}};
    d.GravaFonte();
    // The stored code and the last parse error feed the network line that the message carries.
    d.s.CONFIG.GravaInteiro(kSecaoParametros, "CodVer", 12007);
    d.s.UltimoErroParse = "sem resposta";
    d.a.ui.respostas = {true};
    EXPECT_EQ(d.Importa(), DesfechoImportacao::FalhaInesperada);

    const QString rede =
        "Detectado erro de conexão com a rede de internet: código 12007 - Parse sem resposta";
    ASSERT_EQ(d.a.ui.Mensagens().size(), 1);
    const QString m = d.a.ui.Mensagens().first();
    EXPECT_TRUE(
        m.startsWith("Ocorreu um erro ao tentar prosseguir!\n\nGentileza contatar o suporte anexando o "
                     "arquivo (" +
                     d.Fonte() +
                     ", objeto desta importação bem como esta janela de mensagem.\n\nEstágio avaliado: "
                     "\nfPrincipal Processo - 21-B " +
                     rede + "\n\n"))
        << m.toStdString();
    // The value that did not convert is named.
    EXPECT_TRUE(m.contains("abc")) << m.toStdString();
    // The network line appears twice: after the stage and again at the very end.
    EXPECT_TRUE(m.endsWith("\n\n" + rede));
    // The failure records its date in OFF_NET.
    EXPECT_EQ(d.s.CONFIG.LeData(kSecaoParametros, "OFF_NET"), QDate(2024, 3, 15));
    const QStringList estagios = d.Estagios();
    EXPECT_TRUE(estagios.contains("fPrincipal Processo - 21-A"));
    // The road stopped at stage 21, before 19-A.
    EXPECT_FALSE(estagios.contains("fPrincipal Processo - 19-A"));
    EXPECT_TRUE(d.s.tela.janelaHabilitada);
    EXPECT_TRUE(d.s.ConsiderarProcedimentoProdutores);
}

// A source file that cannot be read is a refused import: its reason shown, nothing kept, the page of
// the declarants, and no "concluída" anywhere.
TEST(Despachante, FonteIlegivelRecusada) {
    // With an empty motivo, contains is always true, so only the empty file checks its reason
    // text.
    const struct {
        const char* nome;
        QByteArray bytes;
        const char* motivo; // in the message shown
    } casos[] = {
        {"vazio", "", "está vazio"},
        {"XML malformado", "<?xml version=\"1.0\"?><arquivo><cabecalho></arquivo>", ""},
        {"bytes ao acaso", QByteArray("\x8F\x01\xFE\x7F\x00\x13\xC8", 7).repeated(40), ""},
        {"pasta de trabalho com nome .xml",
         QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + "[Content_Types].xml", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Despacho d;
        // The earlier producer must be gone afterwards, because an unreadable source still empties
        // the tables.
        d.ProdutorAnterior();
        d.a.Grava("Arquivos_FonteDados/" + kNomeFonte, c.bytes);
        d.a.ui.respostas = {true};
        EXPECT_EQ(d.Importa(), DesfechoImportacao::Ilegivel);
        ASSERT_EQ(d.a.ui.Mensagens().size(), 1);
        EXPECT_TRUE(d.a.ui.Mensagens().first().contains(QString::fromUtf8(c.motivo)))
            << d.a.ui.Mensagens().first().toStdString();
        EXPECT_EQ(d.Produtores(), 0);
        EXPECT_EQ(d.s.tela.pagina, PaginaPrincipal::Declarantes);
        // No report lines are kept for an unreadable source; stage 18-B marks it.
        EXPECT_TRUE(d.s.slErros.isEmpty());
        EXPECT_TRUE(d.Estagios().contains("fPrincipal Processo - 18-B"));
    }
}

// Memory running out midway through the reading ends the import as an unreadable file does: said so,
// nothing kept, the page of the declarants.
TEST(Despachante, MemoriaEsgotadaRecusada) {
    Despacho d;
    d.ProdutorAnterior();
    d.GravaFonte();
    d.a.ui.respostas = {true};
    // Throws at the first position past zero, that is, once the reading is under way.
    d.a.ui.aoProgresso = [](qint64 posicao) {
        if (posicao > 0) throw std::bad_alloc();
    };
    EXPECT_EQ(d.Importa(), DesfechoImportacao::Ilegivel);
    // Cleared so that the throwing callback cannot fire again after the import.
    d.a.ui.aoProgresso = nullptr;
    ASSERT_EQ(d.a.ui.Mensagens().size(), 1);
    EXPECT_EQ(d.a.ui.Mensagens().first(), "Memória insuficiente para importar o arquivo " + kNomeFonte +
                                              ". A importação foi recusada e nenhum dado dele foi mantido.");
    EXPECT_EQ(d.Produtores(), 0);
    EXPECT_EQ(d.Recebimentos(), 0);
    EXPECT_EQ(d.s.tela.pagina, PaginaPrincipal::Declarantes);
    EXPECT_TRUE(d.s.slErros.isEmpty());
    // Stage 18-C marks the memory failure, apart from 18-B for an unreadable file.
    EXPECT_TRUE(d.Estagios().contains("fPrincipal Processo - 18-C"));
}
