# bash completion for brenvo-cli
_brenvo_cli() {
    local cur prev comandos globais i comando=""
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    comandos="verificar formatar declarante comprimir descomprimir importar gerar-midia demo midias transmitir visualizar exportar protocolo versao atualizacao consulta-cadastro exemplos arquivo conferir"
    globais="--pasta --modo --sim --help --version"

    case "$prev" in
        --pasta) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --modo) COMPREPLY=($(compgen -W "H P" -- "$cur")); return ;;
    esac

    for ((i = 1; i < COMP_CWORD; i++)); do
        case "${COMP_WORDS[i]}" in
            --pasta | --modo) ((i++)) ;;
            -*) ;;
            *) comando="${COMP_WORDS[i]}"; break ;;
        esac
    done

    if [ -z "$comando" ]; then
        COMPREPLY=($(compgen -W "$comandos $globais" -- "$cur"))
        return
    fi

    case "$comando" in
        verificar)
            [ "$prev" = verificar ] && COMPREPLY=($(compgen -W "cpf cnpj ie cep uf placa masp chave email" -- "$cur")) ;;
        formatar)
            [ "$prev" = formatar ] && COMPREPLY=($(compgen -W "cnpj ie" -- "$cur")) ;;
        declarante)
            if [ "$prev" = declarante ]; then
                COMPREPLY=($(compgen -W "incluir listar editar excluir" -- "$cur"))
            else
                COMPREPLY=($(compgen -W "--nome --cnpj --ie --email --cnae --segmento $globais" -- "$cur"))
            fi ;;
        importar | gerar-midia)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--ie --sem-movimento --json $globais" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.@(xml|txt|xlsx|XML|TXT|XLSX)' -- "$cur") $(compgen -d -- "$cur"))
            fi ;;
        conferir)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--ie --tolerancia-litros --tolerancia-percentual $globais" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.@(xml|txt|xlsx|XML|TXT|XLSX)' -- "$cur") $(compgen -d -- "$cur"))
            fi ;;
        transmitir | descomprimir)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "$globais" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -- "$cur"))
            fi ;;
        midias | arquivo)
            COMPREPLY=($(compgen -W "--ie $globais" -- "$cur")) ;;
        visualizar)
            if [[ "$cur" == -* ]]; then
                COMPREPLY=($(compgen -W "--texto --xml $globais" -- "$cur"))
            else
                COMPREPLY=($(compgen -f -X '!*.zib' -- "$cur") $(compgen -d -- "$cur"))
            fi ;;
        protocolo)
            case "$prev" in
                --pdf) COMPREPLY=($(compgen -f -X '!*.pdf' -- "$cur") $(compgen -d -- "$cur")) ;;
                *) if [[ "$cur" == -* ]]; then
                       COMPREPLY=($(compgen -W "--pdf $globais" -- "$cur"))
                   else
                       COMPREPLY=($(compgen -f -X '!*.zib' -- "$cur") $(compgen -d -- "$cur"))
                   fi ;;
            esac ;;
        exportar)
            case "$prev" in
                --csv) COMPREPLY=($(compgen -d -- "$cur")) ;;
                --xlsx) COMPREPLY=($(compgen -f -X '!*.xlsx' -- "$cur") $(compgen -d -- "$cur")) ;;
                *) if [[ "$cur" == -* ]]; then
                       COMPREPLY=($(compgen -W "--xlsx --csv $globais" -- "$cur"))
                   else
                       COMPREPLY=($(compgen -f -X '!*.zib' -- "$cur") $(compgen -d -- "$cur"))
                   fi ;;
            esac ;;
        *)
            COMPREPLY=($(compgen -f -W "$globais" -- "$cur")) ;;
    esac
}
complete -F _brenvo_cli brenvo-cli
