// The report window offscreen inside the main frame: pages by grade, the
// arrears page (search, marks, sorting, drill-down, long-term marking,
// printout, SMS hand-off, assignment), the export menu and the summary.
#include "core/app_paths.h"
#include "core/db.h"
#include "core/helpers.h"
#include "inquiry/assignment_file.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/register_screen.h"
#include "print/print_output.h"
#include "reports/arrears_report.h"
#include "reports/ui/arrears_panel.h"
#include "reports/ui/register_screens.h"
#include "reports/ui/report_window.h"
#include "reports/ui/sms_handoff.h"
#include "reports/ui/summary_panel.h"
#include "shell/main_frame.h"
#include "testing/test_database.h"
#include "ui_customer_entry_screen.h"
#include "ui_report_window.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "widgets/row_table_model.h"
#include "workbook/workbook.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Takes the printer's place: it keeps a copy of the document for the test to look at and reports
// success.
struct StandInOutput : PrintOutput {
    PrintDocument last;
    bool print(const PrintDocument& doc) override {
        last = doc;
        return true;
    }
};
// A cell of a grid's typed rows as the grid shows it.
QString cellOf(const RowTableModel* m, int row, int column) { return m->table().text(row, column); }

}  // namespace

// Drives the report window as a user would, through a main frame built anew in each test that
// needs one. initTestCase seeds one database with four customers in arrears; frame() logs a user
// in at a given grade, open() runs a report command and search() fills the arrears list. The
// database, the share folder and the answer given to message boxes outlive a single test, so tests
// that change the answer or the folder setting put them back. The long-term test leaves its mark
// on one customer, and later tests still count four rows.
class TestReportWindow : public QObject {
    Q_OBJECT
    TestDatabase tdb;
    QTemporaryDir share;
    // Read by the answerer at the moment a box appears, so a test can change it between two
    // clicks.
    QMessageBox::StandardButton answer = QMessageBox::Ok;

    // The login, grade and user code are set before the screens are registered and the form is
    // shown, so both steps find the user in place. The caller owns the frame and must keep it
    // alive while it uses the window from open().
    std::unique_ptr<TfrmMain> frame(int grade) {
        auto f = std::make_unique<TfrmMain>(&tdb.db());
        f->LoggedIn = true;
        f->UserGrade = grade;
        f->UserCode = "0001";
        RegisterLedgerScreens(*f, f->session());
        RegisterReportScreens(*f, f->session());
        f->FormShow();
        return f;
    }
    // Gives null if the command left no report window. Calling it again on the same frame switches
    // the page of the existing window, which progressTexts() relies on.
    TfrmReportAPay* open(TfrmMain& f, const QString& command = "ActMisu") {
        f.RunReportCommand(command);
        return qobject_cast<TfrmReportAPay*>(f.ReportForm.data());
    }
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the view
    // around it.
    void click(QTableView* v, int row, int col) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(row, col)).center());
    }
    // The order matters: setting seF copies its value into seL, so a "to" value set first would be
    // overwritten. The range 1 to 1000 takes in the seeded delays of 3, 10, 30 and 300 days.
    void search(TfrmReportAPay* w) {
        w->ui()->seF->setValue(1);
        w->ui()->seL->setValue(1000);
        QTest::mouseClick(w->ui()->btnSearchMisu, Qt::LeftButton);
    }
    // Adds a customer with one unpaid instalment of 10000. The due date is counted back from
    // today, so the days late stay the same whenever the tests run. The name takes the last two
    // digits: 1010003 becomes 고객03.
    void customer(const QString& no, qint64 balance, int daysLate) {
        tdb.exec("insert into 고객 (고객번호, 고객명, 주소1, 수금액, 잔액, 월정액, 판매일, 판매자코드, 사업장코드, 휴대폰) "
                 "values (:p0, :p1, '서울', 0, :p2, 10000, :p3, '0011', '0001', '010-0000-0000')",
                 {no, "고객" + no.right(2), balance, DateParam(QDate(2024, 1, 1))});
        tdb.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부) values ('0001', :p0, 1, :p1, "
                 "10000, :p2)",
                 {no, DateParam(Today().addDays(-daysLate)), false});
    }

private slots:
    void initTestCase() {
        qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8());
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
        // Reports success without starting a program, so an export can finish with no viewer
        // opening.
        SetDesktopOpener([](const QUrl&) { return true; });
        tdb.exec("insert into 사업장 (사업장코드, 사업장, 기본) values ('0001', '본사', :p0)", {true});
        tdb.exec("insert into 자사 (업체명, 대표자, 사업장코드) values ('가상사', '홍길동', '0001')");
        tdb.exec("insert into 담당 (담당코드, 담당명) values ('0011', '김영업')");
        // These become the three rows of the consultant grid, with A1 in row 0, B2 in row 1 and C3
        // in row 2.
        tdb.exec("insert into 상담 (상담코드, 상담자) values ('A1', '갑'), ('B2', '을'), ('C3', '병')");
        // The balances are picked so that sorting by text and by value differ: as texts "10,000"
        // and "100,000,000" would come before "500" and "9,000".
        customer("1010001", 9000, 3);
        customer("1010002", 10000, 30);
        customer("1010003", 100000000, 300);
        customer("1010004", 500, 10);
        // Has to be stored before a window is built, because the window looks for the share folder
        // in its constructor. The path ends in a slash, as in the file names the assignment test
        // puts together.
        QVERIFY(WriteIniValue("user", "Path", "ConDB", share.path() + "/"));
    }

    void pagesByGrade_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("arrearsMenu");
        // The menu doesn't follow the page count: grades 4 and 5 both keep 6 pages, yet grade 5
        // has the menu and grade 4 doesn't.
        QTest::newRow("grade 1") << 1 << 13 << true;
        QTest::newRow("grade 3") << 3 << 8 << true;
        QTest::newRow("grade 4") << 4 << 6 << false;
        QTest::newRow("grade 5") << 5 << 6 << true;
    }
    void pagesByGrade() {
        QFETCH(int, grade);
        QFETCH(int, pages);
        QFETCH(bool, arrearsMenu);
        auto f = frame(grade);
        TfrmReportAPay* w = open(*f);
        QVERIFY(w);
        QCOMPARE(w->ui()->pcReport->count(), pages);
        QCOMPARE(w->ui()->pcReport->currentWidget()->objectName(), QString("tsMisu"));
        QCOMPARE(w->ui()->sgMisu->contextMenuPolicy() == Qt::CustomContextMenu, arrearsMenu);
        QCOMPARE(w->ui()->cbMisuZasa->itemText(0), QString("모두"));
        // The line is joined from the seeded company row: its name, its representative and its
        // office code.
        QCOMPARE(w->ui()->cbMisuZasa->itemText(1), QString("가상사 | 홍길동 | 0001"));
        QCOMPARE(w->arrears()->consultantModel()->rowCount(), 3);
        // isVisibleTo asks whether the label would show along with its window, so the answer
        // doesn't depend on the window being on screen.
        QCOMPARE(w->ui()->lbInfo->isVisibleTo(w), grade <= 3);
        // the report command opens the same window on another page
        f->RunReportCommand("ActCall");
        QCOMPARE(f->ReportForm.data(), static_cast<QWidget*>(w));
        QCOMPARE(w->ui()->pcReport->currentWidget()->objectName(), QString("tsCall"));
        // The second command must not list the window again in the frame's list of open forms.
        QCOMPARE(f->lbForm.count("ReportAPay"), 1);
    }

    void searchMarksSortAndDrillDown() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        w->ui()->seF->setValue(300);
        QCOMPARE(w->ui()->seL->value(), 300);   // the from-value is copied
        f->show();
        // Widgets get keyboard focus only in an active window, so the hasFocus checks below would
        // fail without this wait.
        QVERIFY(QTest::qWaitForWindowActive(f.get()));
        w->ui()->seF->setFocus();
        QTest::keyClick(w->ui()->seF, Qt::Key_Return);
        QVERIFY(w->ui()->seL->hasFocus());
        QTest::keyClick(w->ui()->seL, Qt::Key_Return);
        QVERIFY(w->ui()->btnSearchMisu->hasFocus());
        QTest::keyClicks(w->ui()->txtFSMisu, "101");
        QCOMPARE(w->ui()->txtLSMisu->text(), QString("101"));
        w->ui()->txtFSMisu->clear();
        search(w);
        RowTableModel* m = w->arrears()->model();
        QCOMPARE(m->rowCount(), 4);
        QCOMPARE(cellOf(m, 0, acCustomerNo), QString("101-0001"));
        // the window shows what the report gives
        ArrearsFilter filter;
        // The report is run directly with the same upper limit as search(), then compared cell by
        // cell. Rows are numbered from 1 in the texts, hence i + 1.
        filter.toDays = 1000;
        const QVector<ArrearsRow> rows = RunArrearsReport(tdb.db(), filter, Today());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(m->table().rowTexts(i), rows[i].cells(i + 1));
        // a click on a data cell toggles the mark, a second click toggles it back
        QTableView* v = w->ui()->sgMisu;
        click(v, 1, acName);
        QVERIFY(m->isMarked(1));
        click(v, 2, acName);
        click(v, 2, acName);
        QVERIFY(m->isMarked(2));   // the first click made the cell current and toggled
        // sorting by the balance: by value, then reversed
        const int x = v->horizontalHeader()->sectionViewportPosition(acBalance) + 5;
        // Five pixels inside the section keeps the click off its border, where a press could start
        // a column resize instead of a sort.
        QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QStringList balances;
        for (int r = 0; r < m->rowCount(); ++r)
            balances << cellOf(m, r, acBalance);
        QCOMPARE(balances, (QStringList{"500", "9,000", "10,000", "100,000,000"}));
        QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(cellOf(m, 0, acBalance), QString("100,000,000"));
        // double-click: customer entry shows the row's customer
        v->setCurrentIndex(m->index(0, acName));
        // The slot takes no arguments and works from the current cell, so the cell is set first.
        // After the second sort row 0 is the largest balance, so getting 1010003 shows that the
        // drill-down follows the sorted order and not the loaded one.
        w->arrears()->sgMisuDblClick();
        auto* entry = qobject_cast<TfrmRNCustom*>(f->CustomerEntryForm.data());
        QVERIFY(entry);
        QCOMPARE(entry->ui()->txtRegCFNum->text() + entry->ui()->txtRegCLNum->text(), QString("1010003"));
    }

    void longTermAsksWithTheCount() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        w->ui()->txtFSMisu->setText("101");
        w->ui()->txtFLMisu->setText("0002");   // one listed customer
        search(w);
        QCOMPARE(w->arrears()->model()->rowCount(), 1);
        ZRSys->Dlg->clearShown();
        // Refusing comes first: the question is asked but no customer may get the result code "5".
        // The same button with Yes then has to write it for the one listed customer.
        answer = QMessageBox::No;
        QTest::mouseClick(w->ui()->btnLongImcom, Qt::LeftButton);
        QVERIFY(ZRSys->Dlg->shown().first().text.contains("1명"));
        Query q(tdb.db());
        q.sql("select count(*) from 고객 where 통화결과 = :r").bind(":r", "5").open();
        QCOMPARE(q.number(0), 0);
        answer = QMessageBox::Yes;
        QTest::mouseClick(w->ui()->btnLongImcom, Qt::LeftButton);
        // Put back before the next checks, because a failed QCOMPARE leaves the function at once
        // and later tests would inherit the Yes.
        answer = QMessageBox::Ok;
        q.sql("select 고객번호 from 고객 where 통화결과 = :r").bind(":r", "5").open();
        QCOMPARE(q.rowCount(), 1);
        QCOMPARE(q.text(0), QString("1010002"));
    }

    void printoutSmsAndExport() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        search(w);
        StandInOutput out;
        // The output is set for the whole class and points at a local object, so it's reset
        // straight after the click, before that object goes away.
        ArrearsPanel::setPrintOutput(&out);
        QTest::mouseClick(w->ui()->BitBtn17, Qt::LeftButton);
        ArrearsPanel::setPrintOutput(nullptr);
        QCOMPARE(out.last.pages.size(), 1);
        // SMS: without the form, a message; with it, the records
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(w->ui()->btnSendSMS, Qt::LeftButton);
        QVERIFY(ZRSys->Dlg->shown().last().text.contains("다음 버전"));
        SmsHandOff got;
        // The opener writes into a local variable by reference, so it too is removed right after
        // the click.
        SetSmsFormOpener([&got](QWidget*, const SmsHandOff& h) { got = h; });
        QTest::mouseClick(w->ui()->btnSendSMS, Qt::LeftButton);
        SetSmsFormOpener({});
        // One record for each of the four customers in the list.
        QCOMPARE(got.records.size(), 4);
        QCOMPARE(got.records[0].mobile, QString("010-0000-0000"));
        QCOMPARE(got.chosenCompany, 0);
        // export of the whole grid
        const QString file = w->exportActiveGrid(GridExport::AllRows);
        QVERIFY(QFileInfo::exists(file));
        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        // One title row and four customers. Workbook rows count from 0, so the first customer is
        // in row 1.
        QCOMPARE(book->rowCount(), 5);
        QCOMPARE(book->cellText(0, 2), QString("고객번호"));
        QCOMPARE(book->cellText(1, 2), QString("101-0001"));
    }

    void assignmentInTurnAndAtRandom() {
        // Starts from an empty folder, so a file found later was written by this test. The removal
        // takes the folder itself too, which is why it's made again.
        QDir(share.path()).removeRecursively();
        QDir().mkpath(share.path());
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        search(w);
        RowTableModel* c = w->arrears()->consultantModel();
        QTableView* cv = w->ui()->sgBaedangState;
        // block size 0 is refused with a message
        click(cv, 0, 3);
        click(cv, 1, 3);
        QVERIFY(c->isMarked(0) && c->isMarked(1));
        ZRSys->Dlg->clearShown();
        QTest::mouseClick(w->ui()->btnShare, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(!QFileInfo::exists(share.path() + "/ShrA1"));
        // With blocks of one, four customers dealt to the two ticked consultants come to 2 each,
        // and the unticked C3 stays at 0. The dealt rows stay in the arrears list.
        w->ui()->spTurnNum->setValue(1);
        QTest::mouseClick(w->ui()->btnShare, Qt::LeftButton);
        QCOMPARE(cellOf(c, 0, 2), QString("2"));
        QCOMPARE(cellOf(c, 1, 2), QString("2"));
        QCOMPARE(cellOf(c, 2, 2), QString("0"));
        // random: the marked rows go to the clicked consultant and leave the list
        w->ui()->rbRandom->setChecked(true);
        // Row 0 is 101-0001. Clicking C3's row outside the tick column hands it over at once: C3
        // goes from 0 to 1 and the list from 4 rows to 3.
        w->arrears()->model()->setMarked(0, true);
        click(cv, 2, 0);
        QCOMPARE(cellOf(c, 2, 2), QString("1"));
        QCOMPARE(w->arrears()->model()->rowCount(), 3);
        // completion: the work lists read the dated file
        QTest::mouseClick(w->ui()->btnSaveBaedang, Qt::LeftButton);
        // Finishing moves the assignments into files named by consultant code and day, and the
        // pending count returns to 0. C3 was given one customer, so its file holds one line.
        QCOMPARE(cellOf(c, 2, 2), QString("0"));
        QString text, error;
        QVERIFY(assignment::ReadFile(assignment::FinishedFileName(share.path() + "/", "C3", Today()), &text, &error));
        const QStringList lines = assignment::NonBlankLines(text);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(assignment::DecodeLine(lines[0]).value(assignment::CustomerNo), QString("101-0001"));
    }

    void closeAndReopen() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        // Turns null when the window is deleted, which lets the test see the deletion without
        // touching the old pointer.
        QPointer<TfrmReportAPay> first(w);
        QTest::mouseClick(w->ui()->BitBtn18, Qt::LeftButton);
        QVERIFY(!f->lbForm.contains("ReportAPay"));
        // The form list drops the window at once, but the object may be deleted later from the
        // event loop. QTRY_VERIFY keeps that loop running while it waits.
        QTRY_VERIFY(!first);
        TfrmReportAPay* again = open(*f, "ActBanpum");
        QVERIFY(again);
        QCOMPARE(again->ui()->pcReport->currentWidget()->objectName(), QString("tsBanpum"));
        // A window built anew starts from its default period, the first of this month to today.
        QCOMPARE(again->ui()->dtFBanpum->date(), QDate(Today().year(), Today().month(), 1));
        QCOMPARE(again->ui()->dtTBanpum->date(), Today());
    }

    void pagePanelPlugsIn() {
        // another report's page panel with its grid gets the grid's layout and the menu
        TfrmReportAPay::registerPagePanel("tsIncom", [](TfrmReportAPay& w, QWidget*) -> QWidget* {
            auto* grid = new QTableView;
            grid->setObjectName("sgIncom");
            // The model is a child of the grid, so it's deleted with it and lives as long as the
            // accessor registered below can be used with that grid.
            auto* m = new RowTableModel(grid);
            RowTable t({{"No", ColumnKind::Number, 35},
                        {"고객번호", ColumnKind::Text, 65},
                        {"성  명", ColumnKind::Text, 90},
                        {"입금액", ColumnKind::Amount, 80}},
                       1);
            t.appendRow({1, QString("101-0001"), QString("가"), WonCell(10000)});
            t.appendRow({2, QString("101-0002"), QString("나"), WonCell(9000)});
            // The totals row has no number or customer, and its 19000 is the sum of the two
            // amounts above.
            t.appendRow({QVariant(), QVariant(), QString("합 계"), WonCell(19000)});
            m->setTable(t);
            grid->setModel(m);
            // The accessor reads the model's table at the time of the call, so an export follows
            // the current sort. The written return type matters: without it the lambda would
            // return a copy of the table.
            w.registerTable("tsIncom", grid, [m]() -> const RowTable& { return m->table(); });
            return grid;
        });
        auto f = frame(1);
        TfrmReportAPay* w = open(*f, "ActIncom");
        // The registration belongs to the class, not to this window. It's dropped once the window
        // is built, so windows in later tests don't get this panel.
        TfrmReportAPay::clearPagePanels();
        auto* grid = w->findChild<QTableView*>("sgIncom");
        QVERIFY(grid);
        auto* m = qobject_cast<RowTableModel*>(grid->model());
        QVERIFY(m);
        QCOMPARE(grid->contextMenuPolicy(), Qt::CustomContextMenu);
        m->sortByColumn(3);
        // By text "10,000" would come first. The totals row must stay in row 2 in both directions.
        QCOMPARE(cellOf(m, 0, 3), QString("9,000"));    // by value, the totals row stays
        QCOMPARE(cellOf(m, 2, 2), QString("합 계"));
        m->sortByColumn(3);
        QCOMPARE(cellOf(m, 0, 3), QString("10,000"));
        QCOMPARE(cellOf(m, 2, 2), QString("합 계"));
        // the export menu serves the page's rows: titles, then the values
        const QString file = w->exportActiveGrid(GridExport::AllRows);
        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        // One title row, two data rows and the totals row.
        QCOMPARE(book->rowCount(), 4);
        QCOMPARE(book->cellText(0, 3), QString("입금액"));
        QCOMPARE(book->cellText(3, 2), QString("합 계"));
    }

    // Repeats the random and in-turn steps at grade 3. Marks and ticks still work, but no customer
    // leaves the list and the share folder, emptied first, must stay empty.
    void gradeThreeAssignsNothing() {
        QDir(share.path()).removeRecursively();
        QDir().mkpath(share.path());
        auto f = frame(3);
        TfrmReportAPay* w = open(*f);
        search(w);
        w->ui()->rbRandom->setChecked(true);
        w->arrears()->model()->setMarked(0, true);
        click(w->ui()->sgBaedangState, 0, 3);   // the tick still toggles
        QVERIFY(w->arrears()->consultantModel()->isMarked(0));
        QCOMPARE(w->arrears()->model()->rowCount(), 4);
        QVERIFY(QDir(share.path()).entryList(QDir::Files).isEmpty());
        w->ui()->rbTurn->setChecked(true);
        w->ui()->spTurnNum->setValue(2);
        QTest::mouseClick(w->ui()->btnShare, Qt::LeftButton);
        QVERIFY(QDir(share.path()).entryList(QDir::Files).isEmpty());
    }

    // Builds the window straight from a context, so the test can supply its own folder chooser and
    // count the calls. With no path stored, the constructor alone must show one message and call
    // the chooser once.
    void shareFolderUnset() {
        QVERIFY(WriteIniValue("user", "Path", "ConDB", ""));
        int chooser = 0;
        ReportWindowContext ctx;
        ctx.db = &tdb.db();
        ctx.grade = 1;
        ctx.chooseShareFolder = [&chooser] { ++chooser; };
        ZRSys->Dlg->clearShown();
        TfrmReportAPay w(ctx);
        QCOMPARE(chooser, 1);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown()[0].text.startsWith("배당폴더 위치가"));
        QVERIFY(w.shareFolder().isEmpty());
        // Restores the path for the tests that follow.
        QVERIFY(WriteIniValue("user", "Path", "ConDB", share.path() + "/"));
    }

    void summaryRuns() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f, "ActHap");
        QCOMPARE(w->ui()->pcReport->currentWidget()->objectName(), QString("tsHap"));
        QCOMPARE(w->ui()->dtFHap->date(), QDate(Today().year(), Today().month(), 1));
        QTest::mouseClick(w->ui()->btnSearchNHap, Qt::LeftButton);
        RowTableModel* m = w->summary()->model();
        // The four customers share the prefix 101, so they form a single group of three lines
        // between the title rows and the totals.
        QCOMPARE(m->rowCount(), 3 + 3 + 3);   // titles, group 101, totals
        QCOMPARE(cellOf(m, 3, 0), QString("101"));
        // Both search buttons fill the same grid but give this title cell a different text, 지로
        // here and 우체국 after the other button.
        QCOMPARE(cellOf(m, 1, 6), QString("지로"));
        QTest::mouseClick(w->ui()->btnSearchHap, Qt::LeftButton);
        QCOMPARE(cellOf(m, 1, 6), QString("우체국"));
        // the export writes the three title rows as the grid shows them
        const QString file = w->exportActiveGrid(GridExport::AllRows);
        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->cellText(0, 0), QString("번호"));
        // Grid row 3 is also workbook row 3, so the export adds no title row of its own above the
        // three in the grid.
        QCOMPARE(book->cellText(3, 0), QString("101"));
    }

    // The progress panel's texts: the arrears list counts its rows " / n",
    // the summary names each phase; the panel is hidden at the end.
    void progressTexts() {
        auto f = frame(1);
        TfrmReportAPay* w = open(*f);
        QStringList texts;
        connect(w, &TfrmReportAPay::progressShown, this, [&texts](const QString& t) { texts << t; });
        search(w);
        const int n = w->arrears()->model()->rowCount();
        // With a single row the first and last counter texts would both read "1 / 1", and the list
        // below couldn't tell them apart.
        QVERIFY(n > 1);
        // For 4 rows the counter texts are "1 / 4" and "4 / 4", with none for the rows between.
        // The closing empty text goes with hiding the panel.
        QCOMPARE(texts, (QStringList{"조회 중입니다.....", QString("N자료 조회 결과를 그리는 중입니다.1 / %1").arg(n),
                                     QString("N자료 조회 결과를 그리는 중입니다.%1 / %1").arg(n), ""}));
        texts.clear();
        open(*f, "ActHap");
        QTest::mouseClick(w->ui()->btnSearchNHap, Qt::LeftButton);
        // The list is compared as a whole, so a phase that is added, dropped or moved in the
        // summary has to be changed here as well.
        QCOMPARE(texts, (QStringList{"조회 중입니다.....", "대표번호 추출 중입니다.....", "수금예정액을 산출 중입니다.....",
                                     "실제 수금된 내역을 추출 중입니다.....", "대표번호의 총금액을 추출 중입니다.....",
                                     "대표번호의 완불 내역을 조회 중입니다.....", "대표번호의 반입 내역을 조회 중입니다.....",
                                     "대표번호의 반반입 내역을 조회 중입니다.....", "대표번호의 할인 내역을 조회 중입니다.....",
                                     "실판매금액을 계산 중입니다.....", "기록이 없는 대표번호를 삭제 중입니다.....",
                                     "전체 합계를 계산 중입니다.....", "값을 포맷하는 중입니다.....", ""}));
    }
};

QTEST_MAIN(TestReportWindow)
#include "reports/ui/tests/test_report_window.moc"
