// The writes of the customer entry screen: saving a new customer with its
// contract, extra products, extra sellers and instalment schedule; modifying
// a stored customer (the whole record for grades 1-4, the personal data for
// grades 5-6) with its modification-log row; deleting a customer with every
// row that belongs to it.
//
// Each write is one transaction over every table it touches: a refusal of
// the data server leaves the database as it was.  A modify writes only over
// the row version that the screen read (고객.행버전): when another desk or an
// import changed the customer meanwhile, it refuses and asks for a reload.
// Customer numbers are unique in 고객; a new customer whose proposed number
// another desk took first is saved under the next free number, and the
// result says so.
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_loader.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_totals.h"
#include "ledger/entry_write_result.h"

#include <QString>

class DbConnection;

// What the screen holds besides the customer's fields (CustomerRecord).
struct EntryContext {
    QString prefix;             // txtRegCFNum
    QString sequence;           // txtRegCLNum
    QString registeredOffice;   // lbRegOffice: workplace of a new customer and of the 고객 row
    QString customerOffice;     // CustomerOfficeCode: workplace of the side rows a modify rewrites
    // The sequence the screen proposed under `prefix` (empty when the user
    // typed the number): a save finding that number taken by another desk
    // moves on to the next free one instead of refusing.
    QString proposedSequence;
    QString userName;           // the session's user name: author of the log row
    bool fullModify = true;     // contract sheet enabled (grades 1-4); else personal data only
    // The key of this new customer's save, made before the first try and
    // kept by the screen until the save is known to have been stored: a
    // repeat finds the customer it stored instead of saving it again.
    QString saveKey;
};

// A modify: how it ended, and what the screen needs besides.
struct ModifyDone {
    // Where the screen puts the focus after a refusal.
    enum class Focus { None, PrefixField, PartialReturnAmount } focus = Focus::None;
    // The courier-new list row that the completed customer left (-1: none).
    int courierRowRemoved = -1;
};
using ModifyOutcome = ResultOf<ModifyDone>;

// A save of a new customer: how it ended, and what the screen needs besides.
struct SaveNewDone {
    enum class Path { None, Inserted, CourierModified } path = Path::None;
    enum class Focus { None, Office } focus = Focus::None;
    QString savedNumber;        // stored form of the number the customer got
    bool numberMoved = false;   // another desk had taken the proposed number
    NumberProposal next;        // the next free sequence under the prefix
    ModifyOutcome modify;       // the courier path
};
using SaveNewOutcome = ResultOf<SaveNewDone>;

class CustomerWriter {
public:
    explicit CustomerWriter(DbConnection& db) : db_(db) {}

    // "저 장": inserts the customer of the form.  A number of the courier-new
    // list hands over to Modify.  A save whose key (context.saveKey) is
    // stored already reports the customer it stored and writes nothing; a
    // connection lost during the COMMIT is settled by looking the key up.  On success the form shows what was written
    // (zeros in the empty amount cells) and `next` holds the proposal for the
    // next customer.
    SaveNewOutcome SaveNew(CustomerRecord& form, const EntryContext& context, TextGrid* courierList);

    // " 수 정": writes the form over the stored customer and its modification
    // log row.  On success the form carries the new row version, the schedule
    // as stored (amounts right-aligned), a return moved into 반입액, and the
    // values after the change as the "before" of the next modify; the
    // customer's row leaves the courier-new list.
    ModifyOutcome Modify(CustomerRecord& form, const EntryContext& context, TextGrid* courierList);

    // "삭 제": asks, then deletes the customer and its rows in every table
    // (the legal tables included).
    Result Delete(const QString& prefix, const QString& sequence, const LedgerAsker& ask);

    static QString DeleteQuestion() {
        return QStringLiteral("참으로 이 고객을 삭제하시겠습니까?\r\n고객을 삭제하면 모든 기록이 삭제됩니다");
    }

    // The schedule of a customer as the screen shows it after a modify:
    // header, one line per row (amounts "#,#0" padded to 14), one empty line when
    // there is none.  Throws DbError.
    static TextGrid ReadScheduleGrid(DbConnection& db, const QString& number);

    void setStepHook(WriteStepHook hook) { hook_ = std::move(hook); }

private:
    void step(const QString& name) {
        if (hook_)
            hook_(name);
    }
    bool exists(const QString& number);
    // Serializes new numbers under a prefix until the transaction ends.
    void lockPrefix(const QString& prefix);
    void insertCustomer(const CustomerRecord& f, const EntryContext& c, const QString& number, bool newCall,
                        const ContractAmounts& contract);
    void replaceExtras(const CustomerRecord& f, const QString& number, const QString& office, bool deleteFirst);
    // The schedule lines a write stores, the contract and the customer's totals.
    struct Written {
        QVector<ScheduleLineValues> lines;
        ContractAmounts contract;
        CustomerTotals totals;
    };
    static Written Lines(const CustomerRecord& f);
    void writeSchedule(const Written& w, const QString& number, const QString& office, qint64 version);

    DbConnection& db_;
    WriteStepHook hook_;
};
