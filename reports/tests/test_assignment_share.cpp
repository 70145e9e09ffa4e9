// Consultants' pending and finished assignment files in a share folder.
#include "inquiry/assignment_file.h"
#include "inquiry/work_list.h"
#include "reports/arrears_report.h"
#include "reports/assignment_share.h"
#include "testing/hostile_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds n rows as the report's cells, numbered from 1 in the No column: row 1 is customer
// 1010001, row 10 is 1010010. The tests recognise rows by that running number after they have been
// through a file.
QVector<QStringList> listRows(int n) {
    QVector<QStringList> rows;
    for (int i = 1; i <= n; ++i) {
        ArrearsRow r;
        r.customerNo = QString("101%1").arg(i, 4, 10, QChar('0'));
        r.name = "고객" + QString::number(i);
        r.address = "서울 중구 1번지";
        r.balance = 123456;
        r.collected = 1000;
        rows << r.cells(i);
    }
    return rows;
}

// Gives the running number of each non-blank line in file order. A file that can't be read gives
// the single entry "unreadable", so a comparison fails with that word instead of looking like an
// empty file.
QStringList numbersIn(const QString& path) {
    QString text, error;
    if (!assignment::ReadFile(path, &text, &error))
        return {"unreadable"};
    QStringList out;
    for (const QString& l : assignment::NonBlankLines(text))
        out << assignment::DecodeLine(l).value(assignment::No);
    return out;
}

}  // namespace

// Each test that touches files works in its own temporary folder, passed with a trailing slash
// because names are appended directly: "ShrA" is the pending file of consultant A. Completing
// moves pending files to the finished name for the given day, which the work list then reads.
class TestAssignmentShare : public QObject {
    Q_OBJECT

private slots:
    void dealInBlocks() {
        // Blocks of three alternate: rows 0 to 2 go to the first, 3 to 5 to the second, 6 to 8 to
        // the first again, and the second gets the short last block with row 9. A block size of 0
        // deals nothing.
        const auto d = DealInBlocks(10, 2, 3);
        QCOMPARE(d[0], (QVector<int>{0, 1, 2, 6, 7, 8}));
        QCOMPARE(d[1], (QVector<int>{3, 4, 5, 9}));
        QVERIFY(DealInBlocks(10, 2, 0).isEmpty());
    }

    void inTurn() {
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        AssignOutcome o = AssignInTurn(s, {"A", "B"}, listRows(10), 3);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(numbersIn(s + "ShrA"), (QStringList{"1", "2", "3", "7", "8", "9"}));
        QCOMPARE(numbersIn(s + "ShrB"), (QStringList{"4", "5", "6", "10"}));
        // two rows, blocks of 5: the second consultant gets an empty file
        o = AssignInTurn(s, {"A", "B"}, listRows(2), 5);
        QVERIFY(o.ok);
        // A new deal replaces the pending files: A held six lines and now has 2, not 8. B's empty
        // file and C's missing one both count as 0, so the file itself is looked for next.
        QCOMPARE(PendingCounts(s, {"A", "B", "C"}), (QMap<QString, int>{{"A", 2}, {"B", 0}, {"C", 0}}));
        QVERIFY(QFileInfo::exists(s + "ShrB"));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<int>("block");
        QTest::newRow("block of 0") << QStringList{"A"} << 0;
        QTest::newRow("no consultant") << QStringList{} << 3;
        // The first code is valid and the second is not. The folder must still stay empty, so all
        // codes have to be checked before the first file is written.
        QTest::newRow("path in code") << QStringList{"A", "../x"} << 3;
    }
    void refusals() {
        QFETCH(QStringList, codes);
        QFETCH(int, block);
        QTemporaryDir dir;
        const AssignOutcome o = AssignInTurn(dir.path() + "/", codes, listRows(4), block);
        QVERIFY(!o.ok);
        QVERIFY(!o.message.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
        QVERIFY(!AssignToOne(dir.path() + "/", "a/b", listRows(1)).ok);
    }

    void randomAppends() {
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        QVERIFY(AssignToOne(s, "C", {}).ok);   // no row, no file: an empty file
        QVERIFY(QFileInfo::exists(s + "ShrC"));
        QCOMPARE(PendingCounts(s, {"C"})["C"], 0);
        const auto rows = listRows(5);
        QVERIFY(AssignToOne(s, "C", rows.mid(0, 2)).ok);
        QVERIFY(AssignToOne(s, "C", rows.mid(2, 3)).ok);
        // The count takes in blank lines, 2 + 1 + 3 = 6, while numbersIn skips them and finds five
        // rows. The separating line comes only between two batches: appending to the empty file
        // adds none, hence the single double line break checked below.
        QCOMPARE(PendingCounts(s, {"C"})["C"], 6);   // 2, an empty line, 3
        QCOMPARE(numbersIn(s + "ShrC"), (QStringList{"1", "2", "3", "4", "5"}));
        QFile f(s + "ShrC");
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n\r\n"), 1);
    }

    void completionTwiceOneDay() {
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        const QDate day(2025, 6, 15);
        QVERIFY(AssignInTurn(s, {"A"}, listRows(3), 1).ok);
        QFile::rename(s + "ShrA", s + "shrA");   // lower case is found too
        AssignOutcome o = CompleteAssignments(s, day);
        QVERIFY2(o.ok, qPrintable(o.message));
        QCOMPARE(o.filesMoved, 1);
        const QString done = assignment::FinishedFileName(s, "A", day);
        QCOMPARE(numbersIn(done), (QStringList{"1", "2", "3"}));
        QVERIFY(AssignInTurn(s, {"A"}, listRows(1), 1).ok);
        // The finished file for this day already exists, so the new pending file is left in place
        // and counted in filesLeft, neither overwriting nor extending the earlier one.
        o = CompleteAssignments(s, day);
        QCOMPARE(o.filesMoved, 0);
        QCOMPARE(o.filesLeft, 1);
        QVERIFY(QFileInfo::exists(s + "ShrA"));
        QCOMPARE(numbersIn(done), (QStringList{"1", "2", "3"}));   // today's file untouched
        // Deleting covers pending files only; the finished file must survive it.
        QVERIFY(DeletePendingAssignments(s).ok);
        QVERIFY(PendingFiles(s).isEmpty());
        QVERIFY(QFileInfo::exists(done));
    }

    // Assignment files and their folders are their owner's only, whatever
    // the umask.
    void writtenFilesArePrivate() {
        // Declared first so that it covers both assigning and completing; the modes checked below
        // must then come from the writing code and not from the umask.
        hostile::OpenUmask open;
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        QVERIFY(AssignInTurn(s, {"A"}, listRows(3), 1).ok);
        QCOMPARE(hostile::ModeOf(s + "ShrA"), 0600);
        QVERIFY(CompleteAssignments(s, QDate(2025, 6, 15)).ok);
        QCOMPARE(hostile::ModeOf(s + "Share"), 0700);
        QCOMPARE(hostile::ModeOf(s + "Share/A"), 0700);
        QCOMPARE(hostile::ModeOf(assignment::FinishedFileName(s, "A", QDate(2025, 6, 15))), 0600);
    }

    // A pending file that is a pipe, a device or 2 GiB is refused by name.
    void hostilePendingFileIsRefused_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& k : hostile::Kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void hostilePendingFileIsRefused() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        QVERIFY(hostile::Make(kind, s + "ShrC"));
        const AssignOutcome o = AssignToOne(s, "C", listRows(1));
        QVERIFY(!o.ok);
        // The message must hold the full path, so that the user can tell which file is in the way.
        QVERIFY2(o.message.contains(s + "ShrC"), qPrintable(o.message));
    }

    void workListsReadTheLines() {
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        QVERIFY(AssignInTurn(s, {"A"}, listRows(1), 1).ok);
        QString text, error;
        QVERIFY(assignment::ReadFile(s + "ShrA", &text, &error));
        const QStringList lines = assignment::NonBlankLines(text);
        QCOMPARE(lines.size(), 1);
        bool noDone = false;
        // Reports through noDone whether the line lacks a done mark, and IsDone needs that answer
        // to read the line rightly. Once SetDoneMark has written a mark, the last check passes
        // false instead.
        const QString work = assignment::NormaliseWorkLine(lines[0], &noDone);
        QVERIFY(!assignment::IsDone(work, noDone));
        const QStringList f = assignment::DecodeLine(work);
        QCOMPARE(f.size(), int(assignment::FieldCount));
        QCOMPARE(f[assignment::CustomerNo], QString("101-0001"));
        QCOMPARE(f[assignment::Address], QString("서울 중구 1번지"));
        QCOMPARE(f[assignment::Balance], QString("123,456"));
        // The balance contains a comma, so it is quoted in the raw line; otherwise it would split
        // into two fields and shift those after it.
        QVERIFY(lines[0].contains("\"123,456\""));
        QVERIFY(assignment::IsDone(assignment::SetDoneMark(work, true), false));
    }

    // A completed assignment is the day the consultant's work list offers
    // and loads, with the customers in their order.
    void completedDayIsTheWorkList() {
        QTemporaryDir dir;
        const QString s = dir.path() + "/";
        const QDate day(2026, 12, 17);
        // With one consultant both blocks of two go to A, so the file holds all four rows in their
        // original order and row 3 is 101-0004.
        QVERIFY(AssignInTurn(s, {"A"}, listRows(4), 2).ok);
        QVERIFY(CompleteAssignments(s, day).ok);
        const QString folder = assignment::ConsultantFolder(s, "A");
        // ListDates gives the day as ISO text, the same form load takes to find the file.
        QCOMPARE(worklist::ListDates(folder), QStringList{"2026-12-17"});
        worklist::WorkList list;
        QString error;
        QVERIFY2(list.load(folder, "2026-12-17", &error), qPrintable(error));
        QCOMPARE(list.rowCount(), 4);
        QCOMPARE(list.row(3).cells[assignment::CustomerNo], QString("101-0004"));
        QCOMPARE(list.doneCount(), 0);
    }
};

QTEST_MAIN(TestAssignmentShare)
#include "reports/tests/test_assignment_share.moc"
