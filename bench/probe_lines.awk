# What the real-window timing scripts read from the probe's lines: value("first_paint_ms") is
# that field of the current line, median(list, n) the median of list[1..n].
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
