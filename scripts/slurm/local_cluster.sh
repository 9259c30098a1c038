#!/usr/bin/env bash
# A one-node Slurm cluster on this machine, for the check of the study scripts: sourced, it
# defines start_cluster DIR (munge, slurmctld and slurmd in the foreground of their own, on the
# loopback address only, everything they keep under DIR; SLURM_CONF exported) and stop_cluster
# (every daemon it started, by PID). Needs root, slurm-wlm and munge.

cluster_pids=()

start_cluster() {
    local dir=$1
    local host
    host=$(hostname -s)
    # munged wants its key private and the folder of its socket open to everyone.
    mkdir -p "$dir/state" "$dir/spool" "$dir/munge" "$dir/munge-key"
    chmod 755 "$dir" "$dir/munge"
    chmod 700 "$dir/munge-key"
    local base=$((20000 + $$ % 20000))
    mungekey --create --keyfile="$dir/munge-key/munge.key" --force
    chmod 400 "$dir/munge-key/munge.key"
    cat >"$dir/slurm.conf" <<CONF
ClusterName=tilemind-check
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$base
SlurmdPort=$((base + 1))
AuthType=auth/munge
AuthInfo=socket=$dir/munge/munge.socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MailProg=/bin/true
SchedulerParameters=batch_sched_delay=0
SlurmdParameters=config_overrides
CommunicationParameters=NoCtldInAddrAny,NoInAddrAny
ReturnToService=2
NodeName=$host NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=check Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
    export SLURM_CONF=$dir/slurm.conf
    munged --foreground --key-file="$dir/munge-key/munge.key" --socket="$dir/munge/munge.socket" \
        --pid-file="$dir/munge/munged.pid" --log-file="$dir/munge/munged.log" \
        --seed-file="$dir/munge/munged.seed" </dev/null >"$dir/munged.out" 2>&1 &
    cluster_pids+=($!)
    for _ in $(seq 100); do [ -S "$dir/munge/munge.socket" ] && break; sleep 0.05; done
    if [ ! -S "$dir/munge/munge.socket" ]; then
        echo "local cluster: munged did not start:" >&2
        cat "$dir/munged.out" >&2
        return 1
    fi
    slurmctld -D -f "$SLURM_CONF" </dev/null >"$dir/slurmctld.out" 2>&1 &
    cluster_pids+=($!)
    slurmd -D -f "$SLURM_CONF" -N "$host" </dev/null >"$dir/slurmd.out" 2>&1 &
    cluster_pids+=($!)
    # The node is up once the controller lists it as idle.
    for _ in $(seq 300); do
        sinfo -h -o %t 2>/dev/null | grep -q '^idle' && return 0
        sleep 0.1
    done
    echo "local cluster: the node did not come up; logs in $dir" >&2
    return 1
}

stop_cluster() {
    local pid
    for pid in "${cluster_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${cluster_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    cluster_pids=()
}
