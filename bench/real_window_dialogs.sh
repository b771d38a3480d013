#!/usr/bin/env bash
# Times the dialogs and the month ends in the real program, in a real X window (Xvfb), on a late
# custom game written by morvane_late_save and continued from the title. Each round runs a list
# of steps: the controls' help ("?") and Escape, each form or confirmation a click opens and
# Escape, and month ends ("N") with the news panel open, a decision that comes answered by its
# first option (Return). The program's probe times each key or click from the input to the end
# of the first repaint of the window after it, and each month end likewise (dialogs=1 on the
# month ends that brought a decision; decision_shown times those to the repaint that showed the
# decision, which may follow the month's changes). The table gives, per step, the first time,
# the median and the worst of the later rounds, and the median of the time the window's thread
# ran in it.
#   bench/real_window_dialogs.sh PROGRAM LATE_SAVE [rounds] [months played] [WxH]
# e.g. taskset -c 6,7 bench/real_window_dialogs.sh build/release/runner/morvane \
#        build/release/bench/morvane_late_save 6 463 1280x800
# $STEPS replaces the steps, one a line: "key NAME KEYS…" (xdotool key names), "click NAME X Y"
# (window coordinates), "wheel X Y N" (scrolls down N notches there, untimed) or "wait SECONDS".
# The default steps know where the market's and the bank's buttons lie at 1280x800, and the
# market's at 800x450; at other sizes they time the help and the month ends alone. A decision
# comes with about one month end in ten: $DECISIONS=N ends more months after the rounds, with
# the panel the window shows, until N of them brought one (each answered by Return); N=0 (the
# default) ends none. Needs Xvfb and xdotool. Every line of the probe is kept in $OUT (default: a fresh folder).
set -euo pipefail
program=$(realpath "$1")
late_save=$(realpath "$2")
rounds=${3:-6}
months=${4:-463}
size=${5:-1280x800}
out=${OUT:-$(mktemp -d /tmp/dialogs.XXXXXX)}
mkdir -p "$out"

help_steps='key help question
key help_close Escape'
month_steps='key news 3
key month_end n
key decision Return
key month_end n
key decision Return'
# The market's first fund (Invest, Start SIP, Redeem), the bank's first deposit (Break early) and
# the market's first company (its sheet), as they lie in a 1280x800 window with the panels
# scrolled as below. The bank is left on another page each round, so that every round's click
# on Deposits changes the page.
form_steps='key market 2
wheel 1050 600 3
click invest 926 622
key form_close Escape
click sip 1032 622
key form_close Escape
click redeem 1144 622
key form_close Escape
key bank 1
click deposits_tab 1004 134
click break_early 1167 465
key confirm_close Escape
click loans_tab 1108 134
click savings_tab 900 134
key market 2
click stocks_tab 1044 134
click stock_sheet 1000 550
key sheet_close Escape
click funds_tab 946 134
key bank 1'
# The same fund's Invest, Start SIP (closed by its Cancel) and Redeem, and the bank's first deposit
# to break, in an 800x450 window, where the panels are a pane beside the rail; the bank is left
# on another page here too.
narrow_form_steps='key market 2
wheel 620 380 11
click invest 546 323
key form_close Escape
click sip 652 323
click form_cancel 448 346
click redeem 552 380
key form_close Escape
key bank 1
click deposits_tab 595 138
wheel 620 380 3
click break_early 688 346
key confirm_close Escape
click loans_tab 675 138
click savings_tab 509 138'
default_steps=$help_steps
[[ $size == 1280x800 ]] && default_steps="$default_steps"$'\n'"$form_steps"
[[ $size == 800x450 ]] && default_steps="$default_steps"$'\n'"$narrow_form_steps"
# In a narrow window a panel is a sheet that takes the keys: the month ends there have the city.
[[ ${size%x*} -lt 900 ]] && month_steps=$(grep -v '^key news' <<<"$month_steps")
default_steps="$default_steps"$'\n'"$month_steps"
steps=${STEPS:-$default_steps}

source "$(dirname "$0")/real_window_game.sh"
xdotool windowsize --sync "$window" "${size%x*}" "${size#*x}"
xdotool windowmove --sync "$window" 0 0
sleep 3
key() { xdotool windowfocus --sync "$window" key "$@"; }
key Return
# The player looks at the city a while first ($REST seconds): the game builds its panels ahead.
sleep "${REST:-5}"
for round in $(seq 1 "$rounds"); do
  echo "round $round" >>"$probe"
  while read -r kind name rest; do
    [[ -z $kind ]] && continue
    case $kind in
      key)
        # A decision is answered only when the month end brought one.
        if [[ $name == decision ]]; then
          last=$(grep '^month-end' "$probe" | tail -1 || true)
          [[ $last == *dialogs=0 || -z $last ]] && continue
        fi
        echo "step $name" >>"$probe"
        # shellcheck disable=SC2086
        key $rest ;;
      click)
        echo "step $name" >>"$probe"
        read -r x y <<<"$rest"
        xdotool mousemove --window "$window" "$x" "$y" click 1 ;;
      wheel)
        read -r y n <<<"$rest"
        xdotool mousemove --window "$window" "$name" "$y" click --repeat "$n" --delay 120 5 ;;
      wait)
        sleep "$name"; continue ;;
    esac
    sleep 1.2
  done <<<"$steps"
done
decisions=0
echo "round decisions" >>"$probe"
for _ in $(seq 1 $((${DECISIONS:-0} * 40))); do
  ((decisions < ${DECISIONS:-0})) || break
  echo "step month_end" >>"$probe"
  key n
  sleep 1.2
  last=$(grep '^month-end' "$probe" | tail -1 || true)
  [[ $last == *dialogs=0 || -z $last ]] && continue
  decisions=$((decisions + 1))
  echo "step decision" >>"$probe"
  key Return
  sleep 1.2
done
kill "$game"
wait "$game" 2>/dev/null || true
game=

awk -f "$(dirname "$0")/probe_lines.awk" -f /dev/stdin "$probe" <<'AWK' | tee "$out/summary.txt"
  $1 == "round" { round = $2; next }
  $1 == "step" { step = $2; taken = 0; next }
  # The first key or click after a step is that step's.
  $1 == "key" && step != "" && step != "month_end" && !taken {
    taken = 1
    add(step, value("first_paint_ms") + 0, value("first_paint_cpu_ms") + 0)
  }
  $1 == "month-end" {
    add(value("dialogs") + 0 > 0 ? "month_end+decision" : "month_end",
        value("first_paint_ms") + 0, value("first_paint_cpu_ms") + 0)
    # The decision may show a repaint after the month's changes: to the repaint that showed it.
    if (value("dialogs") + 0 > 0 && value("dialog_shown_ms") != "")
      add("decision_shown", value("dialog_shown_ms") + 0, 0)
  }
  END { table("step") }
AWK
echo "game: $(cat "$out/late_save.txt")"
echo "lines: $probe"
