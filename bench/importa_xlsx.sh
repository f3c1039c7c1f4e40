#!/usr/bin/env bash
# The spreadsheet import of a synthetic month (20 000 producers x 30 receipts = 600 000 receipts by
# default) against `unzip -p` of the same workbook to /dev/null, in the same run: wall time, processor
# time and peak memory of each, and the uncompressed size of the sheets.
#
#   bench/importa_xlsx.sh [produtores] [recebimentos-por-produtor]
set -euo pipefail
source "$(dirname "$0")/comum.sh"
produtores="${1:-20000}"
recebimentos="${2:-30}"
prepara_pasta
prepara_mes xlsx "$produtores" "$recebimentos"

planilhas=$(unzip -l "$arquivo" 'xl/worksheets/*' | awk 'END { print $1 }')
echo "arquivo: $(du -k "$arquivo" | cut -f1) kB; planilhas descomprimidas: $((planilhas / 1000)) kB"
cli=$(mede 3 "$bin/brenvo-cli" --pasta "$pasta" --sim importar "$arquivo")
zip=$(mede 3 sh -c "unzip -p '$arquivo' > /dev/null")
awk -v c="$cli" -v z="$zip" -v p="$planilhas" 'BEGIN {
    split(c, a); split(z, b)
    printf "%-36s %9s %9s %10s %12s\n", "", "tempo (s)", "CPU (s)", "pico (MB)", "x planilhas"
    printf "%-36s %9.2f %9.2f %10.1f %11.2fx\n", "brenvo-cli importar", a[1], a[2], a[3] / 1024, a[3] * 1024 / p
    printf "%-36s %9.2f %9.2f %10.1f %11.2fx\n", "unzip -p > /dev/null", b[1], b[2], b[3] / 1024, b[3] * 1024 / p
    printf "\nimportar / unzip: %.2fx do tempo, %.2fx do processador (meta: até 4x)\n", a[1] / b[1], a[2] / (b[2] > 0 ? b[2] : 0.01)
}'
