/*
 * Checks the rules behind the text of printed notices: Korean particles, spread names, late fee,
 * dates, choice of address, placeholders, line breaking and typed amounts. Most tests call one
 * small function with a table of cases. The last one draws whole letters into a PrintDocument and
 * looks at the texts on the page, so it shows the parts working together.
 */
#include "core/helpers.h"
#include "core/won.h"
#include "documents/notice_compose.h"
#include "documents/notice_drawing.h"
#include "documents/rtf_reader.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// Lets QTest::addColumn and QFETCH carry this type in a QVariant. It has to stand at global scope
// and ahead of its first use.
Q_DECLARE_METATYPE(OverdueTexts)

class TestNoticeRules : public QObject {
    Q_OBJECT

private slots:
    void finalConsonant_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        // Unicode orders Hangul syllables in runs of 28 that begin with the one lacking a final
        // consonant. 각 is at offset 1, and 힣 at 11171 = 398 × 28 + 27, so both have one; 가 and 히
        // begin their runs. A single jamo lies outside that block and gives false.
        QTest::newRow("가 (first syllable)") << "가" << false;
        QTest::newRow("각") << "각" << true;
        QTest::newRow("힣 (last syllable)") << "힣" << true;
        QTest::newRow("히") << "히" << false;
        QTest::newRow("Latin") << "A" << false;
        QTest::newRow("jamo") << "ㄱ" << false;
        QTest::newRow("digit") << "3" << false;
    }
    void finalConsonant() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(HasFinalConsonant(text[0]), expected);
    }

    // Only the very last character decides. A closing parenthesis or a blank is not a syllable, so
    // such names take the vowel form whatever stands before it. The particle is returned with its
    // trailing blank, ready to be joined to the next word.
    void particles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("object");
        QTest::newRow("consonant") << "김철민" << "은 " << "을 주문 신청하고 ";
        QTest::newRow("vowel") << "이영희" << "는 " << "를 주문 신청하고 ";
        QTest::newRow("vowel before parenthesis") << "박서우(대리인 김철민)" << "는 " << "를 주문 신청하고 ";
        QTest::newRow("consonant before parenthesis") << "안마의자(고급형)" << "는 " << "를 주문 신청하고 ";
        QTest::newRow("product ending in consonant") << "정수기 본체(흰색)" << "는 " << "를 주문 신청하고 ";
        // There is no last character to look at, and the vowel form is used.
        QTest::newRow("empty") << "" << "는 " << "를 주문 신청하고 ";
        QTest::newRow("ends in a blank") << "김철민 " << "는 " << "를 주문 신청하고 ";
    }
    void particles() {
        QFETCH(QString, name);
        QFETCH(QString, topic);
        QFETCH(QString, object);
        QCOMPARE(TopicParticle(name), topic);
        QCOMPARE(ObjectParticleOrder(name), object);
    }

    // Three characters are set apart completely. Other lengths get a single blank after the first
    // character, which is why four stay partly joined and an empty name becomes one blank.
    void representativeSpread_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spread");
        QTest::newRow("three") << "김대표" << "김 대 표";
        QTest::newRow("two") << "김철" << "김 철";
        QTest::newRow("four") << "남궁대표" << "남 궁대표";
        QTest::newRow("empty") << "" << " ";
    }
    void representativeSpread() {
        QFETCH(QString, name);
        QFETCH(QString, spread);
        QCOMPARE(SpreadName(name), spread);
    }

    void lateFeeAndDates() {
        // The fee is 5 % in whole won: 1,234,567 gives 61,728.35 and so 61,728. The sum is formed
        // from the whole fee, 1,234,567 + 61,728 = 1,296,295.
        QCOMPARE(LateFee(1234567), qint64(61728));
        QCOMPARE(Won(1234567 + LateFee(1234567)).text(), QString("1,296,295"));
        QCOMPARE(LateFee(12345), qint64(617));
        QCOMPARE(Won(100001 + LateFee(100001)).text(), QString("105,001"));
        QCOMPARE(LongDate(QDate(2024, 3, 5)), QString("2024년 3월 5일"));
        QString out;
        // Text that is empty or no real date is answered with false, so the caller must test the
        // result before using out.
        QVERIFY(!LongDateOfText("", &out));
        QVERIFY(!LongDateOfText("2024-13-01", &out));
        QVERIFY(LongDateOfText("2024-12-01", &out));
        QCOMPARE(out, QString("2024년 12월 1일"));
    }

    // The third character of mailTo picks the address. 1 and 2 mean the first and second; anything
    // else, or a text too short to have a third character, falls back to the third.
    void mailingAddressChoice_data() {
        QTest::addColumn<QString>("mailTo");
        QTest::addColumn<int>("index");
        QTest::newRow("1") << "111" << 0;
        QTest::newRow("2") << "112" << 1;
        QTest::newRow("3") << "113" << 2;
        QTest::newRow("other") << "11x" << 2;
        QTest::newRow("short") << "1" << 2;
    }
    void mailingAddressChoice() {
        QFETCH(QString, mailTo);
        QFETCH(int, index);
        NoticeCustomer c;
        c.address[0] = "A1", c.address[1] = "A2", c.address[2] = "A3";
        c.zip[0] = "Z1", c.zip[1] = "Z2", c.zip[2] = "Z3";
        c.mailTo = mailTo;
        QCOMPARE(c.mailingAddress(), "A" + QString::number(index + 1));
        // The zip code has to follow the same choice, or a letter would carry the code of another
        // address.
        QCOMPARE(c.mailingZip(), "Z" + QString::number(index + 1));
    }

    // A value that holds its own placeholder is put in once; the value keeps
    // the format of the placeholder's first character.
    void replacingPlaceholders() {
        QTextDocument doc;
        QString error;
        // The first <고객명> is split between a bold and a plain run, as a word processor may store
        // it. A search within single runs would miss it.
        QVERIFY(ReadRtf("{\\rtf1 {\\b <\\u44256?}\\u44061?\\u47749?> and <\\u44256?\\u44061?\\u47749?>\\par "
                        "<\\u50864?\\u54200?\\u48264?\\u54840?> <\\u50864?\\u54200?\\u48264?\\u54840?>}",
                        &doc, &error));
        // The value contains the placeholder again. The search must go on behind the inserted
        // text, or it would never end.
        QCOMPARE(ReplacePlaceholder(&doc, "<고객명>", "김<고객명>"), 2);
        QCOMPARE(doc.firstBlock().text(), QString("김<고객명> and 김<고객명>"));
        QCOMPARE(doc.firstBlock().begin().fragment().text(), QString("김<고객명>"));
        QCOMPARE(doc.firstBlock().begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
        // The last argument limits the replacement to the first occurrence, so the second one
        // stays as it was.
        QCOMPARE(ReplacePlaceholder(&doc, "<우편번호>", "12345", true), 1);
        QCOMPARE(doc.lastBlock().text(), QString("12345 <우편번호>"));
    }

    void breakingParagraphs() {
        const PrintFont font{"HY강M", 12, false};
        const QString text = QString("하오나 귀하께서 2024년 3월 5일 구입하신 상품대금(안마의자, 정수기, 공기청정기) 총액 "
                                     "1,200,000원 중 3회분 100,000원이 연체되어 업무에 차질을 빚고 있습니다.");
        // The overdue notice's width: lines of more than 40 characters, so
        // that the cut can step back to a blank.
        int width = 1820;
        const QStringList atBlanks = BreakParagraph(text, font, width, true);
        QVERIFY(atBlanks.size() >= 2);
        // Joining the lines gives the text back without loss. The blank at a break is kept and
        // begins the next line.
        QCOMPARE(atBlanks.join(""), text);
        for (int i = 0; i < atBlanks.size(); ++i) {
            QVERIFY(TextSize(atBlanks[i], font).width() <= width);
            if (i > 0)
                QVERIFY2(atBlanks[i].startsWith(' '), qPrintable(atBlanks[i]));
        }
        width = 1000;
        const QStringList anywhere = BreakParagraph(text, font, width, false);
        QCOMPARE(anywhere.join(""), text);
        // Without the step back to a blank, lines are cut at any character, so at least one
        // continues in the middle of a word.
        QVERIFY(std::any_of(anywhere.begin() + 1, anywhere.end(), [](const QString& l) { return !l.startsWith(' '); }));
        // One more character would take each of these lines past nine tenths of the width, so none
        // was broken too early.
        for (const QString& l : anywhere.mid(0, anywhere.size() - 1))   // every line but the last is full
            QVERIFY(TextSize(l + text[0], font).width() > width * 0.9);
        QCOMPARE(BreakParagraph("짧다", font, width, true), QStringList{"짧다"});
    }

    // The values are due date, late fee, amount to pay and balance, with 12,345 + 617 = 12,962.
    // Each kind of notice logs only those that apply to it.
    void logTexts() {
        NoticeValues v{"2024년 3월 31일", "617", "12,962", "12,345"};
        QCOMPARE(NoticeLogText(kNoticeDunning, v), QString("독촉장 출력. 납입기한:2024년 3월 31일. 연체료:617. 납입금액:12,962"));
        QCOMPARE(NoticeLogText(kNoticePaymentOrder, v), QString("지급명령 출력. 잔액:12,345"));
        QCOMPARE(NoticeLogText(kNoticeEnvelope, v), QString("봉투(수신인)-봉투 출력"));
        // The two envelope kinds must remain distinguishable in the log.
        QVERIFY(NoticeLogText(kNoticeEnvelope, v) != NoticeLogText(kNoticeEnvelopeTo, v));
    }

    // The amount edits of the notices take digits only; the commas and
    // blanks of their own form are no obstacle and empty is 0.
    void noticeAmounts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("value");
        QTest::newRow("digits") << "12000" << true << qint64(12000);
        QTest::newRow("own form") << "      12,000" << true << qint64(12000);
        QTest::newRow("empty") << "" << true << qint64(0);
        QTest::newRow("letters after") << "12abc" << false << qint64(0);
        QTest::newRow("sign") << "-500" << false << qint64(0);
        QTest::newRow("plus") << "+500" << false << qint64(0);
        QTest::newRow("decimal") << "12.5" << false << qint64(0);
        QTest::newRow("blank inside") << "12 000" << false << qint64(0);
        // QChar::isDigit accepts these characters too, so the parser has to test for 0 to 9
        // itself.
        QTest::newRow("full-width digits") << "１２" << false << qint64(0);
        // Sixteen digits are refused by length, though the number would fit in 64 bits.
        QTest::newRow("too long") << "1234567890123456" << false << qint64(0);
    }
    void noticeAmounts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qint64, value);
        // Starts at a value that no row expects, so that the empty text passes only if 0 is really
        // written.
        qint64 v = -1;
        QCOMPARE(ParseNoticeAmount(text, &v), ok);
        if (ok)
            QCOMPARE(v, value);
    }

    // The dunning letter and the final demand print the amounts as numbers
    // and their total as the sum of the two, whatever the sum edit says; an
    // edit that holds no amount stops the letter with a message naming it.
    void lettersPrintTheNumbers_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<OverdueTexts>("typed");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("printed");
        // The members are overdue amount, late fee and sum. The typed sum of 5 is ignored: 12,000
        // + 600 = 12,600.
        QTest::newRow("dunning") << int(kNoticeDunning) << OverdueTexts{"12000", " 600", "5"} << QString()
                                 << QStringList{"연체금액 : 12,000원  연체료 : 600원", "납입할 금액 : 12,600원"};
        QTest::newRow("final demand") << int(kNoticeFinalDemand) << OverdueTexts{"900,000", "45000", ""} << QString()
                                      << QStringList{"900,000", "45,000", "945,000"};
        // The message quotes the text as typed and names its field, and nothing is expected to be
        // printed.
        QTest::newRow("dunning, letters") << int(kNoticeDunning) << OverdueTexts{"12abc", "600", "612"}
                                          << QString("연체금액 \"12abc\"은(는) 금액이 아닙니다. 숫자만 입력하십시오.")
                                          << QStringList();
        QTest::newRow("final demand, fee") << int(kNoticeFinalDemand) << OverdueTexts{"100", "5원", "105"}
                                           << QString("연체료 \"5원\"은(는) 금액이 아닙니다. 숫자만 입력하십시오.")
                                           << QStringList();
    }
    void lettersPrintTheNumbers() {
        QFETCH(int, kind);
        QFETCH(OverdueTexts, typed);
        QFETCH(QString, error);
        QFETCH(QStringList, printed);
        NoticeInput in;
        in.kind = kind;
        in.customer.number = "1230001";
        in.customer.name = "김테스트";
        in.due = QDate(2024, 9, 30);
        in.today = QDate(2024, 9, 16);
        in.overdue = typed;
        PrintDocument doc;
        QString message;
        // An empty expected error doubles as the sign that drawing must succeed.
        QCOMPARE(DrawNoticeDocument(in, {}, 1, &doc, &message), error.isEmpty());
        QCOMPARE(message, error);
        if (!error.isEmpty())
            return;
        QStringList texts;
        // Whole items are compared, so a line counts only if it was drawn as one piece with
        // exactly this text.
        for (const DrawnItem& i : doc.texts(0))
            texts << i.text;
        for (const QString& p : printed)
            QVERIFY2(texts.contains(p), qPrintable(p + " / " + texts.join("|")));
    }
};

// Measuring text with fonts needs a GUI application object, which this macro creates.
QTEST_MAIN(TestNoticeRules)
#include "documents/tests/test_notice_rules.moc"
