#!/usr/bin/env bash
# Times opening the panels and dialogs in the real program, in a real X window (Xvfb), on a late
# custom game: the game is written by morvane_late_save and continued from the title; each panel
# is opened by its key in turn, round after round (the first round builds what the panels show,
# the later ones show them again), and the controls' help ("?") is opened and closed between
# them. The program's probe times each key from its press to the end of the first repaint of
# the window after it; the table gives, per key, the first time, the median and the worst of
# the later ones (med_, max_), and the median of the time the window's thread ran in it (cpu_).
#   bench/real_window_panels.sh PROGRAM LATE_SAVE [rounds] [months played] [WxH]
# e.g. taskset -c 2-7 bench/real_window_panels.sh build/release/runner/morvane \
#        build/release/bench/morvane_late_save 10 463 1280x800
# In the rail layout (a short landscape window) each panel is closed by its close button, at
# PANE_CLOSE=x,y (default: 36 px from the right, 100 down, as at 800x450).
# WHEEL=n turns the mouse wheel n notches over the city after that rest, and rests again before
# the first key. Needs Xvfb and xdotool. Every line of the probe is kept in $OUT (default: a
# fresh folder).
set -euo pipefail
program=$(realpath "$1")
late_save=$(realpath "$2")
rounds=${3:-10}
months=${4:-463}
size=${5:-1280x800}
out=${OUT:-$(mktemp -d /tmp/panels.XXXXXX)}
mkdir -p "$out"
width=${size%x*}
height=${size#*x}
# The rail layout: a window under 500 high, wider than high and at least 560 wide.
rail=0
[[ $height -lt 500 && $width -gt $height && $width -ge 560 ]] && rail=1
# Where the pane's close button lies (x,y), left to right.
PANE_CLOSE=${PANE_CLOSE:-$((width - 36)),100}
source "$(dirname "$0")/real_window_game.sh"
xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
sleep 3
key() { xdotool windowfocus --sync "$window" key "$@"; }
key Return
# The player looks at the city a while first ($REST seconds): the game builds its panels ahead.
sleep "${REST:-5}"
if [[ ${WHEEL:-0} -gt 0 ]]; then
  xdotool mousemove --window "$window" $((${size%x*} / 2)) $((${size#*x} / 2))
  xdotool click --repeat "$WHEEL" --delay 120 4
  sleep "${REST:-5}"
fi
# A first round's lines are the first opens.
for round in $(seq 1 "$rounds"); do
  echo "round $round" >>"$probe"
  for panel in 1 2 3 4 5 6; do
    key "$panel"
    sleep 0.8
    # In a narrow window the panel is a sheet over the city: Escape closes it. In a short
    # landscape one it is a pane beside the city, which Escape leaves open: its close button
    # closes it (the table's "click" row).
    if [[ $rail == 1 ]]; then
      xdotool mousemove --window "$window" "${PANE_CLOSE%,*}" "${PANE_CLOSE#*,}" click 1
      sleep 0.5
      # Off the city and the pane, to the rail's empty foot: nothing there follows the mouse.
      xdotool mousemove --window "$window" 56 "$((height - 90))"
      sleep 0.2
    elif [[ $width -lt 840 ]]; then
      key Escape
      sleep 0.5
    fi
  done
  key question
  sleep 0.8
  key Escape
  sleep 0.6
done
kill "$game"
wait "$game" 2>/dev/null || true
game=

awk -f "$(dirname "$0")/probe_lines.awk" -f /dev/stdin "$probe" <<'AWK' | tee "$out/summary.txt"
  $1 == "round" { round = $2; next }
  $1 == "key" { add(value("key"), value("first_paint_ms") + 0, value("first_paint_cpu_ms") + 0) }
  END { table("key") }
AWK
echo "game: $(cat "$out/late_save.txt")"
echo "lines: $probe"
