// "Declarantes.txt" and its backup: loading, saving, the backup that only grows, and the failures that
// must lose nothing.

#include "ambiente_teste.h"
#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

namespace {

const QByteArray kCabecalho = "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n";
const QByteArray kLinha1 =
    "1|LATICÍNIO SERRA|11222333000181|0623079040081|leite@serra.com.br|1052000|01|01 - Brenvo|\r\n";
const QByteArray kLinha7 =
    "7|QUEIJARIA VALE|44333222000150|0623079040162|queijo@vale.com|0000000|01|01 - Brenvo|\r\n";

QByteArray Cp1252(const QByteArray& utf8) {
    return QString::fromUtf8(utf8).toLatin1();
}

// Each row of the declarant table in its current order, as "field=value" joined by ";".
QStringList Linhas(const Tabela& t) {
    QStringList r;
    for (int p = 0; p < t.QuantidadeRegistros(); ++p) {
        QStringList campos;
        for (int i = 0; i < t.QuantidadeCampos(); ++i)
            campos << t.CampoDef(i).Nome() + "=" + t.TextoEm(p, i);
        r << campos.join(';');
    }
    return r;
}

} // namespace

TEST(RegistroDeclarantes, IdaEVolta) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", Cp1252(kCabecalho + kLinha1 + kLinha7));
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    s.Declarante.Selecionado = true;

    ASSERT_TRUE(RecuperaBackupDeclarante(s));
    // Newest first; what was read is what the file holds, so a close without changes writes nothing.
    EXPECT_EQ(
        Linhas(t),
        QStringList({"ID=7;NM_DECLARANTE=QUEIJARIA VALE;CD_CNPJ=44333222000150;CD_IE=0623079040162;"
                     "DS_EMAIL=queijo@vale.com;CD_CNAE=0000000;CD_SEGMENTO=01;DS_SEGMENTO=01 - Brenvo",
                     "ID=1;NM_DECLARANTE=LATICÍNIO SERRA;CD_CNPJ=11222333000181;CD_IE=0623079040081;"
                     "DS_EMAIL=leite@serra.com.br;CD_CNAE=1052000;CD_SEGMENTO=01;DS_SEGMENTO=01 - Brenvo"}));
    EXPECT_EQ(s.MaiorIdDeclarantes, 7);
    EXPECT_EQ(t.ContadorAlteracoes(), 0);
    EXPECT_EQ(t.Inteiro("ID"), 7);
    EXPECT_FALSE(s.Declarante.Selecionado);
    EXPECT_TRUE(s.ConsiderarProcedimentoLaticinios);

    GravaDadosDeclarante(s);
    EXPECT_FALSE(QFile::exists(a.Caminho("Declarantes.bkp")));
    // Saved as loaded: the same bytes, and a backup beside it; the counter goes back to 0.
    a.Grava("Declarantes.txt", QByteArray());
    t.IncrementaContadorAlteracoes();
    GravaDadosDeclarante(s);
    EXPECT_EQ(a.Le("Declarantes.txt"), Cp1252(kCabecalho + kLinha7 + kLinha1));
    EXPECT_EQ(a.Le("Declarantes.bkp"), a.Le("Declarantes.txt"));
    EXPECT_EQ(t.ContadorAlteracoes(), 0);
    EXPECT_EQ(t.Inteiro("ID"), 7);

    // Nothing changed: nothing written.
    a.Grava("Declarantes.txt", "mexido");
    GravaDadosDeclarante(s);
    EXPECT_EQ(a.Le("Declarantes.txt"), "mexido");
}

TEST(RegistroDeclarantes, CabecalhoIncompletoELinhasCurtas) {
    AmbienteTeste a;
    // No DS_EMAIL (visible: read after the listed columns), no DS_SEGMENTO (hidden: stays empty), a column
    // that is no field (skipped with its value), a line with fewer values, a blank line.
    a.Grava("Declarantes.txt", "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|CD_CNAE|OBS|CD_SEGMENTO|\r\n"
                               "3|A|11222333000181|0623079040081|1052000|nota|01|a@b.com|resto\r\n"
                               "\r\n"
                               "4|B|44333222000150|\r\n");
    Sistema& s = a.s();
    ASSERT_TRUE(RecuperaBackupDeclarante(s));
    EXPECT_EQ(
        Linhas(s.dados->cdsDeclarantes),
        QStringList({"ID=4;NM_DECLARANTE=B;CD_CNPJ=44333222000150;CD_IE=;DS_EMAIL=;CD_CNAE=;CD_SEGMENTO=;"
                     "DS_SEGMENTO=",
                     "ID=3;NM_DECLARANTE=A;CD_CNPJ=11222333000181;CD_IE=0623079040081;DS_EMAIL=a@b.com;"
                     "CD_CNAE=1052000;CD_SEGMENTO=01;DS_SEGMENTO="}));
    EXPECT_EQ(s.MaiorIdDeclarantes, 4);
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
}

TEST(RegistroDeclarantes, CopiaDeSegurancaSoCresce) {
    AmbienteTeste a;
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    a.Grava("Declarantes.txt", Cp1252(kCabecalho + kLinha1 + kLinha7));
    ASSERT_TRUE(RecuperaBackupDeclarante(s));
    t.IncrementaContadorAlteracoes();
    GravaDadosDeclarante(s);
    const QByteArray completo = a.Le("Declarantes.txt");

    // A delete rewrites the register at once, never the backup.
    PreparaListaDeclarantes(s);
    ClicaLinhaDeclarante(s, 0);
    a.ui.respostas = {true};
    t.Exclui();
    EXPECT_EQ(a.Le("Declarantes.txt"), Cp1252(kCabecalho + kLinha1));
    EXPECT_EQ(a.Le("Declarantes.bkp"), completo);
    // The shorter register does not overwrite the larger backup at the close either.
    t.IncrementaContadorAlteracoes();
    GravaDadosDeclarante(s);
    EXPECT_EQ(a.Le("Declarantes.bkp"), completo);

    // Emptied by hand, the register comes back from the backup, deleted declarant included.
    a.Grava("Declarantes.txt", QByteArray());
    AmbienteTeste b;
    QFile::copy(a.Caminho("Declarantes.bkp"), b.Caminho("Declarantes.bkp"));
    b.Grava("Declarantes.txt", QByteArray());
    ASSERT_TRUE(RecuperaBackupDeclarante(b.s()));
    EXPECT_EQ(b.s().dados->cdsDeclarantes.QuantidadeRegistros(), 2);
    EXPECT_EQ(b.Le("Declarantes.txt"), completo);

    // Missing altogether, the same.
    AmbienteTeste c;
    QFile::copy(a.Caminho("Declarantes.bkp"), c.Caminho("Declarantes.bkp"));
    ASSERT_TRUE(RecuperaBackupDeclarante(c.s()));
    EXPECT_EQ(c.s().dados->cdsDeclarantes.QuantidadeRegistros(), 2);
    EXPECT_EQ(c.Le("Declarantes.txt"), completo);
}

TEST(RegistroDeclarantes, CargaFalhaSemPerderNada) {
    AmbienteTeste a;
    const QByteArray conteudo =
        kCabecalho + "1|A|1|2|||||\r\n2|B|3|4|||||\r\nX9|C|5|6|||||\r\n4|D|7|8|||||\r\n";
    a.Grava("Declarantes.txt", conteudo);
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;

    EXPECT_FALSE(RecuperaBackupDeclarante(s));
    // Told once, naming the line and the field; the rows read so far stay.
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].startsWith("Não foi possível carregar o cadastro de declarantes ("))
        << a.ui.Mensagens()[0].toStdString();
    EXPECT_TRUE(a.ui.Mensagens()[0].contains("linha 4, campo ID: 'X9' não é um valor inteiro válido"));
    EXPECT_EQ(t.QuantidadeRegistros(), 2);
    EXPECT_EQ(t.Estado(), EstadoTabela::Navegacao);
    EXPECT_EQ(s.MaiorIdDeclarantes, 2);
    EXPECT_TRUE(s.ConsiderarProcedimentoLaticinios);

    // Nothing in this run writes the register: not the close, not a delete.
    GravaDadosDeclarante(s);
    PreparaListaDeclarantes(s);
    ClicaLinhaDeclarante(s, 0);
    a.ui.respostas = {true};
    t.Exclui();
    EXPECT_TRUE(GravaDeclarantesNoFechamento(s));
    EXPECT_EQ(a.Le("Declarantes.txt"), conteudo);
    EXPECT_FALSE(QFile::exists(a.Caminho("Declarantes.bkp")));
    EXPECT_EQ(a.ui.Mensagens().size(), 2); // the load's, and the delete's own
}

TEST(RegistroDeclarantes, RegistroIlegivelOuGravacaoImpossivel) {
    // A folder where the register should be: a clear message, no write in this run.
    AmbienteTeste a;
    QDir().mkpath(a.Caminho("Declarantes.txt"));
    EXPECT_FALSE(RecuperaBackupDeclarante(a.s()));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_TRUE(a.ui.Mensagens()[0].contains("há uma pasta com esse nome"));

    // A register that cannot be written: the close says why, the counter stays for another try.
    AmbienteTeste b;
    Sistema& s = b.s();
    Tabela& t = s.dados->cdsDeclarantes;
    s.ConsiderarProcedimentoLaticinios = false;
    t.Anexa();
    t.DefineTexto("NM_DECLARANTE", "A");
    t.DefineTexto("CD_CNPJ", "1");
    t.DefineTexto("CD_IE", "2");
    t.Grava();
    QDir().mkpath(b.Caminho("Declarantes.txt"));
    EXPECT_FALSE(GravaDeclarantesNoFechamento(s));
    EXPECT_EQ(b.ui.Mensagens().size(), 1);
    EXPECT_GT(t.ContadorAlteracoes(), 0);
    QDir(b.Caminho("Declarantes.txt")).removeRecursively();
    EXPECT_TRUE(GravaDeclarantesNoFechamento(s));
    EXPECT_EQ(t.ContadorAlteracoes(), 0);
    EXPECT_EQ(b.Le("Declarantes.txt"), kCabecalho + "1|A|1|2|||||\r\n");
}

TEST(RegistroDeclarantes, EmbaralhamentoEEncerramentoNoturno) {
    AmbienteTeste a;
    a.Grava("Declarantes.txt", Cp1252(kCabecalho + kLinha1));
    Sistema& s = a.s();
    Tabela& t = s.dados->cdsDeclarantes;
    ASSERT_TRUE(RecuperaBackupDeclarante(s));

    // Scrambled personal data never reach the disk.
    s.EmbaralhamentoExecutado = true;
    t.Edita();
    t.DefineTexto("NM_DECLARANTE", "XPTO");
    t.Grava();
    GravaDadosDeclarante(s);
    EXPECT_EQ(a.Le("Declarantes.txt"), Cp1252(kCabecalho + kLinha1));
    EXPECT_FALSE(QFile::exists(a.Caminho("Declarantes.bkp")));

    // Before the nightly termination: posted changes saved, a pending edit dropped without a question.
    s.EmbaralhamentoExecutado = false;
    t.IncrementaContadorAlteracoes();
    t.Edita();
    t.DefineTexto("NM_DECLARANTE", "PENDENTE");
    EXPECT_TRUE(GravaDeclarantesAntesDoEncerramento(s));
    EXPECT_TRUE(a.Le("Declarantes.txt").contains("|XPTO|"));
    EXPECT_TRUE(a.ui.Mensagens().isEmpty());
    EXPECT_TRUE(a.ui.Perguntas().isEmpty());
}

TEST(RegistroDeclarantes, NomeDaCopiaDeSeguranca) {
    EXPECT_EQ(RetornaArquivoBackupDeclarantes("/opt/qor/Declarantes.txt"), "/opt/qor/Declarantes.bkp");
    EXPECT_EQ(RetornaArquivoBackupDeclarantes("/opt/a.txt/Declarantes.TXT"), "/opt/a.txt/Declarantes.bkp");
}
