// Dates typed as digits into date fields, wherever the cursor stands.
#include "widgets/date_entry.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// Sends key presses to a real date editor and compares both the date it holds and the text it
// shows. The window and its two fields are built once in initTestCase, which Qt Test runs first,
// and are shared by the tests after it, so each of those begins by setting 1 December 2026 and
// focusing the editor.
class TestDateEntry : public QObject {
    Q_OBJECT

    QWidget screen;
    // Both fields are children of screen, which deletes them.
    QDateEdit* edit = nullptr;
    QLineEdit* next = nullptr;

private slots:
    void initTestCase() {
        AcceptTypedDates(qApp);
        AcceptTypedDates(qApp);  // a second install does nothing
        auto* lay = new QVBoxLayout(&screen);
        edit = new QDateEdit(&screen);
        edit->setDisplayFormat("yyyy-MM-dd");
        edit->setCalendarPopup(true);
        // Gives the focus somewhere to go, so that leavingSetsTheDate can take it from the date
        // field.
        next = new QLineEdit(&screen);
        lay->addWidget(edit);
        lay->addWidget(next);
        screen.resize(300, 100);
        screen.show();
        // Focus events reach a field only while its window is active.
        QApplication::setActiveWindow(&screen);
        QVERIFY(QTest::qWaitForWindowActive(&screen));
    }

    void typedDigits_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("want");
        // Must equal the date typedDigits sets before typing, since refused input is expected to
        // leave that date standing.
        const QDate kept(2026, 12, 1);
        QTest::newRow("digits only") << "20260315" << QDate(2026, 3, 15);
        QTest::newRow("dashes") << "2026-03-15" << QDate(2026, 3, 15);
        QTest::newRow("short month and day") << "2026-3-5\n" << QDate(2026, 3, 5);
        QTest::newRow("slashes") << "2025/12/31" << QDate(2025, 12, 31);
        QTest::newRow("dots") << "2027.1.9\n" << QDate(2027, 1, 9);
        // No month starts with 4, so the digit is complete as 04 and 15 goes to the day.
        QTest::newRow("month 4 closes itself") << "2026415" << QDate(2026, 4, 15);
        QTest::newRow("backspace") << "2026032\b15" << QDate(2026, 3, 15);
        QTest::newRow("no such day") << "20260230" << kept;
        QTest::newRow("unfinished") << "202603\n" << kept;
    }
    // The cursor is left at the day on purpose: the typed date starts at the
    // year all the same.
    void typedDigits() {
        QFETCH(QString, keys);
        QFETCH(QDate, want);
        edit->setDate(QDate(2026, 12, 1));
        edit->setFocus();
        edit->setCurrentSection(QDateTimeEdit::DaySection);
        for (QChar c : keys) {
            if (c == '\n')
                QTest::keyClick(edit, Qt::Key_Return);
            else if (c == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(c));
        }
        QCOMPARE(edit->date(), want);
        QCOMPARE(edit->text(), want.toString("yyyy-MM-dd"));
    }

    // Leaving the field sets a date typed without its last separator.
    void leavingSetsTheDate() {
        edit->setDate(QDate(2026, 12, 1));
        edit->setFocus();
        // The 1 could still begin 10 to 19, so the day stays open until the focus leaves.
        QTest::keyClicks(edit, "2026-3-1");
        next->setFocus();
        QCOMPARE(edit->date(), QDate(2026, 3, 1));
        QCOMPARE(edit->text(), QString("2026-03-01"));
    }

    // Esc drops the typing; the arrows still step the date.
    void escapeAndArrows() {
        edit->setDate(QDate(2026, 12, 1));
        edit->setFocus();
        QTest::keyClicks(edit, "2020");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->date(), QDate(2026, 12, 1));
        QCOMPARE(edit->text(), QString("2026-12-01"));
        // An arrow steps the current section: with the day current, Up goes from 1 to 2 December.
        edit->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(edit->date(), QDate(2026, 12, 2));
    }
};

QTEST_MAIN(TestDateEntry)
#include "widgets/tests/test_date_entry.moc"
