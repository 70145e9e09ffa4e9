// The key router and the floating pick lists, driven by keys offscreen.
#include "core/text_grid.h"
#include "widgets/key_router.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Builds a small window for each test, puts a router or a pop-up in it, sends keys and checks the
// text, rows and signals that result. The window is shown and made active before any focus is set,
// because focus changes depend on it. In the data and text lists Return or Enter picks, and Up at
// the first row leaves; whether the row is judged on the press or on the release decides when that
// happens.
class TestPickList : public QObject {
    Q_OBJECT

    static void showActive(QWidget* w) {
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }

private slots:
    // A handler that answers true takes the key; false lets the widget have it.
    void routerTakesOrPassesKeys() {
        QWidget screen;
        auto* mine = new QLineEdit(&screen);
        auto* other = new QLineEdit(&screen);
        KeyRouter router;
        QStringList seen;
        router.onKeyPress({mine}, [&](QWidget* w, QKeyEvent* k) {
            seen << (w == mine ? "mine:" : "?:") + k->text();
            // Takes x alone: a and b go on to the field, so it reads ab while the handler has seen
            // all three keys.
            return k->key() == Qt::Key_X;
        });
        QList<bool> focus;
        router.onFocus({mine}, [&](QWidget*, bool in) { focus << in; });
        showActive(&screen);
        mine->setFocus();
        QTest::keyClicks(mine, "axb");
        QCOMPARE(mine->text(), QString("ab"));
        QCOMPARE(seen, (QStringList{"mine:a", "mine:x", "mine:b"}));
        other->setFocus();
        QTest::keyClicks(other, "x");
        QCOMPARE(other->text(), QString("x"));       // not registered: untouched
        QCOMPARE(seen.size(), 3);
        // True came when mine got the focus, false when it passed to other.
        QCOMPARE(focus, (QList<bool>{true, false}));
        delete mine;                                  // forgotten with its widget
        other->setFocus();
        QTest::keyClicks(other, "y");
        QCOMPARE(other->text(), QString("xy"));
    }

    void dataListSignals() {
        QWidget screen;
        // Declared after its parent window, so it is destroyed first and the window does not try
        // to delete a stack object.
        DataPickList list("cbgTest", "qryTest", {{"코드", "코드", 40}, {"이름", "이름", 80}}, &screen);
        QVERIFY(!list.isVisible());
        // An empty list has no current row; setRows then makes the first one current.
        QCOMPARE(list.currentRow(), -1);
        list.setRows({{"01", "김"}, {"02", "이"}});
        QCOMPARE(list.currentRow(), 0);
        QCOMPARE(list.text("이름"), QString("김"));
        showActive(&screen);
        list.popUp(QRect(10, 20, 200, 100));
        QCOMPARE(list.geometry(), QRect(10, 20, 200, 100));
        list.setFocus();
        QSignalSpy picked(&list, &DataPickList::picked), escaped(&list, &DataPickList::escaped),
            left(&list, &DataPickList::leftUpward);
        QTest::keyClick(&list, Qt::Key_Down);
        QCOMPARE(list.text("코드"), QString("02"));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(picked.count(), 1);
        QTest::keyClick(&list, Qt::Key_Escape);
        QCOMPARE(escaped.count(), 1);
        // Leaving is judged when the key is released: Up moves from row 1 to row 0 on the press,
        // and the release then finds the first row.
        QCOMPARE(left.count(), 0);
        QTest::keyClick(&list, Qt::Key_Up);           // let go on the first row
        QCOMPARE(list.currentRow(), 0);
        QCOMPARE(left.count(), 1);
    }

    // A list given its following rows reads them a page at a time as the
    // keys move down to its end, and stops at the end of them.
    void dataListReadsOnAsItScrolls() {
        QWidget screen;
        DataPickList list("cbgTest", "qryTest", {{"코드", "코드", 40}, {"이름", "이름", 80}}, &screen);
        int pages = 0;
        auto page = [](int from) {
            QVector<QVector<QVariant>> rows;
            for (int i = from; i < from + 5; ++i)
                rows.append({QString::number(i), "김" + QString::number(i)});
            return rows;
        };
        // Called when more rows are wanted. The counter is raised first, so the calls give codes 5
        // to 9, then 10 to 14, then an empty page, which ends the reading.
        list.setRows(page(0), [&]() {
            ++pages;
            return pages <= 2 ? page(5 * pages) : QVector<QVector<QVariant>>();
        });
        showActive(&screen);
        list.popUp(QRect(0, 0, 200, 60));   // two or three rows in sight
        list.setFocus();
        // Showing the list reads nothing on; more rows come with the keys.
        QCOMPARE(list.dataSet()->rowCount(), 5);
        // From row 0 the last row, 14, is 14 steps away; the remaining presses run against the
        // end.
        for (int i = 0; i < 20; ++i)
            QTest::keyClick(&list, Qt::Key_Down);
        QCoreApplication::processEvents();
        QCOMPARE(list.dataSet()->rowCount(), 15);
        QCOMPARE(list.text("코드"), QString("14"));
        QCOMPARE(pages, 3);                  // the third found nothing more
        QVERIFY(!list.dataSet()->canFetchMore());
        list.setRows(page(0));               // new rows: no following ones
        QVERIFY(!list.dataSet()->canFetchMore());
    }

    void textListLeavesOnPressOrRelease_data() {
        QTest::addColumn<bool>("onPress");
        QTest::addColumn<int>("fromRow");
        QTest::addColumn<int>("leaves");
        QTest::newRow("on release, from the second row") << false << 1 << 1;
        // The press arrives while row 1 is still current, so it just moves up; on release, as in
        // the row above, the list is already on row 0 and leaves.
        QTest::newRow("on press, from the second row") << true << 1 << 0;
        QTest::newRow("on press, from the first row") << true << 0 << 1;
    }
    void textListLeavesOnPressOrRelease() {
        QFETCH(bool, onPress);
        QFETCH(int, fromRow);
        QFETCH(int, leaves);
        QWidget screen;
        TextGrid grid(2, 3);
        grid.setHeader({"코드", "품명"});
        grid.setRow(1, {"P1", "정수기"});
        grid.setRow(2, {"P2", "비데"});
        TextPickList list("sgTest", &grid, &screen);
        list.gridModel()->refresh();
        list.setLeaveOnPress(onPress);
        showActive(&screen);
        list.popUp(QRect(0, 0, 200, 100));
        list.setFocus();
        list.setCurrentIndex(list.gridModel()->index(fromRow, 1));
        // The header is grid row 0, so model row 0 is grid row 1.
        QCOMPARE(list.currentGridRow(), fromRow + 1);
        QSignalSpy typed(&list, &TextPickList::keyTyped), left(&list, &TextPickList::leftUpward),
            picked(&list, &TextPickList::picked);
        QTest::keyClick(&list, Qt::Key_Up);
        QCOMPARE(left.count(), leaves);
        // One click is a press and a release, but counts as one typed key.
        QCOMPARE(typed.count(), 1);
        QTest::keyClick(&list, Qt::Key_Enter);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(typed.count(), 2);
        // With one row left just the header remains; the model is then detached from the grid.
        grid.setRowCount(1);
        list.gridModel()->setGrid(nullptr);
    }

    void datePickerOverCell() {
        QWidget screen;
        screen.resize(400, 300);
        DatePickerPopup picker("dtTest", &screen);
        showActive(&screen);
        picker.openOver(QRect(50, 60, 80, 30), QDate(2025, 3, 15));
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.date(), QDate(2025, 3, 15));
        // The point lies 2 pixels inside the cell's left edge and half-way down its 30 pixels: the
        // picker must cover it, whatever its own size.
        QVERIFY(picker.geometry().contains(QPoint(52, 75)));
        QCOMPARE(picker.text(), QString("2025-03-15"));
        QSignalSpy picked(&picker, &DatePickerPopup::picked), escaped(&picker, &DatePickerPopup::escaped);
        QTest::keyClick(&picker, Qt::Key_Return);
        QTest::keyClick(&picker, Qt::Key_Escape);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(escaped.count(), 1);
    }
};

QTEST_MAIN(TestPickList)
#include "widgets/tests/test_pick_list.moc"
