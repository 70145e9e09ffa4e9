// A customer's legal-collection record in the database "rule": the court
// cases and titles of debt (사건), the limitation dates (시효) and the legal
// costs by stage (법비용).  Every stored row is loaded; a save replaces
// exactly the rows that were loaded (others that another desk added since
// stay), in one transaction, and refuses rows it could not store whole.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

class DbConnection;

struct BondCase {
    QString title;        // 채무명의
    QString number;       // 사건번호
    QString name;         // 사건명
    QString court;        // 법원
    QString served;       // 송달일  "yyyy-mm-dd" or ""
    QString finalised;    // 확정일
    QString entered;      // 기재일 (the judgement's entry)
    QString other;        // 기타
    bool isEmpty() const;
    bool operator==(const BondCase&) const = default;
};

struct BondLimitation {
    QString expires;      // 소멸일
    QString extended;     // 연장일
    bool isEmpty() const { return expires.trimmed().isEmpty() && extended.trimmed().isEmpty(); }
    bool operator==(const BondLimitation&) const = default;
};

struct BondCostStage {
    int stage = 0;        // 차수, from 1
    qint64 service = 0;   // 송달료 (인지및송달료)
    qint64 advance = 0;   // 예납비
    qint64 additional = 0;// 추납비
    qint64 other = 0;     // 기타비
    qint64 sum() const { return service + advance + additional + other; }
    bool operator==(const BondCostStage&) const = default;
};

struct BondRecord {
    QString customer;                 // 7 characters, no "-"
    QVector<BondCase> cases;          // ordered by 사건번호
    QVector<BondLimitation> limitations;
    QVector<BondCostStage> costs;     // ordered by 차수
    // The stored rows that were loaded, which a save replaces.
    QVector<qint64> caseIds, limitationIds, costIds;
    qint64 totalCosts() const;
};

// The customer number as stored: digits without "-".
QString BondCustomerNumber(const QString& number);

// Every row of the customer in the three tables.  Throws DbError.
BondRecord LoadBondRecord(DbConnection& db, const QString& customer);

// Each save: with no customer nothing happens (false, empty message); a row
// that cannot be stored whole is refused with a message naming it and
// nothing changes; the loaded rows are deleted and the given ones inserted in
// one transaction.  When a loaded row is gone (another desk saved the same
// record meanwhile) nothing changes and the message says to load again; when
// the customer's 고객 row is gone (deleted) nothing changes either.  On
// success the saved table of `record` holds what is stored now (reloaded,
// with the new ids); its other tables stay as they were loaded.
// DbError is caught into the message.
bool SaveBondCases(DbConnection& db, BondRecord& record, const QString& office, const QVector<BondCase>& cases,
                   QString* message);
bool SaveBondLimitations(DbConnection& db, BondRecord& record, const QString& office,
                         const QVector<BondLimitation>& rows, QString* message);
bool SaveBondCosts(DbConnection& db, BondRecord& record, const QString& office, const QVector<BondCostStage>& stages,
                   QString* message);

// Checks of the screen's rows before a save; empty when they can be stored.
// Rows wholly empty are passed over; a case with any other cell filled needs
// its 사건번호; dates must be "yyyy-mm-dd" dates.
QString ValidateBondCases(const QVector<BondCase>& cases);
QString ValidateBondLimitations(const QVector<BondLimitation>& rows);

// The courts whose 지방 contains the text, ordered by 지방, 지원, 법원.
struct Court {
    QString region, branch, court, address;
    // 지방 + " " + 지원 + " " + 법원, or 지방 + " " + 법원 without a branch.
    QString label() const;
};
QVector<Court> FindCourts(DbConnection& db, const QString& text);
