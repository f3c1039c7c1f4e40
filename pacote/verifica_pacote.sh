#!/usr/bin/env bash
# Makes the Debian package from the current build and checks what an office would install: the file
# list, the menu entry and its AppStream component, the dependencies, the programs run from an unpacked
# copy with the distribution's hardening, lintian without errors or warnings, and the manual page and
# completion naming every command the program has.
# Usage: verifica_pacote.sh BUILD_DIR SOURCE_DIR [HARDENING_CHECK_OPTIONS...]
# (a sanitizer build passes --nofortify: the sanitizer's checks take the place of fortified functions)
set -euo pipefail
build="$1"
fonte="$2"
shift 2
opcoes_endurecimento=("$@")
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

(cd "$build" && cpack -G DEB -B "$tmp/deb" >/dev/null)
deb=$(ls "$tmp"/deb/brenvo_*.deb)
nome=$(basename "$deb")
versao=$(dpkg-deb -f "$deb" Version)
arq=$(dpkg-deb -f "$deb" Architecture)
[ "$nome" = "brenvo_${versao}_${arq}.deb" ] || { echo "nome do pacote: $nome"; exit 1; }

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$tmp/lista"
for f in /usr/bin/brenvo /usr/bin/brenvo-cli \
    /usr/share/applications/brenvo.desktop \
    /usr/share/icons/hicolor/scalable/apps/brenvo.svg \
    /usr/share/icons/hicolor/48x48/apps/brenvo.png \
    /usr/share/icons/hicolor/256x256/apps/brenvo.png \
    /usr/share/metainfo/br.com.exemplo.brenvo.metainfo.xml \
    /usr/share/man/pt_BR/man1/brenvo.1.gz /usr/share/man/pt_BR/man1/brenvo-cli.1.gz \
    /usr/share/man/man1/brenvo.1.gz /usr/share/man/man1/brenvo-cli.1.gz \
    /usr/share/bash-completion/completions/brenvo-cli \
    /usr/share/doc/brenvo/copyright /usr/share/doc/brenvo/changelog.gz; do
    grep -qx "$f" "$tmp/lista" || { echo "falta no pacote: $f"; exit 1; }
done
# Nothing of the build, the tests or the stand-ins travels.
if grep -E 'VexQor|teste_|bench_|gera-mes|captura' "$tmp/lista"; then
    echo "arquivo que não é do programa no pacote"
    exit 1
fi
# The libraries, and what is run or loaded without being linked: every "open" goes through xdg-utils.
for d in libqt6widgets6 libqt6gui6 xdg-utils qt6-translations-l10n fonts-liberation2 fonts-dejavu-core; do
    dpkg-deb -f "$deb" Depends | tr ',' '\n' | grep -qE "^ *$d( |$)" ||
        { echo "falta nas dependências: $d ($(dpkg-deb -f "$deb" Depends))"; exit 1; }
done

dpkg-deb -x "$deb" "$tmp/raiz"
desktop-file-validate "$tmp/raiz/usr/share/applications/brenvo.desktop"
# The component names the menu entry the window sets as its desktop file name.
appstreamcli validate --no-net --pedantic "$tmp/raiz/usr/share/metainfo/br.com.exemplo.brenvo.metainfo.xml"
grep -q '<launchable type="desktop-id">brenvo.desktop</launchable>' \
    "$tmp/raiz/usr/share/metainfo/br.com.exemplo.brenvo.metainfo.xml"
# Both programs parse files from outside: built with the distribution's hardening (PIE, stack protector,
# fortified functions, read-only relocations, immediate binding). Control-flow protection is compiled in
# (-fcf-protection) but no program linked on Debian 12 can be marked with it: the C library's start files
# carry no such mark.
opcoes_endurecimento+=(--nocfprotection)
for p in brenvo brenvo-cli; do
    hardening-check --quiet "${opcoes_endurecimento[@]}" "$tmp/raiz/usr/bin/$p" ||
        { hardening-check "${opcoes_endurecimento[@]}" "$tmp/raiz/usr/bin/$p"; exit 1; }
done
"$tmp/raiz/usr/bin/brenvo-cli" --help > "$tmp/ajuda"
# With no workspace named, an installed program works in the user's data folder.
HOME="$tmp/casa" XDG_DATA_HOME="$tmp/casa/dados" "$tmp/raiz/usr/bin/brenvo-cli" demo > "$tmp/demo.txt"
ls "$tmp"/casa/dados/brenvo-demo/Arquivos_ZIB/*.zib > /dev/null
"$tmp/raiz/usr/bin/brenvo-cli" demo --pasta "$tmp/trabalho" > /dev/null
ls "$tmp"/trabalho/Arquivos_ZIB/*.zib > /dev/null

# The manual page and the completion know every command, and only those.
comandos=$(sed -n '/^Comandos:/,/^Saída:/p' "$tmp/ajuda" | grep -E '^  [a-z]' | awk '{print $1}' | sort)
manual=$(zcat "$tmp/raiz/usr/share/man/pt_BR/man1/brenvo-cli.1.gz" | grep -E '^\.SS ' | awk '{print $2}' | sed 's/\\-/-/g' | sort)
completa=$(grep -E '^ *comandos="' "$tmp/raiz/usr/share/bash-completion/completions/brenvo-cli" | sed 's/.*comandos="//; s/"$//' | tr ' ' '\n' | sort)
[ "$comandos" = "$manual" ] || { echo "manual e comandos diferem:"; diff <(echo "$comandos") <(echo "$manual"); exit 1; }
[ "$comandos" = "$completa" ] || { echo "completação e comandos diferem:"; diff <(echo "$comandos") <(echo "$completa"); exit 1; }

lintian --fail-on error,warning "$deb"
echo "ok: $nome"
