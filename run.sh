#!/usr/bin/env bash
# Installs what is missing, builds, and runs the main job on a demo workspace (build/demo): the example
# declarant, an example month imported, and its transmission media generated.
# With --gui it then adds a production month's media and the stand-in transmitter to that workspace and
# opens the desktop window on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
echo
echo "$ build/bin/brenvo-cli demo --pasta build/demo"
build/bin/brenvo-cli demo --pasta build/demo

# PathVEX of section [PATH] in a CONFIG.ini (CR LF lines), replaced or added.
grava_pathvex() {
    local ini="$1" pasta="$2"
    if grep -qi '^PathVEX=' "$ini"; then
        sed -i "s|^[Pp][Aa][Tt][Hh][Vv][Ee][Xx]=.*|PathVEX=${pasta}\r|" "$ini"
    elif grep -qi '^\[PATH\]' "$ini"; then
        sed -i "/^\[[Pp][Aa][Tt][Hh]\]/a PathVEX=${pasta}\r" "$ini"
    else
        printf '\r\n[PATH]\r\nPathVEX=%s\r\n' "$pasta" >>"$ini"
    fi
}

if [ "${1:-}" = "--gui" ]; then
    demo="$(pwd)/build/demo"
    # The example month is homologation only (production starts in 07/2023): a production month of the
    # same declarant gives the media page a media that can be ticked and sent.
    fonte="$demo/Arquivos_FonteDados/BRV_P_01_0000000000183_202401.xml"
    echo
    echo "$ build/bin/gera-mes-sintetico ... --ano 2024 --mes 1 --saida $fonte"
    build/bin/gera-mes-sintetico --ie 0000000000183 --cnpj 11222333000181 --email leite@exemplo.com.br \
        --nome "LATICÍNIO EXEMPLO LTDA" --ano 2024 --mes 1 --produtores 6 --recebimentos 31 --saida "$fonte"
    echo "$ build/bin/brenvo-cli --pasta build/demo --modo P --sim gerar-midia $fonte"
    build/bin/brenvo-cli --pasta "$demo" --modo P --sim gerar-midia "$fonte"
    # The stand-in for the tax office's transmitter (tools/vexqor-substituto), in the workspace's own
    # folder, configured as "PathVEX".
    mkdir -p "$demo/VEXQOR"
    cp build/bin/VexQor.exe "$demo/VEXQOR/VexQor.exe"
    grava_pathvex "$demo/CONFIG.ini" "$demo/VEXQOR/"
    echo "Transmissor substituto: $demo/VEXQOR/VexQor.exe"

    echo
    echo "$ BRENVO_REDE=1 build/bin/brenvo --pasta build/demo"
    # The pages show only with a network; the demo needs none.
    BRENVO_REDE=1 build/bin/brenvo --pasta build/demo
fi
