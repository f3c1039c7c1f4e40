#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a demo workspace (build/demo): the example
# declarant, an example month imported, and its transmission media generated.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
echo
echo "$ build/bin/brenvo-cli demo"
build/bin/brenvo-cli demo
