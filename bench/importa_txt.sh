#!/usr/bin/env bash
# The text import of a synthetic month (20 000 producers x 30 receipts: 600 000 receipt lines, about
# 30 MB) against a field-splitting pass of awk over the same file, in the same run:
#     awk -F'|' '{n+=NF} END{print n}'
# Ours is the whole `brenvo-cli importar` (workspace, register, catalogue, the reader, the tables); the
# file is generated straight into the workspace's source folder, so no copy of it is timed. Both sides
# are whole processes timed by /usr/bin/time (wall time and peak resident memory); the best of the runs
# counts. build/bin/bench_importa_txt times the reader alone.
#
# Arguments: [produtores] [recebimentos-por-produtor] [execuções]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/build.sh" >/dev/null
bin="$raiz/build/bin"

produtores="${1:-20000}"
recebimentos="${2:-30}"
vezes="${3:-3}"
ie=0000000000183
cnpj=11222333000181
email=laticinio@exemplo.com.br

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
pasta="$tmp/instalacao"
mkdir -p "$pasta/Arquivos_FonteDados"
"$bin/brenvo-cli" --pasta "$pasta" declarante incluir --nome "LATICINIO EXEMPLO LTDA" --cnpj "$cnpj" \
    --ie "$ie" --email "$email" >/dev/null
arquivo="$pasta/Arquivos_FonteDados/BRV_H_01_${ie}_202201.txt"
"$bin/gera-mes-sintetico" --formato txt --ie "$ie" --cnpj "$cnpj" --email "$email" --ano 2022 --mes 1 \
    --produtores "$produtores" --recebimentos "$recebimentos" --saida "$arquivo" >/dev/null
bytes="$(stat -c %s "$arquivo")"

# Runs the command $vezes times; prints the best wall time, the best processor time (user + system:
# on a shared machine the steadier figure) and the highest peak memory (KiB). The month is clean, so
# anything but success stops the bench.
mede() {
    local melhor="" cpu="" pico=0
    for _ in $(seq "$vezes"); do
        local estado=0
        /usr/bin/time -f "%e %U %S %M" -o "$tmp/tempo" "$@" >"$tmp/saida" 2>&1 || estado=$?
        if [ "$estado" -ne 0 ]; then
            echo "falhou ($estado): $*" >&2
            cat "$tmp/saida" >&2
            exit 1
        fi
        read -r seg usr sys kb < <(tail -n 1 "$tmp/tempo")
        local c
        c="$(awk -v u="$usr" -v s="$sys" 'BEGIN{print u + s}')"
        if [ -z "$melhor" ] || awk -v a="$seg" -v b="$melhor" 'BEGIN{exit !(a < b)}'; then melhor="$seg"; fi
        if [ -z "$cpu" ] || awk -v a="$c" -v b="$cpu" 'BEGIN{exit !(a < b)}'; then cpu="$c"; fi
        if [ "$kb" -gt "$pico" ]; then pico="$kb"; fi
    done
    echo "$melhor $cpu $pico"
}

rotulo="brenvo-cli importar"
nosso="$(mede "$bin/brenvo-cli" --pasta "$pasta" --sim importar "$arquivo" --ie "$ie")"
deles="$(mede awk -F'|' '{n+=NF} END{print n}' "$arquivo")"
read -r seg_nosso cpu_nosso kb_nosso <<<"$nosso"
read -r seg_awk cpu_awk kb_awk <<<"$deles"

awk -v mb="$(awk -v b="$bytes" 'BEGIN{print b / 1048576}')" -v rot="$rotulo" \
    -v sn="$seg_nosso" -v cn="$cpu_nosso" -v kn="$kb_nosso" -v sa="$seg_awk" -v ca="$cpu_awk" -v ka="$kb_awk" \
    -v p="$produtores" -v r="$recebimentos" -v v="$vezes" 'BEGIN {
    printf "mês: %d produtores x %d recebimentos, %.1f MiB; melhor de %d execuções\n\n", p, r, mb, v
    printf "%-36s %10s %10s %12s %10s\n", "", "tempo (s)", "CPU (s)", "pico (MiB)", "pico/arq."
    printf "%-36s %10.2f %10.2f %12.1f %9.2fx\n", rot, sn, cn, kn / 1024, kn / 1024 / mb
    printf "%-36s %10.2f %10.2f %12.1f %9.2fx\n", "awk -F\"|\" {n+=NF}", sa, ca, ka / 1024, ka / 1024 / mb
    printf "\ntempo / awk: %.2fx, CPU / awk: %.2fx (meta: até 2x); pico / arquivo: %.2fx (meta: até 4x)\n", \
        sn / sa, (ca > 0 ? cn / ca : 0), kn / 1024 / mb
}'
