#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a built-in demo workspace.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
bin=build/bin
"$bin/brenvo-cli" --help
echo
echo "$ brenvo-cli verificar cpf 529.982.247-25"
"$bin/brenvo-cli" verificar cpf 529.982.247-25 || true
