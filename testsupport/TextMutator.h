#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

// Deterministic damage to a valid input file: byte flips, truncations, swapped, deleted, doubled or
// replaced tokens and settings values, hostile numbers (huge, negative, NaN, infinite, out of int
// range) and very long lines.
// The same seed gives the same sequence of mutated texts on every run.
class TextMutator
{
public:
    explicit TextMutator(uint32_t seed);

    // text with one to three random edits.
    std::string mutate(std::string const& text);

    // Raw bytes with one to three random edits of the same kinds, for binary messages.
    std::vector<unsigned char> mutateBytes(std::vector<unsigned char> const& bytes);

    // Iterations of a mutation test: defaultCount, or the value of QUELMAR_FUZZ_ITERATIONS when that
    // is set (to run many more locally, e.g. under the sanitizers).
    static int iterations(int defaultCount);

    // Texts that readers of numbers must survive.
    static std::vector<std::string> const& hostileTokens();

private:
    // Start and end offsets of the whitespace-separated tokens of text.
    static std::vector<std::pair<size_t, size_t>> tokens(std::string const& text);
    void edit(std::string& text);
    size_t below(size_t count);

    std::mt19937 random;
};
