/*
 * Implements the grid tools over a Tabela, asking and reporting through Interacao. Filtrar,
 * DesfazerFiltro, Classificar and LimpaDataSet change the table's filter or active index, and
 * those changes stay after the call. ContarRegistros and SomarColuna only read, holding a
 * CongelamentoTabela while they go over the rows. Every tool given a Tabela pointer does nothing,
 * or reports, when that pointer is null.
 */
#include "data/ferramentas_grade.h"

#include "util/formatos.h"

namespace brenvo {

QString NomeExibicaoColuna(const Tabela& t, RefCampo coluna) {
    return t.CampoDef(coluna).RotuloExibicao();
}

bool Filtrar(Interacao& ui, Tabela* t, RefCampo coluna) {
    if (!t) {
        ui.Mensagem(QStringLiteral("Nenhum DataSet definido para esta grade!"));
        return false;
    }
    if (!t->Aberta() || t->Vazia()) {
        ui.Mensagem(QStringLiteral("Tabela vazia!"));
        return false;
    }
    if (t->Nulo(coluna)) {
        ui.Mensagem(QStringLiteral("Filtro não aplicável! sem valor no campo"));
        return false;
    }
    const Campo& c = t->CampoDef(coluna);
    const QString nome = c.RotuloExibicao();
    QString valor = t->Texto(coluna);
    // Cancel returns true with the filter unchanged; otherwise the typed text comes back in valor.
    if (!ui.PedeTexto(QStringLiteral("Pesquisa de ") + nome, QStringLiteral("Informe conteúdo para: ") + nome,
                      valor))
        return true;

    // The condition is built from the value read, never from the text as typed, so that typed text can
    // only ever be a value.
    const auto naoNumerico = [&] {
        ui.Mensagem(QStringLiteral("Filtro não aplicável! O valor informado (") + valor +
                    QStringLiteral(") não é um número válido para a coluna ") + nome);
        return true;
    };
    QString condicao;
    switch (c.Tipo()) {
    case TipoCampo::Texto:
        // The text value enters the condition as a literal quoted by ApostrofaTexto.
        condicao = c.Nome() + QLatin1Char('=') + ApostrofaTexto(valor);
        break;
    case TipoCampo::Inteiro: {
        bool ok = false;
        const int v = LeInteiro(valor, &ok);
        if (!ok) return naoNumerico();
        // The number is written back with QString::number, so a typed "007" becomes a comparison
        // with 7.
        condicao = c.Nome() + QLatin1Char('=') + QString::number(v);
        break;
    }
    case TipoCampo::Decimal: {
        bool ok = false;
        const double v = LeDecimal(valor, &ok);
        if (!ok) return naoNumerico();
        condicao = c.Nome() + QLatin1Char('=') + FormataFloatGeral(v);
        break;
    }
    default:
        ui.Mensagem(QStringLiteral("Filtro não aplicável a esta coluna!"));
        return true;
    }
    // The new condition replaces any earlier filter; it is not joined to it.
    t->DefineFiltro(condicao);
    t->DefineFiltrada(true);
    return true;
}

void DesfazerFiltro(Tabela* t) {
    if (!t) return;
    t->DefineFiltrada(false);
    t->DefineFiltro(QString());
}

void Classificar(Interacao& ui, Tabela* t, RefCampo coluna) {
    if (!t) return;
    int i = -1;
    try {
        i = t->IndiceCampo(coluna);
    } catch (const ErroTabela&) {
        ui.Mensagem(QStringLiteral("Classificação não aplicável a esta coluna!"));
        return;
    }
    const Campo& c = t->CampoDef(i);
    try {
        // Descending only when the active index is this column's _ASC, case ignored. Any other
        // active index, none included, gives ascending: with CODIGO_ASC active, sorting CODIGO
        // picks CODIGO_DESC.
        const bool descendente =
            t->IndiceAtivo().compare(c.Nome() + QStringLiteral("_ASC"), Qt::CaseInsensitive) == 0;
        DefinicaoIndice d;
        d.nome = c.Nome() + (descendente ? QStringLiteral("_DESC") : QStringLiteral("_ASC"));
        d.campos = c.Nome();
        d.descendente = descendente;
        // Each index is added once and then reused, so repeated sorts only switch between the two
        // indexes.
        if (!t->ExisteIndice(d.nome)) t->AdicionaIndice(d);
        t->DefineIndiceAtivo(d.nome);
    } catch (const std::exception&) {
        ui.Mensagem(QStringLiteral("Ocorreu um erro ao tentar classificar a coluna ") + c.RotuloExibicao());
    }
}

void ContarRegistros(Interacao& ui, Tabela* t) {
    if (!t || !t->Aberta() || t->Vazia()) return;
    CongelamentoTabela congelada(*t);
    // The current row is marked before Ultimo moves to the last row, and it is restored
    // afterwards; an empty marker means there is no row to return to.
    const Marcador atual = t->MarcaLinhaAtual();
    t->Ultimo();
    ui.Mensagem(QStringLiteral("Quantidade atual de registros: ") +
                QString::number(t->QuantidadeRegistros()));
    if (!atual.Vazio()) t->VaiParaMarcador(atual);
}

void SomarColuna(Interacao& ui, Tabela* t, RefCampo coluna) {
    if (!t || !t->Aberta() || t->Vazia()) return;
    const int i = t->IndiceCampo(coluna);
    const Campo& c = t->CampoDef(i);
    if (!c.Numerico()) {
        ui.Mensagem(QStringLiteral("Aplicável somente a campos númericos"));
        return;
    }
    // In ten-thousandths, as a whole number, so that 0,1 + 0,2 is 0,3 and not 0,30000000000000004.
    qint64 total = 0;
    {
        CongelamentoTabela congelada(*t);
        const int n = t->QuantidadeRegistros();
        // Reads by position with NuloEm and ValorEm, so the current row never moves, and null
        // cells are skipped. Each value is scaled by 10000 and rounded by ArredondaParaPar before
        // it is added, so 12,34567 counts as 123457.
        for (int p = 0; p < n; ++p)
            if (!t->NuloEm(p, i)) total += ArredondaParaPar(t->ValorEm(p, i).toDouble() * 10000.0);
    }
    ui.Mensagem(QStringLiteral("Soma do campo ") + c.RotuloExibicao() + QStringLiteral(" é :") +
                QLatin1Char('\n') +
                FormataNumero(static_cast<double>(total) / 10000.0, QStringLiteral("#,##0.#")));
}

void LimpaDataSet(Tabela& t) {
    t.Fecha();
    t.DefineIndiceAtivo(QString());
    t.DefineFiltrada(false);
    t.DefineFiltro(QString());
}

} // namespace brenvo
