#!/usr/bin/env bash
# The whole import of a synthetic month through `brenvo-cli importar` (workspace, register, catalogue,
# every check, the three tables, the load copy written back), measured against `xmllint --noout` on the
# same file in the same run: wall time and peak memory of each, and peak memory over the file's size.
#
#   bench/importa_xml.sh [produtores] [recebimentos-por-produtor] [pasta de trabalho a manter]
#
# Defaults: 20 000 producers x 30 receipts (600 000 receipts, about 95 MB). The file is generated
# straight into the workspace's source folder, so the figure does not include a copy of it.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
produtores="${1:-20000}"
recebimentos="${2:-30}"
"$raiz/scripts/build.sh" >/dev/null
bin="$raiz/build/bin"

if [ -n "${3:-}" ]; then
    pasta="$3"
    rm -rf "$pasta"
    mkdir -p "$pasta"
else
    pasta="$(mktemp -d)"
    trap 'rm -rf "$pasta"' EXIT
fi

ie=0000000000183
cnpj=11222333000181
email=leite@exemplo.com.br
"$bin/brenvo-cli" declarante incluir --nome "LATICINIO EXEMPLO LTDA" --cnpj "$cnpj" --ie "$ie" \
    --email "$email" --pasta "$pasta" >/dev/null
mkdir -p "$pasta/Arquivos_FonteDados"
arquivo="$pasta/Arquivos_FonteDados/BRV_H_01_${ie}_202201.xml"
"$bin/gera-mes-sintetico" --ie "$ie" --cnpj "$cnpj" --email "$email" --ano 2022 --mes 1 \
    --produtores "$produtores" --recebimentos "$recebimentos" --saida "$arquivo" >/dev/null
bytes=$(stat -c %s "$arquivo")

# Runs a command under /usr/bin/time -v; prints "seconds peak-kB" of it.
mede() {
    local saida
    saida="$(mktemp)"
    if ! /usr/bin/time -v -o "$saida.tempo" "$@" >"$saida" 2>&1; then
        echo "falhou: $*" >&2
        cat "$saida" >&2
        rm -f "$saida" "$saida.tempo"
        exit 1
    fi
    awk -F': ' '
        /Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
        /Maximum resident set size/ { kb = $2 }
        END { printf "%.2f %d\n", s, kb }' "$saida.tempo"
    rm -f "$saida" "$saida.tempo"
}

read -r t_imp kb_imp < <(mede "$bin/brenvo-cli" importar "$arquivo" --pasta "$pasta" --sim)
read -r t_lint kb_lint < <(mede xmllint --noout "$arquivo")

awk -v n="$produtores" -v m="$recebimentos" -v b="$bytes" -v ti="$t_imp" -v ki="$kb_imp" \
    -v tl="$t_lint" -v kl="$kb_lint" 'BEGIN {
    mb = b / 1048576
    printf "mês: %d produtores x %d recebimentos = %d recebimentos; arquivo %.1f MB\n\n", n, m, n * m, mb
    printf "%-40s %10s %11s %10s\n", "", "tempo (s)", "pico (MB)", "pico/arq."
    printf "%-40s %10.2f %11.1f %9.2fx\n", "brenvo-cli importar (processo inteiro)", ti, ki / 1024, ki / 1024 / mb
    printf "%-40s %10.2f %11.1f %9.2fx\n", "xmllint --noout", tl, kl / 1024, kl / 1024 / mb
    printf "\nimportar / xmllint: %.2f do tempo (meta: ate 1,00); pico %.2fx o arquivo (meta: ate 4,00x)\n", ti / tl, ki / 1024 / mb
}'
