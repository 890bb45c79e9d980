#!/usr/bin/env bash
# Whole-process wall time of quelmar-compute, as a user times it (from start to exit, reading, building
# the solution set, computing, writing and flushing included): the mu1-mu2 rod on a 300 x 300 mesh and
# the hyperboloid rod on a 1000 x 1000 mesh (the default rods of app/bench/data), each on 1 thread and on
# every core. The runs are interleaved (each round runs every configuration once) so that a change of
# the machine's load touches each alike; the best of RUNS rounds is reported with the speedup over one
# thread, the efficiency (speedup / cores), the computation time the program prints, the peak resident
# memory and the load (1-minute average) when that best run started. The load is printed before and
# after, and with every round.
# Usage: scripts/bench-whole-run.sh [RUNS [OPTION...]]   (after a build in build/; default 5 rounds; the
# options go to every run, e.g. --fields FILE.csv to time the CSV output too). QUELMAR_COMPUTE=PROGRAM
# times another build of the program; QUELMAR_COMPUTE_BEFORE=PROGRAM times an earlier build too, in the
# same rounds, and compares the two (their outputs are compared byte for byte as well).
# With build/app/CoreScalingBenchmark built, the machine's own scaling of a compute-bound loop follows.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
programs=("${QUELMAR_COMPUTE:-"$root/build/app/quelmar-compute"}")
labels=(this)
if [[ -n ${QUELMAR_COMPUTE_BEFORE:-} ]]; then
  programs=("$QUELMAR_COMPUTE_BEFORE" "${programs[0]}")
  labels=(before after)
fi
runs=${1:-5}
shift $(($# > 0 ? 1 : 0))
options=("$@")
cores=$(nproc)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }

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
  for threads in 1 "$cores"; do
    for program in "${!programs[@]}"; do configurations+=("$mesh $threads $program"); done
  done
done
declare -A best compute memory bestLoad

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg); $cores cores; best of $runs interleaved rounds;" \
  "options: ${options[*]:-none}"
for ((round = 1; round <= runs; ++round)); do
  for configuration in "${configurations[@]}"; do
    read -r rod divisions threads program <<<"$configuration"
    parameters=$(meshFile "$rod" "$divisions")
    startLoad=$(load)
    # Wall time from the clock around the run, peak resident kilobytes from GNU time.
    start=$(date +%s.%N)
    /usr/bin/time -f '%M' -o "$work/time" "${programs[$program]}" --threads "$threads" "${options[@]}" \
      "$parameters" "$work/lengths-$program.txt" >"$work/out"
    wall=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }')
    read -r kilobytes <"$work/time"
    seconds=$(sed -n 's/^[0-9]* points in \([0-9.]*\) s.*/\1/p' "$work/out")
    key="$rod $divisions $threads $program"
    if [[ -z ${best[$key]:-} ]] || awk -v a="$wall" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
      best[$key]=$wall
      compute[$key]=$seconds
      memory[$key]=$kilobytes
      bestLoad[$key]=$startLoad
    fi
    if ((program > 0)) && ! cmp -s "$work/lengths-0.txt" "$work/lengths-$program.txt"; then
      echo "the critical-length files of the two programs differ on $rod ${divisions}x$divisions" >&2
      exit 1
    fi
  done
  echo "round $round done, load $(cut -d' ' -f1-3 /proc/loadavg)"
done

printf '%-22s %-7s %8s %10s %12s %8s %10s %9s %6s\n' mesh program threads "wall (s)" "compute (s)" speedup \
  efficiency "RSS (MB)" load
for mesh in "${meshes[@]}"; do
  read -r rod divisions <<<"$mesh"
  for program in "${!programs[@]}"; do
    one=${best["$rod $divisions 1 $program"]}
    for threads in 1 "$cores"; do
      key="$rod $divisions $threads $program"
      awk -v m="$rod ${divisions}x$divisions" -v p="${labels[$program]}" -v n="$threads" -v t="${best[$key]}" \
        -v c="${compute[$key]}" -v one="$one" -v k="${memory[$key]}" -v l="${bestLoad[$key]}" \
        'BEGIN { printf "%-22s %-7s %8d %10.3f %12.3f %8.2f %10.2f %9.0f %6.2f\n", m, p, n, t, c, one / t,
                 one / t / n, k / 1024, l }'
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

reference="$root/build/app/CoreScalingBenchmark"
if [[ -x $reference ]]; then
  echo "the machine's own scaling of a compute-bound loop (load $(load)):"
  "$reference" --benchmark_format=csv 2>/dev/null | awk -F, -v n="$cores" '
    /floatingPointLoop/ { rate[++count] = $(NF - 3) }
    END { if (count == 2) printf "  1 thread %.3g items/s, %d threads %.3g items/s: speedup %.2f, efficiency %.2f\n",
                                 rate[1], n, rate[2], rate[2] / rate[1], rate[2] / rate[1] / n }'
fi
