#include "testing/hostile_files.h"
#include "widgets/picture_formats.h"

#include <QTemporaryDir>
#include <QtPlugin>
#include <QtTest>

Q_IMPORT_PLUGIN(TPictureFormatPlugin)

namespace {

void putWord(QByteArray& d, int at, int v) {
    d[at] = char(v & 0xFF);
    d[at + 1] = char((v >> 8) & 0xFF);
}

QByteArray tgaHeader(int type, int depth, int width, int height, int descriptor = 0, int mapType = 0,
                     int mapLength = 0, int mapBits = 0) {
    QByteArray h(18, '\0');
    h[1] = char(mapType);
    h[2] = char(type);
    putWord(h, 5, mapLength);
    h[7] = char(mapBits);
    putWord(h, 12, width);
    putWord(h, 14, height);
    h[16] = char(depth);
    h[17] = char(descriptor);
    return h;
}

QByteArray bgr(int r, int g, int b) {
    QByteArray d(3, '\0');
    d[0] = char(b), d[1] = char(g), d[2] = char(r);
    return d;
}

QColor at(const QImage& image, int x, int y) { return image.pixelColor(x, y); }

QByteArray pcxHeader(int version, int bits, int planes, int width, int height, int bytesPerLine) {
    QByteArray h(128, '\0');
    h[0] = 10;
    h[1] = char(version);
    h[2] = 1;
    h[3] = char(bits);
    putWord(h, 8, width - 1);
    putWord(h, 10, height - 1);
    h[65] = char(planes);
    putWord(h, 66, bytesPerLine);
    return h;
}

}  // namespace

class TestPictureFormats : public QObject {
    Q_OBJECT

private slots:
    // Rows run bottom-up unless bit 5 of the descriptor is set; bit 4
    // mirrors each row.
    void tgaRowOrderAndMirror() {
        const QByteArray pixels = bgr(255, 0, 0) + bgr(0, 255, 0) + bgr(0, 0, 255) + bgr(9, 9, 9);
        TTGAFile up;
        QVERIFY(up.LoadFromBytes(tgaHeader(2, 24, 2, 2) + pixels));
        QCOMPARE(up.Bitmap.size(), QSize(2, 2));
        QCOMPARE(at(up.Bitmap, 0, 1), QColor(255, 0, 0));   // first row in the file: the bottom row
        QCOMPARE(at(up.Bitmap, 1, 0), QColor(9, 9, 9));
        TTGAFile down;
        QVERIFY(down.LoadFromBytes(tgaHeader(2, 24, 2, 2, 32) + pixels));
        QCOMPARE(at(down.Bitmap, 0, 0), QColor(255, 0, 0));
        TTGAFile mirrored;
        QVERIFY(mirrored.LoadFromBytes(tgaHeader(2, 24, 2, 2, 32 | 16) + pixels));
        QCOMPARE(at(mirrored.Bitmap, 1, 0), QColor(255, 0, 0));
        QCOMPARE(at(mirrored.Bitmap, 0, 0), QColor(0, 255, 0));
    }

    // 0x83 repeats one pixel four times; a packet that runs past the end of
    // a row carries on into the next one; 32-bit pixels skip their fourth
    // byte in both kinds of packet; 16-bit pixels expand 5-bit fields.
    void tgaRunLength() {
        TTGAFile four;
        QVERIFY(four.LoadFromBytes(tgaHeader(10, 24, 4, 1) + QByteArray(1, char(0x83)) + bgr(1, 2, 3)));
        for (int x = 0; x < 4; ++x)
            QCOMPARE(at(four.Bitmap, x, 0), QColor(1, 2, 3));

        TTGAFile across;
        QVERIFY(across.LoadFromBytes(tgaHeader(10, 24, 2, 2, 32) + QByteArray(1, char(0x82)) + bgr(7, 7, 7) +
                                     QByteArray(1, char(0x00)) + bgr(8, 8, 8)));
        QCOMPARE(at(across.Bitmap, 0, 1), QColor(7, 7, 7));
        QCOMPARE(at(across.Bitmap, 1, 1), QColor(8, 8, 8));

        TTGAFile deep;
        const QByteArray literal = QByteArray(1, char(0x01)) + bgr(10, 20, 30) + 'A' + bgr(40, 50, 60) + 'B';
        QVERIFY(deep.LoadFromBytes(tgaHeader(10, 32, 2, 1) + literal));
        QCOMPARE(at(deep.Bitmap, 0, 0), QColor(10, 20, 30));
        QCOMPARE(at(deep.Bitmap, 1, 0), QColor(40, 50, 60));

        TTGAFile word;
        QByteArray px(2, '\0');
        putWord(px, 0, (31 << 10) | (1 << 5) | 2);
        QVERIFY(word.LoadFromBytes(tgaHeader(2, 16, 1, 1) + px));
        QCOMPARE(at(word.Bitmap, 0, 0), QColor(248, 8, 16));
    }

    // Black-and-white pictures get the grey palette; a colour map fills the
    // palette from its entries.
    void tgaPalettes() {
        TTGAFile grey;
        QVERIFY(grey.LoadFromBytes(tgaHeader(3, 8, 2, 1) + QByteArray("\x10\xF0", 2)));
        QCOMPARE(grey.Bitmap.format(), QImage::Format_Indexed8);
        QCOMPARE(at(grey.Bitmap, 0, 0), QColor(16, 16, 16));
        QCOMPARE(at(grey.Bitmap, 1, 0), QColor(240, 240, 240));

        TTGAFile mapped;
        const QByteArray map = bgr(1, 2, 3) + bgr(200, 100, 50);
        QVERIFY(mapped.LoadFromBytes(tgaHeader(1, 8, 2, 1, 0, 1, 2, 24) + map + QByteArray("\x01\x00", 2)));
        QCOMPARE(at(mapped.Bitmap, 0, 0), QColor(200, 100, 50));
        QCOMPARE(at(mapped.Bitmap, 1, 0), QColor(1, 2, 3));

        // 32-bit map entries are not read but stepped over: the pixels
        // after them are still found.
        TTGAFile skipped;
        QVERIFY(skipped.LoadFromBytes(tgaHeader(1, 8, 1, 1, 0, 1, 1, 32) + QByteArray(4, '\x7F') + QByteArray(1, '\0')));
        QCOMPARE(at(skipped.Bitmap, 0, 0), QColor(0, 0, 0));
    }

    void tgaRefusals_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("short header") << QByteArray(10, '\0');
        QTest::newRow("type 0") << tgaHeader(0, 24, 1, 1) + bgr(1, 1, 1);
        QTest::newRow("type 32") << tgaHeader(32, 24, 1, 1) + bgr(1, 1, 1);
        QTest::newRow("depth 15") << tgaHeader(2, 15, 1, 1) + bgr(1, 1, 1);
        QTest::newRow("no width") << tgaHeader(2, 24, 0, 1);
        QTest::newRow("too many pixels") << tgaHeader(2, 24, 65535, 65535);
    }
    void tgaRefusals() {
        QFETCH(QByteArray, data);
        TTGAFile f;
        QVERIFY(!f.LoadFromBytes(data));
        QCOMPARE(f.error, QString("Not supported or invalid TGA-File"));
        QVERIFY(f.Bitmap.isNull());
    }

    // A file that stops early leaves the rest of the picture black.
    void tgaTruncated() {
        TTGAFile f;
        QVERIFY(f.LoadFromBytes(tgaHeader(2, 24, 4, 4, 32) + bgr(5, 5, 5)));
        QCOMPARE(at(f.Bitmap, 0, 0), QColor(5, 5, 5));
        QCOMPARE(at(f.Bitmap, 3, 3), QColor(0, 0, 0));
        TTGAFile rle;
        QVERIFY(rle.LoadFromBytes(tgaHeader(10, 24, 300, 300) + QByteArray(1, char(0xFF))));
    }

    void pcx() {
        // 256 colours with the palette after the 12 mark at the end; a run
        // of 0xC3 gives three bytes.
        QByteArray palette(769, '\0');
        palette[0] = 12;
        palette[1 + 3 * 5] = char(250);   // entry 5: red 250
        TPCXFile indexed;
        QVERIFY(indexed.LoadFromBytes(pcxHeader(5, 8, 1, 3, 1, 4) + QByteArray("\xC3\x05\x01", 3) + palette));
        QCOMPARE(indexed.Bitmap.size(), QSize(3, 1));
        QCOMPARE(at(indexed.Bitmap, 2, 0), QColor(250, 0, 0));

        // True colour: red, green and blue planes of bytes-per-line bytes; a
        // run crosses from the red plane into the green one.
        TPCXFile colour;
        QVERIFY(colour.LoadFromBytes(pcxHeader(5, 8, 3, 2, 1, 2) + QByteArray("\xC3\x40\x41\xC2\x60", 5)));
        QCOMPARE(at(colour.Bitmap, 0, 0), QColor(0x40, 0x40, 0x60));
        QCOMPARE(at(colour.Bitmap, 1, 0), QColor(0x40, 0x41, 0x60));

        // Sixteen colours: plane n is bit n of the index, palette from the
        // header.
        QByteArray h16 = pcxHeader(5, 1, 4, 8, 1, 1);
        h16[16 + 3 * 5] = char(99);   // entry 5 = planes 0 and 2
        TPCXFile planar;
        QVERIFY(planar.LoadFromBytes(h16 + QByteArray("\x80\x00\x80\x00", 4)));
        QCOMPARE(at(planar.Bitmap, 0, 0), QColor(99, 0, 0));
    }

    void pcxRefusals_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("version 3") << pcxHeader(3, 8, 1, 1, 1, 1) + QByteArray(1, '\0')
                                   << "Invalid PCX Version (Ver.5 needed)";
        QTest::newRow("2 bits, 1 plane") << pcxHeader(5, 2, 1, 1, 1, 1) + QByteArray(1, '\0') << "PCX Error";
        QTest::newRow("data ends") << pcxHeader(5, 8, 1, 4, 2, 4) + QByteArray("\xC4\x01", 2) << "PCX Error";
        QTest::newRow("run without its byte") << pcxHeader(5, 8, 1, 4, 1, 4) + QByteArray(1, char(0xC4))
                                              << "PCX Error";
        QTest::newRow("line shorter than width") << pcxHeader(5, 8, 1, 9, 1, 4) + QByteArray(9, '\0') << "PCX Error";
        QTest::newRow("short header") << QByteArray(50, '\0') << "PCX Error";
    }
    void pcxRefusals() {
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        TPCXFile f;
        QVERIFY(!f.LoadFromBytes(data));
        QCOMPARE(f.error, message);
    }

    // Landscape when the low six bits of byte 72 are 8, else a portrait
    // picture turned a quarter; colours from PhotoYCC.
    void pcd() {
        QByteArray data(0x30000 + 256 * 3 * 768, '\0');
        const int base = 0x30000;
        data[base] = char(100);                  // Y of (0, 0)
        data[base + 2 * 768] = char(156);        // C1 of columns 0-1, rows 0-1
        data[base + 2 * 768 + 384] = char(137);  // C2
        data[72] = char(0x48);                   // low bits 8: landscape
        TPCDFile landscape;
        QVERIFY(landscape.LoadFromBytes(data));
        QCOMPARE(landscape.Bitmap.size(), QSize(768, 512));
        QCOMPARE(at(landscape.Bitmap, 0, 0), QColor(141, 141, 141));   // 1.407488 × 100, neutral chroma
        data[72] = char(0x01);
        TPCDFile portrait;
        QVERIFY(portrait.LoadFromBytes(data));
        QCOMPARE(portrait.Bitmap.size(), QSize(512, 768));
        QCOMPARE(at(portrait.Bitmap, 0, 767), QColor(141, 141, 141));

        TPCDFile tooShort;
        QVERIFY(!tooShort.LoadFromBytes(QByteArray(1000, '\0')));
        QCOMPARE(tooShort.error, QString("Invalid PCD-File"));
    }

    // Mutations of small well-formed files: every load either fails with a
    // message or gives a picture (the sanitizer build catches a read past
    // the data).
    void hostileFiles() {
        const QList<QByteArray> seeds = {
            tgaHeader(10, 24, 3, 2) + QByteArray("\x83\x01\x02\x03\x01\x04\x05\x06\x07\x08\x09", 11),
            tgaHeader(1, 8, 2, 2, 32, 1, 2, 16) + QByteArray("\x01\x02\x03\x04\x00\x01\x01\x00", 8),
            pcxHeader(5, 8, 1, 3, 2, 4) + QByteArray("\xC4\x01\xC4\x02", 4),
            pcxHeader(5, 1, 4, 9, 1, 2) + QByteArray(8, '\x55'),
            pcxHeader(5, 8, 3, 2, 2, 2) + QByteArray("\xCC\x09", 2),
        };
        quint32 state = 12345;
        const auto next = [&state] { return state = state * 1103515245u + 12345u; };
        for (int round = 0; round < 20000; ++round) {
            QByteArray d = seeds[round % seeds.size()];
            const int edits = 1 + int(next() % 6);
            for (int e = 0; e < edits; ++e) {
                const quint32 r = next();
                switch (r % 3) {
                case 0:
                    d[int((r >> 8) % quint32(d.size()))] = char(next());
                    break;
                case 1:
                    d.truncate(int((r >> 8) % quint32(d.size() + 1)));
                    break;
                default:
                    d.append(char(next()));
                    break;
                }
                if (d.isEmpty())
                    d.append('\0');
            }
            TTGAFile t;
            const bool tOk = t.LoadFromBytes(d);
            QCOMPARE(tOk, !t.Bitmap.isNull());
            TPCXFile x;
            const bool xOk = x.LoadFromBytes(d);
            QCOMPARE(xOk, !x.Bitmap.isNull());
            QCOMPARE(xOk, x.error.isEmpty());
        }
    }

    // Qt's own loading finds the formats by the file's extension;
    // LoadPicture gives the reader's message and leaves the picture alone.
    void loadingByExtension() {
        QTemporaryDir dir;
        const QString tga = dir.filePath("a.TGA");
        QFile f(tga);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(tgaHeader(2, 24, 1, 1) + bgr(3, 4, 5));
        f.close();
        QImage viaQt(tga);
        QCOMPARE(viaQt.size(), QSize(1, 1));
        QCOMPARE(at(viaQt, 0, 0), QColor(3, 4, 5));

        const QString pcx = dir.filePath("b.pcx");
        QFile g(pcx);
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(pcxHeader(4, 8, 1, 1, 1, 1) + QByteArray(1, '\0'));
        g.close();
        QImage kept(2, 2, QImage::Format_RGB888);
        QString error;
        QVERIFY(!LoadPicture(pcx, &kept, &error));
        QCOMPARE(error, QString("Invalid PCX Version (Ver.5 needed)"));
        QCOMPARE(kept.size(), QSize(2, 2));
        QVERIFY(QImage(pcx).isNull());
    }

    // A picture that is a pipe, a device or 2 GiB is refused by name, by our
    // decoders and by Qt's alike.
    void filesThatAreNoPictures_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        for (const QString& k : hostile::Kinds())
            for (const QString& name : {"p.pcx", "p.png"})
                QTest::newRow(qPrintable(k + " " + name)) << k << name;
    }
    void filesThatAreNoPictures() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(hostile::Make(kind, path));
        QImage kept(2, 2, QImage::Format_RGB888);
        QString error;
        QVERIFY(!LoadPicture(path, &kept, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QCOMPARE(kept.size(), QSize(2, 2));
    }
};

QTEST_GUILESS_MAIN(TestPictureFormats)
#include "widgets/tests/test_picture_formats.moc"
