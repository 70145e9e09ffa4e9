// QR codes on the sign pad: the text (Korean code page) as UTF-8 in a QR
// symbol of libqrencode (version 1 upward, level L, 8-bit mode), a 1-bit BMP
// of it (2 pixels a module), the pad's banded 1-bit image, and the D800 frame.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace trovik {

// The side the pad image declares (D800 "048048").
inline constexpr int kQrPadSide = 48;

// The BMP bytes of a symbol of side w modules (modules: w*w bytes, bit 0 set
// = dark), each module `module` pixels square.
std::vector<uint8_t> Qr_Bmp(const uint8_t* modules, int w, int module);
// Make_QR_Image's and Qr_Pad_Image's answers other than a byte count: a
// text, picture or buffer that cannot be used, a picture over the declared
// 48 x 48 pad image.
inline constexpr int kQrRefused = -1;
inline constexpr int kQrTooLarge = -2;

// The pad image of BMP bytes: bands of 8 rows, one byte per column, bit 0
// the band's top row, 1 = dark.  The byte count, or kQrRefused (also for an
// out too short for the image).
int Qr_Pad_Image(const std::vector<uint8_t>& bmp, std::span<uint8_t> out);

// Text -> UTF-8 -> QR -> BMP file (path, "tmpqr.bmp" when empty) -> pad
// image.  The pad image's byte count, or kQrRefused; kQrTooLarge when the
// picture would not fit the declared 48 x 48 pad image; 0 when the file
// could not be written.
int Make_QR_Image(std::string_view cp949Text, const std::string& bmpPath, std::span<uint8_t> image, int module);
// The D800 frame to the pad: 1 or a pad code.
int Send_QR_Image(int signPort, std::string_view text, const uint8_t* image, int count, int seconds);

}  // namespace trovik
