// Everything the customer entry screen shows of one stored customer, read in
// one go into a plain record: the customer row with the names of its seller,
// product and canvasser, the contract values, the instalment schedule, the
// extra products and sellers, the status board, the calls and the presents.
//
// The screen fills every field from a record, and a default record is the
// empty form, so that nothing of one customer can stay on screen under the
// next one.
#pragma once

#include "core/text_grid.h"

#include <QString>
#include <QVector>
#include <optional>

class DbConnection;
class Query;

// The contract as it stood when loaded: 접수일, 총금액, 계약금, 개월, 월정액, 잔액.
struct LoadedContract {
    QString receiptDate;
    QString total = "0", downPayment = "0", months = "0", monthly = "0", balance = "0";
    bool operator==(const LoadedContract&) const = default;
};

struct ExtraItem {
    QString code, name;
    bool operator==(const ExtraItem&) const = default;
};

struct StatusRow {
    QString date, text;
    bool operator==(const StatusRow&) const = default;
};

struct CallRow {
    QString date, time, content, consultant, promise;
    bool operator==(const CallRow&) const = default;
};

struct PresentRow {
    QString date, item, quantity, note;
    bool operator==(const PresentRow&) const = default;
};

struct CustomerRecord {
    QString number;            // stored form, "1230001"
    QString officeCode;        // 사업장코드
    QString name;
    QString residentFront, residentBack;
    QString address[3], zipcode[3], areaCode[3], phone[3];
    QString mobile, mobile2, head, workplace, mailTo, payerNumber, registeredMail;
    int state = 0;             // 통화결과 "0".."8"
    int work = 0;              // 업무처리 "0".."6", empty → 0
    bool credit = false;       // 신용조회
    bool noDiscountSlip = false;   // 보류, first character "1"
    bool holdMailings = false;     // 보류, second character "1"
    bool legal = false;        // 법처리
    QString note;              // 참고, trimmed
    qint64 fee = 0;            // 수수료; 0 when null
    QString returnedAmount = "0";  // txtBI: what a full return took back
    qint64 rowVersion = 0;     // 행버전 as read

    // The contract sheet's value cells (10 columns, 6 rows; caption columns
    // 0, 2, 5 and 7 stay empty here).  cell(row, column).
    TextGrid sheet = TextGrid(10, 6);
    // The 13-column schedule: header row 0, one data row per line, one empty
    // data row when there is none.
    TextGrid schedule = EmptySchedule();

    QVector<ExtraItem> extraProducts;
    QVector<ExtraItem> extraSellers;
    QVector<StatusRow> status;
    QVector<CallRow> calls;
    QVector<PresentRow> presents;
    LoadedContract contractBefore;

    static TextGrid EmptySchedule();
    static const QStringList& ScheduleHeader();
};

// Reads the customer of a stored number (with or without "-").
std::optional<CustomerRecord> LoadCustomerRecord(DbConnection& db, const QString& number);

// Opens the schedule lines of a stored number (without "-") in the order the
// grid lists them, with the columns of the grid: 회수, 예정일, 금액,
// 납부일자, 정리일자, 납부금액, 할인, 추가, 수금자 (the collector's name),
// 수금자코드, 납부, 마감, 수수료.  Throws DbError.
void OpenScheduleLines(Query& q, const QString& storedNumber);
// The lines of an opened schedule as the entry screen's grid shows them,
// amounts written by `amountText`; one empty line when there is none.
TextGrid ScheduleGridOf(Query& q, QString (*amountText)(qint64));
