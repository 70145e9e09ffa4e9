/*
 * Checks the print primitives by drawing into a RecordingCanvas and comparing the recorded items:
 * positions, fonts, pens and colours. Three cases go further: one replays recorded items through a
 * PainterCanvas onto an image, one compares rendered glyphs to see that the fonts are installed,
 * and one writes a PDF into a temporary folder and counts its pages. Each case builds its own
 * canvas or images, so none depends on another having run first.
 */
#include "print/print_output.h"
#include "print/print_primitives.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

class TestPrintPrimitives : public QObject {
    Q_OBJECT

private slots:
    void deviceUnitsUseTheHorizontalResolution() {
        // At 254 dots per inch a tenth of a millimetre is exactly one dot, so 600 stays 600; at
        // 127 it is half a dot, so 300 gives 150. 254 tenths are one inch, hence 5 dots at 5.
        QCOMPARE(TenthsToDevice(600, 254), 600);
        QCOMPARE(TenthsToDevice(300, 127), 150);
        QCOMPARE(TenthsToDevice(254, 5), 5);
        QCOMPARE(InchToPixel(600, 1.0), 600.0);
    }

    void blankTextsPrintNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("printed");
        QTest::newRow("close paren") << ")" << false;
        QTest::newRow("dash in blanks") << "  -  " << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "123-0456" << true;
    }
    void blankTextsPrintNothing() {
        QFETCH(QString, text);
        QFETCH(bool, printed);
        RecordingCanvas c;
        PrintTextAt(c, 100, 100, text, "바탕체", Qt::black, 12, 100, false, 0, 0);
        PrintBoxText(c, 0, 0, 500, 100, text, 1, "바탕체", 12, false, 0, 0);
        // Printing nothing must leave the canvas without a page, so the page count is tested
        // before pages[0] is touched. Two items are expected because both calls above print the
        // same text.
        QCOMPARE(c.pageCount() == 1 && c.document().pages[0].size() == 2, printed);
        QCOMPARE(c.pageCount() == 0, !printed);
    }

    void textAtAddsOffsetsAndStressesNoticePhrases() {
        RecordingCanvas c;
        PrintTextAt(c, 675, 288, "납입할 금액 : 50,000원", "바탕체", Qt::black, 12, 100, true, 20, -30);
        // Unlike the first text this one has no blank before the colon, and its flag before the
        // offsets is false; it must not be underlined. The first one's offsets 20 and -30 move it
        // from (675, 288) to (695, 258).
        PrintTextAt(c, 675, 288, "납입할 금액: 50,000원", "바탕체", Qt::black, 12, 100, false, 0, 0);
        const auto texts = c.document().texts(0);
        QCOMPARE(texts[0].at, QPoint(695, 258));
        QVERIFY(texts[0].font.underline);
        QVERIFY(texts[0].font.bold);
        QVERIFY(!texts[1].font.underline);
    }

    void boxTextUnderlinesOnlyExactTitles() {
        RecordingCanvas c;
        PrintBoxText(c, 0, 0, 2000, 100, "지급명령신청에 따른 최고장", 1, "견고딕", 20, true, 0, 0);
        // Only the added "(2차)" differs from the call above, so matching just the start of a title
        // would fail the last check.
        PrintBoxText(c, 0, 0, 2000, 100, "지급명령신청에 따른 최고장 (2차)", 1, "견고딕", 20, true, 0, 0);
        const auto texts = c.document().texts(0);
        QVERIFY(texts[0].font.underline);
        QVERIFY(!texts[1].font.underline);
    }

    void boxTextAlignsInsideTheBox() {
        RecordingCanvas c;
        const QString wide = "가나다라마바사아자차카타파하가나다라마바사";
        PrintBoxText(c, 100, 200, 300, 300, "123", 0, "OCR-B-1", 14, false, 10, 5);
        PrintBoxText(c, 100, 200, 300, 300, "123", 2, "OCR-B-1", 14, false, 10, 5);
        PrintBoxText(c, 100, 200, 300, 300, wide, 1, "바탕체", 14, false, 0, 0);
        const auto t = c.document().texts(0);
        const QSizeF digits = TextSize("123", t[0].font);
        // The box spans x 100 to 300 and the text keeps 20 units from its side: left gives 100 +
        // 10 + 20 = 130, right must end at 300 + 10 - 20 = 290. Vertically the text is centred on
        // (200 + 300) / 2 = 250, moved by the offset 5.
        QCOMPARE(t[0].at.x(), 130);
        QCOMPARE(t[1].at.x() + qRound(digits.width()), 300 + 10 - 20);
        QCOMPARE(t[0].at.y(), 5 + 250 - qRound(digits.height()) / 2);
        // A text wider than its box overflows on both sides around the middle.
        const int w = qRound(TextSize(wide, t[2].font).width());
        QVERIFY(w > 200);
        // The middle of the box is (100 + 300) / 2 = 200; one unit of slack absorbs the rounding
        // of the halved width.
        QVERIFY(qAbs(t[2].at.x() + w / 2 - 200) <= 1);
    }

    void linesTakeTheirKind() {
        RecordingCanvas c;
        PrintLine(c, 0, 10, 100, 10, 1, false, 0, 0);
        PrintLine(c, 0, 10, 100, 10, 3, false, 0, 0);
        // Same kind 1 as the first line, but the flag turns its dashes off, and the offsets 5 and
        // 5 shift both end points.
        PrintLine(c, 0, 10, 100, 10, 1, true, 5, 5);
        const auto& items = c.document().pages[0];
        QCOMPARE(items[0].penPixels, 1);
        QVERIFY(items[0].dashed);
        QCOMPARE(items[0].colour, QColor(0x80, 0x80, 0x80));
        QCOMPARE(items[1].penPixels, 2);
        QVERIFY(!items[2].dashed);
        QCOMPARE(items[2].line, QLine(5, 15, 105, 15));
    }

    void painterKeepsItsPenBrushAndFont() {
        QImage image(420, 594, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        // The window of 2100 by 2970 units maps onto 420 by 594 pixels, five units to a pixel, so
        // the items are replayed under scaling.
        p.setWindow(0, 0, 2100, 2970);
        const QPen pen(Qt::red, 3, Qt::DotLine);
        const QBrush brush(Qt::green);
        const QFont font("NanumGothic", 30);
        p.setPen(pen);
        p.setBrush(brush);
        p.setFont(font);
        RecordingCanvas rec;
        PrintBox(rec, 100, 100, 500, 300, false, Qt::blue, 0, 0);
        PrintBox(rec, 100, 400, 500, 500, true, Qt::blue, 0, 0);
        PrintTextAt(rec, 100, 600, "한글 텍스트", "바탕체", Qt::black, 20, 80, true, 0, 0);
        PrintStyledLine(rec, 0, 700, 2000, 700, 4, Qt::black, false, 0, 0);
        PainterCanvas canvas(p, 72);
        for (const DrawnItem& item : rec.document().pages[0])
            canvas.draw(item);
        // The recorded items use other pens, colours and fonts than the painter was given, so any
        // setting that draw() left behind would show up here.
        QCOMPARE(p.pen(), pen);
        QCOMPARE(p.brush(), brush);
        QCOMPARE(p.font(), font);
    }

    // Without a Korean font every syllable is drawn as the same box.
    void koreanAndScanLineFontsAreInstalled() {
        auto render = [](const QString& text, const QString& family) {
            QImage image(400, 100, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter p(&image);
            p.setFont(MakeFont({family, 14}));
            p.drawText(10, 70, text);
            return image;
        };
        // The two private-use characters stand for glyphs a font normally lacks. If the Korean
        // ones were missing too, both images would show the same boxes and be equal.
        QVERIFY(render("한글", "바탕체") != render(QString(QChar(0xE000)) + QChar(0xE001), "바탕체"));
        // QFontInfo reports the font really chosen, whereas QFont::family() would just return the
        // name that was asked for.
        QCOMPARE(QFontInfo(MakeFont({"OCR-B-1", 12})).family(), QString("OCR B"));
        QCOMPARE(QFontInfo(MakeFont({"바탕체", 12})).family(), QString("NanumMyeongjo"));
    }

    void pdfHasOnePagePerRecordedPage() {
        RecordingCanvas c;
        PrintTextAt(c, 100, 100, "첫 쪽", "바탕체", Qt::black, 14, 100, false, 0, 0);
        c.newPage();
        PrintTextAt(c, 100, 100, "둘째 쪽", "바탕체", Qt::black, 14, 100, false, 0, 0);
        QTemporaryDir dir;
        PdfOutput out(dir.filePath("two.pdf"));
        QVERIFY(out.print(c.document()));
        QFile f(dir.filePath("two.pdf"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // The character after "Page" is part of the pattern so that the page tree's "/Type /Pages"
        // is not counted as a page.
        QCOMPARE(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 2);
    }
};

QTEST_MAIN(TestPrintPrimitives)
#include "print/tests/test_print_primitives.moc"
