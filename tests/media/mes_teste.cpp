/*
 * Sets up one declarant's month in a temporary workspace. The constructor creates the folders,
 * sets the period to February 2024 with the ".xml" extension, and generates the period names for
 * the declarant's IE. It then writes the declarant row and rebuilds the receipts table with four
 * fields. Produtor, Recebimento and Nota each append one row and commit it with Grava. GeraDados
 * runs the transmission writer into TempoEnvio.txt and reads the lines back. VariavelAmbiente sets
 * or clears an environment variable for its own lifetime and restores it afterwards.
 */
#include "mes_teste.h"

#include "app/inicializacao.h"
#include "base/periodo.h"
#include "media/escritor_midia.h"
#include "sistema/nomes_periodo.h"
#include "util/codificacao.h"

namespace brenvo::teste {

// Presence and old value are captured before anything changes. A null valor unsets the variable,
// while an empty but non-null QByteArray sets it to empty.
VariavelAmbiente::VariavelAmbiente(const char* nome, const QByteArray& valor)
    : nome_(nome), tinha_(qEnvironmentVariableIsSet(nome)), antigo_(qgetenv(nome)) {
    if (valor.isNull())
        qunsetenv(nome);
    else
        qputenv(nome, valor);
}

// Restoring goes by the recorded presence rather than by antigo_. A variable that existed with an
// empty value comes back empty; one that did not exist is removed again.
VariavelAmbiente::~VariavelAmbiente() {
    if (tinha_)
        qputenv(nome_, antigo_);
    else
        qunsetenv(nome_);
}

MesTeste::MesTeste() : s(a.s()) {
    CriaDiretorios(s);
    // The period is set before GeraNomesPeriodo runs, and that call receives the system with this
    // period already in it.
    s.Periodo = *RetornaPeriodo(2024, 2, QStringLiteral(".xml"));
    s.Declarante.CD_IE = QString::fromLatin1(kIeDeclarante);
    GeraNomesPeriodo(s, s.Declarante.CD_IE);
    Declarante({1, QStringLiteral("Laticínios Ouro & Prata Ltda"), QStringLiteral("11222333000181"),
                QString::fromLatin1(kIeDeclarante), QStringLiteral("fiscal@ouroprata.com.br"),
                QStringLiteral("1052000"), QStringLiteral("01"), QStringLiteral("01 - Brenvo")});
    // Room for a plate typed with its hyphen, as a source file may bring it.
    Tabela& d = s.dados->cdsDados;
    // The table is closed and its fields dropped before the layout is redefined. Abre reopens it
    // with exactly the four fields added below.
    d.Fecha();
    d.LimpaCampos();
    d.AdicionaCampo(QStringLiteral("CD_PRODUTOR_IE"), TipoCampo::Texto, 13).rotulo =
        QStringLiteral("IE-Produtor");
    d.AdicionaCampo(QStringLiteral("DT_RECEBIMENTO"), TipoCampo::Data).rotulo =
        QStringLiteral("Data de recebimento");
    d.AdicionaCampo(QStringLiteral("QT_LITROS"), TipoCampo::Decimal).rotulo =
        QStringLiteral("Quantidade de litros");
    d.AdicionaCampo(QStringLiteral("CD_PLACA"), TipoCampo::Texto, 10).rotulo = QStringLiteral("Nr.Placa");
    d.Abre();
}

void MesTeste::Declarante(const QVariantList& campos) {
    Tabela& t = s.dados->cdsDeclarantes;
    // Emptying first means each call replaces the declarant instead of adding a second row. Values
    // go to fields by position, so index i fills field i.
    t.Esvazia();
    t.Anexa();
    for (int i = 0; i < campos.size(); ++i)
        t.DefineValor(i, campos[i]);
    t.Grava();
}

void MesTeste::Produtor(const QString& ie, const QString& cpf, const QString& nome) {
    Tabela& t = s.dados->cdsProdutores;
    t.Anexa();
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_CPF"), cpf);
    t.DefineTexto(QStringLiteral("NM_PRODUTOR"), nome);
    t.Grava();
}

void MesTeste::Recebimento(const QString& ie, const QDate& data, const QVariant& litros,
                           const QString& placa) {
    Tabela& t = s.dados->cdsDados;
    t.Anexa();
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
    // An invalid (default-constructed) QDate is stored as a null QVariant. This lets a test append
    // a receipt whose date is left null.
    t.DefineValor(QStringLiteral("DT_RECEBIMENTO"), data.isValid() ? QVariant(data) : QVariant());
    t.DefineValor(QStringLiteral("QT_LITROS"), litros);
    t.DefineTexto(QStringLiteral("CD_PLACA"), placa);
    t.Grava();
}

void MesTeste::Nota(const QString& ie, const QDate& data, const QString& serie) {
    Tabela& t = s.dados->cdsNotasFiscais;
    t.Anexa();
    t.DefineTexto(QStringLiteral("CD_PRODUTOR_IE"), ie);
    t.DefineValor(QStringLiteral("DT_NF"), data.isValid() ? QVariant(data) : QVariant());
    t.DefineTexto(QStringLiteral("NR_NF"), QStringLiteral("1234"));
    t.DefineTexto(QStringLiteral("CD_SERIE"), serie);
    t.DefineTexto(QStringLiteral("CD_CHAVE"), QStringLiteral("31240211222333000181550010000012341000012345"));
    t.DefineTexto(QStringLiteral("FL_RESPONSABILIDADE"), QStringLiteral("P"));
    t.DefineDecimal(QStringLiteral("QT_LITROS"), 350.75);
    t.DefineDecimal(QStringLiteral("VR_TOTAL_NF"), 700.5);
    // The fixed amounts agree with each other: VR_MERCADORIA 650 plus VR_FRETE 50.5 gives the
    // 700.5 used for VR_TOTAL_NF and VR_BC.
    t.DefineDecimal(QStringLiteral("VR_MERCADORIA"), 650);
    t.DefineDecimal(QStringLiteral("VR_FRETE"), 50.5);
    t.DefineDecimal(QStringLiteral("VR_BC"), 700.5);
    t.DefineDecimal(QStringLiteral("VR_INCENTIVO"), 17.5125);
    t.DefineDecimal(QStringLiteral("VR_DEDUCOES"), 0);
    t.DefineDecimal(QStringLiteral("VR_ICMS"), 84.06);
    t.Grava();
}

QString MesTeste::ArqDados() const {
    // DirCorrente is joined without a separator, so it must already end with one.
    return s.DirCorrente + QStringLiteral("TempoEnvio.txt");
}

QStringList MesTeste::GeraDados(bool* ok) {
    // The writer's result reaches the caller only through ok, and only when ok is given. The file
    // is read back whatever the result.
    const bool r = GeraDadosParaTransmissao(s, ArqDados());
    if (ok) *ok = r;
    // The bytes are decoded from Windows-1252 before splitting on CR LF, so accented text compares
    // as QString.
    QStringList linhas = DeWindows1252(a.Le(QStringLiteral("TempoEnvio.txt"))).split(QStringLiteral("\r\n"));
    // Every line ends with CR LF: the split leaves an empty piece after the last.
    if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
    return linhas;
}

} // namespace brenvo::teste
