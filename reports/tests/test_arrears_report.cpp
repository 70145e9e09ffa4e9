// The arrears list on a small fixture, the long-term marking and the
// printout, on both engines.
#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "reports/arrears_printout.h"
#include "reports/arrears_report.h"
#include "testing/print_layout_checks.h"
#include "testing/test_database.h"

#include <QtTest>

// Builds one small set of customers and instalments in a test database, runs the arrears report
// over it and compares what comes back at each stage: the selected rows, their cells, the table
// made from them, the SMS records and the drawn page. The rows go in once, in initTestCase, and
// the later tests share them, so a test that writes must leave the default list as it was or take
// its rows out again. The printout tests need no database rows: they fill a grid by hand and
// inspect the items recorded on a canvas, using fixed page coordinates.
Q_DECLARE_METATYPE(ArrearsFilter)

class TestArrearsReport : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    // Fixed, and passed to each report run, so overdue days don't depend on the clock: a due date
    // of today.addDays(-1) is 2025-06-14 and counts as 1.
    const QDate today{2025, 6, 15};

    // Sale date, collected sum and monthly amount are the same for each customer; the defaults
    // give workplace 0002, no canvasser and no legal action. 휴대폰 is stored empty and 삐삐 filled,
    // which rowCells relies on for its mobile cell.
    void customer(const QString& no, const QString& name, const QString& seller, qint64 balance,
                  const QString& office = "0002", const QString& extra = "0", const QString& canvasser = "",
                  bool legal = false) {
        tdb.exec("insert into 고객 (고객번호, 고객명, 주민번호, 주소1, 수금액, 잔액, 월정액, 판매일, 판매자코드, "
                 "사업장코드, 추가담당, 섭외자코드, 휴대폰, 삐삐, 법처리) values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, "
                 ":p7, :p8, :p9, :p10, :p11, :p12, :p13, :p14)",
                 {no, name, "8001011234567", "서울 중구 1번지", qint64(1000), balance, qint64(50000),
                  DateParam(QDate(2024, 1, 5)), seller, office, extra, canvasser, "", "010-1111-2222", legal});
    }
    // The instalment is stored under workplace 0002 whatever the customer's own workplace is. For
    // 1010002, a customer of 0003, the two differ, so its row in the list shows that lines are
    // found by customer number. Without paidOn an invalid QDate goes to DateParam.
    void line(const QString& no, int round, const QDate& due, bool paid, const QDate& paidOn = {}) {
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부일자, 납부) values "
                 "(:p0, :p1, :p2, :p3, :p4, :p5, :p6)",
                 {"0002", no, round, DateParam(due), qint64(50000), DateParam(paidOn), paid});
    }

    // Reduces each listed row to "number:days" in the order the report returns it, so a comparison
    // checks selection, overdue count and sorting at once.
    QStringList numbers(const ArrearsFilter& f) {
        QStringList out;
        for (const ArrearsRow& r : RunArrearsReport(tdb.db(), f, today))
            out << r.customerNo + ":" + QString::number(r.overdueDays);
        return out;
    }

private slots:
    void initTestCase() {
        tdb.exec("insert into 담당 (담당코드, 담당명) values ('0011', '김영업'), ('0012', '이판매'), ('0013', '박수금')");
        tdb.exec("insert into 섭외 (섭외코드, 섭외자) values ('S1', '최섭외')");
        // 1010001: first open instalment one day ago
        customer("1010001", "가나다", "0011", 100000, "0002", "1", "S1");
        line("1010001", 1, today.addDays(-40), true, today.addDays(-35));
        line("1010001", 2, today.addDays(-1), false);
        // 0013 goes in before 0012, so a list in insertion order would fail rowCells, and the row
        // of workplace 0009 would add 김영업 if the workplace were ignored.
        tdb.exec("insert into 추가담당 (사업장코드, 고객번호, 담당코드) values ('0002', '1010001', '0013'), "
                 "('0002', '1010001', '0012'), ('0009', '1010001', '0011')");
        // 1010002: 300 days overdue, under legal action
        customer("1010002", "라마바", "0012", 300000, "0003", "0", "", true);
        line("1010002", 1, today.addDays(-300), false);
        // 1010003: balance 0, never listed
        customer("1010003", "사아자", "0011", 0);
        // Due on the same day as the open line of 1010001, so the zero balance alone keeps this
        // customer out.
        line("1010003", 1, today.addDays(-1), false);
        // 2020001: seller without a 담당 row, never listed
        customer("2020001", "차카타", "0099", 5000);
        // Balance and due date would both qualify; what rules the customer out is that 0099 has no
        // row in 담당.
        line("2020001", 1, today.addDays(-1), false);
        // 2020002: paid 5 days after its first due date, now settled ahead
        customer("2020002", "파하", "0011", 7000);
        line("2020002", 1, today.addDays(-60), true, today.addDays(-55));
        // The only open line lies 20 days ahead, so this customer is missing from the unpaid runs
        // and turns up only when paid lines count too.
        line("2020002", 2, today.addDays(20), false);
    }

    void filters_data() {
        QTest::addColumn<ArrearsFilter>("filter");
        QTest::addColumn<QStringList>("expected");
        // One object is changed step by step, so each case inherits what the earlier ones set; the
        // row keeps its own copy. The default range leaves out 1010002 with its 300 days.
        ArrearsFilter f;
        QTest::newRow("default: one day") << f << QStringList{"1010001:1"};
        f.fromDays = 300;
        f.toDays = 100;   // below the from: no upper end
        QTest::newRow("300 and more") << f << QStringList{"1010002:300"};
        f.fromDays = 1;
        f.toDays = 400;
        f.legalOnly = true;
        QTest::newRow("legal only") << f << QStringList{"1010002:300"};
        f.legalOnly = false;
        // Judged by the customer's workplace: the instalment of 1010002 is stored under 0002 as
        // well, but the customer belongs to 0003 and drops out.
        f.officeCode = "0002";
        QTest::newRow("workplace") << f << QStringList{"1010001:1"};
        ArrearsFilter a;
        // Paid lines now count, measured from due date to payment: 1010001 was due 40 days ago and
        // paid 35 days ago, which gives 5. Its second line, 1 day overdue, is also within 1 to 10,
        // yet the customer appears once, with the first line.
        a.unpaidOnly = false;
        a.fromDays = 1;
        a.toDays = 10;
        QTest::newRow("all lines: first payment 5 days late") << a << QStringList{"1010001:5", "2020002:5"};
        ArrearsFilter r;
        r.fromDays = 1;
        r.toDays = 1000;
        // A prefix without a sequence takes in every number under it. 1010003 shares the prefix
        // but stays out for its zero balance.
        r.fromPrefix = r.toPrefix = "101";
        QTest::newRow("number prefix") << r << QStringList{"1010001:1", "1010002:300"};
        r.fromSequence = r.toSequence = "0002";
        QTest::newRow("one number") << r << QStringList{"1010002:300"};
        r.fromPrefix = "101";
        r.fromSequence = "0002";
        r.toPrefix = "202";
        r.toSequence = "";
        // Runs from 101-0002 to the end of 202, an empty sequence leaving that end open. 1010001
        // lies before the start; 1010003, 2020001 and 2020002 lie inside but fail on balance,
        // seller and due date, so one customer remains.
        QTest::newRow("range") << r << QStringList{"1010002:300"};
    }
    void filters() {
        QFETCH(ArrearsFilter, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(numbers(filter), expected);
    }

    void rowCells() {
        ArrearsFilter f;
        const QVector<ArrearsRow> rows = RunArrearsReport(tdb.db(), f, today);
        QCOMPARE(rows.size(), 1);
        const QStringList c = rows[0].cells(1);
        QCOMPARE(c.size(), int(acColumnCount));
        QCOMPARE(c[acCustomerNo], QString("101-0001"));
        QCOMPARE(c[acResidentNo], QString("800101-1234567"));
        QCOMPARE(c[acBalance], QString("100,000"));
        // Round 1 is paid, so the row describes round 2, the first open line.
        QCOMPARE(c[acRound], QString("2"));
        QCOMPARE(c[acDueDate], DateText(today.addDays(-1)));
        QCOMPARE(c[acSellerName], QString("김영업"));
        // additional sellers of the same workplace only, in code order
        QCOMPARE(c[acExtraSellers], QString("이판매, 박수금"));
        QCOMPARE(c[acCanvasser], QString("최섭외"));
        QCOMPARE(c[acKind], QString("New"));
        QCOMPARE(c[acMobile], QString("010-1111-2222"));   // 삐삐 when 휴대폰 is empty
        // the list carries the values; the cells are what its grid shows
        const RowTable t = ArrearsTable(rows);
        QCOMPARE(t.value(0, "잔액").value<Won>(), Won(100000));
        QCOMPARE(t.value(0, "예정일").toDate(), today.addDays(-1));
        QCOMPARE(t.value(0, "납부회차").toLongLong(), 2);
        // Row 0 of the table carries running number 1, hence the comparison with cells(1).
        QCOMPARE(t.rowTexts(0), c);
    }

    // Stored dates become QDate cells exactly as DateCell reads them,
    // whatever the text holds.
    void dateCells_data() {
        QTest::addColumn<QString>("text");
        for (const char* t : {"2024-01-05", "1999-12-31", "2024-02-29", "2023-02-29", "2024-13-01", "2024-00-10",
                              "0000-01-01", "0999-01-01", "2024-1-5", "2024-01-05 ", " 2024-01-05", "2024/01/05",
                              "20240105", "２０２４-01-05", "abcd-ef-gh", "", "-"})
            QTest::newRow(t) << QString::fromUtf8(t);
    }
    void dateCells() {
        QFETCH(QString, text);
        ArrearsRow r;
        r.saleDate = r.dueDate = r.paidDate = text;
        const QList<QVariant> v = r.values(1);
        const QVariant expected = DateCell(text);
        for (const int c : {acSaleDate, acDueDate, acPaidDate}) {
            // The type is compared apart from the value, so a text that is no date, such as
            // 2023-02-29, must give the same kind of cell as DateCell and not merely one that
            // looks alike.
            QCOMPARE(v[c].metaType(), expected.metaType());
            QCOMPARE(v[c], expected);
        }
    }

    // The list is read with a small page cache on SQLite; the connection's
    // own size is back afterwards, also when the read fails.
    void pageCacheKept() {
        if (tdb.db().isPostgres())
            QSKIP("a setting of SQLite");
        auto cacheSize = [&] {
            Query q(tdb.db());
            q.sql("pragma custom.cache_size").open();
            return q.first() ? q.value(0).toLongLong() : 0;
        };
        const qint64 before = cacheSize();
        // SQLite reads a negative cache_size as KiB and its own default is -2000. The connection
        // must start with a larger cache, or a read that fell back to the default instead of
        // restoring the old size could go unnoticed.
        QVERIFY(before < -2000);
        QCOMPARE(RunArrearsReport(tdb.db(), ArrearsFilter{}, today).size(), 1);
        QCOMPARE(cacheSize(), before);
        bool thrown = false;
        try {
            // The row callback throws at the first listed row, so the read breaks off midway while
            // the small cache is in force.
            RunArrearsReport(tdb.db(), ArrearsFilter{}, today, [](const ArrearsRow&) { throw DbError("stop"); });
        } catch (const DbError&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(cacheSize(), before);
    }

    void longTermMarkingOneListed() {
        // One listed customer is marked too; an unknown number changes nothing.
        QCOMPARE(MarkLongTermNonpayers(tdb.db(), {"101-0001", "999-9999"}), 1);
        Query q(tdb.db());
        q.sql("select 고객번호, 행버전 from 고객 where 통화결과 = :r order by 고객번호").bind(":r", "5").open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(0), QString("1010001"));
        QCOMPARE(q.number(1), 1);
    }

    void smsRecords() {
        const QVector<ArrearsRow> rows = RunArrearsReport(tdb.db(), ArrearsFilter{}, today);
        const QVector<SmsRecord> recs = BuildSmsRecords(ArrearsTable(rows.mid(0, 1)));
        QCOMPARE(recs.size(), 1);
        QCOMPARE(recs[0].chosen, false);
        QCOMPARE(recs[0].name, QString("가나다"));
        QCOMPARE(recs[0].customerNo, QString("101-0001"));
        // Monthly amount and open instalment are both 50,000 in the fixture, so this tells the
        // amount from the balance of 100,000 but not those two from each other.
        QCOMPARE(recs[0].amount, QString("50,000"));
        QCOMPARE(recs[0].officeCode, QString("0002"));
    }

    void printout_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("bandTop");
        // Rows start at 510 and are 45 high, so the total band begins at 510 + 50 * 45 = 2760
        // under a full page. Row 51 moves to a second page, where the band follows one row at 555.
        // An empty grid still gets one page with room for one row, hence 555 again.
        QTest::newRow("50 rows") << 50 << 1 << 2760;
        QTest::newRow("51 rows") << 51 << 2 << 555;
        QTest::newRow("empty row") << 1 << 1 << 555;
        QTest::newRow("no rows") << 0 << 1 << 555;
    }
    void printout() {
        QFETCH(int, rows);
        QFETCH(int, pages);
        QFETCH(int, bandTop);
        RowTable grid(ArrearsColumns());
        for (int i = 1; i <= rows; ++i) {
            const int r = grid.appendRow();
            // With a single row the cells stay unset, which checks that an empty row prints and
            // adds up to 0.
            if (rows > 1) {
                grid.setValue(r, "No", i);
                grid.setValue(r, "성명", QString(i == 2 ? "가나다라마바사아" : "가나다라마바사"));
                grid.setValue(r, "수금액", WonCell(1000));
            }
        }
        RecordingCanvas canvas;
        DrawArrearsPrintout(canvas, ArrearsPrintHeader{}, grid);
        QCOMPARE(canvas.pageCount(), pages);
        const PrintPage& last = canvas.document().pages.last();
        bool band = false;
        // A height of at least 59 tells the band from a filled row, which would be 45 high.
        for (const DrawnItem& it : last)
            if (it.kind == DrawnItem::Kind::FilledBox && it.rect.top() == bandTop && it.rect.height() >= 59)
                band = true;
        QVERIFY(band);
        // the outline of the last page closes under its total band
        const int onLast = rows == 0 ? 1 : (rows % 50 == 0 ? 50 : rows % 50);
        bool frame = false;
        for (const DrawnItem& it : last)
            if (it.kind == DrawnItem::Kind::Box && it.rect.top() == 450 && it.rect.bottom() == onLast * 45 + 570)
                frame = true;
        QVERIFY(frame);
        const QVector<DrawnItem> texts = canvas.document().texts(pages - 1);
        QString totalText;
        // Keeps the last bold text besides the label, so the total must be drawn after any other
        // bold text on that page. With 51 rows it must read 51,000, the sum of both pages,
        // although the last page holds one row.
        for (const DrawnItem& t : texts)
            if (t.font.bold && t.text != "(합 계)")
                totalText = t.text;
        QCOMPARE(totalText, rows > 1 ? Won(qint64(rows) * 1000).text() : QString("0"));
        if (rows == 50) {
            // 16 bytes print in the smaller font, 14 in the body font
            bool small = false, body = false;
            for (const DrawnItem& t : canvas.document().texts(0)) {
                small |= t.text == "가나다라마바사아" && t.font.points == 8;
                body |= t.text == "가나다라마바사" && t.font.points == 9;
            }
            QVERIFY(small && body);
        }
    }

    // A page of the printout with wide values: every column is as wide as
    // its caption and its texts in the printing font, so no two texts of a
    // line touch, no rule runs through a text, and the texts of a row share
    // their middle.
    void printoutTextsDoNotOverlap() {
        RowTable grid(ArrearsColumns());
        for (int i = 1; i <= 12; ++i) {
            QList<QVariant> c(acColumnCount);
            c[acNo] = i;
            c[acCustomerNo] = QString("101-%1").arg(i, 4, 10, QChar('0'));
            c[acName] = QString(i == 3 ? "류미경" : (i == 4 ? "가나다라마바사아" : "남궁민수"));
            c[acCollected] = WonCell(2345000);
            c[acBalance] = WonCell(9999999);
            c[acMonthly] = WonCell(1070000);
            c[acSaleDate] = QDate(2026, 1, 5);
            c[acDueDate] = QDate(2026, 12, 10);
            c[acPaidDate] = QDate(2026, 11, 30);
            c[acRound] = 1;
            c[acOverdue] = 1070;
            c[acSellerName] = QString("김판매원");
            grid.appendRow(c);
        }
        RecordingCanvas canvas;
        DrawArrearsPrintout(canvas, ArrearsPrintHeader{}, grid);
        const PrintPage& page = canvas.document().pages.first();
        const QStringList crowded = printchecks::CrowdedTexts(page, 10);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join('\n')));
        const QStringList crossed = printchecks::TextsCrossingRules(page);
        QVERIFY2(crossed.isEmpty(), qPrintable(crossed.join('\n')));
        QHash<QString, int> middle;
        for (const DrawnItem& t : canvas.document().texts(0)) {
            if (t.at.y() < 450)
                continue;   // the heading lines above the table
            const QRectF box = printchecks::TextBox(t);
            // Maps a text's middle to its row: 532 gives 0, 577 gives 1, and the total band under
            // twelve rows falls into 12. Captions above 510 need their own key of -1, because
            // integer division rounds towards zero and would turn (480 - 510) / 45 into row 0. The
            // first text met in a row sets the middle for the others.
            const int row = int(box.center().y()) < 510 ? -1 : (int(box.center().y()) - 510) / 45;
            if (!middle.contains(QString::number(row)))
                middle[QString::number(row)] = int(box.center().y());
            QVERIFY2(qAbs(middle[QString::number(row)] - box.center().y()) <= 2, qPrintable(printchecks::Describe(t)));
        }
        bool header = false;
        for (const DrawnItem& t : canvas.document().texts(0))
            header |= t.text == "납부일";
        QVERIFY(header);
    }

    // A line without a paid mark (Null) is unpaid: listed with its due date.
    void lineWithoutPaidMarkIsUnpaid() {
        customer("3030001", "널납부", "0011", 40000);
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액) values ('0002', '3030001', 1, :p0, 50000)",
                 {DateParam(today.addDays(-10))});
        ArrearsFilter f;
        f.fromPrefix = f.toPrefix = "303";
        // Set wide so that the 10 days fall inside the range whatever the default upper end is.
        f.toDays = 400;
        QCOMPARE(numbers(f), QStringList{"3030001:10"});
        // Takes both rows out again, so the shared fixture is back to what initTestCase made.
        tdb.exec("delete from 고객할부 where 고객번호 = '3030001'");
        tdb.exec("delete from 고객 where 고객번호 = '3030001'");
    }
};

QTEST_MAIN(TestArrearsReport)
#include "reports/tests/test_arrears_report.moc"
