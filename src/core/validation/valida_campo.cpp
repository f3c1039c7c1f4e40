/*
 * Checks the current record of a working table against the catalogue's field descriptors and
 * answers the problems as text. RetornaValidaCampo picks the field indexes and, for each visible
 * field, sets nome and rotulo on one Verificacao and calls Verifica. Verifica tests presence, then
 * dispatches on the field's type; the text path runs the format rules and then the identifier
 * check that the descriptor names. Messages go to the shared tempo list, except an unreadable
 * date, which goes to slErros. Any exception stops the walk with one closing line.
 */
#include "validation/valida_campo.h"

#include "base/periodo.h"
#include "sistema/sistema.h"
#include "util/formatos.h"
#include "util/texto.h"
#include "validation/validadores.h"

#include <vector>

namespace brenvo {

namespace {

// Date and number messages start with a tab; text-format and identifier messages do not.
const QString kTab = QStringLiteral("\t");
// Values that may be zero: the test is whether the field name occurs in this text.
const QString kPodemSerZero = QStringLiteral("VR_BC/VR_DEDUCOES/VR_ICMS");
// A descriptor whose tamanhosPossiveis is exactly this text skips every format rule, but the
// identifier check is still reached.
const QString kSemLimite = QStringLiteral("0-N");

bool PodeSerZero(const QString& nome) {
    return kPodemSerZero.contains(nome);
}

// Substring test where an empty piece is never found.
bool Contem(const QString& texto, const QString& pedaco) {
    return !pedaco.isEmpty() && texto.contains(pedaco);
}

// A size text that is not a number throws here, which ends RetornaValidaCampo's walk with its
// "Erro ao tentar validar!" line.
int ConverteTamanho(const QString& texto) {
    bool ok = false;
    const int v = LeInteiro(texto, &ok);
    if (!ok) throw ErroConversao::Inteiro(texto, QStringLiteral("tamanhosPossiveis"));
    return v;
}

// One call's walk over the fields of the current record.
class Verificacao {
public:
    Verificacao(Sistema& s, Tabela& t, bool registroInteiro)
        : s_(s), t_(t), registroInteiro_(registroInteiro) {}

    QStringList tempo;    // slTempo: the messages of this call
    // Example: when earlier fields left 2 lines and the current one has added none, tempo.size()
    // is still 2, so the text path treats the current field as clean.
    int marcaErro = 0;    // lines of tempo already accounted for by earlier fields
    QString nome, rotulo; // the field being checked

    // Checks field i. False when the field was null (the error mark then stays where it was).
    bool Verifica(int i) {
        const Campo& c = t_.CampoDef(i);
        // Looked up by nome, so the caller must set nome before each call.
        const DescritorCampo& d = s_.leiautes.Campo(nome);
        // A null field gets only this line. No type check runs, and returning false keeps
        // marcaErro from advancing.
        if (t_.Nulo(i)) {
            tempo << QStringLiteral("Campo ") + nome + QStringLiteral("(") + rotulo +
                         QStringLiteral(") não informado!");
            return false;
        }
        const QString v = t_.Texto(i);
        const QString exibido = t_.TextoExibicao(i);
        // A VR_FRETE that is present is accepted whatever it holds.
        if (nome == QLatin1String("VR_FRETE")) return true;

        switch (c.Tipo()) {
        case TipoCampo::Data:
            VerificaData(i);
            break;
        case TipoCampo::DataHora:
            break;
        case TipoCampo::Inteiro:
            VerificaInteiro(v, exibido);
            break;
        case TipoCampo::Decimal:
            VerificaDecimal(v, exibido);
            break;
        case TipoCampo::Texto:
            VerificaTexto(v, d);
            break;
        }
        return true;
    }

private:
    QString Prefixo() const { return nome + QStringLiteral("(") + rotulo + QStringLiteral(")"); }

    void VerificaData(int i) {
        QDate d;
        try {
            // Any throw from Data counts as an unreadable date. That line goes to slErros, so it
            // is not in the answer, and Verifica still returns true.
            d = t_.Data(i);
        } catch (...) {
            s_.slErros << kTab + Prefixo() + QStringLiteral(" data da recebimento inválida!");
            return;
        }
        if (!d.isValid() || d == DataVazia()) {
            tempo << kTab + Prefixo() + QStringLiteral(" data não informada!");
            return;
        }
        const TPeriodo& p = s_.Periodo;
        auto menor = [&](const QDate& citada) {
            tempo << kTab + Prefixo() +
                         QStringLiteral(" menor que início do período de referência selecionado (") +
                         FormataData(citada) + QStringLiteral(")!");
        };
        auto maior = [&](const QDate& citada) {
            tempo << kTab + Prefixo() +
                         QStringLiteral(" maior que final do período de referência selecionado (") +
                         FormataData(citada) + QStringLiteral(")!");
        };
        // Other tables get no period test. Example: for reference month M, an invoice dated in M+1
        // passes, while a cdsDados date in M+1 gets the "maior" line quoting FimMes.
        if (t_.Nome() == QLatin1String("cdsDados")) {
            if (d < p.IniMes)
                menor(p.IniMes);
            else if (d > p.FimMes)
                maior(p.FimMes);
        } else if (t_.Nome() == QLatin1String("cdsNotasFiscais")) {
            // An invoice may be dated in the reference month or the next; the lower bound's message
            // has always quoted the first day of the next month.
            if (d < p.IniMes)
                menor(p.IniMesSubsequente);
            else if (d > p.FimMesSubsequente)
                maior(p.FimMesSubsequente);
        }
    }

    void VerificaInteiro(const QString& v, const QString& exibido) {
        // SomenteDigitos also lets blanks through and refuses the empty text. A value it passes
        // but LeInteiro rejects gets the format line below.
        if (!SomenteDigitos(v)) {
            tempo << kTab + Prefixo() +
                         QStringLiteral(" valor inteiro deve conter somente dígitos [0..9] sem formatação!");
            return;
        }
        bool ok = false;
        const int n = LeInteiro(v, &ok);
        if (!ok) {
            tempo << kTab + Prefixo() + QStringLiteral(" informado ") + CortaValorEcoado(exibido) +
                         QStringLiteral(":  inválido!. Use o formato (99999999999)");
            return;
        }
        // "0" is refused here unless the field name occurs in kPodemSerZero, as VR_ICMS does.
        if (n < 1 && !PodeSerZero(nome))
            tempo << kTab + Prefixo() + QStringLiteral(" informado ") + CortaValorEcoado(exibido) +
                         QStringLiteral(": inválido: menor ou igual a zero! ");
    }

    void VerificaDecimal(const QString& v, const QString& exibido) {
        if (!SomenteDigitos(v, QStringLiteral(","))) {
            tempo << kTab + Prefixo() + QStringLiteral("  informado ") + CortaValorEcoado(exibido) +
                         QStringLiteral(
                             ": valor deve conter somente dígitos [0..9] e vírgula como separador decimal "
                             "(99999999999,99) com até 2 casas decimais.");
            return;
        }
        bool ok = false;
        const double n = LeDecimal(v, &ok);
        if (!ok) {
            tempo << kTab + Prefixo() + QStringLiteral(" informado ") + CortaValorEcoado(exibido) +
                         QStringLiteral(
                             ": inválido!. Use o formato (99999999999,99) com até 2 casas decimais!");
            return;
        }
        // Written as !(n > 0) so that a NaN is refused along with zero.
        if (!(n > 0) && !PodeSerZero(nome))
            tempo << kTab + Prefixo() + QStringLiteral(" informado ") + CortaValorEcoado(exibido) +
                         QStringLiteral(": inválido: menor ou igual a zero!");
    }

    void VerificaTexto(const QString& bruto, const DescritorCampo& d) {
        // The letter case of the field's edit box (charCase) belongs to a form view, which the program
        // does not show.
        const QString v = TrimDelphi(bruto);
        // In whole-record mode the identifier check runs even after a format line, so one field
        // can give two lines.
        if (d.tamanhosPossiveis != kSemLimite) VerificaFormato(v, d);
        // In single-field mode a field gets one problem at a time: the identifier check waits for the
        // text rules to pass.
        if (registroInteiro_ || tempo.size() == marcaErro) VerificaIdentificador(v, d);
    }

    void VerificaFormato(const QString& v, const DescritorCampo& d) {
        const QString n = QString::number(v.size());
        // The rules run in this order, and the first one that fails ends the format check with its
        // single line.
        if (d.somenteDigitos == QLatin1String("S") && !SomenteDigitos(v)) {
            tempo << Prefixo() + QStringLiteral(" esperado somente dígitos - Informado (") +
                         CortaValorEcoado(v) + QStringLiteral(")!");
            return;
        }
        if (d.somenteLetras == QLatin1String("S") && !SomenteLetras(v, QStringLiteral(" "))) {
            tempo << Prefixo() + QStringLiteral(" esperado somente caracteres alfabéticos - Informado (") +
                         CortaValorEcoado(v) + QStringLiteral(")!");
            return;
        }
        // Contem is a substring test on the list text: an empty value is never found, and any
        // piece of the list, such as "S" in "S/N", is accepted.
        if (!d.valoresPossiveis.isEmpty() && !Contem(d.valoresPossiveis, v)) {
            tempo << Prefixo() + QStringLiteral(" não contido na lista dos valores esperados: ") +
                         d.valoresPossiveis;
            return;
        }
        const QString& tam = d.tamanhosPossiveis;
        if (tam.isEmpty()) return;
        // The list is wrapped in commas so that whole entries are compared: for "8,14", a length
        // of 11 looks for ",11," in ",8,14," and fails, and a length of 1 does not match the "1"
        // in "14".
        if (tam.contains(QLatin1Char(','))) {
            if (v.isEmpty())
                tempo << QStringLiteral("Campo ") + Prefixo() + QStringLiteral(" não informado!");
            else if (!(QStringLiteral(",") + tam + QStringLiteral(","))
                          .contains(QStringLiteral(",") + n + QStringLiteral(",")))
                tempo << Prefixo() + QStringLiteral(" tamanho inválido (") + n +
                             QStringLiteral(") não contido na lista de valores possíveis: ") + tam;
            return;
        }
        // A range "min-max": for "2-60", a value of length 1 gets the minimum line and one of
        // length 61 gets the maximum line; at most ten characters after the hyphen are read.
        const qsizetype hifen = tam.indexOf(QLatin1Char('-'));
        if (hifen >= 0) {
            const int minimo = ConverteTamanho(tam.left(hifen));
            const int maximo = ConverteTamanho(tam.mid(hifen + 1, 10));
            if (v.size() < minimo)
                tempo << Prefixo() + QStringLiteral(" tamanho inválido (") + n +
                             QStringLiteral(") menor que tamanho mínimo esperado (") +
                             QString::number(minimo) + QStringLiteral(")! - informado: ") +
                             CortaValorEcoado(v);
            else if (v.size() > maximo)
                tempo << Prefixo() + QStringLiteral(" tamanho inválido (") + n +
                             QStringLiteral(") maior que tamanho máximo esperado (") +
                             QString::number(maximo) + QStringLiteral(")! - informado: ") +
                             CortaValorEcoado(v);
            return;
        }
        if (v.size() != ConverteTamanho(tam))
            tempo << Prefixo() + QStringLiteral(" tamanho inválido (") + n +
                         QStringLiteral(") - esperado (") + tam + QStringLiteral(")! - informado: ") +
                         CortaValorEcoado(v);
    }

    // The identifier check named by funcaoNome; ChecaCEP and TestaMASP may throw ErroConversao, which
    // ends the walk as any unexpected failure does.
    void VerificaIdentificador(const QString& v, const DescritorCampo& d) {
        // Names are compared exactly. An empty or unknown funcaoNome leaves valido true, so no
        // line is written.
        const QString& f = d.funcaoNome;
        QString motivo = QStringLiteral(" inválido quanto ao teste do DV! - informado: ");
        bool valido = true;
        if (f == QLatin1String("TestaInscZQ")) {
            valido = ChecaInscZQ(v);
        } else if (f == QLatin1String("TestaCNPJ")) {
            // CNPJ and CPF are tested only at their lengths of 14 and 11; any other length passes
            // this check.
            if (v.size() == 14) valido = TestaCgc(v);
        } else if (f == QLatin1String("TestaCPF")) {
            if (v.size() == 11) valido = TestaCPF(v);
        } else if (f == QLatin1String("TestaCEP")) {
            // Always tested against the ZQ ranges, so a prefix outside 300 to 399 fails. ChecaCEP
            // skips the character at position 5.
            valido = ChecaCEP(v, QStringLiteral("ZQ"));
        } else if (f == QLatin1String("TestaMASP")) {
            valido = TestaMASP(v);
        } else if (f == QLatin1String("TestaUF")) {
            valido = ChecaEstado(v);
            motivo = QStringLiteral(" inválido: não contido na lista de UF válidas! - informado: ");
        } else if (f == QLatin1String("TestaPLACA")) {
            valido = TestaPlaca(v);
            motivo = QStringLiteral(" inválido quanto à formatação básica de caracteres! - informado: ");
        }
        if (!valido) tempo << Prefixo() + motivo + CortaValorEcoado(v);
    }

    Sistema& s_;
    Tabela& t_;
    bool registroInteiro_;
};

} // namespace

QString RetornaValidaCampo(Sistema& s, Tabela& dataSet, const QString& nomeCampo) {
    const bool registroInteiro = nomeCampo.isEmpty();
    Leiautes& l = s.leiautes;
    l.LeChavesDoSegmento(s.SegmentoSelecionado.Codigo);

    Verificacao v(s, dataSet, registroInteiro);
    try {
        std::vector<int> faixa;
        if (registroInteiro) {
            for (int i = 0; i < dataSet.QuantidadeCampos(); ++i)
                faixa.push_back(i);
        } else {
            // A name the table does not have is reported as a field that could not be checked.
            v.nome = v.rotulo = nomeCampo;
            faixa.push_back(dataSet.IndiceCampo(nomeCampo));
        }
        for (int i : faixa) {
            const Campo& c = dataSet.CampoDef(i);
            // Applies in both modes, so a hidden field named by nomeCampo gives an empty answer.
            if (!c.visivel) continue;
            v.nome = c.Nome();
            v.rotulo = c.RotuloExibicao();
            // Advanced only after a non-null field, so the next field's text path counts only its
            // own lines.
            if (v.Verifica(i)) v.marcaErro = v.tempo.size();
        }
    } catch (...) {
        v.tempo << v.nome + QStringLiteral("(") + v.rotulo + QStringLiteral(") - Erro ao tentar validar!");
    }

    if (v.tempo.isEmpty()) return QString();
    // Read again only when there is something to answer.
    l.LeChavesDoSegmento(s.SegmentoSelecionado.Codigo);
    // The lines are joined with "\n" and the whole text is trimmed, so only the first line loses
    // its leading tab and only the last loses any trailing blank.
    return TrimDelphi(v.tempo.join(QLatin1Char('\n')));
}

// The sign is tested first, then the bound for the type: an integer of 100000000000 is Excede, and
// a decimal of 99999999999,99 is Dentro.
LimiteNumero ConfereLimiteNumero(TipoCampo tipo, double valor) {
    if (valor < 0) return LimiteNumero::Negativo;
    // Not-a-number and the infinities fail the comparison too.
    const double maior = tipo == TipoCampo::Inteiro ? 99999999999.0 : 99999999999.99;
    return valor <= maior ? LimiteNumero::Dentro : LimiteNumero::Excede;
}

QString TextoLimiteNumero(LimiteNumero limite, TipoCampo tipo) {
    if (limite == LimiteNumero::Negativo) return QStringLiteral("valor negativo: o leiaute não admite sinal");
    return QStringLiteral("valor excede o máximo do leiaute (") +
           (tipo == TipoCampo::Inteiro ? QStringLiteral("99999999999") : QStringLiteral("99999999999,99")) +
           QLatin1Char(')');
}

// Lets a caller show the checker's answer and stop in a single test.
bool HaMensagemDeErro(Interacao& ui, const QString& msg) {
    if (msg.isEmpty()) return false;
    ui.Mensagem(msg);
    return true;
}

} // namespace brenvo
