#include "inquiry/work_list.h"
#include "testing/hostile_files.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace worklist;
using assignment::EncodeLine;
using assignment::EncodeText;

namespace {

QStringList line(const QString& no, const QString& done, const QString& number, const QString& balance,
                 const QString& sellerCode = "0003") {
    return {no, done, number, "홍길동", "", "서울 강남구", "1,000", balance, "50,000", "2025-03-10", "2026-11-10",
            "", "3", "12", "김판매", sellerCode, "0001", "", "", "New", "010-1111-2222"};
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class TestWorkList : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/"; }

    // Three customers: a quoted-blank done mark, a plain one, a done one;
    // a blank line between them.
    QByteArray dayFile() const {
        QString a = EncodeLine(line("1", "", "101-0001", "1,200"));
        a.replace("1,,101-0001", "1,\" \",101-0001");
        return EncodeText({a, EncodeLine(line("2", "", "101-0002", "10,000")), "",
                           EncodeLine(line("3", "1", "101-0003", "-5,000"))});
    }

private slots:
    void init() {
        QDir d(dir.path());
        for (const QString& f : d.entryList(QDir::Files))
            d.remove(f);
    }

    void consultantCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("digits") << "0003" << true;
        QTest::newRow("letters") << "AB1" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("five") << "00031" << false;
        QTest::newRow("parent folder") << ".." << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("Korean") << "김" << false;
    }
    void consultantCodes() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(ValidConsultantCode(code), valid);
    }

    // The 11 newest dates, newest first; backups are not dates.
    void dates() {
        for (int day = 1; day <= 15; ++day) {
            const QString name = QString("2026-12-%1").arg(day, 2, 10, QChar('0'));
            writeBytes(folder() + name + ".dat", "x");
            writeBytes(folder() + name + ".~dat", "x");
        }
        const QStringList dates = ListDates(folder());
        QCOMPARE(dates.size(), 11);
        QCOMPARE(dates.first(), QString("2026-12-15"));
        QCOMPARE(dates.last(), QString("2026-12-05"));
        QVERIFY(ListDates(folder() + "none/").isEmpty());
    }

    // Loaded, ticked and saved, the day's file changes only in the ticks;
    // the backup holds the file as loaded, byte for byte.
    void roundTrip() {
        const QByteArray original = dayFile();
        writeBytes(folder() + "2026-12-17.dat", original);
        WorkList list;
        QString error;
        QVERIFY(list.load(folder(), "2026-12-17", &error));
        QCOMPARE(list.rowCount(), 3);
        QCOMPARE(list.doneCount(), 1);
        QVERIFY(!list.row(0).done);   // a quoted blank is not done
        QCOMPARE(list.row(0).cells[0], QString("1"));
        QCOMPARE(list.row(2).cells[2], QString("101-0003"));

        list.toggle(1);
        QVERIFY(list.row(1).done);
        QVERIFY(list.hasUnsavedChanges());
        QCOMPARE(list.save("2026-12-17").status, Result::Status::Ok);
        QVERIFY(!list.hasUnsavedChanges());
        QCOMPARE(readBytes(folder() + "2026-12-17.~dat"), original);
        QByteArray expected = EncodeText({EncodeLine(line("1", "", "101-0001", "1,200")),
                                          EncodeLine(line("2", "1", "101-0002", "10,000")),
                                          EncodeLine(line("3", "1", "101-0003", "-5,000"))});
        QCOMPARE(readBytes(folder() + "2026-12-17.dat"), expected);

        // Ticked again: the mark goes; a second save writes the same backup.
        list.toggle(1);
        QCOMPARE(list.save("2026-12-17").status, Result::Status::Ok);
        QCOMPARE(readBytes(folder() + "2026-12-17.~dat"), original);
        QVERIFY(!readBytes(folder() + "2026-12-17.dat").contains(",1,101-0002"));
    }

    // A work list or assignment file that is a pipe, a device or 2 GiB is
    // refused with one message naming it; the screen neither hangs nor dies.
    void hostileFilesAreRefused_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& k : hostile::Kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void hostileFilesAreRefused() {
        QFETCH(QString, kind);
        const QString path = folder() + "2026-12-18.dat";
        QVERIFY(hostile::Make(kind, path));
        WorkList list;
        QString error;
        QVERIFY(!list.load(folder(), "2026-12-18", &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QString text;
        error.clear();
        QVERIFY(!assignment::ReadFile(path, &text, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
        QFile::remove(path);
    }

    // What the desk writes of a work list is its owner's only.
    void savedFilesArePrivate() {
        hostile::OpenUmask open;
        writeBytes(folder() + "2026-12-19.dat", dayFile());
        WorkList list;
        QString error;
        QVERIFY(list.load(folder(), "2026-12-19", &error));
        list.toggle(1);
        QCOMPARE(list.save("2026-12-19").status, Result::Status::Ok);
        QCOMPARE(hostile::ModeOf(folder() + "2026-12-19.dat"), 0600);
        QCOMPARE(hostile::ModeOf(folder() + "2026-12-19.~dat"), 0600);
    }

    // A line without a done field is done when its seller code is "0000";
    // after a sort the flag follows its (empty) done field.
    void lineWithoutDoneField() {
        QStringList old = line("1", "", "101-0009", "100", "0000");
        old.removeAt(1);
        writeBytes(folder() + "2026-12-01.dat", EncodeText({EncodeLine(old), EncodeLine(line("2", "", "101-0010", "7"))}));
        WorkList list;
        QString error;
        QVERIFY(list.load(folder(), "2026-12-01", &error));
        QVERIFY(list.row(0).done);
        QCOMPARE(list.row(0).cells[2], QString("101-0009"));
        list.sortByColumn(assignment::CustomerNo);
        QVERIFY(!list.row(0).done && !list.row(1).done);
    }

    // Amounts sort as numbers (negatives, nine digits), a second click
    // turns the order round.
    void sortingAmounts() {
        writeBytes(folder() + "2026-12-02.dat",
                   EncodeText({EncodeLine(line("1", "", "101-0001", "10,000")),
                               EncodeLine(line("2", "", "101-0002", "123,456,789")),
                               EncodeLine(line("3", "", "101-0003", "1,200")),
                               EncodeLine(line("4", "", "101-0004", "-50"))}));
        WorkList list;
        QString error;
        QVERIFY(list.load(folder(), "2026-12-02", &error));
        list.sortByColumn(assignment::Balance);
        QStringList order;
        for (int i = 0; i < list.rowCount(); ++i)
            order << list.row(i).cells[assignment::Balance];
        QCOMPARE(order, (QStringList{"-50", "1,200", "10,000", "123,456,789"}));
        QCOMPARE(list.row(0).cells[0], QString("1"));   // renumbered
        list.sortByColumn(assignment::Balance);
        QCOMPARE(list.row(0).cells[assignment::Balance], QString("123,456,789"));
        list.toggle(0);
        list.sortByColumn(assignment::Done);
        QVERIFY(list.row(3).done);
    }

    void refusals() {
        WorkList list;
        QString error;
        QVERIFY(!list.load(folder(), "2026-01-01", &error));
        QCOMPARE(error, QString("배당파일을 찾을 수 없습니다"));
        QCOMPARE(list.save("2026-01-01").message.text, QString("저장할 내용이 없습니다. 파일을 다시 불러오십시오."));

        writeBytes(folder() + "2026-12-03.dat", dayFile());
        QVERIFY(list.load(folder(), "2026-12-03", &error));
        const SaveResult wrongDay = list.save("2026-12-04");
        QCOMPARE(wrongDay.status, Result::Status::Refused);
        QVERIFY(!wrongDay.value.emptyList);
        QCOMPARE(wrongDay.message.text, QString("관리 저장에 실패하였습니다."));

        // Another desk saved the file meanwhile: asked first, then written.
        writeBytes(folder() + "2026-12-03.dat", dayFile() + EncodeText({EncodeLine(line("4", "1", "101-0004", "1"))}));
        list.toggle(0);
        QCOMPARE(list.save("2026-12-03").status, Result::Status::Conflict);
        QVERIFY(readBytes(folder() + "2026-12-03.dat").contains("101-0004"));
        QCOMPARE(list.save("2026-12-03", true).status, Result::Status::Ok);
        QVERIFY(!readBytes(folder() + "2026-12-03.dat").contains("101-0004"));
        QCOMPARE(list.save("2026-12-03").status, Result::Status::Ok);   // what it wrote is what it knows

        // A load that fails keeps the list as it was.
        QVERIFY(!list.load(folder(), "2027-01-01", &error));
        QCOMPARE(list.loadedDate(), QString("2026-12-03"));
        QCOMPARE(list.rowCount(), 3);
    }

    void emptyFile() {
        writeBytes(folder() + "2026-12-05.dat", "");
        WorkList list;
        QString error;
        QVERIFY(list.load(folder(), "2026-12-05", &error));
        QCOMPARE(list.rowCount(), 0);
        list.toggle(0);
        const SaveResult empty = list.save("2026-12-05");
        QCOMPARE(empty.status, Result::Status::Refused);
        QVERIFY(empty.value.emptyList);
    }
};

QTEST_GUILESS_MAIN(TestWorkList)
#include "inquiry/tests/test_work_list.moc"
