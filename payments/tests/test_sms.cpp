// The SMS layer against the stand-in web-office library: the requests as it
// journals them, the replies read, the tags, the call-back numbers, the send
// loop that notes in 상황 only what the service accepted, and the text
// library's SEQ.
#include "core/db.h"
#include "core/helpers.h"
#include "payments/card_sms.h"
#include "payments/sms_sending.h"
#include "payments/tests/sms_fixture.h"
#include "payments/van_library.h"
#include "schema/schema.h"
#include "testing/test_database.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace payments;

namespace {

WebOfficeAccount account() { return {" office.example ", "SECRET-KEY-9", " user1 ", "P1234"}; }

// Reads the message back with a real XML parser, which undoes escapes and joins neighbouring CDATA
// sections. If the element is missing or the XML is broken, the parser's error becomes the result,
// so the comparison in the test fails with the reason in view.
QString messageOf(const QString& request) {
    QXmlStreamReader x(request);
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sms_send_msg"))
            return x.readElementText();
    return "<not found: " + x.errorString() + ">";
}

}  // namespace

class TestSms : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    // The journal the tests read. init() replaces it before each test; the assignment builds the
    // new object before it destroys the previous one, so the two exist together for a moment.
    std::unique_ptr<StandInWebOffice> office;

    // Flattens a result to one string per row with "|" between the columns, so a test can compare
    // whole tables with a string list. The row order is that of the SQL, so a query for several
    // rows needs an order by.
    QStringList rows(const QString& sql) {
        Query q(tdb.db());
        q.sql(sql).open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList r;
            for (int c = 0; c < q.columnCount(); ++c)
                r << q.text(c);
            out << r.join('|');
        }
        return out;
    }
    // Has to return a reference, so it cannot use QVERIFY, which leaves the function without a
    // value. A library that fails to load therefore ends the whole run through qFatal.
    WebOfficeLibrary& lib() {
        QString error;
        WebOfficeLibrary* l = SmsWebOfficeLibrary(&error);
        if (!l)
            qFatal("%s", qPrintable(error));
        return *l;
    }

private slots:
    void init() {
        tdb.clearAll();
        office = std::make_unique<StandInWebOffice>();
    }

    // The exact request of a send, the call-back number without "-", the
    // account trimmed; the link key reaches the library but not the journal.
    void sendRequestAsJournaled() {
        QString why;
        QVERIFY(SendSms(lib(), account(), " 02-123-4567 ", "01011112222", "안녕 <b> & \"x\"", &why));
        const QStringList j = office->lines();
        QCOMPARE(j.size(), 1);
        // The message stands in a CDATA section, so its markup and quotes appear unescaped, unlike
        // the values in the other elements.
        QCOMPARE(j[0], QString("GetParam domain=office.example user=user1 partner=P1234 key=set request="
                               "<?xml version='1.0' encoding='UTF-8'?><HiworksBillData><method>sms_send</method>"
                               "<sms_callback>021234567</sms_callback><sms_receiver>01011112222</sms_receiver>"
                               "<sms_send_msg><![CDATA[안녕 <b> & \"x\"]]></sms_send_msg></HiworksBillData>"));
        QVERIFY(!j[0].contains("SECRET"));
    }

    void valuesEscapedAndCdataSplit_data() {
        QTest::addColumn<QString>("message");
        QTest::newRow("cdata end") << "a]]>b";
        // "]]>" ends a CDATA section, so a message that contains it must be spread over several
        // sections. Two in a row check that the split is repeated.
        QTest::newRow("twice") << "]]>]]>";
        QTest::newRow("lines") << "첫줄\n둘째 ]]><x/>";
    }
    // Checks the message by parsing it back, not by its exact split, so the place of the split may
    // change. The second half sends the same text through SendSms and the journal, to show that it
    // survives the whole path, line breaks included.
    void valuesEscapedAndCdataSplit() {
        QFETCH(QString, message);
        const QString r = SmsSendRequest("0<2>&'", "010", message);
        QCOMPARE(messageOf(r), message);
        QVERIFY(r.contains("<sms_callback>0&lt;2&gt;&amp;&apos;</sms_callback>"));
        QString why;
        QVERIFY(SendSms(lib(), account(), "02", "010", message, &why));
        QCOMPARE(messageOf(StandInWebOffice::request(office->lines().value(0))), message);
    }

    void remainCheck() {
        qputenv("WEB_OFFICE_STANDIN_REMAIN", "1234");
        QString reply, error;
        QVERIFY(lib().getParam(RemainCheckRequest(), account().trimmed(), &reply, &error));
        QCOMPARE(StandInWebOffice::request(office->lines().value(0)),
                 QString("<?xml version='1.0' encoding='UTF-8'?><HiworksBillData><method>sms_remain_check</method>"
                         "</HiworksBillData>"));
        qint64 n = -1, after = -1;
        QCOMPARE(ParseRemainingCount(reply, &n), RemainParse::Count);
        // Messages accepted by earlier tests in this process have already lowered the count, so an
        // exact 1,234 cannot be expected. The test relies on the difference instead: one accepted
        // message lowers the count by one.
        QVERIFY(n > 0 && n <= 1234);
        QString why;
        QVERIFY(SendSms(lib(), account(), "02", "010", "x", &why));
        QVERIFY(lib().getParam(RemainCheckRequest(), account().trimmed(), &reply, &error));
        QCOMPARE(ParseRemainingCount(reply, &after), RemainParse::Count);
        QCOMPARE(after, n - 1);
        QCOMPARE(ParseRemainingCount("<x>5</x>", &n), RemainParse::NoMarkers);
        // Both markers are present but in the wrong order, which counts as not found. Searching
        // for them separately would give a negative length between them.
        QCOMPARE(ParseRemainingCount("</shared><shared>5", &n), RemainParse::NoMarkers);
        QCOMPARE(ParseRemainingCount("<shared>abc</shared>", &n), RemainParse::NotANumber);
    }

    void texts() {
        QCOMPARE(CleanPhoneNumber("010-12/34'5678"), QString("01012345678"));
        // Dashes, slashes and apostrophes are removed but blanks stay, so trimming is a separate
        // step for the caller.
        QCOMPARE(CleanPhoneNumber(" 010 1"), QString(" 010 1"));
        // A replacement that contains its own tag must not be searched again, or the loop would
        // not end.
        QCOMPARE(ReplaceTag("<고객명>님 <고객명>", "<고객명>", "<고객명>"), QString("<고객명>님 <고객명>"));
        QCOMPARE(ReplaceTag("<고객명>님 <고객명>", "<고객명>", "홍"), QString("홍님 홍"));
        QCOMPARE(ReplaceTag("없음", "<금액>", "1"), QString("없음"));
        SmsTarget t = TargetRow(true, "홍길동", "123-0001", "010-1111-2222");
        // The date and the amount are not passed in above; they are the fixed values that
        // TargetRow puts into its rows.
        QCOMPARE(FillSmsTemplate(kDefaultSmsTemplate, t, "본사"),
                 QString("홍길동님, 안녕하세요 \n본사입니다.\n2025-01-20까지 30,000원을\n납입하시기 바랍니다"));
        // Without a target there is nothing to fill in, so the preview shows the template with its
        // tags.
        QCOMPARE(SmsPreview("x<고객명>", {}, "본사"), QString("x<고객명>"));
        QCOMPARE(SmsPreview("x", {TargetRow(false, "a", "1", " - ")}, "본사"), QString("(휴대폰 번호 없음)"));
    }

    void callbackNumbers() {
        WriteIniValue("Environment.ini", "CALLNUM", "count", "2");
        WriteIniValue("Environment.ini", "CALLNUM", "0", "02-123-4567");
        WriteIniValue("Environment.ini", "CALLNUM", "1", "010-1111-2222");
        QStringList items = LoadCallbackNumbers();
        QCOMPARE(items, QStringList({"02-123-4567", "010-1111-2222"}));
        QVERIFY(!AddCallbackNumber(items, "02-123-4567"));
        QVERIFY(!AddCallbackNumber(items, "   "));
        // Duplicates are found by exact text, so a leading blank makes this a new number although
        // the digits are already in the list.
        QVERIFY(AddCallbackNumber(items, " 02-123-4567"));
        QCOMPARE(ReadIniValue("Environment.ini", "CALLNUM", "count"), QString("3"));
        QCOMPARE(LoadCallbackNumbers().size(), 3);
        // The entries are still in the file, but a count that is not a number makes the list
        // empty.
        WriteIniValue("Environment.ini", "CALLNUM", "count", "x");
        QVERIFY(LoadCallbackNumbers().isEmpty());
    }

    // Three rows, the first without a mobile number, the third refused by
    // the service: one message accepted and noted, two lines for the user.
    void sendLoopNotesOnlyAccepted() {
        qputenv("WEB_OFFICE_STANDIN_FAIL", "01033334444");
        WebOfficeAccount a = account();
        SmsBatch b;
        // The batch holds a pointer, so the account must outlive it. The domain cleared further
        // down therefore takes effect without setting the batch up again.
        b.account = &a;
        b.callback = "02-123-4567";
        b.tmpl = "<고객명>님 <금액>원";
        b.companyName = "본사";
        b.officeCode = "0001";
        b.today = QDate(2025, 1, 15);
        const QVector<SmsTarget> list = {TargetRow(true, "갑", "123-0001", ""),
                                         TargetRow(false, "을", "123-0002", "010-2"),
                                         TargetRow(true, "병", "123-0003", "010-2222-3333"),
                                         TargetRow(true, "정", "123-0004", "010-3333-4444")};
        const SmsBatchResult r = SendSmsToTargets(tdb.db(), lib(), b, list);
        QCOMPARE(r.sent, 1);
        QCOMPARE(r.problems.size(), 2);
        // The row numbers count from 0 over the full list, unselected rows included: the refused
        // row is the fourth entry and is reported as 3.
        QCOMPARE(r.problems[0], QString("0행: 휴대폰 번호 없음"));
        QVERIFY2(r.problems[1].startsWith("3행: 정(123-0004) 발송 실패: refused 01033334444"), qPrintable(r.problems[1]));
        QCOMPARE(rows("select 사업장코드, 고객번호, 작업일, 작업상황 from 상황"),
                 QStringList({"0001|1230003|2025-01-15|<문자발송>병님 30,000원"}));
        // The accepted and the refused message both reached the service. The row without a number
        // was stopped before it, and the unselected one was not tried.
        QCOMPARE(office->lines().size(), 2);
        // No call-back number, no office: nothing goes out.
        office->clear();
        b.callback.clear();
        QCOMPARE(SendSmsToTargets(tdb.db(), lib(), b, list).problems, QStringList({"발신번호가 없습니다"}));
        b.callback = "02";
        a.domain.clear();
        QCOMPARE(SendSmsToTargets(tdb.db(), lib(), b, list).problems, QStringList({"하이웍스 개설오피스가 없습니다"}));
        QVERIFY(office->lines().isEmpty());
    }

    // A library that gives no reply is a failure, noted nowhere.
    void noReplyIsFailure() {
        qputenv("WEB_OFFICE_STANDIN_FAIL", "null");
        WebOfficeAccount a = account();
        SmsBatch b{&a, "02", "x", "본사", "0001", QDate(2025, 1, 15)};
        const SmsBatchResult r = SendSmsToTargets(tdb.db(), lib(), b, {TargetRow(true, "병", "1230003", "010")});
        QCOMPARE(r.sent, 0);
        QCOMPARE(r.problems.size(), 1);
        QVERIFY(rows("select * from 상황").isEmpty());
    }

    void textLibrarySeq() {
        InsertEmoticon(tdb.db(), {"인사", "새해", "a", 0});
        InsertEmoticon(tdb.db(), {"인사", "새해", "b", 0});
        // SEQ counts within the trimmed title: " 새해 " joins the two texts of "새해" and gets 3,
        // while the new title after it starts at 1.
        QCOMPARE(InsertEmoticon(tdb.db(), {"인사", " 새해 ", "say \"hi\"", 0}), 3);
        QCOMPARE(InsertEmoticon(tdb.db(), {"기타", "생일", "c", 0}), 1);
        // Double quotes are stored as tabs and turned back into quotes by LoadEmoticons, so direct
        // SQL sees a different text from the one the user sees.
        QCOMPARE(rows("select 내용 from 이모티콘 where SEQ = 3"), QStringList({"say \thi\t"}));
        // Renamed to a title that has texts: its own next SEQ there.
        QCOMPARE(UpdateEmoticon(tdb.db(), "새해", 2, {"인사", "생일", "b2", 0}), 2);
        // The title stays the same, so the SEQ is kept although the category changes. The title
        // that lost a text is not renumbered: 1 and 3 remain.
        QCOMPARE(UpdateEmoticon(tdb.db(), "생일", 2, {"사과/격려", "생일", "b3", 0}), 2);
        QCOMPARE(rows("select 분류, 제목, 내용, SEQ from 이모티콘 order by 내용"),
                 QStringList({"인사|새해|a|1", "사과/격려|생일|b3|2", "기타|생일|c|1", "인사|새해|say \thi\t|3"}));
        QStringList shown;
        for (const Emoticon& e : LoadEmoticons(tdb.db()))
            shown << e.text;
        QVERIFY(shown.contains("say \"hi\""));
        DeleteEmoticon(tdb.db(), "생일", 2);
        QCOMPARE(LoadEmoticons(tdb.db()).size(), 3);
    }

    // The card form's template: every tag, the instalment months as the
    // customer reads them.
    void cardTemplate_data() {
        QTest::addColumn<QString>("months");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lump sum") << "0" << "일시불";
        QTest::newRow("empty") << "" << "일시불";
        QTest::newRow("three") << "3" << "3개월";
        QTest::newRow("twelve") << " 12" << "12개월";
    }
    void cardTemplate() {
        QFETCH(QString, months);
        QFETCH(QString, shown);
        // The values are matched to the fields by position. Blanks, a slash and an apostrophe are
        // put in on purpose, to show that the amount is trimmed and grouped and the mobile number
        // reduced to its digits.
        const CardSmsValues v{"김고객", "1230001", "010-1111/2222'", "본사", "2024-12-01", " 10000 ", months};
        QCOMPARE(FillCardSmsTemplate(kDefaultCardSmsTemplate, v),
                 "김고객님, Calvenor 본사입니다.\n10,000원 " + shown + " 결제해\n주셔서 감사합니다");
        // A tag the template code does not know stays in the text as typed.
        QCOMPARE(FillCardSmsTemplate("<고객번호> <휴대폰> <판매일> <결재금액> <없는태그>", v),
                 QString("1230001 01011112222 2024-12-01 10,000 <없는태그>"));
    }

    // One message to the customer's mobile, noted in 발송 with the day the
    // form was opened; a refusal is said and noted nowhere.
    void cardMessageSentAndLogged() {
        // The blanks and the line break around the message are trimmed before it is sent, and the
        // logged text matches what went out.
        CardSms sms{account(), " 02-123-4567", " 010-1111-2222 ", " 고맙습니다\n", "0001", "1230001", QDate(2025, 1, 14)};
        CardSmsResult r = SendCardSms(tdb.db(), lib(), sms);
        QVERIFY(r.sent && r.logged);
        QCOMPARE(r.line, QString("문자가 발송되었습니다"));
        QCOMPARE(office->lines().size(), 1);
        QVERIFY(office->lines()[0].contains("<sms_callback>021234567</sms_callback><sms_receiver>01011112222"
                                            "</sms_receiver><sms_send_msg><![CDATA[고맙습니다]]>"));
        QCOMPARE(rows("select 사업장코드, 일자, 고객번호, 내용 from 발송"), QStringList({"0001|2025-01-14|1230001|고맙습니다"}));
        qputenv("WEB_OFFICE_STANDIN_FAIL", "01011112222");
        r = SendCardSms(tdb.db(), lib(), sms);
        QVERIFY(!r.sent && !r.logged);
        QCOMPARE(r.line, QString("문자 발송 실패: refused 01011112222"));
        QCOMPARE(rows("select count(*) from 발송"), QStringList({"1"}));
        // Sent, but the row cannot be written: said so.
        qunsetenv("WEB_OFFICE_STANDIN_FAIL");
        // Dropping the table makes the insert fail after the service has accepted the message. The
        // refusal set above must be lifted first, or the send would stop before it got that far.
        const schema::Table& log = *schema::FindTable("발송");
        tdb.db().execute("drop table " + log.qualified());
        r = SendCardSms(tdb.db(), lib(), sms);
        // The table is put back before the checks, because a failed QVERIFY leaves the test at
        // once and later tests would find no table.
        for (const QString& create : schema::CreateStatements(log, tdb.isPostgres()))
            tdb.db().execute(create);
        QVERIFY(r.sent && !r.logged);
        QVERIFY2(r.line.startsWith("문자는 발송되었으나 발송 기록을 저장하지 못했습니다"), qPrintable(r.line));
    }

    // What stops a message before the service is asked.
    void cardMessageStops_data() {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("line");
        QTest::newRow("no call-back") << "" << "office.example" << "010-1" << "발신번호가 없습니다";
        // A call-back of nothing but separators and blanks counts as missing, as does the mobile
        // number in the last row.
        QTest::newRow("call-back of a company without phone") << " - " << "office.example" << "010-1"
                                                               << "발신번호가 없습니다";
        QTest::newRow("no office") << "02-1" << "" << "010-1" << "하이웍스 개설오피스가 없습니다";
        QTest::newRow("no mobile") << "02-1" << "office.example" << " -/ " << "휴대폰 번호가 없습니다";
    }
    void cardMessageStops() {
        QFETCH(QString, callback);
        QFETCH(QString, domain);
        QFETCH(QString, mobile);
        QFETCH(QString, line);
        WebOfficeAccount a = account();
        a.domain = domain;
        const CardSms sms{a, callback, mobile, "x", "0001", "1230001", QDate(2025, 1, 14)};
        // CardSmsRefusal gives the reason without sending, and SendCardSms must stop with the same
        // line. Each row breaks one condition, so the expected reason does not depend on the order
        // of the checks.
        QCOMPARE(CardSmsRefusal(sms), line);
        const CardSmsResult r = SendCardSms(tdb.db(), lib(), sms);
        QVERIFY(!r.sent);
        QCOMPARE(r.line, line);
        QVERIFY(office->lines().isEmpty());
        QCOMPARE(rows("select count(*) from 발송"), QStringList({"0"}));
    }

    // "잔여갯수": the count, -1 without a reply or without a library.
    void remainingCount() {
        // The stand-in counts down the messages this process had accepted.
        QString reply, error;
        qint64 n = 0;
        QVERIFY(lib().getParam(RemainCheckRequest(), account().trimmed(), &reply, &error));
        QCOMPARE(ParseRemainingCount(reply, &n), RemainParse::Count);
        QCOMPARE(QueryRemainingCount(&lib(), account()), std::optional<qint64>(n));
        // Failure is an optional that holds -1, not an empty optional, so has_value() does not
        // tell the two outcomes apart.
        QCOMPARE(QueryRemainingCount(nullptr, account()), std::optional<qint64>(-1));
        qputenv("WEB_OFFICE_STANDIN_FAIL", "null");
        QCOMPARE(QueryRemainingCount(&lib(), account()), std::optional<qint64>(-1));
    }
};

QTEST_GUILESS_MAIN(TestSms)
#include "payments/tests/test_sms.moc"
