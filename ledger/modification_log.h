// The modification log of the customer entry screen: one 수정기록 row per
// modify that was saved, with the customer's main contract values before and
// after, and the history search of the side tab "수정기록".
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_loader.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct ModificationRow {
    QString officeCode;     // 사업장코드: the registered workplace on screen
    QString date;           // 수정일자 "yyyy-mm-dd"
    QString time;           // 시간 "HH:MM:SS"
    QString user;           // 컴퓨터: the logged-in user's name
    QString number;         // 고객번호, stored form
    QString name;           // 고객명
    LoadedContract before;  // 접수일 .. 잔액
    LoadedContract after;   // 접수일2 .. 잔액2
    bool operator==(const ModificationRow&) const = default;
};

// The filter of the history search.
struct HistoryFilter {
    bool byNumber = false;              // cbCNum
    QString fromPrefix, fromSequence;   // txtFSNum, txtFLNum
    QString toPrefix, toSequence;       // txtTSNum, txtTLNum
    bool byDate = true;                 // cbViewDate
    QDate start, last;                  // dtStart, dtLast (both included)
    bool onlyChanged = false;           // cbOnlyChange
};

// The four number-range fields of the history tab and what typing into them
// does: the from-fields copy into the to-fields, cbCNum follows whether any
// field holds text.
struct HistoryRangeFields {
    QString fs, fl, ts, tl;
    bool byNumber = false;
    enum Field { FS, FL, TS, TL, None };
    // The field `changed` now holds `text`; returns the field that takes the
    // focus because this one is full (None when it stays; TL full → None, the
    // screen moves on to dtStart).
    Field changed(Field field, const QString& text);
};

namespace modlog {

// The values after the change, read from the contract sheet (cell(row,
// column)): 접수일 (1,1), 총금액 (6,0), 계약금 (6,2), 개월 (6,4), 월정액 (6,5),
// 잔액 (8,2); the amounts without separators, an empty amount "0".
LoadedContract ContractFromSheet(const TextGrid& sheet);

// Inserts one row; runs inside the caller's transaction.  Throws DbError.
void Append(DbConnection& db, const ModificationRow& row);

// The rows that meet the filter, newest first.  Throws DbError.
QVector<ModificationRow> Search(DbConnection& db, const HistoryFilter& filter);

// The history grid sgModify: 12 columns, two header rows, two rows per log
// row (before, after); one blank pair when there are none.
TextGrid HistoryGrid(const QVector<ModificationRow>& rows);
const QVector<int>& HistoryWidths();

}  // namespace modlog
