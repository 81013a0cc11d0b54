#!/usr/bin/env bash
# Times the Snakemake workflow on this machine (--cores 2) and as SLURM jobs on a
# one-node cluster started here, on the workflow test's six real files and on 40 copies
# of the largest real MGF, median of RUNS runs each (default 3). For the SLURM runs it
# also prints, per job, the median wait from submission to start and from start to end
# (SLURM's record), and the wall time SLURM added per job over the local run.
#
#   bash bench/workflow.sh [RUNS]
source "$(dirname "$0")/lib.sh"
prepare --workflow orbenal
runs=${1:-3}
data=$PWD/../shared/data/real
root=$PWD
work=$root/build/bench/workflow
orbenal=$root/build/release/src/orbenal
slurm=$work/slurm
rm -rf "$work"
mkdir -p "$work/test" "$work/copies"
cp "$data"/{F13.mgf,pesticides.mgf,small.mgf,dummyiTRAQ.mzXML,test2.mzXML,test64.mzXML} "$work/test/"
largest=$(ls -S "$data"/*.mgf | head -n1)
for i in $(seq -w 1 40); do cp "$largest" "$work/copies/copy$i.mgf"; done

trap '[ -e "$slurm/munged.started" ] && bash scripts/slurm-local.sh stop "$slurm" >/dev/null' EXIT
bash scripts/slurm-local.sh start "$slurm" >/dev/null
export SLURM_CONF=$slurm/slurm.conf

# One run from scratch; prints its wall time in seconds.
run() {  # inputs [snakemake options...]
  local inputs=$1
  shift
  rm -rf "$work/out" "$work/.snakemake"
  settle "$inputs"/*
  local start=$EPOCHREALTIME
  (cd "$work" && snakemake -s "$root/workflow/Snakefile" "$@" \
    --config inputs="$inputs" outdir="$work/out" orbenal="$orbenal" >"$work/last.log" 2>&1) ||
    { cat "$work/last.log" >&2; exit 1; }
  awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f\n", b - a }'
}

# For each job in SLURM's record from line FIRST on: the seconds from submission to
# start and from start to end.
job_times() {  # FIRST
  awk -v first="$1" '{
      for (i = 1; i <= NF; i++) { split($i, kv, "="); f[kv[1]] = kv[2] }
      if (NR < first) next
      for (k in f) if (k ~ /Time$/ && f[k] ~ /T/) {
        gsub(/[-T:]/, " ", f[k]); t[k] = mktime(f[k])
      }
      print t["StartTime"] - t["SubmitTime"], t["EndTime"] - t["StartTime"]
    }' "$slurm/jobs-completed.log"
}

for set in test copies; do
  inputs=$work/$set
  here=$(for _ in $(seq "$runs"); do run "$inputs" --cores 2; done | median)
  first=$(($(wc -l <"$slurm/jobs-completed.log") + 1))
  there=$(for _ in $(seq "$runs"); do run "$inputs" --profile "$root/workflow/profiles/slurm"; done | median)
  jobs=$(($(wc -l <"$slurm/jobs-completed.log") - first + 1))
  per_run=$((jobs / runs))
  waits=$(job_times "$first")
  printf '%s: %d files, %d SLURM jobs a run\n' "$set" "$(ls "$inputs" | wc -l)" "$per_run"
  printf '  local --cores 2: %s s   SLURM: %s s   added per job: %s s\n' "$here" "$there" \
    "$(awk -v a="$here" -v b="$there" -v n="$per_run" 'BEGIN { printf "%.2f", (b - a) / n }')"
  printf '  SLURM per job (median): submission to start %s s, start to end %s s\n' \
    "$(cut -d' ' -f1 <<<"$waits" | median)" "$(cut -d' ' -f2 <<<"$waits" | median)"
done
