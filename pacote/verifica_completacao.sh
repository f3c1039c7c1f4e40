#!/usr/bin/env bash
# The bash completion of brenvo-cli on names as an office keeps them: blanks and accents in folder and
# file names, folders to descend into, extensions in capitals.
# Usage: verifica_completacao.sh COMPLETION_FILE
set -euo pipefail
completacao="$(realpath "$1")"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir -p "Área de trabalho/sub pasta" "Arquivos ZIB"
touch "Área de trabalho/mês 1.zib" "Área de trabalho/outro.txt" "mídia x.ZIB" "fonte (março).xml" nota.pdf

# shellcheck source=/dev/null
source "$completacao"
# compopt acts only inside a completion readline runs: here it records what was asked.
compopt() { opcoes+=("$*"); }

falhas=0
confere() {
    local esperado="$1"
    shift
    opcoes=()
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    # As in an interactive shell: no errexit, no nounset.
    set +eu
    _brenvo_cli
    set -eu
    local obtido
    obtido="$(printf '[%s]' "${COMPREPLY[@]}")"
    [ ${#COMPREPLY[@]} -eq 0 ] && obtido=""
    if [ "$obtido" != "$esperado" ]; then
        echo "completar '${COMP_WORDS[*]}': esperado $esperado, obtido $obtido"
        falhas=$((falhas + 1))
    fi
}
confere_nomes_de_arquivo() {
    if [ "${opcoes[*]:-}" != "-o filenames" ]; then
        echo "completar '${COMP_WORDS[*]}' sem compopt -o filenames: ${opcoes[*]:-}"
        falhas=$((falhas + 1))
    fi
}

# A folder with blanks, whole, as one reply; readline quotes it (-o filenames).
confere "[Área de trabalho]" brenvo-cli visualizar "Á"
confere_nomes_de_arquivo
# Into the folder, as typed with escapes or in quotes: only media and folders.
confere "[Área de trabalho/mês 1.zib][Área de trabalho/sub pasta]" brenvo-cli visualizar 'Área\ de\ trabalho/'
confere "[Área de trabalho/mês 1.zib]" brenvo-cli visualizar '"Área de trabalho/m'
confere "[Área de trabalho/mês 1.zib]" brenvo-cli visualizar "'Área de trabalho/m"
confere "[mídia x.ZIB]" brenvo-cli protocolo "m"
confere "[fonte (março).xml]" brenvo-cli importar "f"
confere "[nota.pdf]" brenvo-cli protocolo x.zib --pdf "n"
# Folders only where a folder is asked for.
confere "[Área de trabalho]" brenvo-cli --pasta "Ár"
confere "[Arquivos ZIB]" brenvo-cli exportar x.zib --csv "Arq"
confere_nomes_de_arquivo
# Commands and options are words, not files.
confere "[visualizar]" brenvo-cli vis
confere "[--texto]" brenvo-cli visualizar --t
[ ${#opcoes[@]} -eq 0 ] || { echo "opção completada como nome de arquivo"; falhas=$((falhas + 1)); }

[ "$falhas" -eq 0 ] || exit 1
echo "ok: completação"
