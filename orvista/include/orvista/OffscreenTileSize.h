#pragma once

#include <orvista/OrvistaExport.h>

// Mesa's software renderer reports no pbuffer size, which makes Coin clamp every off-screen image to
// nothing; a tile size lets Coin render large images piecewise on any GL stack. Sets Coin's tile-size
// variables (COIN_OFFSCREENRENDERER_TILEWIDTH and ..._TILEHEIGHT) to 1024 where the environment has
// none, so that the environment keeps the last word. Programs call it at start-up, before the first
// off-screen render; loading the library leaves the environment alone.
ORVISTA_EXPORT void setDefaultOffscreenTileSize();
