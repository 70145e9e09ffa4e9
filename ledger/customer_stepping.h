// The frame's shared customer cursors (qryCode by number, qryName by name)
// and stepping through customers with them.
//
// A cursor holds the key of its current customer only, never the customer
// table: moving to the next or previous customer asks the database for the
// neighbour of that key in the cursor's order (an index seek), so that a
// desk with many customers neither loads nor scans them all.  The cursor sees
// customers as they are now: one added after it was opened is reached, one
// deleted is skipped.
//
// Orders: by 고객번호; by name, customers without a name first (by number),
// then by 고객명 with 고객번호 as the tie.  Texts are compared by code point
// on both engines (core/prefix_range.h).
#pragma once

#include <QString>
#include <optional>

class DbConnection;

class CustomerCursor {
public:
    enum Order { ByNumber, ByName };
    CustomerCursor(DbConnection& db, Order order) : db_(&db), order_(order) {}

    // On the first customer of the order (no current customer when there are none).
    void open() { first(); }
    Order order() const { return order_; }

    // No current customer.
    bool isEmpty() const { return !has_; }
    bool eof() const { return !has_; }

    // Each returns whether it moved to a customer; next and prior stay where
    // they are at the end or the start.
    bool first();
    bool last();
    bool next();
    bool prior();
    // On the first customer in this order whose 고객번호 begins with `text`;
    // unmoved when none does.
    bool locate(const QString& text);
    // On the customer of this number; unmoved when there is none.
    bool moveTo(const QString& number);

    // 고객번호, 고객명 or 사업장코드 of the current customer ("" without one).
    QString text(const QString& column) const;
    // How many customers there are now (a count, not a held result).
    int rowCount() const;

private:
    struct Row {
        QString number, name, office;
        bool nameNull = false;
    };
    std::optional<Row> fetch(const QString& where, const QString& order, const QString& a = {},
                             const QString& b = {}, const QString& prefix = {}) const;
    bool take(const std::optional<Row>& row);
    std::optional<Row> nextRow() const;
    std::optional<Row> priorRow() const;
    std::optional<Row> firstRow() const;
    std::optional<Row> lastRow() const;
    QString num() const;
    QString name() const;

    DbConnection* db_;
    Order order_;
    bool has_ = false;
    Row row_;
};

struct SteppedCustomer {
    QString number;      // 고객번호
    QString officeCode;  // 사업장코드
};

// Locates the first customer whose 고객번호 begins with `typed` (the cursor
// stays where it was when none does), moves one customer on (+1) or back
// (−1), staying on the last or first at the ends, and returns it.  Nothing
// for an empty text or when there are no customers.
std::optional<SteppedCustomer> StepCustomerCursor(CustomerCursor& cursor, const QString& typed, int direction);

// After this desk saved or removed a customer: each cursor on the customer of
// `currentNumber`, or on its first customer when that number is gone.
void RefreshCustomerCursors(DbConnection& db, CustomerCursor& byNumber, CustomerCursor& byName,
                            const QString& currentNumber);
