// The bond tab's state without widgets: a customer's record loaded into its
// grids with the delay interest, cells typed in (dates written out, amounts
// summed, the first case's dates counting for the interest), the unsaved
// edits and the question before they go, saves and their refusals, Enter on
// a date cell, the court list, and the letters a print sends.
#include "core/db.h"
#include "core/helpers.h"
#include "documents/bond_grids.h"
#include "documents/bond_model.h"
#include "testing/test_database.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

TestDatabase* t = nullptr;

int Count(const QString& table, const QString& customer) {
    Query q(t->db());
    q.sql("select count(*) as n from rule." + table + " where 고객번호 = :c").bind("c", customer).open();
    q.first();
    return int(q.number("n"));
}

// What a grid view does with a typed cell: writes it into the grid, then
// tells the model.  The cost grid's answer (a message) is returned.
QString Type(BondModel& m, BondGrid grid, int row, int column, const QString& text) {
    const BondView view = grid == BondGrid::Cases         ? BondView::Cases
                          : grid == BondGrid::Limitations ? BondView::Limitations
                                                          : BondView::Costs;
    m.gridForView(view)->setCell(row, column, text);
    switch (grid) {
    case BondGrid::Cases: m.caseEdited(row, column, text); break;
    case BondGrid::Limitations: m.limitationEdited(row, column, text); break;
    case BondGrid::Costs: return m.costEdited(row, column, text);
    }
    return {};
}

using Answer = BondModel::UnsavedAnswer;

}  // namespace

class TestBondModel : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { t = new TestDatabase; }
    void cleanupTestCase() { delete t; }
    void init() {
        t->clearAll();
        SetClockForTests(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        t->exec("insert into 고객 (고객번호, 고객명, 사업장코드, 잔액, 보류, 우송지, 주소1) values "
                "('1230001', '김채무', '0001', 1000000, '00', '111', '서울시'), "
                "('1230002', '이보류', '0001', 500000, '01', '111', '부산시')");
        t->exec("insert into 고객할부 (고객번호, 회수, 예정일, 금액, 납부금액, 납부) values "
                "('1230001', 1, '2024-01-15', 100000, 100000, :p0), ('1230001', 2, '2024-02-15', 100000, 0, :p1)",
                {true, false});
        t->exec("insert into rule.법비용 (사업장코드, 고객번호, 차수, 송달료, 예납비, 추납비, 기타비) "
                "values ('0001', '1230001', 1, 12000, 50000, 0, 3000)");
        t->exec("insert into 법원 (지방, 지원, 법원, 주소) values ('수원지방법원', '성남지원', '성남지원', 'a')");
        t->exec("insert into 자사 (업체명, 대표자, 사업장코드) values ('Alpha', '대표', '0001'), ('Beta', '대표', '0002')");
    }

    // A customer read by number: the stored record in its grids, the manual
    // start at the first unpaid due date, the interest on the balance and
    // the legal costs; nothing unsaved.  Showing none empties everything.
    void loadsAndShowsNone() {
        BondModel m(t->db());
        QSignalSpy shown(&m, &BondModel::recordShown), from(&m, &BondModel::manualFromChanged);
        m.show("123-0001");
        m.load();
        QCOMPARE(m.customer(), QString("1230001"));
        QCOMPARE(shown.size(), 2);                       // empty at once, then as stored
        QCOMPARE(from.value(0).value(0).toDate(), QDate(2024, 2, 15));
        QCOMPARE(m.manualFrom(), QDate(2024, 2, 15));
        QCOMPARE(m.costGrid().cell(kServiceRow, 1).trimmed(), QString("12,000"));
        QCOMPARE(m.costGrid().cell(kTotalRow, 1).trimmed(), QString("65,000"));
        QCOMPARE(m.delay().principal, 1000000);
        QCOMPARE(m.delay().legalCosts, 65000);
        QVERIFY(m.delay().overdue.computed);
        QCOMPARE(m.delay().overdue.days, 29);
        QVERIFY(!m.delay().served.computed);             // no case served yet
        QCOMPARE(m.automaticDelayGrid().cell(4, 1).trimmed(), QString("65,000"));
        QVERIFY(!m.hasUnsavedEdits());
        QVERIFY(m.shownLetter());
        QCOMPARE(m.shownLetter()->customerName, QString("김채무"));

        m.show("");
        QVERIFY(!m.isShown());
        QCOMPARE(m.caseGrid(), CaseGrid({}));
        QCOMPARE(m.automaticDelayGrid(), EmptyAutomaticDelayGrid());
        QVERIFY(!m.shownLetter());
        QString refusal;
        QVERIFY(m.lettersToPrint(true, {}, &refusal).isEmpty());
        QCOMPARE(refusal, QString("출력할 고객이 없습니다."));
    }

    // Typed cells: digits become dates, the first case's service date starts
    // its interest, amounts are written out and summed into the interest;
    // each grid typed into is named by the question, once.
    void editsAreTakenAndNamed() {
        BondModel m(t->db());
        m.show("1230001");
        m.load();
        QSignalSpy dirty(&m, &BondModel::dirtyChanged);
        Type(m, BondGrid::Cases, 1, kNumberCol, "2024차1");
        Type(m, BondGrid::Cases, 1, kServedCol, "240305");
        QCOMPARE(m.caseGrid().cell(1, kServedCol), QString("2024-03-05"));
        QVERIFY(m.delay().served.computed);
        QCOMPARE(m.delay().served.days, 10);
        Type(m, BondGrid::Cases, 2, kServedCol, "240101");   // only the first case counts
        QCOMPARE(m.delay().served.days, 10);
        Type(m, BondGrid::Costs, kAdvanceRow, 2, "8000");
        QCOMPARE(m.costGrid().cell(kAdvanceRow, 2), QString("8,000"));
        QCOMPARE(m.costGrid().cell(kTotalRow, 1).trimmed(), QString("73,000"));
        QCOMPARE(m.delay().legalCosts, 73000);
        QCOMPARE(Type(m, BondGrid::Costs, kOtherRow, 2, "8천"), QString("금액이 아닙니다: 8천"));
        QCOMPARE(Type(m, BondGrid::Costs, kStageSumRow, 2, "1"), QString());   // the sums take no typing
        QCOMPARE(dirty.size(), 1);
        QVERIFY(m.isDirty(BondGrid::Cases) && m.isDirty(BondGrid::Costs) && !m.isDirty(BondGrid::Limitations));
        QCOMPARE(m.unsavedQuestion(), QString("저장하지 않은 채권 정보가 있습니다 (사건내역, 법비용 내역). 저장하시겠습니까?"));
        Type(m, BondGrid::Limitations, 0, 1, "20290305");
        QCOMPARE(m.limitationGrid().cell(0, 1), QString("2029-03-05"));
        QVERIFY(m.unsavedQuestion().contains("사건내역, 시효 소멸 정보, 법비용 내역"));
        m.discardEdits();
        QVERIFY(!m.hasUnsavedEdits());
        QCOMPARE(dirty.size(), 2);
    }

    // The answer to the question before unsaved edits go: keep them (no
    // switch), drop them or save them (stored); clean, nothing is asked.
    void unsavedQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("may");
        QTest::addColumn<int>("stored");
        QTest::newRow("keep") << int(Answer::Keep) << false << 0;
        QTest::newRow("drop") << int(Answer::Drop) << true << 0;
        QTest::newRow("save") << int(Answer::Save) << true << 1;
    }
    void unsavedQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, may);
        QFETCH(int, stored);
        BondModel m(t->db());
        m.show("1230001");
        m.load();
        QStringList asked;
        auto ask = [&](const QString& q) {
            asked << q;
            return Answer(answer);
        };
        QString refusal;
        QVERIFY(m.maySwitch(ask, &refusal));
        QVERIFY(asked.isEmpty());
        Type(m, BondGrid::Limitations, 0, 1, "290305");
        QCOMPARE(m.maySwitch(ask, &refusal), may);
        QCOMPARE(asked.size(), 1);
        QVERIFY(asked[0].contains("시효 소멸 정보"));
        QCOMPARE(refusal, QString());
        QCOMPARE(Count("시효", "1230001"), stored);
        QCOMPARE(m.hasUnsavedEdits(), !may);
    }

    // A save stores one grid and shows it as stored while the other grids
    // keep their edits; a refused one stores nothing and keeps its edits,
    // and saving everything stops at the first refusal.
    void savesAndRefusals() {
        BondModel m(t->db());
        QString message;
        QVERIFY(!m.save(BondGrid::Cases, &message));    // no customer shown
        QCOMPARE(message, QString());
        m.show("1230001");
        m.load();
        Type(m, BondGrid::Cases, 1, kNameCol, "물품대금");   // no case number
        Type(m, BondGrid::Limitations, 0, 1, "290305");
        QVERIFY(!m.save(BondGrid::Cases, &message));
        QVERIFY2(message.contains("1번째 사건의 사건번호"), qPrintable(message));
        QVERIFY(m.isDirty(BondGrid::Cases));
        QCOMPARE(m.maySwitch([](const QString&) { return Answer::Save; }, &message), false);
        QVERIFY(message.contains("1번째 사건의 사건번호"));
        QCOMPARE(Count("사건", "1230001"), 0);
        QCOMPARE(Count("시효", "1230001"), 0);           // not reached
        QVERIFY(m.isDirty(BondGrid::Limitations));

        Type(m, BondGrid::Cases, 1, kNumberCol, "2024차7");
        QSignalSpy saved(&m, &BondModel::gridSaved);
        QVERIFY(m.save(BondGrid::Cases, &message));
        QCOMPARE(message, QString());
        QCOMPARE(saved.size(), 1);
        QCOMPARE(Count("사건", "1230001"), 1);
        QCOMPARE(m.caseGrid(), CaseGrid(m.record().cases));
        QVERIFY(!m.isDirty(BondGrid::Cases) && m.isDirty(BondGrid::Limitations));
        QCOMPARE(m.limitationGrid().cell(0, 1), QString("2029-03-05"));

        Type(m, BondGrid::Costs, kAdvanceRow, 2, "8000");    // a stage with amounts but no service fee
        QVERIFY(!m.save(BondGrid::Costs, &message));
        QVERIFY2(message.startsWith("2차 비용의 인지및송달료"), qPrintable(message));
        QCOMPARE(Count("법비용", "1230001"), 1);
    }

    // Enter on a date cell: digits are taken, an empty cell or a date opens
    // the picker on its date, anything else is refused by name.
    void enterOnDate_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QDate>("pick");
        using Step = BondModel::DateEnter::Step;
        QTest::newRow("six digits") << "240305" << int(Step::Taken) << "2024-03-05" << QDate();
        QTest::newRow("eight digits") << "20240305" << int(Step::Taken) << "2024-03-05" << QDate();
        QTest::newRow("empty") << "" << int(Step::Pick) << "" << QDate(2024, 3, 15);
        QTest::newRow("a date") << "2024-01-09" << int(Step::Pick) << "2024-01-09" << QDate(2024, 1, 9);
        QTest::newRow("seven digits") << "2024013" << int(Step::Refused) << "2024013" << QDate();
        QTest::newRow("no such day") << "241332" << int(Step::Refused) << "241332" << QDate();
    }
    void enterOnDate() {
        QFETCH(QString, typed);
        QFETCH(int, step);
        QFETCH(QString, cell);
        QFETCH(QDate, pick);
        BondModel m(t->db());
        m.show("1230001");
        m.load();
        for (BondGrid grid : {BondGrid::Cases, BondGrid::Limitations}) {
            const int row = grid == BondGrid::Cases ? 1 : 0, column = grid == BondGrid::Cases ? kServedCol : 1;
            m.gridForView(grid == BondGrid::Cases ? BondView::Cases : BondView::Limitations)->setCell(row, column, typed);
            const auto enter = m.enterOnDate(grid, row, column);
            QCOMPARE(int(enter.step), step);
            const TextGrid& g = grid == BondGrid::Cases ? m.caseGrid() : m.limitationGrid();
            QCOMPARE(g.cell(row, column), cell);
            QCOMPARE(enter.date, pick);
            QCOMPARE(enter.message.isEmpty(), step != int(BondModel::DateEnter::Step::Refused));
            if (!enter.message.isEmpty())
                QCOMPARE(enter.message, "날짜가 아닙니다: " + typed);
            QCOMPARE(m.isDirty(grid), step == int(BondModel::DateEnter::Step::Taken));
        }
        m.datePicked(BondGrid::Cases, 1, kEnteredCol, QDate(2024, 2, 15));
        QCOMPARE(m.caseGrid().cell(1, kEnteredCol), QString("2024-02-15"));
        QCOMPARE(m.delay().judged.days, 30);              // the judgement counts its own day
    }

    // The court list offered for a case's court cell, its court taken into
    // the row; a spare row stays below the last case.
    void courtsAndSpareRow() {
        BondModel m(t->db());
        m.show("1230001");
        m.load();
        QVERIFY(!m.takeCourt(0));                         // no list yet
        QVERIFY(!m.lookUpCourts(2, "  "));
        QVERIFY(m.lookUpCourts(2, "수원"));
        QCOMPARE(m.courts().size(), 1);
        QCOMPARE(m.courtGrid().cell(1, 1), QString("성남지원"));
        QVERIFY(m.takeCourt(0));
        QCOMPARE(m.caseGrid().cell(2, kCourtCol), QString("수원지방법원 성남지원 성남지원"));
        QVERIFY(m.isDirty(BondGrid::Cases));

        const int rows = m.caseGrid().rowCount();
        QVERIFY(!m.keepSpareCaseRow());
        for (int r = 1; r < rows; ++r) {
            m.gridForView(BondView::Cases)->setCell(r, kNumberCol, QString("2024차%1").arg(r));
            const auto edit = m.caseEdited(r, kNumberCol, QString("2024차%1").arg(r));
            QCOMPARE(edit.spareRowDue, r == rows - 1);
        }
        QVERIFY(m.keepSpareCaseRow());
        QCOMPARE(m.caseGrid().rowCount(), rows + 1);
        QVERIFY(!m.keepSpareCaseRow());
    }

    // The letters a print sends: the shown customer's with the chosen
    // company, phone and copies; for a list, the legal-proceedings notice
    // passes over a customer who holds mailings, the final demand does not.
    void lettersToPrint() {
        BondModel m(t->db());
        m.loadCompanies();
        QCOMPARE(m.companyIndex(), 0);
        m.show("1230001");
        m.load();
        m.setCompanyIndex(1);
        m.setConsultantPhone(" 010-2222-3333 ");
        QString refusal;
        const auto shown = m.lettersToPrint(true, {}, &refusal);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].company.name, QString("Beta"));
        QCOMPARE(shown[0].consultantPhone, QString("010-2222-3333"));
        QCOMPARE(m.noticeDocument(shown[0], 3).pages.size(), 3);
        const QStringList list{"1230001", "1230002", "9999999"};
        QCOMPARE(m.lettersToPrint(false, list, &refusal).size(), 1);
        m.setNoticeKind(BondNoticeKind::FinalDemand);
        const auto letters = m.lettersToPrint(false, list, &refusal);
        QCOMPARE(letters.size(), 2);
        QCOMPARE(letters[1].kind, BondNoticeKind::FinalDemand);
        QCOMPARE(m.lettersToPrint(false, {"9999999"}, &refusal).size(), 0);
        QCOMPARE(refusal, QString("출력할 고객이 없습니다."));
    }
};

QTEST_MAIN(TestBondModel)
#include "documents/tests/test_bond_model.moc"
