#!/usr/bin/env bash
# Times, from outside the program, how long a fund's Invest form takes to show in the real window
# (Xvfb, 1280x800) on a late custom game, every achievement earned: at rest, and 0.15 s, 0.3 s and
# 1 s after a month end and after a buy. bench/frame_timer.c clicks through XTEST and waits for the X server to report the
# form's pixels; the program's own probe is off. Two builds alternate session by session, so that
# both meet the same machine:
#   bench/real_window_forms.sh OLD_PROGRAM NEW_PROGRAM LATE_SAVE [sessions] [rounds]
#   bench/real_window_forms.sh --table OUT    the table of an earlier run's times
# e.g. bench/real_window_forms.sh /tmp/old/runner/morvane \
#        build/release/runner/morvane build/release/bench/morvane_late_save 3 4
# Prints per build and step the median, the worst and how many of the opens took 16 ms or more.
# The programs run on $CORES (default 6,7), Xvfb and the timer on $TIMER_CORES (default 5).
# $BUSY=N runs N busy loops on the programs' cores the whole time, as a slower or busier computer
# would. Needs Xvfb and xdotool; installs the X headers of libxtst and libxdamage when missing.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# The table of a run's times: per build and step.
table() {
  local which
  for which in old new; do
    cat "$1/$which"-*/times.txt | awk -v build="$which" '
      $2 == "timeout" { timeouts[$1]++; next }
      { v[$1, ++n[$1]] = $2 }
      END {
        for (step in n) {
          m = n[step]
          for (i = 1; i <= m; i++) a[i] = v[step, i]
          for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
          median = m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
          slow = 0
          for (i = 1; i <= m; i++) if (a[i] >= 16) slow++
          printf "%s %-10s n=%-3d median %6.2f ms  worst %6.2f ms  >=16 ms: %d  timeouts: %d\n",
                 build, step, m, median, a[m], slow, timeouts[step] + 0
        }
      }' | sort -k2,2
  done
}
if [[ ${1:-} == --table ]]; then
  table "$2"
  exit
fi

old=$(realpath "$1")
new=$(realpath "$2")
late_save=$(realpath "$3")
sessions=${4:-3}
rounds=${5:-4}
months=463
outroot=${OUT:-$(mktemp -d /tmp/forms.XXXXXX)}
mkdir -p "$outroot"
timer="$outroot/frame_timer"
[[ -e /usr/include/X11/extensions/XTest.h && -e /usr/include/X11/extensions/Xdamage.h ]] ||
  apt-get install -y -q libxtst-dev libxdamage-dev >/dev/null
gcc -O2 -o "$timer" "$here/frame_timer.c" -lX11 -lXtst -lXdamage

# Where the first fund's buttons and its form lie once the market is scrolled as below; the
# patch is the form's title and amount, which cover city and panel before it opens.
invest='926 622'
patch='440 285 380 90'

steps() {
  echo "sleep 1"
  for _ in $(seq 1 "$rounds"); do
    echo "click rest $invest $patch"
    echo "sleep 1"; echo "type Escape"; echo "sleep 1.5"
    for delay in 0.15 0.3 1; do
      echo "type n"; echo "sleep $delay"
      echo "click month_$delay $invest $patch"
      echo "sleep 1"; echo "type Escape"; echo "sleep 1.5"
      # A buy of 100 through the same form: a new SIP would move the buttons down.
      echo "press $invest"; echo "sleep 1"
      echo "type 1"; echo "type 0"; echo "type 0"; echo "sleep 0.4"
      echo "type Return"; echo "sleep $delay"
      echo "click buy_$delay $invest $patch"
      echo "sleep 1"; echo "type Escape"; echo "sleep 1.5"
    done
  done
}

run_session() {
  local program=$1 out=$2
  mkdir -p "$out"
  (
    NO_PROBE=1
    EARNED=1
    source "$here/real_window_game.sh"
    xdotool windowsize --sync "$window" 1280 800
    xdotool windowmove --sync "$window" 0 0
    taskset -a -pc "${CORES:-6,7}" "$game" >/dev/null
    taskset -a -pc "${TIMER_CORES:-5}" "$xvfb" >/dev/null
    sleep 3
    xdotool windowfocus --sync "$window" key Return
    sleep 5
    xdotool windowfocus --sync "$window" key 2
    sleep 1.2
    xdotool mousemove --window "$window" 1050 600 click --repeat 3 --delay 120 5
    sleep 1.5
    steps | taskset -c "${TIMER_CORES:-5}" "$timer" "$window" >"$out/times.txt"
    import -window root "$out/last.png"
  )
}

hogs=()
stop_hogs() { ((${#hogs[@]})) && kill "${hogs[@]}" 2>/dev/null || true; }
trap stop_hogs EXIT
for _ in $(seq 1 "${BUSY:-0}"); do
  taskset -c "${CORES:-6,7}" bash -c 'while :; do :; done' &
  hogs+=($!)
done

for s in $(seq 1 "$sessions"); do
  for which in old new; do
    program=$old
    [[ $which == new ]] && program=$new
    run_session "$program" "$outroot/$which-$s"
  done
done

table "$outroot"
stop_hogs
echo "all times: $outroot"
