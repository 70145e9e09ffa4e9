// The grid model of typed rows: what a cell shows, where it stands, the
// value behind it and a title click's sort with the totals row in place.
#include "widgets/row_table_model.h"

#include <QColor>
#include <QtTest>

namespace {

QVariant won(qint64 v) { return QVariant::fromValue(Won(v)); }

// The last row is the totals row, which the tests expect to stay at the bottom; its date cell
// holds a text and its number cell is empty. By date and by amount the other rows order as 2, 3,
// 1, unlike the order in which they are added, so a sort that does nothing is noticed.
RowTable sample() {
    RowTable t({{"No", ColumnKind::Text, 35}, {"일자", ColumnKind::Date, 65}, {"금액", ColumnKind::Amount, 100}}, 1);
    t.appendRow({1, QDate(2024, 7, 3), won(1000000)});
    t.appendRow({2, QDate(2024, 7, 1), won(-50000)});
    t.appendRow({3, QDate(2024, 7, 2), won(30000)});
    t.appendRow({QVariant(), QString("합 계"), won(980000)});
    return t;
}

// Reads the cells in the model's present row order, so a call after a sort gives the new order.
QStringList shown(const QAbstractItemModel& m, int column) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data().toString();
    return out;
}

}  // namespace

// Each private slot is run by Qt Test as a separate test and builds its own model, so none depends
// on another's sort or ticks. Q_OBJECT in a source file needs the moc include at the end.
class TestRowTableModel : public QObject {
    Q_OBJECT

private slots:
    void formatsAlignsAndGivesValues() {
        RowTableModel m;
        m.setTable(sample());
        QCOMPARE(m.rowCount(), 4);
        QCOMPARE(m.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("금액"));
        QCOMPARE(m.index(1, 2).data().toString(), QString("-50,000"));
        QCOMPARE(m.index(1, 1).data().toString(), QString("2024-07-01"));
        // The value role must give the typed amount, not the text "-50,000".
        QCOMPARE(m.index(1, 2).data(RowTableModel::ValueRole).value<Won>(), Won(-50000));
        QCOMPARE(m.index(1, 1).data(RowTableModel::ValueRole).toDate(), QDate(2024, 7, 1));
        QCOMPARE(m.index(1, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
        QCOMPARE(m.index(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    }

    void sortsOnValuesKeepingTheTotals() {
        RowTableModel m;
        m.setTable(sample());
        // The first click sorts ascending. Compared as texts, "1,000,000" would come before
        // "30,000"; the totals stay last although 980,000 is less than 1,000,000.
        m.sortByColumn(2);
        QCOMPARE(shown(m, 2), (QStringList{"-50,000", "30,000", "1,000,000", "980,000"}));
        // A second click on the same column turns the order round.
        m.sortByColumn(2);
        QCOMPARE(shown(m, 2), (QStringList{"1,000,000", "30,000", "-50,000", "980,000"}));
        // Another column starts ascending again, even after a descending sort.
        m.sortByColumn(1);
        QCOMPARE(shown(m, 0), (QStringList{"2", "3", "1", ""}));
    }

    void stylerPaintsRows() {
        RowTableModel m;
        m.setTable(sample());
        m.setStyler([](const RowTable& t, int row, int, int role) -> QVariant {
            if (role == Qt::BackgroundRole && t.isFixedRow(row))
                return QColor(Qt::yellow);
            return QVariant();
        });
        QCOMPARE(m.index(3, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
        // Row 0 is not fixed, so the styler's invalid value must leave the cell without a
        // background.
        QVERIFY(!m.index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    // Ticks of a mark column: a box without text, following its row
    // through a sort; the ticked rows leave together; rows added in steps
    // come unticked.
    void ticksFollowTheirRows() {
        RowTableModel m;
        RowTable t({{"No", ColumnKind::Number, 35}, {"선택", ColumnKind::Text, 50}, {"금액", ColumnKind::Amount, 90}});
        m.setTable(t);
        m.setMarkColumn(1);
        m.appendRows({{1, QVariant(), won(300)}, {2, QVariant(), won(100)}});
        m.appendRows({{3, QVariant(), won(200)}});
        QCOMPARE(m.rowCount(), 3);
        m.toggleMark(0);
        QCOMPARE(m.index(0, 1).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(m.index(0, 1).data().toString(), QString());
        m.sortByColumn(2);
        QCOMPARE(shown(m, 0), (QStringList{"2", "3", "1"}));
        // The ticked row, number 1 with amount 300, went from row 0 to row 2: marks are reported
        // as present positions.
        QCOMPARE(m.markedRows(), (QList<int>{2}));
        // Row 0 is now number 2; with number 1 still ticked, number 3 alone remains.
        m.setMarked(0, true);
        m.removeMarked();
        QCOMPARE(shown(m, 0), (QStringList{"3"}));
        QVERIFY(m.markedRows().isEmpty());
    }
};

QTEST_MAIN(TestRowTableModel)
#include "widgets/tests/test_row_table_model.moc"
