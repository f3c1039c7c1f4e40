#!/usr/bin/env bash
# Pictures of the desktop window on the demo workspace, drawn offscreen (no display needed): the page
# "Preparação" with the example month imported through the source-file dialog, and that dialog.
#   tools/captura-tela.sh [PNG da janela] [PNG do diálogo]
# Defaults: docs/preparacao.png and docs/selecao-arquivo-fonte.png. Builds and runs the demo first
# when they are missing.
#   tools/captura-tela.sh --manual
# draws instead the pictures of the user manual into docs/manual/imagens/, on a workspace of their own
# (build/captura-manual: the example month, two production months, one of them handed to the stand-in
# transmitter, and a month with problems).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--manual" ]; then
    [ -x build/bin/captura_janela ] && [ -x build/bin/brenvo-cli ] || ./scripts/build.sh
    w="$(pwd)/build/captura-manual"
    img="docs/manual/imagens"
    rm -rf "$w"
    mkdir -p "$img"
    export BRENVO_REDE=1 QT_QPA_PLATFORM=offscreen
    cli() { build/bin/brenvo-cli --pasta "$w" "$@" > /dev/null; }
    mes() { # ano mes saida [opções do gerador]
        build/bin/gera-mes-sintetico --ie 0000000000183 --cnpj 11222333000181 --email leite@exemplo.com.br \
            --nome "LATICÍNIO EXEMPLO LTDA" --ano "$1" --mes "$2" --saida "$w/Arquivos_FonteDados/$3" \
            "${@:4}" > /dev/null
    }
    cli demo
    mes 2024 1 BRV_P_01_0000000000183_202401.xml --produtores 6 --recebimentos 31
    cli --modo P --sim gerar-midia "$w/Arquivos_FonteDados/BRV_P_01_0000000000183_202401.xml"
    mes 2024 2 BRV_P_01_0000000000183_202402.xml --produtores 6 --recebimentos 29
    cli --modo P --sim gerar-midia "$w/Arquivos_FonteDados/BRV_P_01_0000000000183_202402.xml"
    mkdir -p "$w/VEXQOR"
    cp build/bin/VexQor.exe "$w/VEXQOR/"
    printf '[PATH]\r\nPathVEX=%s/\r\n' "$w/VEXQOR" >> "$w/CONFIG.ini"
    cli --sim transmitir BRV_P_01_0000000000183_202401.zib
    mes 2022 2 BRV_H_01_0000000000183_202202.xml --produtores 8 --recebimentos 20 \
        --falhas placa-invalida:2,data-fora:1,ie-invalida:1
    fonte=BRV_H_01_0000000000183_202201.xml
    log=$(mktemp)
    trap 'rm -f "$log" "$log.png"' EXIT
    captura() {
        if ! build/bin/captura_janela --pasta "$w" "$@" 2> "$log"; then
            cat "$log" >&2
            exit 1
        fi
    }
    captura --saida "$img/lista-declarantes.png"
    captura --aba cadastro --saida "$img/cadastro-declarante.png"
    captura --importar "$fonte" --dialogo "$img/selecao-arquivo-fonte.png" --visualizacao 1 \
        --saida "$img/preparacao.png"
    captura --importar "$fonte" --aba conferencia --saida "$img/conferencia.png"
    captura --importar "$fonte" --aba midias --tamanho 1400x600 --saida "$img/midias.png" \
        --midia BRV_P_01_0000000000183_202401.zib --visualizador "$img/visualizador.png"
    captura --importar BRV_H_01_0000000000183_202202.xml --relatorio "$img/relatorio-erros.png" \
        --saida "$log.png"
    ls "$img"/*.png
    exit 0
fi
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
