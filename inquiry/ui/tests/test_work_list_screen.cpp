// The inquiry screen's lists offscreen: the assigned list loaded from the
// consultant's folder, ticked by click and space bar, sorted by a header
// click and saved; unsaved ticks and a file changed by another desk are not
// lost silently; a one-row list opens its customer; the send list; the
// customer list printout and the export of the result.
#include "core/app_paths.h"
#include "documents/slip_run.h"
#include "inquiry/assignment_file.h"
#include "inquiry/ui/list_commands.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/view_custom_screen.h"
#include "inquiry/ui/work_list_panel.h"
#include "print/print_output.h"
#include "testing/test_database.h"
#include "tools/demo-data/demo_data.h"
#include "ui_view_custom_screen.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"
#include "workbook/workbook.h"

#include <QHeaderView>
#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using assignment::EncodeLine;
using assignment::EncodeText;

namespace {

// Builds one row of an assigned list in file order: index 1 is the tick ("1" done, empty open),
// index 2 the customer number and index 7 the balance. Tests use these same positions as table
// columns, for example 7 for the balance header, so a field inserted here moves every later column
// they address.
QStringList line(const QString& no, const QString& done, const QString& number, const QString& balance) {
    return {no, done, number, "홍길동", "", "서울", "1,000", balance, "50,000", "2025-03-10", "2026-11-10",
            "", "3", "12", "김판매", "0003", "0001", "", "", "New", "010-1111-2222"};
}

// QVERIFY returns only from this helper, so a failed open is recorded but the calling test runs
// on. The file is closed when f goes out of scope, so the bytes are on disk before the caller's
// next step.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that can't be opened gives an empty array, just like an empty file, so callers compare
// with content that is not empty.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Keeps printed documents in a vector the test owns, so pages can be counted without a printer.
// The pointer is not owned, and nothing may be printed through it once that vector is gone.
// Returning true reports the print as successful.
struct CapturedOutput : PrintOutput {
    QVector<PrintDocument>* printed;
    explicit CapturedOutput(QVector<PrintDocument>* p) : printed(p) {}
    bool print(const PrintDocument& doc) override {
        printed->push_back(doc);
        return true;
    }
};

}  // namespace

// Each test drives a real screen through mouse and key events, then checks widgets, files on disk
// and the recorded message boxes. Database and temporary folder live for the whole run; init()
// empties them before each test, so no test may rely on what another one left.
class TestWorkListScreen : public QObject {
    Q_OBJECT
    TestDatabase* t = nullptr;
    QTemporaryDir app;
    // Read at the moment a box is shown, so a test sets it just before the click that should raise
    // the question.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // Must agree with two other places: ConDB in user.dat, which points at the share directory,
    // and the user code 0003 set in screen(). The closing slash is needed because file names are
    // appended directly.
    QString folder() const { return app.path() + "/share/Share/0003/"; }

    // Day files have to be written before this call, as the date box is already filled when the
    // screen comes back.
    std::unique_ptr<TfrmViewCustom> screen() {
        DeskSession c;
        c.db = &t->db();
        c.userCode = "0003";
        c.officeCode = "0001";
        auto s = std::make_unique<TfrmViewCustom>(c);
        s->resize(1600, 900);
        s->show();
        // QVERIFY expands to a plain return, which would not compile in a function that returns a
        // pointer; the lambda gives it a void function to leave. If the window is never exposed
        // the failure is recorded and the screen is still returned.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(s.get())); }();
        return s;
    }
    // Three customers with only the third done, plus an empty line that must not become a row: the
    // list has 3 rows, a done count of 1 and an open count of 2 after loading.
    QByteArray dayFile() const {
        return EncodeText({EncodeLine(line("1", "", "123-0001", "1,200")), EncodeLine(line("2", "", "123-0002", "10,000")),
                           "", EncodeLine(line("3", "1", "123-0003", "-5,000"))});
    }
    // visualRect is in viewport coordinates, so the click goes to the viewport and not to the
    // table itself. The cell has to be in view.
    void clickCell(QTableView* g, int row, int column) {
        const QRect r = g->visualRect(g->model()->index(row, column));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Texts of the boxes shown since init() cleared the record, oldest first. An empty list proves
    // that no question was asked.
    QStringList shownTexts() {
        QStringList out;
        for (const ShownBox& b : ZRSys->Dlg->shown())
            out << b.text;
        return out;
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        SetAppPath(app.path());
        // The settings file has to exist before the first screen is made, because it leads the
        // program to the temporary share instead of a real one.
        writeBytes(app.path() + "/user.dat", QString("[Path]\nConDB=%1/share\n").arg(app.path()).toUtf8());
        QDir().mkpath(folder());
    }
    void cleanupTestCase() { delete t; }
    // Qt Test calls this before every test function.
    void init() {
        t->clearAll();
        answer = QMessageBox::Yes;
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
        ZRSys->Dlg->clearShown();
        QDir d(folder());
        // Also removes the .~dat backup that a save leaves behind, so a later test can't find an
        // old one.
        for (const QString& f : d.entryList(QDir::Files))
            d.remove(f);
        // Drops the opener of the previous test, whose lambda holds references to local variables
        // that no longer exist.
        SetDesktopOpener({});
    }

    void tickSortAndSave() {
        // The older file holds junk on purpose: the checks below pass only if the newest date is
        // preselected and loaded.
        writeBytes(folder() + "2026-12-01.dat", "x\r\n");
        writeBytes(folder() + "2026-12-02.dat", dayFile());
        auto s = screen();
        auto& u = *s->ui();
        QCOMPARE(u.cbShareDate->currentText(), QString("2026-12-02"));
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        QVERIFY(u.sgBaedang->isVisible());
        QVERIFY(!u.cdbgSearchName->isVisible());
        QCOMPARE(u.sgBaedang->model()->rowCount(), 3);
        QCOMPARE(u.pnAddAgent->text(), QString("관리완료(1)"));
        QVERIFY(!u.btnSaveShare->isEnabled());
        const auto colour = [&](int row, int column) {
            return u.sgBaedang->model()->index(row, column).data(Qt::BackgroundRole).value<QColor>();
        };
        // Column 4 shows the row colour, which differs between an open row (0) and a done row (2).
        // Column 1, the tick column, stays grey even on a done row.
        QCOMPARE(colour(0, 4), QColor(245, 220, 205));
        QCOMPARE(colour(2, 4), QColor(205, 232, 158));
        QCOMPARE(colour(2, 1), QColor(224, 224, 224));
        clickCell(u.sgBaedang, 1, 1);
        QCOMPARE(u.pnAddAgent->text(), QString("관리완료(2)"));
        QCOMPARE(u.pnOldCustom->text(), QString("관리미완료(1)"));
        QVERIFY(u.btnSaveShare->isEnabled());
        // The space bar acts on the current cell, so the cell is made current first. With row 2
        // done in the file and row 1 clicked, this third tick makes all 3 done.
        u.sgBaedang->setCurrentIndex(u.sgBaedang->model()->index(0, 1));
        QTest::keyClick(u.sgBaedang, Qt::Key_Space);
        QCOMPARE(s->workList()->list().doneCount(), 3);
        // The popup over a range of rows.
        u.sgBaedang->selectionModel()->select(
            QItemSelection(u.sgBaedang->model()->index(0, 2), u.sgBaedang->model()->index(1, 4)),
            QItemSelectionModel::ClearAndSelect);
        // The actions are triggered directly, without opening the popup. The selection covers rows
        // 0 and 1 over three columns, so the done count goes from 3 to 1, with row 2 untouched,
        // and back to 3.
        for (QAction* a : s->workList()->menu()->actions())
            if (a->objectName() == "mnuDoing")
                a->trigger();
        QCOMPARE(s->workList()->list().doneCount(), 1);
        for (QAction* a : s->workList()->menu()->actions())
            if (a->objectName() == "mnuDone")
                a->trigger();
        QCOMPARE(s->workList()->list().doneCount(), 3);
        // The balance header: numbers ascending (-5,000, 1,200, 10,000).
        const int x = u.sgBaedang->horizontalHeader()->sectionViewportPosition(7) + 10;
        // The 10 pixels keep the click inside the section, away from its edge where a press would
        // start resizing the column.
        QTest::mouseClick(u.sgBaedang->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QCOMPARE(u.sgBaedang->model()->index(0, 2).data().toString(), QString("123-0003"));
        QCOMPARE(u.sgBaedang->model()->index(2, 2).data().toString(), QString("123-0002"));
        if (qEnvironmentVariableIsSet("VAVE_WORK_LIST_PNG"))   // a picture of the painted list
            s->grab().save(qEnvironmentVariable("VAVE_WORK_LIST_PNG"));
        QTest::mouseClick(u.btnSaveShare, Qt::LeftButton);
        QCOMPARE(shownTexts(), QStringList());
        // The backup holds the bytes as they were before the save, and no box appeared because the
        // file on disk had not changed since loading.
        QCOMPARE(readBytes(folder() + "2026-12-02.~dat"), dayFile());
        const QByteArray saved = readBytes(folder() + "2026-12-02.dat");
        // Rows are written in the sorted order on screen but keep their own numbers, so the file
        // now begins with row 3.
        QVERIFY(saved.startsWith("3,1,123-0003,"));
        QVERIFY(saved.contains("\r\n2,1,123-0002,"));
        QVERIFY(!u.btnSaveShare->isEnabled());
        // Back to the search results.
        QTest::mouseClick(u.btnReview, Qt::LeftButton);
        QVERIFY(u.cdbgSearchName->isVisible());
        // The same label serves both lists: it shows the done count for the assigned list and gets
        // its caption back with the search results.
        QCOMPARE(u.pnAddAgent->text(), QString("추가판매자"));
    }

    // Unsaved ticks are not dropped by another load without a question.
    void unsavedTicksAsk() {
        writeBytes(folder() + "2026-12-01.dat", EncodeText({EncodeLine(line("1", "", "123-0009", "1"))}));
        writeBytes(folder() + "2026-12-02.dat", dayFile());
        auto s = screen();
        auto& u = *s->ui();
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        clickCell(u.sgBaedang, 0, 1);
        answer = QMessageBox::No;
        u.cbShareDate->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice by the user,
        // so the test emits it. Index 1 is the older date, as the newest stands first.
        emit u.cbShareDate->activated(1);
        QCOMPARE(shownTexts().size(), 1);
        QCOMPARE(s->workList()->list().loadedDate(), QString("2026-12-02"));
        // After No the date box must go back as well, otherwise it would name a day other than the
        // one loaded. The done count of 2 is the row ticked in the file plus the one clicked.
        QCOMPARE(u.cbShareDate->currentText(), QString("2026-12-02"));
        QCOMPARE(s->workList()->list().doneCount(), 2);
        answer = QMessageBox::Yes;
        u.cbShareDate->setCurrentIndex(1);
        emit u.cbShareDate->activated(1);
        QCOMPARE(s->workList()->list().loadedDate(), QString("2026-12-01"));
        QCOMPARE(u.sgBaedang->model()->rowCount(), 1);
    }

    // Another desk saved the day's file after this desk loaded it.
    void changedOnDiskAsks() {
        writeBytes(folder() + "2026-12-02.dat", dayFile());
        auto s = screen();
        auto& u = *s->ui();
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        clickCell(u.sgBaedang, 0, 1);
        const QByteArray other = EncodeText({EncodeLine(line("1", "1", "123-0001", "1,200"))});
        writeBytes(folder() + "2026-12-02.dat", other);
        answer = QMessageBox::No;
        QTest::mouseClick(u.btnSaveShare, Qt::LeftButton);
        QCOMPARE(shownTexts().size(), 1);
        // No leaves the other desk's file untouched and keeps the tick here, so the second save
        // still has something to write.
        QCOMPARE(readBytes(folder() + "2026-12-02.dat"), other);
        answer = QMessageBox::Yes;
        s->workList()->mnuSaveClick();
        QVERIFY(readBytes(folder() + "2026-12-02.dat").startsWith("1,1,123-0001,"));
        // Row 2 was absent from the other desk's file, so its return shows that Yes replaces the
        // file with this desk's whole list and does not merge the two.
        QVERIFY(readBytes(folder() + "2026-12-02.dat").contains("\r\n2,,123-0002,"));
    }

    void missingFileAndNothingToSave() {
        writeBytes(folder() + "2026-12-02.dat", "");
        auto s = screen();
        auto& u = *s->ui();
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        QCOMPARE(u.pnAddAgent->text(), QString("관리완료"));
        // Called directly so that the message is tested whatever the state of the save button. An
        // empty file loads as no rows, and the label then shows no count.
        s->workList()->mnuSaveClick();
        QCOMPARE(shownTexts(), QStringList{"저장할 내용이 없습니다. 파일을 다시 불러오십시오."});
        // The date box was filled while the file existed, so it still offers a day whose file is
        // now gone.
        QFile::remove(folder() + "2026-12-02.dat");
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        QCOMPARE(shownTexts().last(), QString("배당파일을 찾을 수 없습니다"));
    }

    // A list of one customer opens it by a double click.
    void oneRowOpensItsCustomer() {
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 잔액, 수금액, 총금액) values "
                "('1230001', 'Kim', '0001', 16000, 4000, 20000)");
        writeBytes(folder() + "2026-12-02.dat", EncodeText({EncodeLine(line("1", "", "123-0001", "1,200"))}));
        auto s = screen();
        auto& u = *s->ui();
        QTest::mouseClick(u.btnBaedang, Qt::LeftButton);
        const QRect r = u.sgBaedang->visualRect(u.sgBaedang->model()->index(0, 3));
        // An item view reports a double click only on the cell it last saw pressed, so a plain
        // click comes first. Column 3 is used because a click in column 1 changes the tick.
        QTest::mouseClick(u.sgBaedang->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(u.sgBaedang->viewport(), Qt::LeftButton, {}, r.center());
        // The file writes 123-0001 and the database 1230001; the number must lose its hyphen
        // before the customer can be found.
        QCOMPARE(s->detail()->shownNumber(), QString("1230001"));
        QVERIFY(u.btnUserSave->isEnabled());
        QCOMPARE(s->activeList().numbers, QStringList{"1230001"});
    }

    // All three names begin with Kim, so the search finds three customers, while the send list
    // takes those with 보류 '00' and '10' and leaves out '01'. The different sizes show which list a
    // command works on.
    void sendListPrintAndExport() {
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 잔액, 수금액, 총금액, 보류) values "
                "('1230001', 'Kim', '0001', 16000, 4000, 20000, '00'), "
                "('1230002', 'Kimberly', '0001', 100, 0, 100, '01'), "
                "('1230003', 'Kimchi', '0001', 5, 5, 10, '10')");
        auto s = screen();
        auto& u = *s->ui();
        QVector<PrintDocument> printed;
        s->listCommands()->setPrintOutput(std::make_unique<CapturedOutput>(&printed));
        QVERIFY(!u.btnCPrint->isEnabled());   // nothing searched yet
        u.txtViewCustom->setText("Kim");
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QVERIFY(u.btnCPrint->isEnabled());
        QTest::mouseClick(u.btnBalsong, Qt::LeftButton);
        QVERIFY(u.cdbgSearchName->isVisible());
        QCOMPARE(s->activeList().numbers, (QStringList{"1230001", "1230003"}));
        // The result in sight opens its customers while the send list is active.
        const QRect cell = u.cdbgSearchName->visualRect(u.cdbgSearchName->model()->index(0, 2));
        QTest::mouseClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(u.cdbgSearchName->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!s->detail()->shownNumber().isEmpty());
        answer = QMessageBox::No;
        QTest::mouseClick(u.btnCPrint, Qt::LeftButton);
        QVERIFY(printed.isEmpty());
        answer = QMessageBox::Yes;
        QTest::mouseClick(u.btnCPrint, Qt::LeftButton);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].pages.size(), 1);
        QCOMPARE(shownTexts().last(), QString("전체 1 페이지를 참으로 출력할까요?"));
        QString opened;
        SetDesktopOpener([&](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        });
        s->findChild<QAction*>("mnuToExcel")->trigger();
        QString error;
        auto reader = workbook::openWorkbook(opened, &error);
        QVERIFY2(reader, qPrintable(error));
        // Caption row plus three customers: the export follows the search result in sight, not the
        // send list of two that is active. Rows and columns count from 0, so cell (1, 2) is the
        // first customer's number, written with its hyphen.
        QCOMPARE(reader->rowCount(), 4);
        QCOMPARE(reader->cellText(1, 2), QString("123-0001"));
        QFile::remove(opened);
        // No program for .xlsx: the file is written all the same, the box
        // says where it is and opens its folder when asked.
        QStringList tried;
        // Returning false stands for a desktop that can't open the file. The opener is then called
        // twice, first with the workbook and, after the Yes, with its folder.
        SetDesktopOpener([&](const QUrl& url) {
            tried << url.toLocalFile();
            return false;
        });
        answer = QMessageBox::Yes;
        s->findChild<QAction*>("mnuToExcel")->trigger();
        QCOMPARE(tried.size(), 2);
        QVERIFY(QFileInfo::exists(tried[0]));
        QVERIFY(shownTexts().last().contains(QDir::toNativeSeparators(tried[0])));
        QVERIFY(shownTexts().last().contains("폴더를 열까요?"));
        QCOMPARE(tried[1], QFileInfo(tried[0]).absolutePath());
        QFile::remove(tried[0]);
    }

    // The shown customer's calls: the caption row and one row a call, six
    // columns (not the hidden call time), "=" written as "-".
    void callListExport() {
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 잔액, 수금액, 총금액) values "
                "('1230001', 'Kim', '0001', 16000, 4000, 20000)");
        t->exec("insert into 통화 (고객번호, 통화날자, 통화시간, 통화내용) values "
                "('1230001', '2024-06-01', '09:30', 'a=b'), ('1230001', '2024-06-02', '10:00', 'later')");
        auto s = screen();
        s->ShowCustomer("1230001");
        QString opened;
        SetDesktopOpener([&](const QUrl& url) {
            opened = url.toLocalFile();
            return true;
        });
        s->findChild<QAction*>("N3")->trigger();
        QString error;
        auto reader = workbook::openWorkbook(opened, &error);
        QVERIFY2(reader, qPrintable(error));
        QCOMPARE(reader->rowCount(), 3);
        QCOMPARE(reader->columnCount(), 6);
        QStringList contents;
        // Both rows are collected before the check, so the test does not depend on the order in
        // which the calls are exported.
        for (int r = 1; r < 3; ++r)
            contents << reader->cellText(r, 3);
        QVERIFY2(contents.contains("a-b"), qPrintable(contents.join('|')));
        QFile::remove(opened);
    }

    // The customer list of the whole demo data as a PDF of two pages
    // (VAVE_CUSTOMER_LIST_PDF keeps it).
    void customerListOfDemoDataToPdf() {
        DemoOptions o;
        // Enough customers to run over one page; the page count in the question and in the PDF
        // both depend on this number.
        o.customers = 60;
        GenerateDemoData(t->db(), o);
        auto s = screen();
        auto& u = *s->ui();
        QTemporaryDir dir;
        // Without the variable the PDF goes into a temporary directory that is deleted at the end
        // of the test.
        const QString path = qEnvironmentVariable("VAVE_CUSTOMER_LIST_PDF", dir.filePath("customers.pdf"));
        s->listCommands()->setPrintOutput(std::make_unique<PdfOutput>(path));
        // The search text is left empty, which lists all customers. The Yes set by init() lets the
        // printout go ahead.
        QTest::mouseClick(u.cmdSearch, Qt::LeftButton);
        QTest::mouseClick(u.btnCPrint, Qt::LeftButton);
        QCOMPARE(shownTexts().last(), QString("전체 2 페이지를 참으로 출력할까요?"));
        const QByteArray pdf = readBytes(path);
        QVERIFY(pdf.startsWith("%PDF"));
        // The page tree of a PDF stores its number of pages under /Count, so this checks the
        // written file and not just the question.
        QVERIFY(pdf.contains("/Count 2"));
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include has to follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestWorkListScreen)
#include "inquiry/ui/tests/test_work_list_screen.moc"
