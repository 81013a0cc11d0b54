#!/usr/bin/env bash
# Tells Snakemake how a SLURM job stands: running, success or failed. sacct answers on
# clusters that keep accounting; scontrol answers from the controller's memory, which
# keeps finished jobs for a few minutes (MinJobAge), enough between two polls.
set -uo pipefail
job=$1

state=$(sacct -j "$job" -X -n -P -o State 2>/dev/null | head -n1)
if [ -z "$state" ]; then
  if ! answer=$(scontrol show job "$job" 2>&1); then
    # A controller that does not answer now may later; a job it no longer knows failed.
    case "$answer" in
      *"Invalid job id"*) state=UNKNOWN ;;
      *) state=PENDING ;;
    esac
  else
    state=$(grep -o 'JobState=[A-Z_]*' <<<"$answer" | head -n1 | cut -d= -f2)
  fi
fi

case "${state%% *}" in
  COMPLETED) echo success ;;
  PENDING | CONFIGURING | RUNNING | COMPLETING | SUSPENDED | REQUEUED | REQUEUE_HOLD | \
    REQUEUE_FED | RESIZING | SIGNALING | STAGE_OUT | STOPPED | RESV_DEL_HOLD) echo running ;;
  *) echo failed ;;
esac
