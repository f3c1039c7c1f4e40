#pragma once
// A temporary workspace with its own Sistema and scripted user, created and removed per test.

#include "impressao_qt.h"
#include "interacao_roteirizada.h"
#include "sistema/sistema.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace brenvo::teste {

// Path of a test data file: tests/<subsistema>/dados/<nome>.
QString CaminhoDados(const QString& subsistema, const QString& nome);

// A declarant appended and posted with its four required values, through the register's own rules.
void AnexaDeclarante(Sistema& s, const QString& nome, const QString& cnpj, const QString& ie,
                     const QString& email);

class AmbienteTeste {
public:
    // agora: the fixed clock of the Sistema (default 15/03/2024 10:00:00).
    explicit AmbienteTeste(const QDateTime& agora = QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    ~AmbienteTeste();

    // Named by us: the default template takes the application's name, which the main window sets to a
    // title with blanks (a workspace path with blanks is refused at first use).
    QTemporaryDir pasta{QDir::tempPath() + QStringLiteral("/brenvo-teste-XXXXXX")};
    InteracaoRoteirizada ui;
    std::unique_ptr<Sistema> sistema;
    QDateTime agora;

    Sistema& s() { return *sistema; }
    QString Caminho(const QString& relativo) const; // inside the workspace
    void Grava(const QString& relativo, const QByteArray& bytes) const;
    QByteArray Le(const QString& relativo) const;
};

} // namespace brenvo::teste
