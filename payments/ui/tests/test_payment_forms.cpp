// The cash receipt and card payment forms on the offscreen platform, typing
// and clicking real widgets: the identity keyed on the simulated sign pad
// through libtrovik.so, the requests as the stand-in VAN library journals
// them, the rows stored, the checks of the card form in their order, a
// cancellation chosen with the mouse, a refused write kept and retried, and
// the hand-off through the frame.
#include "core/helpers.h"
#include "payments/card_payment.h"
#include "payments/handoff.h"
#include "payments/payment_settings.h"
#include "payments/payment_store.h"
#include "payments/sign_pad.h"
#include "payments/tests/payment_fixture.h"
#include "payments/ui/card_payment_form.h"
#include "payments/ui/cash_receipt_form.h"
#include "payments/ui/register_screen.h"
#include "shell/main_frame.h"
#include "tools/signpad-sim/signpad_sim.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <fstream>

using namespace payments;

namespace {

PaymentHandOff demoCustomer() {
    PaymentHandOff h;
    h.customerPrefix = "123";
    h.customerSequence = "0001";
    h.customerName = "김고객";
    h.mobile = "010-1111-2222";
    h.sellerCode = "S01";
    h.registeredOffice = "0001";
    h.saleDate = QDate(2024, 12, 1);
    h.consultCode = "C01";
    return h;
}

}  // namespace

class TestPaymentForms : public QObject {
    Q_OBJECT

    TestDatabase tdb;
    std::unique_ptr<StandInVan> van;
    QTemporaryDir padDir;
    std::unique_ptr<signpad::Simulator> pad;
    QVector<ShownBox> boxes;

    void addCompany(const QString& name, const QString& terminal, const QString& office) {
        tdb.exec("insert into 자사 (업체명, 대표자, 주소, DDD, 전화, 사업자번호, 사업장코드, 단말기번호) "
                 "values (:p0, '대표', '서울', '02', '123-4567', '123-45-67890', :p1, :p2)",
                 {name, office, terminal});
    }
    QStringList rows(const QString& sql) { return RowTexts(tdb.db(), sql); }
    template <class F>
    void show(F& form) {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        ZRSys->Dlg->setAnswerer([this](const ShownBox& b) {
            boxes << b;
            return QMessageBox::Ok;
        });
        // The card-terminal library as the desk installs it: a folder with
        // the library, its Qt dialogs and its settings naming the pad's port.
        signpad::Config config;
        config.keyedDigits = "01012345678";
        config.keyDelayMs = 100;
        pad = std::make_unique<signpad::Simulator>(config);
        std::string error;
        QVERIFY2(pad->start(&error), error.c_str());
        QVERIFY(QFile::copy(QFileInfo(TROVIK_SO_PATH).canonicalFilePath(), padDir.filePath("libtrovik.so")));
        QVERIFY(QFile::link(TROVIK_QT_PLUGIN_FILE, padDir.filePath("libtrovik_qt.so")));
        std::ofstream ini(padDir.filePath("TrovikCfg.ini").toStdString());
        ini << "[Config]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=3\r\nLOG_FLAG=Y\r\n[Ports]\r\nCOM3=" << pad->devicePath() << "\r\n";
    }
    void init() {
        tdb.clearAll();
        boxes.clear();
        van = std::make_unique<StandInVan>(tdb);
        WriteIniValue("Environment.ini", "VAN", "SignPadLibrary", padDir.filePath("libtrovik.so"));
        QFile::remove(PendingJournalPath());
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰, 판매자코드) values ('0001', '1230001', '김고객', "
                 "'010-1111-2222', 'S01')");
    }
    void cleanupTestCase() { pad->stop(); }

    // The demo: a cash receipt for the customer, the identity keyed on the pad.
    void cashReceiptWithTheSignPad() {
        addCompany("본사", "T1234567", "0001");
        TCASHYSJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        QCOMPARE(form.txtTERMID->text(), QString("T1234567"));
        QCOMPARE(form.lbOfficeCode->text(), QString("0001"));
        form.txtCARDNO->setFocus();
        QTest::keyClick(form.txtCARDNO, Qt::Key_F6);
        QCOMPARE(form.txtCARDNO->text(), QString("01012345678"));
        // The library logs the keyed number only masked.
        QDir logs(padDir.filePath("TrvLog"));
        for (const QString& f : logs.entryList(QDir::Files)) {
            QFile log(logs.filePath(f));
            QVERIFY(log.open(QIODevice::ReadOnly));
            QVERIFY(!log.readAll().contains("01012345678"));
        }
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "11000");
        QCOMPARE(form.txtTAXAMT->text(), QString("1,000"));
        QCOMPARE(form.txtGGGAMT->text(), QString("10,000"));
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(StandInVan::args(van->lines().value(0)).mid(4, 6),
                 QStringList({"01*******78=", "K", "00", "11000", "0", "1000"}));
        QCOMPARE(form.txtMSG->toPlainText().section('\n', 0, 0), QString("응답코드=[0000]"));
        QCOMPARE(rows("select 결제구분, 카드번호, 금액, 공급가, 세액, 고객번호, 사업장코드, 상담코드, 담당코드 from 카드"),
                 QStringList({"CASH|010****5678|11000|10000|1000|1230001|0001|C01|S01"}));
        QCOMPARE(rows("select 고객번호, 작업상황 from 상황"), QStringList({"1230001|현금영수증발급(11,000원)"}));
        QCOMPARE(form.ResultRecord().value(6).size(), 15);
        QVERIFY(form.btnSIYC->isEnabled());
    }

    // A card swiped into the identity field without Enter: the whole text
    // goes to the VAN, the row keeps only the masked card number.
    void swipedCardIdentityIsStoredMasked() {
        addCompany("본사", "T1234567", "0001");
        TCASHYSJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        form.txtCARDNO->setFocus();
        QTest::keyClicks(form.txtCARDNO, "9410123456789012=25121011234567");
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "11000");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(van->lines().size(), 1);
        QCOMPARE(rows("select 카드번호, 입력번호 from 카드"), QStringList({"941012******9012|"}));
        // Swiped with Enter: the number before "=" is the identity and the raw input.
        form.txtCARDNO->clear();
        form.txtCARDNO->setFocus();
        QTest::keyClicks(form.txtCARDNO, "9410123456789012=2512101");
        QTest::keyClick(form.txtCARDNO, Qt::Key_Return);
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QStringList stored = rows("select 카드번호, 입력번호 from 카드");
        stored.sort();
        QCOMPARE(stored, QStringList({"941012******9012|", "941012******9012|941012******9012"}));
    }

    // A failed pad read leaves nothing to send; an empty identity is refused.
    void signPadFailureAndEmptyIdentity() {
        addCompany("본사", "T1234567", "0001");
        signpad::Config cancel = pad->config();
        cancel.customerCancels = true;
        pad->setConfig(cancel);
        TCASHYSJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        form.txtCARDNO->setText("junk");
        form.txtCARDNO->setFocus();
        QTest::keyClick(form.txtCARDNO, Qt::Key_F6);
        signpad::Config ok = cancel;
        ok.customerCancels = false;
        pad->setConfig(ok);
        QCOMPARE(form.txtCARDNO->text(), QString());
        QVERIFY2(form.txtMSG->toPlainText().startsWith("싸인패드 입력 실패 (결과코드 -"), qPrintable(form.txtMSG->toPlainText()));
        form.txtTOTALAMT->setText("5000");
        QTest::keyClick(form.txtTOTALAMT, Qt::Key_F9);
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("신분확인번호 없음"));
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.txtCARDNO));
        QVERIFY(van->lines().isEmpty());
    }

    // A cancellation chosen with the mouse goes out and is stored negative,
    // as one chosen with F1.
    void cancellationChosenWithTheMouse() {
        addCompany("본사", "T1234567", "0001");
        TCASHYSJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        form.txtCARDNO->setText("01012345678");
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "10000");
        QVERIFY(!form.dtILJA->isEnabled());
        QTest::mouseClick(form.cbCS, Qt::LeftButton);
        QVERIFY(form.cbCS->isChecked());
        QCOMPARE(form.txtTOTALAMT->text(), QString("-10,000"));
        QCOMPARE(form.txtTAXAMT->text(), QString("-909"));
        QCOMPARE(form.txtGGGAMT->text(), QString("-9,091"));
        QVERIFY(form.dtILJA->isEnabled());
        QVERIFY(form.txtSINO->isEnabled());
        form.dtILJA->setDate(QDate(2025, 1, 15));
        form.txtSINO->setText("87654321");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(StandInVan::args(van->lines().value(0)).mid(8, 5),
                 QStringList({"-10000", "0", "-909", "87654321", "250115"}));
        QCOMPARE(rows("select 승인구분, 금액, 공급가, 세액 from 카드"), QStringList({"CS|-10000|-9091|-909"}));
        QCOMPARE(rows("select 작업상황 from 상황"), QStringList({"현금영수증발급취소(-10,000원)"}));
        // F1 goes back to the approval with the amount positive again.
        form.txtTOTALAMT->setFocus();
        QTest::keyClick(form.txtTOTALAMT, Qt::Key_F1);
        QVERIFY(form.cbSI->isChecked());
        QCOMPARE(form.txtTOTALAMT->text(), QString("10,000"));
    }

    // A table gone from under a form's look-ups (the customer by number, the
    // terminal check of F9, the company list): each shows the data-server
    // error in words and the form stays open; nothing is sent.
    void lookupWithItsTableGone_data() {
        QTest::addColumn<bool>("card");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("step");   // 0 customer number typed, 1 F9, 2 company list filled
        for (bool card : {false, true}) {
            const char* form = card ? "card" : "cash";
            QTest::addRow("%s: customer look-up", form) << card << "고객" << 0;
            QTest::addRow("%s: F9 terminal check", form) << card << "자사" << 1;
            QTest::addRow("%s: company list", form) << card << "자사" << 2;
        }
    }
    void lookupWithItsTableGone() {
        QFETCH(bool, card);
        QFETCH(QString, table);
        QFETCH(int, step);
        addCompany("지점", "", "0001");   // no terminal number: F9 asks the table
        std::unique_ptr<TPaymentForm> form;
        if (card)
            form = std::make_unique<TCARDGJForm>(tdb.db());
        else
            form = std::make_unique<TCASHYSJForm>(tdb.db());
        show(*form);
        tdb.exec("alter table " + table + " rename to 사라진표");
        struct Back {
            TestDatabase& db;
            QString table;
            ~Back() { db.exec("alter table 사라진표 rename to " + table); }
        } back{tdb, table};
        switch (step) {
        case 0:
            QTest::keyClicks(form->txtFSNum, "123");
            QTest::keyClicks(form->txtFLNum, "0001");
            break;
        case 1:
            form->txtTOTALAMT->setText("5000");
            form->txtTOTALAMT->setFocus();
            QTest::keyClick(form->txtTOTALAMT, Qt::Key_F9);
            break;
        case 2:
            form->FillOffices();
            break;
        }
        QVERIFY(form->isVisible());
        QCOMPARE(boxes.size(), 1);
        QVERIFY2(boxes[0].text.contains("표나 열이 없습니다"), qPrintable(boxes[0].text));
        QVERIFY(van->lines().isEmpty());
    }

    // The card form's checks, each message in its turn, nothing sent.
    void cardChecksInOrder() {
        addCompany("지점", "", "0001");
        TCARDGJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        QCOMPARE(form.txtHP->text(), QString("010-1111-2222"));
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, NoTerminalAnywhere().text);
        addCompany("본사", "T1234567", "0001");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, QString("단말기번호가 없으므로 결제불가합니다"));
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.txtYHM));
        form.FillOffices();   // the new company comes first
        QCOMPARE(form.txtTERMID->text(), QString("T1234567"));
        QTest::mouseClick(form.cbTelSI, Qt::LeftButton);
        QVERIFY(form.txtSINO->isEnabled());
        form.txtYHY->setText("7");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().caption, QString("개시거래 오류"));
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.txtSINO));
        form.txtSINO->setText("123");
        QTest::keyClick(form.txtSINO, Qt::Key_F9);   // F9 does nothing from the approval number
        QVERIFY(boxes.isEmpty());
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, QString("유효기간은 모두 2자리씩 입력해야 합니다"));
        form.txtYHY->setText("27");
        form.txtYHM->setText("12");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, QString("결재금액이 0이 될 수 없습니다."));
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "10000");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, QString("카드를 다시 읽혀주십시오."));
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.txtCARDNO));
        QTest::keyClicks(form.txtCARDNO, "5409123412343456");
        QCOMPARE(form.focusWidget(), static_cast<QWidget*>(form.txtYHY));
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.takeLast().text, QString("전화승인번호가 잘못되었습니다."));
        QVERIFY(van->lines().isEmpty());
        form.txtSINO->setText("12345678");
        form.txtHBMONTH->setText("3");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QVERIFY(boxes.isEmpty());
        QCOMPARE(van->lines().value(0).section(' ', 0, 0), QString("FDIK_CreditTelAuth_Simple"));
        QCOMPARE(rows("select 거래구분, 카드번호, 입력번호, 승인번호, 사업장코드 from 카드"),
                 QStringList({"JH|5409-1234-****-3456|5409-1234-****-3456=2712|12345678|0001"}));
        QCOMPARE(rows("select 작업상황 from 상황"), QStringList({"카드 결제(10,000원)"}));
    }

    // Approved, but the server refuses the rows: the user is told, the
    // button works again, the approval waits in the local journal and is
    // written with the next request (another approval: the stand-in gives
    // one card and amount one approval number a day, and an approval is
    // stored once).
    void refusedWriteIsKeptAndRetried() {
        addCompany("본사", "T1234567", "0001");
        TCARDGJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        form.txtCARDNO->setText("5409123412343456");
        form.txtYHY->setText("27");
        form.txtYHM->setText("12");
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "10000");
        DropTable(tdb, "상황");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        RestoreTable(tdb, "상황");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("저장 오류"));
        QVERIFY(boxes[0].text.contains("보관 목록"));
        QVERIFY(form.txtMSG->toPlainText().contains("저장하지 못했습니다"));
        QVERIFY(form.btnSIYC->isEnabled());
        QCOMPARE(PendingPayments().size(), 1);
        QCOMPARE(rows("select count(*) from 카드"), QStringList({"0"}));
        form.txtTOTALAMT->clear();
        form.txtTOTALAMT->setFocus();
        QTest::keyClicks(form.txtTOTALAMT, "20000");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QVERIFY(PendingPayments().isEmpty());
        QCOMPARE(rows("select count(*) from 카드"), QStringList({"2"}));
        QCOMPARE(rows("select count(*) from 상황"), QStringList({"2"}));
    }

    // "개시거래": the company's terminal and business number (dashes gone);
    // the eight lines on success, the code's text on failure.
    void terminalOpening() {
        addCompany("본사", "T1234567", "0001");
        TCASHYSJForm form(tdb.db());
        form.FillOffices();
        show(form);
        QTest::mouseClick(form.cxButton1, Qt::LeftButton);
        QCOMPARE(StandInVan::args(van->lines().value(0)),
                 QStringList({"T1234567", "000001", "DEV001", "__TEST__", "1234567890", "1.0"}));
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("정상승인"));
        QCOMPARE(boxes[0].icon, QMessageBox::Information);
        QCOMPARE(boxes[0].text.count("\r\n"), 8);
        tdb.exec("update 자사 set 사업자번호 = ''");
        form.FillOffices();
        QTest::mouseClick(form.cxButton1, Qt::LeftButton);
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[1].caption, QString("개시거래 오류"));
        QCOMPARE(boxes[1].text, QString("POS 다운로드 전문의 사업자 번호가 설정 안됨."));
    }

    // A customer of another workplace than the first company is warned
    // about once, after the form is up; from then on every change of
    // company is compared.
    void workplaceCheck() {
        addCompany("본사", "T1234567", "0001");
        addCompany("지점", "T7654321", "0003");
        PaymentHandOff h = demoCustomer();
        h.registeredOffice = "0001";
        TCARDGJForm form(tdb.db());
        form.ApplyHandOff(h);
        QCOMPARE(form.lbOfficeCode->text(), QString("0003"));
        QVERIFY(boxes.isEmpty());
        show(form);
        QTRY_COMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].text, QString("선택하신 자사와 고객의 등록된 사업장이 서로 다릅니다"));
        QCOMPARE(boxes[0].caption, QString("자사 불일치"));
        QVERIFY(!form.CustomerPreset);
        form.cbOffice->setCurrentIndex(1);
        QCOMPARE(boxes.size(), 1);
        form.cbOffice->setCurrentIndex(0);
        QCOMPARE(boxes.size(), 2);
    }

    // The company box of either form shows each company's name and workplace,
    // never the web-office account or its link key; the form still takes
    // them from the line it keeps as the item's data.
    void companyBoxShowsNoLinkKey() {
        for (const char* kind : {"cash", "card"}) {
            tdb.exec("delete from 자사");
            for (const char* row : {"'본사', '0001', '111-11-11111'", "'지사', '0002', '333-33-33333'"})
                tdb.exec(QString("insert into 자사 (업체명, 사업장코드, 사업자번호, 단말기번호, 그룹주소, 사용자ID, "
                                 "연동키) values (%1, 'T1234567', 'main.example', 'user1', 'KEY-1')")
                             .arg(row));
            std::unique_ptr<TPaymentForm> form;
            if (QByteArray(kind) == "cash")
                form = std::make_unique<TCASHYSJForm>(tdb.db());
            else
                form = std::make_unique<TCARDGJForm>(tdb.db());
            form->ApplyHandOff(demoCustomer());
            show(*form);
            QStringList shown;
            for (int i = 0; i < form->cbOffice->count(); ++i)
                shown << form->cbOffice->itemText(i);
            QCOMPARE(shown, QStringList({"지사 (0002)", "본사 (0001)"}));
            QCOMPARE(form->cbOffice->currentText(), shown[0]);
            for (QLabel* label : form->findChildren<QLabel*>())
                QVERIFY2(!label->isVisible() || !label->text().contains("KEY-1"), qPrintable(label->text()));
            QCOMPARE(form->txtTERMID->text(), QString("T1234567"));
            QCOMPARE(form->lbSUJDRNO->text(), QString("3333333333"));
            if (auto* card = dynamic_cast<TCARDGJForm*>(form.get())) {
                QCOMPARE(card->edtLicense_no->text(), QString("KEY-1"));
                QVERIFY(!card->edtLicense_no->isVisible());
            }
        }
    }

    void missingVanLibrary() {
        addCompany("본사", "T1234567", "0001");
        WriteIniValue("Environment.ini", "VAN", "VanLibrary", "libnot-there.so");
        ResetPaymentVanLibrary();
        TCARDGJForm form(tdb.db());
        form.ApplyHandOff(demoCustomer());
        show(form);
        form.txtCARDNO->setText("5409123412343456");
        form.txtYHY->setText("27");
        form.txtYHM->setText("12");
        form.txtTOTALAMT->setText("1000");
        QTest::mouseClick(form.btnSIYC, Qt::LeftButton);
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0].text.contains("libnot-there.so"));
        QVERIFY(boxes[0].text.contains(AppPath()));
        QVERIFY(form.btnSIYC->isEnabled());
    }

    // The inquiry screen's hand-off: the form opens modally for the customer.
    void handOffThroughTheFrame() {
        addCompany("본사", "T1234567", "0001");
        TfrmMain frame(&tdb.db());
        frame.UserCode = "C09";
        RegisterPaymentScreens(frame, frame.session());
        PaymentHandOff h = demoCustomer();
        h.consultCode.clear();
        h.amount = 22000;
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TCARDGJForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->txtFSNum->text() + form->txtFLNum->text(), QString("1230001"));
            QCOMPARE(form->ConsultCode, QString("C09"));
            QCOMPARE(form->txtTOTALAMT->text(), QString("22,000"));
            QCOMPARE(form->txtTAXAMT->text(), QString("2,000"));
            QCOMPARE(form->lbRegOffice->text(), QString("0001"));
            seen = true;
            form->btnEsc->click();
        });
        QVERIFY(OpenCardPaymentForm(h));
        QVERIFY(seen);
        seen = false;
        QTimer::singleShot(0, [&] {
            auto* form = qobject_cast<TCASHYSJForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            QCOMPARE(form->dtPMI->text(), QString("2024-12-01"));
            seen = true;
            QTest::keyClick(form->txtCARDNO, Qt::Key_F11);
        });
        QVERIFY(OpenCashReceiptForm(h));
        QVERIFY(seen);
    }
};

QTEST_MAIN(TestPaymentForms)
#include "payments/ui/tests/test_payment_forms.moc"
