# Shared by the whole-process benchmarks (sourced): a workspace holding the example declarant and a
# synthetic month in its source folder, and the measure of one command.
#
#   prepara_pasta [pasta a manter]          -> $pasta (temporary unless one is given)
#   prepara_mes FORMATO PRODUTORES RECEBIMENTOS [OPÇÕES DO GERADOR...]
#                                           -> $arquivo, generated straight into the source folder
#   mede VEZES COMANDO...                   -> "tempo cpu pico-kB": best wall and processor time of
#                                              VEZES runs (the machine may be shared), highest peak
#                                              memory; a failed run stops the benchmark

raiz="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# BRENVO_BIN: the programs of another build, kept aside (an earlier version measured against this one).
if [ -n "${BRENVO_BIN:-}" ]; then
    bin="$BRENVO_BIN"
else
    "$raiz/scripts/build.sh" >/dev/null
    bin="$raiz/build/bin"
fi

ie=0000000000183
cnpj=11222333000181
email=leite@exemplo.com.br

prepara_pasta() {
    if [ -n "${1:-}" ]; then
        pasta="$1"
        rm -rf "$pasta"
        mkdir -p "$pasta"
    else
        pasta="$(mktemp -d)"
        trap 'rm -rf "$pasta"' EXIT
    fi
}

prepara_mes() {
    local formato="$1" produtores="$2" recebimentos="$3"
    shift 3
    "$bin/brenvo-cli" declarante incluir --nome "LATICINIO EXEMPLO LTDA" --cnpj "$cnpj" --ie "$ie" \
        --email "$email" --pasta "$pasta" >/dev/null
    mkdir -p "$pasta/Arquivos_FonteDados"
    arquivo="$pasta/Arquivos_FonteDados/BRV_H_01_${ie}_202201.$formato"
    "$bin/gera-mes-sintetico" --formato "$formato" --ie "$ie" --cnpj "$cnpj" --email "$email" --ano 2022 \
        --mes 1 --produtores "$produtores" --recebimentos "$recebimentos" --saida "$arquivo" "$@" >/dev/null
}

mede() {
    local vezes="$1" melhor="" cpu="" pico=0 saida
    shift
    saida="$(mktemp)"
    for _ in $(seq "$vezes"); do
        if ! /usr/bin/time -f "%e %U %S %M" -o "$saida.tempo" "$@" >"$saida" 2>&1; then
            echo "falhou: $*" >&2
            cat "$saida" >&2
            rm -f "$saida" "$saida.tempo"
            exit 1
        fi
        local seg usr sys kb c
        read -r seg usr sys kb < <(tail -n 1 "$saida.tempo")
        c="$(awk -v u="$usr" -v s="$sys" 'BEGIN { print u + s }')"
        if [ -z "$melhor" ] || awk -v a="$seg" -v b="$melhor" 'BEGIN { exit !(a < b) }'; then melhor="$seg"; fi
        if [ -z "$cpu" ] || awk -v a="$c" -v b="$cpu" 'BEGIN { exit !(a < b) }'; then cpu="$c"; fi
        if [ "$kb" -gt "$pico" ]; then pico="$kb"; fi
    done
    rm -f "$saida" "$saida.tempo"
    echo "$melhor $cpu $pico"
}
