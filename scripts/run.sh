#!/usr/bin/env bash
# Installs what is missing, builds Quelmar and starts it.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
program="$root/build/app/Quelmar"
if [[ ! -x "$program" ]]; then
  echo "Quelmar's main window is not there yet: the libraries are built, the application is not."
  exit 0
fi
exec "$program" "$@"
