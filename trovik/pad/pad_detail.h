// Helpers the pad sources share: the pad log entry, the pause between reads
// and the digit fields of a frame.  Not part of the library's interface.
#pragma once

#include "trovik/support/log.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>

// Logs an entry of the pad exchanges (only when the switch is on).
#define PAD_LOG(code, ...)                       \
    do {                                         \
        if (trovik::Log_Flag())                  \
            trovik::Log_Text(code, __VA_ARGS__); \
    } while (0)

namespace trovik::pad_detail {

inline void sleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// True when the count bytes at p are all decimal digits.
inline bool digitsAt(const uint8_t* p, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

// The value of count decimal digits at p (checked with digitsAt first).
inline int digitsValue(const uint8_t* p, size_t count)
{
    int v = 0;
    for (size_t i = 0; i < count; ++i)
        v = v * 10 + (p[i] - '0');
    return v;
}

}  // namespace trovik::pad_detail
