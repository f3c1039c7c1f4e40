#include "transmission/abre_midia.h"

#include "base/compressao.h"
#include "sistema/sistema.h"
#include "transmission/lista_midias.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brenvo {

void AbreMidiaSelecionada(Sistema& s, const std::function<void(const QString&)>& abreNoSistema) {
    Tabela& t = s.dados->cdsArquivosTransmissiveis;
    if (t.Vazia()) return;
    const QString nome = t.Texto(QStringLiteral("NM_ARQUIVO"));
    const QString zib = QDir(s.DirZIB).filePath(nome);
    if (!QFileInfo::exists(zib)) {
        s.ui.Mensagem(QStringLiteral("Arquivo não localizado!"));
        return;
    }
    try {
        if (t.Inteiro(QStringLiteral("TM_ARQUIVO")) > kLimiteVisualizacaoMidia) {
            if (!s.ui.Pergunta(QStringLiteral("Visualização de arquivo em modo texto"),
                               QStringLiteral("Arquivo grande para ser carregado e visualizado aqui!\n\n"
                                              "O conteúdo xml pode ser visualizado em modo texto diretamente "
                                              "em uma janela do sistema operacional.\n\n"
                                              "Gostaria executar esse procedimento agora?")))
                return;
            s.ui.Status(QStringLiteral("Descomprimindo o arquivo..."));
            const QString texto = QDir(s.DirCorrente).filePath(QStringLiteral("Tempo.txt"));
            Descomprimir(zib, texto, kLimiteExpansaoMidia);
            s.ui.Status(QString());
            abreNoSistema(texto);
            return;
        }
        const QString copia = QDir(s.DirCorrente).filePath(QStringLiteral("TempoImpress.xml"));
        Descomprimir(zib, copia, kLimiteExpansaoMidia);
        QFile f(copia);
        if (!f.open(QIODevice::ReadOnly)) throw Erro(QStringLiteral("leitura"));
        const QString conteudo = QString::fromLatin1(f.readAll());
        f.close();
        t.Edita();
        t.DefineNulo(QStringLiteral("FL_ENVIAR"));
        t.Grava();
        s.tela.botaoEnviarMidiasHabilitado = RetornaTemArquivoParaEnvio(t);
        s.ui.MostraTexto(nome, conteudo);
    } catch (...) {
        s.ui.Status(QString());
        s.ui.Mensagem(QStringLiteral("Erro ao descompactar o arquivo!"));
    }
}

} // namespace brenvo
