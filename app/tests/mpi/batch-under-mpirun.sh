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

# A process that stops (SIGSTOP) as the computation starts: rank 0 prints the summary and hands the
# computation to the others, which then build the mesh of a million nodes; one of them is stopped meanwhile
# (or, should it have joined already, while it computes: seconds of work at the default maximal length). The job is aborted with one clear line and status 4, and no output is
# left. Bounded only against a hang.
sed -e 's/^ *6 *5$/ 1000 1000/' -e 's/^\( *1e-10 *1e-10 *\)3 /\1200 /' "$data/small-mesh.txt" >"$work/large.txt"
mpirun -n 3 --oversubscribe "$program" --threads 2 "$work/large.txt" "$work/stalled.txt" \
  >"$work/stalled.out" 2>"$work/stalled.err" &
launcher=$!
for _ in $(seq 600); do
  grep -q '^Mesh size:' "$work/stalled.out" && break
  sleep 0.1
done
stopped=
for child in $(pgrep -P "$launcher"); do
  if tr '\0' '\n' <"/proc/$child/environ" 2>/dev/null | grep -qx 'OMPI_COMM_WORLD_RANK=[12]'; then
    kill -STOP "$child" && stopped=$child && break
  fi
done
[[ -n $stopped ]] || fail "stalled rank: no process to stop"
for _ in $(seq 1200); do
  kill -0 "$launcher" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$launcher" 2>/dev/null; then
  fail "stalled rank: the job did not end"
  kill -9 "$launcher" $(pgrep -P "$launcher")
fi
wait "$launcher"
status=$?
[[ $status == 4 ]] || fail "stalled rank: status $status, not 4: $(cat "$work/stalled.err")"
grep -q '^quelmar-compute: .* of the MPI job stopped answering: ending the job$' "$work/stalled.err" \
  || fail "stalled rank: no clear message: $(cat "$work/stalled.err")"
[[ ! -e $work/stalled.txt ]] || fail "stalled rank: an output was left"
ls "$work" | grep -q 'quelmar-tmp' && fail "stalled rank: a temporary was left"

echo "$failures failures"
[[ $failures == 0 ]]
