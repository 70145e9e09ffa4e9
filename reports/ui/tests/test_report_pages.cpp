// The report pages offscreen: filters set, real buttons clicked, the grids
// read back; the printout through a stand-in output; the ledger's question
// before an unbounded run; the band row of the banded grids.
#include "print/print_output.h"
#include "reports/returns_report.h"
#include "reports/tests/report_fixture.h"
#include "reports/ui/banded_pages.h"
#include "reports/ui/list_pages.h"
#include "reports/ui/sales_pages.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "testing/sheet_cells.h"
#include "workbook/xlsx_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace reportfixture;

namespace {

// Takes the place of a printer: copies the document into the caller's variable and reports
// success. The pointer is not owned and must stay valid until print() has run.
struct Recorder : PrintOutput {
    PrintDocument* into;
    explicit Recorder(PrintDocument* d) : into(d) {}
    bool print(const PrintDocument& doc) override {
        *into = doc;
        return true;
    }
};

// The start is set first, because a page may hold the end date at or after the start, as
// listExportReadsBack() shows; the other way round the end could be moved.
void july(QDateEdit* from, QDateEdit* to) {
    from->setDate(QDate(2024, 7, 1));
    to->setDate(QDate(2024, 7, 31));
}

// Qt's item views emit doubleClicked only for a cell that was pressed before, so a press and a
// release go ahead of the double click. The positions are in viewport coordinates, and the cell
// must be laid out; the tests that use this show the page first.
void doubleClick(QTableView* view, int row, int column) {
    const QRect r = view->visualRect(view->model()->index(row, column));
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
}

// The lists stand in the order of the ReportLists fields. Each starts with "모두" at index 0, so
// tests can pick "no choice" by index 0 and a real seller by index 1.
ReportLists lists() {
    return {{"모두"}, {"모두", "김판매 [0005]", "박판매 [0006]"}, {"모두"}, {"모두"}, {"모두", "1 - CMS[0000]"}, {"모두"}};
}

// A filter page by its name, as the report window makes it.
QWidget* makePage(DbConnection& db, const QString& name) {
    // One class serves both kinds of returns; the flag picks the double returns. The page has no
    // parent, so the caller owns it.
    if (name == "Banpum" || name == "BanBan")
        return new ReturnsPage(db, lists(), name == "BanBan");
    if (name == "Zan")
        return new BalancesPage(db, lists());
    if (name == "Halin")
        return new DiscountsPage(db, lists());
    if (name == "Incom")
        return new IncomePage(db, lists());
    if (name == "Call")
        return new CallLogPage(db, lists());
    if (name == "Fee")
        return new FeePage(db, lists());
    // A name not matched above ends here. The data rows use "WJ" for the ledger, but a misspelt
    // name would give a ledger page as well.
    return new LedgerPage(db, lists());
}

}  // namespace

// The tests share one database, filled once before the first of them, so a test that writes to it
// has to take its rows out again.
class TestReportPages : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;

private slots:
    void initTestCase() {
        t = new TestDatabase;
        fill(*t);
    }
    void cleanupTestCase() { delete t; }
    // Qt Test runs this before each test function and each data row. The list of shown boxes
    // starts empty, so the counts below are those of one test, and questions are answered No
    // unless a test sets another answerer.
    void init() {
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::No; });
    }

    void sellerPageSearchesAndPrints() {
        SellerSalesPage page(t->db(), lists());
        july(page.dtAgentFDate, page.dtAgentTDate);
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        // The seven rows include subtotals and the grand total, which is the last one, index 6.
        QCOMPARE(page.table().rowCount(), 7);
        QCOMPARE(page.table().text(6, 4), QString("합 계"));
        PrintDocument doc;
        // The page calls this factory when the print button is clicked; doc is held by reference
        // and outlives the page's use of it.
        page.setPrintOutput([&doc](QWidget*) { return std::unique_ptr<PrintOutput>(new Recorder(&doc)); });
        QTest::mouseClick(page.BitBtn4, Qt::LeftButton);
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.title, QString("개인 판매 내역"));
    }

    void advancesPageRefusesAllSellers() {
        AdvancesPage page(t->db(), lists(), "0001");
        page.cbAPayAgent->setCurrentIndex(0);
        // setText does not emit textEdited, so the page's amount handler does not run and the
        // button stays as it was built. The click therefore reaches save(), whose refusal is what
        // is tested.
        page.txtAPay->setText("5,000");
        QTest::mouseClick(page.btnSaveAPay, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown()[0].text.contains("모두"));
        page.cbAPayAgent->setCurrentIndex(1);
        // The start date is the one saved with the advance; with the end on the same day the list
        // read after saving is narrowed to that day.
        page.dtFromAPay->setDate(QDate(2024, 7, 25));
        page.dtToAPay->setDate(QDate(2024, 7, 25));
        QTest::mouseClick(page.btnSaveAPay, Qt::LeftButton);
        // Still one box, the one from the refused click: the second save succeeded without a
        // message.
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QCOMPARE(page.table().text(0, 3), QString("5,000"));
        QCOMPARE(page.table().text(2, 2), QString("1건"));
        // Removes the advance just saved, so that the tests that follow find the fixture's rows as
        // they were.
        t->exec("delete from 가불 where 지급일자 = :p0", {DateParam(QString("2024-07-25"))});
    }

    void regionPageBreaksDownOnDoubleClick() {
        RegionSalesPage page(t->db(), lists());
        page.show();
        july(page.dtFZone, page.dtTZone);
        // Set before the search, since the grouping by date decides both the rows and the layout
        // of the table.
        page.cbCheckDate->setChecked(false);
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        QCOMPARE(page.table().rowCount(), 3);
        doubleClick(page.grid(), 1, 2);   // 서울 (model row 1 = grid row 2)
        // Two part rows went in below the region's row: 3 + 2 = 5, with the first of them at row
        // 2.
        QCOMPARE(page.table().rowCount(), 5);
        QCOMPARE(page.table().text(2, 3), QString("강남구"));
        doubleClick(page.grid(), 1, 0);   // another column: nothing
        // Column 0 is neither the region nor the district, so breakDown() returned before any
        // query and the count stayed at 5.
        QCOMPARE(page.table().rowCount(), 5);
    }

    void balancesPageSortsAndOpensCustomers() {
        BalancesPage page(t->db(), lists());
        page.show();
        july(page.dtFZan, page.dtTZan);
        page.cbHalbuZan->setChecked(true);
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        QCOMPARE(page.table().columnCount(), 14);
        // Column 13, the last of the 14, carries the state of the row; "이상" marks the row whose
        // colour is checked next.
        QCOMPARE(page.table().text(0, 13), QString("이상"));
        // a row whose balances disagree is yellow, one that agrees is not
        QCOMPARE(page.grid()->model()->index(0, 3).data(Qt::BackgroundRole).value<QColor>(), QColor(254, 231, 40));
        // An agreeing row returns an invalid variant and not white, which leaves the view's own
        // background in place.
        QVERIFY(!page.grid()->model()->index(1, 3).data(Qt::BackgroundRole).isValid());
        QStringList opened;
        page.setCustomerOpener([&opened](const QString& n) { opened << n; });
        doubleClick(page.grid(), 0, 3);
        doubleClick(page.grid(), page.table().rowCount() - 1, 3);   // the totals row
        // Two rows were double-clicked but one number was recorded: the totals row opens no
        // customer.
        QCOMPARE(opened, QStringList{"101-0001"});
        // Emitting the header's signal takes the place of a click on column 7. The page then sorts
        // its own table, which is why the new order is read from table() and not from the view.
        page.grid()->horizontalHeader()->sectionClicked(7);
        QCOMPARE(page.table().text(1, 7), QString("500,000"));
    }

    void incomeRangeEditsCopyIntoTheUpperBound() {
        IncomePage page(t->db(), lists());
        july(page.dtFIncom, page.dtTIncom);
        // keyClicks types as a user does and so emits textEdited as well as textChanged, where
        // setText would emit only the latter. The prefix typed in field 0 must turn up in field 2,
        // the prefix of the upper bound.
        QTest::keyClicks(page.numbers[0], "101");
        QCOMPARE(page.numbers[2]->text(), QString("101"));
        // The sequence completes the lower bound, so the search starts from 101-0002.
        QTest::keyClicks(page.numbers[1], "0002");
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        QCOMPARE(page.table().rowCount(), 3);
        QCOMPARE(page.table().text(2, 3), QString("100,000"));
    }

    void ledgerAsksBeforeReadingEverything() {
        LedgerPage page(t->db(), lists());
        // Without the receipt period the run has no bound, so the page asks first and names the
        // number of customers. The answer set in init() is No, which must leave the table empty.
        page.cbWJJubsu->setChecked(false);
        QTest::mouseClick(page.btnWJSearch, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown()[0].text.contains("6명"));
        QCOMPARE(page.table().rows.size(), 0);
        // From here on questions are answered Yes, so the same click now runs the search.
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
        QTest::mouseClick(page.btnWJSearch, Qt::LeftButton);
        QCOMPARE(page.table().rows.size(), 3);
        // the band row spans the instalment groups
        QCOMPARE(page.grid()->columnSpan(0, 7), 13 * 4);
        // The band is row 0 of the view's model and is not part of table(), which counts data rows
        // alone. Its cell at column 7 covers 13 * 4 = 52 columns.
        QCOMPARE(page.grid()->model()->index(0, 7).data().toString(), QString("결제정보"));
        page.rdRecent->setChecked(true);
        page.cbWJJubsu->setChecked(true);
        july(page.dtWJFDate, page.dtWJTDate);
        QTest::mouseClick(page.btnWJSearch, Qt::LeftButton);
        QCOMPARE(page.table().rows.size(), 6);
        // Still two boxes, the question refused and the question accepted: a run bounded by the
        // period asks nothing.
        QCOMPARE(ZRSys->Dlg->shown().size(), 2);
    }

    void feePageExports() {
        FeePage page(t->db(), lists());
        july(page.dtFeeFrom, page.dtFeeTo);
        page.cbSGBN->setChecked(true);
        QTest::mouseClick(page.btnFee, Qt::LeftButton);
        QCOMPARE(page.table().rows.size(), 7);
        QTemporaryDir dir;
        QVERIFY(page.exportTo(dir.filePath("fee.xlsx")));
        workbook::XlsxReader reader;
        QVERIFY(reader.open(dir.filePath("fee.xlsx")));
        QCOMPARE(reader.cellText(0, 4), QString("결제정보"));
        // The sheet has ten rows for the table's seven; the band row checked above is the first of
        // the extra three.
        QCOMPARE(reader.rowCount(), 2 + 7 + 1);
    }

    // The export writes the values of the rows: the running number and the
    // amounts as numbers, the dates as dates, the customer number and the
    // state code as the texts they are.
    void pageExportWritesValues() {
        SellerSalesPage page(t->db(), lists());
        july(page.dtAgentFDate, page.dtAgentTDate);
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        QTemporaryDir dir;
        const QString file = dir.filePath("agent.xlsx");
        QVERIFY(page.exportTo(file));
        // One expected cell: its place in the sheet, the type it is stored with and its number
        // format.
        struct Want {
            const char* ref;
            const char* type;
            const char* format;
        };
        // Sheet row 1 holds the headers, so A2 belongs to table row 0 and I4 to table row 2. A
        // date is stored as a number with a date format, hence type "n" for B2, while B1 is a
        // header text.
        for (const Want& want : {Want{"A2", "n", "#,##0"}, Want{"B2", "n", "yyyy-mm-dd"}, Want{"D2", "inlineStr", "General"},
                                 Want{"I2", "n", "#,##0"}, Want{"I4", "n", "#,##0"}, Want{"S2", "inlineStr", "General"},
                                 Want{"B1", "inlineStr", "General"}}) {
            const sheetcells::StoredCell cell = sheetcells::CellAt(file, want.ref);
            QVERIFY2(cell.type == want.type && cell.format == want.format,
                     qPrintable(QString("%1: %2 %3").arg(want.ref, cell.type, cell.format)));
        }
        workbook::XlsxReader reader;
        QVERIFY(reader.open(file));
        // The reader counts from 0, so (1, 8) is cell I2 and (3, 8) is I4. It returns the text as
        // formatted: the stored number 1000000 reads back as "1,000,000".
        QCOMPARE(reader.cellText(1, 1), QString("2024-07-01"));
        QCOMPARE(reader.cellText(1, 8), QString("1,000,000"));
        QCOMPARE(reader.cellText(1, 18), QString("1"));
        QCOMPARE(reader.cellText(3, 8), QString("1,500,000"));   // the seller's subtotal
    }

    void listExportReadsBack() {
        CallLogPage page(t->db(), lists());
        july(page.dtFCall, page.dtTCall);
        // June 1 lies before the start, July 1, so the page holds the end date at the start. The
        // end is then put back to July 31 for the search.
        page.dtTCall->setDate(QDate(2024, 6, 1));
        QCOMPARE(page.dtTCall->date(), QDate(2024, 7, 1));
        page.dtTCall->setDate(QDate(2024, 7, 31));
        QTest::mouseClick(page.searchButton(), Qt::LeftButton);
        QTemporaryDir dir;
        QVERIFY(page.exportTo(dir.filePath("call.xlsx")));
        workbook::XlsxReader reader;
        QVERIFY(reader.open(dir.filePath("call.xlsx")));
        QCOMPARE(reader.cellText(0, 1), QString("고객번호"));
        QCOMPARE(reader.cellText(1, 5), QString("입금 약속"));
    }

    // Enter in a filter moves the focus on; no button is pressed by it.
    void enterMovesTheFocus_data() {
        // Each row names a page for makePage(), the object name of the field that gets Enter and
        // that of the widget that must have the focus afterwards. The next widget is not always
        // the neighbouring field: a "from" prefix on the returns page goes straight to the search
        // button.
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("next");
        QTest::newRow("returns from date") << "Banpum" << "dtFBanpum" << "dtTBanpum";
        QTest::newRow("returns to date") << "Banpum" << "dtTBanpum" << "btnBanpumSearch";
        QTest::newRow("returns from prefix") << "Banpum" << "txtFSNum" << "btnBanpumSearch";
        QTest::newRow("returns seller") << "Banpum" << "cbBanAgent" << "btnBanpumSearch";
        QTest::newRow("double returns to date") << "BanBan" << "dtTBanBan" << "txtBBFSNum";
        QTest::newRow("double returns to sequence") << "BanBan" << "txtBBTLNum" << "btnBanBanSearch";
        QTest::newRow("balances from sequence") << "Zan" << "txtFLZan" << "btnZanSearch";
        QTest::newRow("discounts from date") << "Halin" << "dtFHalin" << "dtTHalin";
        QTest::newRow("income kind") << "Incom" << "cbIncom" << "btnIncomSearch";
        QTest::newRow("call from prefix") << "Call" << "txtFSCall" << "btnCallSearch";
        QTest::newRow("call from sequence") << "Call" << "txtFLCall" << "txtLSCall";
        QTest::newRow("call to sequence") << "Call" << "txtLLCall" << "btnCallSearch";
        QTest::newRow("call promise from") << "Call" << "dtPFDate" << "dtPTDate";
        QTest::newRow("call promise check") << "Call" << "cbPromise" << "btnCallSearch";
        QTest::newRow("fee to sequence") << "Fee" << "txtLLFee" << "btnFee";
        QTest::newRow("fee failed rows") << "Fee" << "cbSGBN" << "btnFee";
        QTest::newRow("ledger to date") << "WJ" << "dtWJTDate" << "btnWJSearch";
        QTest::newRow("ledger from prefix") << "WJ" << "txtWJFS" << "btnWJSearch";
    }
    void enterMovesTheFocus() {
        QFETCH(QString, page);
        QFETCH(QString, field);
        QFETCH(QString, next);
        std::unique_ptr<QWidget> p(makePage(t->db(), page));
        p->show();
        // Keyboard focus exists only in an active window; without this wait focusWidget() could
        // still be null after setFocus().
        QVERIFY(QTest::qWaitForWindowActive(p.get()));
        // The spies are attached to the page's buttons before the key is sent, so a default button
        // set off by Enter would be counted. They are held by pointer because a QSignalSpy cannot
        // be copied or moved.
        std::vector<std::unique_ptr<QSignalSpy>> pressed;
        for (QPushButton* b : p->findChildren<QPushButton*>())
            pressed.push_back(std::make_unique<QSignalSpy>(b, &QPushButton::clicked));
        auto* from = p->findChild<QWidget*>(field);
        QVERIFY(from);
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Return);
        // Stops the test here when nothing has the focus, before the name is read through a null
        // pointer.
        QVERIFY(QApplication::focusWidget());
        QCOMPARE(QApplication::focusWidget()->objectName(), next);
        for (const auto& spy : pressed)
            QCOMPARE(spy->count(), 0);
    }

    // Enter, Enter: from the range to the button, then the search.
    void enterOnTheSearchButtonSearches() {
        CallLogPage page(t->db(), lists());
        july(page.dtFCall, page.dtTCall);
        page.show();
        QVERIFY(QTest::qWaitForWindowActive(&page));
        page.numbers[0]->setFocus();
        QTest::keyClick(page.numbers[0], Qt::Key_Return);
        // The first Enter has only moved the focus, so there is no customer number in the table
        // yet.
        QCOMPARE(page.table().text(0, 1), QString());
        // The focus is now on the search button, so the second Enter goes to whatever widget holds
        // it and must start the search.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(page.table().text(0, 1), QString("101-0001"));
    }

    void advancesPageNotes() {
        AdvancesPage page(t->db(), lists(), "0001");
        page.show();
        auto* date = page.findChild<QLabel*>("lbAPayDateNote");
        auto* text = page.findChild<QLabel*>("lbAPayTextNote");
        // isVisible() is true only after the page is shown, hence the show() above. The pointers
        // are tested first, so a missing label fails the test instead of crashing it.
        QVERIFY(date && text && date->isVisible() && text->isVisible());
        QCOMPARE(date->text(), QString("(가불을 저장할 때는 시작일자로 저장됩니다)"));
        QCOMPARE(text->text(), QString("(지급내용은 조회 시 적용되지 않습니다)"));
    }

    // The returns pages: the first text, a dot more for every 20 rows read
    // (one to eight), and the end.
    void returnsProgressTexts_data() {
        // The expected dots follow 2 + (read / 20) % 8: 19 rows give 2, 20 give 3, 159 give 2 + 7
        // = 9, and at 160 the count wraps to 2.
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("text");
        QTest::newRow("first row") << 1 << "조회 중입니다..";
        QTest::newRow("19 rows") << 19 << "조회 중입니다..";
        QTest::newRow("20 rows") << 20 << "조회 중입니다...";
        QTest::newRow("159 rows") << 159 << "조회 중입니다.........";
        QTest::newRow("160 rows") << 160 << "조회 중입니다..";
    }
    void returnsProgressTexts() {
        QFETCH(int, read);
        QFETCH(QString, text);
        QCOMPARE(ReturnsProgressText(read), text);
    }
    void returnsPagesShowTheirProgress() {
        for (bool doubleReturns : {false, true}) {
            ReturnsPage page(t->db(), lists(), doubleReturns);
            july(page.dtFrom, page.dtTo);
            // The spy records the texts in the order they are emitted, so the whole sequence can
            // be compared and not just the last one.
            QSignalSpy texts(&page, &ReportGridPage::progressShown);
            QTest::mouseClick(page.searchButton(), Qt::LeftButton);
            QStringList shown;
            for (const QList<QVariant>& t : texts)
                shown << t.at(0).toString();
            // The two kinds of returns start with a different number of dots; after that both show
            // the same text for the rows read, and an empty text ends the progress.
            const QString first = doubleReturns ? "조회 중입니다....." : "조회 중입니다.";
            QCOMPARE(shown, (QStringList{first, "조회 중입니다..", ""}));
        }
    }

    // The fee and ledger exports: the file chosen is written and opened;
    // a cancelled dialog writes and opens nothing; with no program for .xlsx
    // the box says where the file is and its folder is opened on yes.
    void bandedExportsOpenTheFile_data() {
        // "cancel" makes the file chooser return an empty name; "program" is what the desktop
        // opener answers, true when something could open the file.
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("program");
        QTest::newRow("fee") << "Fee" << false << true;
        QTest::newRow("ledger") << "WJ" << false << true;
        QTest::newRow("fee cancelled") << "Fee" << true << true;
        QTest::newRow("fee, no program") << "Fee" << false << false;
        QTest::newRow("ledger, no program") << "WJ" << false << false;
    }
    void bandedExportsOpenTheFile() {
        QFETCH(QString, page);
        QFETCH(bool, cancel);
        QFETCH(bool, program);
        QTemporaryDir dir;
        const QString file = dir.filePath(page + ".xlsx");
        QStringList opened;
        // Records each path it is asked to open and opens nothing. Returning false plays a desktop
        // with no program for the file.
        SetDesktopOpener([&opened, program](const QUrl& u) {
            opened << u.toLocalFile();
            return program;
        });
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([](const ShownBox&) { return QMessageBox::Yes; });
        // The chooser is shared by the banded pages, so the present one is kept and put back after
        // the click; otherwise later tests would use a lambda whose captured variables are gone.
        auto chooser = BandedPage::ChooseExportFile();
        BandedPage::ChooseExportFile() = [&](QWidget*, const QString&) { return cancel ? QString() : file; };
        std::unique_ptr<QWidget> p(makePage(t->db(), page));
        QTest::mouseClick(p->findChild<QPushButton*>(page == "Fee" ? "btnFeeExcel" : "btnWJExcel"), Qt::LeftButton);
        BandedPage::ChooseExportFile() = chooser;
        // The opener above holds a reference to opened, so it must be dropped before this function
        // returns.
        SetDesktopOpener({});
        // With no program the file is tried first and refused; the Yes set above then opens its
        // folder, which makes two entries in that order.
        const QStringList expected = cancel ? QStringList() : program ? QStringList{file} : QStringList{file, dir.path()};
        QCOMPARE(opened, expected);
        // The file is written before it is opened, so it exists even when no program could open
        // it; only a cancelled dialog leaves none.
        QCOMPARE(QFileInfo::exists(file), !cancel);
        if (!program) {
            QVERIFY(!ZRSys->Dlg->shown().isEmpty());
            QVERIFY(ZRSys->Dlg->shown().last().text.contains(QDir::toNativeSeparators(file)));
            QVERIFY(ZRSys->Dlg->shown().last().text.contains("폴더를 열까요?"));
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestReportPages)
#include "reports/ui/tests/test_report_pages.moc"
