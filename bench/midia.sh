#!/usr/bin/env bash
# Media generation (data writer + envelope) of a synthetic month against gzip -9 over the same media XML.
# Arguments go to the driver: [produtores] [recebimentos-por-produtor] [pasta para uma cópia dos arquivos].
set -euo pipefail
raiz="$(cd "$(dirname "$0")/.." && pwd)"
"$raiz/scripts/build.sh" >/dev/null
"$raiz/build/bin/bench_midia" "$@"
