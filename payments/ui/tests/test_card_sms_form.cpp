// The card payment form's SMS panel on the offscreen platform, clicking real
// widgets, against the stand-in VAN and web-office libraries: the template
// and its preview, the panel's buttons, the call-back number kept, the
// thank-you message after an approval with its 발송 row, and a refused
// message that leaves the approval as it was granted.
#include "core/app_paths.h"
#include "core/helpers.h"
#include "payments/card_sms.h"
#include "payments/handoff.h"
#include "payments/payment_settings.h"
#include "payments/tests/payment_fixture.h"
#include "payments/tests/sms_fixture.h"
#include "payments/ui/card_payment_form.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace payments;

namespace {

// The tests count on these values: prefix and sequence come back joined as 1230001 in 발송, and the
// mobile number reaches the service without hyphens as 01011112222.
PaymentHandOff demoCustomer() {
    PaymentHandOff h;
    h.customerPrefix = "123";
    h.customerSequence = "0001";
    h.customerName = "김고객";
    h.mobile = "010-1111-2222";
    h.sellerCode = "S01";
    h.registeredOffice = "0001";
    h.consultCode = "C01";
    return h;
}

}  // namespace

class TestCardSmsForm : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    std::unique_ptr<StandInVan> van;
    std::unique_ptr<StandInWebOffice> office;
    QVector<ShownBox> boxes;
    QList<QUrl> opened;

    // The domain goes into 그룹주소, and the phone with its area code gives the form's first call-back
    // number, 02-123-4567. An empty phone blanks the area code as well, so the row holds no part
    // of a number.
    void addCompany(const QString& domain, const QString& phone = "123-4567") {
        tdb.exec("insert into 자사 (업체명, 대표자, 주소, DDD, 전화, 사업자번호, 사업장코드, 단말기번호, 그룹주소, "
                 "사용자ID, 연동키) values ('본사', '대표', '서울', :p0, :p1, '123-45-67890', '0001', 'T1234567', :p2, "
                 "'user1', 'KEY-1')",
                 {phone.isEmpty() ? QString() : QString("02"), phone, domain});
    }
    QStringList rows(const QString& sql) { return RowTexts(tdb.db(), sql); }
    // The log also holds other calls, such as WebSearch, so only the send requests are picked out.
    // A refused message counts too, since its request was made.
    QStringList sends() const {
        QStringList out;
        for (const QString& l : office->lines())
            if (l.contains("<method>sms_send</method>"))
                out << l;
        return out;
    }
    // The outcome of a message stands below the card answer in txtMSG, so the last line is the one
    // to check.
    static QString lastLine(const TCARDGJForm& form) {
        return form.txtMSG->toPlainText().split('\n').last();
    }
    // The customer's card, 10,000 won in three months.
    void fillPayment(TCARDGJForm& form) {
        form.txtCARDNO->setText("5409123412343456");
        form.txtYHY->setText("27");
        form.txtYHM->setText("12");
        form.txtTOTALAMT->setFocus();
        // Typed key by key, so that the box's key handling and edit signals run as they do for a
        // user; setText() would pass them by.
        QTest::keyClicks(form.txtTOTALAMT, "10000");
        form.txtHBMONTH->setFocus();
        // The typed 3 has to replace what the month box already holds, not be added to it.
        form.txtHBMONTH->selectAll();
        QTest::keyClicks(form.txtHBMONTH, "3");
    }
    void open(TCARDGJForm& form) {
        form.ApplyHandOff(demoCustomer());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        // Each box is noted and answered with Ok in code, so a test need not wait for a click and
        // can check afterwards that none came up.
        ZRSys->Dlg->setAnswerer([this](const ShownBox& b) {
            boxes << b;
            return QMessageBox::Ok;
        });
        // Notes the address and reports success in place of opening a browser.
        SetDesktopOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void init() {
        tdb.clearAll();
        boxes.clear();
        opened.clear();
        van = std::make_unique<StandInVan>(tdb);
        office = std::make_unique<StandInWebOffice>();
        // Clearing the tables does not touch files, so the journal and the stored call-back
        // numbers are reset here; otherwise one test's leftovers would reach the next.
        QFile::remove(PendingJournalPath());
        WriteIniValue("Environment.ini", "CALLNUM", "count", "0");
    }

    // The template, its preview as the payment changes, and the panel's
    // buttons: the count, the web view, the sign-up page, a call-back
    // number kept, a message sent by hand as the preview was edited, and
    // "내용지우기".
    void panel() {
        addCompany("main.example");
        qputenv("WEB_OFFICE_STANDIN_REMAIN", "700");
        TCARDGJForm form(tdb.db());
        open(form);
        QCOMPARE(form.SendSMS->toPlainText(), QString(kDefaultCardSmsTemplate));
        // With nothing entered the preview already stands, with 0원 and 일시불. After fillPayment() it
        // reads 10,000원 and 3개월 without a further call, so it follows the boxes.
        QCOMPARE(form.edtSendMsg->toPlainText(), QString("김고객님, Calvenor 본사입니다.\n0원 일시불 결제해\n주셔서 감사합니다"));
        QCOMPARE(form.edtSmsCallback->text(), QString("02-123-4567"));
        fillPayment(form);
        QCOMPARE(form.edtSendMsg->toPlainText(), QString("김고객님, Calvenor 본사입니다.\n10,000원 3개월 결제해\n주셔서 감사합니다"));
        QTest::mouseClick(form.btnRemain, Qt::LeftButton);
        QCOMPARE(form.lbNum->text(), QString("700"));
        QTest::mouseClick(form.btnWeb, Qt::LeftButton);
        // The user name comes from the company row, which shows that the form filled the account
        // boxes from it.
        QCOMPARE(office->lines().last(), QString("WebSearch domain=main.example user=user1 key=set"));
        // Written after the form was built and still found, because the sign-up button reads the
        // settings at each click.
        WriteIniValue("Environment.ini", "WEBOFFICE", "JoinPage", "https://join.example/");
        QTest::mouseClick(form.btnJoin, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>({QUrl("https://join.example/")}));
        QVERIFY(!form.btnCharge->isEnabled());

        form.cbCallCenter->setFocus();
        QTest::keyClicks(form.cbCallCenter, "010-9999-8888");
        // Enter is what stores the number: the count goes from the 0 set in init() to 1, and the
        // number is kept under key 0. Typing alone already fills edtSmsCallback.
        QTest::keyClick(form.cbCallCenter, Qt::Key_Return);
        QCOMPARE(form.edtSmsCallback->text(), QString("010-9999-8888"));
        QCOMPARE(ReadIniValue("Environment.ini", "CALLNUM", "count"), QString("1"));
        QCOMPARE(ReadIniValue("Environment.ini", "CALLNUM", "0"), QString("010-9999-8888"));
        QCOMPARE(form.cbCallCenter->count(), 1);

        office->clear();
        // Blanks and line breaks around the text are to be trimmed, so the service and the 발송 row
        // both get the bare word. The typed call-back number goes out without its hyphens.
        form.edtSendMsg->setPlainText(" 감사합니다 \n");
        QTest::mouseClick(form.btnSendSMS, Qt::LeftButton);
        QCOMPARE(sends().size(), 1);
        QVERIFY(sends()[0].contains("<sms_callback>01099998888</sms_callback><sms_receiver>01011112222</sms_receiver>"
                                    "<sms_send_msg><![CDATA[감사합니다]]>"));
        QCOMPARE(rows("select 사업장코드, 일자, 고객번호, 내용 from 발송"),
                 QStringList({"0001|" + Today().toString(Qt::ISODate) + "|1230001|감사합니다"}));
        QCOMPARE(lastLine(form), QString("문자가 발송되었습니다"));
        // A message sent by hand is no payment, so 카드 stays empty although the payment boxes are
        // filled.
        QVERIFY(rows("select * from 카드").isEmpty());

        // A change of the template builds the preview anew and replaces the text edited by hand
        // above. <할부개월수> brings its own unit, 3개월, while <결제금액> gives the bare 10,000.
        form.SendSMS->setPlainText("<고객명> <할부개월수> <결제금액>");
        QCOMPARE(form.edtSendMsg->toPlainText(), QString("김고객 3개월 10,000"));
        QTest::mouseClick(form.btnClear, Qt::LeftButton);
        QCOMPARE(form.SendSMS->toPlainText(), QString());
        QCOMPARE(form.edtSendMsg->toPlainText(), QString());
        QVERIFY(boxes.isEmpty());
    }

    // "결제승인시 문자 동시발송": an approval sends one message to the
    // customer's mobile and writes its 카드, 상황 and 발송 rows; a
    // cancellation sends nothing.
    void approvalSendsOneMessage() {
        addCompany("main.example");
        TCARDGJForm form(tdb.db());
        open(form);
        fillPayment(form);
        QVERIFY(form.cbSendSMS->isVisible());
        QTest::mouseClick(form.cbSendSMS, Qt::LeftButton);
        QVERIFY(form.cbSendSMS->isChecked());
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QVERIFY(boxes.isEmpty());
        const QString text = "김고객님, Calvenor 본사입니다.\n10,000원 3개월 결제해\n주셔서 감사합니다";
        QCOMPARE(rows("select 승인구분, 금액, 할부 from 카드"), QStringList({"SI|10000|3"}));
        QCOMPARE(rows("select 작업상황 from 상황"), QStringList({"카드 결제(10,000원)"}));
        QCOMPARE(sends().size(), 1);
        // No call-back number was typed here, so the company's 02-123-4567 is used, again without
        // hyphens.
        QVERIFY(sends()[0].contains("<sms_callback>021234567</sms_callback><sms_receiver>01011112222</sms_receiver>"));
        QVERIFY(sends()[0].contains("<![CDATA[" + text + "]]>"));
        QCOMPARE(rows("select 사업장코드, 고객번호, 내용 from 발송"), QStringList({"0001|1230001|" + text}));
        QVERIFY(form.txtMSG->toPlainText().startsWith("응답코드=["));
        QCOMPARE(lastLine(form), QString("문자가 발송되었습니다"));

        // The cancellation of that approval: no message.
        form.txtTOTALAMT->setFocus();
        // F1 in the amount box switches the form to a cancellation; the next line makes sure of
        // it, or the click below would ask for a second approval.
        QTest::keyClick(form.txtTOTALAMT, Qt::Key_F1);
        QVERIFY(form.cbCS->isChecked());
        form.txtSINO->setText("12345678");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(rows("select 승인구분 from 카드 order by 승인구분"), QStringList({"CS", "SI"}));
        // This count and the one in 발송 run from the start of the test, so a message for the
        // cancellation would make them 2.
        QCOMPARE(sends().size(), 1);
        QCOMPARE(rows("select count(*) from 발송"), QStringList({"1"}));
    }

    // The service refuses the message: the message box says so, the
    // approval's rows stay, nothing is noted in 발송, the form goes on.
    void refusedMessageLeavesTheApproval() {
        addCompany("main.example");
        qputenv("WEB_OFFICE_STANDIN_FAIL", "01011112222");
        TCARDGJForm form(tdb.db());
        open(form);
        fillPayment(form);
        QTest::mouseClick(form.cbSendSMS, Qt::LeftButton);
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(sends().size(), 1);
        QCOMPARE(lastLine(form), QString("문자 발송 실패: refused 01011112222"));
        QVERIFY(form.txtMSG->toPlainText().startsWith("응답코드=["));
        QCOMPARE(rows("select 승인구분, 금액 from 카드"), QStringList({"SI|10000"}));
        QCOMPARE(rows("select 작업상황 from 상황"), QStringList({"카드 결제(10,000원)"}));
        QCOMPARE(rows("select count(*) from 발송"), QStringList({"0"}));
        // The refusal is reported in txtMSG alone; a message box would have been noted here.
        QVERIFY(boxes.isEmpty());
        QVERIFY(form.btnSIYC->isEnabled());
        qunsetenv("WEB_OFFICE_STANDIN_FAIL");
    }

    // A company without an office at the service, or without a phone:
    // the line says why, nothing goes out.
    void nothingToSendFrom_data() {
        // Qt Test runs nothingToSendFrom() once for each row below, with init() before each run,
        // so both cases start from empty tables. Each row leaves out one value and keeps the
        // other, so the expected line has a single cause.
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("line");
        QTest::newRow("no office") << "" << "123-4567" << "하이웍스 개설오피스가 없습니다";
        QTest::newRow("no phone") << "main.example" << "" << "발신번호가 없습니다";
    }
    void nothingToSendFrom() {
        QFETCH(QString, domain);
        QFETCH(QString, phone);
        QFETCH(QString, line);
        addCompany(domain, phone);
        TCARDGJForm form(tdb.db());
        open(form);
        fillPayment(form);
        QTest::mouseClick(form.cbSendSMS, Qt::LeftButton);
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(lastLine(form), line);
        // The approval is recorded although no message can go out.
        QCOMPARE(rows("select count(*) from 카드"), QStringList({"1"}));
        // Sending by hand meets the same check and gives the same line as sending with the
        // approval.
        QTest::mouseClick(form.btnSendSMS, Qt::LeftButton);
        QCOMPARE(lastLine(form), line);
        QVERIFY(sends().isEmpty());
        QCOMPARE(rows("select count(*) from 발송"), QStringList({"0"}));
    }
};

// Widgets need the QApplication this macro creates. The .moc file follows because the Q_OBJECT
// class is defined in this .cpp and not in a header.
QTEST_MAIN(TestCardSmsForm)
#include "payments/ui/tests/test_card_sms_form.moc"
