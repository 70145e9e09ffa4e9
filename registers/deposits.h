// Deposits of unidentified payers (미상): money that came in from a payer not
// known as a customer.  Rows are only added and deleted; a row is told apart
// by its name, bank, amount and time of entry.
#pragma once

#include "registers/register_store.h"

#include <QDate>

namespace registers {

struct Deposit {
    QString name, bank, amount;     // as typed ("1,234,000")
    QDate depositDate, clearDate;
    QString remark;
    QString officeCode;             // the desk's default workplace
};

class DepositStore {
public:
    explicit DepositStore(DbConnection& db) : db_(db) {}

    // The list by name: No, 성명, 은행명, 금액, 입금일, 정리일, 기타, 입력일,
    // 시간 and the marker "New" of a stored row.  An empty table gives one
    // empty row, which cannot be picked (IsDepositRow).
    RowTable list();
    static bool IsDepositRow(const RowTable& list, int row);
    // Whether "F4 저장" is on after a change of the amount: the name and the
    // amount are both filled.
    static bool CanSave(const QString& name, const QString& amount);

    // Adds the deposit with today's date and the time of the save.
    SaveResult save(const Deposit& d);
    // Deletes the rows with the name, bank and amount (trimmed, as they were
    // stored) entered at `time` after the question; says so when none matches.
    DeleteResult remove(const Deposit& d, const QString& time, const Ask& ask);

private:
    DbConnection& db_;
};

}  // namespace registers
