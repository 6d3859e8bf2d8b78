#!/usr/bin/env bash
# tinydeck-shot.sh PROGRAM [ARGS...]: runs TinyDeck (playing) for a few seconds on a private
# Xvfb with picom, writes a screenshot PNG and prints its path. TINYDECK_WM=openbox|xfwm4 runs
# that window manager too, TINYDECK_PANEL=1 a tint2 panel with its tray.
set -euo pipefail
program="$1"; shift
out="${TINYDECK_SHOT:-$(mktemp -d)/tinydeck.png}"
fifo="$(mktemp -u)"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
picom --config /dev/null --backend xrender >/dev/null 2>&1 &
picom=$!
case "${TINYDECK_WM:-}" in
  openbox) openbox --sm-disable >/dev/null 2>&1 & wm=$! ;;
  xfwm4) xfwm4 --compositor=off --sm-client-disable >/dev/null 2>&1 & wm=$! ;;
  "") ;;
  *) echo "tinydeck-shot.sh: unknown window manager '$TINYDECK_WM'" >&2; exit 2 ;;
esac
if [ -n "${TINYDECK_PANEL:-}" ]; then sleep 0.5; tint2 >/dev/null 2>&1 & panel=$!; fi
cleanup() {
  kill "${app:-}" 2>/dev/null || true
  kill "${panel:-}" 2>/dev/null || true
  kill "${wm:-}" 2>/dev/null || true
  kill "$picom" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
VELVORA_PLATFORM=x11 "$program" --play "$@" &
app=$!
sleep "${TINYDECK_SECONDS:-4}"
ffmpeg -loglevel error -y -f x11grab -video_size 1024x768 -i "$DISPLAY" -frames:v 1 "$out"
echo "screenshot: $out"
