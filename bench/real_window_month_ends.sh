#!/usr/bin/env bash
# Times month ends in the real program, in a real X window (Xvfb), on a late custom game: the
# game is written by morvane_late_save, continued from the title, and each panel is opened in
# turn while the month is ended from the keyboard. The program's month-end probe times each
# one from the key to the end of the first repaint after it; the table gives, per panel, the
# median and the worst of that (key_), the median of the time the window's thread ran in it
# (cpu_: the rest it waited for the frame's turn or for the processor), of the part until the
# session's watchers had run (step_), of the repaint itself (paint_), and the longest repaint in
# the half second after (later_max: work put off to another frame, or the city's own frames).
#   bench/real_window_month_ends.sh PROGRAM LATE_SAVE [month ends per panel] [months played]
# e.g. taskset -c 2-7 bench/real_window_month_ends.sh build/release/runner/morvane \
#        build/release/bench/morvane_late_save 20 400
# Needs Xvfb and xdotool. Every line of the probe is kept in $OUT (default: a fresh folder).
set -euo pipefail
program=$(realpath "$1")
late_save=$(realpath "$2")
count=${3:-20}
months=${4:-400}
out=${OUT:-$(mktemp -d /tmp/month-ends.XXXXXX)}
mkdir -p "$out"
source "$(dirname "$0")/real_window_game.sh"
sleep 3
key() { xdotool windowfocus --sync "$window" key --delay 100 "$@"; }
# The title's focus rests on Continue.
key Return
sleep 4

# Keys of the game screen: 1 bank, 2 market, 3 news, 4 realty, 5 home, 6 work; n ends the month.
# A month end whose line does not come was held up by a decision: Return takes the option that
# has the focus, and the month is ended again. `decided` tells whether one was.
ends() { grep -c '^month-end' "$probe" || true; }
decided=0
end_month() {
  local before
  before=$(ends)
  decided=0
  for _ in 1 2 3 4; do
    key n
    sleep 1.2
    (($(ends) > before)) && return 0
    key Return
    decided=1
    sleep 1
  done
  echo "the month does not end" >&2
  return 1
}
panels=(bank:1 market:2 news:3 realty:4 home:5 work:6)
for entry in "${panels[@]}"; do
  name=${entry%%:*}
  # A decision left open by the last month end takes the panel's key; the panel is opened again
  # until a month end finds none waiting. Then a second month end, so that what comes once (a
  # toast, a first layout) is not timed.
  for _ in 1 2 3 4 5 6; do
    key "${entry##*:}"
    sleep 1.5
    end_month
    ((decided)) || break
  done
  end_month
  echo "panel $name" >>"$probe"
  for _ in $(seq 1 "$count"); do end_month; done
done
kill "$game"
wait "$game" 2>/dev/null || true
game=

# The lines after each "panel" line are that panel's, up to the next panel's warm-up.
awk -v count="$count" '
  function value(key,   i, kv) {
    for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) return kv[2] + 0 }
    return 0
  }
  function median(list, n,   sorted, i, j, t) {
    for (i = 1; i <= n; ++i) sorted[i] = list[i]
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
      t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
    }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  function worst(list, n,   i, w) {
    w = 0
    for (i = 1; i <= n; ++i) if (list[i] > w) w = list[i]
    return w
  }
  function report() {
    if (panel == "") return
    printf "%-8s %5d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f\n", panel, n, median(first, n),
           worst(first, n), median(cpu, n), median(step, n), median(paint, n), worst(paint, n),
           worst(later, n)
  }
  BEGIN {
    printf "%-8s %5s %9s %9s %9s %9s %9s %9s %9s\n", "panel", "ends", "key_med", "key_max", \
           "cpu_med", "step_med", "paint_med", "paint_max", "later_max"
  }
  $1 == "panel" { report(); panel = $2; n = 0; next }
  $1 == "month-end" && panel != "" && n < count {
    ++n; first[n] = value("first_paint_ms"); step[n] = value("step_ms")
    cpu[n] = value("first_paint_cpu_ms")
    paint[n] = value("paint_ms"); later[n] = value("later_worst_ms")
  }
  END { report() }
' "$probe" | tee "$out/summary.txt"
echo "game: $(cat "$out/late_save.txt")"
echo "lines: $probe"
