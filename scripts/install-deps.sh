#!/usr/bin/env bash
# Installs, from Debian packages, whatever the build, the tests and the tools still lack.
# A warm machine only runs dpkg-query and spends no time on apt.
#   scripts/install-deps.sh           what the build and the tests need
#   scripts/install-deps.sh --fuzz    also clang's libFuzzer, for scripts/fuzz.sh
#   scripts/install-deps.sh --pacote  only what making and checking the Debian package needs
set -euo pipefail

# The two programs and their package: compilers, libraries, the icon's bitmaps, the distribution's
# build flags, and the checks of the package (lintian, hardening-check, appstreamcli, the menu entry).
pacote=(
    build-essential cmake ninja-build pkg-config ccache
    qt6-base-dev qt6-base-dev-tools libgl-dev
    libpugixml-dev zlib1g-dev libzip-dev libxlsxwriter-dev
    librsvg2-bin dpkg-dev lintian devscripts appstream desktop-file-utils
)
case "${1:-}" in
--pacote) pacotes=("${pacote[@]}") ;;
*)
    # The tests also run the program as installed: Qt's Portuguese texts, the printed protocol's fonts,
    # xdg-mime (which program opens a package), the window under Xvfb.
    pacotes=(
        "${pacote[@]}" qt6-translations-l10n xdg-utils
        libgtest-dev libgmock-dev libbenchmark-dev
        xvfb xauth libxml2-utils unzip time clang-format
        fonts-dejavu-core fonts-liberation2 poppler-utils python3-jsonschema python3-openpyxl
    )
    if [ "${1:-}" = "--fuzz" ]; then
        pacotes+=(clang-14 libclang-rt-14-dev llvm-14)
    fi
    ;;
esac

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
