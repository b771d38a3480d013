# What the real-window timing scripts read from the probe's lines: value("first_paint_ms") is
# that field of the current line, median(list, n) the median of list[1..n]; add(k, ms, cpu) counts
# one timing of k (round 1's first apart, as a first open) and table(title) prints them all.
function value(key,   i, kv) {
  for (i = 2; i <= NF; ++i) { split($i, kv, "="); if (kv[1] == key) return kv[2] }
  return ""
}
function median(list, n,   sorted, i, j, t) {
  for (i = 1; i <= n; ++i) sorted[i] = list[i]
  for (i = 2; i <= n; ++i) for (j = i; j > 1 && sorted[j - 1] > sorted[j]; --j) {
    t = sorted[j]; sorted[j] = sorted[j - 1]; sorted[j - 1] = t
  }
  return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
function add(k, ms, cpu) {
  if (!(k in seen)) { order[++keys] = k; seen[k] = 1 }
  if (round == 1 && !(k in first)) { first[k] = ms; return }
  n[k]++; times[k, n[k]] = ms; cpus[k, n[k]] = cpu
  if (ms > worst[k]) worst[k] = ms
}
function table(title,   i, j, k, m, a, c) {
  printf "%-20s %9s %6s %9s %9s %9s\n", title, "first_ms", "again", "med_ms", "max_ms", "cpu_med"
  for (i = 1; i <= keys; ++i) {
    k = order[i]; m = n[k]
    for (j = 1; j <= m; ++j) { a[j] = times[k, j]; c[j] = cpus[k, j] }
    printf "%-20s %9.1f %6d %9.1f %9.1f %9.1f\n", k, first[k], m, m ? median(a, m) : 0,
           worst[k], m ? median(c, m) : 0
  }
}
