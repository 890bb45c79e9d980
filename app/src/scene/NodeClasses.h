#pragma once

// Registers the program's scene-node and viewer classes with Coin, parents before the classes
// derived from them. Call once, after SoQt::init and before any node is built.
void registerNodeClasses();
