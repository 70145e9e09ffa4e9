// What the notices read of the shown customer: number, name, addresses, the
// contract and the schedule, the product with its maker, the extra products.
#pragma once

#include "documents/own_company.h"

#include <QStringList>
#include <QVector>
#include <optional>

class DbConnection;

struct NoticeInstalment {
    QString due;        // 예정일, "yyyy-mm-dd"
    qint64 amount = 0;  // 금액
    qint64 paid = 0;    // 납부금액
};

struct NoticeCustomer {
    QString number;     // 7 characters, no "-"
    QString name;       // as stored (the letters trim where they say so)
    QString address[3];
    QString zip[3];
    QString residentFront, residentBack;
    QString payerNumber;
    QString mailTo;     // 우송지: giro, register and dunning mail address numbers
    QString office;     // 사업장코드
    bool holdMailings = false;   // 보류 second mark ("신규발송 보류")
    QString saleDate;   // 판매일
    QString collectDate;   // 수금일
    QString productCode;
    QString productName;   // "" when no 품목 row has the code
    QString maker;         // 제조회사 of that row
    bool productFound = false;
    QStringList extraProducts;   // 추가품목
    qint64 total = 0, collected = 0, balance = 0;
    int months = 0;
    QVector<NoticeInstalment> rows;   // in instalment order

    QString prefix() const { return number.left(3); }
    QString sequence() const { return number.mid(3, 4); }
    QString shownNumber() const { return prefix() + "-" + sequence(); }
    QString residentNumber() const;   // front "-" back; "" when either is empty
    // The third mark picks the dunning address: "1" the first, "2" the
    // second, anything else the third.
    int mailingIndex() const;
    QString mailingAddress() const { return address[mailingIndex()]; }
    QString mailingZip() const { return zip[mailingIndex()]; }
    // The product with " 등" when there are extra products.
    QString productWithEtc() const;
    // The product and every extra product, joined by ", ".
    QString productList() const;
};

// The first row whose paid amount is 0: its number (from 1) and amount.  With
// no such row, the number of rows and an amount of 0 (`found` false).
struct FirstUnpaid {
    int number = 0;
    qint64 amount = 0;
    qint64 nextAmount = 0;   // the row after it, paid or not; 0 past the end
    bool found = false;
};
FirstUnpaid FindFirstUnpaid(const NoticeCustomer& customer);

// The visitor list of the register application: one item per 상담 row,
// "상담자 [상담코드]", in code order.  Throws DbError.
QStringList LoadConsultantItems(DbConnection& db);

// The customer ("1234567" or "123-4567"); nothing when no customer has the
// number.  Throws DbError.
std::optional<NoticeCustomer> LoadNoticeCustomer(DbConnection& db, const QString& number);
