#!/usr/bin/env bash
# Builds the coverage-guided fuzz targets of the file readers with clang (in build-fuzz/) and runs
# each for a bounded time: the computation-parameter reader, the computation server's request reader,
# the critical-length reader and the viewer-layout reader. FUZZ_SECONDS sets the time per target
# (default 60). Inputs that crash or break a target's checks are kept in build-fuzz/findings/; the
# script then fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"

build="$root/build-fuzz"
seconds="${FUZZ_SECONDS:-60}"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUELMAR_FUZZ=ON \
  -DQUELMAR_BUILD_TESTS=OFF -DQUELMAR_BUILD_BENCHMARKS=OFF >/dev/null
targets=(ComputationParameterFuzz ComputationRequestFuzz CriticalLengthFuzz LayoutFuzz)
cmake --build "$build" -j4 --target "${targets[@]}"

declare -A seeds=(
  [ComputationParameterFuzz]="$root/app/tests/data"
  [ComputationRequestFuzz]="$root/app/fuzz/request-seeds"
  [CriticalLengthFuzz]="$root/app/tests/data"
  [LayoutFuzz]="$root/app/fuzz/seeds"
)
mkdir -p "$build/findings"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: ${seconds} s"
  # The first directory collects new inputs; the seeds are only read.
  if ! "$build/app/fuzz/$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$target-" "$corpus" "${seeds[$target]}"; then
    echo "== $target found a fault; the input is in $build/findings/" >&2
    status=1
  fi
done
exit "$status"
