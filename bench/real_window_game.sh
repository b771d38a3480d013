# Sourced by the real-window timing scripts: writes a late custom game with morvane_late_save
# into a fresh player folder under $out, starts Xvfb and the program on it with the timing probe
# writing to $probe, and waits for its window ($window). The program and Xvfb end with the
# script. Needs $program, $late_save, $months and $out; $XVFB_SCREEN sizes the screen (1600x1000x24),
# $SETTINGS is the settings file; $NO_PROBE=1 starts it without the probe; $EARNED=1 writes a
# campaign progress in which every achievement is earned, as a player's late game would have them,
# so that no banner of one plays over the timings.
home="$out/player"
rm -rf "$home"
data="$home/data/Morvane Studio/Morvane"
"$late_save" "$data" "$months" >"$out/late_save.txt"
# The month's report would open over the panel after every month end. $SETTINGS replaces these.
default_settings='{"autoReport": false}'
printf '%s\n' "${SETTINGS:-$default_settings}" >"$data/settings.json"
if [[ -n ${EARNED:-} ]]; then
  achievements="$(dirname "${BASH_SOURCE[0]}")/../packages/game_content/assets/content/achievements.json"
  grep -o '"id": *"[a-z0-9_]*"' "$achievements" | sed 's/.*"\([a-z0-9_]*\)"$/"\1": "2026-01-01T00:00:00Z"/' |
    paste -sd, | sed 's/^/{"achievements": {/; s/$/}}/' >"$data/saves/progress.json"
fi

game=
xvfb=
cleanup() {
  [[ -n $game ]] && kill "$game" 2>/dev/null || true
  [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
# Two runs started together may both find a display free: the Xvfb that loses its lock ends at
# once, and the run tries the next display.
for display in $(seq 60 99); do
  [[ -e /tmp/.X$display-lock ]] && continue
  Xvfb ":$display" -screen 0 "${XVFB_SCREEN:-1600x1000x24}" >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  kill -0 "$xvfb" 2>/dev/null && break
  xvfb=
done
[[ -n $xvfb ]] || { echo "no free X display" >&2; exit 1; }
export DISPLAY=":$display"
probe="$out/probe.log"
rm -f "$probe"
probe_env=(MORVANE_MONTH_END_PROBE="$probe")
[[ -n ${NO_PROBE:-} ]] && probe_env=()
HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
  XDG_CACHE_HOME="$home/cache" SDL_AUDIODRIVER=dummy env "${probe_env[@]}" \
  "$program" >"$out/program.log" 2>&1 &
game=$!
window=
for _ in $(seq 1 60); do
  window=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | tail -1 || true)
  [[ -n $window ]] && break
  sleep 0.5
done
[[ -n $window ]] || { echo "no window" >&2; exit 1; }
