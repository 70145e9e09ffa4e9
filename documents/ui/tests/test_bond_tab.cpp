/*
 * Drives a BondTab through its widgets and checks the outcome in its grids, in the database and in
 * the print jobs. One TestDatabase filled with demo data serves the whole run; before each test
 * init() empties three rule tables, builds a new tab and shows the demo customer in it. Print runs
 * land in `jobs` unless a test sets another output, and message boxes get the button held in
 * `answer`. Changes to the customer table outlive the test that makes them, so later tests depend
 * on what is set back.
 */
#include "core/helpers.h"
#include "documents/bond_grids.h"
#include "documents/ui/bond_tab.h"
#include "print/print_output.h"
#include "documents/ui/tests/tab_test_support.h"
#include "tools/demo-data/demo_data.h"
#include "ui_bond_tab.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <QMap>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Created in initTestCase() and deleted in cleanupTestCase(), after the last tab built on its
// connection is gone.
TestDatabase* t = nullptr;

// Keeps every document it is given.
class KeepingOutput : public PrintOutput {
public:
    // The vector is borrowed and must outlive the output; TestBondTab passes its own `jobs`
    // member.
    explicit KeepingOutput(QVector<PrintDocument>* jobs) : jobs_(jobs) {}
    bool print(const PrintDocument& doc) override {
        // Stored as a copy, so the tests can look at the pages after the print run has ended.
        jobs_->push_back(doc);
        return true;
    }

private:
    QVector<PrintDocument>* jobs_;
};

// Types the text into a cell as a person would: open the editor, send the
// text through the input method (Korean included) and press Enter.
void Type(QTableView* view, int gridRow, int column, const QString& text, bool headerRow = true) {
    // gridRow counts as TextGrid does, where row 0 is the heading that the view's model leaves
    // out: gridRow 1 is model row 0. For a grid without a heading row pass headerRow = false, and
    // gridRow is the model row itself.
    const QModelIndex index = view->model()->index(gridRow - (headerRow ? 1 : 0), column);
    view->setFocus();
    view->setCurrentIndex(index);
    view->edit(index);
    QLineEdit* editor = nullptr;
    // The view makes its editor a child of the viewport. An editor closed a moment ago can still
    // be there waiting for deletion, so only a visible one is taken.
    for (QLineEdit* e : view->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible())
            editor = e;
    // A failure here returns from Type() alone: the test is marked as failed, but the caller goes
    // on with its next line.
    QVERIFY2(editor, "no cell editor");
    editor->selectAll();
    // Committing an empty string would leave the selected text in place, so a cell is emptied with
    // Delete instead.
    if (text.isEmpty()) {
        QTest::keyClick(editor, Qt::Key_Delete);
    } else {
        QInputMethodEvent ime;
        ime.setCommitString(text);
        QApplication::sendEvent(editor, &ime);
    }
    QTest::keyClick(editor, Qt::Key_Return);
    // Qt's item delegates queue the commit that Return asks for. Without this the model would
    // still hold the old text when Type() returns.
    QApplication::processEvents();
}

// Counts one customer's rows in a rule table. A table name cannot be a bound parameter, so it is
// joined into the statement, while the customer number is bound.
int Count(const QString& table, const QString& customer) {
    Query q(t->db());
    q.sql("select count(*) as n from rule." + table + " where 고객번호 = :c").bind("c", customer).open();
    q.first();
    return int(q.number("n"));
}

// Searches the first page alone, for a text item equal to the whole text. A document without pages
// counts as one with an empty page and gives null.
const DrawnItem* FindText(const PrintDocument& doc, const QString& text) {
    for (const DrawnItem& i : doc.pages.value(0))
        if (i.kind == DrawnItem::Kind::Text && i.text == text)
            return &i;
    return nullptr;
}

}  // namespace

// QtTest runs the private slots in the order they are declared, with init() before each; a slot
// whose name ends in _data supplies the rows for the slot of the same name.
class TestBondTab : public QObject {
    Q_OBJECT

    std::unique_ptr<BondTab> tab;
    // The outputs append to it, so a test that prints more than once clears it in between to count
    // one run.
    QVector<PrintDocument> jobs;
    QString demo;                         // a demo customer with unpaid instalments
    // The answerer reads this when a box appears, not when it is installed, so a test can change
    // it between two actions.
    QMessageBox::StandardButton answer = QMessageBox::Ok;

    // Replaces the current tab. A test may call it again to see what a fresh tab reads back from
    // the database; no customer has been chosen in the new tab yet.
    void makeTab() {
        tab = std::make_unique<BondTab>(t->db());
        tab->setOutputFactory([this](QWidget*) { return std::make_unique<KeepingOutput>(&jobs); });
        tab->setConsultantPhone("010-2222-3333");
        tab->loadCompanies();
        tab->resize(1200, 760);
        tab->show();
        QApplication::setActiveWindow(tab.get());
        // The keyboard tests need an active window, as hasFocus() stays false without one.
        QVERIFY(QTest::qWaitForWindowActive(tab.get()));
    }

private slots:
    void initTestCase() {
        t = new TestDatabase;
        // Today is fixed at 2024-03-15. The day counts in the delay grids and the date the picker
        // opens with are checked against it.
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        DemoOptions options;
        options.customers = 6;
        GenerateDemoData(t->db(), options);
        Query q(t->db());
        // The having clause keeps customers with at least two unpaid instalments, and the order
        // makes the pick repeatable: the lowest such number.
        q.sql("select 고객번호 from 고객할부 where 납부 = :f group by 고객번호 having count(*) >= 2 order by 고객번호")
            .bind("f", false)
            .open();
        // A failure in initTestCase() keeps QtTest from running the test functions, so none of
        // them starts without a demo customer.
        QVERIFY(q.first());
        demo = q.text("고객번호");
        // With this 우송지 the letter has an address, so the print tests can expect no question box;
        // addresslessLetterNamed() covers the other case.
        t->exec("update 고객 set 잔액 = 1000000, 보류 = '00', 우송지 = '111' where 고객번호 = :p0", {demo});
    }
    void cleanupTestCase() {
        // The tab goes before the database, because it was built on the connection that the next
        // line ends.
        tab.reset();
        delete t;
    }
    void init() {
        // Emptied before the customer is shown, so the tab starts with blank grids and the row
        // counts in the tests cover just what each test wrote.
        t->exec("delete from rule.사건");
        t->exec("delete from rule.시효");
        t->exec("delete from rule.법비용");
        jobs.clear();
        answer = QMessageBox::Ok;
        ZRSys->Dlg->clearShown();
        ZRSys->Dlg->setAnswerer([this](const ShownBox&) { return answer; });
        makeTab();
        // True means the customer was switched. The tab is new and holds no edits, so no question
        // stands in the way.
        QVERIFY(tab->setShownCustomer(demo));
    }

    // Two cases (the court chosen from the list, dates typed as digits), a
    // limitation and three cost stages typed in, saved with the three
    // buttons, and shown again by a fresh tab.
    void demoCustomerRoundTrips() {
        auto* cases = tab->ui()->sgAccident;
        Type(cases, 1, kTitleCol, "지급명령");
        Type(cases, 1, kNumberCol, "2024차전101");
        Type(cases, 1, kNameCol, "물품대금");
        Type(cases, 1, kCourtCol, "수원");
        QVERIFY(tab->courtList()->isVisible());
        // The typed part narrows the list to the courts that match. One is left here, so Return
        // takes it and the cell receives the court's full text instead of the two syllables typed.
        QCOMPARE(tab->courtList()->model()->rowCount(), 1);
        tab->courtList()->setFocus();
        QTest::keyClick(tab->courtList(), Qt::Key_Return);
        QCOMPARE(tab->caseGrid().cell(1, kCourtCol), QString("수원지방법원 성남지원 성남지원"));
        QVERIFY(!tab->courtList()->isVisible());
        // Six digits are read as year, month, day with a two-digit year, eight with a full year:
        // 240305 becomes 2024-03-05 and 20240215 becomes 2024-02-15, as checked further down.
        Type(cases, 1, kServedCol, "240305");
        Type(cases, 1, kEnteredCol, "20240215");
        Type(cases, 2, kTitleCol, "판결");
        Type(cases, 2, kNumberCol, "2024가소202");
        // the list follows the typing; Down moves into it, Enter takes the court
        cases->setCurrentIndex(cases->model()->index(1, kCourtCol));
        // Type() does not fit here: it ends with Return, while this step needs the editor still
        // open when Down is pressed. Model row 1 is grid row 2, the judgement.
        cases->edit(cases->currentIndex());
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : cases->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        QVERIFY(editor);
        QInputMethodEvent ime;
        ime.setCommitString("서울");
        QApplication::sendEvent(editor, &ime);
        QVERIFY(tab->courtList()->isVisible());
        QTest::keyClick(editor, Qt::Key_Down);
        QVERIFY(tab->courtList()->hasFocus());
        QTest::keyClick(tab->courtList(), Qt::Key_Return);
        QApplication::processEvents();
        QCOMPARE(tab->caseGrid().cell(1, kServedCol), QString("2024-03-05"));
        QCOMPARE(tab->caseGrid().cell(1, kEnteredCol), QString("2024-02-15"));
        QCOMPARE(tab->caseGrid().cell(2, kCourtCol), QString("서울중앙지방법원 서울중앙지방법원"));
        // the service date of the first case counts: 10 days; the judgement 29 + 1
        QCOMPARE(tab->automaticDelayGrid().cell(2, 2), QString("10"));
        // From 2024-02-15 to 2024-03-15 is 29 days, 14 up to the leap day and 15 after it; the
        // cell shows one more.
        QCOMPARE(tab->automaticDelayGrid().cell(2, 3), QString("30"));

        // This grid has no heading row, hence the last argument. Its two dates are two grid rows
        // but one stored record, which is why 시효 is counted as 1 below.
        Type(tab->ui()->sgNoEffect, 0, 1, "290305", false);
        Type(tab->ui()->sgNoEffect, 1, 1, "20340305", false);
        auto* money = tab->ui()->sgRuleMoney;
        // One inner array for each cost stage, one entry for each of its four rows. An empty entry
        // is not typed, so its cell stays blank and must count as zero in the sums.
        const char* amounts[3][4] = {{"12000", "50000", "", "3000"}, {"8000", "", "20000", ""}, {"5000", "", "", ""}};
        for (int c = 1; c <= 3; ++c)
            for (int r = 1; r <= 4; ++r)
                if (*amounts[c - 1][r - 1])
                    Type(money, r, c, amounts[c - 1][r - 1]);
        QCOMPARE(tab->costGrid().cell(1, 1), QString("12,000"));
        // Stage 1 is 12,000 + 50,000 + 3,000 = 65,000. Stage 2 adds 28,000 and stage 3 adds 5,000,
        // which makes the total 98,000. The sums are trimmed because only the figure matters here,
        // not its padding.
        QCOMPARE(tab->costGrid().cell(kStageSumRow, 1).trimmed(), QString("65,000"));
        QCOMPARE(tab->costGrid().cell(kTotalRow, 1).trimmed(), QString("98,000"));
        // The total of the cost grid is carried into both delay grids while it is still unsaved.
        QCOMPARE(tab->automaticDelayGrid().cell(4, 1).trimmed(), QString("98,000"));
        QCOMPARE(tab->manualDelayGrid().cell(1, 3).trimmed(), QString("98,000"));
        QVERIFY(tab->hasUnsavedEdits());

        // Each button saves its own part, so the tab is free of unsaved edits only after all three
        // clicks.
        QTest::mouseClick(tab->ui()->btnSaveAccident, Qt::LeftButton);
        QTest::mouseClick(tab->ui()->btnNoEffect, Qt::LeftButton);
        QTest::mouseClick(tab->ui()->btnRuleMoney, Qt::LeftButton);
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
        QVERIFY(!tab->hasUnsavedEdits());
        QCOMPARE(Count("사건", demo), 2);
        QCOMPARE(Count("시효", demo), 1);
        QCOMPARE(Count("법비용", demo), 3);

        // Copied after the saves and before makeTab() destroys the tab. By now the cases stand in
        // order of their number: 2024가소202 comes before 2024차전101, so the case typed into row 1 is
        // found in row 2.
        const TextGrid cases1 = tab->caseGrid(), limits1 = tab->limitationGrid(), costs1 = tab->costGrid();
        const TextGrid auto1 = tab->automaticDelayGrid();
        makeTab();
        QVERIFY(tab->setShownCustomer(demo));
        QCOMPARE(tab->caseGrid(), cases1);
        QCOMPARE(tab->limitationGrid(), limits1);
        QCOMPARE(tab->costGrid(), costs1);
        QCOMPARE(tab->automaticDelayGrid(), auto1);
        QCOMPARE(tab->caseGrid().cell(2, kNumberCol), QString("2024차전101"));   // ordered by case number
        QCOMPARE(tab->limitationGrid().cell(1, 1), QString("2034-03-05"));
        QCOMPARE(tab->costGrid().cell(kServiceRow, 3).trimmed(), QString("5,000"));
    }

    // Six stored cases are all shown and all saved back.
    void sixCasesShownAndSaved() {
        for (int i = 1; i <= 6; ++i)
            t->exec("insert into rule.사건 (사업장코드, 고객번호, 사건번호) values ('0002', :p0, :p1)",
                    {demo, QString("2024차%1").arg(i)});
        // init() already shows this customer, but the rows were inserted behind the tab's back;
        // showing the customer again makes the tab read them.
        QVERIFY(tab->setShownCustomer(demo));
        // The heading, six cases and one blank row for a new case. The model leaves the heading
        // out and has 7 rows.
        QCOMPARE(tab->caseGrid().rowCount(), 1 + 7);
        QCOMPARE(tab->ui()->sgAccident->model()->rowCount(), 7);
        // One edit gives the button something to save. The count of 6 afterwards shows that the
        // save keeps the untouched rows too.
        Type(tab->ui()->sgAccident, 6, kNameCol, "추가");
        QTest::mouseClick(tab->ui()->btnSaveAccident, Qt::LeftButton);
        QCOMPARE(Count("사건", demo), 6);
        QCOMPARE(tab->caseGrid().cell(6, kNameCol), QString("추가"));
    }

    // A filled row without its case number is refused by name; the rows
    // below it are not lost.
    void rowWithoutCaseNumberIsRefused() {
        t->exec("insert into rule.사건 (사업장코드, 고객번호, 사건번호) values ('0002', :p0, '2024차1')", {demo});
        t->exec("insert into rule.사건 (사업장코드, 고객번호, 사건번호) values ('0002', :p0, '2024차2')", {demo});
        QVERIFY(tab->setShownCustomer(demo));
        // The stored row shows nothing but its number, so this leaves it blank. The name typed
        // next turns it into a filled row without a number, which is the case under test.
        Type(tab->ui()->sgAccident, 1, kNumberCol, "");
        Type(tab->ui()->sgAccident, 1, kNameCol, "이름만");
        QTest::mouseClick(tab->ui()->btnSaveAccident, Qt::LeftButton);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(BoxTexts().first().contains("1번째 사건의 사건번호"));
        // A refused save leaves both stored rows in place, and the edits stay open so the user can
        // correct them.
        QCOMPARE(Count("사건", demo), 2);
        QVERIFY(tab->hasUnsavedEdits());
    }

    // Cancel keeps the customer and the edit, No switches and drops the edit, Yes stores the edit
    // and then switches. `stored` is the number of cases the demo customer has afterwards.
    void unsavedEditsAreNotDroppedWithoutAQuestion_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("switched");
        QTest::addColumn<int>("stored");
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << 0;
        QTest::newRow("drop") << int(QMessageBox::No) << true << 0;
        QTest::newRow("save") << int(QMessageBox::Yes) << true << 1;
    }
    void unsavedEditsAreNotDroppedWithoutAQuestion() {
        QFETCH(int, button);
        QFETCH(bool, switched);
        QFETCH(int, stored);
        Type(tab->ui()->sgAccident, 1, kNumberCol, "2024차9");
        answer = QMessageBox::StandardButton(button);
        // The return value tells whether the switch took place: false after Cancel, true after No
        // and Yes.
        QCOMPARE(tab->setShownCustomer("999-9999"), switched);
        QCOMPARE(ZRSys->Dlg->shown().size(), 1);
        QVERIFY(ZRSys->Dlg->shown().first().text.contains("사건내역"));
        // After a switch row 1 belongs to the new customer and is blank; after Cancel it still
        // holds the typed number.
        QCOMPARE(tab->caseGrid().cell(1, kNumberCol), switched ? QString() : QString("2024차9"));
        QCOMPARE(Count("사건", demo), stored);
        // a reload (the tab brought to the front) asks as well
        Type(tab->ui()->sgAccident, 1, kNameCol, "다시");
        answer = QMessageBox::Cancel;
        // Cancelling the question makes the reload return false, and the typed name is still in
        // its cell.
        QVERIFY(!tab->LoadBondData());
        QCOMPARE(tab->caseGrid().cell(1, kNameCol), QString("다시"));
    }

    // Enter on an empty date cell opens the picker over it; Enter in the
    // picker writes its date.  A cell that holds no date says so.
    void datePicker() {
        auto* view = tab->ui()->sgAccident;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, kFinalisedCol));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(tab->datePicker()->isVisible());
        // An empty cell gives the picker no date to start from, so it opens on the fixed today,
        // 2024-03-15.
        QCOMPARE(tab->datePicker()->date(), Today());
        tab->datePicker()->setDate(QDate(2024, 1, 9));
        QTest::keyClick(tab->datePicker(), Qt::Key_Return);
        QVERIFY(!tab->datePicker()->isVisible());
        QCOMPARE(tab->caseGrid().cell(1, kFinalisedCol), QString("2024-01-09"));
        // Taking the date also moves the current cell on, here from kFinalisedCol to kEnteredCol,
        // so a row of dates can be filled from the keyboard.
        QCOMPARE(view->currentIndex().column(), int(kEnteredCol));
        // Seven digits fit neither the six-digit nor the eight-digit form. Return on such a cell
        // shows a box and leaves the picker closed, where an empty cell would open it.
        Type(view, 1, kServedCol, "2024013");
        view->setCurrentIndex(view->model()->index(0, kServedCol));
        QTest::keyClick(view, Qt::Key_Return);
        QVERIFY(!tab->datePicker()->isVisible());
        QVERIFY(BoxTexts().join("").contains("날짜가 아닙니다"));
    }

    // The keys each grid takes besides Enter on a case date: Escape drops
    // the picker; Up from the court list's first row takes its court and
    // goes back to the court cell; leaving the court column hides the list;
    // Enter walks the cost stages down and across to their save button; Enter
    // on an empty limitation date opens the picker, whose date moves on to the
    // second row.
    void keysOfEachGrid() {
        auto* cases = tab->ui()->sgAccident;
        cases->setFocus();
        cases->setCurrentIndex(cases->model()->index(0, kServedCol));
        QTest::keyClick(cases, Qt::Key_Return);
        QVERIFY(tab->datePicker()->isVisible());
        QTest::keyClick(tab->datePicker(), Qt::Key_Escape);
        QVERIFY(!tab->datePicker()->isVisible());
        QCOMPARE(tab->caseGrid().cell(1, kServedCol), QString());

        Type(cases, 1, kCourtCol, "서울");
        QVERIFY(tab->courtList()->isVisible());
        tab->courtList()->setFocus();
        // The first row is current, so Up has no row to go to; it takes the court and hands the
        // focus back to the grid.
        QTest::keyClick(tab->courtList(), Qt::Key_Up);
        QVERIFY(!tab->courtList()->isVisible());
        QVERIFY(cases->hasFocus());
        QCOMPARE(cases->currentIndex().column(), int(kCourtCol));
        QCOMPARE(tab->caseGrid().cell(1, kCourtCol), QString("서울중앙지방법원 서울중앙지방법원"));
        // Return on a court cell that is already filled opens the list again, which the next step
        // needs for checking that leaving the column hides it.
        QTest::keyClick(cases, Qt::Key_Return);
        QVERIFY(tab->courtList()->isVisible());
        QTest::keyClick(cases, Qt::Key_Right);
        QCOMPARE(cases->currentIndex().column(), int(kServedCol));
        QVERIFY(!tab->courtList()->isVisible());

        auto* money = tab->ui()->sgRuleMoney;
        // The last column is the last cost stage, as column 0 holds no stage.
        const int last = tab->costGrid().columnCount() - 1;
        money->setFocus();
        // Starts in the bottom row of stage 1. The first Return goes to the top row of stage 2,
        // the second one row down within it.
        money->setCurrentIndex(money->model()->index(kOtherRow - 1, 1));
        QTest::keyClick(money, Qt::Key_Return);
        QCOMPARE(money->currentIndex(), money->model()->index(kServiceRow - 1, 2));
        QTest::keyClick(money, Qt::Key_Return);
        QCOMPARE(money->currentIndex(), money->model()->index(kAdvanceRow - 1, 2));
        // Past the bottom of the last stage there is no next cell, so Return puts the focus on the
        // save button.
        money->setCurrentIndex(money->model()->index(kOtherRow - 1, last));
        QTest::keyClick(money, Qt::Key_Return);
        QVERIFY(tab->ui()->btnRuleMoney->hasFocus());

        auto* limits = tab->ui()->sgNoEffect;
        limits->setFocus();
        // Model row 0 is also grid row 0 here, since this grid has no heading row.
        limits->setCurrentIndex(limits->model()->index(0, 1));
        QTest::keyClick(limits, Qt::Key_Return);
        QVERIFY(tab->datePicker()->isVisible());
        tab->datePicker()->setDate(QDate(2029, 3, 5));
        QTest::keyClick(tab->datePicker(), Qt::Key_Return);
        QCOMPARE(tab->limitationGrid().cell(0, 1), QString("2029-03-05"));
        QCOMPARE(limits->currentIndex(), limits->model()->index(1, 1));
        QVERIFY(limits->hasFocus());
        QVERIFY(ZRSys->Dlg->shown().isEmpty());
    }

    // The shown customer: one job with as many pages as copies, with the
    // consultant's phone; the list: one job a customer, kind 0 passing over
    // customers who hold mailings.
    void printing() {
        // Taken before the first run and compared after the last, so rows that other tests logged
        // do not matter.
        const int logged = CountRows(*t, "상황");
        tab->ui()->RxSpinEdit1->setValue(3);
        QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
        QCOMPARE(jobs.size(), 1);
        // Copies are pages of a single job: three copies of a one-page letter give one document
        // with three pages, not three documents.
        QCOMPARE(jobs[0].pages.size(), 3);
        bool phone = false;
        for (const DrawnItem& i : jobs[0].texts(0))
            phone = phone || (i.text.startsWith("담당자 연락처 : 02-780-1234 / 010-2222-3333"));
        QVERIFY(phone);

        Query q(t->db());
        q.sql("select 고객번호 from 고객 where 고객번호 <> :d order by 고객번호").bind("d", demo).open();
        QStringList list{demo};
        // The demo customer and up to two others, which the six demo customers can supply. The job
        // counts below rely on a list of three.
        for (q.first(); !q.eof() && list.size() < 3; q.next())
            list << q.text("고객번호");
        t->exec("update 고객 set 보류 = '01' where 고객번호 = :p0", {list[1]});
        for (const QString& number : list)   // letters with an address: no question before printing
            t->exec("update 고객 set 우송지 = '111' where 고객번호 = :p0", {number});
        // The lambda holds its own copy of the list, so the tab can ask for it at any later time.
        tab->setActiveListProvider([list] { return ActiveCustomerList{ActiveCustomerList::Kind::Search, list}; });
        // Unchecked, the print button works through the active list instead of the customer shown.
        tab->ui()->cbSelPrintBond->setChecked(false);
        tab->ui()->RxSpinEdit1->setValue(1);
        jobs.clear();
        QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
        // Three customers less list[1], whose 보류 was set to '01' above.
        QCOMPARE(jobs.size(), 2);
        // This kind does not pass over list[1], so the same list now gives three jobs.
        tab->ui()->rdBondLast->setChecked(true);
        jobs.clear();
        QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
        QCOMPARE(jobs.size(), 3);
        // The jobs follow the order of the list: the second one carries the number of list[1].
        QVERIFY(FindText(jobs[1], BondCustomerNumber(list[1]).left(3) + "-" + list[1].mid(3)));
        QCOMPARE(CountRows(*t, "상황"), logged);      // bond notices are not logged
        // Set back because the customer table is not rebuilt between tests.
        t->exec("update 고객 set 보류 = '00' where 고객번호 = :p0", {list[1]});
    }

    // The letters go to the print preview as every notice does (no printer
    // needed, nothing fails); printed from there to a PDF the page holds the
    // letter where it belongs.
    void printsThroughThePreview() {
        BondTab own(t->db());   // the tab's own output
        own.setConsultantPhone("010-2222-3333");
        own.loadCompanies();
        own.resize(1200, 760);
        own.show();
        QVERIFY(own.setShownCustomer(demo));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("bond.pdf");
        QString title;
        // Set up before the click, because the preview is modal and the click does not return
        // until it closes. The timer then fires inside the preview's own event loop.
        QTimer::singleShot(50, [&] {
            auto* d = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            title = d->windowTitle();
            // With the PDF format and a file name set, the preview's print() writes a file and
            // needs no printer.
            d->printer()->setOutputFormat(QPrinter::PdfFormat);
            d->printer()->setOutputFileName(pdf);
            d->findChild<QPrintPreviewWidget*>()->print();
            // Closes the preview, which ends its event loop and lets the click below return.
            d->reject();
        });
        QTest::mouseClick(own.ui()->btnPrintBond, Qt::LeftButton);
        QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
        QCOMPARE(title, QString("법적 절차 진행 안내문 %1-%2").arg(demo.left(3), demo.mid(3)));
        QProcess text;
        text.start("pdftotext", {"-bbox", pdf, "-"});
        // waitForFinished() also returns false when the program could not be started, so a machine
        // without the tool skips the rest instead of failing.
        if (!text.waitForFinished(20000) || text.exitCode() != 0)
            QSKIP("pdftotext is not installed");
        const QString out = QString::fromUtf8(text.readAllStandardOutput());
        // Captures 1 to 4 are the left, top, right and bottom edges in points, capture 5 the word
        // itself.
        const QRegularExpression word(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
        // A point is 1/72 inch and an inch 25.4 mm: 595 points are about 210 mm, the width of an
        // A4 page.
        auto mm = [](const QString& points) { return points.toDouble() * 25.4 / 72.0; };
        // The first place of each word in millimetres (the reader does not
        // split a line of Korean at its blanks; they are dropped here).
        QMap<QString, QRectF> at;
        for (auto m = word.globalMatch(out); m.hasNext();) {
            const auto w = m.next();
            const QString text = w.captured(5).remove(QRegularExpression(R"([\x00-\x20])"));
            if (!at.contains(text))
                at.insert(text, QRectF(QPointF(mm(w.captured(1)), mm(w.captured(2))),
                                                QPointF(mm(w.captured(3)), mm(w.captured(4)))));
        }
        // The title centred in (10, 104)-(200, 111.5) mm; the heading
        // "납입기한" in the first band of the claim table (kind 0: 203-211.5
        // mm high, 76-109 mm across).
        const QRectF heading = at.value("법적절차진행안내문");
        // A word that was not found gives a null rectangle; the message then shows the start of
        // the tool's output.
        QVERIFY2(!heading.isNull(), qPrintable(out.left(3000)));
        QVERIFY(heading.top() > 100 && heading.bottom() < 115);
        // The middle of 10 and 200 mm is 105 mm; 3 mm of play allow for the width of the letters.
        QVERIFY(qAbs(heading.center().x() - 105) < 3);
        const QRectF due = at.value("납입기한");
        // If the word is missing the rectangle is null, its top is 0 and the first comparison
        // fails.
        QVERIFY(due.top() > 203 && due.bottom() < 211.5);
        QVERIFY(due.left() > 76 && due.right() < 109);
    }

    // A letter without an address is named before it prints: stop or print
    // anyway.
    void addresslessLetterNamed() {
        // With this 우송지 and an empty 주소3 the letter has no address, which brings up the question.
        t->exec("update 고객 set 우송지 = '113', 주소3 = '' where 고객번호 = :p0", {demo});
        QVERIFY(tab->setShownCustomer(demo));
        for (const auto a : {QMessageBox::No, QMessageBox::Yes}) {
            answer = a;
            ZRSys->Dlg->clearShown();
            jobs.clear();
            QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
            QCOMPARE(ZRSys->Dlg->shown().size(), 1);
            QVERIFY2(BoxTexts().first().contains(QString("%1-%2").arg(demo.left(3), demo.mid(3))) &&
                         BoxTexts().first().contains("주소 없이 인쇄하시겠습니까?"),
                     qPrintable(BoxTexts().first()));
            // No stops the run before any output gets a document; Yes prints the letter once.
            QCOMPARE(jobs.size(), a == QMessageBox::Yes ? 1 : 0);
        }
        // Set back for the tests after this one, which print the same customer and expect no box.
        t->exec("update 고객 set 우송지 = '111' where 고객번호 = :p0", {demo});
    }

    // With no customer shown the grids are empty and nothing prints.
    void noCustomerShown() {
        Type(tab->ui()->sgAccident, 1, kNumberCol, "2024차9");
        // Drops the number just typed, so the switch to no customer goes through.
        answer = QMessageBox::No;
        QVERIFY(tab->setShownCustomer(""));
        QCOMPARE(tab->caseGrid(), CaseGrid({}));
        QVERIFY(!tab->shownLetter());
        QTest::mouseClick(tab->ui()->btnSaveAccident, Qt::LeftButton);
        QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
        QCOMPARE(jobs.size(), 0);
        // The last box is the one that counts, as the question about the unsaved edit came before
        // it.
        QVERIFY(BoxTexts().last().contains("출력할 고객이 없습니다"));
    }

    // Index 5 is one step below the largest size, so a single click reaches 200 % and disables the
    // button. 1600 x 2200 at 200 % means 800 x 1100 at full size; the smallest entry, 400 x 550,
    // is half of that.
    void zoom() {
        tab->ui()->cboPreviewBondSize->setCurrentIndex(5);
        QTest::mouseClick(tab->ui()->btnZoomInBond, Qt::LeftButton);
        QCOMPARE(tab->ui()->cboPreviewBondSize->currentText(), QString("200 %"));
        QVERIFY(!tab->ui()->btnZoomInBond->isEnabled());
        QCOMPARE(tab->ui()->imgPreviewBond->size(), QSize(1600, 2200));
        tab->ui()->cboPreviewBondSize->setCurrentIndex(0);
        QVERIFY(!tab->ui()->btnZoomOutBond->isEnabled());
        QCOMPARE(tab->ui()->imgPreviewBond->size(), QSize(400, 550));
    }

    // The four notices of the demo customer as PDF files (VAVE_BOND_PDF_DIR
    // keeps them to look at) and the tab's preview as a picture.
    void fourNoticesToPdf() {
        t->exec("insert into rule.사건 (사업장코드, 고객번호, 채무명의, 사건번호, 송달일, 기재일) "
                "values ('0002', :p0, '지급명령', '2024차전101', :p1, :p2)",
                {demo, QDate(2024, 1, 5), QDate(2024, 2, 1)});
        t->exec("insert into rule.법비용 (사업장코드, 고객번호, 차수, 송달료, 예납비, 추납비, 기타비) "
                "values ('0002', :p0, 1, 12000, 50000, 0, 3000)", {demo});
        QVERIFY(tab->setShownCustomer(demo));
        tab->ui()->rdSendDate->setChecked(true);
        QTemporaryDir temp;
        // Without the variable the files go with the temporary directory when the test ends. A
        // directory named in the variable must already exist, as saving the pictures does not
        // create it.
        const QString dir = qEnvironmentVariable("VAVE_BOND_PDF_DIR", temp.path());
        QRadioButton* kinds[] = {tab->ui()->rdBondInfo, tab->ui()->rdBondLast, tab->ui()->rdBondStop,
                                 tab->ui()->rdBondDistress};
        // The position in the array numbers the file: bond-0.pdf comes from rdBondInfo, bond-3.pdf
        // from rdBondDistress.
        for (int k = 0; k < 4; ++k) {
            kinds[k]->setChecked(true);
            const QString path = QDir(dir).filePath(QString("bond-%1.pdf").arg(k));
            // The factory is set anew for each notice because it holds its path by value;
            // otherwise the four notices would share one file.
            tab->setOutputFactory([path](QWidget*) { return std::make_unique<PdfOutput>(path); });
            QTest::mouseClick(tab->ui()->btnPrintBond, Qt::LeftButton);
            QVERIFY2(ZRSys->Dlg->shown().isEmpty(), qPrintable(BoxTexts().join(" / ")));
            QVERIFY(QFileInfo(path).size() > 10000);
        }
        // The second page of the tab shows the notice, the first the data grids; each is brought
        // to the front before its picture is taken.
        tab->ui()->pcBond->setCurrentIndex(1);
        QVERIFY(tab->grab().save(QDir(dir).filePath("bond-tab-notice.png")));
        tab->ui()->pcBond->setCurrentIndex(0);
        QVERIFY(tab->grab().save(QDir(dir).filePath("bond-tab-data.png")));
    }
};

// Supplies a main() with the QApplication that widgets need. The .moc file is included below
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(TestBondTab)
#include "documents/ui/tests/test_bond_tab.moc"
