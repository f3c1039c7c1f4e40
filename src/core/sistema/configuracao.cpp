#include "sistema/configuracao.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace brenvo {

void CriaDiretorios(Sistema& s) {
    s.DirExemplos = s.DirCorrente + QStringLiteral("Exemplos");
    s.DirFonteDados = s.DirCorrente + QStringLiteral("Arquivos_FonteDados");
    s.DirArquivosSalvos = s.DirCorrente + QStringLiteral("Arquivos_Salvos");
    s.DirXLS = s.DirCorrente + QStringLiteral("Arquivos_XLS");
    s.DirXML = s.DirCorrente + QStringLiteral("Arquivos_XML");
    s.DirZIB = s.DirCorrente + QStringLiteral("Arquivos_ZIB");
    s.DirBIN = s.DirCorrente + QStringLiteral("Arquivos_BIN");
    for (const QString* d : {&s.DirExemplos, &s.DirFonteDados, &s.DirArquivosSalvos, &s.DirXLS, &s.DirXML,
                             &s.DirZIB, &s.DirBIN}) {
        if (QFileInfo(*d).isDir()) continue;
        if (!QDir().mkpath(*d))
            throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta %1")
                                         .arg(QDir::toNativeSeparators(*d))
                                         .toStdString());
    }
}

QString RetornaSitioQor(const Sistema& s) {
    QString sitio = s.CONFIG.LeTexto(kSecaoParametros, kChaveSitioQor, kSitioQorPadrao).trimmed();
    while (sitio.endsWith(QLatin1Char('/')))
        sitio.chop(1);
    return sitio.isEmpty() ? kSitioQorPadrao : sitio;
}

QString EnderecoNoSitioQor(const Sistema& s, const QString& esquema, const QString& caminho) {
    const QString sitio = RetornaSitioQor(s);
    if (sitio.contains(QLatin1String("://"))) return sitio + caminho;
    return esquema + QStringLiteral("://") + sitio + caminho;
}

QString MensagemErroConfig(const QString& numero) {
    return QStringLiteral("Erro ") + numero +
           QStringLiteral(" - Ocorreu um erro ao gravar no arquivo CONFIG.INI!\n"
                          "Provável restrição de privilégios de gravação na pasta da aplicação.");
}

bool GravaConfigProtegido(Sistema& s, const QString& numero, const std::function<void()>& gravacao) {
    try {
        gravacao();
        return true;
    } catch (const std::exception&) {
        s.ui.Mensagem(MensagemErroConfig(numero));
        return false;
    }
}

} // namespace brenvo
