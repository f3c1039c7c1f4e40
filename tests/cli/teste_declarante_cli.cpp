// brenvo-cli declarante, run as a dairy's batch job runs it, on a temporary workspace.

#include "disco_pequeno.h"
#include "executa_cli.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using brenvo::teste::ExecutaCli;
using brenvo::teste::Resultado;

// Each test gets a fresh workspace. Executa adds --pasta to every command, and Registro reads
// Declarantes.txt, returning empty when the file is missing.
struct DeclaranteCli : ::testing::Test {
    QTemporaryDir pasta;

    Resultado Executa(QStringList args) { return ExecutaCli(args << "--pasta" << pasta.path()); }
    QByteArray Registro() {
        QFile f(pasta.filePath("Declarantes.txt"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// The columns are 15, 9 and 15 characters wide, then the name. Linha pads each field to these
// widths and the name to 70, and trimmed() drops the padding at the end of the line.
const QString kCabecalho = QStringLiteral("IE             ID       Segmento       Nome declarante ");

QString Linha(const QString& ie, int id, const QString& nome) {
    return ie.leftJustified(15) + QString::number(id).leftJustified(9) +
           QStringLiteral("01").leftJustified(15) + nome.leftJustified(70);
}

} // namespace

TEST_F(DeclaranteCli, IncluirListarEditarExcluir) {
    // The name is stored in upper case. The register is Latin-1 with CRLF line ends and a "|"
    // after every field. The CNAE defaults to 0000000, and segment 01 is stored with its
    // description.
    Resultado r = Executa({"declarante", "incluir", "--nome", "Laticínio Serra", "--cnpj", "11222333000181",
                           "--ie", "0623079040081", "--email", "leite@serra.com.br", "--segmento", "01"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    const QString serra = Linha("0623079040081", 1, "LATICÍNIO SERRA");
    EXPECT_EQ(r.saidaPadrao, kCabecalho + "\n" + serra.trimmed());
    EXPECT_EQ(Registro(),
              QString("ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n"
                      "1|LATICÍNIO SERRA|11222333000181|0623079040081|leite@serra.com.br|0000000|01|"
                      "01 - Brenvo|\r\n")
                  .toLatin1());

    // The same IE again: refused with the form's message, exit 2, the register untouched.
    const QByteArray antes = Registro();
    // A second declarant with the same CNPJ and IE is refused. The message goes to standard
    // output, the exit status is 2, and the register stays byte for byte the same.
    r = Executa({"declarante", "incluir", "--nome", "Outro", "--cnpj", "11222333000181", "--ie",
                 "0623079040081", "--email", "x@y.com"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_EQ(r.saidaPadrao, "Favor informar ou corrigir os valores abaixo: \n\n"
                             "Combinação CNPJ(11222333000181) IE(0623079040081 já cadastrados!");
    EXPECT_EQ(Registro(), antes);

    // An edit by ID changes only the fields given.
    r = Executa({"declarante", "editar", "1", "--email", "novo@serra.com.br", "--cnae", "1052000"});
    ASSERT_EQ(r.saida, 0) << r.saidaPadrao.toStdString();
    EXPECT_TRUE(Registro().contains("|novo@serra.com.br|1052000|"));
    r = Executa({"declarante", "editar", "1", "--email", "errado"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_EQ(r.saidaPadrao,
              "Favor informar ou corrigir os valores abaixo: \n\nFormato de email inválido (errado)");

    r = Executa({"declarante", "listar"});
    EXPECT_EQ(r.saida, 0);
    EXPECT_EQ(r.saidaPadrao, kCabecalho + "\n" + serra.trimmed());

    // A delete asks; without --sim the answer is No.
    r = Executa({"declarante", "excluir", "1"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_EQ(r.saidaPadrao, "[Exclusão]\nConfirma exclusão do registro deste declarante?\n> Não");
    r = Executa({"declarante", "excluir", "1", "--sim"});
    EXPECT_EQ(r.saida, 0);
    EXPECT_TRUE(
        r.saidaPadrao.endsWith("ID 1_0623079040081_01_LATICÍNIO SERRA (01 - Brenvo) excluído com sucesso!\n\n"
                               "Clique OK e retorne à aba <Lista de declarantes>"))
        << r.saidaPadrao.toStdString();
    // After the delete only the header line remains, and listar prints just the trimmed header.
    EXPECT_EQ(Registro(), "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|DS_EMAIL|CD_CNAE|CD_SEGMENTO|DS_SEGMENTO|\r\n");
    EXPECT_EQ(Executa({"declarante", "listar"}).saidaPadrao, kCabecalho.trimmed());
}

TEST_F(DeclaranteCli, UsoERegistroDanificado) {
    // Each usage error gives exit status 2 and goes to standard error. startsWith allows more text
    // after the message.
    const struct {
        QStringList args;
        QString erro;
    } casos[] = {
        {{"declarante"}, "Informe a operação: incluir, listar, editar ou excluir."},
        {{"declarante", "apagar"}, "Operação desconhecida: apagar"},
        {{"declarante", "editar", "1"}, "Informe ao menos um valor a alterar"},
        {{"declarante", "excluir"}, "Informe o ID do declarante."},
        {{"declarante", "excluir", "9"}, "Declarante de ID 9 não encontrado no cadastro."},
        {{"declarante", "incluir", "--nome", "X", "--segmento", "07"}, "Segmento desconhecido: 07"},
    };
    for (const auto& c : casos) {
        const Resultado r = Executa(c.args);
        EXPECT_EQ(r.saida, 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.saidaErro.startsWith(c.erro)) << r.saidaErro.toStdString();
    }

    // A register that does not load is reported and left exactly as it was.
    const QByteArray danificado = "ID|NM_DECLARANTE|\r\n1|A|\r\nabc|B|\r\n";
    QFile f(pasta.filePath("Declarantes.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(danificado);
    f.close();
    const Resultado r = Executa({"declarante", "incluir", "--nome", "NOVO", "--cnpj", "11222333000181",
                                 "--ie", "0623079040081", "--email", "a@b.com"});
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE(r.saidaPadrao.contains("linha 3, campo ID: 'abc' não é um valor inteiro válido"))
        << r.saidaPadrao.toStdString();
    EXPECT_EQ(Registro(), danificado);
    EXPECT_FALSE(QFile::exists(pasta.filePath("Declarantes.bkp")));
}

// The register on a full disk, a register line edited by hand, an unwritable backup, a lock left empty.
TEST_F(DeclaranteCli, DiscoCheioLinhaSemSeparadorFinalBackupETrava) {
    const QStringList serra = {
        "declarante", "incluir",       "--nome",  "Laticínio Serra",    "--cnpj",     "11222333000181",
        "--ie",       "0623079040081", "--email", "leite@serra.com.br", "--segmento", "01"};
    // A last value whose "|" was lost is read, and a command that changes nothing leaves the file alone.
    const QByteArray manual =
        "ID|NM_DECLARANTE|CD_CNPJ|CD_IE|\r\n1|EMPRESA A|12345678000195|1234567890179\r\n";
    {
        QFile f(pasta.filePath("Declarantes.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(manual);
    }
    Resultado r = Executa({"declarante", "listar"});
    EXPECT_TRUE(r.saidaPadrao.contains("1234567890179")) << r.saidaPadrao.toStdString();
    EXPECT_EQ(Registro(), manual);
    QFile::remove(pasta.filePath("Declarantes.txt"));
    QFile::remove(pasta.filePath("Declarantes.bkp"));

    // A lock file left empty by a command killed at its creation does not hold the workspace for good.
    {
        // An empty lock file, dated 60 seconds back. The add below must still go through.
        QFile trava(pasta.filePath(".brenvo.trava"));
        ASSERT_TRUE(trava.open(QIODevice::WriteOnly));
        trava.close();
        // Reopened because QFileDevice::setFileTime works only on an open file.
        ASSERT_TRUE(trava.open(QIODevice::ReadWrite));
        trava.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
    }
    // The backup cannot be written (a folder in its place): the declarant is added and that is said.
    ASSERT_TRUE(QDir(pasta.path()).mkdir("Declarantes.bkp"));
    r = Executa(serra);
    EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    EXPECT_TRUE(
        r.saidaPadrao.contains("O cadastro de declarantes foi gravado, mas a sua cópia de segurança não"))
        << r.saidaPadrao.toStdString();
    EXPECT_TRUE(Registro().contains("|0623079040081|"));
}

TEST(DeclaranteCliDisco, DiscoCheio) {
    // A 4 MiB tmpfs. The first declarant is written while the disk has room, then Enche fills it.
    brenvo::teste::DiscoPequeno disco(4 * 1024 * 1024);
    if (!disco.Montado()) GTEST_SKIP() << "sem permissão para montar um tmpfs";
    const QString pasta = disco.Caminho();
    Resultado r = ExecutaCli({"declarante", "incluir", "--pasta", pasta, "--nome", "Laticínio Serra",
                              "--cnpj", "11222333000181", "--ie", "0623079040081", "--email",
                              "leite@serra.com.br", "--segmento", "01"});
    ASSERT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    QFile f(pasta + "/Declarantes.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    disco.Enche();
    // An edit that cannot be written: exit 2 with the system's reason, the register as it was.
    r = ExecutaCli(
        {"declarante", "editar", "1", "--pasta", pasta, "--email", "outro-endereco-mais-longo@serra.com.br"});
    // The longer email cannot be written. The exit status is 2, the system's reason is shown, and
    // the register stays as it was.
    EXPECT_EQ(r.saida, 2);
    EXPECT_TRUE((r.saidaPadrao + r.saidaErro).contains("No space left on device"))
        << r.saidaPadrao.toStdString() << r.saidaErro.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    // A full disk does not keep the register from being read.
    QFile::remove(pasta + "/.brenvo.trava");
    r = ExecutaCli({"declarante", "listar", "--pasta", pasta});
    EXPECT_EQ(r.saida, 0) << r.saidaErro.toStdString();
    EXPECT_TRUE(r.saidaPadrao.contains("0623079040081")) << r.saidaPadrao.toStdString();
}
