// Screen tests: the customer entry screen as the desk opens it for office
// 0002, over a test database and the two lookup cursors it shares.
#pragma once

#include "core/db.h"
#include "ledger/ui/customer_entry_screen.h"

#include <memory>

// The cursors by number and by name are (re)opened first, as the frame does
// before it opens the screen.  The screen is sized but not shown.
inline std::unique_ptr<TfrmRNCustom> MakeCustomerScreen(DbConnection& db, CustomerCursor& qryCode,
                                                        CustomerCursor& qryName, int grade) {
    qryCode.open();
    qryName.open();
    DeskSession session;
    session.db = &db;
    session.grade = grade;
    session.officeCode = "0002";
    session.qryCode = &qryCode;
    session.qryName = &qryName;
    auto s = std::make_unique<TfrmRNCustom>(session);
    s->resize(1280, 740);
    return s;
}
