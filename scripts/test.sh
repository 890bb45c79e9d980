#!/usr/bin/env bash
# Installs what is missing, builds Quelmar and runs every test once, headless under a virtual X server.
# Extra arguments go to ctest, e.g. scripts/test.sh -R SolutionSet
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
# A test that fails is a fault: it is never run a second time.
bash "$root/scripts/headless.sh" ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@"
