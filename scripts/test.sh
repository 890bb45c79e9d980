#!/usr/bin/env bash
# Installs what is missing, builds Quelmar and runs every test headless under a virtual X server.
# Extra arguments go to ctest, e.g. scripts/test.sh -R SolutionSet
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
bash "$root/scripts/build.sh"
# Mesa's software renderer, with the off-screen tile size Coin needs on it.
export LIBGL_ALWAYS_SOFTWARE=1
export COIN_OFFSCREENRENDERER_TILEWIDTH=${COIN_OFFSCREENRENDERER_TILEWIDTH:-1024}
export COIN_OFFSCREENRENDERER_TILEHEIGHT=${COIN_OFFSCREENRENDERER_TILEHEIGHT:-1024}
export COIN_DONT_INFORM_INDIRECT_RENDERING=1
xvfb-run -a -s "-screen 0 1280x1024x24 +iglx" \
  ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@"
