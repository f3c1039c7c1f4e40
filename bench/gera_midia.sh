#!/usr/bin/env bash
# The whole generation of a synthetic month's media through `brenvo-cli gerar-midia` (which imports the
# month first, then runs "Gerar mídia": load copy, data part, envelope with its digest, ".zib"), measured
# against the passes no writer can avoid over the same final media XML: one deflate at level 9 and one
# SHA-1 (`gzip -9` + `sha1sum`, the floor). The generation's own time is the gerar-midia time minus the
# time of `brenvo-cli importar` on the same file; peak memory is that of the whole gerar-midia process,
# set against the media XML's size.
#
#   bench/gera_midia.sh [--repetitivo] [produtores] [recebimentos-por-produtor] [pasta de trabalho a manter]
#
# Defaults: 20 000 producers x 30 receipts (600 000 receipts). --repetitivo: a month whose values repeat
# more (two names, few daily quantities, three trucks), where deflate is quicker and the ratio stricter.
# Times are the best of BRENVO_RODADAS rounds (3); peak memory the highest seen.
set -euo pipefail
source "$(dirname "$0")/comum.sh"
opcoes=()
if [ "${1:-}" = "--repetitivo" ]; then
    opcoes+=(--repetitivo)
    shift
fi
produtores="${1:-20000}"
recebimentos="${2:-30}"
prepara_pasta "${3:-}"
prepara_mes xml "$produtores" "$recebimentos" "${opcoes[@]}"
nome="BRV_H_01_${ie}_202201"

# The machine is shared: each measure is the best of a few rounds (BRENVO_RODADAS, default 3), the
# commands taking turns so that a busy moment weighs on all of them alike.
rodadas="${BRENVO_RODADAS:-3}"
midia="$pasta/Arquivos_XML/$nome.xml"
melhor() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }'; }
t_imp="" t_ger="" t_gz="" t_sha="" c_imp="" c_ger="" c_gz="" c_sha="" kb_imp=0 kb_ger=0 kb_gz=0
for _ in $(seq "$rodadas"); do
    read -r t c k < <(mede 1 "$bin/brenvo-cli" importar "$arquivo" --pasta "$pasta" --sim)
    t_imp=$(melhor "$t" "$t_imp"); c_imp=$(melhor "$c" "$c_imp"); kb_imp=$(( k > kb_imp ? k : kb_imp ))
    read -r t c k < <(mede 1 "$bin/brenvo-cli" gerar-midia "$arquivo" --pasta "$pasta" --sim)
    t_ger=$(melhor "$t" "$t_ger"); c_ger=$(melhor "$c" "$c_ger"); kb_ger=$(( k > kb_ger ? k : kb_ger ))
    read -r t c k < <(mede 1 sh -c "gzip -9 -c '$midia' > '$pasta/midia.xml.gz'")
    t_gz=$(melhor "$t" "$t_gz"); c_gz=$(melhor "$c" "$c_gz"); kb_gz=$(( k > kb_gz ? k : kb_gz ))
    read -r t c _ < <(mede 1 sha1sum "$midia")
    t_sha=$(melhor "$t" "$t_sha"); c_sha=$(melhor "$c" "$c_sha")
done
fonte=$(stat -c %s "$arquivo")
bytes=$(stat -c %s "$midia")
zib=$(stat -c %s "$pasta/Arquivos_ZIB/$nome.zib")
gz=$(stat -c %s "$pasta/midia.xml.gz")

awk -v n="$produtores" -v m="$recebimentos" -v f="$fonte" -v b="$bytes" -v z="$zib" -v g="$gz" \
    -v ti="$t_imp" -v ki="$kb_imp" -v tg="$t_ger" -v kg="$kb_ger" -v tz="$t_gz" -v kz="$kb_gz" \
    -v ts="$t_sha" -v ci="$c_imp" -v cg="$c_ger" -v cz="$c_gz" -v cs="$c_sha" -v tipo="${opcoes[*]:-}" 'BEGIN {
    mb = b / 1048576
    piso = tz + ts; cpiso = cz + cs
    printf "mês%s: %d produtores x %d recebimentos = %d recebimentos; fonte %.1f MB\n", \
        (tipo == "" ? "" : " repetitivo"), n, m, n * m, f / 1048576
    printf "mídia XML %.1f MB; .zib %.1f MB; gzip -9 %.1f MB\n\n", mb, z / 1048576, g / 1048576
    printf "%-44s %10s %10s %11s %10s\n", "", "tempo (s)", "cpu (s)", "pico (MB)", "pico/mídia"
    printf "%-44s %10.2f %10.2f %11.1f %9.2fx\n", "brenvo-cli importar", ti, ci, ki / 1024, ki / 1024 / mb
    printf "%-44s %10.2f %10.2f %11.1f %9.2fx\n", "brenvo-cli gerar-midia (importar + gerar)", tg, cg, \
        kg / 1024, kg / 1024 / mb
    printf "%-44s %10.2f %10.2f\n", "  geração (gerar-midia - importar)", tg - ti, cg - ci
    printf "%-44s %10.2f %10.2f %11.1f\n", "gzip -9 sobre a mídia XML", tz, cz, kz / 1024
    printf "%-44s %10.2f %10.2f\n", "sha1sum sobre a mídia XML", ts, cs
    printf "%-44s %10.2f %10.2f\n", "  piso (gzip -9 + sha1sum)", piso, cpiso
    # On a shared machine the processor time is the steadier of the two figures.
    printf "\ngeração / piso: %.2fx no tempo, %.2fx na cpu (meta: até 1,50x); pico %.2fx a mídia XML\n", \
        (tg - ti) / piso, (cg - ci) / cpiso, kg / 1024 / mb
}'
