/*
 * Checks how a giro notice is built in memory and how it is saved as a file. start() writes the
 * first record, each add() appends one slip, and complete() closes the notice with a trailer; a
 * new start() throws the old content away. The records have a fixed length in bytes, so the
 * results are compared byte for byte with stored golden files. The last tests cover the file name,
 * the earlier file that is kept, and the access modes.
 */
#include "documents/giro_notice.h"
#include "testing/hostile_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const GiroSettings kSettings{"1234567", "AB", "바베상사"};

// A missing golden file ends the whole run. An empty array returned instead would look like a
// wrong notice.
QByteArray Golden(const char* name) {
    QFile f(QString(GOLDEN_DIR) + "/" + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("golden file %s missing", name);
    return f.readAll();
}

// The defaults give a valid number of three and four digits, so a test spells out only the part it
// is about.
GiroNoticeSlip SlipOf(const QString& name, int instalment, QDate date, qint64 amount,
                      const QString& prefix = "123", const QString& sequence = "0456") {
    return {prefix, sequence, name, instalment, date, amount};
}

}  // namespace

class TestGiroNotice : public QObject {
    Q_OBJECT

private slots:
    void goldenNotices_data() {
        QTest::addColumn<QVector<GiroNoticeSlip>>("slips");
        QTest::addColumn<QString>("golden");
        // Without slips the notice consists of just what start() and complete() write.
        QTest::newRow("empty") << QVector<GiroNoticeSlip>{} << "empty_notice.bin";
        QTest::newRow("two slips") << QVector<GiroNoticeSlip>{SlipOf("홍길동", 1, {2024, 3, 15}, 50000),
                                                              SlipOf("홍길동", 2, {2024, 4, 15}, 35000)}
                                   << "two_slips.bin";
        // Ten syllables at two bytes each make 20 bytes, and with the blanks around them the name
        // is 23 long. The golden file fixes what becomes of the excess.
        QTest::newRow("20-byte name") << QVector<GiroNoticeSlip>{SlipOf("  가나다라마바사아자차 ", 0, {2024, 12, 29},
                                                                        120000, "987", "6543")}
                                      << "name_cut.bin";
        // One single-byte letter and eight two-byte syllables make 17 bytes. The syllables begin
        // at odd offsets, so a cut at an even one would split a character.
        QTest::newRow("odd-byte name") << QVector<GiroNoticeSlip>{SlipOf("A가나다라마바사아", 12, {2024, 2, 26}, 7000,
                                                                         "001", "0002")}
                                       << "odd_name.bin";
    }
    void goldenNotices() {
        QFETCH(QVector<GiroNoticeSlip>, slips);
        QFETCH(QString, golden);
        GiroNotice n;
        n.start({2024, 3, 15}, kSettings);
        QString error;
        for (const GiroNoticeSlip& s : slips)
            QVERIFY2(n.add(s, &error), qPrintable(error));
        n.complete();
        const QByteArray expected = Golden(qPrintable(golden));
        // The sizes are compared first, so that a record of the wrong length shows up as such and
        // not as a difference somewhere in the content.
        QCOMPARE(n.bytes().size(), expected.size());
        QCOMPARE(n.bytes(), expected);
        // Records are not separated by line ends; a reader can find them only by counting bytes.
        QVERIFY(!n.bytes().contains('\n') && !n.bytes().contains('\r'));
    }

    void datePlus5_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("plus5");
        QTest::newRow("year end") << QDate(2024, 12, 29) << "20250103";
        // February is counted with 28 days in a leap year too: 26 + 5 = 31, less 28, gives the
        // 3rd. QDate::addDays(5) gives the 2nd, so it cannot simply take the place of
        // GiroDatePlus5.
        QTest::newRow("february of a leap year") << QDate(2024, 2, 26) << "20240303";
        QTest::newRow("30-day month") << QDate(2024, 4, 26) << "20240501";
        QTest::newRow("31-day month") << QDate(2024, 1, 27) << "20240201";
        QTest::newRow("inside the month") << QDate(2024, 3, 10) << "20240315";
        QTest::newRow("february 24") << QDate(2023, 2, 24) << "20230301";
    }
    void datePlus5() {
        QFETCH(QDate, date);
        QFETCH(QString, plus5);
        QCOMPARE(GiroDatePlus5(date), plus5);
    }

    // One trailer, at the end, whatever the names hold; nothing behind it.
    void oneTrailerAtTheEnd() {
        GiroNotice n;
        QString error;
        // Before start() there is no notice to add to, so the slip is refused.
        QVERIFY(!n.add(SlipOf("홍길동", 1, {2024, 3, 15}, 100), &error));
        n.start({2024, 3, 15}, kSettings);
        // The customer's name is the very text that marks the trailer. Code that searched the
        // bytes for that mark would take this slip for the end.
        QVERIFY(n.add(SlipOf("GR653333", 1, {2024, 3, 15}, 100), &error));
        n.complete();
        // A second complete() must add nothing: the size stays at three records, which are the
        // first one, the slip and the trailer.
        n.complete();
        QCOMPARE(n.bytes().size(), 3 * kGiroRecordBytes);
        QCOMPARE(n.bytes().mid(2 * kGiroRecordBytes, 8), QByteArray("GR653333"));
        // A completed notice takes no more slips, as they would end up behind the trailer. The
        // message points the user to 새로하기.
        QVERIFY(!n.add(SlipOf("홍길동", 2, {2024, 4, 15}, 100), &error));
        QVERIFY(error.contains("새로하기"));
        QCOMPARE(n.bytes().size(), 3 * kGiroRecordBytes);
        n.start({2024, 3, 16}, kSettings);
        QCOMPARE(n.bytes().size(), kGiroRecordBytes);
        // The count covers slips only; the record written by start() is not included.
        QCOMPARE(n.recordCount(), 0);
    }

    void slipsThatCannotBeWrittenAreRefused_data() {
        QTest::addColumn<GiroNoticeSlip>("slip");
        // The code for the instalment has two digits, so 99 is the highest that can be written.
        QTest::newRow("instalment 100") << SlipOf("홍길동", 100, {2024, 3, 15}, 100);
        QTest::newRow("no due date") << SlipOf("홍길동", 3, QDate(), 100);
        QTest::newRow("negative amount") << SlipOf("홍길동", 3, {2024, 3, 15}, -1);
        // 1,000,000,000,000 is the smallest amount with 13 digits.
        QTest::newRow("13-digit amount") << SlipOf("홍길동", 3, {2024, 3, 15}, 1000000000000LL);
        QTest::newRow("short number") << SlipOf("홍길동", 3, {2024, 3, 15}, 100, "12", "0456");
    }
    void slipsThatCannotBeWrittenAreRefused() {
        QFETCH(GiroNoticeSlip, slip);
        GiroNotice n;
        n.start({2024, 3, 15}, kSettings);
        QString error;
        QVERIFY(!n.add(slip, &error));
        QVERIFY(error.contains("홍길동"));
        // A refused slip leaves no partial record behind: the buffer still holds the first record
        // alone. The message names the customer, so that the slip can be found in a long run.
        QCOMPARE(n.bytes().size(), kGiroRecordBytes);
        QCOMPARE(n.recordCount(), 0);
    }

    void savingKeepsAnEarlierNotice() {
        QTemporaryDir dir;
        const QString folder = dir.filePath("temp");
        const QString name = GiroNoticeFileName({2024, 3, 15}, "0001/..");
        // The slash and dots of the office code are dropped, so the file name contains no path.
        QCOMPARE(name, QString("GR6503150001.txt"));
        QString kept, error;
        QVERIFY(SaveGiroNoticeFile(folder, name, "first", false, &kept, &error));   // folder made
        QVERIFY(kept.isEmpty());
        QVERIFY(SaveGiroNoticeFile(folder, name, "first", false, &kept, &error));   // same text again
        QVERIFY(kept.isEmpty());
        // A different text under the same name moves the earlier file to the name with (1) and
        // reports it in kept. Saving an identical text, as above, leaves no copy.
        QVERIFY(SaveGiroNoticeFile(folder, name, "second", false, &kept, &error));
        QCOMPARE(QFileInfo(kept).fileName(), QString("GR6503150001(1).txt"));
        QFile old(kept);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("first"));
        QVERIFY(SaveGiroNoticeFile(folder, name, "third", true, &kept, &error));    // confirmed
        // With the confirmed flag the file is overwritten and nothing is set aside. The variable
        // still held a path from the call before, so the save must clear it.
        QVERIFY(kept.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 2);
        QFile now(QDir(folder).filePath(name));
        QVERIFY(now.open(QIODevice::ReadOnly));
        QCOMPARE(now.readAll(), QByteArray("third"));
    }

    // A notice holds names and amounts: the file and the folder made for it
    // are their owner's only, whatever the umask.
    void noticeFilesArePrivate() {
        hostile::OpenUmask open;
        QTemporaryDir dir;
        // Not created here, so its mode is the one the save itself gives it.
        const QString folder = dir.filePath("made");
        QString kept, error;
        QVERIFY(SaveGiroNoticeFile(folder, "GR.txt", "first", false, &kept, &error));
        QVERIFY(SaveGiroNoticeFile(folder, "GR.txt", "second", false, &kept, &error));
        QCOMPARE(hostile::ModeOf(folder), 0700);
        QCOMPARE(hostile::ModeOf(folder + "/GR.txt"), 0600);
        // The earlier file that was set aside must stay as closed as the new one.
        QCOMPARE(hostile::ModeOf(kept), 0600);
    }
};

QTEST_GUILESS_MAIN(TestGiroNotice)
#include "documents/tests/test_giro_notice.moc"
