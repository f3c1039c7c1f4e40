// importar: one month's source file into the working tables, as the import button does it, with the
// source-file dialog replaced by the file named on the line.

#include "importacao_cli.h"

#include "app/inicializacao.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "import/despachante.h"
#include "import/nome_arquivo_fonte.h"
#include "import/selecao_arquivo_fonte.h"
#include "util/digestos.h"
#include "util/formatos.h"
#include "util/gravacao.h"
#include "util/texto.h"
#include "validation/lista_erros.h"
#include "validation/relatorio_erros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <optional>

#include <unistd.h>

namespace brenvo::cli {

namespace {

const QString kSintaxe = QStringLiteral("importar ARQUIVO [--ie IE] [--json] [--sim]");

// Selects the declarant list line of the IE given, or of the only declarant when none is given. False
// (the reason printed) when there is no line to choose; an empty register passes, for the import's own
// check says so.
bool SelecionaLinhaDeclarante(Sistema& s, const QString& ie) {
    const QStringList& linhas = s.tela.linhasDeclarantes;
    int linha = -1;
    if (!ie.isEmpty()) {
        linha = ProcuraLinhaDeclarantePorIe(linhas, ie);
        if (linha < 0) {
            ImprimeErro(QStringLiteral("Declarante de IE %1 não encontrado no cadastro.").arg(ie));
            return false;
        }
    } else if (linhas.size() == 1) {
        linha = 0;
    } else if (linhas.size() > 1) {
        ImprimeErro(QStringLiteral("Há %1 declarantes no cadastro: informe a IE do declarante com --ie.")
                        .arg(linhas.size()));
        return false;
    }
    if (linha >= 0) ClicaLinhaDeclarante(s, linha);
    return true;
}

bool MesmoConteudo(const QString& a, const QString& b) {
    if (QFileInfo(a).size() != QFileInfo(b).size()) return false;
    try {
        return GeraMD5Arquivo(a) == GeraMD5Arquivo(b);
    } catch (const ErroDigesto&) {
        return false;
    }
}

// The file's place in the source folder, copied there when it is elsewhere. Empty when it could not be
// brought (the reason printed, or the replacement declined). Only a file whose name the dialog would
// take is copied: a refused name leaves the folder as it was.
QString TrazParaFonteDados(Sistema& s, const QString& arquivo) {
    const QFileInfo origem(arquivo);
    if (!origem.isFile()) {
        // Each thing that is not a file is called what it is.
        const QString nativo = QDir::toNativeSeparators(arquivo);
        if (!origem.exists())
            ImprimeErro(QStringLiteral("Arquivo não encontrado: %1").arg(nativo));
        else if (origem.isDir())
            ImprimeErro(QStringLiteral("%1 é uma pasta, não um arquivo-fonte.").arg(nativo));
        else
            ImprimeErro(
                QStringLiteral("%1 não é um arquivo comum (é um dispositivo, um pipe ou um soquete) e "
                               "não pode ser importado.")
                    .arg(nativo));
        return QString();
    }
    const QString destino = QDir(s.DirFonteDados).filePath(origem.fileName());
    const QFileInfo alvo(destino);
    if (alvo.exists() && alvo.canonicalFilePath() == origem.canonicalFilePath()) return destino;
    const ResultadoSelecaoArquivoFonte nome = SelecionaArquivoFonte(s, arquivo);
    if (!nome.ok) {
        s.ui.Mensagem(nome.mensagem);
        return QString();
    }
    if (alvo.exists()) {
        if (MesmoConteudo(arquivo, destino)) return destino;
        if (!s.ui.Pergunta(QStringLiteral("Importações"),
                           QStringLiteral("Já existe na pasta Arquivos_FonteDados um arquivo %1 com outro "
                                          "conteúdo.\n\nDeseja substituí-lo pelo arquivo informado?")
                               .arg(origem.fileName())))
            return QString();
    }
    // Copied beside its place and put there whole.
    try {
        CopiaArquivo(arquivo, destino);
    } catch (const ErroGravacao& e) {
        ImprimeErro(QStringLiteral("Não foi possível copiar %1 para a pasta %2.")
                        .arg(QDir::toNativeSeparators(arquivo), QDir::toNativeSeparators(s.DirFonteDados)));
        ImprimeErro(e.motivo());
        return QString();
    }
    return destino;
}

// The dialog's confirmation for a file named on the line: its checks, the period and names, and the
// settings its closing stores, so that the desktop dialog opens on the same format, year and month.
bool ConfirmaArquivo(Sistema& s, const QString& caminho, EstadoSelecaoArquivoFonte& e) {
    const ResultadoSelecaoArquivoFonte r = SelecionaArquivoFonte(s, caminho);
    if (!r.ok) {
        s.ui.Mensagem(r.mensagem);
        return false;
    }
    e.ArquivoDeOrigemDosDadosSelecionado = r.ArquivoDeOrigemDosDadosSelecionado;
    e.TipoArquivoDeOrigemDosDadosSelecionado = r.TipoArquivoDeOrigemDosDadosSelecionado;
    e.IeDeclarante = s.dados->cdsDeclarantes.Texto("CD_IE");
    GravaParametrosSelecaoDoMes(s, r.TipoArquivoDeOrigemDosDadosSelecionado, r.periodo.ano, r.periodo.mes);
    return true;
}

// While it lives, whatever is written to standard output goes to standard error: with --json the
// output holds the report alone, for another program to read.
class SaidaParaErro {
public:
    SaidaParaErro() {
        std::fflush(stdout);
        guardada_ = ::dup(STDOUT_FILENO);
        if (guardada_ >= 0) ::dup2(STDERR_FILENO, STDOUT_FILENO);
    }
    ~SaidaParaErro() {
        std::fflush(stdout);
        if (guardada_ < 0) return;
        ::dup2(guardada_, STDOUT_FILENO);
        ::close(guardada_);
    }
    SaidaParaErro(const SaidaParaErro&) = delete;
    SaidaParaErro& operator=(const SaidaParaErro&) = delete;

private:
    int guardada_ = -1;
};

int Importar(ContextoCli& ctx) {
    if (ctx.argumentos.isEmpty()) return ErroDeUso(QStringLiteral("Informe o arquivo-fonte."), kSintaxe);
    if (ctx.argumentos.size() > 1) return ErroDeUso(ArgumentosAMais(ctx.argumentos.mid(1)), kSintaxe);
    const bool json = ctx.parser->isSet(QStringLiteral("json"));
    int saida = kSaidaNaoExecutou;
    QByteArray relatorio;
    {
        std::optional<SaidaParaErro> desvio;
        if (json) desvio.emplace();
        Sistema* s = AbreComoJanelaPrincipal(ctx);
        if (!s) return kSaidaNaoExecutou;
        // A report left by an earlier import must not pass for this one's.
        const QString caminhoJson = s->DirCorrente + ArquivoTempoErrosJson;
        if (json) QFile::remove(caminhoJson);
        saida = ImportaMes(*s, ctx.argumentos[0], ctx.parser->value(QStringLiteral("ie")));
        // The segment filled in by the import is saved as closing the window saves it.
        GravaDeclarantesNoFechamento(*s);
        if (json) {
            QFile f(caminhoJson);
            if (saida == kSaidaOk)
                relatorio = RelatorioErrosJson(ctx.argumentos[0], {});
            else if (f.open(QIODevice::ReadOnly))
                relatorio = f.readAll();
        }
    }
    if (!relatorio.isEmpty()) {
        std::fwrite(relatorio.constData(), 1, static_cast<std::size_t>(relatorio.size()), stdout);
        std::fflush(stdout);
    }
    return saida;
}

} // namespace

int ImportaMes(Sistema& s, const QString& arquivo, const QString& ie) {
    if (!SelecionaLinhaDeclarante(s, ie)) return kSaidaNaoExecutou;
    const QString fonte = TrazParaFonteDados(s, arquivo);
    if (fonte.isEmpty()) return kSaidaNaoExecutou;

    const DesfechoImportacao d =
        ImportaArquivoFonte(s, [&](EstadoSelecaoArquivoFonte& e) { return ConfirmaArquivo(s, fonte, e); });
    const ModuloDados& t = *s.dados;
    const QString milhar = QStringLiteral("#,##0");
    switch (d) {
    case DesfechoImportacao::Importada:
        Imprime(QStringLiteral("Importação concluída: ") + QFileInfo(fonte).fileName());
        Imprime(QStringLiteral("Registros de produtores: ") +
                FormataNumero(t.cdsProdutores.QuantidadeRegistros(), milhar));
        Imprime(QStringLiteral("Registros de movimentações de entrega: ") +
                FormataNumero(t.cdsDados.QuantidadeRegistros(), milhar));
        Imprime(QStringLiteral("Registros de Notas Fiscais Globais: ") +
                FormataNumero(t.cdsNotasFiscais.QuantidadeRegistros(), milhar));
        // The text reader's structure lines (a missing or repeated header) do not stop the import,
        // but the dairy's job should see them.
        for (const QString& linha : s.slErros)
            if (!linha.isEmpty()) Imprime(linha);
        Imprime(QString());
        return kSaidaOk;
    case DesfechoImportacao::Recusada:
        ImprimeErro(QStringLiteral("Relatório gravado em %1")
                        .arg(QDir::toNativeSeparators(s.DirCorrente + ArquivoTempoErros)));
        return kSaidaDadosRecusados;
    case DesfechoImportacao::FalhaInesperada:
        return kSaidaDadosRecusados;
    case DesfechoImportacao::Ilegivel:
        ImprimeErro(QStringLiteral("Importação recusada: o arquivo %1 não pôde ser lido.")
                        .arg(QFileInfo(fonte).fileName()));
        return kSaidaDadosRecusados;
    case DesfechoImportacao::Incompleta:
        ImprimeErro(QStringLiteral("Importação não concluída: o arquivo %1 não foi lido até o fim.")
                        .arg(QFileInfo(fonte).fileName()));
        return kSaidaDadosRecusados;
    case DesfechoImportacao::FalhaGravacao: // the reason was shown: not the data's fault
    case DesfechoImportacao::NaoIniciada:
    case DesfechoImportacao::Cancelada:
    case DesfechoImportacao::ArquivoAusente:
    case DesfechoImportacao::Declinada:
        break;
    }
    return kSaidaNaoExecutou;
}

QList<Comando> ComandosImportacao() {
    return {
        {QStringLiteral("importar"),
         QStringLiteral("ARQUIVO [--ie IE] [--json]"),
         QStringLiteral("importa o mês de um arquivo-fonte (BRV_... .xml, .txt ou .xlsx) para o declarante "
                        "da IE (ou o único cadastrado); --sim responde Sim à pergunta \"Importações\""),
         {QCommandLineOption(QStringLiteral("ie"), QStringLiteral("inscrição estadual"), QStringLiteral("I")),
          QCommandLineOption(QStringLiteral("json"),
                             QStringLiteral("imprime só o relatório de problemas em JSON na saída padrão "
                                            "(os demais textos vão para a saída de erro)"))},
         Importar},
    };
}

} // namespace brenvo::cli
