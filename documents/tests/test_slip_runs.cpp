/*
 * Takes slip runs through their two steps against a test database: a Prepare call builds the
 * document and the log entries, then FinishSlipRun prints the document and writes the log. The log
 * may be written only after the output reports success, so a fake output counts log rows while its
 * job runs. Before each test init refills four customers, whose hold marks, paid rows and row
 * counts lead to different slips.
 */
#include "core/db.h"
#include "documents/deposit_slips.h"
#include "documents/giro_slips.h"
#include "print/print_output.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Shared by the helpers and the tests; valid only between initTestCase and cleanupTestCase.
TestDatabase* t = nullptr;

int StatusRows() {
    Query q(t->db());
    q.sql("select count(*) as n from 상황").open();
    q.first();
    return int(q.number("n"));
}

// Stands for the print job: notes what was logged while it ran.
class JobOutput : public PrintOutput {
public:
    // The flag is what print() will report; false stands for a cancelled or failed job.
    explicit JobOutput(bool printed) : printed_(printed) {}
    bool print(const PrintDocument& doc) override {
        ++jobs;
        pages = int(doc.pages.size());
        // Counted from inside the job: a log row written too early would show here, though the
        // final count would look the same.
        rowsDuringJob = StatusRows();
        return printed_;
    }
    int jobs = 0;
    int pages = 0;
    // -1 tells a job that never ran from one that saw no rows.
    int rowsDuringJob = -1;

private:
    bool printed_;
};

// In the hold marks used here, a leading 1 refuses the lump sum and a trailing 1 holds mailings.
// Rows up to firstPaid are paid, and an amount is 100,000 plus the row's number, so no two rows of
// a customer are equal.
void AddCustomer(const QString& number, const QString& name, const QString& hold, int rows, int firstPaid = 0) {
    t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 보류, 일시불, 총금액, 품명코드, 우송지, 주소1전화DD, 주소1전화) "
            "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9)",
            {"0001", number, name, hold, 900000, 1000000, "P01", "111", "02", "123-4567"});
    // Written last instalment first: the slips must still come in 회수 order.
    for (int k = rows; k >= 1; --k)
        t->exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 납부) "
                "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6)",
                {"0001", number, k, QDate(2024, 1, 25).addMonths(k - 1), 100000 + k, k <= firstPaid ? 100000 : 0,
                 k <= firstPaid});
}

SlipRunRequest ListRequest(const QStringList& customers) {
    SlipRunRequest r;
    r.customers = customers;
    r.shownCustomerOnly = false;
    r.lumpSum.deadline = QDate(2024, 3, 31);
    // Fixed, because it becomes the date of the log rows.
    r.today = QDate(2024, 3, 15);
    return r;
}

const GiroSettings kSettings{"1234567", "AB", "바베상사"};

}  // namespace

class TestSlipRuns : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    // Runs before each test, so rows logged or changed by one test cannot reach the next.
    void init() {
        t->clearAll();
        t->exec("insert into 품목 (품명코드, 품목명, 금액) values ('P01', '안마의자', 0)");
        AddCustomer("1230001", "김하나", "00", 4);
        AddCustomer("1230002", "이두리", "10", 5, 2);     // no lump-sum slip, two paid
        AddCustomer("1230003", "박세나", "00", 1);
        AddCustomer("1230004", "최보류", "01", 3);        // holds mailings
    }

    void giroRunLogsOnlyAfterThePrintJob() {
        GiroRun run;
        QString message;
        QVERIFY2(PrepareGiroRun(t->db(), ListRequest({"123-0001", "123-0002", "123-0003", "123-0004"}), kSettings,
                                &run, &message),
                 qPrintable(message));
        // Lump sum, 1, 2 | 3, 4 for the first; 3, 4, 5 for the second; the
        // lump sum alone for the third; nothing for the one on hold.
        QCOMPARE(run.document.pages.size(), 4);
        // Five slips for the first customer, three for the second, one for the third.
        QCOMPARE(run.slips, 9);
        QCOMPARE(run.notice.recordCount(), 9);
        // A header, nine slips and a trailer of 320 bytes each make 3,520 bytes. Record 0 is the
        // header and record 1 the first customer's lump sum, so instalment 1 is record 2.
        QCOMPARE(run.notice.bytes().size(), 11 * 320);
        QCOMPARE(run.notice.bytes().mid(10 * 320, 8), QByteArray("GR653333"));
        // The second record is instalment 1 of the first customer, due 2024-01-25.
        QCOMPARE(run.notice.bytes().mid(2 * 320 + 15, 19).left(10), QByteArray("2024012501"));
        QCOMPARE(StatusRows(), 0);

        JobOutput cancelled(false);
        QVERIFY(!FinishSlipRun(t->db(), cancelled, run.document, run.log, &message));
        QCOMPARE(cancelled.jobs, 1);
        QCOMPARE(StatusRows(), 0);

        // The same prepared run is printed again: a cancelled job leaves it usable.
        JobOutput printed(true);
        QVERIFY(FinishSlipRun(t->db(), printed, run.document, run.log, &message));
        QCOMPARE(printed.rowsDuringJob, 0);
        QCOMPARE(printed.pages, 4);
        Query q(t->db());
        q.sql("select 고객번호, 작업일, 작업상황 from 상황 order by 고객번호").open();
        QStringList got;
        for (q.first(); !q.eof(); q.next())
            got << q.text("고객번호") + " " + q.text("작업일") + " " + q.text("작업상황");
        // One log row a customer, not a slip. The text tells lump sum, instalments or both apart,
        // and the deadline appears only with both.
        QCOMPARE(got, (QStringList{"1230001 2024-03-15 지로용지 출력(일시불 포함): 2024-03-31까지",
                                   "1230002 2024-03-15 지로용지 출력", "1230003 2024-03-15 지로용지 일시불 출력"}));
    }

    void depositRunLogsOnlyAfterThePrintJob() {
        DepositRun run;
        QString message;
        QVERIFY(PrepareDepositRun(t->db(), ListRequest({"1230001", "1230002", "1230003"}), {"바베상사", "123-45"},
                                  &run, &message));
        QCOMPARE(run.document.pages.size(), 3 + 2 + 1);   // L,1|2,3|4 ; 3,4|5 ; L
        JobOutput failed(false);
        QVERIFY(!FinishSlipRun(t->db(), failed, run.document, run.log, &message));
        QCOMPARE(StatusRows(), 0);
        JobOutput printed(true);
        QVERIFY(FinishSlipRun(t->db(), printed, run.document, run.log, &message));
        QCOMPARE(printed.rowsDuringJob, 0);
        // One row for each of the three customers, though six pages were printed.
        QCOMPARE(StatusRows(), 3);
    }

    // A bad amount anywhere in the list stops the run before any page.
    void aBadSlipStopsTheRunBeforeItPrints() {
        // The broken slip is the very last of the list. The first customer is in order, and still
        // nothing may be left in the document or the notice.
        t->exec("update 고객할부 set 예정일 = null where 고객번호 = :p0 and 회수 = 5", {"1230002"});
        GiroRun run;
        QString message;
        QVERIFY(!PrepareGiroRun(t->db(), ListRequest({"1230001", "1230002"}), kSettings, &run, &message));
        QVERIFY(message.contains("이두리"));
        QVERIFY(run.document.isEmpty());
        QCOMPARE(run.notice.recordCount(), 0);
        SlipRunRequest fixed = ListRequest({"1230001"});
        fixed.lumpSum.mode = LumpSumChoice::Mode::Fixed;
        fixed.lumpSum.fixedAmount = "12만";
        QVERIFY(!PrepareGiroRun(t->db(), fixed, kSettings, &run, &message));
        // Unfilled giro settings stop the run too, with a message that mentions 관리자.
        QVERIFY(!PrepareGiroRun(t->db(), ListRequest({"1230001"}), GiroSettings(), &run, &message));
        QVERIFY(message.contains("관리자"));
        QCOMPARE(StatusRows(), 0);
    }

    // A list skips a customer on hold and goes on; a request for the shown customer alone is
    // refused, and the message gives the hold as the reason.
    void shownCustomerOnHoldOrMissingPrintsNothing() {
        SlipRunRequest r = ListRequest({"123-0004"});
        r.shownCustomerOnly = true;
        DepositRun run;
        QString message;
        QVERIFY(!PrepareDepositRun(t->db(), r, {"바베상사", "1"}, &run, &message));
        QVERIFY(message.contains("보류"));
        r.customers = QStringList{"-"};
        QVERIFY(!PrepareDepositRun(t->db(), r, {"바베상사", "1"}, &run, &message));
        r.customers = QStringList{"123-0001"};
        QVERIFY(PrepareDepositRun(t->db(), r, {"바베상사", "1"}, &run, &message));
        QCOMPARE(run.log.size(), 1);
    }

    // Giro slips of a demo customer as a PDF (VAVE_SLIP_PDF keeps it to look
    // at), and the notice of the same run.
    void pdfOfADemoCustomer() {
        // Demo customers replace the four from init; the query picks one with at least three
        // unpaid rows, so the run has several slips.
        t->clearAll();
        DemoOptions options;
        options.customers = 4;
        GenerateDemoData(t->db(), options);
        Query q(t->db());
        q.sql("select 고객번호 from 고객할부 where 납부 = :f group by 고객번호 having count(*) >= 3 order by 고객번호")
            .bind("f", false)
            .open();
        QVERIFY(q.first());
        const QString number = q.text("고객번호");
        SlipRunRequest request = ListRequest({number});
        request.shownCustomerOnly = true;
        GiroRun run;
        QString message;
        QVERIFY2(PrepareGiroRun(t->db(), request, kSettings, &run, &message), qPrintable(message));
        QTemporaryDir dir;
        // Without the variable the PDF goes into the temporary directory and is deleted with it
        // when the test ends.
        const QString path = qEnvironmentVariable("VAVE_SLIP_PDF", dir.filePath("giro.pdf"));
        PdfOutput pdf(path);
        QVERIFY(FinishSlipRun(t->db(), pdf, run.document, run.log, &message));
        QVERIFY(QFileInfo(path).size() > 0);
        const QByteArray notice = run.notice.bytes();
        QCOMPARE(notice.size(), (run.slips + 2) * 320);
        QVERIFY(notice.startsWith("GR653311AB1234567"));
        // Slip records count from 1 in seven digits, the first being GR6533220000001; the trailer
        // carries the number of slips in the same form.
        for (int i = 1; i <= run.slips; ++i)
            QCOMPARE(notice.mid(i * 320, 15), "GR653322" + QByteArray::number(i).rightJustified(7, '0'));
        QCOMPARE(notice.mid((run.slips + 1) * 320, 15), "GR653333" + QByteArray::number(run.slips).rightJustified(7, '0'));

        DepositRun deposit;
        QVERIFY(PrepareDepositRun(t->db(), request, {"바베상사", "123-456-789012"}, &deposit, &message));
        PdfOutput depositPdf(qEnvironmentVariable("VAVE_DEPOSIT_PDF", dir.filePath("deposit.pdf")));
        QVERIFY(FinishSlipRun(t->db(), depositPdf, deposit.document, deposit.log, &message));
    }
};

QTEST_MAIN(TestSlipRuns)
#include "documents/tests/test_slip_runs.moc"
