#!/usr/bin/env bash
# Processor time of the desktop window left alone on the demo workspace, offscreen and under Xvfb:
# the share of one core used over SEGUNDOS (default 10) of idleness, after a settling wait.
#   bench/janela_ociosa.sh [SEGUNDOS] [ESPERA]
# Aim: under 1 % of a core. Exits 1 above 1 %.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/build.sh" >/dev/null
bin="$raiz/build/bin"
segundos="${1:-10}"
espera="${2:-5}"

pasta="$(mktemp -d)"
pid=""
encerra() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$pasta"
}
trap encerra EXIT
"$bin/brenvo-cli" demo --pasta "$pasta/demo" >/dev/null

# utime + stime of a process, in clock ticks (fields 14 and 15 of /proc/<pid>/stat, after the name).
ticks() {
    local campos
    campos="$(sed 's/^.*) //' "/proc/$1/stat")"
    # shellcheck disable=SC2086
    set -- $campos
    echo $((${12} + ${13}))
}

# Starts the window through the given launcher, waits, measures; prints "plataforma: N % de um núcleo".
mede() {
    local nome="$1"
    shift
    local log="$pasta/$nome.log"
    BRENVO_REDE=1 "$@" "$bin/brenvo" --pasta "$pasta/demo" >"$log" 2>&1 &
    local lancador=$!
    sleep "$espera"
    # The window itself, also when a launcher (xvfb-run) stands between.
    pid="$(pgrep -n -f "^$bin/brenvo --pasta $pasta/demo" || true)"
    if [ -z "$pid" ]; then
        echo "$nome: a janela não iniciou" >&2
        cat "$log" >&2
        return 1
    fi
    local hz antes depois
    hz="$(getconf CLK_TCK)"
    antes="$(ticks "$pid")"
    sleep "$segundos"
    depois="$(ticks "$pid")"
    kill "$pid" 2>/dev/null || true
    wait "$lancador" 2>/dev/null || true
    pid=""
    awk -v n="$nome" -v t=$((depois - antes)) -v hz="$hz" -v s="$segundos" \
        'BEGIN { p = 100 * t / hz / s; printf "%s: %.2f %% de um núcleo (%d ticks em %d s)\n", n, p, t, s; exit (p >= 1) }'
}

falhou=0
mede offscreen env QT_QPA_PLATFORM=offscreen || falhou=1
if command -v xvfb-run >/dev/null; then
    mede xvfb xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb || falhou=1
else
    echo "xvfb: xvfb-run ausente (pacote xvfb)" >&2
    falhou=1
fi
exit "$falhou"
