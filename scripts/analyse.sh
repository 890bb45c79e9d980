#!/usr/bin/env bash
# Runs clang-tidy (bug-finding checks only) and cppcheck over every translation unit of the product's source
# folders, and over their headers. Builds build-sa first so that the compile database and the generated
# moc/ui headers exist. Findings go to build-sa/clang-tidy.txt and build-sa/cppcheck.txt; the script prints a
# count of each, and fails when a source file of those folders is missing from the compile database (it would
# go unanalysed).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-sa"
jobs=${JOBS:-4}
# The folders whose code ships: the two libraries, the application's layers and programs, the Python module.
folders='mathora/include|mathora/src|orvista/include|orvista/src|app/src|app/server|app/distributed|app/batch'
folders+='|python/src'

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DQUELMAR_BUILD_TESTS=OFF -DQUELMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

# The translation units of those folders in the compile database; every one of their source files must be there.
python3 - "$root" "$build/compile_commands.json" "$folders" >"$build/sources.txt" <<'EOF'
import json, os, re, sys
root, database, folders = sys.argv[1], sys.argv[2], sys.argv[3].split("|")
compiled = {os.path.realpath(entry["file"]) for entry in json.load(open(database))}
ours = {os.path.realpath(os.path.join(dirpath, name))
        for folder in folders
        for dirpath, _, names in os.walk(os.path.join(root, folder))
        for name in names if re.search(r"\.(cpp|cc|cxx|c)$", name)}
missing = sorted(ours - compiled)
if missing:
    sys.exit("not in the compile database, so not analysed:\n  " + "\n  ".join(missing))
print("\n".join(sorted(ours)))
EOF

checks='-*,bugprone-*,clang-analyzer-*,cert-err34-c,misc-redundant-expression,performance-unnecessary-copy-initialization'
checks+=',-bugprone-narrowing-conversions,-bugprone-implicit-widening-of-multiplication-result'
# The MPI checker models MPI_Wait only: the distributed layer completes its requests by polling MPI_Test (so that a
# waiting process keeps no core busy), and every such request looks open to it.
checks+=',-clang-analyzer-optin.mpi.MPI-Checker'
# Parameters whose names carry their order by convention (x before y, min before max, width before
# height, i before j, red-green-blue, left-bottom-right-top) are not counted as swappable; the defaults follow.
ordered='x;y;z;red;green;blue;width;height;min;max;xmin;xmax;ymin;ymax;lo;hi;left;bottom;right;top;i;j'
config="{CheckOptions: [{key: bugprone-easily-swappable-parameters.IgnoredParameterNames,
  value: '\"\";iterator;Iterator;begin;Begin;end;End;first;First;last;Last;lhs;LHS;rhs;RHS;$ordered'}]}"
xargs -P"$jobs" -n1 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
  --header-filter="$root/($folders)/.*" --checks="$checks" --config="$config" \
  <"$build/sources.txt" >"$build/clang-tidy.txt" 2>/dev/null || true

cppcheck --enable=warning,performance,portability --inline-suppr --project="$build/compile_commands.json" \
  -j"$jobs" -i "$build" --suppress=missingIncludeSystem --quiet \
  --template='{file}:{line}: {severity} [{id}] {message}' 2>"$build/cppcheck.txt" >/dev/null

echo "clang-tidy: $(grep -c 'warning:' "$build/clang-tidy.txt" || true) findings in $build/clang-tidy.txt"
echo "cppcheck:   $(grep -c '^/' "$build/cppcheck.txt" || true) findings in $build/cppcheck.txt"
