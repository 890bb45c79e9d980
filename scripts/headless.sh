#!/usr/bin/env bash
# Runs a command under a virtual X server of its own, with Mesa's software OpenGL, e.g.
#   scripts/headless.sh ctest --test-dir build-tsan --output-on-failure --parallel 8
# The command's exit status is the script's.
set -euo pipefail

# -displayfd lets the server pick a free display itself, so that runs started at the same time
# never share (or lose) one another's server. -noreset: by default the server resets whenever its
# last client leaves and refuses connections meanwhile, which aborts whichever program starts then.
xdir=$(mktemp -d)
xlog="$xdir/Xvfb.log"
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

status=0
"$@" || status=$?
if (( status != 0 )) && [[ -s "$xlog" ]]; then
  echo "The virtual X server's log:"
  cat "$xlog"
fi
exit "$status"
