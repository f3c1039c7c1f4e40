/*
 * Proposes a file name for the viewer's text listing in the texts folder under DirCorrente, and
 * saves the listing where the user chooses. The name is built from the declarant's CNPJ and name,
 * with characters not allowed in file names replaced.
 */
#include "export/visualiza_texto.h"

#include "util/codificacao.h"

#include <QDir>

namespace brenvo {

// Creates the folder as a side effect. Only the built name is cleaned, not the folder part. For
// example, "LATICINIO S/A" gives "LATICINIO S_A".
QString RetornaArquivoTextoProposto(Sistema& s) {
    const QString pasta = s.DirCorrente + kPastaArquivosTextos;
    QDir().mkpath(pasta);
    QString nome = QStringLiteral("Resultado_Validacao_") + s.Declarante.CD_CNPJ + QLatin1Char('_') +
                   s.Declarante.NM_DECLARANTE.trimmed() + QStringLiteral(".txt");
    // A name like "LATICINIO S/A" must not turn into a sub-folder.
    for (QChar& c : nome)
        if (QStringLiteral("\\/:*?\"<>|").contains(c) || c.unicode() < 0x20) c = QLatin1Char('_');
    return pasta + QLatin1Char('/') + nome;
}

// A dismissed dialog returns false without a message; a failed write shows the exception's text.
bool SalvaTextoVisualizado(Sistema& s, const QString& texto) {
    QString caminho = RetornaArquivoTextoProposto(s);
    if (!s.ui.EscolheArquivo(true, QStringLiteral("Salvar este conteúdo em um arquivo-texto"),
                             QStringLiteral("Arquivos texto (*.txt);;Todos os arquivos (*.*)"), caminho))
        return false;
    try {
        GravaTextoArquivo(caminho, texto);
        return true;
    } catch (const std::exception& e) {
        s.ui.Mensagem(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace brenvo
