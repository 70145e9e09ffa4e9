/*
 * Tests the assignment file functions from single lines up to whole files: the line codec, the
 * text encoding, line counting, the done field, file names, and writing and reading. The tests
 * with a _data slot run once for each row of it. arrearsRow supplies the line for both the codec
 * test and the file round trip.
 */
#include "inquiry/assignment_file.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace assignment;

namespace {
// One row with a value for every field, some empty, some holding blanks or commas, so that quoted,
// bare and empty fields all occur.
QStringList arrearsRow() {
    return {"7", "", "101-0012", "홍길동", "", "서울 강남구 역삼동 12", "1,200,000", "800,000", "100,000",
            "2025-03-10", "2026-11-10", "", "12", "37", "김판매", "0003", "0001", "", "이섭외", "New",
            "010-1234-5678"};
}
}  // namespace

class TestAssignmentFile : public QObject {
    Q_OBJECT

private slots:
    // The line of an arrears row: blanks, commas and quotes quoted, empty
    // fields as nothing, everything else bare; and read back the same.
    void lineCodec() {
        const QString line = EncodeLine(arrearsRow());
        QCOMPARE(line, QString("7,,101-0012,홍길동,,\"서울 강남구 역삼동 12\",\"1,200,000\",\"800,000\",\"100,000\","
                               "2025-03-10,2026-11-10,,12,37,김판매,0003,0001,,이섭외,New,010-1234-5678"));
        QCOMPARE(DecodeLine(line), arrearsRow());
        // Ties the sample to FieldCount: a new field needs a value in arrearsRow and in the
        // expected line.
        QCOMPARE(DecodeLine(line).size(), int(FieldCount));

        // A quote inside a field is doubled. A lone blank or tab is quoted, which keeps it apart
        // from the empty field, written as nothing.
        const QStringList odd = {"a\"b", "x,y", " ", "\t", "", "끝"};
        QCOMPARE(EncodeLine(odd), QString("\"a\"\"b\",\"x,y\",\" \",\"\t\",,끝"));
        QCOMPARE(DecodeLine(EncodeLine(odd)), odd);
        // An empty line still has one field, and a trailing comma opens one more.
        QCOMPARE(DecodeLine(""), QStringList{""});
        QCOMPARE(DecodeLine("a,"), (QStringList{"a", ""}));
    }

    // CP949 with CR LF after every line, a syllable only UHC has included.
    void textCodec() {
        const QByteArray bytes = EncodeText({"똠,1", "가"});
        // The second byte of 똠 is 0x63, the ASCII letter "c", so encoded text cannot be searched
        // byte by byte for letters.
        QCOMPARE(bytes, QByteArray("\x8C\x63,1\r\n\xB0\xA1\r\n"));
        QCOMPARE(DecodeText(bytes), QString("똠,1\r\n가\r\n"));
        QCOMPARE(NonBlankLines("a\r\n\r\n  \r\nb\r\n"), (QStringList{"a", "b"}));
    }

    void countLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("one, ended") << "a\r\n" << 1;
        QTest::newRow("one, open") << "a" << 1;
        // A break ends a line and does not start another: a, b, the empty line, c, d and e make 6.
        QTest::newRow("empty line between") << "a\r\nb\r\n\r\nc\r\nd\r\ne\r\n" << 6;
        QTest::newRow("just a break") << "\r\n" << 1;
    }
    void countLines() {
        QFETCH(QString, text);
        QFETCH(int, lines);
        QCOMPARE(CountLines(text), lines);
    }

    // The work lists' normalisation of the done field and its marks.
    void normalise_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<bool>("noDoneField");
        QTest::addColumn<bool>("done");
        // In the first rows the second field is the done field. A quoted blank there is emptied,
        // and one standing after it is taken out, so that the customer number ends up third.
        QTest::newRow("empty done") << "1,,101-0001,A" << "1,,101-0001,A" << false << false;
        QTest::newRow("done") << "1,1,101-0001,A" << "1,1,101-0001,A" << false << true;
        QTest::newRow("quoted blank") << "1,\" \",101-0001,A" << "1,,101-0001,A" << false << false;
        QTest::newRow("empty then quoted blank") << "1,,\" \",101-0001,A" << "1,,101-0001,A" << false << false;
        QTest::newRow("done then quoted blank") << "1,1,\" \",101-0001,A" << "1,1,101-0001,A" << false << true;
        // Here the customer number stands second, so an empty done field is put in before it. Such
        // a line counts as done with "0000" in its last field, but not with "0003".
        QTest::newRow("no done field") << "1,101-0001,A,,,,,,,,,,,,0000" << "1,,101-0001,A,,,,,,,,,,,,0000" << true
                                       << true;
        QTest::newRow("no done field, other seller") << "1,101-0001,A,,,,,,,,,,,,0003"
                                                     << "1,,101-0001,A,,,,,,,,,,,,0003" << true << false;
    }
    void normalise() {
        QFETCH(QString, line);
        QFETCH(QString, normalised);
        QFETCH(bool, noDoneField);
        QFETCH(bool, done);
        bool had = false;
        QCOMPARE(NormaliseWorkLine(line, &had), normalised);
        QCOMPARE(had, noDoneField);
        // The flag is passed on because a normalised line no longer shows whether its done field
        // was missing or empty.
        QCOMPARE(IsDone(normalised, had), done);
    }

    void doneMarks() {
        // Setting replaces whatever mark is there, and clearing empties the field but keeps its
        // commas, so the other fields do not move.
        QCOMPARE(SetDoneMark("3,,101-0001", true), QString("3,1,101-0001"));
        QCOMPARE(SetDoneMark("3,1,101-0001", true), QString("3,1,101-0001"));
        QCOMPARE(SetDoneMark("3,x,101-0001", true), QString("3,1,101-0001"));
        QCOMPARE(SetDoneMark("3,1,101-0001", false), QString("3,,101-0001"));
        QCOMPARE(SetDoneMark("3,,101-0001", false), QString("3,,101-0001"));
    }

    void namesAndFiles() {
        QCOMPARE(PendingFileName("/s/", "0003"), QString("/s/Shr0003"));
        // The finished file is named by the date in ISO form inside a folder named by the code;
        // the backup differs only in its extension.
        const QString finished = FinishedFileName("/s/", "0003", QDate(2026, 12, 1));
        QCOMPARE(finished, QString("/s/Share/0003/2026-12-01.dat"));
        QCOMPARE(BackupFileName(finished), QString("/s/Share/0003/2026-12-01.~dat"));

        // The folder and its files are removed when `dir` goes out of scope.
        QTemporaryDir dir;
        const QString path = dir.filePath("2026-12-01.dat");
        QString error;
        QVERIFY(WriteFileAtomically(path, EncodeText({EncodeLine(arrearsRow())}), &error));
        QString text;
        QVERIFY(ReadFile(path, &text, &error));
        QCOMPARE(DecodeLine(NonBlankLines(text).value(0)), arrearsRow());
        // A file that cannot be read must give false and an error that names it.
        QVERIFY(!ReadFile(dir.filePath("missing.dat"), &text, &error));
        QVERIFY(error.contains("missing.dat"));
        // The parent folder does not exist, and the write must fail instead of creating it.
        QVERIFY(!WriteFileAtomically(dir.filePath("no/such/folder.dat"), "x", &error));
    }
};

QTEST_GUILESS_MAIN(TestAssignmentFile)
#include "inquiry/tests/test_assignment_file.moc"
