/*
 * Takes a slip run from the tab's choice to the logged print job. MakeSlipRunRequest gathers the
 * request, PlanSlipRun checks the lump-sum choice, has ChooseSlipCustomers load the customers and
 * plans the pages of each, and FinishSlipRun prints the drawn document before it logs. A refusal
 * comes back as false with a message, while a DbError from loading customers passes through to the
 * caller.
 */
#include "documents/slip_run.h"

#include "core/db.h"
#include "core/helpers.h"
#include "print/print_output.h"

QStringList RunCustomers(bool shownOnly, const QString& shownCustomer, const ActiveCustomerList& list) {
    if (shownOnly)
        return {shownCustomer};
    // The assigned list yields no numbers even when it holds some; ChooseSlipCustomers then
    // succeeds with nobody chosen, so the run is empty, not refused.
    return list.kind == ActiveCustomerList::Kind::Assigned ? QStringList() : list.numbers;
}

bool ChooseSlipCustomers(DbConnection& db, const SlipRunRequest& request, QVector<SlipCustomer>* chosen,
                         QString* message) {
    chosen->clear();
    message->clear();
    if (request.shownCustomerOnly) {
        const QString number = request.customers.value(0).trimmed();
        // The hyphen is removed for this test only, so "-" or an empty list counts as no customer
        // while the loader gets the number with its hyphen.
        if (QString(number).remove('-').isEmpty()) {
            *message = QStringLiteral("출력할 고객이 없습니다.");
            return false;
        }
        auto c = LoadSlipCustomer(db, number);
        if (!c) {
            *message = QStringLiteral("고객을 찾을 수 없습니다: ") + number;
            return false;
        }
        if (c->holdMailings) {
            *message = QStringLiteral("신규발송 보류 고객입니다: ") + c->shownNumber() + " " + c->name;
            return false;
        }
        chosen->push_back(*c);
        return true;
    }
    for (const QString& number : request.customers) {
        auto c = LoadSlipCustomer(db, number);
        // One unknown number refuses the whole list; customers loaded before it stay in `chosen`,
        // which counts only on true.
        if (!c) {
            *message = QStringLiteral("고객을 찾을 수 없습니다: ") + number;
            return false;
        }
        if (!c->holdMailings)
            chosen->push_back(*c);
    }
    return true;
}

bool FinishSlipRun(DbConnection& db, PrintOutput& output, const PrintDocument& doc,
                   const QVector<StatusLogRow>& log, QString* message) {
    message->clear();
    if (!doc.isEmpty() && !output.print(doc)) {
        *message = output.error();
        return false;
    }
    // Reached with an empty document too. A false from here comes after the printing, so the
    // message speaks of the record.
    try {
        WriteStatusLog(db, log);
    } catch (const DbError& e) {
        *message = QStringLiteral("출력 기록을 저장하지 못했습니다: ") + e.message();
        return false;
    }
    return true;
}

bool PlanSlipRun(DbConnection& db, const SlipRunRequest& request, int slipsPerPage, bool giro,
                 QVector<SlipCustomer>* customers, QVector<QVector<SlipPage>>* plans, QString* message) {
    const QString e = ValidateLumpSumChoice(request.lumpSum);
    if (!e.isEmpty()) {
        *message = e;
        return false;
    }
    if (!ChooseSlipCustomers(db, request, customers, message))
        return false;
    for (const SlipCustomer& c : *customers) {
        // Appended without clearing, so `plans` must come in empty for plans[i] to belong to
        // customers[i].
        plans->push_back(PlanSlips(c, request.lumpSum, slipsPerPage, giro));
        const QString refused = ValidateSlips(c, plans->back(), giro);
        if (!refused.isEmpty()) {
            *message = refused;
            return false;
        }
    }
    return true;
}

SlipRunRequest MakeSlipRunRequest(bool shownCustomerOnly, const QString& shownCustomer,
                                  const ActiveCustomerList& list, const LumpSumChoice& lumpSum,
                                  const PrintOffsets& offsets) {
    SlipRunRequest request;
    request.shownCustomerOnly = shownCustomerOnly;
    request.customers = RunCustomers(shownCustomerOnly, shownCustomer, list);
    request.lumpSum = lumpSum;
    request.offsets = offsets;
    request.today = Today();
    return request;
}
