#!/usr/bin/env bash
# The whole generation of a synthetic month's media through `brenvo-cli gerar-midia` (which imports the
# month first, then runs "Gerar mídia": load copy, data part, envelope with its digest, ".zib"), measured
# against `gzip -9` over the final media XML in the same run. The generation's own time is the
# gerar-midia time minus the time of `brenvo-cli importar` on the same file; peak memory is that of the
# whole gerar-midia process, set against the media XML's size.
#
#   bench/gera_midia.sh [produtores] [recebimentos-por-produtor] [pasta de trabalho a manter]
#
# Defaults: 20 000 producers x 30 receipts (600 000 receipts). Times are the best of BRENVO_RODADAS
# rounds (3); peak memory the highest seen.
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
nome="BRV_H_01_${ie}_202201"
arquivo="$pasta/Arquivos_FonteDados/$nome.xml"
"$bin/gera-mes-sintetico" --ie "$ie" --cnpj "$cnpj" --email "$email" --ano 2022 --mes 1 \
    --produtores "$produtores" --recebimentos "$recebimentos" --saida "$arquivo" >/dev/null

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

# The machine is shared: each measure is the best of a few rounds (BRENVO_RODADAS, default 3), the
# three commands taking turns so that a busy moment weighs on all of them alike.
rodadas="${BRENVO_RODADAS:-3}"
midia="$pasta/Arquivos_XML/$nome.xml"
melhor() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
t_imp="" t_ger="" t_gz="" kb_imp=0 kb_ger=0 kb_gz=0
for _ in $(seq "$rodadas"); do
    read -r t k < <(mede "$bin/brenvo-cli" importar "$arquivo" --pasta "$pasta" --sim)
    t_imp=$(melhor "$t" "$t_imp"); kb_imp=$(( k > kb_imp ? k : kb_imp ))
    read -r t k < <(mede "$bin/brenvo-cli" gerar-midia "$arquivo" --pasta "$pasta" --sim)
    t_ger=$(melhor "$t" "$t_ger"); kb_ger=$(( k > kb_ger ? k : kb_ger ))
    read -r t k < <(mede sh -c "gzip -9 -c '$midia' > '$pasta/midia.xml.gz'")
    t_gz=$(melhor "$t" "$t_gz"); kb_gz=$(( k > kb_gz ? k : kb_gz ))
done
fonte=$(stat -c %s "$arquivo")
bytes=$(stat -c %s "$midia")
zib=$(stat -c %s "$pasta/Arquivos_ZIB/$nome.zib")
gz=$(stat -c %s "$pasta/midia.xml.gz")

awk -v n="$produtores" -v m="$recebimentos" -v f="$fonte" -v b="$bytes" -v z="$zib" -v g="$gz" \
    -v ti="$t_imp" -v ki="$kb_imp" -v tg="$t_ger" -v kg="$kb_ger" -v tz="$t_gz" -v kz="$kb_gz" 'BEGIN {
    mb = b / 1048576
    printf "mês: %d produtores x %d recebimentos = %d recebimentos; fonte %.1f MB\n", n, m, n * m, f / 1048576
    printf "mídia XML %.1f MB; .zib %.1f MB; gzip -9 %.1f MB\n\n", mb, z / 1048576, g / 1048576
    printf "%-44s %10s %11s %10s\n", "", "tempo (s)", "pico (MB)", "pico/mídia"
    printf "%-44s %10.2f %11.1f %9.2fx\n", "brenvo-cli importar", ti, ki / 1024, ki / 1024 / mb
    printf "%-44s %10.2f %11.1f %9.2fx\n", "brenvo-cli gerar-midia (importar + gerar)", tg, kg / 1024, kg / 1024 / mb
    printf "%-44s %10.2f\n", "  geração (gerar-midia - importar)", tg - ti
    printf "%-44s %10.2f %11.1f\n", "gzip -9 sobre a mídia XML", tz, kz / 1024
    printf "\ngeração / gzip -9: %.2f do tempo (meta: ate 2,00); pico %.2fx a mídia XML (meta: ate 4,00x)\n", (tg - ti) / tz, kg / 1024 / mb
}'
