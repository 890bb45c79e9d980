// Started without Coin's off-screen tile-size variables: fails when loading liborvista set them.
#include <orvista/SoGeneralScene.h>

#include <cstdlib>
#include <iostream>

int main()
{
    // A use of the library, so that the linker keeps it even when it drops unused libraries.
    SoType const unregistered = SoGeneralScene::getClassTypeId();
    for (char const* name : {"COIN_OFFSCREENRENDERER_TILEWIDTH", "COIN_OFFSCREENRENDERER_TILEHEIGHT"}) {
        if (char const* value = std::getenv(name)) {
            std::cerr << "Loading the library set " << name << "=" << value << "\n";
            return 1;
        }
    }
    return unregistered.isBad() ? 0 : 1;
}
