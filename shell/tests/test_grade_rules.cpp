// The frame's commands after the grade rules: for every grade 1 to 6 (and a
// grade outside), each command visible or hidden, enabled or greyed.
#include "shell/frame_commands.h"
#include "shell/main_frame.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

namespace {

// name, rule ('v' visible / 'e' enabled), allowed grades
struct Expect {
    const char* name;
    // With 'v' a grade outside the set expects the command hidden and disabled; with 'e' it stays
    // visible and is merely greyed.
    char rule;
    QSet<int> grades;
};

// The grade sets need not be one run from 1 upwards: ActProduct and ActAgent leave out 3 but take
// 4, 5 and 6, so a rule of the form "grade at most n" cannot stand in for them.
const QList<Expect> kExpected = {
    {"ActReg", 'v', {1}},
    {"ActSerialOCR", 'e', {1, 2}},
    {"ActSerialNCMS", 'e', {1, 2}},
    {"ActSerialCMS", 'e', {1, 2}},
    {"ActSerialCard", 'e', {1, 2}},
    {"ActZan", 'v', {1, 2}},
    {"ActIncom", 'v', {1, 2}},
    {"ActHap", 'v', {1, 2}},
    {"mnuFee", 'v', {1, 2}},
    {"mnuGabulList", 'v', {1, 2}},
    {"ActPerson", 'v', {1, 2, 3}},
    {"ActRegion", 'v', {1, 2, 3}},
    {"ActOutputCMS", 'e', {1, 2, 3}},
    {"ActSaveNabbu", 'e', {1, 2, 3}},
    {"ActConsult", 'e', {1, 2, 3}},
    {"ActContact", 'e', {1, 2, 3}},
    {"ActIncomL", 'e', {1, 2, 3}},
    {"ActProxy", 'e', {1, 2, 3}},
    {"ActZasa", 'e', {1, 2, 3}},
    {"ActOffice", 'e', {1, 2, 3}},
    {"ActZipcode", 'e', {1, 2, 3}},
    {"ActCourt", 'e', {1, 2, 3}},
    {"N62", 'v', {1, 2, 3}},
    {"N67", 'v', {1, 2, 3}},
    {"ActSerialHTH", 'e', {1, 2, 3, 4}},
    {"ActProduct", 'e', {1, 2, 4, 5, 6}},
    {"ActAgent", 'e', {1, 2, 4, 5, 6}},
};

// Expected visible and enabled at each tested grade, the outside grades 0 and 7 included.
const QStringList kOpen = {"ActNew",  "ActView", "ActNoneIncom", "ActSMS",     "ActBanpum", "ActBanBan",
                           "ActHalin", "ActMisu", "ActCall",      "N7",         "mnuWJ",     "N23",
                           "mnuShare", "mnuClearBI", "ActPrinter", "ActExit",   "N10"};

}  // namespace

// The data rows of commands() share one frame, so ApplyGradeRules has to undo what the row before
// left: after grade 0 has hidden ActReg, grade 1 must show it again.
class TestGradeRules : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        frame = new TfrmMain;
        frame->LoggedIn = true;
    }
    void cleanupTestCase() { delete frame; }

    // Uses a frame of its own because the shared one may already have had grade rules applied.
    // Before any rules, N67 alone of the table is hidden.
    void designState() {
        TfrmMain fresh;
        for (const Expect& e : kExpected) {
            QAction* a = fresh.command(e.name);
            QVERIFY2(a, e.name);
            const bool shown = QString(e.name) != "N67";
            QCOMPARE(a->isVisible(), shown);
            QCOMPARE(a->isEnabled(), shown);   // a hidden command cannot run either
        }
    }

    void commands_data() {
        QTest::addColumn<int>("grade");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        // 0 and 7 are in none of the sets, so they stand for a grade outside 1 to 6 and must lose
        // each restricted command.
        for (int grade : {0, 1, 2, 3, 4, 5, 6, 7}) {
            for (const Expect& e : kExpected) {
                const bool allowed = e.grades.contains(grade);
                // ActZan at grade 3 gives visible false, enabled false; ActOutputCMS at grade 4
                // gives visible true, enabled false.
                QTest::addRow("g%d %s", grade, e.name)
                    << grade << QString(e.name) << (e.rule == 'v' ? allowed : true) << allowed;
            }
            for (const QString& n : kOpen)
                QTest::addRow("g%d %s", grade, qPrintable(n)) << grade << n << true << true;
        }
    }
    void commands() {
        QFETCH(int, grade);
        QFETCH(QString, name);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        frame->ApplyGradeRules(grade);
        QAction* a = frame->command(name);
        QVERIFY(a);
        QCOMPARE(a->isVisible(), visible);
        QCOMPARE(a->isEnabled(), enabled);
    }

    // Every command of the tables is somewhere in the menu or the tool bar
    // (or both), with the tool bar showing the action's caption as hint.
    void menusAndToolBar() {
        QSet<QString> placed;
        // A std::function, since the lambda calls itself for submenus. An entry that opens a
        // submenu is not recorded itself, and entries without an object name, such as separators,
        // are skipped.
        std::function<void(QMenu*)> walk = [&](QMenu* m) {
            for (QAction* a : m->actions()) {
                if (a->menu())
                    walk(a->menu());
                else if (!a->objectName().isEmpty())
                    placed.insert(a->objectName());
            }
        };
        for (QAction* a : frame->MainMenu1->actions()) {
            if (a->menu())
                walk(a->menu());
            else
                placed.insert(a->objectName());
        }
        QSet<QString> tools;
        for (QAction* a : frame->tbCommonTool->actions())
            if (!a->isSeparator()) {
                tools.insert(a->objectName());
                // The lookup result is used without a null test, so a named tool bar action must
                // have an entry that FindFrameCommand finds.
                QCOMPARE(a->toolTip(), FindFrameCommand(a->objectName())->caption);
            }
        for (const FrameCommand& c : FrameActions())
            QVERIFY2(placed.contains(c.name) || tools.contains(c.name), qPrintable(c.name));
        // Only in the tool bar, only in the menu.
        QVERIFY(tools.contains("ActSerialCMS") && !placed.contains("ActSerialCMS"));
        QVERIFY(tools.contains("ActCall") && !placed.contains("ActCall"));
        for (const char* n : {"ActSerialCard", "ActSMS", "ActReg", "ActPrinter"})
            QVERIFY2(placed.contains(n) && !tools.contains(n), n);
        QCOMPARE(frame->command("ActSerialOCR")->text(), QString("OCR파일로 N자료 수금처리"));
        QCOMPARE(frame->command("ActBanpum")->text(), QString("반입 현황"));
        // Menu text and hint of this command differ on purpose of the test: 반입 in the text, 반품 in
        // the hint. Deriving one from the other breaks this pair.
        QCOMPARE(frame->command("ActBanpum")->toolTip(), QString("반품 현황"));
    }

private:
    // Created in initTestCase, when the application object that widgets need exists, and deleted
    // in cleanupTestCase.
    TfrmMain* frame = nullptr;
};

QTEST_MAIN(TestGradeRules)
#include "shell/tests/test_grade_rules.moc"
