/*
 * Tests the startup routines against a scratch workspace that AmbienteTeste builds: folder
 * creation, the CONFIG.ini reader and writer, reporting of failed writes, the night-time close,
 * the install-path check, the developer gates, the single-instance lock and the removal of
 * leftovers from an interrupted run. Each test builds its own workspace, so no state carries from
 * one test to the next. Within a test, a.s() is the shared Sistema that the routines read and
 * update, and a.ui collects the messages shown. Some checks depend on order, such as
 * CriaDiretorios running before the leftover scan, or a hand edit of the file coming before the
 * next read.
 */
#include "ambiente_teste.h"
#include "app/inicializacao.h"
#include "base/config_ini.h"
#include "import/nome_arquivo_fonte.h"
#include "util/arquivos.h"
#include "util/codificacao.h"
#include "util/gravacao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace brenvo;
using namespace brenvo::teste;

TEST(Inicializacao, CriaAsSetePastasEmOrdem) {
    AmbienteTeste a;
    CriaDiretorios(a.s());
    const QStringList nomes{"Exemplos",     "Arquivos_FonteDados", "Arquivos_Salvos", "Arquivos_XLS",
                            "Arquivos_XML", "Arquivos_ZIB",        "Arquivos_BIN"};
    for (const QString& n : nomes)
        EXPECT_TRUE(QFileInfo(a.Caminho(n)).isDir()) << n.toStdString();
    // DirFonteDados is DirCorrente with the folder name appended and no separator added, so the
    // path is only valid because DirCorrente ends with a slash, as the next check requires.
    EXPECT_EQ(a.s().DirFonteDados, a.s().DirCorrente + "Arquivos_FonteDados");
    EXPECT_TRUE(a.s().DirCorrente.endsWith('/'));
    // A second run finds them and changes nothing.
    EXPECT_NO_THROW(CriaDiretorios(a.s()));
}

TEST(Inicializacao, PastaQueNaoPodeSerCriadaFalha) {
    AmbienteTeste a;
    // A plain file already holding the folder's name means the folder cannot be made, and
    // CriaDiretorios reports this by throwing std::runtime_error rather than by returning a flag.
    a.Grava("Exemplos", "um arquivo no lugar da pasta");
    EXPECT_THROW(CriaDiretorios(a.s()), std::runtime_error);
}

TEST(ConfigIni, PadroesEValoresIlegiveis) {
    AmbienteTeste a;
    // Each value is unreadable in its own way: "abc" is not an integer, " 2 " has spaces around
    // it, and the communication date names a day its month does not have.
    a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nIndexModoOperacao=abc\r\nCamposEstruturais= 2 \r\n"
                          "DataComunicado=31/02/2024\r\nShoutdown=14/03/2024\r\n");
    const IniArquivo& c = a.s().CONFIG;
    // An unparsable integer gives back the default passed (0), spaces around a number are
    // tolerated (2), and a missing key yields its default (7).
    EXPECT_EQ(c.LeInteiro(kSecaoParametros, "IndexModoOperacao", 0), 0);
    EXPECT_EQ(c.LeInteiro(kSecaoParametros, "CamposEstruturais", 0), 2);
    EXPECT_EQ(c.LeInteiro(kSecaoParametros, "Ausente", 7), 7);
    // An impossible day gives an invalid QDate instead of one rolled into the next month, while
    // Shoutdown's day/month/year text parses normally.
    EXPECT_FALSE(c.LeData(kSecaoParametros, "DataComunicado").isValid());
    EXPECT_EQ(c.LeData(kSecaoParametros, "Shoutdown"), QDate(2024, 3, 14));
    EXPECT_EQ(c.LeTexto("path", "pathvex", "C:\\QOR\\VEXQOR\\"), "C:\\QOR\\VEXQOR\\");
    // With IndexModoOperacao unreadable, CarregaModoOperacional falls back to homologation; given
    // a letter, it selects the mode whose letter LetraModo then returns.
    CarregaModoOperacional(a.s());
    EXPECT_EQ(a.s().ModoOperacional, moModoOperacionalHomologacao);
    CarregaModoOperacional(a.s(), "P");
    EXPECT_EQ(a.s().LetraModo(), "P");
}

TEST(ConfigIni, GravacaoMantemOrdemCodificacaoEComentarios) {
    AmbienteTeste a;
    // The file starts in Windows-1252 with a comment line, a blank separator line and CRLF
    // endings, and all of these must come through the writes below byte for byte.
    a.Grava("CONFIG.ini",
            ParaWindows1252(
                u"; feito à "
                u"mão\r\n[PATH]\r\nPathVEX=C:\\QOR\\VEXQOR\\\r\n\r\n[KORMAD30_PARAMETROS]\r\nMes=3\r\n"));
    IniArquivo& c = a.s().CONFIG;
    // Expected result: the existing Mes line is updated where it stands but takes the spelling of
    // the call ("mes=4"), new keys go at the end of their section before its blank line, and a new
    // section is appended after a blank line.
    c.GravaInteiro(kSecaoParametros, "Ano", 2);
    c.GravaTexto(kSecaoParametros, "Selecionada", "Laticínio São João");
    c.GravaInteiro(kSecaoParametros, "mes", 4); // key names ignore case; the line keeps its place
    c.GravaTexto("NOVA", "Chave", "x");
    const QByteArray esperado = ParaWindows1252(
        u"; feito à "
        u"mão\r\n[PATH]\r\nPathVEX=C:\\QOR\\VEXQOR\\\r\n\r\n[KORMAD30_PARAMETROS]\r\nmes=4\r\nAno=2\r\n"
        u"Selecionada=Laticínio São João\r\n\r\n[NOVA]\r\nChave=x\r\n");
    EXPECT_EQ(a.Le("CONFIG.ini"), esperado);
    // A hand edit made while the program runs is seen by the next read.
    a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\r\nAno=9\r\nExtra=1\r\n");
    // Nothing is cached between calls: the value read is the one the hand edit put in the file.
    EXPECT_EQ(c.LeInteiro(kSecaoParametros, "Ano", 0), 9);
    // A value the key holds already is not written again (the file keeps its bytes); a new one is.
    a.Grava("CONFIG.ini", "[KORMAD30_PARAMETROS]\nAno=9\n");
    // The file now has LF endings; writing the value it already holds leaves it untouched, while a
    // different value rewrites the whole file with CRLF endings.
    c.GravaInteiro(kSecaoParametros, "Ano", 9);
    EXPECT_EQ(a.Le("CONFIG.ini"), "[KORMAD30_PARAMETROS]\nAno=9\n");
    c.GravaInteiro(kSecaoParametros, "Ano", 10);
    EXPECT_EQ(a.Le("CONFIG.ini"), "[KORMAD30_PARAMETROS]\r\nAno=10\r\n");
}

TEST(ConfigIni, FalhaDeGravacaoDaMensagemNumeradaESegue) {
    AmbienteTeste a;
    // A folder where the file's replacement would go makes every write fail.
    QFile::remove(a.Caminho("CONFIG.ini"));
    // A folder at the file's own path makes Abre fail and every later write fail as well.
    QDir().mkpath(a.Caminho("CONFIG.ini"));
    IniArquivo ini;
    EXPECT_FALSE(ini.Abre(a.Caminho("CONFIG.ini")));
    a.s().CONFIG = ini;
    // GravaConfigProtegido runs the write, turns its failure into one numbered message built from
    // the code "11.a" and returns false instead of throwing, and the read that follows still sees
    // the default 5.
    EXPECT_FALSE(GravaConfigProtegido(a.s(), "11.a",
                                      [&] { a.s().CONFIG.GravaInteiro(kSecaoParametros, "Segmento", 0); }));
    ASSERT_EQ(a.ui.Mensagens().size(), 1);
    EXPECT_EQ(a.ui.Mensagens()[0], "Erro 11.a - Ocorreu um erro ao gravar no arquivo CONFIG.INI!\n"
                                   "Provável restrição de privilégios de gravação na pasta da aplicação.");
    EXPECT_EQ(a.s().CONFIG.LeInteiro(kSecaoParametros, "Segmento", 5), 5);
}

TEST(ConfigIni, ArquivoQueNaoPodeSerCriadoAvisaNaCriacao) {
    QTemporaryDir pasta;
    QDir().mkpath(pasta.filePath("CONFIG.ini"));
    InteracaoRoteirizada ui;
    // CriaSistema does not stop when CONFIG.ini cannot be created: it leaves configAberto false,
    // shows a single message and still fills the other parameters, such as the Declarantes.txt
    // path.
    const auto criado = CriaSistema(ui, pasta.path());
    Sistema& s = *criado;
    EXPECT_FALSE(s.configAberto);
    ASSERT_EQ(ui.Mensagens().size(), 1);
    EXPECT_TRUE(ui.Mensagens()[0].startsWith(
        "Erro: Create-CONFIG.Ini - Ocorreu um erro ao criar o arquivo CONFIG.INI!"));
    EXPECT_EQ(s.Parametros.ArquivoDeclarante_txt, s.DirCorrente + "Declarantes.txt");
}

// A close happens only between 01:00:00 and 01:59:59, and only when the day recorded last is not
// today: 01:30 with nothing recorded closes, 01:40 with today recorded stays open, and 00:59:59 or
// 02:00:00 stays open whatever is recorded.
TEST(Inicializacao, FechamentoNoturno) {
    struct Caso {
        QDateTime agora;
        QDate ultimo;
        bool fecha;
    } casos[] = {
        {QDateTime(QDate(2024, 3, 15), QTime(1, 30)), QDate(), true},
        {QDateTime(QDate(2024, 3, 15), QTime(1, 40)), QDate(2024, 3, 15), false},
        {QDateTime(QDate(2024, 3, 15), QTime(1, 0, 0)), QDate(2024, 3, 14), true},
        {QDateTime(QDate(2024, 3, 15), QTime(1, 59, 59)), QDate(2024, 3, 14), true},
        {QDateTime(QDate(2024, 3, 15), QTime(2, 0, 0)), QDate(), false},
        {QDateTime(QDate(2024, 3, 15), QTime(0, 59, 59)), QDate(), false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(DeveFecharDeMadrugada(c.agora, c.ultimo), c.fecha) << c.agora.toString().toStdString();

    // Against CONFIG.ini: the first tick at 01:30 closes and records the day; a restart at 01:40 stays.
    AmbienteTeste a(QDateTime(QDate(2024, 3, 15), QTime(1, 30)));
    // VerificaFechamentoNoturno records the day in Shoutdown as dd/MM/yyyy, so the restart at
    // 01:40 finds today's date there and returns false.
    EXPECT_TRUE(VerificaFechamentoNoturno(a.s()));
    EXPECT_EQ(a.s().CONFIG.LeTexto(kSecaoParametros, "Shoutdown"), "15/03/2024");
    a.agora = QDateTime(QDate(2024, 3, 15), QTime(1, 40));
    EXPECT_FALSE(VerificaFechamentoNoturno(a.s()));
}

TEST(Inicializacao, CaminhoDeInstalacaoNoPrimeiroUso) {
    struct Caso {
        QString caminho;
        bool comEspaco;
    } casos[] = {
        {"C:\\Meus Programas\\QOR\\Brenvo\\", false}, // only the part from "\qor" on is tested
        {"C:\\Meus Programas\\Brenvo\\", true},
        {"/home/ana/Área de Trabalho/qor/brenvo/", false},
        {"/opt/brenvo app/", true},
        {"/opt/brenvo/", false},
        {"C:\\QOR\\Brenvo novo\\", true},
    };
    // A space before the "qor" part of the path is ignored, whether the separators are backslashes
    // or slashes and whatever the case; a path with no such part is checked as a whole.
    for (const auto& c : casos)
        EXPECT_EQ(CaminhoInstalacaoComEspaco(c.caminho), c.comEspaco) << c.caminho.toStdString();
}

TEST(Inicializacao, SeletorDeModoEPortoesDeDesenvolvedor) {
    // On the earlier date the selector is enabled only when the second argument is true; on the
    // later date it is enabled without it.
    EXPECT_FALSE(SeletorModoHabilitado(QDate(2023, 6, 30), false));
    EXPECT_TRUE(SeletorModoHabilitado(QDate(2023, 6, 30), true));
    EXPECT_TRUE(SeletorModoHabilitado(QDate(2023, 7, 1), false));

    AmbienteTeste a;
    a.s().CONFIG.GravaTexto(kSecaoDesenvolvimento, "ContaDesenvolvedor", "ana");
    a.s().CONFIG.GravaTexto(kSecaoDesenvolvimento, "GrupoDesenvolvedores", "ana/bruno");
    a.s().CONFIG.GravaTexto(kSecaoDesenvolvimento, "IpEstacaoDesenvolvimento", "10.0.0.7");
    // The account check is case-sensitive, while the group check ignores case and accepts any name
    // in the slash-separated list; the workstation check fails if either the station name or the
    // address does not match.
    EXPECT_TRUE(EhContaDesenvolvedor(a.s(), "ana"));
    EXPECT_FALSE(EhContaDesenvolvedor(a.s(), "Ana"));
    EXPECT_TRUE(EhGrupoDesenvolvedores(a.s(), "BRUNO"));
    EXPECT_FALSE(EhGrupoDesenvolvedores(a.s(), "carla"));
    EXPECT_TRUE(EhEstacaoDesenvolvimento(a.s(), "BRAMOTA", "10.0.0.7"));
    EXPECT_FALSE(EhEstacaoDesenvolvimento(a.s(), "OUTRO", "10.0.0.7"));
    EXPECT_FALSE(EhEstacaoDesenvolvimento(a.s(), "BRAMOTA", "10.0.0.8"));
}

TEST(Inicializacao, InstanciaUnicaPorNomeDoExecutavel) {
    QTemporaryDir travas;
    Ambiente amb;
    amb.trava = travas.path();
    bool outra = true;
    // The lock is keyed by the executable's bare name, so a copy in another folder is refused
    // while the first lock lives; `outra` reports that another instance holds it, and reset()
    // releases the lock.
    auto primeira = TravaInstanciaUnica("/opt/a/brenvo", amb, &outra);
    ASSERT_TRUE(primeira);
    EXPECT_FALSE(outra);
    // Another folder, same bare name: refused.
    auto segunda = TravaInstanciaUnica("/opt/b/brenvo", amb, &outra);
    EXPECT_FALSE(segunda);
    EXPECT_TRUE(outra);
    EXPECT_EQ(MensagemInstanciaExistente("brenvo"), "Já existe uma instância desta aplicação brenvo em uso!");
    primeira.reset();
    EXPECT_TRUE(TravaInstanciaUnica("/opt/b/brenvo", amb, &outra));
}

TEST(Inicializacao, SobrasDeUmaExecucaoInterrompidaSaemNoInicioEArquivosDoUsuarioFicam) {
    AmbienteTeste a;
    CriaDiretorios(a.s());
    const QDateTime agora = QDateTime::currentDateTime();
    // Each file's modification time is pushed back by the given seconds, so its age relative to
    // `agora` is exact.
    const auto grava = [&](const QString& nome, qint64 segundosAtras) {
        a.Grava(nome, "x");
        QFile f(a.Caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(agora.addSecs(-segundosAtras), QFileDevice::FileModificationTime));
    };
    const QString ie = "0000000000183";
    const QString fonte = "Arquivos_FonteDados/BRV_H_01_" + ie + "_202201.xml";
    const struct {
        QString nome;
        qint64 idade;
        bool sai;
    } casos[] = {
        {"Arquivos_XML/BRV_H_01_" + ie + "_202201.xml.brv-0a1b2c3d.tmp", 0, true},
        {"Arquivos_ZIB/BRV_H_01_" + ie + "_202201.zib.brv-zzzzzzzz.ant", 0, true},
        {fonte + ".brv-00000001.tmp", 0, true},
        {"Declarantes.txt.brv-12345678.tmp", 0, true},
        {"TempoEnvio.txt", 3600, true},
        {"TempoXml.xml", 3600, true},
        {"TempoImpress.xml", 60, false}, // maybe another command's, still in use
        {"TempoErros.txt", 3600, false}, // the last report
        {"Tempo2.txt", 3600, false},
        {fonte, 3600, false},
        {"Arquivos_FonteDados/notas.backup.tmp", 3600, false},
        {"Arquivos_XML/BRV_H_01_" + ie + "_202201.xml.brv-0a1b2c3.tmp", 3600, false},
        {"Arquivos_XML/BRV_H_01_" + ie + "_202201.xml.brv-0A1B2C3D.tmp", 3600, false},
        {"Arquivos_XML/sub.brv-0a1b2c3d.tmp/BRV.xml.brv-0a1b2c3d.tmp", 3600, false},
    };
    QDir().mkpath(a.Caminho("Arquivos_XML/sub.brv-0a1b2c3d.tmp"));
    for (const auto& c : casos)
        grava(c.nome, c.idade);

    // A write still running in the same folder keeps its temporary file.
    ArquivoNovo vivo(a.Caminho("Arquivos_XML/BRV_H_01_" + ie + "_202202.xml"));
    // The write in progress has its own temporary file in Arquivos_XML, which fits the same name
    // pattern as the leftovers removed below.
    vivo.Escreve("<arquivo>");

    // Until then, neither the source-file dialog nor the media list takes a leftover for a result.
    EXPECT_EQ(RetornaArquivosDoFiltro(a.s().DirFonteDados, RetornaPadraoArquivosFonte("H", ie, true, "", "")),
              QStringList{QFileInfo(a.Caminho(fonte)).absoluteFilePath()});
    // Before any cleanup, the source filter above returns only the real source file, and listing
    // BRV*.zib returns nothing even though a ".zib.brv-….ant" leftover sits in that folder.
    QStringList midias;
    ListarArquivos(QDir(a.Caminho("Arquivos_ZIB")).filePath("BRV*.zib"), false, midias);
    EXPECT_TRUE(midias.isEmpty()) << midias.join(' ').toStdString();

    // Ages are measured against the `agora` passed in: temporaries ending in ".brv-" plus eight
    // lowercase characters go at any age, while a seven-character or uppercase suffix, a file
    // inside a subfolder and TempoErros or Tempo2 are kept.
    RemoveSobrasDeExecucao(a.s().DirCorrente, agora);
    for (const auto& c : casos)
        EXPECT_EQ(QFileInfo::exists(a.Caminho(c.nome)), !c.sai) << c.nome.toStdString();
    // The live write's temporary file survives the scan, and Conclui then gives the final file its
    // content.
    EXPECT_TRUE(QFileInfo::exists(vivo.Temporario()));
    vivo.Conclui();
    EXPECT_EQ(a.Le("Arquivos_XML/BRV_H_01_" + ie + "_202202.xml"), "<arquivo>");
}
