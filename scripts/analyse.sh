#!/usr/bin/env bash
# Runs clang-tidy (bug-finding checks only) and cppcheck over the sources of the three deliverables.
# Builds build-sa first so that the compile database and the generated moc/ui headers exist.
# Findings go to build-sa/clang-tidy.txt and build-sa/cppcheck.txt; the script prints a count of each.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build-sa"
jobs=${JOBS:-4}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DQUELMAR_BUILD_TESTS=OFF -DQUELMAR_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null

# The project's own translation units; the generated ones are Qt's.
python3 - "$build/compile_commands.json" >"$build/sources.txt" <<'EOF'
import json, sys
for entry in json.load(open(sys.argv[1])):
    if "/build-sa/" not in entry["file"]:
        print(entry["file"])
EOF

checks='-*,bugprone-*,clang-analyzer-*,cert-err34-c,misc-redundant-expression,performance-unnecessary-copy-initialization'
checks+=',-bugprone-easily-swappable-parameters,-bugprone-narrowing-conversions'
checks+=',-bugprone-implicit-widening-of-multiplication-result'
xargs -P"$jobs" -n1 clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option \
  --header-filter="$root/(mathora|orvista/src|app/src)/.*" --checks="$checks" \
  <"$build/sources.txt" >"$build/clang-tidy.txt" 2>/dev/null || true

cppcheck --enable=warning,performance,portability --inline-suppr --project="$build/compile_commands.json" \
  -j"$jobs" -i "$build" --suppress=missingIncludeSystem --quiet \
  --template='{file}:{line}: {severity} [{id}] {message}' 2>"$build/cppcheck.txt" >/dev/null

echo "clang-tidy: $(grep -c 'warning:' "$build/clang-tidy.txt" || true) findings in $build/clang-tidy.txt"
echo "cppcheck:   $(grep -c '^/' "$build/cppcheck.txt" || true) findings in $build/cppcheck.txt"
