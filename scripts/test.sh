#!/usr/bin/env bash
# Installs what is missing, builds Quelmar and runs every test headless under a virtual X server.
# Extra arguments go to ctest, e.g. scripts/test.sh -R SolutionSet
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"

# A virtual X server of our own; -displayfd lets it pick a free display itself, so that
# runs started at the same time never share (or lose) one another's server.
# -noreset: by default the server resets whenever its last client leaves and refuses connections
# meanwhile, which aborts whichever test process starts at that moment.
# Its log stays in build/Xvfb.log for when a test could not reach it.
xdir=$(mktemp -d)
xlog="$root/build/Xvfb.log"
Xvfb -displayfd 3 -screen 0 1280x1024x24 +iglx -noreset -nolisten tcp 3>"$xdir/display" 2>"$xlog" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; rm -rf "$xdir"' EXIT
for _ in $(seq 100); do
  [[ -s "$xdir/display" ]] && break
  sleep 0.1
done
[[ -s "$xdir/display" ]] || { echo "The virtual X server did not start:"; cat "$xlog"; exit 1; }
export DISPLAY=":$(cat "$xdir/display")"

# Mesa's software renderer, with the off-screen tile size Coin needs on it.
export LIBGL_ALWAYS_SOFTWARE=1
export COIN_OFFSCREENRENDERER_TILEWIDTH=${COIN_OFFSCREENRENDERER_TILEWIDTH:-1024}
export COIN_OFFSCREENRENDERER_TILEHEIGHT=${COIN_OFFSCREENRENDERER_TILEHEIGHT:-1024}
export COIN_DONT_INFORM_INDIRECT_RENDERING=1
# Every test runs once: a test that fails is a fault, never retried.
ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@"
