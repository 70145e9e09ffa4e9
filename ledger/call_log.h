// The call log of the customer entry screen: saving a call with the
// customer's resulting state, rewriting the text of a listed call, and the
// call list newest first.
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_loader.h"
#include "ledger/entry_write_result.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

// The call panel as the user left it.
struct CallEntry {
    QString customerNumber;            // the two number fields joined
    QString officeCode;                // the desk's workplace, for a new row
    QString consultantCode;            // the logged-in user
    QString text;                      // txtCallNY
    QDate callDate;                    // dtCallDate
    // dtCallTime of a call copied from the list ("HH:MM"); none for a fresh
    // entry, which is always inserted.
    std::optional<QString> listedTime;
    std::optional<QDate> promise;      // dtCallPromise when cbCall is ticked
    int callState = 0;                 // cbCallState: 통화.통화결과 0-6
    int customerState = 0;             // cbUserState: 고객.통화결과 0-8
    // The customer's row version as the screen read it; the state update
    // refuses when another desk changed the customer since.
    qint64 seenVersion = 0;
};

// A call saved: how it ended, and what the screen shows after it.
struct CallSaved {
    enum class Action { Nothing, StateOnly, Inserted, TextRewritten } action = Action::Nothing;
    QString cleanedText;               // the memo without "`", to show
    qint64 rowVersion = 0;             // the customer's row version after the save
    QVector<CallRow> calls;            // the list reloaded (when something was saved)
};
using CallSaveOutcome = ResultOf<CallSaved>;

class CallLog {
public:
    explicit CallLog(DbConnection& db) : db_(db) {}

    static QString EditQuestion() { return QStringLiteral("기존 통화 내역을 수정하시겠습니까?"); }
    static QString EditCaption() { return QStringLiteral("통화 내역"); }

    // Saves the call: the customer's state and the call (a new row, or the
    // new text of the listed call when the user says Yes) in one
    // transaction.  `ask` answers the question about an existing call.
    CallSaveOutcome Save(const CallEntry& entry, const LedgerAsker& ask);

    // The customer's calls, newest first.  Throws DbError.
    QVector<CallRow> List(const QString& customerNumber);

    void setStepHook(WriteStepHook hook) { hook_ = std::move(hook); }

private:
    void step(const QString& name) {
        if (hook_)
            hook_(name);
    }
    DbConnection& db_;
    WriteStepHook hook_;
};

// The call list sgRepCall: 6 columns (No, 통화일자, 통화시간, 내용, 상담자,
// 약속일자), one header row, one blank row when there is no call.
TextGrid CallListGrid(const QVector<CallRow>& calls);
const QVector<int>& CallListWidths();

// What a click on a list row copies into the panel: none for the blank row
// (it carries no date, so nothing stored can be touched by it).
struct ListedCall {
    QDate date;
    QString time;
    QString text;
    std::optional<QDate> promise;
};
std::optional<ListedCall> CallFromListRow(const TextGrid& list, int row);
