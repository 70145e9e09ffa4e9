/*
 * Checks the bond letters without a printer or a database, by reading the recorded items of a
 * PrintDocument: their text, font and position. Letter() supplies one filled-in letter, which the
 * tests use as it is or alter, and Find() picks out a drawn text so that its place can be
 * compared. The table-driven test runs the same checks over four kinds of letter; the others cover
 * blank damages, copies, print offsets and the choice of the mailing address.
 */
#include "core/helpers.h"
#include "documents/bond_notices.h"

#include <QGuiApplication>
#include <QtTest>

namespace {

// The amounts are held twice, as text and as number, and the two must agree; a test that changes
// one changes the other as well. The expected totals in letters_data rest on these figures.
BondLetter Letter(BondNoticeKind kind) {
    BondLetter l;
    l.kind = kind;
    l.company = {"(주)바른할부", "김대표", "150-010", "서울 영등포구 여의도동 12", "02", "780-1234",
                 "국민은행", "123-456-789012", "(주)바른할부", "123-45-67890", "0002"};
    l.customerNumber = "123-0001";
    l.customerName = "김하나";
    l.address = "서울 마포구 합정동 1";
    l.postalCode = "121-880";
    l.deadline = QDate(2024, 3, 5);
    l.letterDate = QDate(2024, 3, 15);
    l.claim.principal = "1,000,000";
    l.claim.principalValue = 1000000;
    l.claim.damages = "200,000";
    l.claim.damagesValue = 200000;
    l.claim.legalCosts = "30,000";
    l.claim.costsValue = 30000;
    l.consultantPhone = "010-1234-5678";
    return l;
}

// Matches the whole text, double spaces included, and returns the first hit or null. The pointer
// leads into `items`, so the vector has to outlive it.
const DrawnItem* Find(const QVector<DrawnItem>& items, const QString& text) {
    for (const DrawnItem& i : items)
        if (i.text == text)
            return &i;
    return nullptr;
}

}  // namespace

class TestBondNotices : public QObject {
    Q_OBJECT

private slots:
    void letters_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("costHeading");
        QTest::addColumn<QString>("costCell");
        QTest::addColumn<QString>("total");
        QTest::addColumn<int>("tableTop");
        QTest::addColumn<int>("bankY");
        QTest::addColumn<bool>("deadlineLine");
        QTest::addColumn<int>("footerHeight");
        // `kind` is cast to BondNoticeKind, so the rows depend on the numeric order of that enum.
        // Kinds 0 and 1 show the deadline in the third column and total 1,000,000 + 200,000; kinds
        // 2 and 3 show the legal costs there, add their 30,000 to reach 1,230,000, and carry the
        // deadline on a line of its own.
        QTest::newRow("legal proceedings") << 0 << "납입기한" << "2024-03-05" << "1,200,000" << 2030 << 2460 << false << 30;
        QTest::newRow("final demand") << 1 << "납입기한" << "2024-03-05" << "1,200,000" << 2085 << 2470 << false << 30;
        QTest::newRow("deposit seizure") << 2 << "법 비 용" << "30,000" << "1,230,000" << 1920 << 2520 << true << 60;
        QTest::newRow("execution") << 3 << "법 비 용" << "30,000" << "1,230,000" << 2040 << 2530 << true << 30;
    }
    void letters() {
        QFETCH(int, kind);
        QFETCH(QString, costHeading);
        QFETCH(QString, costCell);
        QFETCH(QString, total);
        QFETCH(int, tableTop);
        QFETCH(int, bankY);
        QFETCH(bool, deadlineLine);
        QFETCH(int, footerHeight);
        const BondLetter letter = Letter(BondNoticeKind(kind));
        const PrintDocument doc = BondNoticeDocument(letter, {}, 1);
        QCOMPARE(doc.pages.size(), 1);
        const QVector<DrawnItem> texts = doc.texts(0);

        // the title is centred in its box and underlined; nothing else is
        const DrawnItem* title = Find(texts, BondNoticeTitle(letter.kind));
        QVERIFY(title);
        QVERIFY(title->font.underline);
        const QSizeF titleSize = TextSize(title->text, title->font);
        // The left edge plus half the width must hit the centre, 1050. Positions are whole numbers
        // while text sizes are fractional, hence the tolerance of 2 here and below.
        QVERIFY(qAbs(title->at.x() + titleSize.width() / 2 - 1050) <= 2);
        for (const DrawnItem& i : texts)
            QVERIFY2(i.text == title->text || !i.font.underline, qPrintable(i.text));

        QCOMPARE(Find(texts, "(주)바른할부")->at, QPoint(340, 75));
        QVERIFY(Find(texts, "우 150-010"));
        QCOMPARE(Find(texts, "121-880")->at, QPoint(1478, 650));
        const DrawnItem* to = Find(texts, "김하나(123-0001)  귀하");
        QVERIFY(to);
        // Right-aligned: the text has to end 20 short of 1865, at 1845, whatever its width in the
        // font used.
        QVERIFY(qAbs(to->at.x() + TextSize(to->text, to->font).width() - (1865 - 20)) <= 2);

        // the claim table: headings in the first band, bold values in the second
        const DrawnItem* heading = Find(texts, costHeading);
        QVERIFY(heading);
        // Both bands are 85 high. With a table top of 2030 the heading must start between 2030 and
        // 2115, the value between 2115 and 2200.
        QVERIFY(heading->at.y() > tableTop && heading->at.y() < tableTop + 85);
        const DrawnItem* cost = Find(texts, costCell);
        QVERIFY(cost && cost->font.bold);
        QVERIFY(cost->at.y() > tableTop + 85 && cost->at.y() < tableTop + 170);
        QVERIFY(cost->at.x() > 760 && cost->at.x() < 1090);
        QVERIFY(Find(texts, total));
        int corner = 0, lines = 0;
        for (const DrawnItem& i : doc.pages[0]) {
            lines += i.kind == DrawnItem::Kind::Line;
            corner += i.kind == DrawnItem::Kind::Line && i.line.p1() == QPoint(180, tableTop);
        }
        QCOMPARE(corner, 2);    // the top rule and the left edge
        // Counts the lines of the whole page, so one added outside the table fails here too. The
        // title's underline belongs to its font and is not counted.
        QCOMPARE(lines, 3 + 7 + 1);

        const DrawnItem* bank = Find(texts, "국민은행 : 123-456-789012 예금주 : (주)바른할부");
        QVERIFY(bank && bank->font.bold);
        QCOMPARE(bank->at, QPoint(130, bankY));
        // Tested both ways: the line must be there for kinds 2 and 3 and absent for the others.
        QCOMPARE(Find(texts, "※ 납입기한 : 2024년 3월 5일") != nullptr, deadlineLine);

        const DrawnItem* date = Find(texts, "2024년  3월  15일");
        QVERIFY(date);
        const DrawnItem* contact = Find(texts, "담당자 연락처 : 02-780-1234 / 010-1234-5678");
        QVERIFY(contact);
        // The contact text is centred vertically in a band starting at 2700: its middle is at 2715
        // for a height of 30, at 2730 for 60.
        QVERIFY(qAbs(contact->at.y() + TextSize(contact->text, contact->font).height() / 2 -
                     (2700 + footerHeight / 2)) <= 2);
        QVERIFY(Find(texts, "(주)바른할부 법무팀")->font.bold);
    }

    // Without damages (no start date) the cell stays blank and the total is
    // the principal; three copies are three identical pages of one document.
    void blankDamagesAndCopies() {
        BondLetter l = Letter(BondNoticeKind::FinalDemand);
        l.claim.damages.clear();
        l.claim.damagesValue = 0;
        // With no consultant phone the contact line must end after the company's number, without
        // the " / ".
        l.consultantPhone.clear();
        const PrintDocument doc = BondNoticeDocument(l, {}, 3);
        QCOMPARE(doc.pages.size(), 3);
        QCOMPARE(doc.pages[2].size(), doc.pages[0].size());
        const QVector<DrawnItem> texts = doc.texts(0);
        QVERIFY(Find(texts, "1,000,000"));
        // Find() stops at the first match and could not tell one "1,000,000" from two, so the
        // matches are counted.
        int millions = 0;
        for (const DrawnItem& i : texts)
            millions += i.text == "1,000,000";
        QCOMPARE(millions, 2);      // principal and total
        QVERIFY(Find(texts, "담당자 연락처 : 02-780-1234"));
    }

    void offsetsShiftEverything() {
        const BondLetter l = Letter(BondNoticeKind::LegalProceedings);
        const PrintDocument plain = BondNoticeDocument(l, {}, 1);
        const PrintDocument shifted = BondNoticeDocument(l, {15, -20}, 1);
        // Equal counts come first because the loop pairs the items of both pages by index. Text
        // drawn at (340, 75) must move to (355, 55); lines hold their position in `line`, so only
        // texts are compared by `at`.
        QCOMPARE(shifted.pages[0].size(), plain.pages[0].size());
        for (int i = 0; i < plain.pages[0].size(); ++i)
            if (plain.pages[0][i].kind == DrawnItem::Kind::Text)
                QCOMPARE(shifted.pages[0][i].at, plain.pages[0][i].at + QPoint(15, -20));
    }

    void letterAddressFollowsTheMailingDigit_data() {
        QTest::addColumn<QString>("mailTo");
        QTest::addColumn<QString>("address");
        // In these rows the third digit decides: "221" ends in 1 and gives the first address,
        // "112" the second, "113" the third. An empty value falls to the third address.
        QTest::newRow("first") << "221" << "가";
        QTest::newRow("second") << "112" << "나";
        QTest::newRow("third") << "113" << "다";
        QTest::newRow("none") << "" << "다";
    }
    void letterAddressFollowsTheMailingDigit() {
        QFETCH(QString, mailTo);
        QFETCH(QString, address);
        BondCustomer c;
        c.address[0] = "가";
        c.address[1] = "나";
        c.address[2] = "다";
        c.mailTo = mailTo;
        QCOMPARE(c.letterAddress(), address);
    }
};

// Creates the application object before the tests run; measuring text with fonts needs it. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestBondNotices)
#include "documents/tests/test_bond_notices.moc"
