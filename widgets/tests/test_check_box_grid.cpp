/*
 * Checks TCheckBoxGrid together with DataSetModel by sending real mouse, key and wheel events to a
 * shown grid and then reading the current index or the cell value. Most tests build a Fixture of
 * three rows, whose column 3 is the check box column; the others set up a bare model with fields
 * only.
 */
#include "widgets/check_box_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

class TestCheckBoxGrid : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the grid, so it is destroyed after the view that points to it.
        DataSetModel model;
        TCheckBoxGrid grid;
        Fixture(bool editable) {
            model.setFields({{"코드", "코드", 40}, {"이름", "이름", 80}, {"메모", "메모", 80}, {"확인", "확인", 40, true}});
            // Column 3 holds null, true and false in rows 0 to 2, one row for each starting state
            // the toggle test needs.
            model.setRows({{"01", "김", "a", QVariant()}, {"02", "이", "b", true}, {"03", "박", "c", false}});
            model.setEditable(editable);
            grid.setModel(&model);
            grid.applyFieldWidths();
            if (editable)
                grid.setEditTriggers(QAbstractItemView::DoubleClicked);
            grid.resize(400, 200);
            grid.show();
        }
        // visualRect gives viewport coordinates, which is why the tests send their clicks to the
        // viewport and not to the grid.
        QPoint center(int row, int column) { return grid.visualRect(model.index(row, column)).center(); }
    };

private slots:
    void fixedColumnsCannotBeSelected() {
        Fixture f(false);
        f.grid.setFixedCols(2);
        f.grid.setCurrentIndex(f.model.index(0, 2));
        // Column 1 is one of the two fixed columns (0 and 1), so the click must leave the current
        // cell at row 0, column 2.
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(1, 1));
        QCOMPARE(f.grid.currentIndex(), f.model.index(0, 2));
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(1, 2));
        QCOMPARE(f.grid.currentIndex(), f.model.index(1, 2));
        // Keys do not move into the fixed columns either.
        QTest::keyClick(&f.grid, Qt::Key_Left);
        QCOMPARE(f.grid.currentIndex().column(), 2);
    }

    void clickTogglesBoolean_data() {
        QTest::addColumn<bool>("editable");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("after");
        QTest::newRow("null → true") << true << 0 << QVariant(true);
        QTest::newRow("true → false") << true << 1 << QVariant(false);
        QTest::newRow("false → true") << true << 2 << QVariant(true);
        // Without editing, a click still has to make the cell current, but its value must stay,
        // null included.
        QTest::newRow("no editing: null stays") << false << 0 << QVariant();
        QTest::newRow("no editing: true stays") << false << 1 << QVariant(true);
    }
    void clickTogglesBoolean() {
        QFETCH(bool, editable);
        QFETCH(int, row);
        QFETCH(QVariant, after);
        Fixture f(editable);
        QTest::mouseClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(row, 3));
        // Read under EditRole, because a boolean cell gives no display value.
        QCOMPARE(f.model.index(row, 3).data(Qt::EditRole), after);
        QCOMPARE(f.grid.currentIndex(), f.model.index(row, 3));
        // No text editor opens on a check box.
        QTest::mouseDClick(f.grid.viewport(), Qt::LeftButton, {}, f.center(row, 3));
        QVERIFY(!f.grid.indexWidget(f.model.index(row, 3)));
        QVERIFY(!f.grid.findChild<QLineEdit*>());
    }

    void booleanCellDrawsNoText() {
        Fixture f(false);
        QVERIFY(!f.model.index(1, 3).data(Qt::DisplayRole).isValid());
        QCOMPARE(f.model.index(1, 1).data(Qt::DisplayRole).toString(), QString("이"));
    }

    void centredTitle() {
        DataSetModel m;
        // The two alignments differ, so a title that took the right-hand one would fail the check.
        m.setFields({{"금액", "금 액", 60, false, Qt::AlignCenter, Qt::AlignRight | Qt::AlignVCenter}});
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        QCOMPARE(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString("금 액"));
    }

    void wheelMovesCurrentRow() {
        Fixture f(false);
        f.grid.setCurrentIndex(f.model.index(0, 1));
        // An angle delta of -120 is one wheel notch towards the user, expected to move one row
        // down.
        QWheelEvent down(f.center(0, 1), f.grid.viewport()->mapToGlobal(f.center(0, 1)), {}, {0, -120},
                         Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.grid.viewport(), &down);
        QCOMPARE(f.grid.currentIndex().row(), 1);
        // Two more notches from row 1 must end on row 2, the last row, and not run past it.
        QApplication::sendEvent(f.grid.viewport(), &down);
        QApplication::sendEvent(f.grid.viewport(), &down);
        QCOMPARE(f.grid.currentIndex().row(), 2);
    }

    void wheelOnClosedDatasetMovesNothing() {
        DataSetModel m;
        // Fields are set but no rows, so the model stays closed; the wheel must neither pick a row
        // nor open it.
        m.setFields({{"코드", "코드", 40}});
        TCheckBoxGrid grid;
        grid.setModel(&m);
        grid.show();
        QWheelEvent down({5, 5}, {5, 5}, {}, {0, -120}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.viewport(), &down);
        QVERIFY(!grid.currentIndex().isValid());
        QVERIFY(!m.isOpen());
    }
};

QTEST_MAIN(TestCheckBoxGrid)
#include "widgets/tests/test_check_box_grid.moc"
