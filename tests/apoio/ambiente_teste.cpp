/*
 * Sets up each test's workspace. The constructor builds a Sistema over the temporary folder and
 * the scripted user, then pins its clock and the parameters' Hoje to the given moment. The file
 * helpers read and write paths relative to that folder.
 */
#include "ambiente_teste.h"
#include "app/inicializacao.h"

#include "data/modulo_dados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace brenvo::teste {

QString CaminhoDados(const QString& subsistema, const QString& nome) {
    return QStringLiteral(DIR_DADOS_TESTE) + QLatin1Char('/') + subsistema + QStringLiteral("/dados/") + nome;
}

void AnexaDeclarante(Sistema& s, const QString& nome, const QString& cnpj, const QString& ie,
                     const QString& email) {
    Tabela& d = s.dados->cdsDeclarantes;
    d.Anexa();
    d.DefineTexto("NM_DECLARANTE", nome);
    d.DefineTexto("CD_CNPJ", cnpj);
    d.DefineTexto("CD_IE", ie);
    d.DefineTexto("DS_EMAIL", email);
    d.Grava();
}

AmbienteTeste::AmbienteTeste(const QDateTime& quando) : agora(quando) {
    sistema = CriaSistema(ui, pasta.path());
    // The clock reads agora on each call, so a test that changes agora moves the system's time.
    // Hoje is copied once and does not follow later changes.
    sistema->relogio = [this]() { return agora; };
    sistema->Parametros.Hoje = agora;
}

AmbienteTeste::~AmbienteTeste() = default;

QString AmbienteTeste::Caminho(const QString& relativo) const {
    return pasta.filePath(relativo);
}

void AmbienteTeste::Grava(const QString& relativo, const QByteArray& bytes) const {
    const QString c = Caminho(relativo);
    // Parent folders are created first, so a nested relative path can be written in one call.
    QDir().mkpath(QFileInfo(c).absolutePath());
    QFile f(c);
    // When the open fails, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

QByteArray AmbienteTeste::Le(const QString& relativo) const {
    QFile f(Caminho(relativo));
    // A missing or unreadable file reads as empty bytes.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace brenvo::teste
