// bench-workbook-read [--floor | --one-thread] FILE [REPEAT]
//
// Reads a workbook with the imports' reader and touches the value text of
// every cell, REPEAT times (default 1); prints the best time in
// milliseconds, the number of cells and a checksum of the texts.
// --one-thread reads an XLSX file without the worker threads.
// --floor instead only inflates the sheet and shared-string parts of an XLSX
// file with zlib (the least any reader must do).
#include "bench/workbook/receipt_fields.h"
#include "workbook/workbook.h"
#include "workbook/xlsx_reader.h"
#include "workbook/xlsx_zip.h"

#include <QFile>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

using namespace receipts;

int main(int argc, char** argv)
{
    int a = 1;
    const bool floorOnly = argc > 1 && std::strcmp(argv[1], "--floor") == 0;
    const bool oneThread = argc > 1 && std::strcmp(argv[1], "--one-thread") == 0;
    if (floorOnly || oneThread)
        ++a;
    if (a >= argc) {
        std::fprintf(stderr, "usage: bench-workbook-read [--floor | --one-thread] FILE [REPEAT]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[a]);
    const int repeat = a + 1 < argc ? std::atoi(argv[a + 1]) : 1;
    double best = 1e300;
    long long cells = 0, checksum = 0;
    for (int round = 0; round < repeat; ++round) {
        const double t0 = nowMs();
        cells = checksum = 0;
        if (floorOnly) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                return 1;
            const uchar* data = f.map(0, f.size());
            workbook::ZipArchive zip;
            if (!zip.open(reinterpret_cast<const char*>(data), size_t(f.size())))
                return 1;
            // Raw inflate of the two parts, no checksum, no parsing.
            static unsigned char buf[1 << 18];
            const char* base = reinterpret_cast<const char*>(data);
            for (const char* part : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
                const workbook::ZipArchive::Entry* e = zip.find(part);
                if (!e)
                    continue;
                const unsigned char* local = data + e->localHeaderOffset;
                const size_t skip = 30 + size_t(local[26] | local[27] << 8) + size_t(local[28] | local[29] << 8);
                z_stream z{};
                inflateInit2(&z, -MAX_WBITS);
                z.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(base + e->localHeaderOffset + skip));
                z.avail_in = uInt(e->compressedSize);
                int rc;
                do {
                    z.next_out = buf;
                    z.avail_out = sizeof buf;
                    rc = inflate(&z, Z_NO_FLUSH);
                    checksum += (long long)(sizeof buf - z.avail_out);
                } while (rc == Z_OK);
                inflateEnd(&z);
            }
        } else {
            QString error;
            std::unique_ptr<workbook::WorkbookReader> reader;
            if (oneThread) {
                auto xlsx = std::make_unique<workbook::XlsxReader>();
                xlsx->setThreaded(false);
                if (xlsx->open(path))
                    reader = std::move(xlsx);
                else
                    error = xlsx->errorMessage();
            } else {
                reader = workbook::openWorkbook(path, &error);
            }
            if (!reader) {
                std::fprintf(stderr, "%s\n", error.toUtf8().constData());
                return 1;
            }
            const int n = reader->cellCount();
            for (int i = 0; i < n; ++i) {
                const workbook::SheetCell c = reader->cell(i);
                checksum += c.text.size() + c.row + c.col;
            }
            cells = n;
        }
        const double t = nowMs() - t0;
        if (t < best)
            best = t;
    }
    std::printf("%.1f ms  cells %lld  checksum %lld\n", best, cells, checksum);
    return 0;
}
