#!/usr/bin/env bash
# tinydeck-shot.sh PROGRAM [ARGS...]: runs TinyDeck (playing) for a few seconds on a private
# Xvfb with picom, writes a screenshot PNG and prints its path. TINYDECK_WM=openbox|xfwm4 runs
# that window manager too (xfwm4 with its own compositor instead of picom), TINYDECK_PANEL=1 a
# tint2 panel with its tray. TINYDECK_SCREEN=WxH sizes the screen (default 1024x768),
# TINYDECK_DPI=N gives it that density and Xft.dpi (192 on a 3840x2160 screen shows TinyDeck at 2x).
set -euo pipefail
program="$1"; shift
out="${TINYDECK_SHOT:-$(mktemp -d)/tinydeck.png}"
fifo="$(mktemp -u)"
mkfifo "$fifo"
screen="${TINYDECK_SCREEN:-1024x768}"
dpi="${TINYDECK_DPI:-96}"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -dpi "$dpi" -nolisten tcp -noreset 3>"$fifo" 2>/dev/null &
xvfb=$!
read -r number <"$fifo"
rm -f "$fifo"
export DISPLAY=":$number"
# What desktops publish for their fonts' density (xrdb -merge would do the same).
if [ -n "${TINYDECK_DPI:-}" ]; then
  xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi"
fi
if [ "${TINYDECK_WM:-}" != xfwm4 ]; then
  picom --config /dev/null --backend xrender >/dev/null 2>&1 &
  picom=$!
fi
case "${TINYDECK_WM:-}" in
  openbox) openbox --sm-disable >/dev/null 2>&1 & wm=$! ;;
  xfwm4) xfwm4 --compositor=on --sm-client-disable >/dev/null 2>&1 & wm=$! ;;
  "") ;;
  *) echo "tinydeck-shot.sh: unknown window manager '$TINYDECK_WM'" >&2; exit 2 ;;
esac
if [ -n "${TINYDECK_PANEL:-}" ]; then sleep 0.5; tint2 >/dev/null 2>&1 & panel=$!; fi
cleanup() {
  kill "${app:-}" 2>/dev/null || true
  kill "${panel:-}" 2>/dev/null || true
  kill "${wm:-}" 2>/dev/null || true
  kill "${picom:-}" 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
sleep 1
VELVORA_PLATFORM=x11 "$program" --play "$@" &
app=$!
sleep "${TINYDECK_SECONDS:-4}"
ffmpeg -loglevel error -y -f x11grab -video_size "$screen" -i "$DISPLAY" -frames:v 1 "$out"
echo "screenshot: $out"
