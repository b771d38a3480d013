#!/usr/bin/env bash
# How often each thread of a running process wakes, and how much processor time it takes, over
# some seconds: voluntary context switches (it waited, then woke) and involuntary ones, per
# second, with the share of a core, from /proc. For the game at rest in a real window, e.g.
# with a dialog open (bench/real_window_panels.sh leaves no game running; start one with
# /work/shared/tools/real-window.sh or by hand).
#   bench/thread_wakes.sh PID [seconds]
set -euo pipefail
pid=$1
seconds=${2:-10}
ticks=$(getconf CLK_TCK)
snapshot() {
  for task in /proc/"$pid"/task/*; do
    local tid=${task##*/} name vol invol cpu
    name=$(tr ' ' '_' <"$task/comm")
    vol=$(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status")
    invol=$(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$task/status")
    # utime and stime, after the name in parentheses (which may hold spaces).
    cpu=$(sed 's/.*) //' "$task/stat" | awk '{print $12 + $13}')
    echo "$tid $name $vol $invol $cpu"
  done
}
before=$(snapshot)
sleep "$seconds"
after=$(snapshot)
join <(sort <<<"$before") <(sort <<<"$after") | awk -v s="$seconds" -v t="$ticks" '
  BEGIN { printf "%-8s %-18s %10s %10s %8s\n", "tid", "thread", "wakes/s", "preempt/s", "cpu_%" }
  {
    # join gives the thread id, then the name, wakes, preemptions and ticks of either snapshot.
    wakes = ($7 - $3) / s; pre = ($8 - $4) / s; cpu = 100 * ($9 - $5) / t / s
    total_w += wakes; total_c += cpu
    printf "%-8s %-18s %10.1f %10.1f %8.2f\n", $1, $2, wakes, pre, cpu
  }
  END { printf "%-8s %-18s %10.1f %10s %8.2f\n", "all", "", total_w, "", total_c }'
