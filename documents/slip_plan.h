// What the giro and deposit slip runs print for one customer: the customer's
// values, the schedule rows, the lump-sum amount chosen on the tab, and the
// slips laid out in pages.
#pragma once

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

class DbConnection;

struct SlipScheduleRow {
    int instalment = 0;        // 회수
    QDate due;                 // 예정일 (invalid when empty or not a date)
    qint64 amount = 0;         // 금액
    qint64 paidAmount = 0;     // 납부금액
    bool paid = false;         // 납부
};

struct SlipCustomer {
    QString number;            // 7 characters, no "-"
    QString name;
    QString office;            // 사업장코드
    QString product;           // 품목명
    QString mailTo;            // 우송지: three address numbers
    QString areaCode[3];
    QString phone[3];
    bool noLumpSumSlip = false;   // 보류 first mark ("할인용지 출력안함")
    bool holdMailings = false;    // 보류 second mark ("신규발송 보류")
    qint64 lumpSumAmount = 0;     // 일시불
    qint64 totalAmount = 0;       // 총금액
    QVector<SlipScheduleRow> rows;   // in instalment order

    QString prefix() const { return number.left(3); }
    QString sequence() const { return number.mid(3, 4); }
    QString shownNumber() const { return prefix() + "-" + sequence(); }
};

// The customer and the schedule rows, ordered by 회수; nothing when no
// customer has the number ("123-0456" or "1230456").  Throws DbError.
std::optional<SlipCustomer> LoadSlipCustomer(DbConnection& db, const QString& number);

// How the lump-sum slip's amount is found.
struct LumpSumChoice {
    enum class Mode { Fixed, Ratio, Once };
    Mode mode = Mode::Once;
    QString fixedAmount;       // the typed amount ("1,500,000"); empty reads as 0
    int ratio = 95;            // percent of the total amount, 90 to 100
    QDate deadline;            // the lump-sum slip's date
};

// Empty when the choice can be used, else the message.
QString ValidateLumpSumChoice(const LumpSumChoice& choice);
// The lump-sum amount for the customer (the choice validated).
qint64 LumpSumAmount(const LumpSumChoice& choice, const SlipCustomer& customer);

struct Slip {
    bool lumpSum = false;
    int instalment = 0;        // 0 for the lump sum, else the row's position
    int rowCount = 0;          // the customer's schedule rows
    QDate date;
    qint64 amount = 0;
};

using SlipPage = QVector<Slip>;

// The slips of one customer in pages of `perPage`: the lump-sum slip first
// unless the customer takes none or the first row is paid; the first slot of
// a page passes over paid rows, the other slots take the rows as they come;
// a customer with one row gets that row's unpaid slip as the lump-sum slip
// (`singleRowIsLumpSum`, the giro slips) or, when the lump sum comes first,
// the lump-sum slip alone.
QVector<SlipPage> PlanSlips(const SlipCustomer& customer, const LumpSumChoice& choice, int perPage,
                            bool singleRowIsLumpSum);

// Checks every slip's date and amount (and, for giro slips, that the
// instalment fits two digits) before anything is printed; empty when
// all can be printed, else the message naming the customer.
QString ValidateSlips(const SlipCustomer& customer, const QVector<SlipPage>& pages, bool giro);

// The product name's size on the slips: 14 points up to 18 bytes, 13 for
// exactly 20, else 12.
int ProductFontSize(const QString& product);

// One 상황 row of a slip run.
struct StatusLogRow {
    QString office;
    QString customer;          // 7 characters
    QDate day;
    QString text;
};

// Writes the rows in one transaction; throws DbError (nothing written).
void WriteStatusLog(DbConnection& db, const QVector<StatusLogRow>& rows);
