#!/usr/bin/env bash
# Installs what is missing, builds everything in build/ and runs every test. The fuzzing harnesses have
# their own command, scripts/fuzz.sh, which CI runs after this one.
#   ./test.sh --sanitize   (or BRENVO_SANITIZE=1): the whole suite instead built with AddressSanitizer and
#                          UndefinedBehaviorSanitizer in build-asan/ and run under them, leaks included.
set -euo pipefail
cd "$(dirname "$0")"
sanitiza="${BRENVO_SANITIZE:-0}"
for a in "$@"; do
    case "$a" in
    --sanitize) sanitiza=1 ;;
    *)
        echo "Uso: ./test.sh [--sanitize]" >&2
        exit 2
        ;;
    esac
done
./scripts/install-deps.sh
./scripts/formata.sh --verifica

if [ "$sanitiza" = 1 ]; then
    raiz="$(pwd)"
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}" CCACHE_BASEDIR="$raiz" CCACHE_NOHASHDIR=1
    # The test discovery runs the test programs at build time: the options hold there too.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$raiz/scripts/lsan.supp:print_suppressions=0"
    if [ ! -f build-asan/CMakeCache.txt ]; then
        cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENVO_SANITIZE=ON
    fi
    cmake --build build-asan -j "$(nproc)"
    cd build-asan
    ctest --output-on-failure -j "$(nproc)" --timeout 1200
    exit 0
fi

./scripts/build.sh
(cd build && ctest --output-on-failure -j "$(nproc)" --timeout 600)

