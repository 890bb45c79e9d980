#!/usr/bin/env bash
# Draws the application's pictures: the splash screen and the symbols K, uHat and vHat shown beside the rod
# parameter fields. Needs ImageMagick and the DejaVu fonts; the PNGs are committed, so run this only to change them.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"

symbol_font=DejaVu-Serif-Bold-Italic
plain_font=DejaVu-Serif
size=34

# A symbol in bold italic, optionally with a circumflex accent over it (shifted right to follow the slant),
# followed by " =".
draw_symbol() {
  local letter=$1 accent=$2 equals_at=$3 out=$4
  local args=(-size 110x70 xc:none -fill black -gravity NorthWest
    -font "$symbol_font" -pointsize "$size" -annotate +4+14 "$letter"
    -font "$plain_font" -annotate "+${equals_at}+14" "=")
  if [[ $accent == hat ]]; then
    args+=(-font DejaVu-Serif-Bold -annotate +13+8 "ˆ")
  fi
  convert "${args[@]}" -trim +repage -bordercolor none -border 3 "$out"
}

draw_symbol K none 46 K.png
draw_symbol u hat 40 uHat.png
draw_symbol v hat 40 vHat.png

# Splash: a helix drawn as a tube of shaded discs over a dark blue gradient, with the program's name.
python3 - <<'PY' > helix.mvg
import math
points = []
turns, steps = 4.5, 900
for k in range(steps + 1):
    t = 2 * math.pi * turns * k / steps
    x = 60 + 360 * k / steps
    y = 112 + 56 * math.sin(t)
    depth = math.cos(t)
    points.append((depth, x, y))
for depth, x, y in sorted(points):
    shade = int(110 + 120 * (depth + 1) / 2)
    radius = 9 + 3 * depth
    print(f"fill rgb({shade // 3},{shade},{min(255, shade + 40)}) circle {x:.1f},{y:.1f} {x + radius:.1f},{y:.1f}")
PY
convert -size 480x300 gradient:'#0b1830-#24507a' -draw "$(cat helix.mvg)" \
  -font DejaVu-Serif-Bold -pointsize 44 -fill white -gravity South -annotate +0+38 "Quelmar" \
  -font DejaVu-Serif-Italic -pointsize 15 -fill '#c8dcf0' -annotate +0+16 "equilibrium helices of elastic rods" \
  -depth 8 splash.png
rm helix.mvg
