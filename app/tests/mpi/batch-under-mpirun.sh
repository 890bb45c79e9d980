#!/usr/bin/env bash
# quelmar-compute under mpirun with 3 processes against the same program run alone: the same output
# files byte for byte (both parametrizations, with the fields file), the summary printed once, and the
# same exit status and single error line for a refused parameter file and for an unwritable output.
# Usage: batch-under-mpirun.sh QUELMAR_COMPUTE TEST_DATA_DIR
set -u
program=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

# run NAME [mpirun...] -- ARGUMENTS: runs the program, stores stdout, stderr and the exit status.
run() {
  local name=$1
  shift
  "$@" >"$work/$name.out" 2>"$work/$name.err"
  echo $? >"$work/$name.status"
}

threeProcesses() {
  mpirun -n 3 --oversubscribe "$program" --threads 2 "$@"
}

for parameters in small-mesh.txt small-mesh-mu1mu2.txt; do
  run alone "$program" --threads 2 --fields "$work/alone.csv" "$data/$parameters" "$work/alone.txt"
  run three threeProcesses --fields "$work/three.csv" "$data/$parameters" "$work/three.txt"
  for name in alone three; do
    [[ $(cat "$work/$name.status") == 0 ]] || fail "$parameters $name: status $(cat "$work/$name.status"): $(cat "$work/$name.err")"
  done
  cmp "$work/alone.txt" "$work/three.txt" || fail "$parameters: critical-length files differ"
  cmp "$work/alone.csv" "$work/three.csv" || fail "$parameters: fields files differ"
  [[ $(grep -c '^Mesh size:' "$work/three.out") == 1 ]] || fail "$parameters: summary not printed exactly once"
  grep -q ' 6 threads' "$work/three.out" || fail "$parameters: summary does not count every process's threads"
done

mkdir "$work/directory"
while IFS='|' read -r what parameters output status; do
  run alone "$program" "$data/$parameters" "$work/$output"
  run three threeProcesses "$data/$parameters" "$work/$output"
  for name in alone three; do
    [[ $(cat "$work/$name.status") == "$status" ]] || fail "$what $name: status $(cat "$work/$name.status"), not $status"
  done
  [[ $(grep -c '^quelmar-compute: ' "$work/three.err") == 1 ]] || fail "$what: not one error line: $(cat "$work/three.err")"
  grep -qF "$(cat "$work/alone.err")" "$work/three.err" || fail "$what: another error than alone"
done <<'CASES'
refused rod|refused-rod.txt|refused.txt|1
unwritable output|small-mesh.txt|directory|3
CASES

echo "$failures failures"
[[ $failures == 0 ]]
