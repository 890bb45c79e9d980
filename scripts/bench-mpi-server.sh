#!/usr/bin/env bash
# Scaling of quelmar-server over processes and threads on this machine: the default 100 x 100 meshes of
# both parametrizations sent as requests to a server of 1 process on 1 thread (the reference), 1 process
# on every core, and every core split among 2 and 4 processes under mpirun. Reports the server's
# computation time from its log line (the best of RUNS requests; MPI's start-up, paid once per server,
# is left out), the speedup over one thread and the efficiency (speedup / cores). Other work on the
# machine lowers the figures: the load is printed with them.
# Usage: scripts/bench-mpi-server.sh [RUNS]   (after a build in build/ with the benchmarks)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/app/quelmar-server"
# The client: sends the window's default requests and reads the replies.
client="$root/build/app/ServerRequestBenchmark"
runs=${1:-3}
cores=$(nproc)
work=$(mktemp -d)
server=""
trap '[[ -n $server ]] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT
# mpirun refuses to run as root without these.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# start PROCESSES THREADS: starts a server and sets port and server (the process that serves).
start() {
  local processes=$1 threads=$2 line
  : >"$work/log"
  if ((processes == 1)); then
    "$program" --port 0 --threads "$threads" 2>"$work/log" &
  else
    mpirun -n "$processes" --oversubscribe --bind-to none "$program" --port 0 --threads "$threads" 2>"$work/log" &
  fi
  launched=$!
  until line=$(grep -m1 'listening on' "$work/log"); do sleep 0.1; done
  port=$(sed 's/.*127\.0\.0\.1:\([0-9]*\),.*/\1/' <<<"$line")
  server=$(sed 's/.*process ID \([0-9]*\).*/\1/' <<<"$line")
}

stop() {
  kill -TERM "$server"
  wait "$launched"
  server=""
}

# seconds TYPE: the best computation time, from the server's log lines, of RUNS requests of the
# parametrization type to the running server.
seconds() {
  local before
  before=$(grep -c 'computed in' "$work/log" || true)
  QUELMAR_SERVER_PORT=$port "$client" --benchmark_filter="type:$1/" --benchmark_repetitions="$runs" >"$work/client" 2>&1 \
    || { cat "$work/client" >&2; return 1; }
  # A request's log line follows its reply.
  until (($(grep -c 'computed in' "$work/log" || true) >= before + runs)); do sleep 0.1; done
  sed -n 's/.*computed in \([0-9.]*\) s.*/\1/p' "$work/log" | tail -n "$runs" | sort -g | head -1
}

configurations=("1 1" "1 $cores")
for processes in 2 4; do
  ((processes <= cores)) && configurations+=("$processes $((cores / processes))")
done
# The parametrization types of the requests, as the window numbers them.
meshes=(hyperboloid mu1-mu2)
declare -A types=([hyperboloid]=0 [mu1-mu2]=1)
declare -A times
echo "load before: $(uptime)"
echo "$cores cores; best of $runs requests"
for configuration in "${configurations[@]}"; do
  read -r processes threads <<<"$configuration"
  start "$processes" "$threads"
  for mesh in "${meshes[@]}"; do
    times[$mesh $configuration]=$(seconds "${types[$mesh]}")
  done
  stop
done
printf '%-16s %-22s %10s %8s %10s\n' mesh "processes x threads" seconds speedup efficiency
for mesh in "${meshes[@]}"; do
  one=${times[$mesh 1 1]}
  for configuration in "${configurations[@]}"; do
    awk -v m="$mesh" -v c="${configuration/ / x }" -v t="${times[$mesh $configuration]}" -v one="$one" -v n="$cores" \
      'BEGIN { printf "%-16s %-22s %10.3f %8.2f %10.2f\n", m, c, t, one / t, one / t / n }'
  done
done
echo "load after: $(uptime)"
