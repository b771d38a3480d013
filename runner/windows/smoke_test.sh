#!/usr/bin/env bash
# Runs the cross-built Windows host under Wine, on a virtual display: it must open its window at
# the placement for the screen's DPI, show it after the first frame, pass its arguments on, and
# leave with 0; with no display to open a window on, it must leave with 1.
#   smoke_test.sh <morvane.exe>
set -uo pipefail
exe="$1"

# The save folder is named after these two, so the version block must carry them.
names=$(strings -el "$exe" | tr -d '\r')
for want in "CompanyName" "Morvane Studio" "ProductName" "Morvane"; do
  if ! grep -qx -- "$want" <<<"$names"; then
    echo "FAIL version block: [$want] is missing"
    exit 1
  fi
done
echo "ok   version block names Morvane Studio and Morvane"
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ ! -x "$wine" ] || ! command -v xvfb-run >/dev/null; then
  echo "SKIPPED: Wine (wine64) or xvfb-run is not installed, so the Windows host cannot be run here."
  exit 77
fi

export WINEPREFIX="$(dirname "$exe")/wine-prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if ! timeout 120 "$wine" cmd /c exit 0 >/dev/null 2>&1; then
  echo "SKIPPED: Wine cannot start on this machine."
  exit 77
fi

fail=0
check() {  # name, expected, actual
  if [ "$2" != "$3" ]; then
    echo "FAIL $1: expected [$2], got [$3]"
    fail=1
  else
    echo "ok   $1: $3"
  fi
}

set_dpi() {
  timeout 60 "$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  timeout 60 "$(dirname "$wine")/wineserver" -w
}

run_at() {  # dpi, expected report line
  set_dpi "$1"
  local out status attempt
  # A virtual display that is slow to come up on a loaded machine leaves the host nothing to
  # open its window on; one more try tells that apart from a host that cannot open one.
  for attempt in 1 2; do
    out=$(timeout 120 xvfb-run -a -s "-screen 0 2560x1600x24" "$wine" "$exe" --smoke-test "two words" "$(printf 'caf\xc3\xa9')" 2>/dev/null | tr -d '\r')
    status=$?
    if [ "$status" = 0 ] || [ "$attempt" = 2 ]; then break; fi
    echo "note: no window at $1 DPI on the first try (exit code $status); trying again"
    timeout 60 "$(dirname "$wine")/wineserver" -w
  done
  check "exit code at $1 DPI" 0 "$status"
  check "window at $1 DPI" "$2" "$(grep '^origin=' <<<"$out")"
  check "arguments at $1 DPI" "$(printf 'argument=[--smoke-test]\nargument=[two words]\nargument=[caf\xc3\xa9]')" \
    "$(grep '^argument=' <<<"$out")"
}

run_at 96 "origin=10,10 size=1280x800 minimum=400x600 visible=1 arguments=3"
run_at 144 "origin=15,15 size=1920x1200 minimum=600x900 visible=1 arguments=3"

# No display: the window cannot be created.
set_dpi 96
(unset DISPLAY WAYLAND_DISPLAY; timeout 120 "$wine" "$exe" --smoke-test >/dev/null 2>&1)
check "exit code without a window" 1 "$?"

exit $fail
