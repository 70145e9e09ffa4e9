// The requests against the stand-in VAN library: what reaches the library
// (its journal), what is stored, and what happens when the library is
// missing or the data server refuses the rows.
#include "core/helpers.h"
#include "payments/card_payment.h"
#include "payments/cash_receipt.h"
#include "payments/payment_rules.h"
#include "payments/payment_settings.h"
#include "payments/pos_util.h"
#include "payments/tests/payment_fixture.h"
#include "testing/commit_drop_proxy.h"
#include "testing/hostile_files.h"

#include <QDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace payments;

namespace {

// A fixed clock, so that stored times can be written out in the tests: 13:45:07 on this day
// appears in 승인일시 as 202501151345070.
const QDateTime kNow(QDate(2025, 1, 15), QTime(13, 45, 7));

// A complete cash receipt request that is approved as it stands. It is returned by value, so each
// test changes its own copy. 11000 splits into a supply of 10000 and a tax of 1000.
CashReceiptRequest cashRequest() {
    CashReceiptRequest r;
    r.terminal = "T1234567";
    r.identity = "01012345678";
    r.amount = 11000;
    r.officeCode = "0001";
    r.customerNo = "1230001";
    r.consultCode = "C01";
    r.sellerCode = "S01";
    return r;
}

// A complete card request, except that cardText is left empty: CheckCardRequest() builds it from
// the number and the validity. A test therefore runs the check before RunCardPayment().
CardPaymentRequest cardRequest() {
    CardPaymentRequest r;
    r.terminal = "T1234567";
    r.cardNumber = "5409-1234-1234-3456";
    r.year = "27";
    r.month = "12";
    r.total = 10000;
    r.months = 3;
    r.approvalDate = QDate(2025, 1, 15);
    r.approvalNo = "12345678";
    r.officeCode = "0001";
    r.customerNo = "123-0001";
    return r;
}

// Gives an empty array for a missing file as well as for an empty one, so a caller that needs the
// file to exist must check for content.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs as an ordinary user for a while: root may write any folder, so a
// program folder that cannot be written is only seen as another user.
class AsOrdinaryUser {
public:
    static constexpr uid_t kUser = 65534;
    // Changes only the effective user and only when started as root. The real user stays root,
    // which is what allows the destructor to switch back.
    AsOrdinaryUser() : was_(::geteuid()) {
        if (was_ == 0 && ::seteuid(kUser) != 0)
            qFatal("seteuid");
    }
    // A failed QVERIFY or QCOMPARE returns from the test function, and this destructor still runs
    // then, so later tests get root back. If the switch fails the whole run is aborted, as the
    // remaining tests would run as the wrong user.
    ~AsOrdinaryUser() {
        if (was_ == 0 && ::seteuid(0) != 0)
            qFatal("seteuid back");
    }

private:
    uid_t was_;
};

void setMode(const QString& path, mode_t mode) {
    if (::chmod(QFile::encodeName(path).constData(), mode) != 0)
        qFatal("chmod %s", qPrintable(path));
}

}  // namespace

class TestPaymentRequests : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    // Replaced before each test. The new object is built before the old one is destroyed, so the
    // environment already names the new journal when the old folder goes away.
    std::unique_ptr<StandInVan> van;

    // Asked for at each use instead of being kept, because init() resets the loaded library. A
    // library that does not load aborts the run, since no request could be tested without it.
    VanLibrary& library() {
        QString error;
        VanLibrary* lib = PaymentVanLibrary(&error);
        if (!lib)
            qFatal("%s", qPrintable(error));
        return *lib;
    }
    // Reads only the first row, without any ordering, so it suits tests that leave a single row in
    // 카드. An empty list means there is no row.
    QStringList cardRow(const QString& columns) {
        Query q(tdb.db());
        q.sql("select " + columns + " from 카드").open();
        QStringList out;
        if (q.first())
            for (int c = 0; c < q.columnCount(); ++c)
                out << q.text(c);
        return out;
    }
    QString workText() {
        Query q(tdb.db());
        q.sql("select 작업상황 from 상황").open();
        return q.first() ? q.text(0) : QString();
    }

private slots:
    void init() {
        tdb.clearAll();
        van = std::make_unique<StandInVan>(tdb);
        QFile::remove(PendingJournalPath());
    }

    void cashApprovalStoresBothRows() {
        const CashReceiptOutcome out = RunCashReceipt(library(), tdb.db(), cashRequest(), kNow);
        QCOMPARE(out.code, 0);
        QVERIFY(out.store.stored);
        const QStringList lines = van->lines();
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines[0].section(' ', 0, 1), QString("FDIK_CashReceiptAuth rc=0"));
        // The tax goes out as the last input, 1000 of 11000. The "00" marks a personal receipt,
        // stored as GI; the business receipt in the next test sends "01" and is stored as JC.
        QCOMPARE(StandInVan::args(lines[0]), QStringList({"T1234567", "000001", "DEV001", "MINFO", "01*******78=", "K",
                                                          "00", "11000", "0", "1000"}));
        const QStringList row = cardRow("결제구분, 승인구분, 거래구분, 카드번호, 유효년월, 금액, 공급가, 세액, 할부, "
                                        "승인일시, 메시지, 사업장코드, 고객번호, 상담코드, 담당코드");
        QCOMPARE(row.mid(0, 9), QStringList({"CASH", "SI", "GI", "010****5678", "00", "11000", "10000", "1000", "0"}));
        QCOMPARE(row[9], QString("202501151345070"));
        // Reason, response and notice cut to 50 bytes, at a syllable.
        QCOMPARE(row[10], QString("거래취소 정상승인 현금영수증 발급완료 국세청 홈택"));
        // A Korean syllable takes two bytes in the code page. The text has 22 syllables and 5
        // spaces, 49 bytes; one more syllable would make 51, so the cut stops one byte short of
        // 50.
        QCOMPARE(CodePageLength(row[10]), 49);
        QCOMPARE(row.mid(11), QStringList({"0001", "1230001", "C01", "S01"}));
        QCOMPARE(workText(), QString("현금영수증발급(11,000원)"));
        QVERIFY(out.message.startsWith("응답코드=[0000]\r\n전표출력 Flag=[Y]\r\n"));
    }

    // However the cancellation was chosen, it goes out and is stored with
    // negative amounts, and names the approval it cancels.
    void cashCancellationIsNegative() {
        CashReceiptRequest r = cashRequest();
        r.cancel = true;
        r.amount = 10000;   // typed positive, mode chosen with the mouse
        r.approvalNo = "87654321";
        r.approvalDate = QDate(2025, 1, 15);
        r.reason = 2;
        r.business = true;
        QCOMPARE(RunCashReceipt(library(), tdb.db(), r, kNow).code, 0);
        // The positive 10000 leaves as -10000 with a tax of -909, which is -10000 / 11 without its
        // fraction. The cancelled approval follows with its number, its date as yyMMdd, and the
        // reason.
        QCOMPARE(StandInVan::args(van->lines().value(0)),
                 QStringList({"T1234567", "000001", "DEV001", "MINFO", "0", "01*******78", "K", "01", "-10000", "0",
                              "-909", "87654321", "250115", "2"}));
        QCOMPARE(cardRow("승인구분, 거래구분, 금액, 공급가, 세액"), QStringList({"CS", "JC", "-10000", "-9091", "-909"}));
        QCOMPARE(workText(), QString("현금영수증발급취소(-10,000원)"));
    }

    void refusalStoresNothing() {
        CashReceiptRequest r = cashRequest();
        r.identity = "9999123456";
        const CashReceiptOutcome out = RunCashReceipt(library(), tdb.db(), r, kNow);
        QCOMPARE(out.code, -1000);
        QCOMPARE(out.message, QString("<<현금영수증 승인 오류>>\r\n----------------------------\r\n오류코드 : -1000\r\n"
                                      "응답코드가 '0000'이 아님"));
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 0);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 상황"), 0);
    }

    // The four card calls, each input at its place.
    void cardArgumentOrder_data() {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("telephone");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QStringList>("args");
        // The card text as the call journal shows it: the first six and last four digits of the
        // number, the rest and the validity masked.
        const QString card = "540912******3456=****";
        // The two flags select one of four library functions, whose inputs differ in number and
        // place. The approval sends an empty second input where the others send 000001, and only
        // the telephone approval carries an approval number without being a cancellation.
        QTest::newRow("approval") << false << false << "FDIK_CreditAuth_SimpleEx"
                                  << QStringList{"T1234567", "", "DEV001", "MINFO", card, "K", "03", "10000", "",
                                                 "909", "", "", "", ""};
        QTest::newRow("cancel") << true << false << "FDIK_CreditCancel_SimpleEx"
                                << QStringList{"T1234567", "000001", "DEV001", "MINFO", "0", card, "K", "03",
                                               "-10000", "", "-909", "12345678", "250115", "", "", "00", ""};
        QTest::newRow("telephone") << false << true << "FDIK_CreditTelAuth_Simple"
                                   << QStringList{"T1234567", "000001", "DEV001", "MINFO", card, "K", "03", "10000",
                                                  "", "909", "12345678", "250115"};
        QTest::newRow("telephone cancel") << true << true << "FDIK_CreditTelCancel_Simple"
                                          << QStringList{"T1234567", "000001", "DEV001", "MINFO", card, "K", "03",
                                                         "-10000", "", "-909", "12345678", "250115"};
    }
    void cardArgumentOrder() {
        QFETCH(bool, cancel);
        QFETCH(bool, telephone);
        CardPaymentRequest r = cardRequest();
        r.cancel = cancel;
        r.telephone = telephone;
        // Needed for more than its verdict: the check fills r.cardText, which the library call
        // then sends.
        QVERIFY(!CheckCardRequest(r, true));
        const CardPaymentOutcome out = RunCardPayment(library(), tdb.db(), r, kNow, "0002");
        QCOMPARE(out.code, 0);
        const QString line = van->lines().value(0);
        QTEST(line.section(' ', 0, 0), "function");
        QTEST(StandInVan::args(line), "args");
        const QStringList row = cardRow("결제구분, 승인구분, 거래구분, 카드번호, 유효년월, 입력번호, 금액, 세액, 할부, "
                                        "승인일시, 고객번호, 카드사, 매입사");
        QCOMPARE(row.mid(0, 2), QStringList({"CARD", cancel ? "CS" : "SI"}));
        QCOMPARE(row[2], QString(telephone ? "JH" : "KI"));
        // The stored row masks the third group of the number, in 카드번호 and again in 입력번호. The
        // validity is stored as year then month, 2712 for month 12 and year 27.
        QCOMPARE(row.mid(3, 6), QStringList({"5409-1234-****-3456", "2712", "5409-1234-****-3456=2712",
                                             cancel ? "-10000" : "10000", cancel ? "-909" : "909", "3"}));
        QCOMPARE(row[9].size(), 15);
        // The request has the customer number as 123-0001; it is stored without the dash.
        QCOMPARE(row[10], QString("1230001"));
        QCOMPARE(row[11], QString("스탠드인카드(테스트발급)"));
        QCOMPARE(row[12], QString("테스트매입"));
        QCOMPARE(workText(), QString(cancel ? "카드 결제 취소(-10,000원)" : "카드 결제(10,000원)"));
        QCOMPARE(out.message.split("\r\n").size(), telephone ? 21 : 22);
        if (telephone)
            QCOMPARE(out.resultRows[7], QString("12345678"));
    }

    // Outputs come back cut to their widths; the stand-in fills each exactly.
    void outputsFilledToWidth() {
        // Calls the library directly, below the request code, so the 14 inputs must stand in the
        // same places as in the approval case of cardArgumentOrder_data().
        QList<QByteArray> in = {"T1234567", "", "DEV001", "MINFO", "5409123412343456=2712", "K", "00", "1000", "",
                                "91", "", "", "", ""};
        const VanReply r = library().call(VanFunction::CreditAuth, in);
        QCOMPARE(r.code, 0);
        // Comparing each output with its declared width shows a value that lost its last character
        // or ran into its neighbour.
        QCOMPARE(r.outputs.size(), 23);
        for (int i = 0; i < 23; ++i)
            QCOMPARE(r.outputs[i].size(), VanOutputWidths(VanFunction::CreditAuth)[i]);
    }

    void cardChecksInOrder() {
        // The request starts with several mistakes at once and they are put right one by one. Each
        // call must report the first one left, so the test fixes the order of the checks as well
        // as their texts.
        CardPaymentRequest r = cardRequest();
        r.terminal.clear();
        r.telephone = true;
        r.approvalNo.clear();
        r.year = "7";
        r.total = 0;
        r.cardNumber = "1234";
        // The terminal is empty in both calls; the second argument alone decides between the two
        // messages.
        QCOMPARE(CheckCardRequest(r, false)->text, NoTerminalAnywhere().text);
        QCOMPARE(CheckCardRequest(r, true)->text, QString("단말기번호가 없으므로 결제불가합니다"));
        r.terminal = "T1";
        QCOMPARE(CheckCardRequest(r, true)->caption, QString("개시거래 오류"));
        QVERIFY(CheckCardRequest(r, true)->text.startsWith("전화승인일 때는 승인번호가 있어야 합니다\n"));
        // Three digits are enough for the check that a number is present, but not for the later
        // check of its form, which reports it only after the card has been put right.
        r.approvalNo = "123";
        QCOMPARE(CheckCardRequest(r, true)->text, QString("유효기간은 모두 2자리씩 입력해야 합니다"));
        r.year = "27";
        QCOMPARE(CheckCardRequest(r, true)->text, QString("결재금액이 0이 될 수 없습니다."));
        r.total = 5000;
        // Emptied so that the check has to build the card text again from the present number,
        // which with four digits is too short.
        r.cardText.clear();
        QCOMPARE(CheckCardRequest(r, true)->text, QString("카드를 다시 읽혀주십시오."));
        r.cardNumber = "5409123412343456";
        r.cardText.clear();
        QCOMPARE(CheckCardRequest(r, true)->text, QString("전화승인번호가 잘못되었습니다."));
        r.approvalNo = "12345678";
        QVERIFY(!CheckCardRequest(r, true));
        QCOMPARE(r.cardText, QString("5409123412343456=2712"));
        // no more than a slip carries, either sign
        for (qint64 total : {qint64(1'000'000'000'000), qint64(-1'000'000'000'000)}) {
            // One million million is refused with either sign, since a cancellation may be entered
            // as a negative total. The largest accepted total is one less, 999,999,999,999, which
            // has twelve digits.
            r.total = total;
            const auto refused = CheckCardRequest(r, true);
            QVERIFY(refused);
            QCOMPARE(refused->text, AmountBoundText());
        }
        r.total = 999'999'999'999;
        QVERIFY(!CheckCardRequest(r, true));
    }

    void noCompanyFallsBackToTheSetting() {
        CardPaymentRequest r = cardRequest();
        r.officeCode.clear();
        QVERIFY(!CheckCardRequest(r, true));
        // The request names no company, so the row takes the setting passed as last argument,
        // which is 0002 as long as the ini file has no other value.
        QCOMPARE(RunCardPayment(library(), tdb.db(), r, kNow, PaymentSettings::Read().defaultOfficeCode).row.officeCode,
                 QString("0002"));
        // The second Read() must see the new value, so the settings may not be kept from the first
        // call.
        WriteIniValue("Environment.ini", "VAN", "DefaultOfficeCode", "0007");
        QCOMPARE(PaymentSettings::Read().defaultOfficeCode, QString("0007"));
    }

    // Approved at the VAN, refused by the data server: neither row stays
    // (one transaction), the approval waits in the journal and is written by
    // the next try.
    void databaseFailureKeepsTheApproval() {
        // Without 상황 the second of the two inserts fails after the VAN has approved. The table
        // comes back before the first check, because a failed check leaves the function at once
        // and would otherwise leave later tests without it.
        DropTable(tdb, "상황");
        const CashReceiptOutcome out = RunCashReceipt(library(), tdb.db(), cashRequest(), kNow);
        RestoreTable(tdb, "상황");
        QCOMPARE(out.code, 0);
        QVERIFY(!out.store.stored);
        QVERIFY(out.store.journaled);
        QVERIFY(!out.store.error.isEmpty());
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 0);
        const QVector<CardRow> pending = PendingPayments();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending[0].cardNumber, QString("010****5678"));
        QFile journal(PendingJournalPath());
        QVERIFY(journal.open(QIODevice::ReadOnly));
        // The journal may hold the identity only in its masked form, and no group or other user
        // may read the file.
        QVERIFY(!journal.readAll().contains("01012345678"));
        QCOMPARE(QFile(PendingJournalPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        QCOMPARE(RetryPendingPayments(tdb.db()).left, 0);
        // The retry stores the time of the approval itself, not the time of the retry.
        QCOMPARE(cardRow("승인일시, 금액, 세액"), QStringList({"202501151345070", "11000", "1000"}));
        QCOMPARE(workText(), QString("현금영수증발급(11,000원)"));
        QVERIFY(PendingPayments().isEmpty());
    }

    // A journal that is a pipe, a device or 2 GiB is neither read (no hang,
    // no exhausted memory) nor replaced (it may hold approvals); the message
    // names it.
    void journalThatIsNoFileIsLeftAlone_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& k : hostile::Kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void journalThatIsNoFileIsLeftAlone() {
        QFETCH(QString, kind);
        const QString path = PendingJournalPath();
        // Puts something other than an ordinary journal at the path. Reading it must give an empty
        // list and a message, and the retry then has nothing left to store.
        QVERIFY(hostile::Make(kind, path));
        QString problem;
        QVERIFY(PendingPayments(&problem).isEmpty());
        QVERIFY2(problem.contains(path), qPrintable(problem));
        QCOMPARE(RetryPendingPayments(tdb.db()).left, 0);
        // Now both ways of keeping the approval fail: the database refuses the rows and the
        // journal cannot be written. The outcome must say neither stored nor journaled, and name
        // the path.
        DropTable(tdb, "상황");
        const CashReceiptOutcome out = RunCashReceipt(library(), tdb.db(), cashRequest(), kNow);
        RestoreTable(tdb, "상황");
        QVERIFY(!out.store.stored);
        QVERIFY(!out.store.journaled);
        QVERIFY2(out.store.error.contains(path), qPrintable(out.store.error));
        const QFileInfo after(path);
        // Only the kind "zero" is made as a link. If it is still a link, and the huge file still
        // has its 2,147,483,648 bytes, the payment did not put a new file in their place.
        QCOMPARE(after.isSymLink(), kind == "zero");
        if (kind == "huge")
            QCOMPARE(after.size(), qint64(2) << 30);
        QFile::remove(path);
    }

    // The program folder cannot be written: the journal stays as it was and
    // every retry says so; the approval it lists is stored once, however
    // often the retry runs.  With the folder writable again the stored
    // approval leaves the journal without being stored again.
    void journalThatCannotBeRewrittenIsReported() {
        DropTable(tdb, "상황");
        QVERIFY(RunCashReceipt(library(), tdb.db(), cashRequest(), kNow).store.journaled);
        RestoreTable(tdb, "상황");
        const QString journal = PendingJournalPath();
        const QByteArray before = fileBytes(journal);
        QVERIFY(!before.isEmpty());
        // The ordinary user reads the journal (its own) but may not write
        // the folder; the SQLite files stay writable for it.
        QCOMPARE(::chown(QFile::encodeName(journal).constData(), AsOrdinaryUser::kUser, AsOrdinaryUser::kUser), 0);
        setMode(AppPath(), 0755);
        if (!tdb.isPostgres()) {
            // SQLite creates its own journal files beside the database, so the folder must be
            // writable as well as the files in it.
            setMode(tdb.config().folder, 0777);
            for (const QString& f : QDir(tdb.config().folder).entryList(QDir::Files))
                setMode(QDir(tdb.config().folder).filePath(f), 0666);
        }
        {
            // The inner block ends the switch of user before the folder's mode is changed back,
            // which the ordinary user may not do.
            AsOrdinaryUser user;
            for (int attempt = 0; attempt < 3; ++attempt) {
                const RetryResult r = RetryPendingPayments(tdb.db());
                QCOMPARE(r.left, 0);
                // The first try stores the approval and the later ones find it already there.
                // `left` is 0 each time, as it counts approvals not yet stored, not lines still in
                // the journal.
                QCOMPARE(r.stored + r.alreadyStored, 1);
                QVERIFY2(r.journalError.contains("payments-pending.jsonl"), qPrintable(r.journalError));
            }
        }
        setMode(AppPath(), 0700);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 1);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 상황"), 1);
        QCOMPARE(fileBytes(journal), before);
        // With the folder writable, the approval is recognised as stored and the emptied journal
        // is deleted.
        const RetryResult r = RetryPendingPayments(tdb.db());
        QCOMPARE(r.alreadyStored, 1);
        QCOMPARE(r.stored, 0);
        QVERIFY2(r.journalError.isEmpty(), qPrintable(r.journalError));
        QVERIFY(!QFile::exists(journal));
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 1);
    }

    // An approval is stored once by its number, date and kind: storing it
    // again (a repeat of a try whose answer was lost) writes nothing.
    void approvalStoredOnce() {
        const CashReceiptOutcome out = RunCashReceipt(library(), tdb.db(), cashRequest(), kNow);
        QVERIFY(out.store.stored);
        QVERIFY(!out.store.alreadyStored);
        const StoreResult again = StorePayment(tdb.db(), out.row);
        // `stored` means that the approval is in the database, whoever wrote it; `alreadyStored`
        // tells that this call wrote nothing.
        QVERIFY(again.stored);
        QVERIFY(again.alreadyStored);
        QVERIFY(!again.journaled);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 1);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 상황"), 1);
        // the same number on another day is another approval
        CardRow other = out.row;
        // Replaces the eight digits of the date and keeps the time, so the row differs from the
        // first one only in its day.
        other.approvedAt = "20250116" + other.approvedAt.mid(8);
        QVERIFY(!StorePayment(tdb.db(), other).alreadyStored);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 2);
    }

    // The server commits the two rows but its answer is lost: the desk looks
    // the approval up on a new connection, finds it stored, tells so and
    // keeps nothing in the journal; a later retry stores nothing.
    void lostCommitAnswerFindsTheApprovalStored() {
        if (!tdb.isPostgres())
            QSKIP("an embedded SQLite database has no server connection to lose");
        // Only the desk's connection runs through the relay. The row counts below use tdb.db(),
        // which is not cut, so they show what the server really holds.
        CommitDropProxy relay(tdb.config());
        DbConnection desk;
        QString err;
        QVERIFY2(desk.open(relay.config(), &err), qPrintable(err));
        relay.dropNextCommitAnswer();
        const CashReceiptOutcome out = RunCashReceipt(library(), desk, cashRequest(), kNow);
        // Shows that the answer was really lost; without this check the test could pass on an
        // ordinary commit.
        QCOMPARE(relay.droppedAnswers(), 1);
        QVERIFY2(out.store.stored, qPrintable(out.store.error));
        QVERIFY(!out.store.journaled);
        QVERIFY2(out.store.notice.contains("저장되어 있습니다"), qPrintable(out.store.notice));
        QVERIFY(PendingPayments().isEmpty());
        QCOMPARE(RetryPendingPayments(desk).stored, 0);
        QVERIFY(StorePayment(desk, out.row).alreadyStored);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 카드"), 1);
        QCOMPARE(CountRows(tdb.db(), "select count(*) from 상황"), 1);
    }

    void missingLibrarySaysWhereItLooked() {
        WriteIniValue("Environment.ini", "VAN", "VanLibrary", "libnot-there.so");
        ResetPaymentVanLibrary();
        QString error;
        QVERIFY(!PaymentVanLibrary(&error));
        QVERIFY(error.contains("libnot-there.so"));
        QVERIFY(error.contains(AppPath() + "libnot-there.so"));
        QVERIFY(error.contains("LD_LIBRARY_PATH"));
        QVERIFY(error.contains("[VAN] VanLibrary"));
    }

    void terminalOpening() {
        DownloadResult r = PosDownload(library(), "T1234567", "1234567890");
        QCOMPARE(r.code, 0);
        const QStringList lines = r.infoText.split("\r\n");
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines[0], QString("전표출력 Flag=[Y]"));
        QCOMPARE(lines[1], QString("응답메시지=[정상승인]"));
        // An output without a value keeps its line with empty brackets, so the text has nine lines
        // whatever the library fills in.
        QCOMPARE(lines[7], QString("대리점전화번호=[]"));
        QCOMPARE(StandInVan::args(van->lines().value(0)),
                 QStringList({"T1234567", "000001", "DEV001", "__TEST__", "1234567890", "1.0"}));
        QCOMPARE(PosDownload(library(), "T1234567", "0000000000").code, -28);
    }
};

QTEST_MAIN(TestPaymentRequests)
#include "payments/tests/test_payment_requests.moc"
