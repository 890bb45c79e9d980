#include <orvista/OffscreenTileSize.h>

#include <cstdlib>

void setDefaultOffscreenTileSize()
{
    // The last argument 0 keeps a value the environment already has.
    setenv("COIN_OFFSCREENRENDERER_TILEWIDTH", "1024", 0);
    setenv("COIN_OFFSCREENRENDERER_TILEHEIGHT", "1024", 0);
}
