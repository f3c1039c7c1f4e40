#!/usr/bin/env bash
# Builds the Debian package brenvo_<version>_<arch>.deb from a clean build of the two programs, in
# build-pacote/, checks it, and leaves it in the repository's root (or in the folder given).
# Usage: scripts/pacote.sh [PASTA_DESTINO]
#
# Nothing here needs root: an ordinary user makes the package (only packages still missing are installed,
# through sudo). The package is reproducible: every file and folder is dated by the last commit
# (SOURCE_DATE_EPOCH), owned by root and packed in name order, so the same source gives the same bytes; the
# script packs twice from clean builds and compares them. Then lintian (pedantic), hardening-check on both
# programs and appstreamcli check what it made.
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
destino="$(realpath -m "${1:-$raiz}")"
cd "$raiz"
./scripts/install-deps.sh --pacote
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$raiz"
export CCACHE_NOHASHDIR=1

# The date every file of the package carries: the last commit's, else the change log's.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH="$(git -C "$raiz" log -1 --format=%ct 2>/dev/null ||
        dpkg-parsechangelog -l pacote/changelog -S Timestamp)"
fi
export SOURCE_DATE_EPOCH
# Folders are made with the user's umask: fixed, so the package's permissions do not depend on it.
umask 022

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

empacota() {
    rm -rf build-pacote
    cmake -S . -B build-pacote -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENVO_TESTES=OFF >/dev/null
    cmake --build build-pacote -j "$(nproc)" --target brenvo brenvo-cli arquivos_pacote
    mkdir -p "$1"
    (cd build-pacote && cpack -G DEB -B "$1" >/dev/null)
    rm -rf "$1/_CPack_Packages"
}

empacota "$tmp/1"
empacota "$tmp/2"
nome="$(cd "$tmp/1" && ls brenvo_*.deb)"
if ! cmp -s "$tmp/1/$nome" "$tmp/2/$nome"; then
    echo "O pacote não se reproduz: duas construções da mesma fonte deram bytes diferentes." >&2
    for n in 1 2; do
        dpkg-deb --ctrl-tarfile "$tmp/$n/$nome" | tar -tv >"$tmp/control$n.lista"
        dpkg-deb --fsys-tarfile "$tmp/$n/$nome" | tar -tv >"$tmp/data$n.lista"
        dpkg-deb -x "$tmp/$n/$nome" "$tmp/x$n"
    done
    diff "$tmp/control1.lista" "$tmp/control2.lista" >&2 || true
    diff "$tmp/data1.lista" "$tmp/data2.lista" >&2 || true
    diff -rq "$tmp/x1" "$tmp/x2" >&2 || true
    exit 1
fi
echo "Reproduzível: duas construções deram o mesmo $nome (SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH)."

deb="$tmp/1/$nome"
lintian --pedantic --fail-on error,warning,pedantic "$deb"
dpkg-deb -x "$deb" "$tmp/raiz"
# The five protections must be there; control-flow protection cannot be (Debian 12's C start files carry
# no mark of it), so it is shown but not required.
for p in brenvo brenvo-cli; do
    hardening-check --nocfprotection "$tmp/raiz/usr/bin/$p"
done
appstreamcli validate --no-net --pedantic "$tmp/raiz/usr/share/metainfo/"*.metainfo.xml

mkdir -p "$destino"
cp "$deb" "$destino/"
echo "$destino/$nome"
