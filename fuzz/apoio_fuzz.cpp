/*
 * Writes each fuzz input into one scratch folder made on first use, and keeps one Sistema for the
 * whole run, built on first use with the layouts loaded and a period set. Any setup failure aborts
 * the process rather than fuzzing on a broken workspace.
 */
#include "apoio_fuzz.h"

#include "app/inicializacao.h"
#include "base/interacao.h"
#include "base/periodo.h"
#include "layout/carga_leiautes.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace brenvo::fuzz {

namespace {

QTemporaryDir& Pasta() {
    static QTemporaryDir pasta(QDir::tempPath() + QStringLiteral("/brenvo-fuzz-XXXXXX"));
    // The folder is made once, as a function-local static; if it cannot be created, no input could
    // be written.
    if (!pasta.isValid()) std::abort();
    return pasta;
}

} // namespace

QString GravaEntrada(const std::uint8_t* dados, std::size_t tamanho, const QString& nome) {
    const QString caminho = Pasta().filePath(nome);
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(reinterpret_cast<const char*>(dados), qint64(tamanho)) != qint64(tamanho))
        std::abort();
    return caminho;
}

Sistema& SistemaDoFuzz(const QString& extensaoFonte) {
    static InteracaoSilenciosa ui;
    // The lambda runs only on the first call, so the extension given then fixes the period for the
    // rest of the run.
    static std::unique_ptr<Sistema> s = [&] {
        QDir(Pasta().path()).mkpath(QStringLiteral("trabalho"));
        auto novo = CriaSistema(ui, Pasta().filePath(QStringLiteral("trabalho")));
        if (!CarregaLeiautes(*novo)) std::abort();
        novo->Periodo = *RetornaPeriodo(2022, 1, extensaoFonte);
        return novo;
    }();
    s->slErros.clear();
    return *s;
}

} // namespace brenvo::fuzz
