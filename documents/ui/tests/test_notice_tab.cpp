#include "core/app_paths.h"
#include "core/helpers.h"
#include "documents/ui/notice_tab.h"
#include "documents/ui/tests/tab_test_support.h"
#include "ui_notice_tab.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {
TestDatabase* t = nullptr;

// The customer owes 300,000 in three unpaid instalments of 100,000, so 총금액, 개월 and 잔액 have to be
// changed together with the loop below.
void AddCustomer(const QString& number, const QString& name, const QString& saleDate) {
    t->exec("insert into 고객 (사업장코드, 고객번호, 고객명, 주소1, 주소1우편, 우송지, 보류, 판매일, 수금일, 총금액, 개월, 잔액) "
            "values (:p0, :p1, :p2, :p3, :p4, :p5, :p6, :p7, :p8, 300000, 3, 300000)",
            {"0001", number, name, "서울 중구 명동 1", "04536", "111", "00", DateParam(saleDate),
             DateParam(QString("2024-02-25"))});
    // The due dates are 2024-02-25, 03-25 and 04-25, on both sides of the fixed clock's
    // 2024-03-15.
    for (int k = 1; k <= 3; ++k)
        t->exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 납부) values (:p0, :p1, :p2, :p3, 100000, 0, :p4)",
                {"0001", number, k, QDate(2024, 2, 25).addMonths(k - 1), false});
}
}  // namespace

class TestNoticeTab : public QObject {
    Q_OBJECT

    std::unique_ptr<NoticeTab> tab;
    int pages = 0;

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        // The letters are read from Rsc under the application folder, so the .rtf files have to be
        // there before a tab composes one.
        const QDir rsc(RSC_DIR);
        QDir(t->appFolder()).mkpath("Rsc");
        for (const QString& f : rsc.entryList({"*.rtf"}))
            QFile::copy(rsc.filePath(f), t->appFolder() + "/Rsc/" + f);
    }
    void cleanupTestCase() {
        tab.reset();
        delete t;
    }
    void init() {
        t->clearAll();
        t->exec("insert into 자사 (업체명, 대표자, 은행, 계좌, 예금주, DDD, 전화) values (:p0, :p1, :p2, :p3, :p4, :p5, :p6)",
                {"바베상사", "김대표", "국민", "123-45", "바베", "02", "123-4567"});
        t->exec("insert into 상담 (상담코드, 상담자) values (:p0, :p1)", {"0007", "한상담"});
        AddCustomer("1230001", "김하나", "2024-01-20");
        AddCustomer("1230002", "이두리", "");   // no sale date
        tab = std::make_unique<NoticeTab>(t->db());
        tab->resize(1200, 800);
        tab->setOutputFactory([this](QWidget*) { return std::make_unique<StandInOutput>(true, &pages); });
        // Both come after the inserts above, whose company and consultant they are to find.
        tab->loadCompanies();
        tab->loadConsultants("0007");
        pages = 0;
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Ok; });
    }

    void drawnDunningLetterWithEditedAmounts() {
        tab->setShownCustomer("123-0001");
        QCOMPARE(tab->kind(), int(kNoNoticeKind));   // no kind yet: the white page
        QTest::mouseClick(tab->ui()->rdPress, Qt::LeftButton);
        QCOMPARE(tab->kind(), 2);
        QVERIFY(tab->composed());
        QCOMPARE(tab->ui()->pnInfo->text(), QString("독촉장 내역"));
        // The sum is the overdue 200,000 plus the late charge of 10,000; the extra 0 typed below
        // turns the charge into 100,000 and the sum into 300,000.
        QCOMPARE(tab->ui()->txtSumMoney->text(), QString("210,000"));
        QVERIFY(tab->ui()->txtDelayMoney->isEnabled());
        QVERIFY(!tab->previewImage().isNull());
        QTest::keyClicks(tab->ui()->txtAddDelayMoney, "0");   // 10,0000
        QCOMPARE(tab->ui()->txtSumMoney->text(), QString("300,000"));
        QTest::mouseClick(tab->ui()->btnInfoPrint, Qt::LeftButton);
        QCOMPARE(pages, 1);
        QCOMPARE(CountRows(*t, "상황"), 0);   // drawn notices are not logged
    }

    void mergedLetterPrintsAndLogs() {
        tab->ui()->cbShowRE->setChecked(true);
        tab->setShownCustomer("1230001");
        QTest::mouseClick(tab->ui()->rdDelay, Qt::LeftButton);
        QVERIFY(tab->composed());
        const QString text = tab->ui()->EditMDI->toPlainText();
        QVERIFY(text.contains("김하나"));
        QVERIFY(!text.contains("<"));
        tab->ui()->seCopies->setValue(2);
        QTest::mouseClick(tab->ui()->btnInfoPrint, Qt::LeftButton);
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
        // Two copies give two pages but one 상황 row, so the log counts letters and not copies.
        QCOMPARE(pages, 2);
        Query q(t->db());
        q.sql("select 작업상황 from 상황").open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text("작업상황"), QString("연체안내문 출력. 납입기한:2024년 3월 15일"));
    }

    // A letter that cannot be completed is never printed.
    void failedCompositionTurnsPrintingOff() {
        tab->ui()->cbShowRE->setChecked(true);
        tab->setShownCustomer("1230002");
        QTest::mouseClick(tab->ui()->rdInfo, Qt::LeftButton);
        QVERIFY(BoxTexts().join("").contains("판매일"));
        QVERIFY(!tab->composed());
        QVERIFY(!tab->ui()->btnInfoPrint->isEnabled());
        // A disabled button ignores clicks, so the handler is called directly to show that it
        // refuses by itself.
        tab->btnInfoPrintClick({});
        QCOMPARE(pages, 0);
        QCOMPARE(CountRows(*t, "상황"), 0);
    }

    void batchWalksTheActiveList() {
        // The same customer stands twice in the list: two pages mean that entries are printed one
        // by one and duplicates are kept.
        tab->setActiveListProvider([] { return ActiveCustomerList{ActiveCustomerList::Kind::Send, {"1230001", "1230001"}}; });
        tab->setShownCustomer("1230001");
        QTest::mouseClick(tab->ui()->rdSu, Qt::LeftButton);
        tab->ui()->cbOnlyPrintSel->setChecked(false);
        QTest::mouseClick(tab->ui()->btnInfoPrint, Qt::LeftButton);
        QCOMPARE(pages, 2);
    }

    // The editor's zoom enlarges the letter's text with the page, not only
    // the page: at 200 % the text takes twice the height; the letter itself
    // (what is printed) keeps its font sizes.
    void editorZoomScalesTheText() {
        tab->show();
        QVERIFY(QTest::qWaitForWindowExposed(tab.get()));
        tab->ui()->cbShowRE->setChecked(true);
        tab->setShownCustomer("1230001");
        // on the radio's circle: a shown radio takes clicks on its circle and caption only
        QTest::mouseClick(tab->ui()->rdDelay, Qt::LeftButton, {}, QPoint(6, tab->ui()->rdDelay->height() / 2));
        QCOMPARE(tab->kind(), 1);
        QVERIFY(tab->composed());
        QTextDocument* letter = tab->ui()->EditMDI->document();
        auto sizes = [letter] {
            QList<qreal> out;
            for (QTextBlock b = letter->begin(); b.isValid(); b = b.next())
                for (auto it = b.begin(); !it.atEnd(); ++it)
                    out << it.fragment().charFormat().font().pointSizeF();
            return out;
        };
        const QList<qreal> before = sizes();
        // The height of the whole document could double through the page alone; the first block
        // shows whether the text itself grew.
        auto firstLine = [letter] { return letter->documentLayout()->blockBoundingRect(letter->begin()).height(); };
        const qreal atHundred = letter->documentLayout()->documentSize().height();
        const qreal lineAtHundred = firstLine();
        QVERIFY(atHundred > 0 && lineAtHundred > 0);
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(tab->ui()->btnZoomIn, Qt::LeftButton);
        QCOMPARE(tab->ui()->cboReportSize->currentText(), QString("200 %"));
        const qreal ratio = letter->documentLayout()->documentSize().height() / atHundred;
        // Rounded line heights and shifted line breaks can keep the ratio from being exactly 2,
        // hence the range.
        QVERIFY2(ratio > 1.8 && ratio < 2.2, qPrintable(QString::number(ratio)));
        const qreal lineRatio = firstLine() / lineAtHundred;
        QVERIFY2(lineRatio > 1.8 && lineRatio < 2.2, qPrintable(QString::number(lineRatio)));
        QCOMPARE(sizes(), before);
        // From 200 % straight to 50 %: the height must be about half of that at 100 %. A scale
        // multiplied onto the old one would give a ratio near 1 instead.
        tab->ui()->cboReportSize->setCurrentIndex(0);   // 50 %
        const qreal half = letter->documentLayout()->documentSize().height() / atHundred;
        QVERIFY2(half > 0.4 && half < 0.6, qPrintable(QString::number(half)));
    }

    // The amount edits take digits only: a letter is refused with a box
    // (once a key) and the edit keeps its number; the sum is always theirs
    // and the letter prints the numbers.
    void amountEditsTakeDigitsOnly() {
        tab->show();
        // focusWidget, checked below, is null unless a window of the application is active.
        QApplication::setActiveWindow(tab.get());
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
        tab->setShownCustomer("1230001");
        tab->ui()->rdPress->click();
        tab->ui()->txtDelayMoney->setFocus();
        tab->ui()->txtDelayMoney->selectAll();
        // The selected number is replaced by 1 and 2; a, b and c are refused, which makes the
        // three boxes expected below.
        QTest::keyClicks(tab->ui()->txtDelayMoney, "12abc");
        QCOMPARE(tab->ui()->txtDelayMoney->text().trimmed(), QString("12"));
        QCOMPARE(BoxTexts(), QStringList(3, "연체금액에는 숫자만 입력할 수 있습니다."));
        QCOMPARE(QApplication::focusWidget(), tab->ui()->txtDelayMoney);
        QCOMPARE(tab->ui()->txtSumMoney->text(), QString("10,012"));
        QVERIFY(tab->ui()->txtSumMoney->isReadOnly());
        // A text that got in another way is refused at printing, named.
        tab->ui()->txtAddDelayMoney->setText("5원");
        // The three boxes of the keys go, so that the refusal at printing is compared alone.
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(tab->ui()->btnInfoPrint, Qt::LeftButton);
        QCOMPARE(pages, 0);
        QCOMPARE(BoxTexts(), QStringList{"연체료 \"5원\"은(는) 금액이 아닙니다. 숫자만 입력하십시오."});
        QCOMPARE(QApplication::focusWidget(), tab->ui()->txtAddDelayMoney);
    }

    // A letter or envelope without an address is named before it prints:
    // one customer, print anyway or stop; a list, print them, leave them
    // out or stop.
    void addresslessCustomersNamed_data() {
        QTest::addColumn<bool>("shownOnly");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("pages");
        // The buttons change their meaning: No stops a single letter but in a list leaves the
        // addressless customer out, and there Cancel stops. The list holds three entries, one of
        // them without an address, hence 3, 2 and 0 pages.
        QTest::newRow("one, stop") << true << int(QMessageBox::No) << 0;
        QTest::newRow("one, print anyway") << true << int(QMessageBox::Yes) << 1;
        QTest::newRow("list, print them") << false << int(QMessageBox::Yes) << 3;
        QTest::newRow("list, leave them out") << false << int(QMessageBox::No) << 2;
        QTest::newRow("list, stop") << false << int(QMessageBox::Cancel) << 0;
    }
    void addresslessCustomersNamed() {
        QFETCH(bool, shownOnly);
        QFETCH(int, answer);
        QFETCH(int, pages);
        // AddCustomer fills 우송지 for both customers; emptying it is what makes this one
        // addressless.
        t->exec("update 고객 set 우송지 = :p0 where 고객번호 = :p1", {"", "1230002"});
        // A box without a Yes button is a plain message, for which the row's answer would be no
        // valid choice.
        ZRSys->Dlg->setAnswerer([answer](const ShownBox& b) {
            return b.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::StandardButton(answer) : QMessageBox::Ok;
        });
        tab->setActiveListProvider(
            [] { return ActiveCustomerList{ActiveCustomerList::Kind::Search, {"1230001", "1230002", "1230001"}}; });
        tab->setShownCustomer("1230002");
        QTest::mouseClick(tab->ui()->rdSu, Qt::LeftButton);
        tab->ui()->cbOnlyPrintSel->setChecked(shownOnly);
        QTest::mouseClick(tab->ui()->btnInfoPrint, Qt::LeftButton);
        // QFETCH declares a local pages that hides the counter, hence this->pages.
        QCOMPARE(this->pages, pages);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        const ShownBox& box = ZRSys->Dlg->shown().first();
        QVERIFY2(box.text.contains("123-0002 이두리"), qPrintable(box.text));
        QCOMPARE(box.buttons.testFlag(QMessageBox::Cancel), !shownOnly);
        QVERIFY(!box.text.contains("123-0001"));
    }

    void zoomAndMargins() {
        tab->setShownCustomer("1230001");
        QTest::mouseClick(tab->ui()->rdInfo, Qt::LeftButton);
        tab->ui()->cboReportSize->setCurrentIndex(4);
        QCOMPARE(tab->ui()->EditMDI->size(), QSize(1125, 1590));
        QCOMPARE(tab->ui()->pnImg->size(), QSize(1200, 1650));
        QCOMPARE(tab->previewImage().size(), QSize(1200, 1650));
        // Two steps up from index 4 reach the last entry and six steps down the first; at either
        // end the button of that direction is turned off.
        QTest::mouseClick(tab->ui()->btnZoomIn, Qt::LeftButton);
        QTest::mouseClick(tab->ui()->btnZoomIn, Qt::LeftButton);
        QVERIFY(!tab->ui()->btnZoomIn->isEnabled());
        for (int i = 0; i < 6; ++i)
            tab->zoomOut();
        QVERIFY(!tab->ui()->btnZoomOut->isEnabled());

        // Starts from an empty User.dat, so that the margins read back can only come from the save
        // below.
        QFile f(t->appFolder() + "/User.dat");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QTest::mouseClick(tab->ui()->rdNWit, Qt::LeftButton);
        tab->ui()->EditLeftMargin->setValue(300);
        tab->ui()->EditTopMargin->setValue(300);
        tab->ui()->EditRightMargin->setValue(4600);
        tab->ui()->EditBottomMargin->setValue(6800);
        QTest::mouseClick(tab->ui()->btnSaveInfo, Qt::LeftButton);
        // Left, top, right and bottom, in this order, under a key that belongs to the kind chosen
        // with rdNWit.
        QCOMPARE(ReadIniValue("user", "Print", "4"), QString("300,300,4600,6800"));
        // Changing the kind loads its own margins: 430 for rdInfo, then the saved 4600 again for
        // rdNWit.
        QTest::mouseClick(tab->ui()->rdInfo, Qt::LeftButton);
        QCOMPARE(tab->ui()->EditLeftMargin->value(), 430);
        QTest::mouseClick(tab->ui()->rdNWit, Qt::LeftButton);
        QCOMPARE(tab->ui()->EditRightMargin->value(), 4600);
        // The file would otherwise carry the saved margins into later tests, which share the
        // folder.
        QFile::remove(t->appFolder() + "/User.dat");
    }
};

QTEST_MAIN(TestNoticeTab)
#include "documents/ui/tests/test_notice_tab.moc"
