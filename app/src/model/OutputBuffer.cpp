/*
 * reserve flushes only when the free tail is shorter than the request; flush writes the held bytes
 * and starts over at zero.
 */
#include "OutputBuffer.h"

#include <ostream>

OutputBuffer::OutputBuffer(std::ostream& os, size_t capacity) : os(os), text(capacity) {}

char* OutputBuffer::reserve(size_t length)
{
    if (text.size() - used < length)
        flush();
    return text.data() + used;
}

bool OutputBuffer::flush()
{
    os.write(text.data(), static_cast<std::streamsize>(used));
    used = 0;
    return os.good();
}
