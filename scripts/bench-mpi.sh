#!/usr/bin/env bash
# Scaling of quelmar-compute over processes and threads on this machine: the default 100 x 100 meshes of
# both parametrizations, computed by 1 process on 1 thread (the reference) and on every core split as
# processes x threads. Reports the computation time the program prints (the best of RUNS runs; MPI's
# start-up, paid once per job, is left out), the speedup over one thread and the efficiency
# (speedup / cores). Other work on the machine lowers the figures: the load is printed with them.
# Usage: scripts/bench-mpi.sh [RUNS [OPTION...]]   (after a build in build/; the options go to every run
# of quelmar-compute, e.g. --method integrate for costlier points)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program="$root/build/app/quelmar-compute"
runs=${1:-3}
shift $(($# > 0 ? 1 : 0))
options=("$@")
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# mpirun refuses to run as root without these.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1

# seconds PROCESSES THREADS PARAMETERS: the best computation time of the runs.
seconds() {
  local processes=$1 threads=$2 parameters=$3 best="" time
  for ((run = 0; run < runs; ++run)); do
    if ((processes == 1)); then
      "$program" --threads "$threads" "${options[@]}" "$parameters" "$work/lengths.txt" >"$work/out"
    else
      mpirun -n "$processes" --oversubscribe --bind-to none "$program" --threads "$threads" "${options[@]}" \
        "$parameters" "$work/lengths.txt" >"$work/out"
    fi
    time=$(sed -n 's/^[0-9]* points in \([0-9.]*\) s.*/\1/p' "$work/out")
    if [[ -z $best ]] || awk -v a="$time" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$time; fi
  done
  echo "$best"
}

configurations=("1 $cores")
for processes in 2 4 8; do
  ((processes <= cores)) && configurations+=("$processes $((cores / processes))")
done

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $cores cores; best of $runs runs; options: ${options[*]:-none}"
printf '%-12s %-22s %10s %8s %10s\n' mesh "processes x threads" seconds speedup efficiency
for mesh in hyperboloid-100 mu1mu2-100; do
  parameters="$root/app/bench/data/$mesh.txt"
  one=$(seconds 1 1 "$parameters")
  printf '%-12s %-22s %10.3f %8s %10s\n' "$mesh" "1 x 1" "$one" 1.00 ""
  for configuration in "${configurations[@]}"; do
    read -r processes threads <<<"$configuration"
    time=$(seconds "$processes" "$threads" "$parameters")
    awk -v m="$mesh" -v c="$processes x $threads" -v t="$time" -v one="$one" -v n="$cores" \
      'BEGIN { printf "%-12s %-22s %10.3f %8.2f %10.2f\n", m, c, t, one / t, one / t / n }'
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
