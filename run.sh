#!/usr/bin/env bash
# ./run.sh PROGRAM [ARGS...]: installs what is missing, builds, and starts a program.
# Programs: velvora-skin (the skin tool), shapes (the window sample), tinydeck (the player demo), skinform (a form in our window skins), controls (every skinned control), wavemill-cli (the batch sound converter), imaging-sheet (the imaging kit's contact sheet). With no program, the skin tool shows a built-in sample.
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")"
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
program="${1:-sample}"
[ $# -gt 0 ] && shift
case "$program" in
  velvora-skin) exec build/tools/velvora-skin "$@" ;;
  sample)
    out="$(mktemp -d)"
    build/tools/velvora-skin sample "$out/sample"
    build/tools/velvora-skin pack "$out/sample/skin.ini" "$out/sample.skn"
    build/tools/velvora-skin info "$out/sample.skn"
    build/tools/velvora-skin lint "$out/sample.skn"
    echo "Sample skin written to $out"
    ;;
  # With no display the sample runs headless: it plays a short script and prints its snapshot.
  shapes) exec build/examples/shapes/shapes "$@" ;;
  # With no display TinyDeck runs under a private Xvfb and picom for a few seconds, playing,
  # and the screen is written to a PNG.
  tinydeck)
    if [ -n "${DISPLAY:-}" ]; then exec build/programs/tinydeck/tinydeck "$@"; fi
    exec scripts/tinydeck-shot.sh build/programs/tinydeck/tinydeck "$@" ;;
  # With no display the skinned form runs headless: a short script and its snapshots.
  skinform) exec build/examples/skinform/skinform "$@" ;;
  # Every skinned control; with no display a short headless script and a snapshot per skin.
  controls) exec build/examples/controls/controls "$@" ;;
  # The batch converter: ./run.sh wavemill-cli -f ogg -o ~/converted FILES...
  # It runs in the caller's directory: relative files and folders are taken from there.
  wavemill-cli) cd "$caller" && exec "$OLDPWD/build/programs/wavemill/wavemill-cli" "$@" ;;
  # Every imaging filter applied to one picture; writes docs/imaging (or the folder given).
  imaging-sheet) exec build/tools/velvora-imaging-sheet "${1:-docs/imaging}" ;;
  *) echo "run.sh: unknown program '$program' (known: velvora-skin, sample, shapes, tinydeck, skinform, controls, wavemill-cli, imaging-sheet)" >&2; exit 2 ;;
esac
