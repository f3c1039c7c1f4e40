#!/usr/bin/env bash
# The spreadsheet import of a synthetic month (20 000 producers x 30 receipts = 600 000 receipts by
# default) against `unzip -p` of the same workbook to /dev/null, in the same run: wall time, processor
# time and peak memory of each, and the uncompressed size of the sheets.
#
# When brenvo-cli has its `importar` command the import goes through it, as a user would run it;
# otherwise the direct driver (bench_importa_xlsx) measures the reader and ImportaTabelasDoXLS.
#
#   bench/importa_xlsx.sh [produtores] [recebimentos-por-produtor]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/build.sh" >/dev/null
bin="$raiz/build/bin"
produtores="${1:-20000}"
recebimentos="${2:-30}"

pasta="$(mktemp -d)"
trap 'rm -rf "$pasta"' EXIT
ie=0000000000183
cnpj=11222333000181
email=leite@exemplo.com.br
area="$pasta/instalacao"
mkdir -p "$area/Arquivos_FonteDados"
arquivo="$area/Arquivos_FonteDados/BRV_H_01_${ie}_202201.xlsx"
"$bin/gera-mes-sintetico" --formato xlsx --ie "$ie" --cnpj "$cnpj" --email "$email" --ano 2022 --mes 1 \
    --produtores "$produtores" --recebimentos "$recebimentos" --saida "$arquivo" >/dev/null

if ! "$bin/brenvo-cli" --help 2>/dev/null | grep -qE '^ +importar'; then
    echo "brenvo-cli ainda sem o comando importar: leitura e importação medidas pelo driver direto"
    exec "$bin/bench_importa_xlsx" --arquivo "$arquivo"
fi

planilhas=$(unzip -l "$arquivo" 'xl/worksheets/*' | awk 'END { print $1 }')
echo "arquivo: $(du -k "$arquivo" | cut -f1) kB; planilhas descomprimidas: $((planilhas / 1000)) kB"
"$bin/brenvo-cli" --pasta "$area" declarante incluir --nome "LATICÍNIO EXEMPLO LTDA" --cnpj "$cnpj" --ie "$ie" \
    --email "$email" >/dev/null

# The fastest of three runs: the machine may be shared.
mede() {
    local melhor="" r
    for _ in 1 2 3; do
        /usr/bin/time -o "$pasta/tempo" -f '%e %U %S %M' "$@" >/dev/null 2>&1 ||
            echo "aviso: $(basename "$1") terminou com $(head -1 "$pasta/tempo")" >&2
        r=$(tail -1 "$pasta/tempo")
        if [ -z "$melhor" ] || awk -v a="$r" -v b="$melhor" 'BEGIN { split(a, x); split(b, y); exit !(x[1] < y[1]) }'; then
            melhor="$r"
        fi
    done
    echo "$melhor"
}
cli=$(mede "$bin/brenvo-cli" --pasta "$area" --sim importar "$arquivo")
zip=$(mede unzip -p "$arquivo")
awk -v c="$cli" -v z="$zip" -v p="$planilhas" 'BEGIN {
    split(c, a); split(z, b)
    printf "%-36s %9s %9s %10s %12s\n", "", "tempo (s)", "CPU (s)", "pico (MB)", "x planilhas"
    printf "%-36s %9.2f %9.2f %10.1f %11.2fx\n", "brenvo-cli importar", a[1], a[2] + a[3], a[4] / 1024, a[4] * 1024 / p
    printf "%-36s %9.2f %9.2f %10.1f %11.2fx\n", "unzip -p > /dev/null", b[1], b[2] + b[3], b[4] / 1024, b[4] * 1024 / p
    printf "\nimportar / unzip: %.2fx do tempo, %.2fx do processador\n", a[1] / b[1], (a[2] + a[3]) / (b[2] + b[3] > 0 ? b[2] + b[3] : 0.01)
}'
