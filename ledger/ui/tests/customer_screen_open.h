// Screen tests: the customer entry screen as the desk opens it for office
// 0002, over a test database and the two lookup cursors it shares.
#pragma once

#include "core/db.h"
#include "ledger/ui/customer_entry_screen.h"

#include <memory>

// The cursors by number and by name are (re)opened first, as the frame does
// before it opens the screen.  The screen is sized but not shown.
inline std::unique_ptr<TfrmRNCustom> MakeCustomerScreen(DbConnection& db, Query& qryCode, Query& qryName,
                                                        int grade) {
    qryCode.sql("select 고객번호, 사업장코드 from 고객 order by 고객번호").open();
    qryName.sql("select 고객명, 고객번호, 사업장코드 from 고객 order by 고객명").open();
    auto s = std::make_unique<TfrmRNCustom>(RNCustomContext{&db, grade, "0002", &qryCode, &qryName, {}});
    s->resize(1280, 740);
    return s;
}
