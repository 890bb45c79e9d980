#!/usr/bin/env bash
# Scaling of quelmar-server over processes and threads on this machine: the default 100 x 100 meshes of
# both parametrizations sent as requests to a server of 1 process on 1 thread (the reference), 1 process
# on every core, and every core split among 2 and 4 processes under mpirun. Every server runs from the
# start, and the requests go round them RUNS times, so that a change of the machine's load between two
# requests touches every configuration alike. Reports the server's computation time that its reply
# carries (the best of the RUNS requests; MPI's start-up, paid once per server, is left out), the speedup over one
# thread and the efficiency (speedup / cores). The machine's own ceiling comes first: one single-thread
# computation per core, all at once, against one alone (quelmar-compute on the hyperboloid mesh); the
# share of a core each gets bounds the efficiency the server can reach. Other work on the machine lowers
# every figure: the load is printed with them.
# Usage: scripts/bench-mpi-server.sh [RUNS]   (after a build in build/ with the benchmarks)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/app/quelmar-server"
compute="$root/build/app/quelmar-compute"
# The client: sends the window's default requests and reads the replies.
client="$root/build/app/ServerRequestBenchmark"
runs=${1:-3}
cores=$(nproc)
work=$(mktemp -d)
declare -A ports servers launched
trap 'for s in "${servers[@]}"; do kill "$s" 2>/dev/null || true; done; rm -rf "$work"' EXIT
# mpirun refuses to run as root without these.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# computeSeconds: the computation time quelmar-compute prints for one thread on the hyperboloid mesh.
computeSeconds() {
  "$compute" --threads 1 "$root/app/bench/data/hyperboloid-100.txt" "$work/lengths-$1.txt" \
    | sed -n 's/^[0-9]* points in \([0-9.]*\) s.*/\1/p'
}

# ceiling: one computation alone (best of RUNS) against one per core at once. Each of those runs at
# (time alone / its time) of a core to itself; their mean, the best of RUNS, is the share of every core
# that the machine gives a computation on all of them.
ceiling() {
  local alone="" share="" time mean k
  for ((run = 0; run < runs; ++run)); do
    time=$(computeSeconds 0)
    alone=$(awk -v a="$time" -v b="${alone:-$time}" 'BEGIN { print (a < b ? a : b) }')
    for ((k = 0; k < cores; ++k)); do computeSeconds "$k" >"$work/ceiling-$k" & done
    wait
    mean=$(cat "$work"/ceiling-* | awk -v a="$time" '{ sum += a / $1 } END { print sum / NR }')
    share=$(awk -v a="$mean" -v b="${share:-$mean}" 'BEGIN { print (a > b ? a : b) }')
  done
  awk -v a="$alone" -v s="$share" -v n="$cores" \
    'BEGIN { printf "machine ceiling: 1 computation alone %.3f s; %d at once each get %.2f of a core\n", a, n, s }'
}

# start PROCESSES THREADS: starts a server with its own log; sets its port and the process that serves.
start() {
  local processes=$1 threads=$2 key="$1 $2" log="$work/log-$1-$2" line
  : >"$log"
  if ((processes == 1)); then
    "$program" --port 0 --threads "$threads" 2>"$log" &
  else
    mpirun -n "$processes" --oversubscribe --bind-to none "$program" --port 0 --threads "$threads" 2>"$log" &
  fi
  launched[$key]=$!
  until line=$(grep -m1 'listening on' "$log"); do sleep 0.1; done
  ports[$key]=$(sed 's/.*127\.0\.0\.1:\([0-9]*\),.*/\1/' <<<"$line")
  servers[$key]=$(sed 's/.*process ID \([0-9]*\).*/\1/' <<<"$line")
}

stop() {
  kill -TERM "${servers[$1]}"
  wait "${launched[$1]}"
  unset "servers[$1]"
}

# request CONFIGURATION TYPE: one request of the parametrization type to the configuration's server; the
# computation time its reply carries (the figure of its log line, in full precision) goes to the times.
request() {
  QUELMAR_SERVER_PORT=${ports[$1]} "$client" --benchmark_filter="type:$2/" --benchmark_format=json \
    >"$work/client" 2>"$work/client-errors" || { cat "$work/client-errors" >&2; return 1; }
  if grep -q '"error_occurred": true' "$work/client"; then
    echo "the server of $1 did not compute a request" >&2
    return 1
  fi
  # The client reports milliseconds.
  sed -n 's/.*"real_time": \([-+.e0-9]*\).*/\1/p' "$work/client" | awk '{ printf "%.6f\n", $1 / 1000 }' \
    >>"$work/times-${1/ /-}-$2"
}

configurations=("1 1" "1 $cores")
for processes in 2 4; do
  ((processes <= cores)) && configurations+=("$processes $((cores / processes))")
done
# The parametrization types of the requests, as the window numbers them.
meshes=(hyperboloid mu1-mu2)
declare -A types=([hyperboloid]=0 [mu1-mu2]=1)
echo "load before: $(uptime)"
ceiling
echo "$cores cores; best of $runs requests"
for configuration in "${configurations[@]}"; do start $configuration; done
for ((run = 0; run < runs; ++run)); do
  for configuration in "${configurations[@]}"; do
    for mesh in "${meshes[@]}"; do request "$configuration" "${types[$mesh]}"; done
  done
done
for configuration in "${configurations[@]}"; do stop "$configuration"; done
best() { sort -g "$work/times-${1/ /-}-$2" | head -1; }
printf '%-16s %-22s %10s %8s %10s\n' mesh "processes x threads" seconds speedup efficiency
for mesh in "${meshes[@]}"; do
  one=$(best "1 1" "${types[$mesh]}")
  for configuration in "${configurations[@]}"; do
    awk -v m="$mesh" -v c="${configuration/ / x }" -v t="$(best "$configuration" "${types[$mesh]}")" -v one="$one" \
      -v n="$cores" 'BEGIN { printf "%-16s %-22s %10.3f %8.2f %10.2f\n", m, c, t, one / t, one / t / n }'
  done
done
echo "load after: $(uptime)"
