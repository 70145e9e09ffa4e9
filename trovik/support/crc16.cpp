/*
 * Computes the CRC bit by bit, without a table, and writes it as text with the highest digit
 * first.
 */
#include "trovik/support/crc16.h"

#include <cstdio>

namespace trovik {

uint16_t Calc_CRC16(const void* data, size_t length) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        // The byte enters at the top, so its highest bit is the first to meet 0x8000 and decide on
        // the polynomial.
        crc ^= uint16_t(p[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    return crc;
}

bool Put_CRC16_Text(const void* data, size_t length, std::span<char> out) {
    if (out.size() < 4)
        return false;
    static const char kHex[] = "0123456789ABCDEF";
    uint16_t crc = Calc_CRC16(data, length);
    out[0] = kHex[(crc >> 12) & 15];
    out[1] = kHex[(crc >> 8) & 15];
    out[2] = kHex[(crc >> 4) & 15];
    out[3] = kHex[crc & 15];
    return true;
}

}  // namespace trovik
