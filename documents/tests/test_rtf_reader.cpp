/*
 * Checks the RTF reader that fills a QTextDocument from notice templates. Well-formed input is
 * made from a common header and a short body, then compared as plain text, formatted runs or a
 * table. Broken text, unsuitable files and randomly edited templates check the failure side, where
 * a refusal has to come with a message. The tests share only constant data and each builds its own
 * document, so their order does not matter.
 */
#include "documents/rtf_reader.h"
#include "testing/hostile_files.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// Leaves the outermost group open, so each body must be followed by a closing brace. Font 0 is 바탕
// in code page 949 bytes. The colour table starts with an empty entry, which makes black number 1
// and red number 2.
const QByteArray kHead = "{\\rtf1\\ansi\\ansicpg949\\deff0{\\fonttbl{\\f0\\fnil\\fcharset129 \\'b9\\'d9\\'c5\\'c1;}"
                         "{\\f1\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red255\\green0\\blue0;}";

// The runs of the document's first block: text and format.
struct Run {
    QString text;
    QTextCharFormat format;
};

// Qt starts a new fragment where the character format changes, so the number of runs tells how
// many formats the reader kept apart.
QVector<Run> Runs(const QTextDocument& doc, int blockNumber = 0) {
    QVector<Run> out;
    const QTextBlock b = doc.findBlockByNumber(blockNumber);
    for (auto it = b.begin(); !it.atEnd(); ++it)
        out.push_back({it.fragment().text(), it.fragment().charFormat()});
    return out;
}

}  // namespace

class TestRtfReader : public QObject {
    Q_OBJECT

private slots:
    void text_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cp949 bytes") << QByteArray("\\'b0\\'a1 A") << QString("가 A");
        // RTF writes code units above 32767 as negative numbers: -21504 + 65536 = 44032, the same
        // letter as the first. The question marks are fallback text and must vanish.
        QTest::newRow("unicode with fallback") << QByteArray("\\u44032?\\u-21504?") << QString("가") + QChar(0xAC00);
        QTest::newRow("uc0 keeps the next text") << QByteArray("{\\uc0\\u44032 B}") << QString("가B");
        // Each hex escape counts as one fallback byte, so both are skipped and the text goes on
        // with C.
        QTest::newRow("uc2 skips two bytes") << QByteArray("{\\uc2\\u44032\\'b0\\'a1C}") << QString("가C");
        QTest::newRow("paragraphs and line") << QByteArray("one\\par two\\line three") << QString("one\ntwo\nthree");
        QTest::newRow("tab and escapes") << QByteArray("a\\tab b \\{c\\} \\\\d") << QString("a\tb {c} \\d");
        QTest::newRow("unknown destination skipped") << QByteArray("{\\*\\foo hidden}shown") << QString("shown");
        QTest::newRow("known skipped destinations") << QByteArray("{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}x")
                                                    << QString("x");
        // The three braces are raw data announced by \bin3; counting them as groups would leave
        // the picture unclosed.
        QTest::newRow("picture with binary") << QByteArray("{\\pict\\bin3 {{{}y") << QString("y");
        QTest::newRow("field keeps its result") << QByteArray("{\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}") << QString("7");
        QTest::newRow("line breaks in the source are no text") << QByteArray("ab\r\ncd") << QString("abcd");
        // Bold ends inside the placeholder, yet the text must come out joined, or the name could
        // not be found in one piece.
        QTest::newRow("placeholder across runs") << QByteArray("<\\b \\'b0\\'ed\\b0 \\'b0\\'b4\\'b8\\'ed>")
                                                 << QString("<고객명>");
    }
    void text() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QTextDocument doc;
        QString error;
        QVERIFY2(ReadRtf(kHead + body + "}", &doc, &error), qPrintable(error));
        QCOMPARE(doc.toPlainText(), expected);
    }

    void runsCarryTheirFormat() {
        QTextDocument doc;
        QString error;
        QVERIFY(ReadRtf(kHead + "\\f0\\fs24 plain {\\b\\fs32 bold}{\\i\\ul it}{\\cf2 red}{\\f1 arial}\\par\\qc\\sl360\\slmult1 mid\\line end}", &doc,
                        &error));
        // \fs counts half points, so 24 and 32 give 12 and 16 points. Closing a group restores the
        // earlier format, which keeps bold out of the italic run.
        const QVector<Run> runs = Runs(doc);
        QCOMPARE(runs.size(), 5);
        QCOMPARE(runs[0].text, QString("plain "));
        QCOMPARE(runs[0].format.fontFamilies().toStringList(), QStringList{"바탕"});
        QCOMPARE(runs[0].format.fontPointSize(), 12.0);
        QCOMPARE(runs[0].format.fontWeight(), int(QFont::Normal));
        QCOMPARE(runs[1].text, QString("bold"));
        QCOMPARE(runs[1].format.fontWeight(), int(QFont::Bold));
        QCOMPARE(runs[1].format.fontPointSize(), 16.0);
        QVERIFY(runs[2].format.fontItalic() && runs[2].format.fontUnderline());
        QCOMPARE(runs[3].format.foreground().color(), QColor(255, 0, 0));
        QCOMPARE(runs[4].format.fontFamilies().toStringList(), QStringList{"Arial"});
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().alignment(), Qt::AlignHCenter);
        QCOMPARE(doc.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignLeft);
        // With \slmult1 the spacing is in 240ths of a line: 360 / 240 = 1.5, hence 150 percent.
        QCOMPARE(doc.findBlockByNumber(1).blockFormat().lineHeight(), 150.0);
        QCOMPARE(doc.blockCount(), 2);   // "\line" breaks the line, not the paragraph
    }

    // Each row brings its own \trowd, but the two must become one table, with the surrounding text
    // left outside it.
    void simpleTable() {
        QTextDocument doc;
        QString error;
        QVERIFY(ReadRtf(kHead + "before\\par\\trowd\\cellx2000\\cellx6000\\pard\\intbl A\\cell B\\cell\\row"
                                "\\trowd\\cellx2000\\cellx6000\\pard\\intbl C\\cell D\\cell\\row\\pard after}",
                        &doc, &error));
        QTextTable* table = nullptr;
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(f);
        QVERIFY(table);
        QCOMPARE(table->rows(), 2);
        QCOMPARE(table->columns(), 2);
        auto cell = [&](int r, int c) {
            QTextCursor a = table->cellAt(r, c).firstCursorPosition();
            a.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
            return a.selectedText();
        };
        QCOMPARE(cell(0, 0), QString("A"));
        QCOMPARE(cell(1, 1), QString("D"));
        const QString plain = doc.toPlainText();
        QVERIFY(plain.startsWith("before"));
        QVERIFY(plain.endsWith("after"));
        // \cellx gives right edges, not widths. The second column runs from 2000 to 6000, which is
        // 4000 of 6000 or 400 / 6 percent.
        QCOMPARE(table->format().columnWidthConstraints().value(1).rawValue(), 400.0 / 6);
    }

    void hostileInput_data() {
        QTest::addColumn<QByteArray>("rtf");
        QTest::newRow("not rtf") << QByteArray("hello");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("unclosed group") << QByteArray("{\\rtf1 {\\b text");
        QTest::newRow("extra close") << QByteArray("{\\rtf1 a}}");
        // The braces balance, so it is the depth of 100,000 that has to be refused.
        QTest::newRow("deep nesting") << QByteArray("{\\rtf1 ") + QByteArray(100000, '{') + QByteArray(100000, '}') + "}";
        QTest::newRow("bin beyond end") << QByteArray("{\\rtf1 {\\pict\\bin999999 ab}}");
        QTest::newRow("negative bin") << QByteArray("{\\rtf1 \\bin-5 ab}");
        QTest::newRow("huge number") << QByteArray("{\\rtf1 \\fs99999999999999999 a}");
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 \\'zz}");
        QTest::newRow("cut hex") << QByteArray("{\\rtf1 \\'b");
        QTest::newRow("ends in backslash") << QByteArray("{\\rtf1 \\");
    }
    void hostileInput() {
        QFETCH(QByteArray, rtf);
        QTextDocument doc;
        // The old text shows that a failed read empties the document. A caller that must keep its
        // shown letter has to read into another document.
        doc.setPlainText("old");
        QString error;
        QVERIFY(!ReadRtf(rtf, &doc, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(doc.isEmpty());
    }

    // A template that is a pipe, a device or 2 GiB is refused by name.
    void hostileFiles_data() {
        QTest::addColumn<QString>("kind");
        for (const QString& k : hostile::Kinds())
            QTest::newRow(qPrintable(k)) << k;
    }
    void hostileFiles() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("notice.rtf");
        QVERIFY(hostile::Make(kind, path));
        QTextDocument doc;
        QString error;
        QVERIFY(!ReadRtfFile(path, &doc, &error));
        QVERIFY2(error.contains(path), qPrintable(error));
    }

    // Random edits of well-formed templates: every read either succeeds with
    // no message or fails with one (the sanitizer build catches the rest).
    void seededMutations() {
        const QList<QByteArray> seeds = {
            kHead + "\\f0\\fs24 {\\b <\\'b0\\'ed\\'b0\\'b4\\'b8\\'ed>}\\par\\qc\\u44032?\\tab x}",
            kHead + "\\trowd\\cellx1000\\cellx3000\\pard\\intbl a\\cell b\\cell\\row\\pard z}",
            "{\\rtf1{\\*\\foo{\\pict\\bin2 {}}}\\uc2\\u-3\\'a1\\'a2 t\\line u}"};
        // A fixed start value and wrapping unsigned arithmetic give the same edits on every run,
        // so a failing round can be repeated.
        quint32 state = 20240317;
        auto next = [&] { return state = state * 1664525u + 1013904223u; };
        const QByteArray alphabet = "{}\\'*0123456789abu-; ";
        for (int round = 0; round < 4000; ++round) {
            QByteArray d = seeds[round % seeds.size()];
            const int edits = 1 + int(next() % 6);
            for (int e = 0; e < edits; ++e) {
                // The position may be one past the last byte: insert then appends, remove does
                // nothing and the overwrite is guarded. Adding 1 also keeps the divisor above zero
                // once d is empty.
                const int at = int(next() % quint32(d.size() + 1));
                switch (next() % 3) {
                case 0: d.insert(at, alphabet[int(next() % quint32(alphabet.size()))]); break;
                case 1: d.remove(at, 1 + int(next() % 4)); break;
                default:
                    if (at < d.size())
                        d[at] = char(next());
                }
            }
            QTextDocument doc;
            QString error;
            const bool ok = ReadRtf(d, &doc, &error);
            // An edited template may still be valid, so only the agreement of result and message
            // is checked.
            QVERIFY2(ok == error.isEmpty(), d.constData());
        }
    }
};

QTEST_MAIN(TestRtfReader)
#include "documents/tests/test_rtf_reader.moc"
