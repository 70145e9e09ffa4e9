// The daily business summary on both engines: channel mapping of both runs,
// rates, balance, the removal of empty groups and the totals; the month-end
// balance beside the sum over every line on data around the end date.
#include "core/db.h"
#include "reports/daily_summary.h"
#include "testing/test_database.h"

#include <QtTest>

class TestDailySummary : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    const QDate from{2025, 6, 1}, to{2025, 6, 30};

    void customer(const QString& no, const QDate& registered, const QString& channel, qint64 total, qint64 down) {
        tdb.exec("insert into 고객 (고객번호, 사업장코드, 접수일, 수금자코드, 총금액, 계약금, 월정액2, 할인액, 잔액) "
                 "values (:p0, '0002', :p1, :p2, :p3, :p4, 0, 0, 1)",
                 {no, DateParam(registered), channel, total, down});
    }
    void line(const QString& no, const QDate& due, qint64 amount, const QDate& posted = {}, qint64 paid = 0,
              const QString& collector = {}, qint64 fee = 0) {
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 정리일자, 납부금액, 할인, 추가, "
                 "수금자코드, 납부, 수수료) values ('0002', :p0, 1, :p1, :p2, :p3, :p4, 0, 0, :p5, :p6, :p7)",
                 {no, DateParam(due), amount, DateParam(posted), paid, collector, paid > 0, fee});
        keepTotals(no);
    }
    // The customer's totals as the ledger keeps them with every line it writes.
    void keepTotals(const QString& no) {
        tdb.exec("update 고객 set 수금액 = (select coalesce(sum(coalesce(납부금액, 0) + coalesce(수수료, 0)), 0) "
                 "from 고객할부 h where h.고객번호 = 고객.고객번호), 할인액 = (select coalesce(sum(coalesce(할인, 0)), 0) "
                 "from 고객할부 h where h.고객번호 = 고객.고객번호), 추가 = (select coalesce(sum(coalesce(추가, 0)), 0) "
                 "from 고객할부 h where h.고객번호 = 고객.고객번호), 수수료 = (select coalesce(sum(coalesce(수수료, 0)), 0) "
                 "from 고객할부 h where h.고객번호 = 고객.고객번호) where 고객번호 = :p0",
                 {no});
    }
    struct Line {
        QDate settled;
        qint64 paid, discount, extra, fee;
    };
    void balanceCustomer(const QString& no, qint64 total, qint64 down, qint64 initialDiscount, qint64 partialReturn,
                         const QDate& partialReturnDate, qint64 returned, const QDate& returnDate,
                         const QVector<Line>& lines, const QString& office = "0002") {
        tdb.exec("insert into 고객 (고객번호, 사업장코드, 접수일, 수금자코드, 총금액, 계약금, 월정액2, 반반입액, 반반입일, "
                 "반입액, 반입일, 할인액, 잔액) values (:p0, :p9, :p1, '0001', :p2, :p3, :p4, :p5, :p6, :p7, :p8, 0, 1)",
                 {no, DateParam(QDate(2025, 1, 2)), total, down, initialDiscount, partialReturn,
                  DateParam(partialReturnDate), returned, DateParam(returnDate), office});
        int round = 0;
        for (const Line& l : lines)
            tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 정리일자, 납부금액, 할인, 추가, "
                     "수금자코드, 납부, 수수료) values (:p9, :p0, :p1, :p2, 50000, :p3, :p4, :p5, :p6, '0001', :p7, :p8)",
                     {no, ++round, DateParam(QDate(2025, 1, 25).addMonths(round)), DateParam(l.settled), l.paid,
                      l.discount, l.extra, l.settled.isValid(), l.fee, office});
        keepTotals(no);
    }

private slots:
    void initTestCase() {
        customer("1010001", QDate(2025, 6, 2), "0011", 1000000, 100000);
        line("1010001", QDate(2025, 6, 10), 10000, QDate(2025, 6, 11), 15000, "0011");
        customer("1010002", QDate(2025, 5, 1), "0012", 500000, 0);
        line("1010002", QDate(2025, 6, 12), 20000, QDate(2025, 6, 13), 6000, "0012");
        customer("1010003", QDate(2025, 5, 1), "0000", 500000, 0);
        line("1010003", QDate(2025, 6, 15), 100000);
        customer("2020001", QDate(2025, 7, 5), "0000", 300000, 0);   // after the period: an empty group
        customer("3030001", QDate(2025, 1, 1), "0002", 100000, 0);
        line("3030001", QDate(2025, 6, 5), 40000, QDate(2025, 6, 6), 40000, "0002");
        line("3030001", QDate(2025, 6, 20), 10000, QDate(2025, 6, 21), 5000, "0001", 300);
    }

    void ordinary() {
        const DailySummary s = RunDailySummary(tdb.db(), from, to, SummaryVariant::Ordinary, QString());
        QCOMPARE(s.titles[1][6], QString("지로"));
        QCOMPARE(s.rows.rowCount(), 9);   // 101, 303 (202 is gone), totals
        const QStringList f = s.rows.rowTexts(0);
        QCOMPARE(f[0], QString("101"));
        QCOMPARE(f[1], QString("1,000,000"));
        QCOMPARE(f[2], QString("1"));
        QCOMPARE(f[4], QString("100,000"));   // CMS expected
        QCOMPARE(f[12], QString("30,000"));   // 기타: two codes summed
        QCOMPARE(f[13], QString("2"));
        QCOMPARE(s.rows.text(1, 12), QString("21,000"));
        QCOMPARE(s.rows.text(2, 12), QString("70"));
        QCOMPARE(s.rows.text(2, 13), QString("100"));
        QCOMPARE(s.rows.text(2, 4), QString());    // nothing collected over CMS: no rate
        QCOMPARE(s.rows.text(2, 14), QString("16.15"));
        QCOMPARE(s.rows.text(2, 15), QString("66.667"));
        // 303: 은행 = 0002 and 0004; 0001 is 지로 with its fee
        QCOMPARE(s.rows.text(3, 0), QString("303"));
        QCOMPARE(s.rows.text(3, 8), QString("50,000"));
        QCOMPARE(s.rows.value(3, 8).value<Won>(), Won(50000));   // amounts carried as Won
        QCOMPARE(s.rows.text(4, 8), QString("40,000"));
        QCOMPARE(s.rows.text(5, 8), QString("80"));
        QCOMPARE(s.rows.text(4, 6), QString("5,300"));
        QCOMPARE(s.rows.text(5, 1), QString("54,700"));   // open balance at the end date
        QCOMPARE(s.rows.text(5, 2), QString("1"));
        // totals
        QCOMPARE(s.rows.text(6, 0), QString());
        QCOMPARE(s.rows.text(6, 14), QString("180,000"));
        QCOMPARE(s.rows.text(7, 14), QString("66,300"));
        QCOMPARE(s.rows.text(8, 14), QString("36.83"));
        QCOMPARE(s.rows.text(6, 16), QString());
        QCOMPARE(s.rows.text(7, 2), QString());
    }

    void other() {
        const DailySummary s = RunDailySummary(tdb.db(), from, to, SummaryVariant::Other, "0009");
        QCOMPARE(s.titles[1][6], QString("우체국"));
        QCOMPARE(s.rows.rowCount(), 9);   // no workplace filter in this run
        QCOMPARE(s.rows.text(3, 6), QString("50,000"));   // 0002 is 우체국
        QCOMPARE(s.rows.text(4, 6), QString("40,000"));
        QCOMPARE(s.rows.text(4, 12), QString("5,000"));   // 0001 counts as 기타, without its fee
        QCOMPARE(s.rows.text(5, 6), QString("80"));
    }

    void presets_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QDate>("currentTo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today(2025, 4, 10);
        QTest::newRow("1개월 from the 31st") << "1개월" << QDate(2025, 3, 31) << QDate(2025, 2, 28) << today;
        QTest::newRow("당월") << "당월" << today << QDate(2025, 4, 1) << today;
        QTest::newRow("전전월") << "전전월" << today << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("1주일") << "1주일" << QDate(2025, 4, 3) << QDate(2025, 3, 27) << today;
    }
    void presets() {
        QFETCH(QString, name);
        QFETCH(QDate, currentTo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QDate f, t;
        QVERIFY(SummaryPreset(name, currentTo, QDate(2025, 4, 10), &f, &t));
        QCOMPARE(f, from);
        QCOMPARE(t, to);
    }

    // The groups' sales, fully paid, returns, double returns and discounts
    // are read in one pass over the customers: each figure is what its own
    // statement over the customers gives, and nothing where no customer of
    // the group counts for it.
    void customerFiguresAsTheirOwnStatements() {
        tdb.clearAll();
        struct C {
            const char* no;
            QDate registered;
            qint64 total, down, balance, discount, initialDiscount, partialReturn;
            QDate paidOff, returned, partialReturned;
        };
        const QDate in(2025, 6, 10), before(2025, 5, 20), after(2025, 7, 2), none;
        const C customers[] = {
            {"5010001", in, 1000000, 100000, 0, 5000, 0, 0, in, none, none},           // sold and paid off
            {"5010002", before, 800000, 0, 0, 0, 3000, 0, none, in, none},             // returned
            {"5010003", in, 600000, 50000, 100, 0, 0, 70000, none, none, in},          // double return
            {"5020001", before, 500000, 0, 0, 0, 0, 0, in, in, none},                  // returned, not paid off
            {"5020002", in, 400000, 0, 500, 2000, 1000, 0, none, none, after},         // discounts only
            {"5030001", before, 300000, 0, 0, 0, 0, 40000, before, before, before},    // all before the period
            {"5040001", after, 200000, 0, 0, 0, 0, 0, after, after, after},            // all after it
        };
        for (const C& c : customers)
            tdb.exec("insert into 고객 (고객번호, 사업장코드, 접수일, 수금자코드, 총금액, 계약금, 잔액, 할인액, 월정액2, "
                     "반반입액, 완납일, 반입일, 반반입일) values (:p0, '0002', :p1, '0001', :p2, :p3, :p4, :p5, :p6, "
                     ":p7, :p8, :p9, :p10)",
                     {c.no, DateParam(c.registered), c.total, c.down, c.balance, c.discount, c.initialDiscount,
                      c.partialReturn, DateParam(c.paidOff), DateParam(c.returned), DateParam(c.partialReturned)});
        struct Figure {
            int row, col;
            QString select, where;
        };
        const Figure figures[] = {
            {0, 1, "sum(b.총금액)", "b.접수일 between :f and :t"},
            {0, 2, "count(*)", "b.접수일 between :f and :t"},
            {0, 3, "sum(b.계약금)", "b.접수일 between :f and :t"},
            {1, 16, "count(*)", "b.반입일 is null and b.잔액 = 0 and b.완납일 between :f and :t"},
            {1, 17, "sum(b.총금액)", "b.잔액 = 0 and b.반입일 between :f and :t"},
            {1, 18, "count(*)", "b.잔액 = 0 and b.반입일 between :f and :t"},
            {1, 19, "sum(b.반반입액)", "b.반반입일 between :f and :t"},
            {1, 20, "count(*)", "b.반반입일 between :f and :t"},
            {1, 21, "sum(coalesce(b.할인액, 0) + coalesce(b.월정액2, 0))",
             "(b.할인액 <> 0 or b.월정액2 <> 0) and b.접수일 between :f and :t"},
            {1, 22, "count(*)", "(b.할인액 <> 0 or b.월정액2 <> 0) and b.접수일 between :f and :t"},
        };
        const DailySummary s = RunDailySummary(tdb.db(), from, to, SummaryVariant::Ordinary, QString());
        QStringList groups;
        for (int r = 0; r + 3 < s.rows.rowCount(); r += 3)
            groups << s.rows.text(r, 0);
        QCOMPARE(groups, (QStringList{"501", "502", "503", "504"}));
        int seen = 0;
        for (const Figure& f : figures) {
            Query q(tdb.db());
            q.sql("select substr(b.고객번호, 1, 3), " + f.select + " from 고객 b where " + f.where +
                  " group by substr(b.고객번호, 1, 3)")
                .bind("f", DateParam(from))
                .bind("t", DateParam(to))
                .open();
            QHash<QString, qint64> expected;
            for (q.first(); !q.eof(); q.next())
                expected.insert(q.text(0), q.number(1));
            for (int g = 0; g < groups.size(); ++g) {
                const QVariant got = s.rows.value(3 * g + f.row, f.col);
                const QString what = groups[g] + " " + f.select + " where " + f.where;
                if (expected.contains(groups[g])) {
                    QVERIFY2(CellNumber(got) == expected.value(groups[g]), qPrintable(what));
                    ++seen;
                } else if ((f.row == 0 && f.col <= 2) || (f.row == 1 && (f.col == 17 || f.col == 19))) {
                    // a count over no row, and the amounts real sales are reckoned from, read 0
                    QVERIFY2(got.isValid() && CellNumber(got) == 0, qPrintable(what));
                } else {
                    QVERIFY2(!got.isValid() || got.toString().isEmpty(), qPrintable(what));
                }
            }
        }
        QCOMPARE(seen, 17);
    }

    // The month-end balance is derived from the customers' totals less what
    // was settled after the month: the same figures as the sum over every
    // line settled by then, for both runs.
    void balanceAsTheLinesSumIt() {
        tdb.clearAll();
        const QDate before(2025, 6, 10), end(2025, 6, 30), after(2025, 7, 3);
        const QDate none;
        // 401: settled before, on and after the end date; a discount, an
        // extra and fees with their payments.
        balanceCustomer("4010001", 1200000, 100000, 20000, 0, none, 0, none,
                        {{before, 50000, 0, 0, 300}, {end, 49700, 300, 0, 300}, {after, 50000, 0, 1000, 300},
                         {none, 0, 0, 0, 0}});
        // a fee without a payment (not counted), a discount on a line not
        // settled (not counted), a line of nothing settled before the end
        balanceCustomer("4010002", 600000, 0, 0, 0, none, 0, none,
                        {{before, 0, 0, 0, 500}, {none, 0, 2000, 0, 0}, {before, 0, 0, 0, 0}, {after, 30000, 0, 0, 0}});
        // 402: a partial return before and one after the end date; a return
        // before it.
        balanceCustomer("4020001", 900000, 50000, 0, 100000, before, 0, none, {{before, 40000, 0, 0, 0}});
        balanceCustomer("4020002", 900000, 50000, 0, 100000, after, 0, none, {{before, 40000, 0, 0, 300}});
        balanceCustomer("4020003", 700000, 0, 0, 0, none, 700000, before, {{before, 40000, 0, 0, 0}});
        // 403: nothing settled by the end date (the group's balance is
        // empty): settled after it only, and no lines at all.
        balanceCustomer("4030001", 500000, 0, 0, 0, none, 0, none, {{after, 50000, 0, 0, 300}, {none, 0, 0, 0, 0}});
        balanceCustomer("4030002", 500000, 0, 0, 0, none, 0, none, {});
        // 404: one customer with and one without a line settled by then
        balanceCustomer("4040001", 300000, 0, 0, 0, none, 0, none, {{end, 10000, 0, 0, 0}});
        balanceCustomer("4040002", 300000, 0, 0, 0, none, 0, none, {{after, 10000, 0, 0, 0}});
        // Another workplace in the same groups: settled after the month
        // only (nothing by then), settled before and after it with a
        // partial return before it and a return after it, and lines whose
        // amounts cancel out to nothing settled by then; and a group of
        // its own.
        balanceCustomer("4010003", 400000, 0, 0, 0, none, 0, none, {{after, 20000, 0, 0, 0}, {after, 0, 500, 0, 0}},
                        "0003");
        balanceCustomer("4020004", 400000, 20000, 5000, 30000, before, 400000, after,
                        {{before, 20000, 0, 0, 300}, {after, 20000, 0, 0, 300}, {none, 0, 700, 0, 0}}, "0003");
        balanceCustomer("4040003", 400000, 0, 0, 0, none, 0, none, {{before, 20000, 0, 0, 0}, {end, -20000, 0, 0, 0}},
                        "0003");
        balanceCustomer("4050001", 250000, 0, 0, 0, none, 0, none, {{before, 10000, 0, 0, 0}, {after, 10000, 0, 0, 0}},
                        "0003");

        struct Run {
            SummaryVariant variant;
            QString office;
            int groups;
        };
        const Run runs[] = {{SummaryVariant::Ordinary, "", 5},
                            {SummaryVariant::Other, "", 5},
                            {SummaryVariant::Ordinary, "0002", 4},
                            {SummaryVariant::Ordinary, "0003", 4}};
        for (const Run& run : runs) {
            const SummaryVariant v = run.variant;
            const bool other = v == SummaryVariant::Other;
            // The balance as the lines sum it.
            const QString cb = "coalesce(b.계약금, 0) - coalesce(b.월정액2, 0) - s.paid - s.disc - s.extra - s.fee";
            Query q(tdb.db());
            q.sql("select substr(b.고객번호, 1, 3), sum(case when b.반반입일 > :t then b.총금액 - " + cb +
                  " when b.반입일 <= :t then 0 else b.총금액 - " +
                  (other ? QString() : QString("coalesce(b.반반입액, 0) - ")) + cb +
                  " end), count(*) from 고객 b left join (select 고객번호, sum(coalesce(납부금액, 0)) as paid, "
                  "sum(coalesce(할인, 0)) as disc, sum(coalesce(추가, 0)) as extra, sum(coalesce(수수료, 0)) as fee "
                  "from 고객할부 where 정리일자 <= :t and (납부금액 <> 0 or 수수료 = 0) group by 고객번호) s "
                  "on s.고객번호 = b.고객번호 where b.접수일 <= :t" +
                  (run.office.isEmpty() ? QString() : QString(" and b.사업장코드 = :o")) +
                  " group by substr(b.고객번호, 1, 3) order by substr(b.고객번호, 1, 3)")
                .bind("t", DateParam(end));
            if (!run.office.isEmpty())
                q.bind("o", run.office);
            q.open();
            QStringList expected;
            for (q.first(); !q.eof(); q.next())   // a numeric sum may read "4e+05"
                expected << q.text(0) + " " + (q.value(1).isNull() ? QString() : QString::number(q.number(1))) + " " +
                                q.text(2);
            QCOMPARE(expected.size(), run.groups);
            // nobody counted: no balance at all
            QVERIFY(run.office == "0003" ? expected[0].startsWith("401  ") : expected[2].startsWith("403  "));

            const DailySummary s = RunDailySummary(tdb.db(), QDate(2025, 6, 1), end, v, run.office);
            QStringList got;
            for (int r = 0; r + 3 < s.rows.rowCount(); r += 3)
                got << s.rows.text(r, 0) + " " + s.rows.text(r + 2, 1).remove(',') + " " + s.rows.text(r + 2, 2);
            QCOMPARE(got, expected);
        }
    }

    // The summary leaves the connection as it found it: no transaction
    // left open, the caller's own one still open, and on PostgreSQL the
    // session's settings unchanged.
    void connectionLeftAsFound() {
        auto jit = [&] {
            if (!tdb.db().isPostgres())
                return QString();
            Query q(tdb.db());
            q.sql("select current_setting('jit')").open();
            q.first();
            return q.text(0);
        };
        const QString before = jit();
        for (const bool callerTransaction : {false, true}) {
            if (callerTransaction)
                tdb.db().begin();
            RunDailySummary(tdb.db(), from, to, SummaryVariant::Ordinary, QString());
            QCOMPARE(tdb.db().transactionDepth(), callerTransaction ? 1 : 0);
            QCOMPARE(jit(), before);
            if (callerTransaction)
                tdb.db().commit();
        }
    }
};

QTEST_MAIN(TestDailySummary)
#include "reports/tests/test_daily_summary.moc"
