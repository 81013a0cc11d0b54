# One row of bench/peers.sh's tables: name n, size mb (MB); times in seconds, or
# "failed": tr, tc, td (ours: reformat, top-50 or convert, default; tr and td optional)
# and tt (the peer's); peak RSS in KB: mc (ours), mt (the peer's).
function rate(t) { return t == "failed" ? "failed" : sprintf("%.1f", mb / t) }
function mib(k) { return k == "failed" ? "failed" : sprintf("%.0f", k / 1024) }
BEGIN {
  row = "| " n " | " sprintf("%.1f", mb)
  if (tr != "") row = row " | " rate(tr)
  row = row " | " rate(tc)
  if (td != "") row = row " | " rate(td)
  ratio = (tc == "failed" || tt == "failed") ? "-" : sprintf("%.1f", tt / tc)
  print row " | " mib(mc) " | " rate(tt) " | " mib(mt) " | " ratio " |"
}
