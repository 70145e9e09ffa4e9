// The lists the inquiry screen hands on: the send list, the customer list
// printout (on the recording canvas) and the workbook exports (read back).
#include "inquiry/customer_list_print.h"
#include "inquiry/list_export.h"
#include "testing/print_layout_checks.h"
#include "testing/sheet_cells.h"
#include "inquiry/send_list.h"
#include "workbook/workbook.h"

#include <QHash>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A result of `n` customers; customer i (from 0) has balance 1,000 × (i + 1).
struct FakeResult {
    // One hash per customer, keyed by the caption of the column. A caption that is not in the hash
    // reads as an empty text, so a test may leave out columns it does not care about.
    QVector<QHash<QString, QString>> rows;
    explicit FakeResult(int n) {
        // Names and numbers count from 1 while i counts from 0: i = 0 gives "고객1" and "1010001",
        // the counter padded to four digits. 수금액 grows by 100 and 잔액 by 1000 per row, so a sum
        // shows whether a row was lost or taken twice.
        for (int i = 0; i < n; ++i)
            rows.push_back({{"고객성명", QString("고객%1").arg(i + 1)},
                            {"고객번호", QString("101%1").arg(i + 1, 4, 10, QChar('0'))},
                            {"상태", "정상"},
                            {"접수일", "2026-01-05"},
                            {"품목명", "정수기"},
                            {"총금액", "1,200,000"},
                            {"수금액", QString::number(100 * (i + 1))},
                            {"잔액", QString::number(1000 * (i + 1))},
                            {"보류", "00"},
                            {"개월", "12"},
                            {"월정액", "100000"},
                            {"사업장코드", "0002"},
                            {"수금일", "10"},
                            {"휴대폰", "010-1234-5678"},
                            {"주소", "서울 a=b"}});
    }
    // The returned function keeps a pointer to this result and reads the rows when it is called.
    // The result must therefore outlive it, and r must lie inside rows, as nothing checks the
    // range here.
    std::function<QString(int, const QString&)> text() const {
        return [this](int r, const QString& c) { return rows[r].value(c); };
    }
};

// Compares the whole text, so "51" does not find "고객51". Pages count from 0. The tests use the
// number of hits to prove that a text was drawn once or not at all.
QVector<DrawnItem> textsAt(const PrintDocument& doc, int page, const QString& text) {
    QVector<DrawnItem> out;
    for (const DrawnItem& t : doc.texts(page))
        if (t.text == text)
            out << t;
    return out;
}

// Matches a filled box by its exact upper and lower edge and its exact colour. Left and right
// edges are not looked at, so a change of width alone goes unnoticed.
bool hasBand(const PrintPage& page, int top, int bottom) {
    for (const DrawnItem& i : page)
        if (i.kind == DrawnItem::Kind::FilledBox && i.rect.top() == top && i.rect.bottom() == bottom &&
            i.colour == QColor(174, 215, 238))
            return true;
    return false;
}

// The frame starts at 300 on each page, so its lower edge is what tells how many rows and whether
// the totals were drawn: 2670 for 50 rows with totals, 2610 for 50 rows without them.
bool hasFrame(const PrintPage& page, int bottom) {
    for (const DrawnItem& i : page)
        if (i.kind == DrawnItem::Kind::Box && i.rect.top() == 300 && i.rect.bottom() == bottom)
            return true;
    return false;
}

}  // namespace

// The tests share no state: each builds its own result, canvas or folder, so they can run alone
// and in any order.
class TestInquiryLists : public QObject {
    Q_OBJECT
private slots:
    // The second digit of 보류 decides: "01" and "11" keep a customer out, "00" and "10" do not. Of
    // the five rows, customers 2 and 4 drop out, and 1, 3 and 5 stay in the order of the result.
    void sendListLeavesOutHeldMailings() {
        FakeResult result(5);
        result.rows[1]["보류"] = "01";
        result.rows[3]["보류"] = "11";
        result.rows[4]["보류"] = "10";   // no discount slips: still sent
        const auto list = BuildSendList(5, result.text());
        QCOMPARE(list.size(), 3);
        // The running number is given after the held rows are dropped, so customer 5 gets 3.
        // Numbering by the row of the result would leave gaps.
        QCOMPARE(list[0].no, 1);
        QCOMPARE(list[2].no, 3);
        QCOMPARE(list[1].number, QString("101-0003"));
        QCOMPARE(list[2].plainNumber(), QString("1010005"));
        // Amounts are padded on the left to ten characters. The monthly amount comes in as
        // "100000" without separators and gets them here, while the total already had them.
        QCOMPARE(list[0].total, QString(" 1,200,000"));
        QCOMPARE(list[0].monthly, QString("   100,000"));
        QVERIFY(BuildSendList(0, result.text()).isEmpty());
    }

    // A page holds 50 rows, so 51 is the first count that needs a second page. An empty result
    // still counts as one page, in line with the title page printed for it.
    void printQuestion_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("question");
        QTest::newRow("none") << 0 << "전체 1 페이지를 참으로 출력할까요?";
        QTest::newRow("50") << 50 << "전체 1 페이지를 참으로 출력할까요?";
        QTest::newRow("51") << 51 << "전체 2 페이지를 참으로 출력할까요?";
    }
    void printQuestion() {
        QFETCH(int, rows);
        QFETCH(QString, question);
        QCOMPARE(customerlist::PrintQuestion(rows), question);
    }

    // The last count that fits one page. Rows start at 360 and are 45 high, so 50 of them end at
    // 360 + 50 × 45 = 2610, where the totals band of 60 begins and runs to 2670. The frame
    // encloses the band as well.
    void fiftyRowsFillOnePageWithTotals() {
        FakeResult result(50);
        RecordingCanvas canvas;
        DrawCustomerList(canvas, CustomerListRows(50, result.text()), {});
        const PrintDocument& doc = canvas.document();
        QCOMPARE(doc.pages.size(), 1);
        QVERIFY(hasBand(doc.pages[0], 2610, 2670));
        QVERIFY(hasFrame(doc.pages[0], 2670));
        QCOMPARE(textsAt(doc, 0, "고 객 명 부").size(), 1);
        QCOMPARE(textsAt(doc, 0, "(합 계)").size(), 1);
        // 1,000 + 2,000 + ... + 50,000 and 100 + ... + 5,000.
        QCOMPARE(textsAt(doc, 0, "1,275,000").size(), 1);
        QCOMPARE(textsAt(doc, 0, "127,500").size(), 1);
        QCOMPARE(textsAt(doc, 0, "101-0050").size(), 1);
        // The condition is a bool and adds 1 for each dashed line, so this counts them over the
        // whole page.
        int dashed = 0;
        for (const DrawnItem& i : doc.pages[0])
            dashed += i.kind == DrawnItem::Kind::Line && i.dashed;
        QCOMPARE(dashed, 10);
    }

    // One row more than a page holds. The first page ends its frame at 2610 because the totals
    // belong to the last page alone. The second page starts its rows at 360 again: one row ends at
    // 405, and the band follows from 405 to 465.
    void fiftyOneRowsGoOnToASecondPage() {
        FakeResult result(51);
        RecordingCanvas canvas;
        DrawCustomerList(canvas, CustomerListRows(51, result.text()), {});
        const PrintDocument& doc = canvas.document();
        QCOMPARE(doc.pages.size(), 2);
        QVERIFY(hasFrame(doc.pages[0], 2610));
        QVERIFY(textsAt(doc, 0, "(합 계)").isEmpty());
        // The row number goes on over the page break instead of starting again at 1, and the title
        // is not repeated.
        QCOMPARE(textsAt(doc, 1, "51").size(), 1);
        QVERIFY(textsAt(doc, 1, "고 객 명 부").isEmpty());
        QVERIFY(hasBand(doc.pages[1], 405, 465));
        QVERIFY(hasFrame(doc.pages[1], 465));
        const auto name = textsAt(doc, 1, "고객51");
        QCOMPARE(name.size(), 1);
        QCOMPARE(name[0].at.x(), 390);
        // The middle of the first row is 360 + 45 / 2 = 382.5. The tolerance of 2 leaves room for
        // rounding in the text's measured box.
        QVERIFY(qAbs(printchecks::TextBox(name[0]).center().y() - (360 + 22.5)) <= 2);
    }

    // A page of wide values: no two texts of a line touch, no rule runs
    // through a text, and every text of a row stands on the row's middle.
    void customerListTextsDoNotOverlap() {
        FakeResult result(12);
        // The rows are changed in place before the printout reads them. The default amounts are
        // shorter and would leave gaps between columns that real values might close.
        for (auto& r : result.rows) {
            r["총금액"] = "12,345,000";
            r["수금액"] = "9,999,999";
            r["잔액"] = "2,345,001";
            r["고객성명"] = "남궁민수";
        }
        RecordingCanvas canvas;
        DrawCustomerList(canvas, CustomerListRows(12, result.text()), {});
        const PrintPage& page = canvas.document().pages.first();
        const QStringList crowded = printchecks::CrowdedTexts(page, 10);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join('\n')));
        const QStringList crossed = printchecks::TextsCrossingRules(page);
        QVERIFY2(crossed.isEmpty(), qPrintable(crossed.join('\n')));
        for (const DrawnItem& t : canvas.document().texts(0)) {
            // Texts above 360 and bold ones do not stand in a customer row, so the row raster does
            // not apply to them.
            if (t.at.y() < 360 || t.font.bold)
                continue;   // the title, the captions and the totals
            const double middle = printchecks::TextBox(t).center().y();
            // Finds the row a text falls in and takes that row's middle. A text centred at 429
            // gives floor(69 / 45) = 1, so the middle is 360 + 45 + 22.5 = 427.5 and the distance
            // of 1.5 passes. This tests the centring inside a row, not whether the text stands in
            // the right row.
            const double rowMiddle = 360 + 45 * std::floor((middle - 360) / 45) + 22.5;
            QVERIFY2(qAbs(middle - rowMiddle) <= 2, qPrintable(printchecks::Describe(t)));
        }
    }

    // Draws the same rows twice and compares the drawings item by item. This relies on both being
    // drawn in the same order; the offset moves 10 to the right and 20 up.
    void offsetsMoveEverything() {
        FakeResult result(3);
        RecordingCanvas plain, moved;
        DrawCustomerList(plain, CustomerListRows(3, result.text()), {});
        DrawCustomerList(moved, CustomerListRows(3, result.text()), {10, -20});
        const PrintPage& a = plain.document().pages[0];
        const PrintPage& b = moved.document().pages[0];
        // A failed comparison leaves the test here, so the loop below cannot read past the end of
        // the shorter page.
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            switch (a[i].kind) {
            case DrawnItem::Kind::Line:
                QCOMPARE(b[i].line, a[i].line.translated(10, -20));
                break;
            case DrawnItem::Kind::Text:
                QCOMPARE(b[i].at, a[i].at + QPoint(10, -20));
                break;
            // Both kinds of box, filled or not, are held by their rectangle and end up here.
            default:
                QCOMPARE(b[i].rect, a[i].rect.translated(10, -20));
            }
        }
    }

    // With no rows there is still one page, holding a single item: no frame, no captions and no
    // totals band of zeros.
    void emptyResultPrintsTheTitleOnly() {
        RecordingCanvas canvas;
        DrawCustomerList(canvas, {}, {});
        QCOMPARE(canvas.document().pages.size(), 1);
        QCOMPARE(canvas.document().pages[0].size(), 1);
    }

    void resultSheetReadsBack() {
        QTemporaryDir dir;
        FakeResult result(2);
        const QString path = dir.filePath("result.xlsx");
        QString error;
        QVERIFY2(WriteListWorkbook(path, "고객목록", ResultExportTable(2, result.text()), &error),
                 qPrintable(error));
        auto reader = workbook::openWorkbook(path, &error);
        QVERIFY2(reader, qPrintable(error));
        // The caption row counts too, so two customers make three rows. The reader counts rows and
        // columns from 0.
        QCOMPARE(reader->rowCount(), 3);
        QCOMPARE(reader->columnCount(), 22);
        QCOMPARE(reader->cellText(0, 20), QString("추가담당코드"));
        QCOMPARE(reader->cellText(0, 21), QString("추가판매자"));
        QCOMPARE(reader->cellText(2, 0), QString("2"));
        QCOMPARE(reader->cellText(2, 2), QString("101-0002"));
        QCOMPARE(reader->cellText(1, 6), QString("1,200,000"));
        // The "=" of the address comes back as "-", even though it stands in the middle of the
        // text and not at its start.
        QCOMPARE(reader->cellText(1, 15), QString("서울 a-b"));
        // The caption row is bold; amounts and the row number are numbers
        // shown with thousands, the date a date; numbers and codes stay texts.
        struct Want {
            // Cell references count rows from 1, so "A3" here is the cell that the reader calls
            // (2, 0).
            const char* ref;
            // "n" is a number cell; "inlineStr" is a text stored in the cell itself. A date is
            // also an "n" cell, and just its format tells it from an amount.
            const char* type;
            const char* format;
        };
        for (const Want& want : {Want{"A3", "n", "#,##0"}, Want{"G2", "n", "#,##0"}, Want{"J3", "n", "#,##0"},
                                 Want{"L2", "n", "#,##0"}, Want{"E2", "n", "yyyy-mm-dd"},
                                 Want{"C2", "inlineStr", "General"}, Want{"B2", "inlineStr", "General"}}) {
            const sheetcells::StoredCell cell = sheetcells::CellAt(path, want.ref);
            QVERIFY2(cell.type == want.type && cell.format == want.format,
                     qPrintable(QString("%1: %2 %3").arg(want.ref, cell.type, cell.format)));
        }
        QVERIFY(sheetcells::CellAt(path, "G1").bold);
        QCOMPARE(reader->cellText(1, 4), QString("2026-01-05"));
        // A second, shorter export holds exactly its own rows.
        QVERIFY(WriteListWorkbook(path, "고객목록", ResultExportTable(1, result.text()), &error));
        // The same path is written again with one customer. Caption and one row make 2; a row left
        // from the first export would make it 3.
        reader = workbook::openWorkbook(path, &error);
        QCOMPARE(reader->rowCount(), 2);
    }

    // The call list as exported: the number a number, the call and promise
    // dates dates, the rest texts without formulas.
    void callSheetTypes() {
        QTemporaryDir dir;
        const QString path = dir.filePath("calls.xlsx");
        const RowTable calls = CallExportTable({"No", "통화일자", "시간", "통화내용", "약속일자", "상담자"},
                                               {{"1", "2026-03-01", "10:11", "=hello", "", "갑"}});
        // The date is already typed in the table, before any workbook is written, so the writer
        // need not guess from the text.
        QCOMPARE(calls.value(0, "통화일자").toDate(), QDate(2026, 3, 1));
        QString error;
        QVERIFY2(WriteListWorkbook(path, "통화목록", calls, &error), qPrintable(error));
        for (const auto& [ref, type, format] : {std::tuple{"A2", "n", "#,##0"}, std::tuple{"B2", "n", "yyyy-mm-dd"},
                                                 std::tuple{"D2", "inlineStr", "General"}}) {
            const sheetcells::StoredCell cell = sheetcells::CellAt(path, ref);
            QVERIFY2(cell.type == type && cell.format == format,
                     qPrintable(QString("%1: %2 %3").arg(ref, cell.type, cell.format)));
        }
        auto reader = workbook::openWorkbook(path, &error);
        QVERIFY2(reader, qPrintable(error));
        // The leading "=" is replaced as well, so a spreadsheet shows the note as text and does
        // not calculate it.
        QCOMPARE(reader->cellText(1, 3), QString("-hello"));
    }

    // The folder is expected not to exist, and the export does not create it. A failure must come
    // back as false together with a message the screen can show.
    void unwritableTargetFails() {
        QString error;
        QVERIFY(!WriteListWorkbook("/nonexistent-folder/x.xlsx", "s", RowTable({{"a"}}), &error));
        QVERIFY(!error.isEmpty());
    }
};

// The printing tests work with fonts and measured texts, which need a GUI application object; the
// guiless main would not provide one.
QTEST_MAIN(TestInquiryLists)
#include "inquiry/tests/test_inquiry_lists.moc"
