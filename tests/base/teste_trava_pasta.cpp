// One program at a time in a workspace: who holds it is told to whoever is refused, a lock left behind
// never holds the workspace, and one that cannot be made says why.

#include "base/trava_pasta.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace brenvo;

namespace {

using Situacao = ReservaPasta::Situacao;

TEST(TravaPasta, QuemTemAPastaEDitoAQuemERecusado) {
    const struct {
        DonoPasta primeiro, segundo;
        Situacao esperada;
        const char* trecho;
    } casos[] = {
        {DonoPasta::Janela, DonoPasta::Comando, Situacao::EmUsoPelaJanela, "em uso pela janela do Brenvo"},
        {DonoPasta::Comando, DonoPasta::Comando, Situacao::EmUsoPorComando, "em uso por outro comando"},
        {DonoPasta::Comando, DonoPasta::Janela, Situacao::EmUsoPorComando, "em uso por outro comando"},
        {DonoPasta::Janela, DonoPasta::Janela, Situacao::EmUsoPelaJanela, "em uso pela janela do Brenvo"},
    };
    for (const auto& c : casos) {
        QTemporaryDir pasta;
        const ReservaPasta primeira = ReservaPastaTrabalho(pasta.path(), c.primeiro);
        ASSERT_EQ(primeira.situacao, Situacao::Reservada);
        const ReservaPasta segunda = ReservaPastaTrabalho(pasta.path(), c.segundo);
        EXPECT_EQ(segunda.situacao, c.esperada) << c.trecho;
        EXPECT_FALSE(segunda.trava);
        EXPECT_TRUE(
            MensagemPastaRecusadaAoComando(segunda, pasta.path()).contains(QString::fromUtf8(c.trecho)))
            << MensagemPastaRecusadaAoComando(segunda, pasta.path()).toStdString();
    }
}

// Released with its holder; an empty file (a program killed as it made it) holds nothing.
TEST(TravaPasta, TravaDeixadaNaoSeguraAPasta) {
    QTemporaryDir pasta;
    {
        const ReservaPasta r = ReservaPastaTrabalho(pasta.path(), DonoPasta::Janela);
        ASSERT_TRUE(r.trava);
    }
    EXPECT_TRUE(ReservaPastaTrabalho(pasta.path(), DonoPasta::Comando).trava);

    QFile vazio(QDir(pasta.path()).filePath(kArquivoTravaPasta));
    ASSERT_TRUE(vazio.open(QIODevice::WriteOnly | QIODevice::Truncate));
    vazio.close();
    EXPECT_TRUE(ReservaPastaTrabalho(pasta.path(), DonoPasta::Janela).trava);
}

TEST(TravaPasta, TravaQueNaoPodeSerFeitaDizPorque) {
    QTemporaryDir pasta;
    ASSERT_TRUE(QDir(pasta.path()).mkdir(kArquivoTravaPasta));
    const ReservaPasta r = ReservaPastaTrabalho(pasta.path(), DonoPasta::Comando);
    EXPECT_EQ(r.situacao, Situacao::SemTrava);
    EXPECT_EQ(
        MensagemPastaRecusadaAoComando(r, pasta.path()),
        QStringLiteral("Não foi possível reservar a pasta de trabalho %1 para este comando: Is a directory")
            .arg(pasta.path()));
}

} // namespace
