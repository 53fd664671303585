#pragma once
// Packet data a script hands over as a bytes object: borrowed for the call only.
#include <cstddef>

struct IpyBytes {
    const char* data = nullptr;
    size_t size = 0;

    // The first `length` bytes; null when the length is negative or above the size.
    const char* Take(long long length) const {
        if (length < 0 || static_cast<unsigned long long>(length) > size) return nullptr;
        return data;
    }
};
