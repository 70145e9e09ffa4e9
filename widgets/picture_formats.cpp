/*
 * Decodes TGA, PCD and PCX data held in memory into a QImage. Each LoadFromBytes checks the sizes
 * it relies on before it creates the image, fills a local one, and sets Bitmap only on success or
 * error only on failure. LoadPicture and the Qt image plugin both choose the decoder by name
 * through kindOf and meet in decode; LoadPicture gives files with other extensions to
 * QImageReader. Multi-byte numbers are put together low byte first.
 */
#include "widgets/picture_formats.h"

#include "core/safe_files.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A reader over the file's bytes that gives 0 past the end, so that a short
// file leaves the rest of the picture black instead of reading beyond it.
class Bytes {
public:
    // Keeps a reference, not a copy: the array must outlive the reader and must not be a
    // temporary.
    explicit Bytes(const QByteArray& data, qsizetype at = 0) : data_(data), at_(at) {}
    quint8 byte() {
        const quint8 b = at_ < data_.size() ? quint8(data_[at_]) : 0;
        // Moves on past the end as well, so atEnd stays true from then on.
        ++at_;
        return b;
    }
    quint16 word() {
        // The low byte is read in a statement of its own, because the operands of one expression
        // have no fixed order of evaluation.
        const quint16 lo = byte();
        return quint16(lo | (byte() << 8));
    }
    void skip(qsizetype n) { at_ += n; }
    void seek(qsizetype at) { at_ = at; }
    bool atEnd() const { return at_ >= data_.size(); }

private:
    const QByteArray& data_;
    qsizetype at_;
};

// Checks no bounds: callers first make sure that the whole header is there.
quint16 wordAt(const QByteArray& d, int at) {
    return quint16(quint8(d[at]) | (quint8(d[at + 1]) << 8));
}

// Multiplied in 64 bits, since 65535 * 65535 does not fit an int. The tests above zero also catch
// the negative sizes that PCX corners can give.
bool sizeAllowed(int width, int height) {
    return width > 0 && height > 0 && qint64(width) * height <= kMaxPicturePixels;
}

QImage indexedImage(int width, int height, const QList<QRgb>& palette) {
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(palette);
    image.fill(0);
    return image;
}

// A new QImage has undefined pixels; the fill makes the lines a decoder does not reach black.
QImage colourImage(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

// ------------------------------------------------------------------- TGA

struct TgaHeader {
    int idLength, mapType, imageType, mapFirst, mapLength, mapEntryBits;
    int width, height, depth, descriptor;
};

// Expands a 16-bit pixel's three 5-bit fields (red 10-14, green 5-9, blue 0-4).
void put555(quint16 v, quint8* bgr) {
    // The top bit is ignored. A full field gives 31 * 8 = 248, so 0x7C00, pure red, becomes 0, 0,
    // 248 in this blue, green, red order.
    bgr[0] = quint8((v & 0x1F) * 8);
    bgr[1] = quint8(((v >> 5) & 0x1F) * 8);
    bgr[2] = quint8(((v >> 10) & 0x1F) * 8);
}

// Reads one pixel into `out` (one byte for indexed depths, else blue, green,
// red).
void readTgaPixel(Bytes& in, int depth, quint8* out) {
    switch (depth) {
    case 16:
        put555(in.word(), out);
        break;
    case 24:
        out[0] = in.byte();
        out[1] = in.byte();
        out[2] = in.byte();
        break;
    case 32:
        out[0] = in.byte();
        out[1] = in.byte();
        out[2] = in.byte();
        // The fourth byte is stepped over, so transparency is dropped.
        in.skip(1);
        break;
    default:   // 1, 4 and 8: one byte a pixel
        out[0] = in.byte();
        break;
    }
}

}  // namespace

bool TTGAFile::LoadFromBytes(const QByteArray& data) {
    const QString invalid = QStringLiteral("Not supported or invalid TGA-File");
    // Below 18 bytes the fixed header is incomplete, and the direct indexing that follows would
    // run out of the array.
    if (data.size() < 18) {
        error = invalid;
        return false;
    }
    TgaHeader h{};
    h.idLength = quint8(data[0]);
    h.mapType = quint8(data[1]);
    h.imageType = quint8(data[2]);
    h.mapFirst = wordAt(data, 3);
    h.mapLength = wordAt(data, 5);
    h.mapEntryBits = quint8(data[7]);
    h.width = wordAt(data, 12);
    h.height = wordAt(data, 14);
    h.depth = quint8(data[16]);
    h.descriptor = quint8(data[17]);
    // Types 9 to 11 are the run-length forms of types 1 to 3.
    const bool typeOk = (h.imageType >= 1 && h.imageType <= 3) || (h.imageType >= 9 && h.imageType <= 11);
    const bool depthOk = h.depth == 1 || h.depth == 4 || h.depth == 8 || h.depth == 16 || h.depth == 24 || h.depth == 32;
    if (!typeOk || !depthOk || !sizeAllowed(h.width, h.height)) {
        error = invalid;
        return false;
    }
    // The optional identification text, up to 255 bytes, lies between the header and the colour
    // map.
    Bytes in(data, 18 + h.idLength);

    // The colour map, into a 256-entry palette.  Entries of sizes other than
    // 16 and 24 bits are stepped over so that the pixels are found.
    QList<QRgb> palette(256, qRgb(0, 0, 0));
    // Read even for true-colour pictures, whose pixels come after the map. With mapFirst 250 and
    // mapLength 10, entries 250 to 255 are stored and the last four are read but dropped.
    if (h.mapType != 0) {
        for (int i = 0; i < h.mapLength; ++i) {
            const int at = h.mapFirst + i;
            QRgb rgb = 0;
            if (h.mapEntryBits == 16) {
                quint8 bgr[3];
                put555(in.word(), bgr);
                rgb = qRgb(bgr[2], bgr[1], bgr[0]);
            } else if (h.mapEntryBits == 24) {
                const quint8 b = in.byte(), g = in.byte(), r = in.byte();
                rgb = qRgb(r, g, b);
            } else {
                // Rounded up to whole bytes: 15 bits take 2 and 32 bits take 4. Such entries stay
                // black in the palette.
                in.skip((h.mapEntryBits + 7) / 8);
                continue;
            }
            if (at < 256)
                palette[at] = rgb;
        }
    } else if (h.depth == 8) {
        // Without a map, 8-bit values are shades of grey, so each index stands for its own
        // brightness.
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
    }
    // Replaces the palette even when a map was just read; the map still had to be read to reach
    // the pixels.
    if (h.depth == 1) {
        palette = {qRgb(0, 0, 0), qRgb(63, 63, 63)};
    }

    const bool indexed = h.depth <= 8;
    const int bytesPerPixel = indexed ? 1 : 3;
    QImage image = indexed ? indexedImage(h.width, h.height, palette) : colourImage(h.width, h.height);
    const bool compressed = h.imageType >= 9;
    // Bit 5 set means that the first row is the top one; otherwise rows come bottom up. Bit 4 set
    // means that pixels run from right to left.
    const bool topDown = (h.descriptor & 32) != 0;
    const bool mirrored = (h.descriptor & 16) != 0;

    // A row is decoded here in file order first, so that mirroring and the choice of line stay
    // apart from the unpacking.
    std::vector<quint8> row(size_t(h.width) * bytesPerPixel);
    // A run-length packet may run past the end of a row; what it has left
    // over begins the next row.
    int runLeft = 0;
    bool runRepeats = false;
    quint8 runPixel[3] = {0, 0, 0};
    for (int y = 0; y < h.height; ++y) {
        for (int x = 0; x < h.width; ++x) {
            quint8* px = row.data() + size_t(x) * bytesPerPixel;
            if (!compressed) {
                readTgaPixel(in, h.depth, px);
                continue;
            }
            // The low seven bits hold the count less one: 0x83 repeats the next pixel four times,
            // 0x03 announces four separate pixels. Past the end a packet reads as 0, one pixel of
            // zeros, so a short file still finishes.
            if (runLeft == 0) {
                const quint8 packet = in.byte();
                runLeft = (packet & 0x7F) + 1;
                runRepeats = (packet & 0x80) != 0;
                // A repeated pixel is read once, with its packet; separate pixels are read as
                // their places come up.
                if (runRepeats)
                    readTgaPixel(in, h.depth, runPixel);
            }
            if (runRepeats)
                std::copy(runPixel, runPixel + bytesPerPixel, px);
            else
                readTgaPixel(in, h.depth, px);
            --runLeft;
        }
        if (mirrored) {
            // Swaps from both ends inward; the middle pixel of an odd width stays.
            for (int a = 0, b = h.width - 1; a < b; ++a, --b)
                std::swap_ranges(row.data() + size_t(a) * bytesPerPixel, row.data() + size_t(a + 1) * bytesPerPixel,
                                 row.data() + size_t(b) * bytesPerPixel);
        }
        const int line = topDown ? y : h.height - 1 - y;
        uchar* dst = image.scanLine(line);
        if (indexed) {
            std::copy(row.begin(), row.end(), dst);
        } else {
            for (int x = 0; x < h.width; ++x) {   // blue, green, red → RGB888
                dst[3 * x] = row[3 * x + 2];
                dst[3 * x + 1] = row[3 * x + 1];
                dst[3 * x + 2] = row[3 * x];
            }
        }
    }
    Bitmap = image;
    return true;
}

// ------------------------------------------------------------------- PCD

bool TPCDFile::LoadFromBytes(const QByteArray& data) {
    constexpr int kBase = 0x30000;   // the Base resolution's picture data
    constexpr int kW = 768, kH = 512;
    // Asks for at least one byte of picture data, which also makes the orientation byte at 72
    // readable.
    if (data.size() <= kBase) {
        error = QStringLiteral("Invalid PCD-File");
        return false;
    }
    // Any value other than 8 in the low six bits counts as portrait.
    const bool landscape = (quint8(data[72]) & 0x3F) == 8;
    QImage image = landscape ? colourImage(kW, kH) : colourImage(kH, kW);
    Bytes in(data, kBase);
    // Two rows share one block: two brightness rows of 768 bytes, then two colour rows of 384,
    // 2304 bytes in all.
    std::vector<quint8> y1(kW), y2(kW), c1(kW / 2), c2(kW / 2);
    // Rounds first and limits afterwards, as the sums below can fall under 0 or rise over 255.
    const auto clamp = [](double v) { return quint8(std::clamp(std::lround(v), 0L, 255L)); };
    // Stops between pairs once the data has run out, so later rows keep the black fill.
    for (int pair = 0; pair < kH / 2 && !in.atEnd(); ++pair) {
        for (auto* part : {&y1, &y2, &c1, &c2})
            for (quint8& b : *part)
                b = in.byte();
        for (int r = 0; r < 2; ++r) {
            const std::vector<quint8>& lum = r == 0 ? y1 : y2;
            const int y = pair * 2 + r;
            for (int x = 0; x < kW; ++x) {
                // Brightness 100 with colour bytes 156 and 137 gives 140.7 and no colour part, so
                // red, green and blue all become 141, a grey.
                const double Y = 1.407488 * lum[x];
                // Halving x, with both rows using the same c1 and c2, gives one colour sample to
                // each block of two by two pixels.
                const double cb = c1[x / 2] - 156.0, cr = c2[x / 2] - 137.0;
                const quint8 red = clamp(Y + 1.3230336 * cr);
                const quint8 green = clamp(Y - 0.3954176 * cb - 0.67392 * cr);
                const quint8 blue = clamp(Y + 2.0360448 * cb);
                // A portrait picture turns a quarter counter-clockwise:
                // landscape (x, y) lands at column y, row 767 - x.
                const int col = landscape ? x : y;
                const int line = landscape ? y : kW - 1 - x;
                uchar* p = image.scanLine(line) + 3 * col;
                p[0] = red;
                p[1] = green;
                p[2] = blue;
            }
        }
    }
    Bitmap = image;
    return true;
}

// ------------------------------------------------------------------- PCX

bool TPCXFile::LoadFromBytes(const QByteArray& data) {
    const QString pcxError = QStringLiteral("PCX Error");
    // The header takes 128 bytes; the fixed offsets read below all lie inside it.
    if (data.size() < 128) {
        error = pcxError;
        return false;
    }
    if (quint8(data[1]) != 5) {
        error = QStringLiteral("Invalid PCX Version (Ver.5 needed)");
        return false;
    }
    const int bits = quint8(data[3]);
    // Both corners belong to the picture: 0 to 639 is 640 wide. A right edge left of the left one
    // gives 0 or less, which sizeAllowed refuses.
    const int width = wordAt(data, 8) - wordAt(data, 4) + 1;
    const int height = wordAt(data, 10) - wordAt(data, 6) + 1;
    const int planes = quint8(data[65]);
    const int bytesPerLine = wordAt(data, 66);
    enum { Colours256, TrueColour, Colours16 } kind;
    if (bits == 8 && planes == 1)
        kind = Colours256;
    else if (bits == 8 && planes == 3)
        kind = TrueColour;
    else if (bits == 1 && planes == 4)
        kind = Colours16;
    else {
        error = pcxError;
        return false;
    }
    // A plane's line must hold the picture's width.
    const int widthBytes = kind == Colours16 ? (width + 7) / 8 : width;
    // In 16 colours a width of 10 needs 2 bytes per plane. Longer lines are accepted; their
    // padding is unpacked but not copied.
    if (!sizeAllowed(width, height) || bytesPerLine < widthBytes) {
        error = pcxError;
        return false;
    }

    QImage image;
    if (kind == Colours256) {
        QList<QRgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = qRgb(i, i, i);
        // The palette is the file's last 769 bytes, a byte of 12 and 256 colours of three bytes.
        // The test against 128 keeps a short file's header from being taken for it; without the
        // mark the greys stay.
        const qsizetype mark = data.size() - 769;
        if (mark >= 128 && quint8(data[mark]) == 12)
            for (int i = 0; i < 256; ++i)
                palette[i] = qRgb(quint8(data[mark + 1 + 3 * i]), quint8(data[mark + 2 + 3 * i]),
                                  quint8(data[mark + 3 + 3 * i]));
        image = indexedImage(width, height, palette);
    } else if (kind == Colours16) {
        QList<QRgb> palette(16);
        // This palette sits in the header itself, at bytes 16 to 63.
        for (int i = 0; i < 16; ++i)
            palette[i] = qRgb(quint8(data[16 + 3 * i]), quint8(data[17 + 3 * i]), quint8(data[18 + 3 * i]));
        image = indexedImage(width, height, palette);
    } else {
        image = colourImage(width, height);
    }

    // Run-length rows: a byte of 192 or more counts (its low six bits) the
    // next byte; a run may pass from one plane into the next.  Running out
    // of data is an error.
    const size_t lineBytes = size_t(bytesPerLine) * planes;
    // Holds all planes of one picture line, one after another, each bytesPerLine long.
    std::vector<quint8> row(lineBytes);
    qsizetype at = 128;
    for (int y = 0; y < height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        size_t filled = 0;
        while (filled < lineBytes) {
            if (at >= data.size()) {
                error = pcxError;
                return false;
            }
            quint8 b = quint8(data[at++]);
            size_t count = 1;
            // 0xC5 0x07 gives five bytes of 7. A single value of 192 or more needs a count of its
            // own: 0xC1 0xC8 is one byte of 200. A count of 0 uses up two bytes and writes
            // nothing, and the loop goes on.
            if (b >= 192) {
                count = b & 0x3F;
                if (at >= data.size()) {
                    error = pcxError;
                    return false;
                }
                b = quint8(data[at++]);
            }
            // A run is cut at the end of the line and the rest dropped, unlike in TGA, where it
            // carries over.
            for (size_t i = 0; i < count && filled < lineBytes; ++i)
                row[filled++] = b;
        }
        uchar* dst = image.scanLine(y);
        if (kind == Colours256) {
            std::copy(row.begin(), row.begin() + width, dst);
        } else if (kind == TrueColour) {
            // The planes come as red, green, blue, already the order of RGB888.
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 3; ++c)
                    dst[3 * x + c] = row[size_t(c) * bytesPerLine + x];
        } else {   // four bit planes: plane n gives bit n of the colour index
            // Pixels run from the high bit down: x = 10 is mask 0x20 of byte 1. Set in planes 0
            // and 2 only, it gives index 1 + 4 = 5.
            for (int x = 0; x < width; ++x) {
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    if (row[size_t(p) * bytesPerLine + x / 8] & (0x80 >> (x % 8)))
                        index |= 1 << p;
                dst[x] = uchar(index);
            }
        }
    }
    Bitmap = image;
    return true;
}

// ------------------------------------------------------------------- loading

namespace {

bool decode(TPictureBitmap::Kind kind, const QByteArray& data, QImage* image, QString* error) {
    QImage decoded;
    QString message;
    bool ok = false;
    switch (kind) {
    case TPictureBitmap::Kind::Tga: {
        TTGAFile f;
        ok = f.LoadFromBytes(data);
        decoded = f.Bitmap, message = f.error;
        break;
    }
    case TPictureBitmap::Kind::Pcd: {
        TPCDFile f;
        ok = f.LoadFromBytes(data);
        decoded = f.Bitmap, message = f.error;
        break;
    }
    case TPictureBitmap::Kind::Pcx: {
        TPCXFile f;
        ok = f.LoadFromBytes(data);
        decoded = f.Bitmap, message = f.error;
        break;
    }
    }
    // The image is written only on success, so a failed load leaves the caller's picture alone;
    // error may be null.
    if (ok)
        *image = decoded;
    else if (error)
        *error = message;
    return ok;
}

// Ignores case, and leaves `kind` unset when it returns false, so callers must test the result
// first.
bool kindOf(const QByteArray& format, TPictureBitmap::Kind* kind) {
    const QByteArray f = format.toLower();
    if (f == "tga")
        *kind = TPictureBitmap::Kind::Tga;
    else if (f == "pcd")
        *kind = TPictureBitmap::Kind::Pcd;
    else if (f == "pcx")
        *kind = TPictureBitmap::Kind::Pcx;
    else
        return false;
    return true;
}

}  // namespace

bool LoadPicture(const QString& fileName, QImage* image, QString* error) {
    files::FileRead file = files::ReadFile(fileName, files::kPictureBytes);
    if (!file.ok()) {
        if (error)
            *error = file.message;
        return false;
    }
    TPictureBitmap::Kind kind;
    if (!kindOf(QFileInfo(fileName).suffix().toLatin1(), &kind)) {
        // The buffer works on file.bytes directly, so those must stay unchanged while the reader
        // is in use.
        QBuffer buffer(&file.bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, QFileInfo(fileName).suffix().toLatin1());
        QImage read = reader.read();
        if (read.isNull()) {
            if (error)
                *error = reader.errorString();
            return false;
        }
        *image = read;
        return true;
    }
    // Bounded: no picture of the allowed size needs more.
    return decode(kind, file.bytes.left(kMaxPicturePixels * 4 + (1 << 20)), image, error);
}

bool TPictureBitmap::canRead() const {
    // The formats are chosen by the file's extension, not by sniffing.
    return device() != nullptr;
}

bool TPictureBitmap::read(QImage* image) {
    // Reads at most four bytes per allowed pixel and 1 MiB more, however much the device could
    // give. As canRead looks only for a device, unsuitable data is first noticed in the decoding
    // that follows.
    const QByteArray data = device()->read(kMaxPicturePixels * 4 + (1 << 20));
    return decode(kind_, data, image, &error_);
}

QImageIOPlugin::Capabilities TPictureFormatPlugin::capabilities(QIODevice*, const QByteArray& format) const {
    TPictureBitmap::Kind kind;
    // Goes by the name alone: an empty format, with which Qt asks for a look at the content,
    // matches none and is declined.
    return kindOf(format, &kind) ? CanRead : Capabilities();
}

QImageIOHandler* TPictureFormatPlugin::create(QIODevice* device, const QByteArray& format) const {
    TPictureBitmap::Kind kind;
    if (!kindOf(format, &kind))
        return nullptr;
    // kindOf has set one of the three kinds by now, so the switch replaces this null before it is
    // used.
    QImageIOHandler* handler = nullptr;
    switch (kind) {
    case TPictureBitmap::Kind::Tga:
        handler = new TTGABitmap;
        break;
    case TPictureBitmap::Kind::Pcd:
        handler = new TPCDBitmap;
        break;
    case TPictureBitmap::Kind::Pcx:
        handler = new TPCXBitmap;
        break;
    }
    // The handler needs its device before use: canRead tests for it and read takes the data from
    // it. The new handler belongs to the caller.
    handler->setDevice(device);
    handler->setFormat(format.toLower());
    return handler;
}
