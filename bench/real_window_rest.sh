#!/usr/bin/env bash
# How busy the real program and the X server are while the player only looks at the city: a late
# custom game (morvane_late_save) is continued from the title in a real X window (Xvfb) and left
# alone; after it settles, the processor time of the game and of the X server over some seconds,
# as a share of one core, and the game's wakes per second by thread (bench/thread_wakes.sh).
#   bench/real_window_rest.sh PROGRAM LATE_SAVE [seconds] [months played] [WxH]
# MUSIC=off turns the music off; SOUND=1 opens the market by its key first, which sounds;
# DIALOG=1 opens the controls' help first, DIALOG=form a fund's Invest form (at 1280x800);
# RATIO=2 draws at a device pixel ratio of 2 (the screen grows to hold the window); PERF=DIR
# records where the game and the X server spend while measured (perf record -g, into DIR/game.data
# and DIR/xserver.data). Pin it, e.g.
#   taskset -c 4-5 bench/real_window_rest.sh build/release/runner/morvane \
#     build/release/bench/morvane_late_save 20 463 1280x800
# Prints one line: game_% xserver_% wakes/s, then the per-thread table.
set -euo pipefail
program=$(realpath "$1")
late_save=$(realpath "$2")
seconds=${3:-20}
months=${4:-463}
size=${5:-1280x800}
ratio=${RATIO:-1}
out=${OUT:-$(mktemp -d /tmp/rest.XXXXXX)}
mkdir -p "$out"
export QT_SCALE_FACTOR=$ratio
XVFB_SCREEN="$((1600 * ratio))x$((1000 * ratio))x24"
if [[ ${MUSIC:-on} == off ]]; then
  SETTINGS='{"autoReport": false, "musicOn": false}'
fi
source "$(dirname "$0")/real_window_game.sh"
xdotool windowsize --sync "$window" $((${size%x*} * ratio)) $((${size#*x} * ratio))
sleep 2
key() { xdotool windowfocus --sync "$window" key "$@"; }
key Return
sleep 3
[[ -n ${SOUND:-} ]] && key 2
case ${DIALOG:-} in
  '') ;;
  # The market's first fund's Invest form, where it lies in a 1280x800 window.
  form)
    key 2
    sleep 2
    xdotool mousemove --window "$window" 1050 600 click --repeat 3 --delay 120 5
    sleep 1
    xdotool mousemove --window "$window" 926 622 click 1 ;;
  *) key question ;;
esac
# The game builds its panels ahead in its first seconds at rest ($SETTLE, 20).
sleep "${SETTLE:-20}"
ticks=$(getconf CLK_TCK)
cpu() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13}'; }
game0=$(cpu "$game")
x0=$(cpu "$xvfb")
perfs=()
if [[ -n ${PERF:-} ]]; then
  mkdir -p "$PERF"
  perf record -q ${PERF_GAME_ARGS:--g} -p "$game" -o "$PERF/game.data" -- sleep "$seconds" 2>/dev/null &
  perfs+=($!)
  perf record -q -g -p "$xvfb" -o "$PERF/xserver.data" -- sleep "$seconds" 2>/dev/null &
  perfs+=($!)
fi
"$(dirname "$0")/thread_wakes.sh" "$game" "$seconds" >"$out/wakes.txt"
game1=$(cpu "$game")
x1=$(cpu "$xvfb")
for p in "${perfs[@]}"; do wait "$p" || true; done
awk -v g=$((game1 - game0)) -v x=$((x1 - x0)) -v t="$ticks" -v s="$seconds" \
  -v w="$(awk '$1 == "all" {print $2}' "$out/wakes.txt")" \
  'BEGIN { printf "game_%% %.2f xserver_%% %.2f wakes/s %s\n", 100 * g / t / s, 100 * x / t / s, w }'
cat "$out/wakes.txt"
