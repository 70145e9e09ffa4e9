// The Korean code page (CP949 / Unified Hangul Code) of the library's texts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace trovik {

// The largest n <= maxBytes such that the first n bytes of text end on a
// character boundary (a byte 0x81-0xFE opens a two-byte character).
size_t Cp949_Cut_Length(std::string_view text, size_t maxBytes);
// text cut to at most maxBytes bytes at a character boundary.
std::string Cp949_Cut(std::string_view text, size_t maxBytes);

// Conversions through iconv; bytes that do not convert become "?".
std::string Utf8_To_Cp949(std::string_view utf8);
std::string Cp949_To_Utf8(std::string_view cp949);

}  // namespace trovik
