/*
 * The register form's actions on the declarant table. Button states come from the table's state,
 * and every click is checked against them before the table is called. Typing and segment choices
 * go into the row being edited. A successful post ends in GravaCadastroSeAlterado.
 * AcionaBotaoManutencao switches interactive editing on before acting, so the post that follows is
 * validated. After an insert or a cancel, the segment drop-down is resynchronised with the row's
 * DS_SEGMENTO.
 */
#include "declarants/formulario_declarante.h"

#include "declarants/declarantes.h"
#include "declarants/registro_declarantes.h"
#include "util/texto.h"

namespace brenvo {

EstadoBarraManutencao RetornaEstadoBarraManutencao(const Tabela& t) {
    EstadoBarraManutencao b;
    // A closed or read-only table leaves every flag false.
    if (!t.Aberta() || t.SomenteLeitura()) return b;
    const bool editando = t.EmEdicao();
    const bool temLinhas = t.QuantidadeRegistros() > 0;
    b.inserir = !editando;
    b.editar = !editando && temLinhas;
    // Deleting while inserting drops the new row.
    b.excluir = temLinhas || t.Estado() == EstadoTabela::Insercao;
    b.gravar = editando;
    b.cancelar = editando;
    return b;
}

bool AcionaBotaoManutencao(Sistema& s, BotaoManutencao botao) {
    AcionaBarraManutencao(s);
    Tabela& t = s.dados->cdsDeclarantes;
    // The state is taken before acting; a button whose flag is false returns false without
    // touching the table.
    const EstadoBarraManutencao b = RetornaEstadoBarraManutencao(t);
    try {
        switch (botao) {
        case BotaoManutencao::Inserir:
            if (!b.inserir) return false;
            t.Insere();
            SincronizaSegmentoDoFormulario(s);
            return true;
        case BotaoManutencao::Excluir:
            if (!b.excluir) return false;
            t.Exclui();
            return true;
        case BotaoManutencao::Editar:
            if (!b.editar) return false;
            t.Edita();
            return true;
        case BotaoManutencao::Gravar:
            if (!b.gravar) return false;
            t.Grava();
            // Reached only when Grava did not throw, so the save sees a posted row.
            GravaCadastroSeAlterado(s);
            return true;
        case BotaoManutencao::Cancelar:
            if (!b.cancelar) return false;
            t.Cancela();
            SincronizaSegmentoDoFormulario(s);
            return true;
        }
    } catch (const Abort&) {
        // The rule that refused has said why.
    } catch (const ErroTabela& e) {
        // Table errors are shown here, while Abort stays silent.
        s.ui.Mensagem(e.Mensagem());
    }
    return false;
}

void DigitaCampoDeclarante(Sistema& s, const QString& campo, const QString& texto) {
    Tabela& t = s.dados->cdsDeclarantes;
    // With no edit in progress, or a field the table lacks, the text is dropped.
    if (!t.EmEdicao() || t.ProcuraCampo(campo) < 0) return;
    s.ConsiderarProcedimentoDados = true;
    try {
        // Only the name is upper-cased; every other field keeps the typed text.
        t.DefineTexto(campo, campo == QLatin1String("NM_DECLARANTE") ? Maiusculas8Bits(texto) : texto);
    } catch (const ErroTabela&) {
        // A read-only field keeps its value; the box shows it again.
    }
}

void EscolheSegmentoDeclarante(Sistema& s, int indice) {
    ListaSegmentos& seg = s.leiautes.Segmentos;
    if (indice < 0 || indice >= seg.Itens.size()) return;
    seg.ItemIndex = indice;
    Tabela& t = s.dados->cdsDeclarantes;
    // The drop-down selection changes even when not editing, but the row is written only during an
    // edit.
    if (!t.EmEdicao()) return;
    s.ConsiderarProcedimentoDados = true;
    t.DefineTexto("DS_SEGMENTO", seg.Itens[indice]);
}

int ProcuraSegmento(const ListaSegmentos& seg, const QString& pedido) {
    const QString p = pedido.trimmed();
    for (int i = 0; i < seg.Itens.size(); ++i)
        if (seg.Itens[i].compare(p, Qt::CaseInsensitive) == 0 || seg.Itens[i].left(2) == p) return i;
    return -1;
}

void SincronizaSegmentoDoFormulario(Sistema& s) {
    ListaSegmentos& seg = s.leiautes.Segmentos;
    const Tabela& t = s.dados->cdsDeclarantes;
    if (seg.Itens.isEmpty() || !t.Aberta()) return;
    if (t.QuantidadeRegistros() == 0 && !t.EmEdicao()) return;
    // indexOf gives -1 for a text that is no entry, clearing the selection.
    seg.ItemIndex = static_cast<int>(seg.Itens.indexOf(t.Texto("DS_SEGMENTO")));
}

QString RetornaDicaCampoDeclarante(const QString& campo) {
    if (campo == QLatin1String("NM_DECLARANTE")) return QStringLiteral("Informar nome do declarante");
    if (campo == QLatin1String("CD_CNPJ")) return QStringLiteral("Informar o número do CNPJ");
    if (campo == QLatin1String("CD_CNAE")) return QStringLiteral("Informar o código CNAE");
    if (campo == QLatin1String("DS_EMAIL")) return QStringLiteral("Informar endereço de email principal");
    // Any other field, CD_IE included, gets an empty hint.
    return QString();
}

void GravaCadastroSeAlterado(Sistema& s) {
    const Tabela& t = s.dados->cdsDeclarantes;
    if (t.EmEdicao() || t.ContadorAlteracoes() <= 0) return;
    // The save refreshes the selected list line from the current row; after an insert that row is
    // another declarant, whose line comes with the next build of the list.
    EstadoTela& e = s.tela;
    const int indice = e.indiceDeclarante;
    if (e.TemLinhaDeclaranteSelecionada() &&
        RetornaIdLinhaDeclarante(e.LinhaDeclaranteSelecionada()) != t.Inteiro("ID"))
        e.indiceDeclarante = -1;
    GravaDeclarantesNoFechamento(s);
    e.indiceDeclarante = indice;
}

} // namespace brenvo
