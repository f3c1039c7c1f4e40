/*
 * Opens compressed media for viewing. A media is expanded into a fixed scratch file in the
 * installation folder and handed to the caller's viewer; when it is too large, it is expanded to a
 * text file for the operating system to open. The two openers are callbacks, so the window decides
 * how files are shown. AbreMidiaSelecionada wraps AbreMidia for the media table's current row.
 * DescomprimeArquivoEscolhido expands a chosen file beside itself and stores its folder in
 * CONFIG.ini.
 */
#include "transmission/abre_midia.h"

#include "base/compressao.h"
#include "sistema/configuracao.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brenvo {

// Codes missing from this list, those above 32 included, give an empty text; code 0 is the one
// value that still gets a message.
QString RetornaErroShellExecute(int codigo) {
    switch (codigo) {
    case 0:
        return QStringLiteral("The operating system is out of memory or resources.1");
    case 2:
        return QStringLiteral("The specified file was not found");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("Windows 95 only: The operating system denied access to the specified file");
    case 8:
        return QStringLiteral("Windows 95 only: There was not enough memory to complete the operation.");
    case 10:
        return QStringLiteral("Wrong Windows version");
    case 11:
        return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 12:
        return QStringLiteral("Application was designed for a different operating system");
    case 13:
        return QStringLiteral("Application was designed for MS-DOS 4.0");
    case 15:
        return QStringLiteral("Attempt to load a real-mode program");
    case 16:
        return QStringLiteral(
            "Attempt to load a second instance of an application with non-readonly data segments");
    case 19:
        return QStringLiteral("Attempt to load a compressed application file");
    case 20:
        return QStringLiteral("Dynamic-link library (DLL) file failure");
    case 26:
        return QStringLiteral("A sharing violation occurred.");
    case 27:
        return QStringLiteral("The filename association is incomplete or invalid.");
    case 28:
        return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral("The DDE transaction could not be completed because other DDE transactions "
                              "were being processed.");
    case 31:
        return QStringLiteral("There is no application associated with the given filename extension.");
    case 32:
        return QStringLiteral("Windows 95 only: The specified dynamic-link library was not found.");
    default:
        return QString();
    }
}

// The name is fixed, so every opening uses the same file in DirCorrente.
QString RetornaArquivoVisualizacaoMidia(const Sistema& s) {
    return QDir(s.DirCorrente).filePath(QStringLiteral("TempoImpress.xml"));
}

void AbreMidia(Sistema& s, const QString& zib, qint64 tamanhoExpandido,
               const std::function<bool(const QString&)>& abreNoSistema,
               const std::function<void(const QString&)>& abreVisualizador) {
    if (!QFileInfo::exists(zib)) {
        s.ui.Mensagem(QStringLiteral("Arquivo não localizado!"));
        return;
    }
    const QString copia = RetornaArquivoVisualizacaoMidia(s);
    try {
        bool expandida = false;
        // A negative size means it is unknown: the media is expanded now and measured, and the
        // flag keeps it from being expanded twice.
        if (tamanhoExpandido < 0) {
            Descomprimir(zib, copia, kLimiteExpansaoMidia);
            tamanhoExpandido = QFileInfo(copia).size();
            expandida = true;
        }
        // A stored size of 20000000 is above 15000000 and takes the text path, even though the
        // viewer's copy was never made.
        if (tamanhoExpandido > kLimiteVisualizacaoMidia) {
            // Declining returns with nothing opened and no message.
            if (!s.ui.Pergunta(QStringLiteral("Visualização de arquivo em modo texto"),
                               QStringLiteral("Arquivo grande para ser carregado e visualizado aqui!\n\n"
                                              "O conteúdo xml pode ser visualizado em modo texto diretamente "
                                              "em uma janela do sistema operacional.\n\n"
                                              "Gostaria executar esse procedimento agora?")))
                return;
            s.ui.Status(QStringLiteral("Descomprimindo o arquivo..."));
            // A second expansion under a .txt name is what the desktop is asked to open, in the
            // text mode the question offers.
            const QString texto = QDir(s.DirCorrente).filePath(QStringLiteral("Tempo.txt"));
            Descomprimir(zib, texto, kLimiteExpansaoMidia);
            s.ui.Status(QString());
            // abreNoSistema answers only a bool, so every refusal is reported as code 31.
            if (!abreNoSistema(texto)) s.ui.Mensagem(RetornaErroShellExecute(kErroShellSemAssociacao));
            return;
        }
        if (!expandida) Descomprimir(zib, copia, kLimiteExpansaoMidia);
    } catch (...) {
        s.ui.Status(QString());
        s.ui.Mensagem(QStringLiteral("Erro ao descompactar o arquivo!"));
        return;
    }
    // The viewer is called outside the try, so its own exceptions are not caught here.
    abreVisualizador(copia);
}

void AbreMidiaSelecionada(Sistema& s, const std::function<bool(const QString&)>& abreNoSistema,
                          const std::function<void(const QString&)>& abreVisualizador) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    // With an empty table there is no current row, and nothing happens.
    if (t.Vazia()) return;
    const QString zib = QDir(s.DirZIB).filePath(t.Texto(QStringLiteral("NM_ARQUIVO")));
    AbreMidia(s, zib, t.Inteiro(QStringLiteral("TM_ARQUIVO")), abreNoSistema, [&](const QString& copia) {
        // The tick is cleared only when the viewer is about to open, so a missing file or a failed
        // expansion leaves it set; the send button then follows the remaining ticks.
        t.Edita();
        t.DefineNulo(QStringLiteral("FL_ENVIAR"));
        t.Grava();
        s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
        abreVisualizador(copia);
    });
}

void DescomprimeArquivoEscolhido(Sistema& s) {
    const QString chave = QStringLiteral("DirDescomp");
    QString caminho = s.CONFIG.LeTexto(kSecaoParametros, chave, s.DirZIB);
    // A stored folder that is empty or no longer exists falls back to the media folder.
    if (caminho.isEmpty() || !QFileInfo(caminho).isDir()) caminho = s.DirZIB;
    // caminho is both the starting folder and, on confirmation, the chosen file that the lines
    // below use.
    if (!s.ui.EscolheArquivo(false, QStringLiteral("Descomprimir"),
                             QStringLiteral("Mídias (*.zib);;Todos os arquivos (*)"), caminho))
        return;
    const QFileInfo origem(caminho);
    // completeBaseName keeps every dot but the last, so "a.b.zib" becomes "a.b.xml" in the same
    // folder.
    const QString destino = origem.dir().filePath(origem.completeBaseName() + QStringLiteral(".xml"));
    try {
        Descomprimir(origem.filePath(), destino, kLimiteExpansaoMidia);
    } catch (const Erro&) {
        s.ui.Mensagem(QStringLiteral("Erro ao descompactar o arquivo!"));
        return;
    }
    // A failed store shows message "9", and "Descompressão OK" still follows, since the expansion
    // itself succeeded.
    GravaConfigProtegido(s, QStringLiteral("9"), [&] {
        s.CONFIG.GravaTexto(kSecaoParametros, chave, QFileInfo(destino).absolutePath());
    });
    s.ui.Mensagem(QStringLiteral("Descompressão OK"));
}

} // namespace brenvo
