// One customer as the inquiry screen shows it: the customer row with the
// names of its seller, product, canvasser and collector (the summary grid),
// the schedule, the extra sellers and products, the states, the gifts with
// their Row and the calls with their full time; and the overdue amount.
#pragma once

#include "core/text_grid.h"
#include "ledger/customer_loader.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

struct GiftRow {
    QString date, item, quantity, note;
    int row = 0;
};

struct InquiryCall {
    QString date;       // 통화날자 "yyyy-mm-dd"
    QString time;       // 통화시간 as stored (identifies the call)
    QString content, promise, consultant;
};

struct InquiryCustomer {
    CustomerRecord record;      // fields, summary values (record.sheet), schedule
    QVector<GiftRow> gifts;
    QVector<InquiryCall> calls;
};

// Nothing when no customer has the number (with or without "-").  Throws DbError.
std::optional<InquiryCustomer> LoadInquiryCustomer(DbConnection& db, const QString& number);

// The customer's states (상황), newest first.  Throws DbError.
QVector<StatusRow> LoadStates(DbConnection& db, const QString& storedNumber);

// The customer's gifts and calls (newest call first).  Throws DbError.
QVector<GiftRow> LoadGifts(DbConnection& db, const QString& storedNumber);
QVector<InquiryCall> LoadCalls(DbConnection& db, const QString& storedNumber);

// The overdue amount of a schedule grid (header row 0; 예정일 column 1, 금액
// 2, 납부금액 5, 할인 6, 추가 7): the amounts of the lines due strictly
// before `today` less what was settled on them, "0" when negative, "#,#0".
// Nothing when the balance text reads "0" (the cell keeps what it holds).
std::optional<QString> ComputeOverdue(const TextGrid& schedule, const QString& balanceText, const QDate& today);

// The sum of the schedule's 금액 ("할부원금"), "#,#0".
QString SchedulePrincipal(const TextGrid& schedule);

// The call grid sgCall: No, 통화일자, 시간 (HH:MM), 통화내용, 약속일자, 상담자,
// and the full 통화시간 hidden; header row and one empty row without calls.
TextGrid CallGrid(const QVector<InquiryCall>& calls);
