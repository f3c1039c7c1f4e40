#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build, the tests and the tools still lack.
# A warm machine only runs dpkg-query and spends no time on apt.
#   scripts/install-deps.sh           what the build and the tests need
#   scripts/install-deps.sh --fuzz    also clang's libFuzzer, for scripts/fuzz.sh
set -euo pipefail

pacotes=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
    libpugixml-dev zlib1g-dev libzip-dev libxlsxwriter-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libxml2-utils unzip time clang-format
    fonts-dejavu-core fonts-liberation2 poppler-utils
    lintian desktop-file-utils librsvg2-bin dpkg-dev python3-jsonschema python3-openpyxl
)
if [ "${1:-}" = "--fuzz" ]; then
    pacotes+=(clang-14 libclang-rt-14-dev llvm-14)
fi

faltam=()
for p in "${pacotes[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        faltam+=("$p")
    fi
done

if [ ${#faltam[@]} -eq 0 ]; then
    exit 0
fi

echo "Instalando: ${faltam[*]}"
sudo_cmd=""
if [ "$(id -u)" -ne 0 ]; then sudo_cmd="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo_cmd apt-get update -qq || true
$sudo_cmd apt-get install -y -qq --no-install-recommends "${faltam[@]}"
