#!/usr/bin/env bash
# Whole-process wall time of quelmar-compute, as a user times it (from start to exit, reading, building
# the solution set, computing, writing and flushing included): the mu1-mu2 rod on a 300 x 300 mesh and
# the hyperboloid rod on a 1000 x 1000 mesh (the default rods of app/bench/data), each on 1 thread and on
# every core. The runs are interleaved (each round runs every configuration once) so that a change of
# the machine's load touches each alike; the best of RUNS rounds is reported with the speedup over one
# thread, the efficiency (speedup / cores), the computation time the program prints, and the peak
# resident memory. The load is printed before and after, and with every round.
# Usage: scripts/bench-whole-run.sh [RUNS [OPTION...]]   (after a build in build/; default 5 rounds; the
# options go to every run, e.g. --fields FILE.csv to time the CSV output too). QUELMAR_COMPUTE=PROGRAM
# times another build of the program (an earlier one, for a comparison).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
program=${QUELMAR_COMPUTE:-"$root/build/app/quelmar-compute"}
runs=${1:-5}
shift $(($# > 0 ? 1 : 0))
options=("$@")
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A parameter file of the rod in app/bench/data/ROD-100.txt on a DIVISIONS x DIVISIONS mesh.
meshFile() {
  local rod=$1 divisions=$2
  sed "3s/.*/$(printf '%16d%16d' "$divisions" "$divisions")/" "$root/app/bench/data/$rod-100.txt" \
    >"$work/$rod-$divisions.txt"
  echo "$work/$rod-$divisions.txt"
}

meshes=("mu1mu2 300" "hyperboloid 1000")
configurations=()
for mesh in "${meshes[@]}"; do
  for threads in 1 "$cores"; do configurations+=("$mesh $threads"); done
done
declare -A best compute memory

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $cores cores; best of $runs interleaved rounds;" \
  "options: ${options[*]:-none}"
for ((round = 1; round <= runs; ++round)); do
  for configuration in "${configurations[@]}"; do
    read -r rod divisions threads <<<"$configuration"
    parameters=$(meshFile "$rod" "$divisions")
    # Wall time from the clock around the run, peak resident kilobytes from GNU time.
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/time" "$program" --threads "$threads" "${options[@]}" "$parameters" \
      "$work/lengths.txt" >"$work/out"
    wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    read -r kilobytes <"$work/time"
    seconds=$(sed -n 's/^[0-9]* points in \([0-9.]*\) s.*/\1/p' "$work/out")
    key="$rod $divisions $threads"
    if [[ -z ${best[$key]:-} ]] || awk -v a="$wall" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
      best[$key]=$wall
      compute[$key]=$seconds
      memory[$key]=$kilobytes
    fi
  done
  echo "round $round done, load $(cut -d' ' -f1-3 /proc/loadavg)"
done

printf '%-22s %8s %10s %12s %8s %10s %9s\n' mesh threads "wall (s)" "compute (s)" speedup efficiency "RSS (MB)"
for mesh in "${meshes[@]}"; do
  read -r rod divisions <<<"$mesh"
  one=${best["$rod $divisions 1"]}
  for threads in 1 "$cores"; do
    key="$rod $divisions $threads"
    awk -v m="$rod ${divisions}x$divisions" -v n="$threads" -v t="${best[$key]}" -v c="${compute[$key]}" \
      -v one="$one" -v k="${memory[$key]}" \
      'BEGIN { printf "%-22s %8d %10.3f %12.3f %8.2f %10.2f %9.0f\n", m, n, t, c, one / t, one / t / n, k / 1024 }'
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
