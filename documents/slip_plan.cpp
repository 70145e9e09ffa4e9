/*
 * Plans the payment slips of one customer, from the database row to finished pages.
 * LoadSlipCustomer supplies the schedule, PlanSlips spreads it over pages with an optional
 * lump-sum slip in front, and ValidateSlips checks the planned result. ValidateLumpSumChoice
 * belongs before PlanSlips, which prices the lump sum without checking the choice again.
 * WriteStatusLog stands apart and stores log rows that the caller has gathered.
 */
#include "documents/slip_plan.h"

#include "core/db.h"
#include "core/helpers.h"
#include "documents/cp949_text.h"
#include "documents/giro_notice.h"

namespace {

// Numbers are looked up without the hyphen: "123-4567" becomes "1234567".
QString Digits(const QString& number) { return QString(number).remove('-').trimmed(); }

}  // namespace

// A customer whose product code has no match is still found, with an empty product name, thanks to
// the left join. The query object is used again for the schedule, so every customer field must be
// read before that.
std::optional<SlipCustomer> LoadSlipCustomer(DbConnection& db, const QString& number) {
    const QString stored = Digits(number);
    Query q(db);
    q.sql("select a.고객번호, a.고객명, a.사업장코드, a.우송지, a.보류, a.일시불, a.총금액, "
          "a.주소1전화DD, a.주소1전화, a.주소2전화DD, a.주소2전화, a.주소3전화DD, a.주소3전화, "
          "p.품목명 as 품목이름 from 고객 a left join 품목 p on p.품명코드 = a.품명코드 "
          "where a.고객번호 = :n")
        .bind("n", stored)
        .open();
    if (q.isEmpty())
        return std::nullopt;
    q.first();
    SlipCustomer c;
    c.number = q.text("고객번호").trimmed();
    c.name = q.text("고객명").trimmed();
    c.office = q.text("사업장코드").trimmed();
    c.product = q.text("품목이름").trimmed();
    c.mailTo = q.text("우송지").trimmed();
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        c.areaCode[i] = q.text("주소" + n + "전화DD");
        c.phone[i] = q.text("주소" + n + "전화");
    }
    // The flags go by position, so the text is not trimmed: "10" bars the lump-sum slip, "01"
    // holds mailings. A shorter text leaves the later flag off.
    const QString hold = q.text("보류");
    c.noLumpSumSlip = hold.size() >= 1 && hold[0] == QLatin1Char('1');
    c.holdMailings = hold.size() >= 2 && hold[1] == QLatin1Char('1');
    c.lumpSumAmount = q.number("일시불");
    c.totalAmount = q.number("총금액");

    q.sql("select 회수, 예정일, 금액, 납부금액, 납부 from 고객할부 where 고객번호 = :n "
          "order by 회수, 납부, 정리일자 nulls first, 납부일자 nulls first, id")
        .bind("n", stored)
        .open();
    for (q.first(); !q.eof(); q.next())
        c.rows.push_back({int(q.number("회수")), TextDate(q.text("예정일")), q.number("금액"),
                          q.number("납부금액"), q.boolean("납부")});
    return c;
}

// An empty result means the choice is valid. A blank fixed amount passes, and the ratio limits of
// 90 and 100 are themselves allowed.
QString ValidateLumpSumChoice(const LumpSumChoice& choice) {
    if (!choice.deadline.isValid())
        return QStringLiteral("일시불 납입기한이 올바르지 않습니다.");
    if (choice.mode == LumpSumChoice::Mode::Fixed) {
        const QString t = choice.fixedAmount.trimmed();
        const auto v = Won::Parse(t);
        if (!t.isEmpty() && (!v || v->isNegative() || v->value() > kMaxAmount))
            return QStringLiteral("고정 금액이 올바른 금액이 아닙니다: ") + t;
    }
    if (choice.mode == LumpSumChoice::Mode::Ratio && (choice.ratio < 90 || choice.ratio > 100))
        return QStringLiteral("할인율은 90에서 100 사이입니다.");
    return QString();
}

qint64 LumpSumAmount(const LumpSumChoice& choice, const SlipCustomer& customer) {
    switch (choice.mode) {
    case LumpSumChoice::Mode::Fixed:
        return Won::ParseOrZero(choice.fixedAmount).value();
    case LumpSumChoice::Mode::Ratio: {
        // ratio × total / 100 in whole won, halves to even
        const qint64 p = qint64(choice.ratio) * customer.totalAmount;
        // 95 percent of 1,230 is 1168.5 and becomes 1168; 95 percent of 1,250 is 1187.5 and
        // becomes 1188.
        qint64 q = p / 100, r = p % 100;
        if (r > 50 || (r == 50 && q % 2 != 0))
            ++q;
        return q;
    }
    case LumpSumChoice::Mode::Once: break;
    }
    // Without a fixed amount or a ratio, the amount stored with the customer applies.
    return customer.lumpSumAmount;
}

// With five unpaid rows and three slips to a page, the lump sum comes with instalments 1 and 2,
// and 3 to 5 fill the second page. Without a lump sum the pages hold 1 to 3 and 4 to 5.
QVector<SlipPage> PlanSlips(const SlipCustomer& c, const LumpSumChoice& choice, int perPage,
                            bool singleRowIsLumpSum) {
    const int n = int(c.rows.size());
    QVector<SlipPage> pages;
    if (n == 0)
        return pages;
    // Once the first instalment is paid, the lump sum is no longer offered.
    const bool lumpFirst = !c.noLumpSumSlip && !c.rows[0].paid;
    const Slip lump{true, 0, n, choice.deadline, LumpSumAmount(choice, c)};
    // The number k is the position in the loaded rows, so the plan depends on the order of the
    // query.
    auto instalment = [&](int k) {   // k from 1
        const SlipScheduleRow& r = c.rows[k - 1];
        return Slip{false, k, n, r.due, r.amount};
    };
    // A single row gives one slip at most, either the lump sum or the instalment, and none when it
    // is paid.
    if (n == 1) {
        if (!c.rows[0].paid)
            pages.push_back({(lumpFirst || singleRowIsLumpSum) ? lump : instalment(1)});
        return pages;
    }
    int next = 1;
    for (bool first = true;; first = false) {
        SlipPage page;
        if (first && lumpFirst) {
            page.push_back(lump);
        } else {
            while (next <= n && c.rows[next - 1].paid)
                ++next;
            // Nothing unpaid is left, so no empty page is added.
            if (next > n)
                break;
            page.push_back(instalment(next++));
        }
        while (page.size() < perPage && next <= n)
            page.push_back(instalment(next++));
        pages.push_back(page);
        if (next > n)
            break;
    }
    return pages;
}

// Returns the first problem found, or an empty text. The lump-sum slip has instalment 0 and shows
// that number in the messages.
QString ValidateSlips(const SlipCustomer& c, const QVector<SlipPage>& pages, bool giro) {
    const QString who = c.shownNumber() + " " + c.name;
    if (c.number.size() != 7)
        return QStringLiteral("고객번호가 올바르지 않습니다: ") + who;
    for (const SlipPage& page : pages)
        for (const Slip& s : page) {
            // The giro rules are tested first, so their message wins over the general ones below.
            if (giro) {
                const QString e =
                    ValidateGiroSlip({c.prefix(), c.sequence(), c.name, s.instalment, s.date, s.amount});
                if (!e.isEmpty())
                    return e;
            }
            if (!s.date.isValid())
                return QStringLiteral("%1회 예정일이 올바르지 않습니다: ").arg(s.instalment) + who;
            if (s.amount < 0 || s.amount > kMaxAmount)
                return QStringLiteral("%1회 금액이 올바르지 않습니다: ").arg(s.instalment) + who;
        }
    return QString();
}

int ProductFontSize(const QString& product) {
    // Measured in CP949 bytes, two for a Korean syllable: nine syllables make 18 and keep size 14,
    // ten make 20 and get 13.
    const int bytes = Cp949Length(product);
    if (bytes <= 18)
        return 14;
    return bytes == 20 ? 13 : 12;
}

void WriteStatusLog(DbConnection& db, const QVector<StatusLogRow>& rows) {
    // One transaction covers all rows, so they are committed together after the last insert.
    Transaction t(db);
    Query q(db);
    for (const StatusLogRow& r : rows)
        q.sql("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values (:o, :c, :d, :t)")
            .bind("o", r.office)
            .bind("c", r.customer)
            .bind("d", DateParam(r.day))
            .bind("t", r.text)
            .exec();
    t.commit();
}
