#pragma once

#include <cstdint>
#include <cstring>

// Byte order of the remote computation protocol: every number travels little-endian,
// doubles as IEEE 754 binary64 and integers as 32-bit two's complement.
namespace wire {

constexpr bool HOST_IS_LITTLE_ENDIAN = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// Reverses the bytes of one value in place when the host is big-endian (the conversion is its own inverse).
template <typename T>
void toOrFromLittleEndian(T& value)
{
    if (HOST_IS_LITTLE_ENDIAN)
        return;
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (size_t k = 0; k < sizeof(T) / 2; ++k) {
        unsigned char const swapped = bytes[k];
        bytes[k] = bytes[sizeof(T) - 1 - k];
        bytes[sizeof(T) - 1 - k] = swapped;
    }
    std::memcpy(&value, bytes, sizeof(T));
}

// Writes count values to out (count * sizeof(T) bytes) in wire order.
template <typename T>
void encode(const T* values, int count, unsigned char* out)
{
    for (int k = 0; k < count; ++k) {
        T value = values[k];
        toOrFromLittleEndian(value);
        std::memcpy(out + k * sizeof(T), &value, sizeof(T));
    }
}

// Converts count values received in wire order into host order, in place.
template <typename T>
void decodeInPlace(T* values, int count)
{
    for (int k = 0; k < count; ++k)
        toOrFromLittleEndian(values[k]);
}

} // namespace wire
