#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a demo workspace (build/demo): the example
# declarant, an example month imported, and its transmission media generated.
# With --gui it then opens the desktop window on that workspace.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
echo
echo "$ build/bin/brenvo-cli demo --pasta build/demo"
build/bin/brenvo-cli demo --pasta build/demo

if [ "${1:-}" = "--gui" ]; then
    echo
    echo "$ BRENVO_REDE=1 build/bin/brenvo --pasta build/demo"
    # The pages show only with a network; the demo needs none.
    BRENVO_REDE=1 build/bin/brenvo --pasta build/demo
fi
