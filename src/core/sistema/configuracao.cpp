/*
 * Derives the workspace folders and the network addresses from Sistema and its CONFIG file, and
 * reads and writes the check tolerances. Addresses resolve through LeEndereco: first an
 * environment variable when one is named and set, then a key in kSecaoRede, then a built-in
 * default. EnderecoSiteBase feeds the addresses built on the site. The two config writers report a
 * failure to the user through s.ui and answer false instead of throwing.
 */
#include "sistema/configuracao.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace brenvo {

void CriaDiretorios(Sistema& s) {
    // DirCorrente is joined without a separator, so it must already end with one.
    s.DirExemplos = s.DirCorrente + QStringLiteral("Exemplos");
    s.DirFonteDados = s.DirCorrente + QStringLiteral("Arquivos_FonteDados");
    s.DirArquivosSalvos = s.DirCorrente + QStringLiteral("Arquivos_Salvos");
    s.DirXLS = s.DirCorrente + QStringLiteral("Arquivos_XLS");
    s.DirXML = s.DirCorrente + QStringLiteral("Arquivos_XML");
    s.DirZIB = s.DirCorrente + QStringLiteral("Arquivos_ZIB");
    s.DirBIN = s.DirCorrente + QStringLiteral("Arquivos_BIN");
    for (const QString* d : {&s.DirExemplos, &s.DirFonteDados, &s.DirArquivosSalvos, &s.DirXLS, &s.DirXML,
                             &s.DirZIB, &s.DirBIN}) {
        // A run that only reads the workspace leaves a missing folder missing.
        if (QFileInfo(*d).isDir() || s.somenteLeitura) continue;
        // mkpath also creates missing parents and succeeds on a folder that exists; a failure
        // throws with the native path.
        if (!QDir().mkpath(*d))
            throw std::runtime_error(QStringLiteral("Não foi possível criar a pasta %1")
                                         .arg(QDir::toNativeSeparators(*d))
                                         .toStdString());
    }
}

// numero tells apart the call sites that show the same message.
QString MensagemErroConfig(const QString& numero) {
    return QStringLiteral("Erro ") + numero +
           QStringLiteral(" - Ocorreu um erro ao gravar no arquivo CONFIG.INI!\n"
                          "Provável restrição de privilégios de gravação na pasta da aplicação.");
}

// Only std::exception is caught; anything else still propagates out of gravacao.
bool GravaConfigProtegido(Sistema& s, const QString& numero, const std::function<void()>& gravacao) {
    try {
        gravacao();
        return true;
    } catch (const std::exception&) {
        s.ui.Mensagem(MensagemErroConfig(numero));
        return false;
    }
}

namespace {

QString LeEndereco(const Sistema& s, const char* variavel, const QString& chave, const QString& padrao) {
    // Blanks at both ends are dropped at each level, so a value of only blanks falls through to
    // the next one. A null variavel skips the environment.
    QString valor = variavel ? qEnvironmentVariable(variavel).trimmed() : QString();
    if (valor.isEmpty()) valor = s.CONFIG.LeTexto(kSecaoRede, chave).trimmed();
    return valor.isEmpty() ? padrao : valor;
}

QString SemBarraFinal(QString endereco) {
    // Every trailing slash goes, so "x//" becomes "x" and callers can append paths that start with
    // a slash.
    while (endereco.endsWith(QLatin1Char('/')))
        endereco.chop(1);
    return endereco;
}

} // namespace

QString EnderecoSiteBase(const Sistema& s) {
    return SemBarraFinal(LeEndereco(s, "BRENVO_SITE", kChaveEnderecoSite, kEnderecoSitePadrao));
}

QString EnderecoNoSitioQor(const Sistema& s, const QString& esquema, const QString& caminho) {
    const QString base = EnderecoSiteBase(s);
    if (base != kEnderecoSitePadrao) return base + caminho;
    return esquema + base.mid(base.indexOf(QLatin1String("://"))) + caminho;
}

QString EnderecoSitePastaArquivos(const Sistema& s) {
    // The trailing slash lets BaixaArquivoURL append a file name directly.
    return EnderecoSiteBase(s) + QStringLiteral("/empresas/sistemas/brenvo/files/");
}

QString EnderecoSitePaginaServico(const Sistema& s) {
    // No environment variable here; the default follows whatever EnderecoSiteBase resolved to.
    return LeEndereco(s, nullptr, QStringLiteral("EnderecoSitePaginaServico"),
                      EnderecoSiteBase(s) + QStringLiteral("/empresas/sistemas/brenvo/"));
}

QString EnderecoSiteReferenciaHttp(const Sistema& s) {
    return LeEndereco(s, nullptr, QStringLiteral("EnderecoSiteReferenciaHttp"),
                      QStringLiteral("https://developer.mozilla.org/pt-BR/docs/Web/HTTP/Status"));
}

QString EnderecoCadastro(const Sistema& s) {
    return LeEndereco(s, "BRENVO_CADASTRO", QStringLiteral("EnderecoCadastro"),
                      QStringLiteral("http://cadastro.qor.zq.gov.br/ws/ConsultaContribuinteOrgaoWSService"));
}

QString SenhaCadastro(const Sistema& s) {
    // Read as stored, with no trimming and no default.
    return s.CONFIG.LeTexto(kSecaoRede, QStringLiteral("SenhaCadastro"));
}

namespace {

double LeNaoNegativo(const Sistema& s, const QString& chave, double padrao) {
    bool ok = false;
    // A decimal comma is accepted, so "0,5" reads as 0.5. An empty, unparsable or negative value
    // gives padrao.
    const double v = s.CONFIG.LeTexto(kSecaoConferencia, chave)
                         .trimmed()
                         .replace(QLatin1Char(','), QLatin1Char('.'))
                         .toDouble(&ok);
    return ok && v >= 0 ? v : padrao;
}

} // namespace

ToleranciasConferencia LeToleranciasConferencia(const Sistema& s) {
    // A default-constructed value supplies each field's fallback.
    const ToleranciasConferencia padrao;
    ToleranciasConferencia t;
    t.litros = LeNaoNegativo(s, QStringLiteral("ToleranciaLitros"), padrao.litros);
    t.percentual = LeNaoNegativo(s, QStringLiteral("ToleranciaPercentual"), padrao.percentual);
    t.variacaoMensal = LeNaoNegativo(s, QStringLiteral("VariacaoMensalPercentual"), padrao.variacaoMensal);
    return t;
}

bool GravaToleranciasConferencia(Sistema& s, const ToleranciasConferencia& t) {
    try {
        // Keys are written one by one, so a failure on a later key leaves the earlier ones
        // written. QString::number writes a dot as the decimal point, which LeNaoNegativo reads
        // back.
        s.CONFIG.GravaTexto(kSecaoConferencia, QStringLiteral("ToleranciaLitros"), QString::number(t.litros));
        s.CONFIG.GravaTexto(kSecaoConferencia, QStringLiteral("ToleranciaPercentual"),
                            QString::number(t.percentual));
        s.CONFIG.GravaTexto(kSecaoConferencia, QStringLiteral("VariacaoMensalPercentual"),
                            QString::number(t.variacaoMensal));
        return true;
    } catch (const std::exception& e) {
        s.ui.Mensagem(QStringLiteral("As tolerâncias não foram gravadas no CONFIG.ini: %1")
                          .arg(QString::fromUtf8(e.what())),
                      QString(), Icone::Erro);
        return false;
    }
}

} // namespace brenvo
