#include "declarants/registro_declarantes.h"

#include "declarants/declarantes.h"
#include "util/codificacao.h"
#include "util/erro.h"
#include "util/formatos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>
#include <utility>

namespace brenvo {

namespace {

// A load that cannot go on: the reason for the user.
class FalhaCarga : public Erro {
public:
    using Erro::Erro;
};

QString MensagemFalhaCarga(const QString& arquivo, const QString& motivo) {
    return QStringLiteral("Não foi possível carregar o cadastro de declarantes (%1): %2.\n\n"
                          "Os declarantes lidos até esse ponto estão disponíveis, mas o cadastro não será "
                          "gravado nesta execução, para que nenhum declarante do arquivo se perca. Corrija "
                          "o arquivo (ou recupere a cópia \"%3\") e reinicie o aplicativo.")
        .arg(QDir::toNativeSeparators(arquivo), motivo,
             QFileInfo(RetornaArquivoBackupDeclarantes(arquivo)).fileName());
}

// The text before the next "|", removed with its "|" from the line. A last value whose "|" was lost (a
// line edited by hand) is the rest of the line; after it, the values are empty.
QString TiraValor(QString& linha) {
    const qsizetype p = linha.indexOf(QLatin1Char('|'));
    if (p < 0) return std::exchange(linha, QString());
    const QString v = linha.left(p);
    linha.remove(0, p + 1);
    return v;
}

// The Brazilian reading of each type. (The throwing Converte* readers are avoided here: their exception
// type shares its name with the identifier checks' one.)
void GuardaValor(Tabela& t, int campo, const QString& valor) {
    if (valor.isEmpty()) {
        t.DefineNulo(campo);
        return;
    }
    bool ok = true;
    const auto recusa = [&](const char* tipo) {
        throw FalhaCarga(QLatin1Char('\'') + valor + QStringLiteral("' não é ") + QString::fromUtf8(tipo));
    };
    switch (t.CampoDef(campo).Tipo()) {
    case TipoCampo::Texto:
        t.DefineTexto(campo, valor);
        break;
    case TipoCampo::Inteiro: {
        const int v = LeInteiro(valor, &ok);
        if (!ok) recusa("um valor inteiro válido");
        t.DefineInteiro(campo, v);
        break;
    }
    case TipoCampo::Decimal: {
        const double v = LeDecimal(valor, &ok);
        if (!ok) recusa("um valor de ponto flutuante válido");
        t.DefineDecimal(campo, v);
        break;
    }
    case TipoCampo::Data: {
        const QDate v = LeData(valor, &ok);
        if (!ok) recusa("uma data válida");
        t.DefineData(campo, v);
        break;
    }
    case TipoCampo::DataHora: {
        const QDateTime v = LeDataHora(valor, &ok);
        if (!ok) recusa("uma data e hora válida");
        t.DefineDataHora(campo, v);
        break;
    }
    }
}

// The required flags are for the register form; a register line with fewer values than columns still
// loads, so that nothing in the file is lost.
class ObrigatoriosSuspensos {
public:
    explicit ObrigatoriosSuspensos(Tabela& t) : t_(t) {
        for (int i = 0; i < t_.QuantidadeCampos(); ++i)
            if (t_.CampoDef(i).obrigatorio) {
                suspensos_.append(i);
                t_.EditaCampo(i).obrigatorio = false;
            }
    }
    ~ObrigatoriosSuspensos() {
        for (int i : suspensos_)
            t_.EditaCampo(i).obrigatorio = true;
    }

private:
    Tabela& t_;
    QList<int> suspensos_;
};

void LeLinhas(Sistema& s, Tabela& t, const QStringList& linhas) {
    QStringList colunas;
    if (!linhas.isEmpty()) {
        colunas = linhas.first().split(QLatin1Char('|'));
        colunas.removeLast(); // the text after the last "|" names no column
    }
    // A register written before a field existed still loads.
    for (int i = 0; i < t.QuantidadeCampos(); ++i) {
        const Campo& c = t.CampoDef(i);
        if (c.visivel && !colunas.contains(c.Nome(), Qt::CaseInsensitive)) colunas.append(c.Nome());
    }
    QList<int> campos;
    for (const QString& nome : colunas)
        campos.append(t.ProcuraCampo(nome));

    for (qsizetype n = 1; n < linhas.size(); ++n) {
        QString linha = linhas[n];
        // A blank line holds no declarant (an editor may leave one at the end).
        if (linha.isEmpty()) continue;
        t.Anexa();
        for (qsizetype c = 0; c < colunas.size(); ++c) {
            const QString valor = TiraValor(linha);
            if (campos[c] < 0) continue;
            try {
                GuardaValor(t, campos[c], valor);
            } catch (const FalhaCarga& e) {
                t.Cancela();
                throw FalhaCarga(
                    QStringLiteral("linha %1, campo %2: %3").arg(n + 1).arg(colunas[c], e.texto()));
            }
        }
        try {
            t.Grava();
        } catch (const ErroTabela& e) {
            t.Cancela();
            throw FalhaCarga(QStringLiteral("linha %1: %2").arg(n + 1).arg(e.Mensagem()));
        }
    }
}

int MaiorId(const Tabela& t) {
    int maior = 0;
    for (int p = 0; p < t.QuantidadeRegistros(); ++p)
        maior = std::max(maior, static_cast<int>(t.ValorEm(p, "ID").toLongLong()));
    return maior;
}

} // namespace

QString RetornaArquivoBackupDeclarantes(const QString& arquivoDeclarantes) {
    // Only the file name: a folder whose name holds ".txt" must not move the backup elsewhere.
    const QFileInfo fi(arquivoDeclarantes);
    QString nome = fi.fileName();
    const qsizetype p = nome.indexOf(QStringLiteral(".txt"), 0, Qt::CaseInsensitive);
    if (p >= 0) nome.replace(p, 4, QStringLiteral(".bkp"));
    const QString pasta = arquivoDeclarantes.left(arquivoDeclarantes.size() - fi.fileName().size());
    return pasta + nome;
}

QStringList RetornaLinhasCadastroDeclarantes(const Tabela& t) {
    QStringList linhas;
    QString cabecalho;
    for (int i = 0; i < t.QuantidadeCampos(); ++i)
        cabecalho += t.CampoDef(i).Nome() + QLatin1Char('|');
    linhas.append(cabecalho);
    const int n = t.QuantidadeRegistros();
    for (int p = 0; p < n; ++p) {
        QString l;
        for (int i = 0; i < t.QuantidadeCampos(); ++i)
            l += t.TextoEm(p, i) + QLatin1Char('|');
        linhas.append(l);
    }
    return linhas;
}

bool RecuperaBackupDeclarante(Sistema& s) {
    Tabela& t = s.dados->cdsDeclarantes;
    const QString arquivo = s.Parametros.ArquivoDeclarante_txt;
    const QString backup = RetornaArquivoBackupDeclarantes(arquivo);
    const QFileInfo fi(arquivo);

    // A missing or emptied register comes back from the backup; the copy is made only once the backup
    // has loaded, so that a failed load changes nothing on disk.
    // Newest first, also when there is nothing to load yet.
    t.DefineIndiceAtivo(QStringLiteral("INDEX1"));
    QString origem = arquivo;
    if (QFileInfo(backup).isFile() && (!fi.exists() || (fi.isFile() && fi.size() == 0))) origem = backup;
    if (!QFileInfo::exists(origem)) return true;

    s.ConsiderarProcedimentoLaticinios = false;
    QString falha;
    try {
        if (QFileInfo(origem).isDir()) throw FalhaCarga(QStringLiteral("há uma pasta com esse nome"));
        QStringList linhas;
        try {
            linhas = LeLinhasArquivo(origem);
        } catch (const std::exception& e) {
            throw FalhaCarga(QString::fromUtf8(e.what()));
        }
        ObrigatoriosSuspensos suspensos(t);
        LeLinhas(s, t, linhas);
    } catch (const FalhaCarga& e) {
        falha = e.texto();
    }

    s.MaiorIdDeclarantes = MaiorId(t);
    t.Primeiro();
    s.ConsiderarProcedimentoLaticinios = true;
    s.Declarante.Selecionado = false;

    if (!falha.isEmpty()) {
        s.CadastroDeclarantesBloqueado = true;
        s.ui.Mensagem(MensagemFalhaCarga(origem, falha));
        return false;
    }
    // What was read is what the file holds: only a change writes it again.
    t.ZeraContadorAlteracoes();
    if (origem == backup && !s.somenteLeitura) {
        try {
            QFile f(backup);
            if (!f.open(QIODevice::ReadOnly))
                throw Erro(
                    QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(backup, f.errorString()));
            GravaBytesArquivo(arquivo, f.readAll());
        } catch (const std::exception& e) {
            // The table holds the backup's declarants; the close writes the register again.
            t.IncrementaContadorAlteracoes();
            s.ui.Mensagem(QString::fromUtf8(e.what()));
        }
    }
    return true;
}

void GravaArquivoDeclarantes(Sistema& s) {
    if (s.CadastroDeclarantesBloqueado || s.EmbaralhamentoExecutado) return;
    GravaLinhasArquivo(s.Parametros.ArquivoDeclarante_txt,
                       RetornaLinhasCadastroDeclarantes(s.dados->cdsDeclarantes));
}

void GravaDadosDeclarante(Sistema& s) {
    Tabela& t = s.dados->cdsDeclarantes;
    if (t.ContadorAlteracoes() <= 0 || s.CadastroDeclarantesBloqueado) return;
    if (!t.Aberta()) t.Abre();
    // Only posted values go to the file: a pending edit is posted (its rules run) or dropped.
    if (t.EmEdicao()) {
        try {
            t.VerificaModoNavegacao();
        } catch (const std::exception&) {
            if (t.EmEdicao()) t.Cancela();
        }
    }
    const Marcador atual = t.MarcaLinhaAtual();
    if (s.tela.TemLinhaDeclaranteSelecionada() && !t.Vazia())
        s.tela.linhasDeclarantes[s.tela.indiceDeclarante] = RetornaItemApuracaoDeclarantes(t);

    const QStringList linhas = RetornaLinhasCadastroDeclarantes(t);
    if (!s.EmbaralhamentoExecutado) {
        const QString arquivo = s.Parametros.ArquivoDeclarante_txt;
        GravaLinhasArquivo(arquivo, linhas);
        const QString backup = RetornaArquivoBackupDeclarantes(arquivo);
        const QFileInfo fb(backup);
        // The register is saved: a backup that cannot follow is told, not taken for a failed save.
        if (!fb.isFile() || fb.size() < QFileInfo(arquivo).size()) {
            try {
                GravaLinhasArquivo(backup, linhas);
            } catch (const std::exception& e) {
                s.ui.Mensagem(QStringLiteral("O cadastro de declarantes foi gravado, mas a sua cópia de "
                                             "segurança não: %1")
                                  .arg(QString::fromUtf8(e.what())),
                              QString(), Icone::Aviso);
            }
        }
    }
    t.ZeraContadorAlteracoes();
    if (!atual.Vazio()) t.VaiParaMarcador(atual);
}

bool GravaDeclarantesNoFechamento(Sistema& s) {
    try {
        GravaDadosDeclarante(s);
        return true;
    } catch (const std::exception& e) {
        s.ui.Mensagem(QString::fromUtf8(e.what()));
        return false;
    }
}

bool GravaDeclarantesAntesDoEncerramento(Sistema& s) {
    Tabela& t = s.dados->cdsDeclarantes;
    if (t.EmEdicao()) t.Cancela();
    return GravaDeclarantesNoFechamento(s);
}

} // namespace brenvo
