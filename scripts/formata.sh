#!/usr/bin/env bash
# Formats every C++ file of the repository (tracked, or new and not ignored) with the root .clang-format.
# With --verifica it changes nothing and fails, naming the files, when any differs from that format.
set -euo pipefail
cd "$(dirname "$0")/.."
formatador="$(command -v clang-format-14 || command -v clang-format)"
mapfile -t arquivos < <(git ls-files --cached --others --exclude-standard '*.cpp' '*.h')
if [ "${1:-}" = "--verifica" ]; then
    if ! saida="$("$formatador" --style=file --dry-run --Werror "${arquivos[@]}" 2>&1)"; then
        echo "Arquivos fora do formato (rode scripts/formata.sh):" >&2
        grep -oE '^[^:]+\.(cpp|h):' <<<"$saida" | sort -u | sed 's/:$//; s/^/  /' >&2
        exit 1
    fi
    exit 0
fi
"$formatador" --style=file -i "${arquivos[@]}"
