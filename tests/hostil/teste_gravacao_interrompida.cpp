// Every file a command replaces is either the earlier one or the new one whatever step of its write
// fails: brenvo-cli runs with BRENVO_FALHA_GRAVACAO=<n>, which fails the n-th step of each file it writes.

#include "executa_cli.h"
#include "util/gravacao.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace brenvo;
using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

using Arvore = std::map<QString, QByteArray>;

const QString kMidia = "BRV_H_01_0000000000183_202201";

// Every file under pasta but the command's lock.
Arvore Le(const QString& pasta) {
    Arvore a;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        if (caminho.endsWith(".brenvo.trava")) continue;
        QFile f(caminho);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
        a[QDir(pasta).relativeFilePath(caminho)] = f.readAll();
    }
    return a;
}

void Restaura(const QString& pasta, const Arvore& a) {
    QDir(pasta).removeRecursively();
    for (const auto& [nome, bytes] : a) {
        const QString caminho = QDir(pasta).filePath(nome);
        QDir().mkpath(QFileInfo(caminho).absolutePath());
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
}

Resultado Executa(const QStringList& args, int falha) {
    return ExecutaCli(args, [falha](QProcess& p) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("BRENVO_AGORA", "10/02/2022 09:30:00");
        if (falha > 0) env.insert("BRENVO_FALHA_GRAVACAO", QString::number(falha));
        p.setProcessEnvironment(env);
    });
}

} // namespace

TEST(GravacaoInterrompida, CadaArquivoFicaAntigoOuNovoEmQualquerPassoQueFalhe) {
    QTemporaryDir raiz;
    const QString pasta = raiz.filePath("ws");
    const QString saidas = raiz.filePath("saidas");
    QDir().mkpath(saidas);
    ASSERT_EQ(Executa({"demo", "--pasta", pasta}, 0).saida, 0);
    const QString zib = pasta + "/Arquivos_ZIB/" + kMidia + ".zib";
    // A refused month: the report TempoErros.txt, the source copy in Arquivos_FonteDados.
    const QString recusado = raiz.filePath(kMidia + ".txt");
    {
        QFile f(recusado);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("999|linha sem declaracao\r\n");
    }

    const struct {
        const char* tipo;
        QStringList args;
    } casos[] = {
        {"registro, CONFIG.ini, cópia de carga, mídia XML e .zib", {"demo", "--pasta", pasta}},
        {"relatório de erros e cópia do arquivo-fonte", {"importar", recusado, "--pasta", pasta, "--sim"}},
        {"planilha exportada", {"exportar", zib, "--xlsx", saidas + "/midia.xlsx", "--pasta", pasta}},
        {"textos exportados", {"exportar", zib, "--csv", saidas, "--pasta", pasta}},
        {"mídia expandida", {"descomprimir", zib, saidas + "/midia.xml"}},
    };
    // The earlier versions differ from what the commands write.
    for (const char* nome : {"midia.xlsx", "midia.xml", "Produtores.csv", "NotasFiscais.csv"}) {
        QFile f(saidas + "/" + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("versão anterior\r\n");
    }
    const Arvore antesPasta = Le(pasta), antesSaidas = Le(saidas);

    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        Restaura(pasta, antesPasta);
        Restaura(saidas, antesSaidas);
        ASSERT_NE(Executa(c.args, 0).saida, 3);
        const Arvore novaPasta = Le(pasta), novaSaidas = Le(saidas);
        // Creation, the first writes, and steps deep into the longer files (sync, close and rename of
        // the short ones fall among these).
        for (const int passo : {1, 2, 3, 4, 5, 6, 8, 12, 40}) {
            SCOPED_TRACE(passo);
            Restaura(pasta, antesPasta);
            Restaura(saidas, antesSaidas);
            const Resultado r = Executa(c.args, passo);
            EXPECT_GE(r.saida, 0);
            EXPECT_LE(r.saida, 2) << r.saidaErro.toStdString();
            for (const auto& [dir, antes, nova] : {std::tuple(pasta, &antesPasta, &novaPasta),
                                                   std::tuple(saidas, &antesSaidas, &novaSaidas)}) {
                const Arvore depois = Le(dir);
                for (const auto& [nome, bytes] : depois) {
                    EXPECT_FALSE(NomeTemporarioDeGravacao(nome)) << nome.toStdString();
                    const auto a = antes->find(nome), n = nova->find(nome);
                    const bool antigo = a != antes->end() && a->second == bytes;
                    // A workbook records the moment it was made: a whole zip is the new one.
                    const bool pastaInteira = nome.endsWith(".xlsx") && bytes.startsWith("PK\x03\x04") &&
                                              bytes.right(22).startsWith("PK\x05\x06");
                    const bool novo = n != nova->end() && (n->second == bytes || pastaInteira);
                    // The stage log gains a line in any run.
                    if (!nome.startsWith("Est")) EXPECT_TRUE(antigo || novo) << nome.toStdString();
                }
            }
        }
    }
}
