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
source "$(dirname "$0")/comum.sh"
produtores="${1:-20000}"
recebimentos="${2:-30}"
vezes="${3:-3}"
prepara_pasta
prepara_mes txt "$produtores" "$recebimentos"
bytes="$(stat -c %s "$arquivo")"

rotulo="brenvo-cli importar"
nosso="$(mede "$vezes" "$bin/brenvo-cli" --pasta "$pasta" --sim importar "$arquivo" --ie "$ie")"
deles="$(mede "$vezes" awk -F'|' '{n+=NF} END{print n}' "$arquivo")"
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
