/*
 * Turns a filter text into a list of conditions, then compiles those conditions against a table's
 * fields. A private reader walks the text with a single cursor, reading a field name, an operator
 * (= or LIKE) and a value for each condition, and it requires the word AND between conditions.
 * Anything else throws ErroFiltro, whose message is built by MensagemFiltroInvalido and quotes the
 * whole text. CompilaFiltro then looks up each field on the table and checks the value against the
 * field's type. It turns each condition into a Condicao that holds the field index and a typed
 * value: text, integer, decimal, Julian day or milliseconds. LIKE values become one of four
 * patterns, chosen by where their % signs stand.
 */
#include "data/filtro_tabela.h"

#include "data/tabela_interno.h"
#include "util/formatos.h"

namespace brenvo {

// Doubling each quote before wrapping gives text that LeTextoApostrofado reads back to the same
// value. CompilaFiltro uses it to show a quoted value again inside its error messages.
QString ApostrofaTexto(const QString& texto) {
    QString r = texto;
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

QString MensagemFiltroInvalido(const QString& texto, const QString& detalhe) {
    return QStringLiteral("Filtro \"%1\" inválido: %2").arg(texto, detalhe);
}

namespace {

// A single-pass reader. p_ is its only state and only moves forward, except after a keyword is
// read and refused: then p_ is put back, so the message shows the rest of the text from that word
// on. t_ is a reference, so the text must outlive the reader; AnalisaFiltro only uses it as a
// temporary.
class LeitorFiltro {
public:
    explicit LeitorFiltro(const QString& texto) : t_(texto) {}

    // Reads a condition, then either stops at the end of the text or demands AND followed by a
    // blank and another condition. For example, "A=1 AND B='x'" gives two conditions, "A=1 OR B=2"
    // fails at OR, "A=1 AND" fails with the missing-condition message, and a blank text returns an
    // empty list.
    std::vector<CondicaoFiltro> Le() {
        std::vector<CondicaoFiltro> r;
        PulaBrancos();
        if (Fim()) return r;
        for (;;) {
            r.push_back(LeCondicao());
            PulaBrancos();
            if (Fim()) return r;
            const qsizetype antes = p_;
            const QString palavra = LePalavra();
            // LePalavra stops at the first character that cannot be part of a name. So "AND=" or
            // "AND'x'" reads the word AND, and only the blank test refuses it.
            if (palavra.compare(QLatin1String("AND"), Qt::CaseInsensitive) != 0 || !SeguidoDeBranco()) {
                p_ = antes;
                Falha(QStringLiteral("depois da condição do campo %1 só se aceita AND e outra condição; "
                                     "encontrado: %2")
                          .arg(r.back().campo, Resto()));
            }
            PulaBrancos();
            // Reaching the end here means the text finished right after AND and its blanks.
            if (Fim()) Falha(QStringLiteral("falta uma condição depois de AND"));
        }
    }

private:
    const QString& t_;
    qsizetype p_ = 0;

    bool Fim() const { return p_ >= t_.size(); }
    // At the end this returns a null QChar. It equals neither '=' nor a quote and fails
    // InicioNome, so callers can compare without testing Fim first.
    QChar Atual() const { return Fim() ? QChar() : t_[p_]; }
    QString Resto() const { return t_.mid(p_); }
    void PulaBrancos() {
        while (!Fim() && Atual().isSpace())
            ++p_;
    }
    bool SeguidoDeBranco() const { return Fim() || Atual().isSpace(); }
    // A name starts with a letter or underscore; digits are allowed only after the first
    // character.
    static bool InicioNome(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
    static bool ParteNome(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

    [[noreturn]] void Falha(const QString& detalhe) const {
        throw ErroFiltro(MensagemFiltroInvalido(t_, detalhe));
    }

    QString LePalavra() {
        const qsizetype ini = p_;
        while (!Fim() && ParteNome(Atual()))
            ++p_;
        return t_.mid(ini, p_ - ini);
    }

    // Reads the field name, blanks, the operator, blanks, then the value. "=" needs no blanks
    // around it ("A=1"), but LIKE must be a separate word. Because of that, "ALIKE 'x'" reads a
    // field named ALIKE and then fails on the quote. "A LIKE'x'" is accepted, since LePalavra
    // stops at the quote.
    CondicaoFiltro LeCondicao() {
        CondicaoFiltro c;
        if (!InicioNome(Atual())) Falha(QStringLiteral("esperado o nome de um campo em: %1").arg(Resto()));
        c.campo = LePalavra();
        PulaBrancos();
        if (Atual() == QLatin1Char('=')) {
            ++p_;
            c.operador = OperadorFiltro::Igual;
        } else if (InicioNome(Atual())) {
            const qsizetype antes = p_;
            const QString palavra = LePalavra();
            if (palavra.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) != 0) {
                p_ = antes;
                Falha(QStringLiteral("depois do campo %1 só se aceita = ou LIKE; encontrado: %2")
                          .arg(c.campo, Resto()));
            }
            c.operador = OperadorFiltro::Como;
        } else if (Fim()) {
            Falha(QStringLiteral("falta o operador (= ou LIKE) e o valor do campo %1").arg(c.campo));
        } else {
            Falha(QStringLiteral("depois do campo %1 só se aceita = ou LIKE; encontrado: %2")
                      .arg(c.campo, Resto()));
        }
        PulaBrancos();
        if (Fim()) Falha(QStringLiteral("falta o valor do campo %1").arg(c.campo));
        // A quoted value is accepted with either operator. A bare value is allowed only with = and
        // must pass LeNumero.
        if (Atual() == QLatin1Char('\'')) {
            c.entreApostrofos = true;
            c.valor = LeTextoApostrofado(c.campo);
        } else {
            if (c.operador == OperadorFiltro::Como)
                Falha(QStringLiteral("o valor de LIKE do campo %1 deve estar entre apóstrofos: %2")
                          .arg(c.campo, Resto()));
            c.valor = LeNumero(c.campo);
        }
        return c;
    }

    // Starts on the opening quote. A quote followed by another quote adds a single quote to the
    // value and reading goes on; any other quote closes the value. For example, 'd''Ávila' gives
    // d'Ávila and '' gives an empty value. ini is kept so that the unclosed-quote message shows
    // the value from its opening quote.
    QString LeTextoApostrofado(const QString& campo) {
        const qsizetype ini = p_;
        ++p_;
        QString r;
        for (;;) {
            if (Fim())
                Falha(QStringLiteral("falta o apóstrofo que fecha o valor do campo %1: %2")
                          .arg(campo, t_.mid(ini)));
            const QChar c = Atual();
            ++p_;
            if (c == QLatin1Char('\'')) {
                // When the closing quote is the last character, Atual() returns a null QChar, so
                // the value closes normally.
                if (Atual() == QLatin1Char('\'')) {
                    r += c;
                    ++p_;
                } else {
                    return r;
                }
            } else {
                r += c;
            }
        }
    }

    // A bare number: optional sign, digits, at most one decimal separator ("," or "."), no thousands.
    QString LeNumero(const QString& campo) {
        // The value runs up to the next blank, so anything glued to it, as in "1AND", becomes part
        // of the value and fails the check. For example, -1,5 has 2 digits and 1 separator and is
        // accepted; 1.000,5 has 2 separators and is refused; a lone + has no digits and is
        // refused. The text is returned unconverted.
        const qsizetype ini = p_;
        while (!Fim() && !Atual().isSpace())
            ++p_;
        const QString v = t_.mid(ini, p_ - ini);
        int digitos = 0, separadores = 0;
        bool ok = !v.isEmpty();
        for (qsizetype i = 0; ok && i < v.size(); ++i) {
            const QChar c = v[i];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                ++digitos;
            else if (c == QLatin1Char(',') || c == QLatin1Char('.'))
                ++separadores;
            else if ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i == 0)
                ;
            else
                ok = false;
        }
        if (!ok || digitos == 0 || separadores > 1)
            Falha(QStringLiteral("o valor %1 do campo %2 não é um número nem um texto entre apóstrofos")
                      .arg(v, campo));
        return v;
    }
};

} // namespace

// The reader exists only for this call, so its reference to texto never outlives the argument.
std::vector<CondicaoFiltro> AnalisaFiltro(const QString& texto) {
    return LeitorFiltro(texto).Le();
}

// ---- a filter text compiled for a table ----

namespace tabela_interno {

// Each parsed condition becomes a Condicao in the same order. semCaixa is copied into the text
// conditions only, both = on text and every LIKE. The falha lambda builds its messages from the
// whole filter text, just as the reader does.
std::vector<Condicao> CompilaFiltro(const Tabela& t, const QString& texto, bool semCaixa) {
    std::vector<Condicao> r;
    auto falha = [&](const QString& detalhe) { throw ErroFiltro(MensagemFiltroInvalido(texto, detalhe)); };
    for (const CondicaoFiltro& c : AnalisaFiltro(texto)) {
        // ProcuraCampo tries an exact name match first and then one without regard to case, so
        // "cd_ie" finds CD_IE.
        const int i = t.ProcuraCampo(c.campo);
        if (i < 0) falha(QStringLiteral("o campo %1 não existe na tabela %2").arg(c.campo, t.Nome()));
        const Campo& campo = t.CampoDef(i);
        // Quoted values are shown quoted again in the messages, so the user sees them as they were
        // written.
        const QString valorDito = c.entreApostrofos ? ApostrofaTexto(c.valor) : c.valor;
        Condicao q;
        q.campo = i;
        // The value is assumed present; only the empty-text cases below set nulo.
        q.valor.nulo = false;
        if (c.operador == OperadorFiltro::Como) {
            if (campo.Tipo() != TipoCampo::Texto)
                falha(QStringLiteral("LIKE só se aplica a campos texto; o campo %1 é do tipo %2 (valor %3)")
                          .arg(campo.Nome(), NomeTipo(campo.Tipo()), valorDito));
            QString v = c.valor;
            // fim counts only a % left over after the leading one. '%' alone gives ini only, empty
            // text and pattern Fim. '%%' gives both and Contem with empty text. 'a%' gives Inicio
            // with "a". '' gives Exato with empty text.
            const bool ini = v.startsWith(QLatin1Char('%')),
                       fim = v.size() > (ini ? 1 : 0) && v.endsWith(QLatin1Char('%'));
            if (ini) v.remove(0, 1);
            if (fim) v.chop(1);
            // A % anywhere but the ends, as in 'a%b', is refused rather than taken literally.
            if (v.contains(QLatin1Char('%')))
                falha(QStringLiteral("no LIKE do campo %1 o % só é aceito no início ou no fim do valor %2")
                          .arg(campo.Nome(), valorDito));
            q.padrao = ini && fim ? Condicao::Padrao::Contem
                                  : (ini ? Condicao::Padrao::Fim
                                         : (fim ? Condicao::Padrao::Inicio : Condicao::Padrao::Exato));
            q.valor.texto = v;
            // LIKE '' with no % marks the value null, just as = '' does for a text field.
            if (q.padrao == Condicao::Padrao::Exato && v.isEmpty()) q.valor.nulo = true;
            q.semCaixa = semCaixa;
            r.push_back(q);
            continue;
        }
        switch (campo.Tipo()) {
        case TipoCampo::Texto:
            if (!c.entreApostrofos)
                falha(QStringLiteral("o campo %1 é texto e o valor %2 deve estar entre apóstrofos")
                          .arg(campo.Nome(), c.valor));
            // A text longer than the field holds matches nothing, as it should; '' matches the empty ones.
            q.valor.texto = c.valor;
            q.valor.nulo = c.valor.isEmpty();
            q.semCaixa = semCaixa;
            break;
        case TipoCampo::Inteiro:
        case TipoCampo::Decimal: {
            if (c.entreApostrofos)
                falha(QStringLiteral("o campo %1 é numérico e o valor %2 deve ser um número sem apóstrofos")
                          .arg(campo.Nome(), valorDito));
            bool ok = false;
            const double v = LeDecimalPontoOuVirgula(c.valor, &ok);
            if (!ok)
                falha(
                    QStringLiteral("o valor %1 não é um número para o campo %2").arg(c.valor, campo.Nome()));
            if (campo.Tipo() == TipoCampo::Inteiro) {
                // Integer fields take whole values of at most 9.0e15 in magnitude, which keeps the
                // cast below within the range where doubles hold integers exactly. For example,
                // 2,0 becomes 2, and 2,5 is refused.
                if (v != std::floor(v) || std::fabs(v) > 9.0e15)
                    falha(QStringLiteral("o valor %1 não é um número inteiro para o campo %2")
                              .arg(c.valor, campo.Nome()));
                q.valor.i = static_cast<std::int64_t>(v);
            } else {
                q.valor.d = v;
            }
            break;
        }
        case TipoCampo::Data: {
            bool ok = false;
            const QDate d = LeData(c.valor, &ok);
            // The date is parsed before the quote test, but a bare value fails with the same
            // message either way.
            if (!c.entreApostrofos || !ok)
                falha(QStringLiteral("o valor %1 não é uma data 'dd/mm/aaaa' para o campo %2")
                          .arg(valorDito, campo.Nome()));
            q.valor.i = d.toJulianDay();
            break;
        }
        case TipoCampo::DataHora: {
            bool ok = false;
            const QDateTime d = LeDataHora(c.valor, &ok);
            if (!c.entreApostrofos || !ok)
                falha(QStringLiteral(
                          "o valor %1 não é uma data 'dd/mm/aaaa' ou 'dd/mm/aaaa hh:mm:ss' para o campo %2")
                          .arg(valorDito, campo.Nome()));
            // One integer stands for the instant: the day's Julian number times MsDia, plus the
            // milliseconds since midnight. A value given as a date alone adds zero milliseconds.
            q.valor.i = d.date().toJulianDay() * MsDia + d.time().msecsSinceStartOfDay();
            break;
        }
        }
        r.push_back(q);
    }
    return r;
}

} // namespace tabela_interno

} // namespace brenvo
