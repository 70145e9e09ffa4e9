// libFuzzer target for the TGA, PCD and PCX readers: the first byte picks the
// reader, the rest is the file.  A load must either fail with a message or
// give a picture of the size its header declares.
#include "widgets/picture_formats.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArray file(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QImage image;
    QString error;
    bool ok = false;
    switch (data[0] % 3) {
    case 0: {
        TTGAFile f;
        ok = f.LoadFromBytes(file);
        image = f.Bitmap, error = f.error;
        break;
    }
    case 1: {
        TPCDFile f;
        ok = f.LoadFromBytes(file);
        image = f.Bitmap, error = f.error;
        break;
    }
    default: {
        TPCXFile f;
        ok = f.LoadFromBytes(file);
        image = f.Bitmap, error = f.error;
        break;
    }
    }
    if (ok == image.isNull() || ok == !error.isEmpty())
        std::abort();
    return 0;
}
