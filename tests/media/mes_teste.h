#pragma once
// A month of one declarant in a temporary workspace, with the tables filled directly (the table rules
// in import mode), for the media writer and envelope tests.

#include "ambiente_teste.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <ostream>

namespace brenvo::teste {

// Restores an environment variable at the end of a test.
class VariavelAmbiente {
public:
    VariavelAmbiente(const char* nome, const QByteArray& valor);
    ~VariavelAmbiente();

private:
    const char* nome_;
    bool tinha_;
    QByteArray antigo_;
};

class MesTeste {
public:
    // February 2024, homologation, segment "01", declarant 0623079040081 selected.
    MesTeste();

    AmbienteTeste a;
    Sistema& s;
    static constexpr const char* kIeDeclarante = "0623079040081";

    // The declarant's eight fields, in order (null QVariant: the field left null).
    void Declarante(const QVariantList& campos);
    void Produtor(const QString& ie, const QString& cpf, const QString& nome);
    void Recebimento(const QString& ie, const QDate& data, const QVariant& litros, const QString& placa);
    // An invoice with fixed values other than the given ones.
    void Nota(const QString& ie, const QDate& data, const QString& serie = QStringLiteral("1"));

    // Runs the writer into "TempoEnvio.txt"; answers the file's lines (Windows-1252 read back).
    QStringList GeraDados(bool* ok = nullptr);
    QString ArqDados() const;
};

} // namespace brenvo::teste
