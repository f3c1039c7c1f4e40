/*
 * IniArquivo keeps CONFIG.ini as a list of lines in memory and edits that list in place, so
 * anything it does not touch keeps its position and spelling. Every read and write first calls
 * Recarrega, which rereads the file only when its modification time or size differs from the last
 * read or write. Localiza finds the line of a key and where its section's content ends. Each write
 * changes the list, calls Grava, and puts the earlier list back when Grava throws. Setting
 * tamanhoLido_ to -1 forces the next Recarrega to reread.
 */
#include "base/config_ini.h"

#include "util/codificacao.h"
#include "util/formatos.h"

#include <QFileInfo>

namespace brenvo {

namespace {

// Gives the trimmed text between the brackets, so "[ Geral ]" gives "Geral"; a line that is not a
// section header gives an empty string.
QString NomeSecao(const QString& linha) {
    const QString t = linha.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

bool EhSecao(const QString& linha) {
    const QString t = linha.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
}

} // namespace

// The state is cleared before anything can fail, so a failed open holds no lines of the file bound
// before. A missing file leaves the lines empty and still returns true.
bool IniArquivo::AbreSomenteLeitura(const QString& caminho) {
    caminho_ = caminho;
    somenteLeitura_ = true;
    linhas_.clear();
    tamanhoLido_ = -1;
    if (QFileInfo(caminho).isDir()) return false;
    try {
        Recarrega();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool IniArquivo::Abre(const QString& caminho) {
    caminho_ = caminho;
    somenteLeitura_ = false;
    linhas_.clear();
    tamanhoLido_ = -1;
    QFileInfo fi(caminho);
    if (fi.isDir()) return false;
    // Creating the empty file here makes a place that cannot be written fail at open rather than
    // at the first write.
    if (!fi.exists()) {
        try {
            GravaBytesArquivo(caminho, QByteArray());
        } catch (const std::exception&) {
            return false;
        }
    }
    try {
        Recarrega();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// A missing file or a folder empties the lines. If LeLinhasArquivo throws, the lines, lidoEm_ and
// tamanhoLido_ stay as they were, because they are assigned only after the read succeeds.
void IniArquivo::Recarrega() const {
    QFileInfo fi(caminho_);
    if (!fi.exists() || fi.isDir()) {
        linhas_.clear();
        tamanhoLido_ = -1;
        return;
    }
    if (fi.lastModified() == lidoEm_ && fi.size() == tamanhoLido_) return;
    linhas_ = LeLinhasArquivo(caminho_);
    lidoEm_ = fi.lastModified();
    tamanhoLido_ = fi.size();
}

void IniArquivo::Grava() const {
    if (caminho_.isEmpty()) throw ErroGravacaoConfig("CONFIG.ini não aberto");
    // In read-only mode nothing is written, so the edit lives only in linhas_. It is lost at the
    // next reread, which happens only when the file on disk changes.
    if (somenteLeitura_) return;
    try {
        GravaLinhasArquivo(caminho_, linhas_);
    } catch (const std::exception& e) {
        tamanhoLido_ = -1; // what is on disk is no longer what we hold
        throw ErroGravacaoConfig(e.what());
    }
    // Records the time and size of our own write, so the next Recarrega does not reread it.
    QFileInfo fi(caminho_);
    lidoEm_ = fi.lastModified();
    tamanhoLido_ = fi.size();
}

// Only the first section with a matching name is searched, because the scan stops at the next
// header. fim moves past each line that is neither blank nor a ';' comment, so a new key goes
// after the last real line. For example, with "[A]", "x=1", "", "[B]", looking up A/y gives -1 and
// secaoFim 2. A line without '=' still moves fim.
int IniArquivo::Localiza(const QString& secao, const QString& chave, int* secaoFim) const {
    if (secaoFim) *secaoFim = -1;
    bool dentro = false;
    int fim = -1;
    for (int i = 0; i < linhas_.size(); ++i) {
        const QString& l = linhas_[i];
        if (EhSecao(l)) {
            if (dentro) break;
            dentro = NomeSecao(l).compare(secao, Qt::CaseInsensitive) == 0;
            if (dentro) fim = i + 1;
            continue;
        }
        if (!dentro) continue;
        const QString t = l.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';'))) continue;
        fim = i + 1;
        // The key is the text before the first '=', trimmed and compared without regard to case.
        const qsizetype igual = l.indexOf(QLatin1Char('='));
        if (igual < 0) continue;
        if (l.left(igual).trimmed().compare(chave, Qt::CaseInsensitive) == 0) {
            if (secaoFim) *secaoFim = fim;
            return i;
        }
    }
    if (secaoFim) *secaoFim = fim;
    return -1;
}

bool IniArquivo::ExisteChave(const QString& secao, const QString& chave) const {
    try {
        Recarrega();
    } catch (const std::exception&) {
        return false;
    }
    return Localiza(secao, chave, nullptr) >= 0;
}

// The value is everything after the first '=', trimmed, so "a = b=c" gives "b=c". A key that is
// present but empty gives an empty string, not padrao. A failed read gives padrao.
QString IniArquivo::LeTexto(const QString& secao, const QString& chave, const QString& padrao) const {
    try {
        Recarrega();
    } catch (const std::exception&) {
        return padrao;
    }
    const int i = Localiza(secao, chave, nullptr);
    if (i < 0) return padrao;
    const QString& l = linhas_[i];
    QString v = l.mid(l.indexOf(QLatin1Char('=')) + 1).trimmed();
    // A value wrapped in quotes is read without them, as Windows does.
    if (v.size() >= 2 && ((v.startsWith('"') && v.endsWith('"')) || (v.startsWith('\'') && v.endsWith('\''))))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Empty or non-numeric text, such as "12abc", fails toInt and gives padrao.
int IniArquivo::LeInteiro(const QString& secao, const QString& chave, int padrao) const {
    const QString v = LeTexto(secao, chave, QString());
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : padrao;
}

// Any nonzero integer reads as true ("2" gives true). Text that is not a number gives padrao.
bool IniArquivo::LeBooleano(const QString& secao, const QString& chave, bool padrao) const {
    return LeInteiro(secao, chave, padrao ? 1 : 0) != 0;
}

QDate IniArquivo::LeData(const QString& secao, const QString& chave, const QDate& padrao) const {
    const QString v = LeTexto(secao, chave, QString());
    if (v.isEmpty()) return padrao;
    bool ok = false;
    const QDate d = brenvo::LeData(v, &ok);
    return ok ? d : padrao;
}

// Rereading first keeps hand edits made since the last read instead of overwriting them from a
// stale copy. The whole line is rewritten with chave as passed and the value unquoted. A key
// missing from an existing section goes at secaoFim. A missing section is added at the end of the
// file.
void IniArquivo::GravaTexto(const QString& secao, const QString& chave, const QString& valor) {
    try {
        Recarrega();
    } catch (const std::exception& e) {
        throw ErroGravacaoConfig(e.what());
    }
    const QStringList antes = linhas_;
    int fimSecao = -1;
    const int i = Localiza(secao, chave, &fimSecao);
    const QString linha = chave + QLatin1Char('=') + valor;
    if (i >= 0) {
        linhas_[i] = linha;
    } else if (fimSecao >= 0) {
        linhas_.insert(fimSecao, linha);
    } else {
        // The blank separator is added only when the file does not already end with a blank line.
        if (!linhas_.isEmpty() && !linhas_.last().trimmed().isEmpty()) linhas_.append(QString());
        linhas_.append(QLatin1Char('[') + secao + QLatin1Char(']'));
        linhas_.append(linha);
    }
    if (linhas_ == antes) return; // the key holds that value already: nothing to write
    try {
        Grava();
    } catch (...) {
        linhas_ = antes;
        throw;
    }
}

void IniArquivo::GravaInteiro(const QString& secao, const QString& chave, int valor) {
    GravaTexto(secao, chave, QString::number(valor));
}

// "1" and "0" read back through LeInteiro in LeBooleano.
void IniArquivo::GravaBooleano(const QString& secao, const QString& chave, bool valor) {
    GravaTexto(secao, chave, valor ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniArquivo::GravaData(const QString& secao, const QString& chave, const QDate& valor) {
    // "No date" is written as the empty date of the system.
    GravaTexto(secao, chave, FormataData(valor.isValid() ? valor : DataVazia()));
}

// Only the first matching line is removed. The section header stays even if the section becomes
// empty. A missing key writes nothing.
void IniArquivo::ApagaChave(const QString& secao, const QString& chave) {
    try {
        Recarrega();
    } catch (const std::exception& e) {
        throw ErroGravacaoConfig(e.what());
    }
    const int i = Localiza(secao, chave, nullptr);
    if (i < 0) return;
    const QStringList antes = linhas_;
    linhas_.removeAt(i);
    try {
        Grava();
    } catch (...) {
        linhas_ = antes;
        throw;
    }
}

} // namespace brenvo
