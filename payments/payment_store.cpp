#include "payments/payment_store.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/safe_files.h"
#include "payments/payment_settings.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace payments {

namespace {

void insertRows(DbConnection& db, const CardRow& r) {
    Transaction tx(db);
    Query q(db);
    q.sql("insert into 카드 (사업장코드, 고객번호, 결제구분, 승인구분, 거래구분, 단말기번호, 카드번호, 유효년월, "
          "카드사, 매입사, 금액, 공급가, 세액, 할부, 승인일시, 승인번호, 입력번호, 메시지, 상담코드, 담당코드, 확인) "
          "values (:office, :cust, :pay, :appr, :deal, :term, :card, :valid, :company, :acq, :amount, :supply, "
          ":vat, :months, :at, :no, :input, :msg, :consult, :seller, :checked)")
        .bind("office", TextParam(r.officeCode))
        .bind("cust", TextParam(r.customerNo))
        .bind("pay", r.payKind)
        .bind("appr", r.approvalKind)
        .bind("deal", TextParam(r.dealKind))
        .bind("term", TextParam(r.terminal))
        .bind("card", TextParam(r.cardNumber))
        .bind("valid", TextParam(r.validity))
        .bind("company", TextParam(r.cardCompany))
        .bind("acq", TextParam(r.acquirer))
        .bind("amount", r.amount)
        .bind("supply", r.supply)
        .bind("vat", r.vat)
        .bind("months", QString::number(r.months))
        .bind("at", TextParam(r.approvedAt))
        .bind("no", TextParam(r.approvalNo))
        .bind("input", TextParam(r.inputNumber))
        .bind("msg", TextParam(r.message))
        .bind("consult", TextParam(r.consultCode))
        .bind("seller", TextParam(r.sellerCode))
        .bind("checked", false)
        .exec();
    Query s(db);
    s.sql("insert into 상황 (사업장코드, 고객번호, 작업일, 작업상황) values (:office, :cust, :day, :text)")
        .bind("office", TextParam(r.officeCode))
        .bind("cust", TextParam(r.customerNo))
        .bind("day", DateParam(r.workDate))
        .bind("text", r.workText)
        .exec();
    tx.commit();
}

QJsonObject toJson(const CardRow& r) {
    QJsonObject o;
    o["office"] = r.officeCode;   o["customer"] = r.customerNo;  o["pay"] = r.payKind;
    o["approval"] = r.approvalKind; o["deal"] = r.dealKind;      o["terminal"] = r.terminal;
    o["card"] = r.cardNumber;     o["validity"] = r.validity;    o["company"] = r.cardCompany;
    o["acquirer"] = r.acquirer;   o["amount"] = QString::number(r.amount);
    o["supply"] = QString::number(r.supply); o["vat"] = QString::number(r.vat);
    o["months"] = r.months;       o["at"] = r.approvedAt;        o["no"] = r.approvalNo;
    o["input"] = r.inputNumber;   o["message"] = r.message;      o["consult"] = r.consultCode;
    o["seller"] = r.sellerCode;   o["day"] = DateText(r.workDate); o["work"] = r.workText;
    return o;
}

CardRow fromJson(const QJsonObject& o) {
    CardRow r;
    r.officeCode = o["office"].toString();   r.customerNo = o["customer"].toString();
    r.payKind = o["pay"].toString();         r.approvalKind = o["approval"].toString();
    r.dealKind = o["deal"].toString();       r.terminal = o["terminal"].toString();
    r.cardNumber = o["card"].toString();     r.validity = o["validity"].toString();
    r.cardCompany = o["company"].toString(); r.acquirer = o["acquirer"].toString();
    r.amount = o["amount"].toString().toLongLong();
    r.supply = o["supply"].toString().toLongLong();
    r.vat = o["vat"].toString().toLongLong();
    r.months = o["months"].toInt();          r.approvedAt = o["at"].toString();
    r.approvalNo = o["no"].toString();       r.inputNumber = o["input"].toString();
    r.message = o["message"].toString();     r.consultCode = o["consult"].toString();
    r.sellerCode = o["seller"].toString();   r.workDate = TextDate(o["day"].toString());
    r.workText = o["work"].toString();
    return r;
}

bool writeJournal(const QVector<CardRow>& rows) {
    const QString path = PendingJournalPath();
    if (rows.isEmpty()) {
        QFile::remove(path);
        return true;
    }
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const CardRow& r : rows)
        f.write(QJsonDocument(toJson(r)).toJson(QJsonDocument::Compact) + "\n");
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return f.commit();
}

}  // namespace

QVector<CardRow> PendingPayments(QString* problem) {
    QVector<CardRow> rows;
    const files::FileRead f = files::ReadFile(PendingJournalPath(), files::kPendingJournalBytes);
    if (problem)
        *problem = f.status == files::ReadStatus::Missing ? QString() : f.message;
    if (!f.ok())
        return rows;
    for (const QByteArray& line : f.bytes.split('\n'))
        if (!line.trimmed().isEmpty())
            rows << fromJson(QJsonDocument::fromJson(line).object());
    return rows;
}

StoreResult StorePayment(DbConnection& db, const CardRow& row) {
    StoreResult res;
    try {
        insertRows(db, row);
        res.stored = true;
    } catch (const DbError& e) {
        res.error = e.message();
        // A journal that is not read is not replaced: it may hold approvals.
        QString problem;
        QVector<CardRow> rows = PendingPayments(&problem);
        rows << row;
        res.journaled = problem.isEmpty() && writeJournal(rows);
        if (!problem.isEmpty())
            res.error += "\n" + problem;
    }
    return res;
}

int RetryPendingPayments(DbConnection& db, QString* error) {
    const QVector<CardRow> rows = PendingPayments();
    if (rows.isEmpty())
        return 0;
    QVector<CardRow> left;
    for (const CardRow& r : rows) {
        try {
            insertRows(db, r);
        } catch (const DbError& e) {
            if (error)
                *error = e.message();
            left << r;
        }
    }
    writeJournal(left);
    return int(left.size());
}

}  // namespace payments
