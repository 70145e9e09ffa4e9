/*
 * Turns a text into a picture for the sign pad and sends it there. Make_QR_Image runs the chain:
 * UTF-8 text, QR symbol, 1-bit BMP, BMP file, and then the same BMP bytes in memory repacked into
 * the pad's column bytes. Send_QR_Image is a separate step that frames the finished bytes. No
 * state is kept between calls; failures come back as return values.
 */
#include "trovik/qr/qr_code.h"

#include "trovik/pad/pad_protocol.h"
#include "trovik/sign/signature.h"
#include "trovik/support/cp949.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <cstring>
#include <qrencode.h>

namespace trovik {

namespace {

// Stores v lowest byte first, as BMP headers need: 398 becomes 8E 01 00 00. The vector must
// already reach at + 4 bytes.
void le32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | b[at + size_t(i)];
    return v;
}

constexpr int kCanvasRows = 64, kCanvasCols = 128;

}  // namespace

std::vector<uint8_t> Qr_Bmp(const uint8_t* modules, int w, int module)
{
    const int n = w * module;
    // Rows are padded to 4-byte units: 42 pixels fill 6 bytes and take (42 + 31) / 32 * 4 = 8.
    const int stride = (n + 31) / 32 * 4;
    // 14 bytes of file header, 40 of info header and two 4-byte palette entries, so the pixels
    // start at offset 62.
    std::vector<uint8_t> b(62, 0);
    b[0] = 'B', b[1] = 'M';
    le32(b, 2, uint32_t(62 + stride * n));
    le32(b, 10, 62);
    le32(b, 14, 40);
    le32(b, 18, uint32_t(n));
    le32(b, 22, uint32_t(n));
    b[26] = 1, b[28] = 1;
    le32(b, 34, uint32_t(stride * n));
    b[58] = b[59] = b[60] = 0xFF;  // index 0 black, index 1 white
    // A positive height means the bottom row is stored first; Qr_Pad_Image turns the order back.
    for (int y = n - 1; y >= 0; --y) {
        std::vector<uint8_t> row(size_t(stride), 0);
        for (int x = 0; x < n; ++x) {
            const bool dark = modules[(y / module) * w + x / module] & 1;
            if (!dark)  // light pixels are palette index 1
                row[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
        }
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

int Qr_Pad_Image(const std::vector<uint8_t>& bmp, std::span<uint8_t> out)
{
    if (bmp.size() < 62 || bmp[0] != 'B' || bmp[1] != 'M')
        return kQrRefused;
    const uint32_t fileSize = get32(bmp, 2), offset = get32(bmp, 10);
    const int width = int(get32(bmp, 18)), height = int(get32(bmp, 22));
    if (fileSize == 0 || fileSize > bmp.size() || offset >= fileSize || width <= 0 || height <= 0)
        return kQrRefused;
    const int stride = (width + 31) / 32 * 4;
    // Centres the picture in the next multiple of 8: width 42 gives margin 3 and side 48, so 6
    // bands of 48 bytes, 288 in all.
    const int margin = (8 - width % 8) % 8 / 2;
    const int side = (width + 7) / 8 * 8;
    // The picture and the canvas hold 64 rows of 128 pixels: anything larger
    // does not fit and is refused.
    if (width != height || width + margin > kCanvasCols || height + margin > kCanvasRows || side > kCanvasRows ||
        offset + size_t(stride) * size_t(height) > fileSize)
        return kQrRefused;
    if (size_t(side / 8) * size_t(side) > out.size())
        return kQrRefused;
    uint8_t canvas[kCanvasRows][kCanvasCols] = {};
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = bmp.data() + offset + size_t(height - 1 - r) * size_t(stride);  // top row first
        for (int x = 0; x < width; ++x) {
            const bool light = row[x / 8] & (0x80 >> (x % 8));
            canvas[r + margin][x + margin] = light ? 0 : 1;
        }
    }
    int n = 0;
    for (int band = 0; band < side / 8; ++band)
        for (int col = 0; col < side; ++col) {
            // Rows 0, 1 and 7 of the band dark in this column give 0x83.
            uint8_t v = 0;
            for (int bit = 0; bit < 8; ++bit)
                if (canvas[band * 8 + bit][col])
                    v |= uint8_t(1 << bit);
            out[n++] = v;
        }
    return n;
}

int Make_QR_Image(std::string_view text, const std::string& bmpPath, std::span<uint8_t> image, int module)
{
    if (text.empty())
        return kQrRefused;
    const std::string utf8 = Cp949_To_Utf8(text);
    if (utf8.empty())
        return kQrRefused;
    QRcode* code = QRcode_encodeString(utf8.c_str(), 1, QR_ECLEVEL_L, QR_MODE_8, 1);
    if (!code)
        return kQrRefused;
    // At 2 pixels a module, version 1 (21 modules) makes 42 pixels and fits; version 2 (25
    // modules) makes 50 and is refused.
    const int w = code->width;
    // The pad is told a 48 x 48 image: a bigger picture is refused rather
    // than drawn over the image's bounds.
    if (w * module > kQrPadSide) {
        QRcode_free(code);
        Log_Text_If(Code(Rc::QrImage), "(Error) QR text of %d bytes needs %d x %d pixels, over %d ! (Make_QR_Image)",
                    int(utf8.size()), w * module, w * module, kQrPadSide);
        return kQrTooLarge;
    }
    std::vector<uint8_t> bmp = Qr_Bmp(code->data, w, module);
    QRcode_free(code);
    if (!Write_File_0600(bmpPath.empty() ? std::string("tmpqr.bmp") : bmpPath, bmp))
        return 0;
    // The buffer is measured against the whole BMP, not the smaller pad image: a 42-pixel picture
    // needs 398 bytes here though 288 are written.
    if (bmp.size() > image.size())
        return kQrRefused;
    return Qr_Pad_Image(bmp, image);
}

// count must be a real image length: the cast would turn a negative answer of Make_QR_Image into a
// huge size.
int Send_QR_Image(int signPort, std::string_view text, const uint8_t* image, int count, int seconds)
{
    const std::string frame =
        Build_Qr_Frame(std::string_view(reinterpret_cast<const char*>(image), size_t(count)), text.substr(0, 7), seconds);
    int rc = Com_Signpad_Send(signPort, 5000, frame.data(), int(frame.size()));
    if (rc < 0)
        Log_Text_If(rc, "(Error) Com_Signpad error ! (Check_Signpad)");
    return rc;
}

}  // namespace trovik
