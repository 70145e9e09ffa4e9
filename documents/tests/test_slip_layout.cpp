/*
 * Draws giro and deposit slips onto a recording canvas and compares the recorded texts' positions
 * and fonts with computed values. Coordinates are tenths of a millimetre: a base position, plus
 * the slot's shift down the page, plus the printer's offset. Expectations spell these terms out
 * separately, so a failure shows which one moved.
 */
#include "documents/deposit_slips.h"
#include "documents/giro_slips.h"
#include "print/print_primitives.h"

#include <QtTest>

namespace {

// Only telephone 1 is filled although mailTo ends in 3, so a deposit slip for this customer
// already goes through the telephone fallback.
SlipCustomer Customer() {
    SlipCustomer c;
    c.number = "1230456";
    c.name = "홍길동";
    c.product = "안마의자";
    c.mailTo = "113";
    c.areaCode[0] = "02";
    c.phone[0] = "123-4567";
    return c;
}

// Matches the whole text, so "3" does not hit "12회중 3", and returns the first match. The pointer
// goes into the caller's vector, which must outlive it.
const DrawnItem* Find(const QVector<DrawnItem>& items, const QString& text) {
    for (const DrawnItem& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

}  // namespace

class TestSlipLayout : public QObject {
    Q_OBJECT

private slots:
    // The second giro slot of a desk whose printer sits 2 mm right, 3 mm up.
    void giroSlotWithOffsets() {
        RecordingCanvas c;
        const Slip slip{false, 3, 12, QDate(2024, 3, 5), 1234567};
        DrawGiroSlip(c, 1, slip, Customer(), "<SCAN>", {20, -30});
        const auto texts = c.document().texts(0);
        QCOMPARE(texts.size(), 16);
        const DrawnItem* scan = Find(texts, "<SCAN>");
        QVERIFY(scan);
        // Slot index 1 shifts y by 888, so the scan line lands at (695, 1146).
        QCOMPARE(scan->at, QPoint(675 + 20, 288 - 30 + 888));
        QCOMPARE(scan->font.family, QString("OCR-B-1"));
        QCOMPARE(scan->font.points, 12);
        // Both amounts end 2 mm inside their boxes' right edges.
        QVector<int> amountEnds;
        // Left edge plus measured width gives the right edge, so the check does not depend on the
        // font's digit widths. Inset and offset cancel, leaving 500 and 1965 in drawing order.
        for (const DrawnItem& t : texts)
            if (t.text == "1,234,567")
                amountEnds << t.at.x() + qRound(TextSize(t.text, t.font).width());
        QCOMPARE(amountEnds, (QVector<int>{500 - 20 + 20, 1965 - 20 + 20}));
        QVERIFY(Find(texts, "12회중 3"));
        QVERIFY(Find(texts, "2024년 3월 5일"));
        QVERIFY(Find(texts, "240303-123-0456"));
        const DrawnItem* month = Find(texts, "3");
        QVERIFY(month);
        QCOMPARE(month->at.x() + qRound(TextSize("3", month->font).width()), 1387 - 20 + 20);
        const DrawnItem* name = Find(texts, "홍길동");
        QCOMPARE(name->font.family, QString("바탕체"));
        const int nameHeight = qRound(TextSize("홍길동", name->font).height());
        QCOMPARE(name->at.y(), -30 + 888 + (413 + 477) / 2 - nameHeight / 2);
    }

    void depositDigitsSitInTheirBoxes_data() {
        QTest::addColumn<qint64>("amount");
        QTest::addColumn<QVector<int>>("xs");
        // Digits fill from the right, the units at 1035: 50000 uses the last five boxes, ten
        // digits reach back to 562.
        QTest::newRow("1234567") << qint64(1234567) << QVector<int>{720, 772, 825, 878, 930, 982, 1035};
        QTest::newRow("50000") << qint64(50000) << QVector<int>{825, 878, 930, 982, 1035};
        QTest::newRow("ten digits") << qint64(1234567890) << QVector<int>{562, 615, 668, 720, 772, 825, 878, 930, 982, 1035};
    }
    void depositDigitsSitInTheirBoxes() {
        QFETCH(qint64, amount);
        QFETCH(QVector<int>, xs);
        RecordingCanvas c;
        const OwnAccount account{"바베상사", "123-45-678901"};
        DrawDepositSlip(c, 1, {false, 2, 10, QDate(2024, 11, 25), amount}, Customer(), account, {15, -20});
        QVector<int> got;
        // The amount's digits are the texts at y 1912 (600 - 20 + 1332), one text a digit; taking
        // off the offset of 15 gives the bare box positions.
        for (const DrawnItem& t : c.document().texts(0))
            if (t.at.y() == 600 - 20 + 1332)
                got << t.at.x() - 15;
        QCOMPARE(got, xs);
        const auto texts = c.document().texts(0);
        QCOMPARE(Find(texts, "123-45-678901")->at, QPoint(482 + 15, 517 - 20 + 1332));
        QCOMPARE(Find(texts, "11")->at, QPoint(1650 + 15, 1029 - 20 + 1332));
        QCOMPARE(Find(texts, "25")->at, QPoint(1765 + 15, 1029 - 20 + 1332));
        QCOMPARE(Find(texts, "02)123-4567")->at, QPoint(1334 + 15, 688 - 20 + 1332));
    }

    void depositOneDigitDateAndLumpSumLabel() {
        RecordingCanvas c;
        DrawDepositSlip(c, 0, {true, 0, 3, QDate(2024, 3, 5), 70000}, Customer(), {"바베상사", "1"}, {});
        const auto texts = c.document().texts(0);
        // Slot 0 without offsets gives bare positions. A one-digit month starts at 1685 instead of
        // 1650, a one-digit day at 1815 instead of 1765.
        QCOMPARE(Find(texts, "2024")->at, QPoint(1475, 1029));
        QCOMPARE(Find(texts, "3")->at, QPoint(1685, 1029));
        QCOMPARE(Find(texts, "5")->at, QPoint(1815, 1029));
        QCOMPARE(Find(texts, "일시불용")->at, QPoint(1500, 852));
    }

    void depositTelephoneFallsBack_data() {
        QTest::addColumn<QString>("mailTo");
        QTest::addColumn<QString>("phone");
        // The third character of mailTo picks the telephone. For 112, telephones 2 and 3 are
        // empty, so 1 is taken.
        QTest::newRow("3 falls back to 1") << "113" << "02)123-4567";
        QTest::newRow("2 falls back to 3, then 1") << "112" << "02)123-4567";
        QTest::newRow("no mark") << "11" << "";
        QTest::newRow("other mark") << "119" << "";
    }
    void depositTelephoneFallsBack() {
        QFETCH(QString, mailTo);
        QFETCH(QString, phone);
        SlipCustomer c = Customer();
        c.mailTo = mailTo;
        QCOMPARE(DepositTelephone(c), phone);
        // With telephone 3 filled both marks stop there; its area code is empty, yet the bracket
        // is still written.
        c.phone[2] = "555-0000";
        if (!phone.isEmpty())
            QCOMPARE(DepositTelephone(c), QString(")555-0000"));
    }
};

QTEST_MAIN(TestSlipLayout)
#include "documents/tests/test_slip_layout.moc"
