// The approval history: totals with cancellations by their absolute value,
// the list with identical approvals all kept and its filters, the receipt
// bytes of a card and a cash receipt against golden files (the printer
// target a file), the "#hh" escapes of the fixed control strings only, and
// a printer that takes nothing given up after its time-out.
#include "core/app_paths.h"
#include "core/db.h"
#include "payments/approvals.h"
#include "payments/van_library.h"
#include "testing/test_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using namespace payments;

// Checks the approval history and the receipt printing against one fixed set of rows.
// initTestCase() fills the tables once, and totals(), list() and receiptsMatchGolden() read the
// same rows, so a row added or changed there shifts their expected sums, lists and row numbers.
// The receipt tests take a row or hand-made data through BuildReceipt() to a printer that is a
// file or a pseudo-terminal, and compare the bytes that come out.
class TestApprovals : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    QTemporaryDir dir;

    // Stores one approval directly in 카드, without the payment code. Cancellations are passed with
    // a negative amount. `at` is the date and time as 14 digits plus one more digit, so
    // 202501150930001 is listed as 2025-01-15 09:30:00.
    void card(const QString& pay, const QString& kind, qint64 amount, const QString& at, const QString& office = "0001",
              const QString& company = "국민카드(KB)", const QString& trade = "") {
        // Integer division drops the fraction toward zero, and the supply takes the rest, so the
        // two parts add up to the amount: 10000 gives 909 and 9091, -5000 gives -454 and -4546.
        const qint64 vat = amount / 11;
        tdb.exec("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 거래구분, 카드번호, 카드사, 매입사, 금액, "
                 "공급가, 세액, 할부, 승인일시, 승인번호, 상담코드) values (:p0, '1230001', :p1, :p2, :p3, '9410-****-1234', "
                 ":p4, 'KB', :p5, :p6, :p7, '3', :p8, '12345678', 'C01')",
                 {office, pay, kind, trade, company, amount, amount - vat, vat, at});
    }
    // Returns the expected bytes from the golden folder. With VAVE_UPDATE_GOLDEN set, the actual
    // bytes are written there first, so the comparison that follows then matches by construction.
    QByteArray golden(const QString& name, const QByteArray& actual) {
        const QString path = QStringLiteral(GOLDEN_DIR) + "/" + name;
        if (qEnvironmentVariableIsSet("VAVE_UPDATE_GOLDEN")) {
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            f.write(actual);
        }
        // The writing QFile has gone out of scope by now, which flushed and closed it, so this
        // read sees the new content. A missing golden file reads as empty and fails the
        // comparison.
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }

private slots:
    void initTestCase() {
        tdb.exec("insert into 상담 (상담코드, 상담자, 퇴사) values ('C01', '김상담', false)");
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 판매일) values ('0001', '1230001', '홍길동', :p0)",
                 {QDate(2024, 12, 1)});
        tdb.exec("insert into 자사 (업체명, 대표자, 주소, DDD, 전화, 사업자번호, 사업장코드) values "
                 "('바베상사', '이대표', '서울시 중구', '02', '123-4567', '123-45-67890', '0001')");
        card("CARD", "SI", 10000, "202501150930001");
        card("CARD", "SI", 10000, "202501150930001");   // the same approval twice
        card("CARD", "CS", -5000, "202501161000001", "0002");
        card("CASH", "SI", 11000, "202501311200001", "0001", "", "GI");
        card("CASH", "CS", -11000, "202501311300001", "0002", "", "JC");
        // Midnight of 1 February is the first moment outside the period, while the rows at 12:00
        // and 13:00 on 31 January must still count. Together they pin the end date as a whole day.
        card("CARD", "SI", 7000, "202502010000001");    // after the period
    }

    void totals() {
        // Both dates belong to the period. The two identical approvals add up to 20000, and the
        // cancellation stored as -5000 is reported as 5000.
        const ApprovalTotals t = LoadApprovalTotals(tdb.db(), QDate(2025, 1, 15), QDate(2025, 1, 31));
        QCOMPARE(t.cardApprovals, 2);
        QCOMPARE(t.cardCancels, 1);
        QCOMPARE(t.cardApprovedAmount, 20000);
        QCOMPARE(t.cardCancelledAmount, 5000);
        QCOMPARE(t.cashApprovals, 1);
        QCOMPARE(t.cashCancels, 1);
        QCOMPARE(t.cashApprovedAmount, 11000);
        QCOMPARE(t.cashCancelledAmount, 11000);
        // A period without rows must give zeros, although an SQL sum over no rows is null.
        const ApprovalTotals none = LoadApprovalTotals(tdb.db(), QDate(2024, 1, 1), QDate(2024, 1, 2));
        QCOMPARE(none.cardApprovedAmount + none.cardApprovals + none.cashCancelledAmount, 0);
    }

    void list_data() {
        QTest::addColumn<QString>("workplace");
        QTest::addColumn<QString>("consultant");
        QTest::addColumn<int>("detail");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QStringList>("expected");
        // One text a row: kind, approval or cancellation, date, time, approved amount, cancelled
        // amount. Each row fills one of the two amounts and leaves the other 0.
        const QString a = "신용카드|승인|2025-01-15|09:30:00|10000|0", c = "신용카드|취소|2025-01-16|10:00:00|0|5000",
                      d = "현금영수증|승인|2025-01-31|12:00:00|11000|0", e = "현금영수증|취소|2025-01-31|13:00:00|0|11000";
        QTest::newRow("all, identical kept") << "" << "" << 0 << true << QStringList{a, a, c, d, e};
        QTest::newRow("cash cancellations") << "" << "" << 4 << true << QStringList{e};
        QTest::newRow("workplace") << "0002" << "" << 0 << true << QStringList{c, e};
        // The filter takes the consultant's name while 카드 holds only the code C01, so the match
        // has to go through the 상담 table.
        QTest::newRow("consultant, card approvals") << "" << "김상담" << 1 << true << QStringList{a, a};
        QTest::newRow("other consultant") << "" << "박상담" << 0 << true << QStringList{};
        // With `filtered` false, detail 4 would leave only the cash cancellation if it counted.
        // The card cancellation c is expected too, while the workplace still applies.
        QTest::newRow("kind 1 ignores the detail") << "0002" << "" << 4 << false << QStringList{c, e};
    }
    void list() {
        QFETCH(QString, workplace);
        QFETCH(QString, consultant);
        QFETCH(int, detail);
        QFETCH(bool, filtered);
        QFETCH(QStringList, expected);
        ApprovalFilter f{QDate(2025, 1, 15), QDate(2025, 1, 31), workplace, filtered, consultant, detail};
        QStringList got;
        for (const ApprovalRow& r : LoadApprovals(tdb.db(), f))
            got << QStringList{r.kind, r.approval, r.date, r.time, QString::number(r.approvedAmount),
                               QString::number(r.cancelledAmount)}
                       .join('|');
        // The unfiltered list is compared without regard to its order. The filtered one is
        // compared as loaded, so there the order is part of the test.
        if (!filtered)
            got.sort();
        QCOMPARE(got, expected);
    }

    void hexEscapes_data() {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // At most two hex digits belong to an escape: 1B is taken and the following "a1" stays
        // text, though both are hex digits. The expected literal is split because the C++ compiler
        // would otherwise read \x1ba1 as one escape.
        QTest::newRow("two digits") << QByteArray("#1Ba1") << QByteArray("\x1b" "a1");
        QTest::newRow("one digit") << QByteArray("#7x") << QByteArray("\x07x");
        QTest::newRow("no digit") << QByteArray("a#zb#") << QByteArray("a#zb#");
        QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc");
    }
    void hexEscapes() {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        QCOMPARE(ExpandHexEscapes(in), out);
    }

    // A card approval and a cash cancellation printed to a file.
    void receiptsMatchGolden_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("file");
        QTest::newRow("card approval") << 0 << "receipt-card.bin";
        QTest::newRow("cash cancellation") << 4 << "receipt-cash.bin";
    }
    void receiptsMatchGolden() {
        QFETCH(int, row);
        QFETCH(QString, file);
        // The same period without filters as the first case of list(), so the order is a, a, c, d,
        // e: index 0 is the first card approval and index 4 the cash cancellation.
        const QVector<ApprovalRow> rows =
            LoadApprovals(tdb.db(), {QDate(2025, 1, 15), QDate(2025, 1, 31), "", true, "", 0});
        ReceiptData r = ReceiptFromRow(rows.at(row));
        r.header = LoadReceiptHeader(tdb.db(), "0001");
        ReceiptPrinterSettings s;
        s.target = dir.filePath(file);
        ReceiptPrinter printer;
        QString message, caption, error;
        QVERIFY(printer.open(s, &message, &caption));
        QVERIFY2(printer.print(BuildReceipt(r, 1), &error), qPrintable(error));
        // The printer object is still open here, so print() must have handed all bytes to the file
        // before it returned.
        QFile out(s.target);
        QVERIFY(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        QCOMPARE(bytes, golden(file, bytes));
        // Checked apart from the golden file, so a run that rewrites the golden files still tests
        // something.
        QVERIFY(bytes.contains(ToCodePage(row == 0 ? "[카드사명]국민카드" : "*영수증(취소)*")));
    }

    // Data is never taken for an escape; a zero tax says so; an instalment.
    void receiptData() {
        ReceiptData r;
        r.cardCompany = "#1B#07";
        r.approvalNumber = "#41";
        r.amount = 5000;
        r.supply = 5000;
        r.tax = 0;
        r.instalment = 0;
        r.dateTime = "2025.01.15 09:30:00";
        // Copy number 2 selects the customer's slip. The company and approval number look like
        // escapes and must come out as typed characters; instalment 0 prints as 일시불.
        const QByteArray b = BuildReceipt(r, 2);
        QVERIFY(b.contains("#1B#07"));
        QVERIFY(b.contains(ToCodePage("[승인번호]#41\n")));
        QVERIFY(b.contains(ToCodePage("                   * 면세상품임\n")));
        QVERIFY(b.contains(ToCodePage("일시불")));
        QVERIFY(b.contains(ToCodePage("신용카드전표(고객용)")));
        QVERIFY(b.contains(ToCodePage("일자:2025-01-15[09:30:00]")));
    }

    // A printer that takes nothing: the send gives up after its time-out
    // with a message instead of blocking the window.
    void stuckPrinterTimesOut() {
        // A pseudo-terminal plays the serial printer. The test holds the master side and does not
        // read from it, so the buffer fills up and the writing side stalls.
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        ReceiptPrinterSettings s;
        s.serial = true;
        s.serialPort = QString::fromLocal8Bit(ptsname(master));
        s.timeoutSeconds = 1;
        ReceiptPrinter printer;
        QString message, caption, error;
        QVERIFY2(printer.open(s, &message, &caption), qPrintable(message));
        QVERIFY(printer.usesSerial());
        // 4 << 20 is 4,194,304 bytes, far more than a terminal buffers, so the write cannot finish
        // and the one-second limit must end it.
        QVERIFY(!printer.print(QByteArray(4 << 20, 'x'), &error));
        QVERIFY2(error.contains("응답하지 않아"), qPrintable(error));
        ::close(master);
        // A port that does not open is reported.
        ReceiptPrinter missing;
        s.serialPort = "COM99";
        QVERIFY(!missing.open(s, &message, &caption));
        QCOMPARE(caption, QString("영수증프린터 에러"));
        QVERIFY(message.contains("COM99가 사용 가능한지"));
        // A port that is not set is reported.
        ReceiptPrinter unset;
        // An empty port name is a matter of settings, so its caption differs from that of a port
        // that fails to open.
        s.serialPort.clear();
        QVERIFY(!unset.open(s, &message, &caption));
        QCOMPARE(caption, QString("영수증프린터 설정 에러"));
    }

    // On the serial port a copy goes out with feed, cut and line spacing.
    void serialReceipt() {
        const int master = posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(master >= 0);
        QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
        ReceiptPrinterSettings s;
        s.serial = true;
        s.serialPort = QString::fromLocal8Bit(ptsname(master));
        ReceiptPrinter printer;
        QString message, caption, error;
        QVERIFY2(printer.open(s, &message, &caption), qPrintable(message));
        ReceiptData r;
        r.isCard = false;
        r.amount = 11000;
        r.supply = 10000;
        r.tax = 1000;
        r.tradeKind = "JC";
        r.dateTime = "2025.01.31 12:00:00";
        const QByteArray copy = BuildReceipt(r, 1);
        QVERIFY(copy.contains(ToCodePage("현금영수증 승인(지출증빙) 전표")));
        QVERIFY(copy.contains(ToCodePage("사업자지출증빙")));
        QVERIFY(printer.print(copy, &error));
        // The literals are split so that "d" and "2", both hex digits, are not drawn into the \x1b
        // before them.
        const QByteArray expected = copy + "\x1b" "d\x03\x1b" "i\x1b" "2";
        QByteArray got;
        // A terminal hands over its data in pieces, so the loop gathers until the expected length
        // is reached; an error or end of data leaves `got` short and fails the comparison.
        while (got.size() < expected.size()) {
            char buf[4096];
            const ssize_t n = ::read(master, buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, n);
        }
        ::close(master);
        // Equality to the byte also shows that the port passes line feeds through unchanged; a
        // terminal in its default mode would send "\r\n" for each "\n".
        QCOMPARE(got, expected);
    }

    void periodPresets() {
        QDate from, to = QDate(2025, 3, 31);
        // Month counts back from the end date already in `to`, not from today: 31 March less one
        // month is clamped to 28 February. Counting from 2 April would give 2 March.
        ApplyPeriodPreset(PeriodPreset::Month, QDate(2025, 4, 2), &from, &to);
        QCOMPARE(from, QDate(2025, 2, 28));
        ApplyPeriodPreset(PeriodPreset::PreviousMonth, QDate(2025, 3, 31), &from, &to);
        QCOMPARE(from, QDate(2025, 2, 1));
        QCOMPARE(to, QDate(2025, 2, 28));
    }
};

QTEST_GUILESS_MAIN(TestApprovals)
#include "payments/tests/test_approvals.moc"
