/*
 * Reads one customer and works out the amounts shown beside it. LoadInquiryCustomer takes the
 * customer record, writes the principal and overdue amount computed from the schedule into the
 * record's summary sheet, then adds gifts and calls by the stored number. The three list loaders
 * each run one query and can be called again on their own after a write. ComputeOverdue,
 * SchedulePrincipal and CallGrid touch no database and work only on what they are given.
 */
#include "inquiry/customer_view.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "ledger/contract_sheet.h"
#include "ledger/customer_numbers.h"

std::optional<InquiryCustomer> LoadInquiryCustomer(DbConnection& db, const QString& number) {
    auto record = LoadCustomerRecord(db, number);
    if (!record)
        return std::nullopt;
    InquiryCustomer c;
    c.record = std::move(*record);
    TextGrid& s = c.record.sheet;
    s.setCell(sheet::Principal.row, sheet::Principal.column, SchedulePrincipal(c.record.schedule));
    const QString balance = s.cell(sheet::Balance.row, sheet::Balance.column);
    // A balance of "0" makes ComputeOverdue return nothing, which becomes an empty overdue cell
    // here, not "0".
    s.setCell(sheet::Overdue.row, sheet::Overdue.column,
              ComputeOverdue(c.record.schedule, balance, Today()).value_or(QString()));
    // The lists are keyed by the number from the record, not by the typed one, which may hold "-".
    c.gifts = LoadGifts(db, c.record.number);
    c.calls = LoadCalls(db, c.record.number);
    return c;
}

QVector<StatusRow> LoadStates(DbConnection& db, const QString& storedNumber) {
    Query q(db);
    // The id breaks ties, so of two states on one day the later inserted comes first.
    q.sql("select 작업일, 작업상황 from 상황 where 고객번호 = :n order by 작업일 desc, id desc")
        .bind("n", storedNumber)
        .open();
    QVector<StatusRow> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text("작업일"), q.text("작업상황")});
    return out;
}

QVector<GiftRow> LoadGifts(DbConnection& db, const QString& storedNumber) {
    Query q(db);
    q.sql("select 발송일, 품목, 수량, 비고, Row from 사은품 where 고객번호 = :n order by 발송일, Row, id")
        .bind("n", storedNumber)
        .open();
    QVector<GiftRow> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text("발송일"), q.text("품목"), q.text("수량"), q.text("비고"), int(q.number("Row"))});
    return out;
}

QVector<InquiryCall> LoadCalls(DbConnection& db, const QString& storedNumber) {
    Query q(db);
    // The left join keeps calls whose consultant code has no row in 상담.
    q.sql("select t.통화날자, t.통화시간, t.통화내용, t.약속일자, c.상담자 from 통화 t "
          "left join 상담 c on c.상담코드 = t.상담자코드 where t.고객번호 = :n "
          "order by t.통화날자 desc, t.통화시간 desc, t.id desc")
        .bind("n", storedNumber)
        .open();
    QVector<InquiryCall> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.text("통화날자"), q.text("통화시간"), q.text("통화내용"), q.text("약속일자"), q.text("상담자")});
    return out;
}

namespace {
qint64 cellAmount(const QString& text) { return Won::ParseOrZero(text).value(); }
}  // namespace

std::optional<QString> ComputeOverdue(const TextGrid& g, const QString& balanceText, const QDate& today) {
    if (balanceText.trimmed() == QLatin1String("0"))
        return std::nullopt;
    qint64 due = 0, settled = 0;
    for (int r = 1; r < g.rowCount(); ++r) {
        const QString day = g.cell(r, 1).trimmed();
        if (day.isEmpty())
            continue;
        const QDate d = TextDate(day);
        // A line due today is not overdue yet. Payments on lines left out here are not counted
        // either, so paying a later instalment early does not lower the overdue amount.
        if (!d.isValid() || d >= today)
            continue;
        due += cellAmount((g.cell(r, 2)));
        settled += cellAmount((g.cell(r, 5))) + cellAmount((g.cell(r, 6))) +
                   cellAmount((g.cell(r, 7)));
    }
    // Two past lines of 100,000, one paid in full, the other with 30,000 paid and 20,000 discount:
    // 200,000 less 150,000 gives 50,000.
    const qint64 overdue = due - settled;
    return overdue < 0 ? QStringLiteral("0") : Won(overdue).text();
}

QString SchedulePrincipal(const TextGrid& g) {
    qint64 sum = 0;
    // Unlike the overdue sum, lines without a due date count too.
    for (int r = 1; r < g.rowCount(); ++r)
        sum += cellAmount((g.cell(r, 2)));
    return Won(sum).text();
}

TextGrid CallGrid(const QVector<InquiryCall>& calls) {
    // Three calls need four rows; none still gives two, the header and an empty one.
    TextGrid g(7, std::max<int>(2, calls.size() + 1));
    g.setHeader({"No", "통화일자", "시간", "통화내용", "약속일자", "상담자", ""});
    for (int i = 0; i < calls.size(); ++i) {
        const InquiryCall& c = calls[i];
        const int r = i + 1;
        g.setCell(r, 0, QString::number(r));
        g.setCell(r, 1, c.date);
        // "14:05:33" shows as "14:05"; column 6 keeps the full time, which identifies the call.
        g.setCell(r, 2, c.time.left(5));
        g.setCell(r, 3, c.content);
        g.setCell(r, 4, c.promise);
        g.setCell(r, 5, c.consultant);
        g.setCell(r, 6, c.time);
    }
    return g;
}
