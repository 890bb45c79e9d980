#pragma once

#include <cstddef>
#include <iosfwd>
#include <vector>

// Text gathered in memory and handed to a stream in large blocks: a writer of a large file costs
// one system call per block instead of one per value (the stream writes a block this large
// straight through). Writers put their text at reserve()'s pointer and pass the end to advance().
class OutputBuffer
{
public:
    static constexpr size_t DEFAULT_CAPACITY = 1 << 20;

    explicit OutputBuffer(std::ostream& os, size_t capacity = DEFAULT_CAPACITY);
    OutputBuffer(OutputBuffer const&) = delete;
    OutputBuffer& operator=(OutputBuffer const&) = delete;

    // Room for at least length bytes (at most the capacity): the held text goes to the stream first
    // when less is left.
    char* reserve(size_t length);
    // The text up to end, written at reserve()'s pointer, is held.
    void advance(char* end) { used = static_cast<size_t>(end - text.data()); }
    // Hands every held byte to the stream; returns whether the stream is still good.
    bool flush();

private:
    std::ostream& os;
    std::vector<char> text;
    size_t used = 0;
};
