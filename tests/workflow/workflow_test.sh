#!/usr/bin/env bash
# The Snakemake workflow on real files: run on this machine and on a one-node SLURM
# cluster started for the test, both give the same bytes, and those of the commands
# run by hand; a removed output is rebuilt alone. Skips (77) without snakemake or SLURM.
#
#   workflow_test.sh ORBENAL REAL_DATA_DIR
set -euo pipefail

orbenal=$(realpath "$1")
data=$2
source_dir=$(realpath "$(dirname "$0")/../..")
mgf_files=(F13.mgf pesticides.mgf small.mgf)
raw_files=(dummyiTRAQ.mzXML test2.mzXML test64.mzXML)

for program in snakemake slurmctld slurmd munged; do
  if ! command -v "$program" >/dev/null; then
    echo "$program is missing (bash scripts/install-deps.sh --workflow); skipped"
    exit 77
  fi
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/orbenal-workflow.XXXXXX")
slurm_dir=$tmp/slurm
cleanup() {
  [ -e "$slurm_dir/munged.started" ] && bash "$source_dir/scripts/slurm-local.sh" stop "$slurm_dir" >/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$tmp/inputs" "$tmp/work"
for f in "${mgf_files[@]}" "${raw_files[@]}"; do cp "$data/$f" "$tmp/inputs/"; done

# Every run writes to the same folder, since MGX outputs name their input's path.
out=$tmp/out
workflow() {
  (cd "$tmp/work" && snakemake -s "$source_dir/workflow/Snakefile" "$@" \
    --config inputs="$tmp/inputs" outdir="$out" orbenal="$orbenal")
}

# The files a run leaves, without its logs and Snakemake's own markers.
outputs_of() {
  (cd "$1" && find . -type f ! -path './logs/*' ! -name .snakemake_timestamp | LC_ALL=C sort)
}

same_tree() {
  [ "$(outputs_of "$1")" = "$(outputs_of "$2")" ] || fail "$1 and $2 hold different files"
  while read -r f; do cmp "$1/$f" "$2/$f" || fail "$f differs between $1 and $2"; done < <(outputs_of "$1")
}

# The job counts per rule from Snakemake's first "Job stats" table, "rule count" a line.
job_stats() {
  awk '/^Job stats:/ {on = 1; next} on && /^total/ {exit} on && $2 ~ /^[0-9]+$/ {print $1, $2}' "$1"
}

echo "== on this machine"
workflow --cores 2 >"$tmp/local.log" 2>&1 || { cat "$tmp/local.log"; fail "local run"; }
mv "$out" "$tmp/local"

echo "== by hand"
hand=$tmp/hand
cp -r "$tmp/inputs" "$hand"
(
  cd "$hand"
  "$orbenal" convert "${raw_files[@]}"
  mapfile -t peak_lists < <(printf '%s\n' "${mgf_files[@]}" "${raw_files[@]/%/.MGX}" | LC_ALL=C sort)
  "$orbenal" profile --list /dev/null --to-list noise.txt "${peak_lists[@]}"
  for f in "${peak_lists[@]}"; do "$orbenal" filter --list noise.txt --tick all "$f"; done
) 2>"$tmp/hand.log" || { cat "$tmp/hand.log"; fail "commands by hand"; }

cmp "$hand/noise.txt" "$tmp/local/noise/InExclusionList.txt" || fail "noise list"
for f in "${raw_files[@]}"; do
  cmp "$hand/$f.MGX" "$tmp/local/converted/$f.MGX" || fail "conversion of $f"
done
# An MGX output's first line names the file it was filtered from; the rest is the same.
tail -n +2 "$tmp/local/report.tsv" | while IFS=$'\t' read -r name read written output; do
  mine=$tmp/local/$output
  theirs=$hand/$(basename "$output")
  if [[ $output == *.MGX.MGX ]]; then
    cmp <(tail -n +2 "$mine") <(tail -n +2 "$theirs") || fail "filter output of $name"
  else
    cmp "$mine" "$theirs" || fail "filter output of $name"
  fi
  [ "$read" = "$(grep -c '^BEGIN IONS' "$hand/$name")" ] || fail "report: scans read of $name"
  [ "$written" = "$(grep -c '^BEGIN IONS' "$theirs")" ] || fail "report: scans written of $name"
done
[ "$(tail -n +2 "$tmp/local/report.tsv" | wc -l)" = 6 ] || fail "report: one line per file"

echo "== on SLURM"
bash "$source_dir/scripts/slurm-local.sh" start "$slurm_dir"
export SLURM_CONF=$slurm_dir/slurm.conf
workflow --profile "$source_dir/workflow/profiles/slurm" >"$tmp/slurm.log" 2>&1 ||
  { cat "$tmp/slurm.log"; fail "SLURM run"; }
same_tree "$tmp/local" "$out"

# SLURM's record of the jobs: each rule's jobs ran there and completed.
jobs_ran() { squeue -h -t all -o '%j %T' | sort | uniq -c | awk '{print $2, $3, $1}'; }
expected="orbenal-convert COMPLETED 3
orbenal-filter COMPLETED 6
orbenal-profile COMPLETED 1"
[ "$(jobs_ran)" = "$expected" ] || fail "SLURM ran: $(jobs_ran)"

echo "== restart after removing one output"
cp -r "$out/filtered/small.mgf" "$tmp/small.mgf.before"
rm -r "$out/filtered/small.mgf"
workflow --profile "$source_dir/workflow/profiles/slurm" >"$tmp/restart.log" 2>&1 ||
  { cat "$tmp/restart.log"; fail "restart"; }
[ "$(job_stats "$tmp/restart.log")" = "all 1
filter 1
report 1" ] || fail "restart ran: $(job_stats "$tmp/restart.log")"
same_tree "$tmp/small.mgf.before" "$out/filtered/small.mgf"
same_tree "$tmp/local" "$out"
[ "$(jobs_ran | grep filter)" = "orbenal-filter COMPLETED 7" ] || fail "restart not on SLURM"
echo "workflow: all good"
