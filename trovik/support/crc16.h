// CRC-16 of the sign pad's frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace trovik {

// CRC-16/XMODEM: polynomial 0x1021, initial value 0, most significant bit
// first, no final XOR.  "123456789" gives 0x31C3.  Frames carry it as "%04X".
uint16_t Calc_CRC16(const void* data, size_t length);

// Writes the CRC of data as four upper-case hexadecimal digits to the first
// 4 bytes of out (not terminated).  false, nothing written, when out is
// shorter.
bool Put_CRC16_Text(const void* data, size_t length, std::span<char> out);

}  // namespace trovik
