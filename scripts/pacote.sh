#!/usr/bin/env bash
# Builds the Debian package brenvo_<version>_<arch>.deb from a clean build of the two programs, in
# build-pacote/, and leaves it in the repository's root (or in the folder given).
# Usage: scripts/pacote.sh [PASTA_DESTINO]
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
destino="$(realpath -m "${1:-$raiz}")"
cd "$raiz"
./scripts/install-deps.sh
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$raiz"
export CCACHE_NOHASHDIR=1
rm -rf build-pacote
cmake -S . -B build-pacote -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-pacote -j "$(nproc)" --target brenvo brenvo-cli arquivos_pacote
mkdir -p "$destino"
(cd build-pacote && cpack -G DEB -B "$destino" >/dev/null)
rm -rf "$destino/_CPack_Packages"
deb=$(ls -t "$destino"/brenvo_*.deb | head -n 1)
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb"
fi
echo "$deb"
