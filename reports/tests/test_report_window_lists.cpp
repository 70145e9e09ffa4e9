// The report window's lookup lists, grid sorting and grid export.
#include "core/db.h"
#include "reports/arrears_report.h"
#include "reports/report_window_export.h"
#include "testing/sheet_cells.h"
#include "reports/report_window_lists.h"
#include "testing/test_database.h"
#include "workbook/workbook.h"

#include <QTemporaryDir>
#include <QtTest>

// Tests the lists, layouts, sorting and export separately: only lists() uses the database member,
// the sorting test builds its tables in memory, and the export tests write to a temporary folder
// and read the file back. lists() compares whole lists and exact sizes, so it relies on the tables
// it fills being empty when it starts, and a row added to them by another test would break it.
class TestReportWindowLists : public QObject {
    Q_OBJECT
    TestDatabase tdb;

private slots:
    void lists() {
        // With no company stored, the entry for all companies is still there, so the filter is
        // never empty.
        QCOMPARE(CompanyFilterLines(tdb.db()), QStringList{"모두"});
        tdb.exec("insert into 자사 (업체명, 대표자, 사업장코드) values ('가상사', '홍길동', '0001')");
        tdb.exec("insert into 자사 (업체명, 대표자, 사업장코드) values ('나상사', '김철수', '0002')");
        const QStringList c = CompanyFilterLines(tdb.db());
        QCOMPARE(c.size(), 3);
        QCOMPARE(c[0], QString("모두"));
        QVERIFY(c.contains("가상사 | 홍길동 | 0001"));
        // The code is the last part of a company line. Which company comes first is left open,
        // hence the check on length only.
        QCOMPARE(CompanyFilterCode(c[1]).size(), 4);
        QCOMPARE(CompanyFilterCode("모두"), QString());
        // Code 0000 must not appear in the seller list. The other two are inserted so that code
        // order and name order differ, which shows that the list is sorted by name.
        tdb.exec("insert into 담당 (담당코드, 담당명, 수금구분) values ('0000', 'CMS', 0), ('0011', '나영업', 0), "
                 "('0012', '가영업', 0)");
        QCOMPARE(SellerLines(tdb.db()), (QStringList{"모두", "가영업 [0012]", "나영업 [0011]"}));
        // Inserted out of order, so that the first entry below proves that the list is sorted.
        tdb.exec("insert into 상담 (상담코드, 상담자) values ('C2', '을'), ('C1', '갑'), ('C3', '병')");
        QCOMPARE(Consultants(tdb.db()).size(), 3);
        QCOMPARE(Consultants(tdb.db())[0].name, QString("갑"));
        tdb.exec("insert into 수금구분 (코드, 명칭) values ('1', '자동이체')");
        QCOMPARE(CollectionKindLines(tdb.db()), (QStringList{"모두", "1 - 자동이체[0000]"}));
        QCOMPARE(DefaultPeriodStart(QDate(2025, 3, 17)), QDate(2025, 3, 1));
    }

    void gridLayouts() {
        const ReportGridLayout incom = GridLayoutOf("sgIncom");
        QCOMPARE(incom.titles.size(), 11);
        QCOMPARE(incom.widths.size(), 11);
        // Column indexes count from 0, so 7 is the eighth of the 11 columns.
        QCOMPARE(incom.amountColumns, (QVector<int>{3, 6, 7}));
        QVERIFY(incom.totalsRow);
        // A title without a width, or the reverse, would shift the columns of a grid; passing g as
        // the message names the grid that fails.
        for (const char* g : {"sgAPay", "sgAgent", "sgZone", "sgBanpum", "sgBanBan", "sgZan", "sgHalin", "sgCall", "sgMisu"}) {
            const ReportGridLayout l = GridLayoutOf(g);
            QVERIFY2(!l.titles.isEmpty() && l.titles.size() == l.widths.size(), g);
        }
        QCOMPARE(GridLayoutOf("sgAgent").titles.size(), 25);
        QVERIFY(!GridLayoutOf("sgMisu").totalsRow);
        // An unknown grid name gives an empty layout instead of an error.
        QVERIFY(GridLayoutOf("nothing").titles.isEmpty());
    }

    void sortAmountsByValue() {
        // Builds the same four rows either as amount cells or as plain text, so that only the
        // column kind and its values differ between the two sorts. The fourth row has an empty
        // cell to show where blanks go.
        auto table = [](ColumnKind kind) {
            RowTable t({{"No", ColumnKind::Text, 35}, {"금액", kind, 90}});
            const bool amount = kind == ColumnKind::Amount;
            t.appendRow({QString("1"), amount ? WonCell(10000) : QVariant(QString("10,000"))});
            t.appendRow({QString("2"), amount ? WonCell(9000) : QVariant(QString("9,000"))});
            t.appendRow({QString("3"), amount ? WonCell(100000000) : QVariant(QString("100,000,000"))});
            t.appendRow({QString("4"), QVariant()});
            return t;
        };
        RowTable rows = table(ColumnKind::Amount);
        // Each entry of the result is the position a row had just before the call. Ascending gives
        // blank, 9,000, 10,000, 100,000,000, that is rows 3, 1, 0, 2. The next call starts from
        // that sorted table, so a plain reversal reads 3, 2, 1, 0 and not the rows' first
        // positions.
        QCOMPARE(SortRowTable(rows, 1), (QList<int>{3, 1, 0, 2}));
        // a second sort of the same column reverses
        QCOMPARE(SortRowTable(rows, 1), (QList<int>{3, 2, 1, 0}));
        // as text, "10,000" comes before "9,000"
        RowTable texts = table(ColumnKind::Text);
        // The blank sorts first as text too. "10,000" then comes before "100,000,000" because the
        // comma sorts before the digit 0.
        QCOMPARE(SortRowTable(texts, 1).first(), 3);
        QCOMPARE(texts.text(1, 1), QString("10,000"));
    }

    void exportModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("expected");   // column 0 of each written row
        // The range 2, 2 is passed in this case as well, yet all three rows are expected, so it
        // has no effect on a full export. The "=" in the second row's text is written as "-".
        QTest::newRow("all") << int(GridExport::AllRows) << QStringList{"No", "1", "a-b", "3"};
        QTest::newRow("selected") << int(GridExport::SelectedRows) << QStringList{"No", "a-b"};
        // Copying writes no titles and leaves the row where a full export would have it, the third
        // row of the sheet, with empty rows above. Here the "=" is kept.
        QTest::newRow("copy") << int(GridExport::CopySelected) << QStringList{"", "", "a=b"};
    }
    void exportModes() {
        QFETCH(int, mode);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString file = dir.filePath("grid.xlsx");
        RowTable rows({{"No", ColumnKind::Text, 35}, {"x", ColumnKind::Text, 35}});
        rows.appendRow({QString("1"), QString("y")});
        rows.appendRow({QString("a=b"), QString("z")});
        rows.appendRow({QString("3"), QString("w")});
        QString error;
        // The range counts from 1 below the title row, so 2, 2 means the second data row, "a=b".
        QVERIFY2(ExportTableRows(file, "미수", rows, GridExport(mode), 2, 2, &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(file));
        QString err;
        auto book = workbook::openWorkbook(file, &err);
        QVERIFY2(book, qPrintable(err));
        QStringList col0;
        for (int r = 0; r < book->rowCount(); ++r)
            col0 << book->cellText(r, 0);
        QCOMPARE(col0, expected);
    }

    // The arrears grid as exported: its title row bold and frozen, amounts,
    // counts and the row number as numbers with thousands, dates as dates,
    // customer, resident and telephone numbers as texts.
    void exportKeepsNumbersAndDates() {
        ArrearsRow row;
        row.customerNo = "1010003";
        row.name = "류미경";
        row.residentNo = "8001011234567";
        row.address = "서울";
        row.collected = 600000;
        row.balance = 1070000;
        row.monthly = 50000;
        // The dates are held as text in the row; the export has to turn them into real date cells,
        // checked below as type "n" with a date format.
        row.saleDate = "2026-01-05";
        row.dueDate = "2026-12-10";
        row.paidDate = "2026-11-10";
        row.round = 3;
        row.overdueDays = 38;
        row.sellerName = "김담당";
        row.sellerCode = "0001";
        row.officeCode = "0002";
        row.mobile = "010-1234-5678";
        QTemporaryDir dir;
        const QString file = dir.filePath("misu.xlsx");
        QString error;
        QVERIFY2(ExportTableRows(file, "미수", ArrearsTable({row}), GridExport::AllRows, 1, 1, &error),
                 qPrintable(error));
        struct Want {
            const char* ref;
            const char* type;
            const char* format;
        };
        // Row 2 of the sheet is the first data row. "n" is a stored number and "inlineStr" a text
        // written in the cell itself. G1 is in the list because a title must stay text even above
        // a column of amounts.
        for (const Want& want : {Want{"A2", "n", "#,##0"}, Want{"G2", "n", "#,##0"}, Want{"H2", "n", "#,##0"},
                                 Want{"M2", "n", "#,##0"}, Want{"N2", "n", "#,##0"}, Want{"J2", "n", "yyyy-mm-dd"},
                                 Want{"L2", "n", "yyyy-mm-dd"}, Want{"C2", "inlineStr", "General"},
                                 Want{"E2", "inlineStr", "General"}, Want{"P2", "inlineStr", "General"},
                                 Want{"U2", "inlineStr", "General"}, Want{"G1", "inlineStr", "General"}}) {
            const sheetcells::StoredCell cell = sheetcells::CellAt(file, want.ref);
            QVERIFY2(cell.type == want.type && cell.format == want.format,
                     qPrintable(QString("%1: %2 %3").arg(want.ref, cell.type, cell.format)));
        }
        QVERIFY(sheetcells::CellAt(file, "L1").bold);
        // The frozen title row is looked up in the sheet's XML, where ySplit gives the number of
        // rows kept in place.
        QVERIFY(sheetcells::PartText(file, "xl/worksheets/sheet1.xml").contains("ySplit=\"1\""));
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->cellText(0, 11), QString("납부일자"));
        // cellText() counts rows and columns from 0, so (1, 7) is cell H2. It returns the number
        // in its display format, with separators, although the cell stores a plain number.
        QCOMPARE(book->cellText(1, 7), QString("1,070,000"));
        QCOMPARE(book->cellText(1, 9), QString("2026-01-05"));
    }
};

QTEST_MAIN(TestReportWindowLists)
#include "reports/tests/test_report_window_lists.moc"
