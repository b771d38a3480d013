#!/usr/bin/env bash
# Times switching the panels' tabs in the real program, in a real X window (Xvfb), on a late
# custom game: the market's, the realty's and the bank's tabs, each clicked in turn, then the
# market's and the realty's chosen by the keyboard's Ctrl+Tab and arrows from inside the panel.
# A tab of the market or the realty switches as the button goes down, the bank's as it comes up;
# the probe times each from there to the end of the first repaint of the window after the
# click has acted (not the bank tab's own repaint as it is let go, which comes before its page).
# The steps run through bench/real_window_dialogs.sh, whose table gives per step the first time,
# the median and the worst of the later rounds, and the median of the time the window's thread
# ran in it.
#   bench/real_window_tabs.sh PROGRAM LATE_SAVE [rounds] [months played] [WxH]
# e.g. taskset -c 6,7 bench/real_window_tabs.sh build/release/runner/morvane \
#        build/release/bench/morvane_late_save 6 463 800x450
# Knows where the tabs lie at 1280x800 and 800x450 only. OUT= as for the dialogs.
set -euo pipefail
size=${5:-1280x800}
case $size in
  1280x800)
    y=135
    into='Left Left Left Left Left Left Left Left Right Right Right Right Right Right Up'
    market='906 999 1087 1172'
    realty='888 971 1067 1171'
    bank='913 1005 1108 1211' ;;
  800x450)
    y=138
    into='Left Left Left Left Left Left Left Left Up Up Up Up Up Up Up Up Down Down Right'
    market='528 622 690'
    realty='508 590 686'
    bank='515 598 668 740' ;;
  *)
    echo "no tab positions known at $size" >&2
    exit 2 ;;
esac
# A panel's name, then its tabs clicked one after another and back to the first; the panel's
# first tab is where a round begins.
clicks() {
  local panel=$1 key=$2 xs=$3 i=0 x first=
  echo "key $panel $key"
  for x in $xs; do
    i=$((i + 1))
    if [[ -z $first ]]; then
      first=$x
      continue
    fi
    echo "click ${panel}_tab$i $x $y"
  done
  echo "click ${panel}_tab1 $first $y"
}
# Ctrl+Tab needs the focus inside the tabs, and a click on a tab leaves it where it was: the
# arrows first move it from the panel buttons onto the tab strip, as a player of the keyboard
# would; there the arrows along the strip choose the next tab and back. The focus may be
# anywhere when a round comes to the keys (inside a page, after its tab was left): the arrows
# begin from the first panel button, where enough presses to the left bring it from anywhere
# (in the narrow window to the rail, then up it to its top).
# An arrow that missed the strip would time no switch but the city's next frame.
keys() {
  local panel=$1 key=$2
  echo "key $panel $key"
  echo "key ${panel}_focus $into"
  echo "key ${panel}_ctrl_tab ctrl+Tab"
  echo "key ${panel}_ctrl_tab ctrl+Tab"
  echo "key ${panel}_ctrl_shift_tab ctrl+shift+Tab"
  echo "key ${panel}_arrow_on Right"
  echo "key ${panel}_arrow_back Left"
}
steps="$(clicks market 2 "$market")
$(keys market 2)
$(clicks realty 4 "$realty")
$(keys realty 4)
$(clicks bank 1 "$bank")"
# In a narrow window the panel is a sheet that takes the keys: Escape puts the city back.
[[ ${size%x*} -lt 900 ]] && steps="$steps"$'\n'"key close Escape"
STEPS=$steps exec "$(dirname "$0")/real_window_dialogs.sh" "$@"
