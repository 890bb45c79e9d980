// The input mutator of the core tests, built into the window tests as well.
#include "../TextMutator.cpp"
