#!/usr/bin/env bash
# The whole import of a synthetic month through `brenvo-cli importar` (workspace, register, catalogue,
# every check, the three tables, the load copy written back), measured against `xmllint --noout` on the
# same file in the same run: wall time and peak memory of each, and peak memory over the file's size.
#
#   bench/importa_xml.sh [produtores] [recebimentos-por-produtor] [pasta de trabalho a manter]
#
# Defaults: 20 000 producers x 30 receipts (600 000 receipts, about 95 MB); the best of BRENVO_RODADAS
# runs (3). build/bin/bench_importa_xml times the reader alone and the load copy written back.
set -euo pipefail
source "$(dirname "$0")/comum.sh"
produtores="${1:-20000}"
recebimentos="${2:-30}"
rodadas="${BRENVO_RODADAS:-3}"
prepara_pasta "${3:-}"
prepara_mes xml "$produtores" "$recebimentos"
bytes=$(stat -c %s "$arquivo")

read -r t_imp c_imp kb_imp < <(mede "$rodadas" "$bin/brenvo-cli" importar "$arquivo" --pasta "$pasta" --sim)
read -r t_lint c_lint kb_lint < <(mede "$rodadas" xmllint --noout "$arquivo")

awk -v n="$produtores" -v m="$recebimentos" -v b="$bytes" -v ti="$t_imp" -v ki="$kb_imp" \
    -v tl="$t_lint" -v kl="$kb_lint" 'BEGIN {
    mb = b / 1048576
    printf "mês: %d produtores x %d recebimentos = %d recebimentos; arquivo %.1f MB\n\n", n, m, n * m, mb
    printf "%-40s %10s %11s %10s\n", "", "tempo (s)", "pico (MB)", "pico/arq."
    printf "%-40s %10.2f %11.1f %9.2fx\n", "brenvo-cli importar (processo inteiro)", ti, ki / 1024, ki / 1024 / mb
    printf "%-40s %10.2f %11.1f %9.2fx\n", "xmllint --noout", tl, kl / 1024, kl / 1024 / mb
    printf "\nimportar / xmllint: %.2f do tempo (meta: ate 1,00); pico %.2fx o arquivo (meta: ate 4,00x)\n", ti / tl, ki / 1024 / mb
}'
