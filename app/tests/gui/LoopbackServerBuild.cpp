// The loopback computation server of the core tests, built into the window tests as well.
#include "../LoopbackServer.cpp"
