/*
 * Builds and maintains the grid of customers whose 총금액 is 0, so that they can be completed one by
 * one. LoadList fills the grid from the database, and FindRow and LoadRowCustomer go from a grid
 * row to a number and from there to the stored record. After a completion RemoveRow takes the row
 * out first, and RowAfterRemoval then picks the next current row from the shortened list.
 */
#include "ledger/courier_list.h"

#include "core/db.h"
#include "ledger/customer_numbers.h"

namespace courier {

const QStringList& Header() {
    static const QStringList h = {"No",     "고객번호", "고객명",   "주소",     "직장명",       "휴대폰",  "참고",
                                  "등기번호", "우송지",  "섭외코드", "우편번호", "전화지역번호", "전화번호"};
    return h;
}

const QVector<int>& Widths() {
    static const QVector<int> w = {30, 70, 200, 300, 200, 0, 140, 140, 0, 0, 0, 0, 0};
    return w;
}

TextGrid EmptyList() {
    TextGrid g(ColumnCount, 2);
    g.setHeader(Header());
    return g;
}

TextGrid LoadList(DbConnection& db) {
    TextGrid list = EmptyList();
    Query q(db);
    // The address that the first digit of 우송지 names: 1, 2, anything else 3.
    q.sql("select 고객번호, 고객명, 직장명, 휴대폰, 참고, 등기번호, 우송지, 섭외자코드, "
          "주소1, 주소1우편, 주소1전화DD, 주소1전화, 주소2, 주소2우편, 주소2전화DD, 주소2전화, "
          "주소3, 주소3우편, 주소3전화DD, 주소3전화 from 고객 where 총금액 = 0 order by 고객번호")
        .open();
    if (q.isEmpty())
        return list;
    // One row more than the query returned, because row 0 holds the header and data starts at row
    // 1.
    list.setRowCount(q.rowCount() + 1);
    int row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        const QString mailTo = q.text("우송지");
        const QString slot = mailTo.startsWith('1') ? "1" : mailTo.startsWith('2') ? "2" : "3";
        list.setRow(row, {QString::number(row), DisplayCustomerNumber(q.text("고객번호")), q.text("고객명"),
                          q.text("주소" + slot), q.text("직장명"), q.text("휴대폰"), q.text("참고"),
                          q.text("등기번호"), mailTo, q.text("섭외자코드"), q.text("주소" + slot + "우편"),
                          q.text("주소" + slot + "전화DD"), q.text("주소" + slot + "전화")});
    }
    return list;
}

int FindRow(const TextGrid& list, const QString& number) {
    // Going through the stored form first lets either form of the number match the displayed form
    // in the grid.
    const QString shown = DisplayCustomerNumber(StoredCustomerNumber(number));
    if (shown.isEmpty())
        return -1;
    for (int r = 1; r < list.rowCount(); ++r)
        if (list.cell(r, Number) == shown)
            return r;
    return -1;
}

void RemoveRow(TextGrid& list, int row) {
    if (row < 1 || row >= list.rowCount())
        return;
    DeleteGridRow(list, row);
    for (int r = 1; r < list.rowCount(); ++r)
        list(r, No) = IsBlankRow(list, r) ? QString() : QString::number(r);
}

int RowAfterRemoval(const TextGrid& list, int removed) {
    if (list.rowCount() < 2)
        return -1;
    // Expects the list after the removal: with rows 1 to 3 left, removed 2 gives 2 and removed 4
    // gives 3.
    return std::min(std::max(removed, 1), list.rowCount() - 1);
}

bool IsBlankRow(const TextGrid& list, int row) {
    if (row < 1 || row >= list.rowCount())
        return true;
    return list.cell(row, Number).trimmed().isEmpty();
}

std::optional<CustomerRecord> LoadRowCustomer(DbConnection& db, const TextGrid& list, int row) {
    if (IsBlankRow(list, row))
        return std::nullopt;
    return LoadCustomerRecord(db, list.cell(row, Number));
}

}  // namespace courier
