#!/usr/bin/env bash
# Pictures of the desktop window on the demo workspace, drawn offscreen (no display needed): the page
# "Preparação" with the example month imported through the source-file dialog, and that dialog.
#   tools/captura-tela.sh [PNG da janela] [PNG do diálogo]
# Defaults: docs/preparacao.png and docs/selecao-arquivo-fonte.png. Builds and runs the demo first
# when they are missing.
set -euo pipefail
cd "$(dirname "$0")/.."
janela="${1:-docs/preparacao.png}"
dialogo="${2:-docs/selecao-arquivo-fonte.png}"
[ -x build/bin/captura_janela ] && [ -x build/bin/brenvo-cli ] || ./scripts/build.sh
fonte=$(ls build/demo/Arquivos_FonteDados 2>/dev/null | head -n 1 || true)
if [ -z "$fonte" ]; then
    build/bin/brenvo-cli demo --pasta build/demo > /dev/null
    fonte=$(ls build/demo/Arquivos_FonteDados | head -n 1)
fi
mkdir -p "$(dirname "$janela")" "$(dirname "$dialogo")"
# Messages and reports of the road go to the standard error; only a failure is worth showing.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! QT_QPA_PLATFORM=offscreen BRENVO_REDE=1 build/bin/captura_janela --pasta build/demo \
        --importar "$fonte" --dialogo "$dialogo" --visualizacao 1 --saida "$janela" 2> "$log"; then
    cat "$log" >&2
    exit 1
fi
echo "$janela"
echo "$dialogo"
