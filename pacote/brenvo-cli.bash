# bash completion for brenvo-cli
#
# Paths are completed as bash's own completion does: "compopt -o filenames" lets readline quote what it
# inserts (spaces, accents) and add the "/" that descends into a folder. Replies are read one per line,
# never split on blanks.

# The word being completed without the shell's quoting ('...', "...", \x), as compgen wants it.
_brenvo_cli_sem_aspas() {
    local s="$1" r="" c q="" i
    for ((i = 0; i < ${#s}; i++)); do
        c="${s:i:1}"
        if [ "$q" = "'" ]; then
            if [ "$c" = "'" ]; then q=""; else r+="$c"; fi
        elif [ "$q" = '"' ]; then
            if [ "$c" = '"' ]; then
                q=""
            elif [ "$c" = '\' ] && ((i + 1 < ${#s})); then
                ((i++))
                r+="${s:i:1}"
            else
                r+="$c"
            fi
        else
            case "$c" in
            \\) ((i++)); r+="${s:i:1}" ;;
            \' | \") q="$c" ;;
            *) r+="$c" ;;
            esac
        fi
    done
    printf '%s' "$r"
}

# Files whose names end in one of the extensions given (any case), and every folder; with no extension,
# every file.
_brenvo_cli_caminhos() {
    local palavra linha extensoes=("$@") ext
    palavra="$(_brenvo_cli_sem_aspas "$cur")"
    compopt -o filenames 2>/dev/null
    while IFS= read -r linha; do
        local real="$linha"
        # compgen keeps a leading "~/" as typed.
        [[ "$real" == "~/"* ]] && real="$HOME/${real:2}"
        if [ -d "$real" ] || [ ${#extensoes[@]} -eq 0 ]; then
            COMPREPLY+=("$linha")
            continue
        fi
        for ext in "${extensoes[@]}"; do
            if [[ "${linha,,}" == *."${ext,,}" ]]; then
                COMPREPLY+=("$linha")
                break
            fi
        done
    done < <(compgen -f -- "$palavra")
}

# Folders only.
_brenvo_cli_pastas() {
    local linha
    compopt -o filenames 2>/dev/null
    while IFS= read -r linha; do
        COMPREPLY+=("$linha")
    done < <(compgen -d -- "$(_brenvo_cli_sem_aspas "$cur")")
}

# Words of a fixed list.
_brenvo_cli_palavras() {
    local linha
    while IFS= read -r linha; do
        COMPREPLY+=("$linha")
    done < <(compgen -W "$1" -- "$cur")
}

_brenvo_cli() {
    local cur prev comandos globais i comando=""
    COMPREPLY=()
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    comandos="verificar formatar declarante comprimir descomprimir importar gerar-midia demo midias transmitir visualizar exportar protocolo versao atualizacao consulta-cadastro exemplos arquivo conferir"
    globais="--pasta --modo --sim --help --version"

    case "$prev" in
    --pasta) _brenvo_cli_pastas; return ;;
    --modo) _brenvo_cli_palavras "H P"; return ;;
    esac

    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
        --pasta | --modo) ((i++)) ;;
        -*) ;;
        *) comando="${COMP_WORDS[i]}"; break ;;
        esac
    done

    if [ -z "$comando" ]; then
        _brenvo_cli_palavras "$comandos $globais"
        return
    fi

    case "$comando" in
    verificar)
        [ "$prev" = verificar ] && _brenvo_cli_palavras "cpf cnpj ie cep uf placa masp chave email" ;;
    formatar)
        [ "$prev" = formatar ] && _brenvo_cli_palavras "cnpj ie" ;;
    declarante)
        if [ "$prev" = declarante ]; then
            _brenvo_cli_palavras "incluir listar editar excluir"
        else
            _brenvo_cli_palavras "--nome --cnpj --ie --email --cnae --segmento $globais"
        fi ;;
    importar | gerar-midia)
        if [[ "$cur" == -* ]]; then
            _brenvo_cli_palavras "--ie --sem-movimento --json $globais"
        else
            _brenvo_cli_caminhos xml txt xlsx
        fi ;;
    conferir)
        if [[ "$cur" == -* ]]; then
            _brenvo_cli_palavras "--ie --tolerancia-litros --tolerancia-percentual $globais"
        else
            _brenvo_cli_caminhos xml txt xlsx
        fi ;;
    transmitir | descomprimir)
        if [[ "$cur" == -* ]]; then
            _brenvo_cli_palavras "$globais"
        else
            _brenvo_cli_caminhos
        fi ;;
    midias | arquivo)
        _brenvo_cli_palavras "--ie $globais" ;;
    visualizar)
        if [[ "$cur" == -* ]]; then
            _brenvo_cli_palavras "--texto --xml $globais"
        else
            _brenvo_cli_caminhos zib
        fi ;;
    protocolo)
        case "$prev" in
        --pdf) _brenvo_cli_caminhos pdf ;;
        *) if [[ "$cur" == -* ]]; then
               _brenvo_cli_palavras "--pdf $globais"
           else
               _brenvo_cli_caminhos zib
           fi ;;
        esac ;;
    exportar)
        case "$prev" in
        --csv) _brenvo_cli_pastas ;;
        --xlsx) _brenvo_cli_caminhos xlsx ;;
        *) if [[ "$cur" == -* ]]; then
               _brenvo_cli_palavras "--xlsx --csv $globais"
           else
               _brenvo_cli_caminhos zib
           fi ;;
        esac ;;
    *)
        if [[ "$cur" == -* ]]; then
            _brenvo_cli_palavras "$globais"
        else
            _brenvo_cli_caminhos
        fi ;;
    esac
}
complete -F _brenvo_cli brenvo-cli
