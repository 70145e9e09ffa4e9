// The printouts of sales by seller and of the advances, on the recording
// canvas.
#include "reports/advances.h"
#include "print/print_output.h"
#include "reports/sales_by_seller.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The page's table with `rows` records, the last one the totals.
ReportTable sellerTable(int rows) {
    // An empty result supplies the columns. Rows it may bring along are cleared, so that the table
    // has exactly the number asked for.
    ReportTable t = SellerSalesTable({});
    t.rows.clear();
    for (int r = 1; r <= rows; ++r) {
        const int row = t.appendRow();
        // Cells are addressed by column title, so these titles must match those of
        // SellerSalesTable.
        t.setValue(row, "No", r);
        t.setValue(row, "고객번호", QString("101-0001"));
        t.setValue(row, "고객성명", QString("가고객"));
        t.setValue(row, "총금액", QVariant::fromValue(Won(1000)));
    }
    // The last row becomes the totals row, without a number. It is included in `rows`, which must
    // therefore be at least 1: 26 means 25 records and the totals.
    t.setValue(rows - 1, "No", QVariant());
    t.setValue(rows - 1, "고객성명", QString("합 계"));
    return t;
}

// Compares the whole text of a drawn item, so a label printed together with its value is found
// only by the full string.
bool hasText(const PrintDocument& doc, int page, const QString& text) {
    for (const DrawnItem& i : doc.texts(page))
        if (i.text == text)
            return true;
    return false;
}

// Position, size and colour must all match exactly, so the tests fix the layout to the unit.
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
        // Records start at 520 and are 90 high, 25 to a page. A full page ends at 520 + 90 x 25 =
        // 2770, and a page with one record at 610. 51 records fill two pages and leave one for the
        // third.
        QTest::newRow("25 records: one page") << 25 << 1 << 520 + 90 * 25;
        QTest::newRow("26 records: a second page with one record") << 26 << 2 << 610;
        QTest::newRow("51 records") << 51 << 3 << 610;
    }
    void sellerPages() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(int, lastBottom);
        const PrintDocument doc = SellerSalesPrintout(sellerTable(rows), "모두", "");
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
        ReportTable t = AdvancesTable({});
        t.rows.clear();
        for (int r = 1; r <= rows; ++r)
            t.appendRow({QString::number(r), QString("김판매"), QDate(2024, 7, 1), QVariant::fromValue(Won(1000)),
                         QString("식대")});
        // The total is passed in separately and is not added up from the rows: 51 rows of 1,000
        // make 51,000, yet 50,000 is printed.
        const PrintDocument doc = AdvancesPrintout(t, {"모두", "2024-07-01 ~ 2024-07-31", ""}, 50000);
        QCOMPARE(doc.pages.size(), pages);
        // Rows on the last page, at 45 each. 50 rows put the top of the band at 510 + 2250 = 2760.
        // With 51, one row is left and the band runs from 555 to 615.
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
        QVERIFY2(pdf.print(SellerSalesPrintout(sellerTable(26), "김판매 [0005]", "정수기 : 1000000 [P1]")),
                 qPrintable(pdf.error()));
        // The file is read while the PdfOutput still exists, so print() must have finished writing
        // it by the time it returns.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        // The line end is part of the search because "/Type /Pages", the page tree, begins with
        // the same characters. Either line end may follow, so both counts are added. 26 rows make
        // two pages.
        QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r"), 2);
    }
};

QTEST_MAIN(TestReportPrintouts)
#include "reports/tests/test_report_printouts.moc"
