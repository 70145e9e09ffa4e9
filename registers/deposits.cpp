/*
 * Lists, adds and deletes deposits whose payer is unknown. Saving checks the typed fields, parses
 * the amount and stamps the row with the moment of entry; that time of day later serves, with
 * name, bank and amount, to find the row for deletion. Stored rows are marked in the list so that
 * the filler row of an empty table cannot be taken for one.
 */
#include "registers/deposits.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"

#include <QDateTime>

namespace registers {

namespace {
const QString kNotice = QStringLiteral("알림");
}

RowTable DepositStore::list() {
    Query q(db_);
    q.sql("select 성명, 은행명, 금액, 입금일, 정리일, 기타, 입력일, 시간 from 미상 order by 성명, 입력일, 시간").open();
    const ColumnKind text = ColumnKind::Text, date = ColumnKind::Date;
    RowTable t({{"No", ColumnKind::Number},
                {"성명", text},
                {"은행명", text},
                {"금액", ColumnKind::Amount},
                {"입금일", date},
                {"정리일", date},
                {"기타", text},
                {"입력일", text},
                {"시간", text},
                {QString(), text, 80, "구분"}});
    // The number is taken before the row is appended, so counting starts at 1. "New" goes into the
    // column that has no title but is found under the name "구분".
    for (q.first(); !q.eof(); q.next())
        t.appendRow({t.rowCount() + 1, q.text(0), q.text(1), WonCell(q.number(2)), DateCell(q.text(3)),
                     DateCell(q.text(4)), q.text(5), q.text(6), q.text(7), QString("New")});
    if (t.rowCount() == 0)
        t.appendRow();
    return t;
}

// The range is tested first, so the cell is read only for a row that exists.
bool DepositStore::IsDepositRow(const RowTable& list, int row) {
    return row >= 0 && row < list.rowCount() && list.text(row, "구분") == "New";
}

// This looks only at whether both are filled; the bank name and whether the amount is a number are
// checked in save().
bool DepositStore::CanSave(const QString& name, const QString& amount) {
    return !name.trimmed().isEmpty() && !amount.trimmed().isEmpty();
}

SaveResult DepositStore::save(const Deposit& d) {
    if (d.name.trimmed().isEmpty())
        return SaveRefused({"성명을 입력하십시오", kNotice}, 0);
    if (d.bank.trimmed().isEmpty())
        return SaveRefused({"은행명을 입력하십시오", kNotice}, 1);
    if (d.amount.trimmed().isEmpty())
        return SaveRefused({"금액을 입력하십시오", kNotice}, 2);
    const auto typed = Won::Parse(d.amount, Won::Empty::Zero);
    if (!typed)
        return SaveRefused(NotANumber(d.amount), 2);
    const qint64 amount = typed->value();
    // The clock is read once so that day and time belong to the same instant, even around
    // midnight.
    const QDateTime now = Now();
    Query q(db_);
    q.sql("insert into 미상 (성명, 은행명, 금액, 입금일, 정리일, 기타, 입력일, 시간, 사업장코드) "
          "values (:name, :bank, :amount, :dep, :clear, :remark, :day, :time, :office)")
        .bind("name", d.name.trimmed())
        .bind("bank", d.bank.trimmed())
        .bind("amount", amount)
        .bind("dep", DateParam(d.depositDate))
        .bind("clear", DateParam(d.clearDate))
        .bind("remark", TextParam(d.remark.trimmed()))
        .bind("day", DateParam(now.date()))
        .bind("time", now.time().toString("HH:mm:ss"))
        .bind("office", TextParam(d.officeCode.trimmed()))
        .exec();
    return Saved(SaveDone::Inserted);
}

DeleteResult DepositStore::remove(const Deposit& d, const QString& time, const Ask& ask) {
    if (d.name.trimmed().isEmpty())
        return Removed(DeleteDone::Nothing);
    const auto typed = Won::Parse(d.amount, Won::Empty::Zero);
    if (!typed)
        return DeleteRefused(NotANumber(d.amount));
    const qint64 amount = typed->value();
    // Counting and deleting share this binding and the condition below, so the question is asked
    // about the same rows that are then deleted. Name and bank are trimmed as in save(); otherwise
    // a typed blank would keep a stored row from matching.
    auto bindKey = [&](Query& q) {
        q.bind("name", d.name.trimmed()).bind("bank", d.bank.trimmed()).bind("amount", amount).bind("time", time);
    };
    const QString where = " from 미상 where 성명 = :name and 은행명 = :bank and 금액 = :amount and 시간 = :time";
    Query q(db_);
    q.sql("select count(*)" + where);
    bindKey(q);
    q.open();
    if (!q.first() || q.number(0) == 0)
        return DeleteRefused({"지울 입금 미상 기록이 없습니다. 목록에서 기록을 골라 주십시오", kNotice});
    if (!ask({"참으로 이 기록을 삭제하시겠습니까?", kNotice}))
        return Removed(DeleteDone::Declined);
    q.sql("delete" + where);
    bindKey(q);
    // The number of rows is passed on because equal deposits saved within the same second share
    // this key.
    return Removed(DeleteDone::Deleted, q.exec());
}

}  // namespace registers
