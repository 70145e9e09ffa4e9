// The printouts of sales by seller and of the advances, on the recording
// canvas.
#include "reports/advances.h"
#include "print/print_output.h"
#include "reports/sales_by_seller.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

TextGrid sellerGrid(int rows) {
    TextGrid g(25, rows + 1);
    for (int r = 1; r <= rows; ++r) {
        g.setCell(r, 0, QString::number(r));
        g.setCell(r, 3, "101-0001");
        g.setCell(r, 4, "가고객");
        g.setCell(r, 8, "1,000");
    }
    g.setCell(rows, 0, "");
    g.setCell(rows, 4, "합 계");
    return g;
}

bool hasText(const PrintDocument& doc, int page, const QString& text) {
    for (const DrawnItem& i : doc.texts(page))
        if (i.text == text)
            return true;
    return false;
}

bool hasFill(const PrintDocument& doc, int page, const QRect& r, const QColor& colour) {
    for (const DrawnItem& i : doc.pages[page])
        if (i.kind == DrawnItem::Kind::FilledBox && i.rect == r && i.colour == colour)
            return true;
    return false;
}

}  // namespace

class TestReportPrintouts : public QObject {
    Q_OBJECT

private slots:
    void sellerPages_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("lastBottom");
        QTest::newRow("25 records: one page") << 25 << 1 << 520 + 90 * 25;
        QTest::newRow("26 records: a second page with one record") << 26 << 2 << 610;
        QTest::newRow("51 records") << 51 << 3 << 610;
    }
    void sellerPages() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(int, lastBottom);
        const PrintDocument doc = SellerSalesPrintout(sellerGrid(rows), "모두", "");
        QCOMPARE(doc.pages.size(), pages);
        QVERIFY(hasText(doc, 0, "개인 판매 내역"));
        QVERIFY(!hasText(doc, 0, "제 품 명: "));
        // the frame of the last page ends under its last record
        bool found = false;
        for (const DrawnItem& i : doc.pages.last())
            if (i.kind == DrawnItem::Kind::Line && i.line == QLine(100, lastBottom, 2000, lastBottom))
                found = true;
        QVERIFY(found);
        // the total row is a yellow band
        const int k = (rows - 1) % 25;
        QVERIFY(hasFill(doc, pages - 1, QRect(QPoint(100, 520 + 90 * k), QPoint(2000, 610 + 90 * k)), Qt::yellow));
        QVERIFY(hasText(doc, pages - 1, "합 계"));
    }

    void advancesPages_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::newRow("50 grid rows: one page, total band at 2760") << 50 << 1;
        QTest::newRow("51 grid rows: two pages") << 51 << 2;
    }
    void advancesPages() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        TextGrid g(5, rows + 1);
        for (int r = 1; r <= rows; ++r)
            g.setRow(r, {QString::number(r), "김판매", "2024-07-01", "1,000", "식대"});
        const PrintDocument doc = AdvancesPrintout(g, {"모두", "2024-07-01 ~ 2024-07-31", ""}, 50000);
        QCOMPARE(doc.pages.size(), pages);
        const int m = rows - 50 * (pages - 1);
        QVERIFY(hasFill(doc, pages - 1, QRect(QPoint(100, 510 + 45 * m), QPoint(2000, 570 + 45 * m)),
                        QColor(174, 215, 238)));
        QVERIFY(hasText(doc, pages - 1, "50,000"));
        QVERIFY(hasText(doc, 0, "지급일자: 2024-07-01 ~ 2024-07-31"));
    }

    void printsToPdf() {
        QTemporaryDir dir;
        const QString file = dir.filePath("seller.pdf");
        PdfOutput pdf(file);
        QVERIFY2(pdf.print(SellerSalesPrintout(sellerGrid(26), "김판매 [0005]", "정수기 : 1000000 [P1]")),
                 qPrintable(pdf.error()));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);
    }
};

QTEST_MAIN(TestReportPrintouts)
#include "reports/tests/test_report_printouts.moc"
