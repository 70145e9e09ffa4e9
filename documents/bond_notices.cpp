/*
 * Loads sender companies and customers, turns them into letters with a claimed amount, and draws
 * those letters as pages. In a list run, BondLettersForList loads a customer and its collection
 * record, CustomerDelayTable works out the interest and ComposeBondLetter gathers the result into
 * a BondLetter. The drawing code takes its data from that BondLetter and needs no database.
 * DrawBondNotice draws the head, the fixed lines, the slots and the footer in turn, passing the
 * same offsets to each. The letter's kind selects the texts and decides whether legal costs are
 * shown and added, so these choices must stay in step.
 */
#include "documents/bond_notices.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "documents/bond_notice_texts.h"
#include "print/print_primitives.h"

namespace {

// Entry i belongs to the kind with value i, here and in kCaptions, kBondTexts and kBondSlots. A
// new kind needs an entry in all four and a higher kBondNoticeKinds.
const char* const kTitles[] = {"법적 절차 진행 안내문", "지급명령신청에 따른 최고장", "은행예금 정지 및 압류집행통보",
                               "강제집행 및 압류예정 통보"};
const char* const kCaptions[] = {"법적 절차 진행 안내문", "지급명령신청에 따른 최고장", "은행예금 정지 및 압류진행 통보",
                                 "강제집행 및 압류예정 통보"};

const QString kGothic = QStringLiteral("맑은 고딕");
const QString kSerif = QStringLiteral("바탕");
const QString kTitleFont = QStringLiteral("HY동녘B");

// Clamps the kind to 0 to 3, so that a stray integer cast to the enum cannot read outside the
// four-entry arrays: 7 becomes 3, and -1 becomes 0.
int Index(BondNoticeKind kind) { return qBound(0, int(kind), kBondNoticeKinds - 1); }

// The kind's title, centred in its box and underlined (every kind's title is).
void DrawTitle(PrintCanvas& canvas, const QString& title, const PrintOffsets& o) {
    PrintFont font{kTitleFont, 22, true, true, 100, Qt::black};
    const QSizeF extent = TextSize(title, font);
    DrawnItem item;
    item.kind = DrawnItem::Kind::Text;
    // The box spans x 100 to 2100 and y 1040 to 1115, so its centre is (1050, 1077) in integer
    // arithmetic. A title 900 wide starts at 1050 - 450 = 600, plus the left offset. The extent
    // must be measured with the same font that is drawn.
    item.at = QPoint(o.left + (100 + 2000) / 2 - qRound(extent.width()) / 2,
                     o.top + (1040 + 1115) / 2 - qRound(extent.height()) / 2);
    item.text = title;
    item.font = font;
    canvas.draw(item);
}

void Text(PrintCanvas& canvas, int x, int y, const QString& text, int size, bool bold, const PrintOffsets& o) {
    PrintTextAt(canvas, x, y, text, kGothic, Qt::black, size, 100, bold, o.left, o.top);
}

void DrawHead(PrintCanvas& canvas, const BondLetter& l, const PrintOffsets& o) {
    // 2100 by 2970 tenths of a millimetre is a full A4 page; the box goes first, ahead of
    // everything that lies on it.
    PrintBox(canvas, 0, 0, 2100, 2970, true, Qt::white, o.left, o.top);
    Text(canvas, 340, 75, l.company.name, 10, false, o);
    Text(canvas, 340, 135, l.company.address, 10, false, o);
    Text(canvas, 340, 195, "우 " + l.company.postalCode, 10, false, o);
    PrintBoxText(canvas, 100, 520, 1865, 555, l.address, 2, kGothic, 11, false, o.left, o.top);
    PrintBoxText(canvas, 100, 585, 1865, 620, l.customerName + "(" + l.customerNumber + ")  귀하", 2, kGothic, 11,
                 false, o.left, o.top);
    Text(canvas, 1478, 650, l.postalCode, 11, false, o);
    PrintLine(canvas, 150, 955, 2000, 955, 2, false, o.left, o.top);
    DrawTitle(canvas, BondNoticeTitle(l.kind), o);
}

void DrawClaimTable(PrintCanvas& canvas, const BondLetter& l, int top, const PrintOffsets& o) {
    // Seven column edges make six columns; headings and values below must each keep six entries in
    // this column order.
    const int xs[] = {180, 510, 760, 1090, 1370, 1640, 1940};
    for (int k = 0; k < 3; ++k)
        PrintLine(canvas, 180, top + 85 * k, 1940, top + 85 * k, 2, true, o.left, o.top);
    for (int x : xs)
        PrintLine(canvas, x, top, x, top + 170, 2, true, o.left, o.top);
    // Must name the same kinds as ClaimTotal. Otherwise the last column would include costs the
    // row does not show, or leave out costs it does.
    const bool withCosts = l.kind == BondNoticeKind::DepositSeizure || l.kind == BondNoticeKind::Execution;
    const QString headings[] = {"고 객 번 호", "성 명", withCosts ? "법 비 용" : "납입기한", "연체금액",
                                withCosts ? "지연손해금" : "연 체 료", "총 납입금액"};
    const QString values[] = {l.customerNumber,
                              l.customerName,
                              withCosts ? l.claim.legalCosts.trimmed() : DateText(l.deadline),
                              l.claim.principal.trimmed(),
                              l.claim.damages.trimmed(),
                              Won(ClaimTotal(l)).text()};
    for (int i = 0; i < 6; ++i) {
        // The upper row, top to top + 85, holds the heading and the lower row, down to top + 170,
        // the value. A table with its top at 1500 therefore ends at 1670.
        PrintBoxText(canvas, xs[i], top, xs[i + 1], top + 85, headings[i], 1, kSerif, 10, false, o.left, o.top);
        PrintBoxText(canvas, xs[i], top + 85, xs[i + 1], top + 170, values[i], 1, kSerif, 10, true, o.left, o.top);
    }
}

void DrawFooter(PrintCanvas& canvas, const BondLetter& l, const PrintOffsets& o) {
    const bool tall = l.kind == BondNoticeKind::DepositSeizure;
    // The three footer boxes start 60 apart, so 60 is the greatest height at which they touch
    // without overlapping.
    const int h = tall ? 60 : 30;
    QString contact = "담당자 연락처 : " + l.company.areaCode + "-" + l.company.phone;
    // A blank consultant phone leaves out the separator too, so the line does not end in a
    // dangling slash.
    if (!l.consultantPhone.trimmed().isEmpty())
        contact += " / " + l.consultantPhone.trimmed();
    PrintBoxText(canvas, 130, 2580, 1990, 2580 + h, BondLongDate(l.letterDate, 2), 2, kGothic, 10, false, o.left, o.top);
    PrintBoxText(canvas, 130, 2640, 1990, 2640 + h, l.company.name + " 법무팀", 2, kGothic, 10, true, o.left, o.top);
    PrintBoxText(canvas, 130, 2700, 1990, 2700 + h, contact, 2, kGothic, 10, false, o.left, o.top);
}

}  // namespace

QString BondNoticeTitle(BondNoticeKind kind) { return QString::fromUtf8(kTitles[Index(kind)]); }
QString BondNoticeCaption(BondNoticeKind kind) { return QString::fromUtf8(kCaptions[Index(kind)]); }

// The position of each field counts: ten filled fields, five empty ones, then the office as the
// sixteenth. Dropping the empty ones would shift the office.
QString BondCompany::profileLine() const {
    return QStringList{name, representative, postalCode, address, areaCode, phone, bank, account, holder,
                       businessNumber, "", "", "", "", "", office}
        .join(" | ");
}

QVector<BondCompany> LoadBondCompanies(DbConnection& db) {
    Query q(db);
    // The office code settles the order of companies that share a name.
    q.sql("select 업체명, 대표자, 우편번호, 주소, DDD, 전화, 은행, 계좌, 예금주, 사업자번호, 사업장코드 from 자사 order by 업체명, 사업장코드")
        .open();
    QVector<BondCompany> out;
    for (q.first(); !q.eof(); q.next()) {
        BondCompany c;
        c.name = q.text("업체명").trimmed();
        c.representative = q.text("대표자").trimmed();
        c.postalCode = q.text("우편번호").trimmed();
        c.address = q.text("주소").trimmed();
        c.areaCode = q.text("DDD").trimmed();
        c.phone = q.text("전화").trimmed();
        c.bank = q.text("은행").trimmed();
        c.account = q.text("계좌").trimmed();
        c.holder = q.text("예금주").trimmed();
        c.businessNumber = q.text("사업자번호").trimmed();
        c.office = q.text("사업장코드").trimmed();
        out.push_back(c);
    }
    return out;
}

// Picks by the third character of mailTo: 1 gives the first address, 2 the second, and anything
// else, including a text shorter than three characters, the third. With "002" the result is
// address[1].
QString BondCustomer::letterAddress() const {
    const QChar d = mailTo.size() >= 3 ? mailTo[2] : QChar();
    return d == '1' ? address[0] : d == '2' ? address[1] : address[2];
}

// Must choose by the same rule as letterAddress, or a letter would pair one address with another's
// postal code.
QString BondCustomer::letterPostalCode() const {
    const QChar d = mailTo.size() >= 3 ? mailTo[2] : QChar();
    return d == '1' ? postalCode[0] : d == '2' ? postalCode[1] : postalCode[2];
}

// Accepts the number with or without the dash, since it is reduced to the stored form first:
// "123-4567" is looked up as "1234567".
std::optional<BondCustomer> LoadBondCustomer(DbConnection& db, const QString& number) {
    const QString stored = BondCustomerNumber(number);
    Query q(db);
    q.sql("select 고객번호, 고객명, 사업장코드, 주소1, 주소2, 주소3, 주소1우편, 주소2우편, 주소3우편, 우송지, 보류, 잔액 "
          "from 고객 where 고객번호 = :n")
        .bind("n", stored)
        .open();
    if (!q.first())
        return std::nullopt;
    BondCustomer c;
    c.number = q.text("고객번호").trimmed();
    c.name = q.text("고객명").trimmed();
    c.office = q.text("사업장코드").trimmed();
    for (int i = 0; i < 3; ++i) {
        c.address[i] = q.text("주소" + QString::number(i + 1)).trimmed();
        c.postalCode[i] = q.text("주소" + QString::number(i + 1) + "우편").trimmed();
    }
    c.mailTo = q.text("우송지").trimmed();
    // Left untrimmed because the position of the mark matters: a leading blank must still count as
    // the first mark. " 1" means held, while "1" alone does not.
    const QString hold = q.text("보류");
    c.holdMailings = hold.size() >= 2 && hold[1] == QLatin1Char('1');
    c.balance = q.number("잔액");
    // The first row is the unpaid instalment with the lowest 회수, which need not have the earliest
    // date. The further sort keys settle ties, ending with id so that the choice is repeatable.
    q.sql("select 예정일 from 고객할부 where 고객번호 = :n and 납부 = :f "
          "order by 회수, 정리일자 nulls first, 납부일자 nulls first, 납부금액 desc, id")
        .bind("n", stored)
        .bind("f", false)
        .open();
    if (q.first())
        c.firstUnpaidDue = TextDate(q.text("예정일"));
    return c;
}

QString BondLongDate(const QDate& date, int blanks) {
    // An invalid date gives an empty text, so a letter without a deadline prints its label with
    // nothing after it.
    if (!date.isValid())
        return QString();
    const QString gap(qMax(0, blanks), ' ');
    return QString::number(date.year()) + "년" + gap + QString::number(date.month()) + "월" + gap +
           QString::number(date.day()) + "일";
}

// With principal 1,000,000, damages 50,000 and costs 30,000, the first two kinds give 1,050,000
// and the last two 1,080,000.
qint64 ClaimTotal(const BondLetter& l) {
    qint64 total = l.claim.principalValue + l.claim.damagesValue;
    if (l.kind == BondNoticeKind::DepositSeizure || l.kind == BondNoticeKind::Execution)
        total += l.claim.costsValue;
    return total;
}

void DrawBondNotice(PrintCanvas& canvas, const BondLetter& l, const PrintOffsets& o) {
    DrawHead(canvas, l, o);
    const int k = Index(l.kind);
    // This loop ends at a null text pointer, whereas the slot loop below ends at y 0. Each array
    // needs its own end entry, and a slot cannot itself stand at y 0.
    for (const BondTextLine* line = kBondTexts[k]; line->text; ++line)
        Text(canvas, line->x, line->y, QString::fromUtf8(line->text), 10, line->bold, o);
    for (const BondTextSlot* slot = kBondSlots[k]; slot->y; ++slot) {
        switch (slot->what) {
        case kClaimTable: DrawClaimTable(canvas, l, slot->y, o); break;
        case kDeadlineLine: Text(canvas, slot->x, slot->y, "※ 납입기한 : " + BondLongDate(l.deadline, 1), 10, false, o); break;
        case kBankLine:
            Text(canvas, slot->x, slot->y,
                 l.company.bank + " : " + l.company.account + " 예금주 : " + l.company.name, 10, true, o);
            break;
        }
    }
    DrawFooter(canvas, l, o);
}

PrintDocument BondNoticeDocument(const BondLetter& letter, const PrintOffsets& offsets, int copies) {
    RecordingCanvas canvas;
    // A count of zero or less still gives one page. Each copy opens its own page before drawing,
    // because DrawBondNotice does not start one.
    for (int i = 0; i < qMax(1, copies); ++i) {
        canvas.newPage();
        DrawBondNotice(canvas, letter, offsets);
    }
    PrintDocument doc = canvas.take();
    doc.title = BondNoticeTitle(letter.kind) + " " + letter.customerNumber;
    return doc;
}

DelayTable CustomerDelayTable(const BondCustomer& customer, const BondRecord& record, int manualRate,
                              const QDate& today) {
    DelayInputs in;
    in.principal = customer.balance;
    // Without an unpaid instalment the overdue period starts today, so the calculation still gets
    // a valid date.
    in.firstOverdue = customer.firstUnpaidDue.isValid() ? customer.firstUnpaidDue : today;
    // The dates come from the first case in the record's order, which is by 사건번호 when loaded.
    // Without cases both keep their defaults.
    if (!record.cases.isEmpty()) {
        in.served = TextDate(record.cases.first().served.trimmed());
        in.judged = TextDate(record.cases.first().entered.trimmed());
    }
    // Tells a record without cost stages from one whose stages add up to zero; the total alone is
    // 0 in both.
    in.hasCosts = !record.costs.isEmpty();
    in.legalCosts = record.totalCosts();
    in.manualFrom = in.firstOverdue;
    in.manualRate = manualRate;
    in.today = today;
    return ComputeDelay(in);
}

BondLetter ComposeBondLetter(const BondCustomer& customer, const DelayTable& table, const BondRunSettings& s) {
    BondLetter l;
    l.kind = s.kind;
    l.company = s.company;
    // shownNumber would turn an empty number into a lone dash, so that case is kept empty.
    l.customerNumber = customer.number.isEmpty() ? QString() : customer.shownNumber();
    l.customerName = customer.name;
    l.address = customer.letterAddress();
    l.postalCode = customer.letterPostalCode();
    l.deadline = s.deadline;
    l.letterDate = s.today;
    l.claim = ClaimFor(table, s.basis);
    l.consultantPhone = s.consultantPhone;
    return l;
}

// Letters follow the order of the list, and a number listed twice gives two letters. The result
// can be shorter than the list, so the two must not be matched by index.
QVector<BondLetter> BondLettersForList(DbConnection& db, const QStringList& customers, const BondRunSettings& s) {
    QVector<BondLetter> out;
    for (const QString& number : customers) {
        const auto customer = LoadBondCustomer(db, number);
        if (!customer)
            continue;
        // The hold applies to this first kind; the later notices go out regardless. Testing it
        // here also spares loading the record of a customer who is passed over.
        if (s.kind == BondNoticeKind::LegalProceedings && customer->holdMailings)
            continue;
        const BondRecord record = LoadBondRecord(db, customer->number);
        out.push_back(ComposeBondLetter(*customer, CustomerDelayTable(*customer, record, s.manualRate, s.today), s));
    }
    return out;
}
