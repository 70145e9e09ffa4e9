// The QR display: the bitmap and the pad image of a short text against
// libqrencode's own symbol, the D800 frame on the simulated pad, the display
// seconds, and the refusal of a text whose symbol would not fit the pad image.
#include "trovik/include/trovik.h"
#include "trovik/qr/qr_code.h"
#include "trovik/tests/pad_fixture.h"
#include "trovik/tests/file_helpers.h"

#include <QTest>
#include <qrencode.h>

using namespace trovik;

class TestQr : public QObject {
    Q_OBJECT
    PadFixture fx_;

    // Reads the fixture's folder, so the tests use it only after fx_.start().
    std::string path(const char* name) const { return fx_.dir->filePath(name).toStdString(); }

private slots:
    void cleanup() { fx_.stop(); }

    void imageMatchesTheSymbol() {
        QVERIFY(fx_.start());
        const std::string text = "TROVIK-0001";
        uint8_t image[2048];
        // The pad image is 48 by 48 pixels at one bit each: 48 columns times 6 bytes make 288. The
        // last argument is the pixel size of a module.
        QCOMPARE(Make_QR_Image(text, path("qr.bmp"), image, 2), 288);
        QRcode* code = QRcode_encodeString(text.c_str(), 1, QR_ECLEVEL_L, QR_MODE_8, 1);
        QVERIFY(code);
        QCOMPARE(code->width, 21);
        const std::string bmp = readAll(path("qr.bmp"));
        // 62 bytes of headers and two-colour palette come first. A row of 42 pixels needs 6 bytes
        // and is padded to 8, so 62 + 42 * 8 = 398.
        QCOMPARE(bmp.size(), size_t(398));
        auto bmpDark = [&](int x, int y) {  // rows bottom-up, stride 8, 0 = black
            const uint8_t byte = uint8_t(bmp[size_t(62 + (41 - y) * 8 + x / 8)]);
            return !(byte & (0x80 >> (x % 8)));
        };
        // The pad image stores eight vertical pixels per byte, the topmost in bit 0. Pixel (5, 10)
        // is bit 2 of byte 1 * 48 + 5 = 53.
        auto padDark = [&](int x, int y) { return (image[(y / 8) * 48 + x] >> (y % 8)) & 1; };
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                // 21 modules of 2 pixels cover 42 of the 48 pixels, which leaves a light margin of
                // 3 on each side. The bitmap has no margin, hence the shift by 3 below.
                const bool inside = x >= 3 && x < 45 && y >= 3 && y < 45;
                const bool dark = inside && (code->data[((y - 3) / 2) * 21 + (x - 3) / 2] & 1);
                QVERIFY2(bool(padDark(x, y)) == dark, qPrintable(QString("pad %1,%2").arg(x).arg(y)));
                if (inside)
                    QVERIFY(bmpDark(x - 3, y - 3) == dark);
            }
        QRcode_free(code);
    }

    void displaySeconds_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("sent");
        // Zero selects the default of 30 seconds, while -5 and 500 are brought to 10 and 180. The
        // frame carries three digits.
        QTest::newRow("0") << 0 << "030";
        QTest::newRow("-5") << -5 << "010";
        QTest::newRow("500") << 500 << "180";
    }

    void displaySeconds() {
        QFETCH(int, seconds);
        QFETCH(QString, sent);
        QVERIFY(fx_.start());
        Set_Pad_Time_Scale(10);
        QCOMPARE(trv_QRCODE("PAY-01", seconds, path("q.bmp").c_str()), 1);
        Set_Pad_Time_Scale(100);
        QVERIFY(fx_.sim->waitForCommands(2, std::chrono::seconds(2)));
        QCOMPARE(fx_.sim->commands().back(), std::string("D800"));
        const std::vector<uint8_t> bytes = fx_.sim->fromHost();
        const std::string all(bytes.begin(), bytes.end());
        const size_t at = all.find("D800");
        QVERIFY(at != std::string::npos);
        QCOMPARE(all.substr(at - 4, 4), std::string("0325"));       // 288 + 37
        QCOMPARE(all.substr(at + 5, 9), std::string("048048288"));
        // Skips the command, a separator and nine size digits (4 + 1 + 9 = 14), then the 288 image
        // bytes.
        const std::string tail = all.substr(at + 14 + 288);
        QCOMPARE(tail.substr(0, 14), "\x1CPAY-01 \x1C" + sent.toStdString() + "\x1C\x03");
    }

    void textTooLongForThePadImageIsRefused() {
        QVERIFY(fx_.start());
        uint8_t image[2048];
        // A version 1 symbol at level L holds 17 bytes. The 18th needs version 2 with 25 modules,
        // and 25 * 2 = 50 pixels exceed the pad's 48.
        QCOMPARE(Make_QR_Image(std::string(18, 'a'), path("big.bmp"), image, 2), -2);
        Set_Pad_Time_Scale(10);
        QCOMPARE(trv_QRCODE("https://example.com/receipt/0001", 10, path("big.bmp").c_str()), -63);
        Set_Pad_Time_Scale(100);
        // Other commands may have gone out; only the display command must be absent.
        for (const std::string& c : fx_.sim->commands())
            QVERIFY(c != "D800");
    }

    void refusals() {
        QVERIFY(fx_.start());
        QCOMPARE(trv_QRCODE("", 10, ""), -61);
        // An image buffer shorter than the picture: refused, nothing written.
        uint8_t image[300];
        std::memset(image, 0x5A, sizeof image);
        QCOMPARE(Make_QR_Image("TROVIK-0001", path("qr.bmp"), std::span(image, 287), 2), -1);
        QCOMPARE(int(image[0]), 0x5A);
        // The settings are rewritten while the pad runs, and the next call already goes by them.
        fx_.writeSettings(0);
        QCOMPARE(trv_QRCODE("X", 10, ""), -40);
    }
};

QTEST_GUILESS_MAIN(TestQr)
#include "trovik/tests/test_qr.moc"
