// Columns of dates, customer numbers and amounts widened to their longest
// value in the grid's font; text columns left as they are.
#include "widgets/column_widths.h"

#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

class TestColumnWidths : public QObject {
    Q_OBJECT

    static QList<QStandardItem*> row(const QStringList& cells) {
        QList<QStandardItem*> items;
        for (const QString& c : cells)
            items << new QStandardItem(c);
        return items;
    }

private slots:
    void valueColumnsFitTheirLongestValue_data() {
        QTest::addColumn<int>("pointSize");
        QTest::newRow("desk font") << 9;
        QTest::newRow("large font") << 14;
    }
    void valueColumnsFitTheirLongestValue() {
        QFETCH(int, pointSize);
        QStandardItemModel m(0, 4);
        m.appendRow(row({"2026-12-31", "101-0003", "1,070,000", "김테스트 고객의 긴 이름"}));
        m.appendRow(row({"2026-01-05", "101-0012", "600", "류미경"}));
        QTableView view;
        QFont f = view.font();
        f.setPointSize(pointSize);
        view.setFont(f);
        view.setModel(&m);
        for (int c = 0; c < 4; ++c)
            view.setColumnWidth(c, 50);
        KeepValueColumnsReadable(&view);
        const QFontMetrics fm(f);
        QVERIFY(view.columnWidth(0) > fm.horizontalAdvance("2026-12-31"));
        QVERIFY(view.columnWidth(1) > fm.horizontalAdvance("101-0003"));
        QVERIFY(view.columnWidth(2) > fm.horizontalAdvance("1,070,000"));
        QCOMPARE(view.columnWidth(3), 50);   // a text column keeps its width

        // a longer amount loaded later widens its column again
        m.appendRow(row({"2026-02-01", "101-0100", "123,456,789,000", "박"}));
        QVERIFY(view.columnWidth(2) > fm.horizontalAdvance("123,456,789,000"));
        // columns are never narrowed
        view.setColumnWidth(0, 400);
        m.appendRow(row({"2026-02-02", "101-0101", "1", "최"}));
        QCOMPARE(view.columnWidth(0), 400);
    }
};

QTEST_MAIN(TestColumnWidths)
#include "widgets/tests/test_column_widths.moc"
