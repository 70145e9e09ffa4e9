#include "workbook/workbook.h"
#include "workbook/xlsx_writer.h"
#include "workbook/xlsx_zip.h"
#include "testing/hostile_files.h"
#include "testing/sheet_cells.h"
#include "core/won.h"

#include <QDate>

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The text of one part of a written package.
QString partText(const QString& file, const char* part) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    workbook::ZipArchive zip;
    if (!zip.open(data.constData(), size_t(data.size())))
        return {};
    const workbook::ZipArchive::Entry* e = zip.find(part);
    std::string out;
    QString error;
    if (!e || !zip.readEntry(*e, &out, &error))
        return {};
    return QString::fromStdString(out);
}

}  // namespace

class TestXlsxWriter : public QObject {
    Q_OBJECT

private slots:
    // What the exports write comes back through the workbook reader as it
    // was written: Korean captions, texts that look like formulas, amounts
    // as numbers with their thousands format, empty cells left empty.
    void roundTrip() {
        QTemporaryDir dir;
        const QString file = dir.filePath("고객목록.xlsx");
        XlsxWriter w(file);
        QVERIFY(w.addSheet("조회 결과"));
        w.appendRow({"No", "고객성명", "주소", "총금액"}, true);
        w.appendRow({"1", "홍길동", "=A1+1 서울", "1,234,567"}, {false, false, false, true});
        w.appendRow({"2", "", "부산", "-50,000"}, {false, false, false, true});
        QCOMPARE(w.rowCount(), 3);
        QVERIFY2(w.close(), qPrintable(w.error()));

        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->rowCount(), 3);
        QCOMPARE(book->cellText(0, 1), QString("고객성명"));
        QCOMPARE(book->cellText(1, 2), QString("=A1+1 서울"));   // a text, not a formula
        QCOMPARE(book->cellText(1, 3), QString("1,234,567"));
        QCOMPARE(book->cellText(2, 3), QString("-50,000"));
        QCOMPARE(book->cellText(2, 1), QString());
        const QString sheet = partText(file, "xl/worksheets/sheet1.xml");
        QVERIFY(!sheet.contains("<f>"));
        QVERIFY(sheet.contains("<col "));   // the columns were fitted
        QVERIFY(partText(file, "xl/workbook.xml").contains("name=\"조회 결과\""));
    }

    // Typed values go in as they are: amounts and whole numbers as numbers
    // with the thousands format, dates as dates, anything else as text; an
    // empty value leaves its cell empty.
    void typedValues() {
        QTemporaryDir dir;
        const QString file = dir.filePath("values.xlsx");
        XlsxWriter w(file);
        QVERIFY(w.addSheet("값"));
        w.appendValues({QVariant::fromValue(Won(-1234567)), qint64(12), QDate(2026, 1, 5), QString("101-0001"),
                        QVariant(), QString("1,000")});
        QVERIFY2(w.close(), qPrintable(w.error()));
        struct Want {
            const char* ref;
            const char* type;
            const char* format;
        };
        for (const Want& want : {Want{"A1", "n", "#,##0"}, Want{"B1", "n", "#,##0"}, Want{"C1", "n", "yyyy-mm-dd"},
                                 Want{"D1", "inlineStr", "General"}, Want{"F1", "inlineStr", "General"}}) {
            const sheetcells::StoredCell cell = sheetcells::CellAt(file, want.ref);
            QVERIFY2(cell.type == want.type && cell.format == want.format,
                     qPrintable(QString("%1: %2 %3").arg(want.ref, cell.type, cell.format)));
        }
        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY2(book, qPrintable(error));
        QCOMPARE(book->cellText(0, 0), QString("-1,234,567"));
        QCOMPARE(book->cellText(0, 2), QString("2026-01-05"));
        QCOMPARE(book->cellText(0, 4), QString());
        QCOMPARE(book->cellText(0, 5), QString("1,000"));
    }

    // A row written as typed values and the same row written as texts with
    // their kinds give the same cells and the same fitted columns (amounts
    // of every length and sign, Hangul, a character beyond the BMP).
    void typedAndTextRowsAgree() {
        QTemporaryDir dir;
        const QList<QVariant> values{QVariant::fromValue(Won(-1234567)), qint64(999), qint64(1000),
                                     QVariant::fromValue(Won(-100)), QDate(2026, 1, 5),
                                     QString("홍길동 \U0001F600 x"), QString("plain")};
        const QStringList texts{"-1,234,567", "999", "1,000", "-100", "2026-01-05", "홍길동 \U0001F600 x", "plain"};
        using K = XlsxWriter::Cell;
        const QVector<K> kinds{K::Number, K::Number, K::Number, K::Number, K::Date, K::Text, K::Text};
        const QString typed = dir.filePath("typed.xlsx"), text = dir.filePath("text.xlsx");
        XlsxWriter a(typed), b(text);
        a.appendValues(values);
        b.appendRow(texts, kinds);
        QVERIFY(a.close());
        QVERIFY(b.close());
        QCOMPARE(partText(typed, "xl/worksheets/sheet1.xml"), partText(text, "xl/worksheets/sheet1.xml"));
        QVERIFY(partText(typed, "xl/worksheets/sheet1.xml").contains("\U0001F600"));
    }

    // The workbook is made readable by its owner only, also when it
    // replaces a file others could read.
    void writtenFileIsPrivate() {
        hostile::OpenUmask open;
        QTemporaryDir dir;
        for (const QString& name : {"new.xlsx", "old.xlsx"}) {
            const QString file = dir.filePath(name);
            if (name == "old.xlsx") {
                QFile old(file);
                QVERIFY(old.open(QIODevice::WriteOnly));
            }
            XlsxWriter w(file);
            w.appendRow({"800101-1234567"});
            QVERIFY2(w.close(), qPrintable(w.error()));
            QCOMPARE(hostile::ModeOf(file), 0600);
        }
    }

    // A band row merges each band over the columns it heads.
    void bandRow() {
        QTemporaryDir dir;
        const QString file = dir.filePath("fees.xlsx");
        XlsxWriter w(file);
        QVERIFY(w.addSheet("수수료"));
        w.appendBandRow({{"고객", 2}, {"수수료", 3}, {"비고", 1}});
        w.appendRow({"고객번호", "고객명", "1월", "2월", "3월", ""}, true);
        w.freezeRows(2);
        QVERIFY(w.close());
        const QString sheet = partText(file, "xl/worksheets/sheet1.xml");
        QVERIFY(sheet.contains("<mergeCell ref=\"A1:B1\"/>"));
        QVERIFY(sheet.contains("<mergeCell ref=\"C1:E1\"/>"));
        QVERIFY(!sheet.contains("F1:"));
        QString error;
        auto book = workbook::openWorkbook(file, &error);
        QVERIFY(book);
        QCOMPARE(book->cellText(0, 2), QString("수수료"));
        QCOMPARE(book->cellText(1, 4), QString("3월"));
    }

    // A failed or abandoned export leaves the file that was there alone and
    // no temporary behind.
    void failureKeepsTarget() {
        QTemporaryDir dir;
        const QString file = dir.filePath("keep.xlsx");
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier export");
        old.close();
        {
            XlsxWriter abandoned(file);
            QVERIFY(abandoned.addSheet("a"));
            abandoned.appendRow({"x"});
        }
        QFile check(file);
        QVERIFY(check.open(QIODevice::ReadOnly));
        QCOMPARE(check.readAll(), QByteArray("earlier export"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        XlsxWriter nowhere(dir.filePath("missing/folder/x.xlsx"));
        nowhere.addSheet("a");
        nowhere.appendRow({"x"});
        QVERIFY(!nowhere.close());
        QVERIFY(nowhere.error().contains("x.xlsx"));
    }

    void sheetNamesAndWidths() {
        QCOMPARE(XlsxWriter::textWidth("AB홍길"), 6.0);
        QTemporaryDir dir;
        const QString file = dir.filePath("n.xlsx");
        XlsxWriter w(file);
        QVERIFY(w.addSheet("a/b:c*d?e[f]g\\h and a name longer than thirty-one"));
        QVERIFY(w.close());
        QVERIFY(partText(file, "xl/workbook.xml").contains("name=\"a_b_c_d_e_f_g_h and a name long\""));
    }
};

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "workbook/tests/test_xlsx_writer.moc"
