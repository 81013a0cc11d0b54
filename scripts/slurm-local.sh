#!/usr/bin/env bash
# Brings up (start) or takes down (stop) a one-node SLURM cluster on this machine, for
# testing the workflow's cluster profile: a private munge daemon, slurmctld and slurmd,
# all state, logs and configuration in one folder, nothing system-wide.
#
#   bash scripts/slurm-local.sh start [DIR]   # then: export SLURM_CONF=DIR/slurm.conf
#   bash scripts/slurm-local.sh stop  [DIR]
#
# DIR defaults to $ORBENAL_SLURM_DIR or /tmp/orbenal-slurm-UID. start waits until sinfo
# shows the node idle; stop cancels what is still queued and ends exactly the daemons
# that start launched, by their pids.
set -euo pipefail

command=${1:-}
dir=${2:-${ORBENAL_SLURM_DIR:-${TMPDIR:-/tmp}/orbenal-slurm-$(id -u)}}
export SLURM_CONF=$dir/slurm.conf

fail() {
  echo "slurm-local: $*" >&2
  exit 1
}

# Two free TCP ports, so that the cluster never meets a system SLURM or another test.
free_ports() {
  python3 -c 'import socket
socks = [socket.socket() for _ in range(2)]
for s in socks: s.bind(("127.0.0.1", 0))
print(*(s.getsockname()[1] for s in socks))'
}

write_config() {
  local user node ports
  user=$(id -un)
  # slurmd's own view of this host: CPUs, sockets, cores, threads and memory.
  node=$(slurmd -C | head -n1)
  read -r -a ports <<<"$(free_ports)"
  cat >"$SLURM_CONF" <<EOF
# One-node test cluster written by scripts/slurm-local.sh.
ClusterName=orbenal-local
SlurmctldHost=$(hostname -s)(127.0.0.1)
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$dir/jobs-completed.log
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core_Memory
ReturnToService=2
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=local Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
}

# Runs a daemon in the foreground of a background process and records its pid.
launch() {
  local name=$1
  shift
  "$@" >"$dir/$name.out" 2>&1 &
  echo $! >"$dir/$name.started"
}

wait_for() {
  local what=$1 seconds=$2
  shift 2
  for ((i = 0; i < seconds * 10; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  fail "$what did not come up within ${seconds}s; see $dir/*.log and $dir/*.out"
}

node_idle() {
  [ "$(sinfo -h -o %t 2>/dev/null)" = idle ]
}

start() {
  [ -e "$dir/munged.started" ] && fail "a cluster is already running in $dir (stop it first)"
  for program in munged slurmctld slurmd sinfo; do
    command -v "$program" >/dev/null || fail "$program is missing: bash scripts/install-deps.sh --workflow"
  done
  rm -rf "$dir"
  mkdir -p "$dir/state" "$dir/spool"
  chmod 700 "$dir"
  head -c 1024 /dev/urandom >"$dir/munge.key"
  chmod 400 "$dir/munge.key"
  write_config

  launch munged munged --foreground --force --key-file="$dir/munge.key" \
    --socket="$dir/munge.socket" --pid-file="$dir/munged.pid" \
    --log-file="$dir/munged.log" --seed-file="$dir/munged.seed"
  wait_for munged 10 test -S "$dir/munge.socket"
  launch slurmctld slurmctld -D -c -i
  launch slurmd slurmd -D
  wait_for "the node" 60 node_idle
  echo "SLURM is up: export SLURM_CONF=$SLURM_CONF"
}

# Ends one recorded daemon if that pid still runs that program.
end_daemon() {
  local name=$1 pid
  [ -f "$dir/$name.started" ] || return 0
  pid=$(cat "$dir/$name.started")
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$name" ]; then
    kill -TERM "$pid"
    for ((i = 0; i < 100; i++)); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
    [ -d "/proc/$pid" ] && kill -KILL "$pid"
  fi
  rm -f "$dir/$name.started"
}

stop() {
  [ -e "$dir/munged.started" ] || fail "no cluster started in $dir"
  if [ -e "$dir/slurmctld.started" ]; then
    scancel --full --user="$(id -un)" 2>/dev/null || true
    for ((i = 0; i < 300; i++)); do
      [ -z "$(squeue -h -t active -o %i 2>/dev/null)" ] && break
      sleep 0.1
    done
  fi
  end_daemon slurmd
  end_daemon slurmctld
  end_daemon munged
  echo "SLURM in $dir stopped"
}

case "$command" in
  start) start ;;
  stop) stop ;;
  *)
    echo "usage: $0 start|stop [DIR]" >&2
    exit 2
    ;;
esac
