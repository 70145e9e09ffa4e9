// The SMS form, the approval history and the SMS target extraction on the
// offscreen platform, clicking real widgets: the hand-off of a list through
// the frame, messages to the stand-in service noted in 상황 only when
// accepted, the remaining count, a call-back number kept, the text library;
// the approval window's search, totals, a receipt printed to a file that
// matches the golden bytes and a failed search that leaves the window
// usable; the extraction listing each customer once and its sheet.
#include "core/app_paths.h"
#include "core/helpers.h"
#include "payments/sms_handoff.h"
#include "payments/tests/payment_fixture.h"
#include "payments/tests/sms_fixture.h"
#include "payments/ui/register_screen.h"
#include "payments/ui/send_sms_form.h"
#include "payments/ui/siny_form.h"
#include "payments/ui/sms_extraction_form.h"
#include "shell/main_frame.h"
#include "widgets/banded_header.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

using namespace payments;

class TestSmsForms : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    // Replaced before each test; callbackNumberKept counts on its journal starting empty.
    std::unique_ptr<StandInWebOffice> office;
    QVector<ShownBox> boxes;
    // What the answerer returns for a box that offers Yes; other boxes get Ok. A test that sets No
    // need not put it back, since init() does.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    QList<QUrl> opened;
    // One folder for the whole run, not one per test, so each test must use its own file names in
    // it (receipt.prn, list, approvals).
    QTemporaryDir dir;

    // Each row comes back as one string with its columns joined by "|". The queries here have no
    // order by, so a test expecting several rows would have to sort them first.
    QStringList rows(const QString& sql) { return RowTexts(tdb.db(), sql); }
    // The parameter office is the workplace code and hides the member of the same name. The
    // account user1 and the key KEY-1 are the same for each company, so a test can search for
    // these words where they must not show.
    void company(const QString& name, const QString& office, const QString& domain) {
        tdb.exec("insert into 자사 (업체명, 대표자, 주소, DDD, 전화, 사업자번호, 사업장코드, 그룹주소, 사용자ID, 연동키) "
                 "values (:p0, '이대표', '서울시 중구', '02', '123-4567', '123-45-67890', :p1, :p2, 'user1', 'KEY-1')",
                 {name, office, domain});
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        ZRSys->Dlg->setAnswerer([this](const ShownBox& b) {
            boxes << b;
            return b.buttons & QMessageBox::Yes ? answer : QMessageBox::Ok;
        });
        // Returning true tells the caller that the file or page was opened. exportsWithoutAnOpener
        // swaps in an opener that returns false and has to put an equivalent of this one back.
        SetDesktopOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
    }
    void init() {
        tdb.clearAll();
        boxes.clear();
        opened.clear();
        answer = QMessageBox::Yes;
        office = std::make_unique<StandInWebOffice>();
    }

    // The arrears report's hand-off: the company of the frame's workplace,
    // two rows ticked, one refused by the service: only the accepted one
    // appears in 상황, the refusal is listed.
    void handOffAndSend() {
        // The two companies differ in web address, so the journal shows which company's account a
        // request was made with.
        company("본사", "0001", "main.example");
        company("지사", "0002", "branch.example");
        TfrmMain frame(&tdb.db());
        RegisterPaymentScreens(frame, frame.session());
        qputenv("WEB_OFFICE_STANDIN_REMAIN", "500");
        // The refused receiver is given as bare digits, the form in which numbers reach the
        // service: 010-3333-4444 is sent as 01033334444.
        qputenv("WEB_OFFICE_STANDIN_FAIL", "01033334444");
        // The three rows cover a customer number with a dash (123-0001, stored later as 1230001),
        // a receiver the service refuses, and a customer without a mobile number.
        QVERIFY(OpenSendSmsForm(SmsHandOffForArrears({TargetRow(false, "갑", "123-0001", "010-2222-3333"),
                                                      TargetRow(false, "을", "1230002", "010-3333-4444"),
                                                      TargetRow(false, "병", "1230003", "")},
                                                     "0002", &frame)));
        auto* form = frame.findChild<TSendSMSForm*>();
        QVERIFY(form);
        QVERIFY(QTest::qWaitForWindowExposed(form));
        QCOMPARE(form->cbOffice->count(), 2);
        // The box shows names and workplaces; the web-office account stays
        // in the items' data.
        for (int i = 0; i < form->cbOffice->count(); ++i)
            QVERIFY2(!form->cbOffice->itemText(i).contains("KEY-1") && !form->cbOffice->itemText(i).contains("user1"),
                     qPrintable(form->cbOffice->itemText(i)));
        // The workplace "0002" passed with the hand-off picks the company.
        QCOMPARE(form->cbOffice->currentText(), QString("지사 (0002)"));
        QCOMPARE(form->lbOfficeCode->text(), QString("0002"));
        // Built from the company's area code and telephone: 02 and 123-4567.
        QCOMPARE(form->edtSmsCallback->text(), QString("02-123-4567"));
        // The text is shown already filled in for the first row, with the customer's and the
        // company's names in place.
        QCOMPARE(form->edtSendMsg->toPlainText(),
                 QString("갑님, 안녕하세요 \n지사입니다.\n2025-01-20까지 30,000원을\n납입하시기 바랍니다"));
        QTest::mouseClick(form->btnRemain, Qt::LeftButton);
        QCOMPARE(form->lbNum->text(), QString("500"));
        QTest::mouseClick(form->btnSelAll, Qt::LeftButton);
        // Row 2 is 병, who has no mobile number. With it unticked, 갑 and 을 are the two messages
        // that go out.
        form->grdCustomView->item(2, 0)->setCheckState(Qt::Unchecked);
        QTest::mouseClick(form->btnSendSMS, Qt::LeftButton);
        QCOMPARE(rows("select 사업장코드, 고객번호, 작업상황 from 상황"),
                 QStringList({"0002|1230001|<문자발송>갑님, 안녕하세요 \n지사입니다.\n2025-01-20까지 30,000원을\n"
                              "납입하시기 바랍니다"}));
        QCOMPARE(form->lbResult->count(), 1);
        // The row number in the refusal counts from 0: 을 is the second row and is reported as 1행.
        QVERIFY(form->lbResult->item(0)->text().startsWith("1행: 을(1230002) 발송 실패"));
        const QStringList j = office->lines();
        // One balance inquiry and two messages. The refused message is journalled too, so the
        // journal shows what was asked for, while 상황 shows what was accepted.
        QCOMPARE(j.size(), 3);
        QVERIFY(j[1].startsWith("GetParam domain=branch.example user=user1 partner=P1234 key=set request="));
        // Both numbers lose their dashes on the way out: 02-123-4567 becomes 021234567.
        QVERIFY(j[1].contains("<sms_callback>021234567</sms_callback><sms_receiver>01022223333</sms_receiver>"));
        QTest::mouseClick(form->btnRemain, Qt::LeftButton);
        // 500 less the one accepted message; the refused one costs nothing.
        QCOMPARE(form->lbNum->text(), QString("499"));
        QTest::mouseClick(form->btnWeb, Qt::LeftButton);
        QTest::mouseClick(form->btnCharge, Qt::LeftButton);
        // Four lines come before these: two balance inquiries and two messages. The web and charge
        // buttons therefore write the lines at index 4 and 5.
        QCOMPARE(office->lines().mid(4), QStringList({"WebSearch domain=branch.example user=user1 key=set",
                                                       "SMSSearch domain=branch.example user=user1 key=set"}));
        // Written while the form is already open, so the button has to take the address from the
        // setting after this point and not from a value read when the form was built.
        WriteIniValue("Environment.ini", "WEBOFFICE", "JoinPage", "https://join.example/");
        QTest::mouseClick(form->btnJoin, Qt::LeftButton);
        QCOMPARE(opened, QList<QUrl>({QUrl("https://join.example/")}));
        form->close();
        // The inquiry screen's customer on show: no line of its workplace,
        // no company; the call list's empty form, modal.
        QVERIFY(OpenSendSmsForm(SmsHandOffForCustomer(TargetRow(false, "정", "1230004", "010"), "0009", &frame)));
        // A closed form is deleted later, from the event loop. Waiting until one form is left
        // makes sure that findChild below returns the new form and not the one just closed.
        QTRY_COMPARE(frame.findChildren<TSendSMSForm*>().size(), 1);
        auto* one = frame.findChild<TSendSMSForm*>();
        QCOMPARE(one->cbOffice->currentIndex(), -1);
        QCOMPARE(one->edtDomain->text(), QString());
        one->close();
        bool seen = false;
        // OpenSendSmsForm blocks while a modal form is up, so the checks are queued first and run
        // inside the form's own event loop. A failed check leaves just the lambda, so seen tells
        // the outer function whether the checks were passed, and the click on btnClose lets the
        // call return.
        QTimer::singleShot(0, [&] {
            auto* empty = qobject_cast<TSendSMSForm*>(QApplication::activeModalWidget());
            QVERIFY(empty);
            QCOMPARE(empty->grdCustomView->rowCount(), 0);
            // Both companies are still in the table; with an empty hand-off the box is left
            // without them.
            QCOMPARE(empty->cbOffice->count(), 0);
            seen = true;
            QTest::mouseClick(empty->btnClose, Qt::LeftButton);
        });
        QVERIFY(OpenSendSmsForm(SmsHandOffEmpty(&frame)));
        QVERIFY(seen);
    }

    // Enter on a new call-back number keeps it for later forms.
    void callbackNumberKept() {
        TSendSMSForm form(tdb.db());
        // The form is on the stack. Deleting itself on close would free memory that it does not
        // own and destroy it twice.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QLineEdit* edit = form.cbCallCenter->lineEdit();
        edit->setFocus();
        QTest::keyClicks(edit, "031-555-1234");
        // The typed number is taken over at once, before Enter; Enter is what keeps it for later.
        QCOMPARE(form.edtSmsCallback->text(), QString("031-555-1234"));
        QTest::keyClick(edit, Qt::Key_Return);
        // The second Enter on the same number must not add it again, so the list still holds one
        // entry.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(form.cbCallCenter->count(), 1);
        QCOMPARE(LoadCallbackNumbers(), QStringList({"031-555-1234"}));
        // Without an office nothing goes out.
        QTest::mouseClick(form.btnSendSMS, Qt::LeftButton);
        // The table has no company here, and the reason appears in the result list instead of a
        // message box.
        QCOMPARE(form.lbResult->item(0)->text(), QString("하이웍스 개설오피스가 없습니다"));
        QVERIFY(office->lines().isEmpty());
    }

    // A new text under an existing title takes the next SEQ; renamed, it
    // takes the next SEQ of its new title; No keeps a text.
    void textLibrary() {
        // The starting numbers decide the results below: 새해 already has 1 and 2, so a new text
        // there gets 3; x has 1, so the text moved there gets 2.
        tdb.exec("insert into 이모티콘 (분류, 제목, 내용, SEQ) values ('인사', '새해', 'a', 1)");
        tdb.exec("insert into 이모티콘 (분류, 제목, 내용, SEQ) values ('인사', '새해', 'b', 2)");
        tdb.exec("insert into 이모티콘 (분류, 제목, 내용, SEQ) values ('기타', 'x', 'c', 1)");
        TSendSMSForm form(tdb.db());
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.pcSangse->setCurrentIndex(1);
        QVERIFY(!form.btnSelAll->isVisible());
        QTest::mouseClick(form.btnNew, Qt::LeftButton);
        QVERIFY(form.btnSave->isEnabled());
        form.txtName->setText("새해");
        form.txtNY->setPlainText("복 \"많이\"");
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        // A double quote is stored as a tab and turned back into a quote when the text is shown,
        // as the comparisons further down check. Code reading 이모티콘 directly has to expect the
        // tabs.
        QCOMPARE(rows("select SEQ, 내용 from 이모티콘 where 내용 like '복%'"), QStringList({"3|복 \t많이\t"}));
        // No row is selected again after saving: the text just saved stays the current one, and it
        // is the one renamed.
        QTest::mouseClick(form.btnMod, Qt::LeftButton);
        form.txtName->setText("x");
        QTest::mouseClick(form.btnSave, Qt::LeftButton);
        QCOMPARE(rows("select 제목, SEQ from 이모티콘 where 내용 like '복%'"), QStringList({"x|2"}));
        answer = QMessageBox::No;
        QTest::mouseClick(form.btnDel, Qt::LeftButton);
        QCOMPARE(boxes.last().caption, QString("삭제확인"));
        // The three texts inserted at the start and the one added through the form.
        QCOMPARE(rows("select count(*) from 이모티콘"), QStringList({"4"}));
        // Cancel right after new: the empty row goes, the editor browses again.
        const int count = form.grdIMOView->rowCount();
        QTest::mouseClick(form.btnNew, Qt::LeftButton);
        // New puts a row into the grid at once, before anything is saved, so Cancel has to take it
        // out again.
        QCOMPARE(form.grdIMOView->rowCount(), count + 1);
        QTest::mouseClick(form.btnCan, Qt::LeftButton);
        QCOMPARE(form.grdIMOView->rowCount(), count);
        QVERIFY(!form.btnSave->isEnabled() && form.btnMod->isEnabled());
        // After Cancel the editor shows an existing text again, not the blank fields of the row
        // that was dropped.
        QVERIFY(!form.txtName->text().isEmpty());
        const int row = form.grdIMOView->row(form.grdIMOView->findItems("복 \"많이\"", Qt::MatchExactly).value(0));
        // The click goes to the viewport because visualRect() gives viewport coordinates; sent to
        // the table itself, it would be offset by the headers.
        QTest::mouseClick(form.grdIMOView->viewport(), Qt::LeftButton, {},
                          form.grdIMOView->visualRect(form.grdIMOView->model()->index(row, 1)).center());
        QCOMPARE(form.txtNY->toPlainText(), QString("복 \"많이\""));
        // Emptied first so that the comparison sees the inserted text alone.
        form.SendSMS->clear();
        QTest::mouseClick(form.btnInsert, Qt::LeftButton);
        QCOMPARE(form.SendSMS->toPlainText(), QString("복 \"많이\""));
    }

    // The window of the frame: search, totals, a receipt to a file.
    void approvalsSearchAndReceipt() {
        company("바베상사", "0001", "");
        tdb.exec("insert into 상담 (상담코드, 상담자, 퇴사) values ('C01', '김상담', false)");
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 판매일) values ('0001', '1230001', '홍길동', :p0)",
                 {QDate(2024, 12, 1)});
        const QString day = "20250115";
        // The tax is one eleventh, cut towards zero, and the supply amount is the rest: 10000
        // gives 909 and 9091, -5000 gives -454 and -4546. Cancellations are stored negative.
        for (const auto& [kind, amount] : {std::pair{"SI", 10000}, std::pair{"SI", 10000}, std::pair{"CS", -5000}})
            tdb.exec("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 카드번호, 카드사, 금액, 공급가, 세액, 할부, "
                     "승인일시, 승인번호, 상담코드) values ('0001', '1230001', 'CARD', :p0, '9410-****-1234', "
                     "'국민카드(KB)', :p1, :p2, :p3, '3', :p4, '12345678', 'C01')",
                     {kind, amount, amount - amount / 11, amount / 11, day + "0930001"});
        const QString receipt = dir.filePath("receipt.prn");
        // The receipt port is set to a plain file path, so the bytes meant for the printer can be
        // read back.
        WriteIniValue("Environment.ini", "SYSSETUP", "YSJPrtPort", receipt);
        TfrmMain frame(&tdb.db());
        RegisterPaymentScreens(frame, frame.session());
        frame.btnSINYClick();
        auto* form = qobject_cast<TSINYForm*>(frame.ApprovalsForm.data());
        QVERIFY(form);
        QCOMPARE(form->cbSWGB->itemText(1), QString("김상담"));
        // The same day at both ends must still find that day's rows: the range includes its last
        // day.
        form->deMarginFrom->setDate(QDate(2025, 1, 15));
        form->deMarginTo->setDate(QDate(2025, 1, 15));
        QTest::mouseClick(form->btnMarginFind, Qt::LeftButton);
        QCOMPARE(form->grdSI->rowCount(), 3);
        QCOMPARE(form->txtCARDSICNT->text(), QString(" 2"));
        // Stored as -5000 but shown without the sign, since the field itself says that it is a
        // cancellation. The footer likewise gives the two sums side by side, not their difference.
        QCOMPARE(form->txtCARDCSAMT->text(), QString(" 5,000"));
        QCOMPARE(form->lbFooter->text(), QString("승인금액 20,000    취소금액 5,000"));
        form->cbGB->setCurrentIndex(1);
        // isHidden() reads the widget's own state, so it works even if the window around it is not
        // on screen; isVisible() would also depend on the parents.
        QVERIFY(form->cbDetailGB->isHidden());
        form->cbGB->setCurrentIndex(0);
        QVERIFY(!form->cbDetailGB->isHidden());
        QVERIFY(form->btnMarginFind->isEnabled());
        // The card approval: the bytes of the golden receipt.
        form->grdSI->selectRow(0);
        QTest::mouseClick(form->btnMajinPrint, Qt::LeftButton);
        QFile golden(QStringLiteral(GOLDEN_DIR) + "/receipt-card.bin");
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QFile f(receipt);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The whole file must equal the golden receipt, so a change of layout, code page or
        // control bytes shows up here.
        QCOMPARE(f.readAll(), golden.readAll());
        // Closed so that the same QFile can be opened again after the next print; open() fails on
        // a file that is already open.
        f.close();
        form->grdSI->selectRow(2);
        QTest::mouseClick(form->btnMajinPrint, Qt::LeftButton);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The file holds code page bytes, so the text searched for is converted before it is
        // compared.
        QVERIFY(bytes.contains(ToCodePage("*영수증(취소)*")));
        QVERIFY(bytes.contains(ToCodePage("합계금액 :      - 5,000")));
        f.close();
        // Two rows, two copies each: four receipts in the file, in order.
        QTest::mouseClick(form->cbTwo, Qt::LeftButton);
        form->grdSI->selectRow(0);
        // selectRow() replaces the selection. Adding Select with Rows keeps row 0 and extends the
        // new index to all of row 2.
        form->grdSI->selectionModel()->select(form->grdSI->model()->index(2, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::mouseClick(form->btnMajinPrint, Qt::LeftButton);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray four = f.readAll();
        // Approvals are titled "영 수 증" with spaces and cancellations "영수증(취소)", so the two counts
        // do not overlap. Two rows in two copies make 4, which also shows that each print job
        // starts the file afresh: the two earlier receipts are gone.
        QCOMPARE(four.count(ToCodePage("영 수 증")) + four.count(ToCodePage("영수증(취소)")), 4);
        // indexOf() finds the first match: the shop's copy comes before the customer's, and both
        // come before the cancellation of the second selected row.
        QVERIFY(four.indexOf(ToCodePage("(가맹점용)")) < four.indexOf(ToCodePage("(고객용)")));
        QVERIFY(four.indexOf(ToCodePage("(고객용)")) < four.indexOf(ToCodePage("영수증(취소)")));
        QVERIFY(boxes.isEmpty());
        // The list's export.
        TSINYForm::ChooseExportFile() = [this](QWidget*) { return dir.filePath("list"); };
        QTest::mouseClick(form->btnMajinExcel, Qt::LeftButton);
        // The chosen name has no extension; the export adds .xlsx.
        QCOMPARE(opened.value(0).toLocalFile(), dir.filePath("list.xlsx"));
        // A search that fails leaves the window usable.
        DropTable(tdb, "카드");
        QTest::mouseClick(form->btnMarginFind, Qt::LeftButton);
        // Put back right after the click, so that the rest of this test and the clearing before
        // the next one find the table.
        RestoreTable(tdb, "카드");
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].caption, QString("조회 오류"));
        QVERIFY(form->btnMarginFind->isEnabled());
        QVERIFY(!form->pnWait->isVisible());
        // A null override cursor means that the wait cursor was taken off on the error path as
        // well.
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(form->btnClose, Qt::LeftButton);
        // The frame drops a closed window from its list with a delay, so this polls instead of
        // checking once.
        QTRY_VERIFY(!frame.lbForm.contains("frmSINY"));
    }

    // The list's columns on screen under their two bands: "전표정보" from
    // 사업장코드 to 세액, then "카드정보" from 승인번호 to 카드번호.
    void approvalBands() {
        TSINYForm form(tdb.db());
        form.resize(1400, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* header = qobject_cast<BandedHeader*>(form.grdSI->horizontalHeader());
        QVERIFY(header);
        const QStringList slip = {"사업장코드", "거래구분", "구분",   "사원명", "승인일자", "승인시간", "승인금액",
                                  "취소금액",   "고객명",   "고객번호", "판매일", "공급가",   "세액"};
        const QStringList card = {"승인번호", "카드사명", "카드번호"};
        QStringList shown, bands;
        for (int v = 0; v < header->count(); ++v) {
            // The loop runs over screen positions. Columns can be placed in another order than in
            // the model, so each position is turned into the model's column number, which the
            // other calls expect.
            const int column = header->logicalIndex(v);
            if (header->isSectionHidden(column))
                continue;
            shown << form.grdSI->horizontalHeaderItem(column)->text();
            bands << header->bandOf(column);
        }
        QCOMPARE(shown, slip + card);
        // Thirteen times the first band and three times the second, one entry for each visible
        // column.
        QCOMPARE(bands, QStringList(slip.size(), "전표정보") + QStringList(card.size(), "카드정보"));
        // The bands stand side by side above the titles, each as wide as its columns.
        const QRect first = header->bandRect(0), second = header->bandRect(1);
        QCOMPARE(first.left(), header->sectionViewportPosition(header->logicalIndex(0)));
        // QRect::right() is the last pixel inside the rectangle, so the + 1 means that the bands
        // touch without gap or overlap.
        QCOMPARE(second.left(), first.right() + 1);
        QVERIFY(header->height() >= 2 * first.height());
    }

    // One pass: each customer once; the sheet of the whole list.
    void extraction() {
        // The name and the number contain characters that the form has to replace: "=" leaves the
        // sheet as "-", and 010-1/2 is reduced to 01012.
        tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰) values ('0001', '1230001', '갑=1', '010-1/2')");
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 할인, 추가) "
                 "values ('0001', '1230001', 1, :p0, 10000, 0, 0, 0)",
                 {Today().addDays(-3)});
        // This customer has an instalment but no row in 고객, and must still be listed.
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 할인, 추가) "
                 "values ('0001', '1230002', 1, :p0, 900, 0, 0, 0)",
                 {Today().addDays(-2)});
        TSMSFile form(tdb.db());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.btnSearch, Qt::LeftButton);
        QCOMPARE(form.pnInfo->text(), QString("모두 0개(O자료)와 + 0개(N자료)가 검색되었습니다."));
        // An empty result leaves one blank row in the grid, so the row count alone does not tell
        // none from one; the text in pnInfo does.
        QCOMPARE(form.sgCustom->rowCount(), 1);
        form.dtFDate->setDate(Today().addDays(-5));
        form.spDays->setValue(5);
        // The end date follows from the start and the number of days: five days ago plus 5 is
        // today. Both due dates, three and two days ago, fall inside.
        QCOMPARE(form.dtTDate->date(), Today());
        QTest::mouseClick(form.btnSearch, Qt::LeftButton);
        QCOMPARE(form.pnInfo->text(), QString("모두 2개(O자료)와 + 0개(N자료)가 검색되었습니다."));
        // The number is shown as digits behind an apostrophe: '01012.
        QCOMPARE(form.sgCustom->item(0, 5)->text(), QString("'0101 2").remove(' '));
        // The 금액 title sorts by amount, ascending, then descending.
        QHeaderView* header = form.sgCustom->horizontalHeader();
        // A point 10 pixels into column 10, near the top of the header.
        const QPoint title(header->sectionViewportPosition(10) + 10, 5);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        // 900 comes before 10000 when compared as numbers; compared as text, "1" would sort before
        // "9" and the order would be reversed.
        QCOMPARE(form.sgCustom->item(0, 1)->text(), QString("1230002"));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
        QCOMPARE(form.sgCustom->item(0, 1)->text(), QString("1230001"));
        form.sgCustom->setFocus();
        QTest::keyClick(form.sgCustom, Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(opened.size(), 1);
        QString error;
        auto wb = workbook::openWorkbook(opened[0].toLocalFile(), &error);
        QVERIFY2(wb, qPrintable(error));
        QCOMPARE(wb->cellText(0, 0), QString("고객명"));
        QCOMPARE(wb->cellText(1, 0), QString("갑-1"));
    }

    // With no program for .xlsx the exports are written all the same: the box
    // says where the file is and opens its folder when asked.
    void exportsWithoutAnOpener_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("SMS extraction") << "extraction";
        QTest::newRow("approvals") << "approvals";
    }
    void exportsWithoutAnOpener() {
        QFETCH(QString, form);
        QStringList tried;
        // Refuses every request and keeps its path. The lambda refers to the local tried, so it
        // must be replaced before this function ends.
        SetDesktopOpener([&tried](const QUrl& u) {
            tried << u.toLocalFile();
            return false;
        });
        // Yes to the box's question is what leads to the second request, the one for the folder.
        answer = QMessageBox::Yes;
        TfrmMain frame(&tdb.db());
        std::unique_ptr<TSMSFile> extraction;
        if (form == "extraction") {
            tdb.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 휴대폰) values ('0001', '1230001', '갑', '010-1')");
            tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 할인, 추가) "
                     "values ('0001', '1230001', 1, :p0, 10000, 0, 0, 0)",
                     {Today().addDays(-3)});
            extraction = std::make_unique<TSMSFile>(tdb.db());
            extraction->show();
            QVERIFY(QTest::qWaitForWindowExposed(extraction.get()));
            extraction->dtFDate->setDate(Today().addDays(-5));
            extraction->spDays->setValue(5);
            QTest::mouseClick(extraction->btnSearch, Qt::LeftButton);
            QCOMPARE(extraction->sgCustom->rowCount(), 1);
            extraction->sgCustom->setFocus();
            QTest::keyClick(extraction->sgCustom, Qt::Key_S, Qt::ControlModifier);
        } else {
            RegisterPaymentScreens(frame, frame.session());
            frame.btnSINYClick();
            auto* approvals = qobject_cast<TSINYForm*>(frame.ApprovalsForm.data());
            QVERIFY(approvals);
            TSINYForm::ChooseExportFile() = [this](QWidget*) { return dir.filePath("approvals"); };
            // No search has been made and init() has emptied the tables, so this also covers the
            // export of an empty list.
            QTest::mouseClick(approvals->btnMajinExcel, Qt::LeftButton);
        }
        // Put back ahead of the checks below, so that a failure there does not leave later tests
        // with an opener pointing at a dead variable.
        SetDesktopOpener([this](const QUrl& u) {
            opened << u;
            return true;
        });
        // First the file, which no program takes, then its folder after the Yes.
        QCOMPARE(tried.size(), 2);
        QVERIFY2(tried[0].endsWith(".xlsx") && QFileInfo::exists(tried[0]), qPrintable(tried[0]));
        QVERIFY(!boxes.isEmpty());
        QVERIFY2(boxes.last().text.contains(QDir::toNativeSeparators(tried[0])), qPrintable(boxes.last().text));
        QVERIFY(boxes.last().text.contains("폴더를 열까요?"));
        QCOMPARE(tried[1], QFileInfo(tried[0]).absolutePath());
        // Removed by hand because the extraction run sets no path of its own in the temporary
        // folder.
        QFile::remove(tried[0]);
    }
};

// Supplies main() with a QApplication and runs the slots. The generated .moc is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSmsForms)
#include "payments/ui/tests/test_sms_forms.moc"
