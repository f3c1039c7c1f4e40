#!/usr/bin/env bash
# Builds the fuzzing harnesses into build-fuzz/ (clang, libFuzzer, ASan + UBSan) and runs each for the
# given number of seconds (default 60), one after the other. Seeds come from fuzz/corpus/<harness>/;
# what a run learns is kept in build-fuzz/corpus/<harness>/ for the next run, and an input that breaks a
# reader is saved in build-fuzz/achados/. Exits non-zero when a harness found something.
#   scripts/fuzz.sh [segundos] [harness...]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
cd "$raiz"
./scripts/install-deps.sh --fuzz
segundos="${1:-60}"
shift || true
todos=(leitor_xml leitor_txt leitor_xlsx descomprimir catalogo_leiautes declarantes config_ini cabecalho_midia)
escolhidos=("${@:-${todos[@]}}")

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$raiz"
export CCACHE_NOHASHDIR=1
if [ ! -f build-fuzz/CMakeCache.txt ]; then
    CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Fuzz -DBRENVO_FUZZ=ON
fi
alvos=()
for h in "${escolhidos[@]}"; do alvos+=("fuzz_$h"); done
cmake --build build-fuzz -j "$(nproc)" --target "${alvos[@]}"

mkdir -p build-fuzz/achados
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
falhas=()
for h in "${escolhidos[@]}"; do
    corpus="build-fuzz/corpus/$h"
    mkdir -p "$corpus"
    sementes=()
    [ -d "fuzz/corpus/$h" ] && sementes+=("fuzz/corpus/$h")
    dicionario=()
    [ -f "fuzz/$h.dict" ] && dicionario+=("-dict=fuzz/$h.dict")
    log="build-fuzz/$h.log"
    echo "== $h: $segundos s"
    if build-fuzz/bin/fuzz_"$h" -max_total_time="$segundos" -timeout=20 -rss_limit_mb=2048 -max_len=262144 \
        -print_final_stats=1 -artifact_prefix="build-fuzz/achados/$h-" "${dicionario[@]}" \
        "$corpus" "${sementes[@]}" >"$log" 2>&1; then
        grep -E '^#[0-9]+[[:space:]]+DONE|stat::average_exec_per_sec' "$log" | tr -s '\n\t ' ' ' || true
        echo
    else
        echo "ACHADO em $h (veja $log):"
        grep -E 'ERROR|runtime error|Test unit written|SUMMARY' "$log" | head -8 || tail -5 "$log"
        falhas+=("$h")
    fi
done
if [ ${#falhas[@]} -gt 0 ]; then
    echo "Harnesses com achados: ${falhas[*]}"
    exit 1
fi
