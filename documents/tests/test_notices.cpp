/*
 * Checks customer notices from end to end: loading a customer, working out overdue amounts,
 * filling templates or drawing pages, and printing with a log entry. One database serves the whole
 * run, and init() empties and refills it before each test. Input() builds what the single-notice
 * calls take, Request() what PrepareNoticeRun takes. A prepared run then goes to FinishSlipRun
 * with an output, and rows may appear in the 상황 table only after that output reports success.
 */
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "documents/notice_drawing.h"
#include "documents/notice_print.h"
#include "print/print_output.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

// Lives from initTestCase() to cleanupTestCase(); the helpers below dereference it and work only
// between those two calls.
TestDatabase* t = nullptr;

int StatusRows() {
    Query q(t->db());
    q.sql("select count(*) as n from 상황").open();
    q.first();
    return int(q.number("n"));
}

// Stands in for a printer. The constructor fixes whether print() succeeds, and the counters show
// how FinishSlipRun used the output.
class JobOutput : public PrintOutput {
public:
    explicit JobOutput(bool printed) : printed_(printed) {}
    bool print(const PrintDocument& doc) override {
        ++jobs;
        pages += int(doc.pages.size());
        // Read while the job is still running, so a zero here and a row afterwards prove that
        // logging waits for the printer's answer.
        rowsDuringJob = StatusRows();
        return printed_;
    }
    QString error() const override { return printed_ ? QString() : QStringLiteral("프린터 오류"); }
    // rowsDuringJob starts at -1 so that a job that never ran is not mistaken for one that saw an
    // empty log.
    int jobs = 0, pages = 0, rowsDuringJob = -1;

private:
    bool printed_;
};

// Every text of the first page, joined.
QString PageText(const PrintDocument& doc, int page = 0) {
    QStringList out;
    for (const DrawnItem& i : doc.texts(page))
        out << i.text;
    return out.join("|");
}

// Inserts a customer with twelve instalments of 100,000, three of them paid. The customer row
// carries the same sums, 1,200,000 in total, 300,000 received and 900,000 open, so keep both in
// step when changing a figure. A hold of "01" marks a customer who holds mailings.
void AddCustomer(const QString& number, const QString& name, const QString& hold, const QString& office,
                 const QString& productCode, const QString& saleDate) {
    // Mailing choice 111 selects the first address. Later tests set 112, which selects the second
    // address, left empty by this insert.
    t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 주민번호, 주소1, 주소1우편, 주소3, 주소3우편, 우송지, 보류, "
            "판매일, 수금일, 품명코드, 총금액, 개월, 수금액, 잔액) values "
            "(:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, :p9, :p10, :p11, :p12, 1200000, 12, 300000, 900000)",
            {office, number, name, "800101-1234567", "서울 중구 명동 1", "04536", "부산 중구 중앙동 3", "48939", "111",
             hold, DateParam(saleDate), DateParam(QString("2024-02-25")), productCode});
    // Due dates count from the fixed first date, so k = 4 gives 2024-05-25 and k = 12 gives
    // 2025-01-25. Instalment 4 is the first unpaid one.
    for (int k = 1; k <= 12; ++k)
        t->exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 납부) "
                "values (:p0, :p1, :p2, :p3, 100000, :p4, :p5)",
                {office, number, k, QDate(2024, 2, 25).addMonths(k - 1), k <= 3 ? 100000 : 0, k <= 3});
}

const OwnCompany kCompany{"(주)바른할부", "김대표", "국민은행", "123-456-789012", "(주)바른할부", "0002", "150-010",
                          "서울 영등포구 여의도동 12", "02", "780-1234", "123-45-67890"};

// Builds a run for the customer on screen or, with shownOnly false, for a list. Where a hold
// applies, it is an error for the former, while a list passes the customer over. Fixed dates keep
// the expected texts independent of the clock.
NoticeRunRequest Request(int kind, const QStringList& customers, bool shownOnly = true) {
    NoticeRunRequest r;
    r.kind = kind;
    r.shownCustomerOnly = shownOnly;
    r.customers = customers;
    r.company = kCompany;
    r.due = QDate(2024, 9, 30);
    r.today = QDate(2024, 9, 16);
    r.visitor.contactItem = "한상담 [0002]";
    return r;
}

// The customer must already be in the database, because the loaded result is dereferenced at once.
// The overdue texts depend on the kind as well as the customer.
NoticeInput Input(int kind, const QString& number) {
    NoticeInput in;
    in.kind = kind;
    in.customer = *LoadNoticeCustomer(t->db(), number);
    in.company = kCompany;
    in.due = QDate(2024, 9, 30);
    in.today = QDate(2024, 9, 16);
    in.overdue = ComputeOverdue(kind, in.customer);
    in.visitor.contactItem = "한상담 [0002]";
    return in;
}

}  // namespace

class TestNotices : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before the first init(). QFile::copy does not overwrite, so a template already
    // present in the target folder would fail the check.
    void initTestCase() {
        t = new TestDatabase;
        const QDir rsc(RSC_DIR);
        QDir(t->appFolder()).mkpath("Rsc");
        for (const QString& f : rsc.entryList({"*.rtf"}))
            QVERIFY(QFile::copy(rsc.filePath(f), t->appFolder() + "/Rsc/" + f));
    }
    void cleanupTestCase() { delete t; }
    // Runs before every test and every data row, so changes a test makes to these rows do not
    // reach the next one.
    void init() {
        t->clearAll();
        t->exec("insert into 품목 (품명코드, 품목명, 금액, 제조회사) values (:p0, :p1, 0, :p2)", {"P01", "안마의자", "한빛전자"});
        AddCustomer("1230001", "김철민", "00", "0001", "P01", "2024-01-20");
        AddCustomer("1230002", "이영희(대리인)", "01", "", "P01", "2024-01-20");   // holds mailings, no workplace
        AddCustomer("1230003", "박서우", "00", "0003", "NONE", "");                 // no product row, no sale date
        // Inserted in the opposite order to the one expected, which shows that the extra items are
        // sorted after the main product.
        for (const char* extra : {"정수기", "공기청정기"})
            t->exec("insert into 추가품목 (고객번호, 품목명) values (:p0, :p1)", {"1230001", QString::fromUtf8(extra)});
    }

    // Follows the amounts from instalments to texts. Numbers 1 to 3 are paid, so number 4 comes
    // first and makes 200,000 with number 5. Dunning adds 5 percent: 200,000 + 10,000 = 210,000.
    // The final demand takes the whole balance: 900,000 + 45,000 = 945,000.
    void customerAndOverdueAmounts() {
        const NoticeCustomer c = *LoadNoticeCustomer(t->db(), "123-0001");
        QCOMPARE(c.productList(), QString("안마의자, 공기청정기, 정수기"));
        QCOMPARE(c.productWithEtc(), QString("안마의자 등"));
        const FirstUnpaid f = FindFirstUnpaid(c);
        QCOMPARE(f.number, 4);
        QCOMPARE(f.amount + f.nextAmount, qint64(200000));
        QCOMPARE(ComputeOverdue(kNoticeDunning, c), (OverdueTexts{"200,000", "10,000", "210,000"}));
        QCOMPARE(ComputeOverdue(kNoticeFinalDemand, c), (OverdueTexts{"900,000", "45,000", "945,000"}));
        // With everything paid, FindFirstUnpaid falls back to the last instalment, number 12, yet
        // the dunning amounts are zero. The customer is loaded again because c was read before the
        // update.
        t->exec("update 고객할부 set 납부금액 = 금액, 납부 = :p0", {true});
        const NoticeCustomer paid = *LoadNoticeCustomer(t->db(), "1230001");
        QCOMPARE(FindFirstUnpaid(paid).number, 12);
        QCOMPARE(ComputeOverdue(kNoticeDunning, paid), (OverdueTexts{"0", "0", "0"}));
    }

    void everyTemplateIsFilled_data() {
        QTest::addColumn<int>("kind");
        for (int k = 0; k < kNoticeKinds; ++k)
            if (!NoticeTemplateFile(k).isEmpty())
                QTest::newRow(qPrintable(NoticeCaption(k))) << k;
    }
    // A placeholder that nothing fills would stay in the text, so an empty list from
    // PlaceholdersLeft covers the whole letter. The later checks compare sums and padding for
    // particular kinds.
    void everyTemplateIsFilled() {
        QFETCH(int, kind);
        QTextDocument doc;
        NoticeValues values;
        QString error;
        QVERIFY2(ComposeTemplate(NoticeTemplatePath(kind), Input(kind, "1230001"), &doc, &values, &error),
                 qPrintable(error));
        const QString text = doc.toPlainText();
        QCOMPARE(PlaceholdersLeft(text), QStringList());
        QVERIFY(text.contains("김철민"));
        QCOMPARE(values.due, QString("2024년 9월 30일"));
        if (kind == kNoticeDunning)
            QCOMPARE(values.pay, QString("210,000"));
        if (kind == kNoticeFinalDemand) {
            QVERIFY(text.contains("     900,000"));
            QVERIFY(text.contains("  고 객 번 호"));
            QCOMPARE(values.pay, QString("945,000"));
        }
        if (kind == kNoticeCertified)
            QVERIFY(text.contains("안마의자(제조원: 한빛전자)"));
    }

    // A composition that fails leaves the shown letter as it was.
    void failedCompositionChangesNothing() {
        QTextDocument doc;
        doc.setPlainText("shown");
        NoticeValues values;
        QString error;
        QVERIFY(!ComposeTemplate(NoticeTemplatePath(kNoticeWelcome), Input(kNoticeWelcome, "1230003"), &doc, &values,
                                 &error));
        QVERIFY(error.contains("판매일"));
        QCOMPARE(doc.toPlainText(), QString("shown"));
        QVERIFY(!ComposeTemplate(t->appFolder() + "/Rsc/없음.rtf", Input(kNoticeWelcome, "1230001"), &doc, &values, &error));
        QVERIFY(error.contains("없음.rtf"));
        QCOMPARE(doc.toPlainText(), QString("shown"));
        // One bad customer stops the whole list. 1230001 comes first and can be drawn by itself,
        // yet the run document stays empty.
        NoticeRun run;
        QVERIFY(!PrepareNoticeRun(t->db(), Request(kNoticeOverdue, {"1230001", "1230003"}, false), &run, &error));
        QVERIFY(error.contains("박서우"));
        QVERIFY(run.document.isEmpty());
    }

    // The kinds are bare numbers, so they must stay in step with the kind constants. Each list
    // holds some texts the page must show, not the full page.
    void drawnKinds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("welcome") << 0 << "1230001"
                                 << QStringList{"안 내 문", "김철민(123-0001)  귀하", "04536", "우 150-010", "연락처 02-780-1234"};
        QTest::newRow("overdue") << 1 << "1230001"
                                 << QStringList{"연 체 안 내 문", "2024년 9월 30일까지 100,000원 입금 부탁 드립니다. ",
                                                "(총 잔액은 900,000원입니다.)"};
        QTest::newRow("dunning") << 2 << "1230001"
                                 << QStringList{"독 촉 장", "납입할 금액 : 210,000원", "연체금액 : 200,000원  연체료 : 10,000원"};
        QTest::newRow("final demand") << 3 << "1230001" << QStringList{"최 고 장", "945,000", "45,000", "고 객 번 호"};
        QTest::newRow("certified") << 4 << "1230001"
                                   << QStringList{"내 용 증 명", "납입할 금액 : 945,000", "대표이사 김대표 (인)"};
        QTest::newRow("payment order") << 5 << "1230001"
                                       << QStringList{"지 급 명 령 신 청", "TEL(02)780-1234 (우 150 - 010)", "2024년 9월 16일"};
        QTest::newRow("order without product row") << 5 << "1230003" << QStringList{"1) 채무자 박서우는 상품을 주문 신청하고 "};
        // The form drops the bracketed part of the stored name and spaces out its letters. The
        // visitor's bracketed number is dropped too, and the day of the date stays blank.
        QTest::newRow("register") << 6 << "1230002"
                                  << QStringList{"성명 이 영 희 ", "주민등록번호 800101-1234567", "방문자 성명 ( 한상담  )",
                                                 "2024년      9월      일"};
        QTest::newRow("envelope both") << 7 << "1230001" << QStringList{"(주)바른할부", "김철민(123-0001)  귀하"};
        QTest::newRow("envelope to") << 8 << "1230001" << QStringList{"김철민(123-0001)  귀하"};
        QTest::newRow("envelope") << 9 << "1230001" << QStringList{"(주)바른할부", "04536"};
    }
    void drawnKinds() {
        QFETCH(int, kind);
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        PrintDocument doc;
        QString error;
        QVERIFY2(DrawNoticeDocument(Input(kind, number), {}, 1, &doc, &error), qPrintable(error));
        QCOMPARE(doc.pages.size(), 1);
        const QString all = PageText(doc);
        // A text counts when an item begins with it; only those above 12 characters may also sit
        // inside an item. The final demand's 45,000 must therefore start an item of its own and is
        // not satisfied by the end of 945,000.
        for (const QString& e : expected) {
            bool found = false;
            for (const DrawnItem& i : doc.texts(0))
                found = found || i.text.startsWith(e) || i.text == e || (e.size() > 12 && i.text.contains(e));
            QVERIFY2(found, qPrintable(e + " / " + all));
        }
        // An item stores only its starting point, so its right edge has to be measured: text
        // starting at x = 1900 may be at most 200 wide.
        for (const DrawnItem& i : doc.texts(0))   // inside the page
            QVERIFY2(i.at.x() + TextSize(i.text, i.font).width() <= 2100 && i.at.y() < 2970, qPrintable(i.text));
    }

    void envelopeMovesRight() {
        PrintDocument both, envelope;
        QString error;
        QVERIFY(DrawNoticeDocument(Input(kNoticeEnvelopeBoth, "1230001"), {}, 1, &both, &error));
        QVERIFY(DrawNoticeDocument(Input(kNoticeEnvelope, "1230001"), {}, 1, &envelope, &error));
        QCOMPARE(both.texts(0)[0].at, QPoint(340, 75));
        QCOMPARE(envelope.texts(0)[0].at, QPoint(540, 75));
        QCOMPARE(envelope.texts(0).last().at, QPoint(1678, 650));
    }

    // Copies multiply the pages of one document, not the print jobs. The overdue texts set here
    // replace the computed ones, and the third page shows that the edit reaches the last copy.
    void threeCopiesAreOneJob() {
        NoticeRunRequest r = Request(kNoticeDunning, {"123-0001"});
        r.copies = 3;
        r.overdue = {"1,000", "50", "1,050"};   // as the user changed the edits
        NoticeRun run;
        QString error;
        QVERIFY2(PrepareNoticeRun(t->db(), r, &run, &error), qPrintable(error));
        QCOMPARE(run.document.pages.size(), 3);
        QVERIFY(PageText(run.document, 2).contains("납입할 금액 : 1,050원"));
        QVERIFY(run.log.isEmpty());   // drawn notices leave no log
        JobOutput job(true);
        QVERIFY(FinishSlipRun(t->db(), job, run.document, run.log, &error));
        QCOMPARE(job.jobs, 1);
        QCOMPARE(StatusRows(), 0);
    }

    // Template mode places the letter as rich text and prepares a log entry. The same run is
    // finished twice: the failing output must leave the table empty, the working one adds a row.
    // Three copies still make a single row.
    void mergedLetterIsLoggedAfterTheJob() {
        NoticeRunRequest r = Request(kNoticeDunning, {"1230001"});
        r.templateMode = true;
        r.copies = 3;
        NoticeRun run;
        QString error;
        QVERIFY2(PrepareNoticeRun(t->db(), r, &run, &error), qPrintable(error));
        QCOMPARE(run.document.pages.size(), 3);
        QCOMPARE(run.document.pages[0][0].kind, DrawnItem::Kind::RichText);
        JobOutput failed(false);
        QVERIFY(!FinishSlipRun(t->db(), failed, run.document, run.log, &error));
        QCOMPARE(error, QString("프린터 오류"));
        QCOMPARE(StatusRows(), 0);
        JobOutput printed(true);
        QVERIFY(FinishSlipRun(t->db(), printed, run.document, run.log, &error));
        QCOMPARE(printed.rowsDuringJob, 0);
        Query q(t->db());
        q.sql("select 사업장코드, 고객번호, 작업일, 작업상황 from 상황").open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text("사업장코드") + " " + q.text("고객번호") + " " + q.text("작업일"),
                 QString("0001 1230001 2024-09-16"));
        QCOMPARE(q.text("작업상황"), QString("독촉장 출력. 납입기한:2024년 9월 30일. 연체료:10,000. 납입금액:210,000"));
    }

    // The list is walked as given; the one holding mailings is passed over
    // for the welcome notice; the kinds without a template are drawn and
    // logged with their own texts.
    void batchOverTheActiveList() {
        // The same run object is reused throughout. Going from 1 notice to 2, not 3, shows that
        // each preparation starts afresh. A drawn envelope ignores the hold that the welcome
        // notice respects.
        NoticeRun run;
        QString error;
        QVERIFY(PrepareNoticeRun(t->db(), Request(kNoticeWelcome, {"1230001", "1230002"}, false), &run, &error));
        QCOMPARE(run.notices, 1);
        QVERIFY(PrepareNoticeRun(t->db(), Request(kNoticeEnvelopeTo, {"1230001", "1230002"}, false), &run, &error));
        QCOMPARE(run.notices, 2);
        QVERIFY(!PrepareNoticeRun(t->db(), Request(kNoticeWelcome, {"1230002"}), &run, &error));
        QVERIFY(error.contains("보류"));
        // Template mode is requested, but these kinds have no template, so their pages are drawn.
        // They are logged all the same, in list order: index 1 belongs to 1230003 with office
        // 0003.
        for (int kind : {int(kNoticeRegister), int(kNoticeEnvelope)}) {
            NoticeRunRequest r = Request(kind, {"1230001", "1230003"}, false);
            r.templateMode = true;
            QVERIFY2(PrepareNoticeRun(t->db(), r, &run, &error), qPrintable(error));
            QCOMPARE(run.document.pages.size(), 2);
            QCOMPARE(run.document.pages[0][0].kind, DrawnItem::Kind::FilledBox);   // drawn, not a letter
            QCOMPARE(run.log.size(), 2);
            QCOMPARE(run.log[1].text, NoticeLogText(kind, {}));
            QCOMPARE(run.log[1].office, QString("0003"));
        }
        NoticeRunRequest held = Request(kNoticeEnvelopeTo, {"1230002"});
        held.templateMode = true;   // merged letters are never sent to a customer on hold
        QVERIFY(!PrepareNoticeRun(t->db(), held, &run, &error));
        t->exec("update 고객 set 보류 = :p0 where 고객번호 = :p1", {"00", "1230002"});
        QVERIFY(PrepareNoticeRun(t->db(), held, &run, &error));
        // An empty office is not logged as empty: the entry carries 0002, a code found in the
        // request but not in the customer row.
        QCOMPARE(run.log[0].office, QString("0002"));   // no workplace
    }

    // Without a visitor the form keeps its labels and empty brackets, while the position still
    // reads 사원. A missing company does not stop the drawing either.
    void visitorAndCompanyMayBeMissing() {
        NoticeInput in = Input(kNoticeRegister, "1230001");
        in.visitor = VisitorSettings();
        in.company.reset();
        PrintDocument doc;
        QString error;
        QVERIFY(DrawNoticeDocument(in, {}, 1, &doc, &error));
        QVERIFY(PageText(doc).contains("방문자 성명 (  ) 주민등록번호(  )  직위 ( 사원 )"));
    }

    // The steps depend on their order: the refused save is checked before the file exists, and
    // kind 2 must have no entry of its own when it falls back to the general one. An empty file is
    // enough to allow saving.
    void marginsPerKind() {
        QCOMPARE(LoadNoticeMargins(4), NoticeMargins());
        QVERIFY(!SaveNoticeMargins(4, {300, 300, 4600, 6800}));   // no user.dat: nothing saved
        QFile f(t->appFolder() + "/User.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(SaveNoticeMargins(4, {300, 300, 4600, 6800}));
        QCOMPARE(ReadIniValue("user", "Print", "4"), QString("300,300,4600,6800"));
        QVERIFY(SaveNoticeMargins(kNoNoticeKind, {500, 400, 4400, 6000}));
        QCOMPARE(LoadNoticeMargins(4), (NoticeMargins{300, 300, 4600, 6800}));
        QCOMPARE(LoadNoticeMargins(2), (NoticeMargins{500, 400, 4400, 6000}));   // from "0"
        // Each part is read by itself: 350 and 6100 are taken, while the empty and unreadable
        // parts become 420 and 4480. The general entry's 400 and 4400 are not borrowed.
        WriteIniValue("user", "Print", "3", "350,,x,6100");
        QCOMPARE(LoadNoticeMargins(3), (NoticeMargins{350, 420, 4480, 6100}));
        QCOMPARE(NoticeMargins().pageRect(), QRect(QPoint(182, 178), QPoint(1897, 2709)));
    }

    // A letter or envelope whose mailing address is empty is named before
    // printing (the register application is not: it is how an address is
    // found); customers passed over anyway are not named.
    void addresslessCustomersNamed_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("shownOnly");
        QTest::addColumn<QStringList>("named");
        const QStringList all{"1230001", "1230002", "1230003"};
        for (int kind : {0, 1, 2, 3, 4, 5, 7, 8, 9})
            QTest::addRow("kind %d, one", kind) << kind << true << QStringList{"1230003"};
        QTest::newRow("register, one") << int(kNoticeRegister) << true << QStringList();
        QTest::newRow("welcome, list") << int(kNoticeWelcome) << false << QStringList{"1230003"};
        // Drawn dunning letters ignore the hold, so 1230002 is named here but not in the welcome
        // row.
        QTest::newRow("dunning, list") << int(kNoticeDunning) << false << QStringList{"1230002", "1230003"};
    }
    void addresslessCustomersNamed() {
        QFETCH(int, kind);
        QFETCH(bool, shownOnly);
        QFETCH(QStringList, named);
        // 1230002 (holds mailings) and 1230003 send letters to an empty
        // second address.
        t->exec("update 고객 set 우송지 = :p0 where 고객번호 in (:p1, :p2)", {"112", "1230002", "1230003"});
        // The dashed number must come back as 1230003, and the list gives that customer twice to
        // show that a repeat is named once.
        const NoticeRunRequest r = Request(kind, shownOnly ? QStringList{"123-0003"}
                                                           : QStringList{"1230001", "1230002", "1230003", "1230003"},
                                           shownOnly);
        QStringList got;
        for (const AddresslessCustomer& a : NoticesWithoutAddress(t->db(), r))
            got << a.number;
        QCOMPARE(got, named);
    }

    // The clerk's choice for a list: the customers without an address left
    // out; the others' letters carry the address in the recipient block.
    void addresslessLeftOut() {
        t->exec("update 고객 set 우송지 = :p0 where 고객번호 = :p1", {"112", "1230003"});
        // The order matters: find the customers without an address, put their numbers into skip,
        // then prepare the run. Two customers less one leaves one page.
        NoticeRunRequest r = Request(kNoticeEnvelopeTo, {"1230001", "1230003"}, false);
        const QVector<AddresslessCustomer> missing = NoticesWithoutAddress(t->db(), r);
        QCOMPARE(missing.size(), 1);
        QCOMPARE(missing[0].shown, QString("123-0003 박서우"));
        const QString warning = AddresslessWarning(missing, false);
        QVERIFY(warning.contains("우송지 주소가 비어 있는 고객이 1명 있습니다."));
        QVERIFY(warning.contains("  123-0003 박서우"));
        QCOMPARE(AddresslessWarning(missing, true),
                 QString("123-0003 박서우 고객의 우송지 주소가 비어 있습니다.\n주소 없이 인쇄하시겠습니까?"));
        for (const AddresslessCustomer& a : missing)
            r.skip << a.number;
        NoticeRun run;
        QString error;
        QVERIFY2(PrepareNoticeRun(t->db(), r, &run, &error), qPrintable(error));
        QCOMPARE(run.document.pages.size(), 1);
        const DrawnItem* address = nullptr;
        for (const DrawnItem& i : run.document.texts(0))
            if (i.text == "서울 중구 명동 1")
                address = &i;
        QVERIFY2(address, qPrintable(PageText(run.document)));
        // Right-aligned in the recipient box (100, 520)-(1865, 555).
        const QSizeF size = TextSize(address->text, address->font);
        QVERIFY(address->at.x() >= 100 && address->at.x() + size.width() <= 1865 + 1);
        // Left-aligned text could also lie inside the box, so the right edge is bounded from
        // below: it must end between 1835 and 1866.
        QVERIFY(address->at.x() + size.width() >= 1865 - 30);
        QVERIFY(address->at.y() >= 520 - 20 && address->at.y() <= 555);
        QVERIFY(!PageText(run.document).contains("박서우"));
    }

    // Every kind of a demo customer as a PDF (VAVE_NOTICE_PDF_DIR keeps them
    // to look at); the merged letters as well.
    void pdfOfEveryKind() {
        t->clearAll();
        DemoOptions options;
        options.customers = 6;
        GenerateDemoData(t->db(), options);
        Query q(t->db());
        // Dunning adds up two unpaid instalments, so the customer needs at least two. Ordering by
        // number makes the choice repeatable for the same data.
        q.sql("select 고객번호 from 고객할부 where 납부 = :f group by 고객번호 having count(*) >= 2 order by 고객번호")
            .bind("f", false)
            .open();
        QVERIFY(q.first());
        const QString number = q.text("고객번호");
        t->exec("update 고객 set 우송지 = :p0 where 고객번호 = :p1", {"111", number});
        const OwnCompany company = LoadOwnCompanies(t->db()).value(0);
        QTemporaryDir tmp;
        const QString dir = qEnvironmentVariable("VAVE_NOTICE_PDF_DIR", tmp.path());
        QDir().mkpath(dir);
        // Mode 0 draws every kind; mode 1 merges only those with a template, as the others would
        // be drawn again.
        for (int mode = 0; mode < 2; ++mode)
            for (int kind = 0; kind < kNoticeKinds; ++kind) {
                if (mode == 1 && NoticeTemplateFile(kind).isEmpty())
                    continue;
                NoticeRunRequest r = Request(kind, {number});
                r.company = company;
                r.templateMode = mode == 1;
                r.due = Today().addDays(14);
                r.today = Today();
                r.overdue = ComputeOverdue(kind, *LoadNoticeCustomer(t->db(), number));
                NoticeRun run;
                QString error;
                QVERIFY2(PrepareNoticeRun(t->db(), r, &run, &error), qPrintable(error));
                const QString path = QString("%1/%2-%3.pdf").arg(dir, mode ? "merged" : "drawn").arg(kind);
                PdfOutput pdf(path);
                QVERIFY2(FinishSlipRun(t->db(), pdf, run.document, run.log, &error), qPrintable(error));
                QVERIFY(QFileInfo(path).size() > 1000);
            }
    }
};

// The class is declared in a .cpp file, so its moc output is included below; without it the
// Q_OBJECT parts would be undefined at link time.
QTEST_MAIN(TestNotices)
#include "documents/tests/test_notices.moc"
