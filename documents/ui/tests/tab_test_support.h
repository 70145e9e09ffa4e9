// What the tab tests share: a print job stand-in and the customers.
#pragma once

#include "core/db.h"
#include "print/print_output.h"
#include "testing/test_database.h"
#include "widgets/msgbox.h"

#include <QStringList>

// Counts pages instead of printing: print() adds the document's pages to an int the caller owns,
// which must outlive the output, and returns the outcome fixed at construction. The functions
// after it seed a customer with monthly unpaid instalments, count the rows of a table and collect
// the texts of the message boxes shown so far.
class StandInOutput : public PrintOutput {
public:
    StandInOutput(bool printed, int* pages) : printed_(printed), pages_(pages) {}
    bool print(const PrintDocument& doc) override {
        *pages_ += int(doc.pages.size());
        return printed_;
    }

private:
    bool printed_;
    int* pages_;
};

inline void AddSlipCustomer(TestDatabase& t, const QString& number, const QString& name, int rows) {
    t.exec("insert into 고객 (사업장코드, 고객번호, 고객명, 보류, 일시불, 총금액) values (:p0, :p1, :p2, '00', 900000, 1000000)",
           {"0001", number, name});
    // Due dates are a month apart: k = 1 falls on 2024-01-25, k = 3 on 2024-03-25.
    for (int k = 1; k <= rows; ++k)
        t.exec("insert into 고객할부 (사업장코드, 고객번호, 회수, 예정일, 금액, 납부금액, 납부) "
               "values (:p0, :p1, :p2, :p3, :p4, 0, :p5)",
               {"0001", number, k, QDate(2024, 1, 25).addMonths(k - 1), 100000, false});
}

inline int CountRows(TestDatabase& t, const QString& table) {
    Query q(t.db());
    q.sql("select count(*) as n from " + table).open();
    q.first();
    return int(q.number("n"));
}

inline QStringList BoxTexts() {
    QStringList out;
    for (const ShownBox& b : ZRSys->Dlg->shown())
        out << b.text;
    return out;
}
