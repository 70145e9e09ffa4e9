// The arrears list: customers behind with their instalments, one row per
// customer with the first open (or first) instalment, the days it is
// overdue, the balance and the people in charge; the long-term nonpayer
// marking of the listed customers; the records handed to the SMS form.
#pragma once

#include "core/row_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DbConnection;

struct ArrearsFilter {
    // Customer-number range: from prefix and sequence, to prefix and sequence.
    QString fromPrefix, fromSequence, toPrefix, toSequence;
    int fromDays = 1;      // overdue days, both ends included;
    int toDays = 1;        // a "to" below the "from" means no upper end
    bool unpaidOnly = true;
    bool legalOnly = false;
    QString officeCode;    // empty: every workplace
};

struct ArrearsRow {
    QString customerNo;    // 7 characters, no "-"
    QString name;
    QString residentNo;    // 13 digits as stored
    QString address;
    qint64 collected = 0;
    qint64 balance = 0;
    qint64 monthly = 0;
    QString saleDate;
    QString dueDate;       // earliest due date of the selected instalments
    QString paidDate;      // earliest payment date of those, or empty
    qint64 round = 0;      // smallest instalment number of those
    qint64 overdueDays = 0;
    QString sellerName, sellerCode, officeCode;
    QString extraSellers;  // names joined by ", "
    QString canvasser;
    QString mobile;        // 휴대폰, else 삐삐

    // The 21 values of a row of the list (ArrearsColumns): No, 선택 (empty),
    // 고객번호 "123-4567", 성명, 주민번호, 주소, 수금액, 잔액, 월약정액 (Won),
    // 판매일, 예정일, 납부일자 (dates), 납부회차, 연체일수, 담당명, 담당코드,
    // 사업장코드, 추가담당, 섭외자, 구분 "New", 휴대폰.
    QList<QVariant> values(int number) const;
    // The same as the grid shows them (the cells of an assignment line).
    QStringList cells(int number) const;
};

// Grid columns of the list.
enum ArrearsColumn {
    acNo, acMark, acCustomerNo, acName, acResidentNo, acAddress, acCollected, acBalance, acMonthly,
    acSaleDate, acDueDate, acPaidDate, acRound, acOverdue, acSellerName, acSellerCode, acOfficeCode,
    acExtraSellers, acCanvasser, acKind, acMobile, acColumnCount
};
// The columns of the list, named by their titles without blanks ("성명",
// "잔액", "월약정액", ...); 담당코드, 사업장코드 and 구분 are hidden.
QList<ColumnSpec> ArrearsColumns();
QStringList ArrearsTitles();
// The rows as the list shows them, numbered from 1.
RowTable ArrearsTable(const QVector<ArrearsRow>& rows);

// The rows, ordered by customer number.  One statement for the list, one
// for the additional sellers of every listed customer and one for the
// canvassers, whatever the number of rows.  `progress` (rows read) may be
// empty.  Throws DbError.
QVector<ArrearsRow> RunArrearsReport(DbConnection& db, const ArrearsFilter& filter, const QDate& today,
                                     const std::function<void(int)>& progress = {});
// The same, handing each row to `sink` as it is read (nothing is held);
// returns the number of rows.
int RunArrearsReport(DbConnection& db, const ArrearsFilter& filter, const QDate& today,
                     const std::function<void(const ArrearsRow&)>& sink);

// "123-4567" → "1234567"; anything else as it is, trimmed.
QString PlainCustomerNo(const QString& shown);

// Long-term nonpayer marking: 통화결과 "5" for every listed customer that
// exists, in one transaction (each changed row's version goes up by one,
// so that a desk holding the customer sees the change).  Returns how many customers were changed.
// Throws DbError (nothing is changed then).
int MarkLongTermNonpayers(DbConnection& db, const QStringList& customerNumbers);

// One record of the SMS form's customer list.
struct SmsRecord {
    bool chosen = false;
    QString name;
    QString customerNo;    // as shown, "123-4567"
    QString mobile;
    QString dueDate;
    QString amount;        // the monthly amount as shown
    QString officeCode;
};
// The records for the rows of the list that name a customer.
QVector<SmsRecord> BuildSmsRecords(const RowTable& list);
// One own-company line per 자사 row (업체명 | 대표자 | 주소 | 사업자번호 | DDD |
// 전화 | 그룹주소 | 사용자ID | 연동키 | 단말기번호 | 예비 | 사업장코드), in the
// order the form's list shows them (each inserted at the top), and the index
// of the first whose workplace code is `officeCode` (-1 when none).
QStringList OwnCompanyLines(DbConnection& db, const QString& officeCode, int* chosen);
