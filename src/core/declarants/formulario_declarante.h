#pragma once
// The register form of the declarant page: its maintenance bar, its edit boxes and its segment
// drop-down, over the declarant table and the segment list. The window forwards each click and each
// keystroke here and mirrors the table's current row.

#include "sistema/sistema.h"

#include <QString>

namespace brenvo {

// The maintenance bar's buttons, in their order on the bar.
enum class BotaoManutencao { Inserir, Excluir, Editar, Gravar, Cancelar };

struct EstadoBarraManutencao {
    bool inserir = false, excluir = false, editar = false, gravar = false, cancelar = false;
};
// Which buttons act in the table's present state.
EstadoBarraManutencao RetornaEstadoBarraManutencao(const Tabela& t);

// A click of the bar. False when the operation was refused (the rules showed why) or did nothing.
// A post that went through, or a delete, leaves the register file saved.
bool AcionaBotaoManutencao(Sistema& s, BotaoManutencao botao);

// The form's edit boxes, in their order: the field, the box's label, the box's name, and the option
// of the command line that types into it.
struct CaixaFormularioDeclarante {
    const char* campo;
    const char* rotulo;
    const char* nome;
    const char* opcao;
};
inline constexpr CaixaFormularioDeclarante kCaixasFormularioDeclarante[] = {
    {"NM_DECLARANTE", "Nome declarante:", "edtNomeDeclarante", "nome"},
    {"CD_IE", "Inscrição Estadual:", "edtInscricaoEstadual", "ie"},
    {"CD_CNPJ", "CNPJ:", "edtCnpj", "cnpj"},
    {"CD_CNAE", "CNAE:", "edtCnae", "cnae"},
    {"DS_EMAIL", "email :", "edtEmail", "email"},
};

// Text typed into the edit box of a field of the current row; nothing while the table is not being
// edited. The name is kept in upper case. Typing on the form is interactive editing, so the post that
// follows is validated.
void DigitaCampoDeclarante(Sistema& s, const QString& campo, const QString& texto);
// A choice in the segment drop-down: the entry becomes the selected segment and the row's DS_SEGMENTO.
void EscolheSegmentoDeclarante(Sistema& s, int indice);
// The drop-down entry named by its code ("01") or its whole text ("01 - Brenvo", case ignored); -1
// when there is none.
int ProcuraSegmento(const ListaSegmentos& seg, const QString& pedido);
// The drop-down shows the current row's segment: its entry, or none when the row's text is no entry.
void SincronizaSegmentoDoFormulario(Sistema& s);

// The status-panel hint of an edit box (the IE box has none).
QString RetornaDicaCampoDeclarante(const QString& campo);

// Saves the register when it changed and no edit is pending; a failure is shown. The selected list
// line follows only when it is the current row's.
void GravaCadastroSeAlterado(Sistema& s);

} // namespace brenvo
