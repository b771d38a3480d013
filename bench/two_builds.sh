#!/usr/bin/env bash
# Runs the same benchmarks of two builds in turns, each round a fresh process of each, so that
# both meet the same machine and a first-of-the-process figure (a session's first change) is
# measured every round; prints each counter's median per build and the old over the new.
#   bench/two_builds.sh OLD_BENCH NEW_BENCH FILTER [rounds]
#   bench/two_builds.sh --table DIR    the table of an earlier run's figures
# e.g. bench/two_builds.sh /tmp/old/bench/morvane_app_bench build/release/bench/morvane_app_bench \
#        LookChange 5
# Needs jq; installs it when missing.
set -euo pipefail
command -v jq >/dev/null || apt-get install -y -q jq >/dev/null
# The medians of the runs kept in $1.
table() {
  local which f
  # One line per run: build, benchmark (with its label), counter, value.
  for which in old new; do
    for f in "$1/$which"-*.json; do
      jq -r --arg build "$which" '.benchmarks[] | . as $b
        | (to_entries[] | select(.key | endswith("_ms") or endswith("_us")))
        | [$build, ($b.name + " " + ($b.label // "")), .key, .value] | @tsv' "$f"
    done
  done | awk -F'\t' '
    { v[$2 "\t" $3, $1, ++n[$2 "\t" $3, $1]] = $4; keys[$2 "\t" $3] = 1 }
    function median(key, build,   m, i, j, t, a) {
      m = n[key, build]
      for (i = 1; i <= m; i++) a[i] = v[key, build, i]
      for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
      return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
    }
    END {
      for (key in keys) {
        o = median(key, "old"); w = median(key, "new")
        split(key, part, "\t")
        printf "%-60s %-11s old %9.2f  new %9.2f  old/new %6.2f\n", part[1], part[2], o, w, (w > 0 ? o / w : 0)
      }
    }' | sort
}
if [[ ${1:-} == --table ]]; then
  table "$2"
  exit
fi
old=$(realpath "$1")
new=$(realpath "$2")
filter=$3
rounds=${4:-5}
out=$(mktemp -d /tmp/two_builds.XXXXXX)
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for round in $(seq 1 "$rounds"); do
  for which in old new; do
    program=$old
    [[ $which == new ]] && program=$new
    "$program" --benchmark_filter="$filter" --benchmark_format=json \
      >"$out/$which-$round.json" 2>"$out/$which-$round.log"
  done
  echo "round $round of $rounds done" >&2
done
table "$out"
echo "runs kept in $out" >&2
