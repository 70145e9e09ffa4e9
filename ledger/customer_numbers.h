// Customer numbers on the customer entry screen: the next free sequence under
// a 3-digit prefix, the existence check of a complete number, the number
// search by prefix and the customer pick lists by number or by name.
//
// A customer number is a 3-character prefix and a 4-digit sequence, stored
// joined ("1230001") and shown with a "-" ("123-0001").  Every typed text
// travels as a bound parameter; "begins with" is a range of the indexed
// column (core/prefix_range.h), so % and _ are plain characters.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <optional>

class DbConnection;

// "1230001" → "123-0001"; shorter texts unchanged.
QString DisplayCustomerNumber(const QString& stored);
// "123-0001" → "1230001" (every "-" removed, trimmed).
QString StoredCustomerNumber(const QString& shown);
// 1 → "0001", 12 → "0012".
QString SequenceText(int sequence);
// "8501011234567" → "850101-1234567"; six characters or fewer unchanged.
QString DisplayResidentNumber(const QString& stored);

struct NumberProposal {
    QString sequence;          // "0001".."9999"; empty when the prefix is full
    bool prefixFull = false;   // the prefix's highest sequence is 9999
};

// The found customer of a complete number.
struct NumberLookup {
    QString name;
    qint64 total = 0;          // 총금액: 0 for a courier customer nobody completed
    QString officeCode;
};

// One row of the number-search list (by prefix, ordered by name).
struct NumberSearchRow {
    QString number;            // stored form
    QString name, resident, head, workplace, mobile, address, officeCode;
    qint64 total = 0;
};

// One row of the customer pick list.
struct CustomerPickRow {
    QString number;            // stored form
    QString name, resident, head, workplace, mobile, address, officeCode;
};

// A select for a grid that reads in pages (widgets/paged_query_model.h): the
// statement without an order, its key columns (never Null) and parameters.
struct PagedSelect {
    QString select;
    QStringList keys;
    QVector<QPair<QString, QVariant>> params;
};

class CustomerNumbers {
public:
    explicit CustomerNumbers(DbConnection& db) : db_(db) {}

    // The next free sequence under a prefix of exactly 3 characters (one
    // above the highest stored one, "0001" when there is none).  At 9999 the
    // prefix is full and no sequence is proposed.
    NumberProposal propose(const QString& prefix);

    // The customer of a complete number (with or without "-").
    std::optional<NumberLookup> find(const QString& number);

    // The customers whose number begins with the prefix, by name (code
    // point order) and number: one pass, each customer once.
    QVector<NumberSearchRow> searchByPrefix(const QString& prefix);
    // The same search for a paged grid: the columns of NumberSearchRow, then
    // 정렬명 (the name, "" without one), in the order of 정렬명 and 고객번호.
    // A 3-character prefix holds up to 9,999 customers: the first page is
    // shown without reading them all.
    PagedSelect searchByPrefixPaged(const QString& prefix) const;

    // Pick lists: numbers beginning with the prefix, ordered by number; names
    // beginning with the text, ordered by name.
    QVector<CustomerPickRow> pickByNumber(const QString& prefix);
    QVector<CustomerPickRow> pickByName(const QString& name);
    // The name pick list a page at a time, for a list that reads on as it
    // scrolls: up to `limit` rows of pickByName's after the row `after` (the
    // last of the page before; none for the first page).  A one-character
    // name may match thousands of customers: the first page is read without
    // the rest.
    QVector<CustomerPickRow> pickByNamePage(const QString& name, const std::optional<CustomerPickRow>& after,
                                            int limit);

private:
    QVector<CustomerPickRow> pick(const QString& column, const QString& text, const QString& order,
                                  const QString& after = {}, const QVector<QVariant>& afterValues = {},
                                  int limit = 0);
    DbConnection& db_;
};
