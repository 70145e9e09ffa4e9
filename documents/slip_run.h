// What the giro and deposit slip runs share: the request from the tab and
// the end of a run.  A run is prepared in full first (every customer read,
// every amount and date checked, every page recorded); nothing is printed
// when a check fails.  The 상황 rows are written only after the print job has
// ended with the document printed, in one transaction.
#pragma once

#include "documents/slip_plan.h"
#include "print/print_canvas.h"
#include "print/print_offsets.h"

#include <QStringList>

class PrintOutput;

// The list of the inquiry screen that is active: the search result, the send
// list or the assigned list, its customer numbers in order.
struct ActiveCustomerList {
    enum class Kind { Search, Send, Assigned };
    Kind kind = Kind::Search;
    QStringList numbers;
};

// The customers of a run: the shown customer, or (not `shownOnly`) the
// customers of the search or send list; the assigned list prints nobody.
QStringList RunCustomers(bool shownOnly, const QString& shownCustomer, const ActiveCustomerList& list);

struct SlipRunRequest {
    // The shown customer, or the customers of the active list in its order.
    QStringList customers;
    bool shownCustomerOnly = true;
    LumpSumChoice lumpSum;
    PrintOffsets offsets;
    QDate today;
};

// The request of a run from the tab: the shown customer or the list, the
// lump-sum choice, the desk's offsets, today.
SlipRunRequest MakeSlipRunRequest(bool shownCustomerOnly, const QString& shownCustomer,
                                  const ActiveCustomerList& list, const LumpSumChoice& lumpSum,
                                  const PrintOffsets& offsets);

// The customers a run prints: nothing (with the message) when the shown
// customer is missing or holds mailings; customers of a list who hold
// mailings are passed over.  Throws DbError.
bool ChooseSlipCustomers(DbConnection& db, const SlipRunRequest& request, QVector<SlipCustomer>* chosen,
                         QString* message);

// The customers of a run and the slip pages of each, every slip checked
// before anything is drawn: false with the message when the lump-sum choice,
// a customer or a slip is refused.  Throws DbError.
bool PlanSlipRun(DbConnection& db, const SlipRunRequest& request, int slipsPerPage, bool giro,
                 QVector<SlipCustomer>* customers, QVector<QVector<SlipPage>>* plans, QString* message);

// Sends the document to the output (a run without pages prints nothing) and,
// once it has been printed, writes the log rows.  False with the message
// (empty when the user cancelled the preview): nothing is written then.
bool FinishSlipRun(DbConnection& db, PrintOutput& output, const PrintDocument& doc,
                   const QVector<StatusLogRow>& log, QString* message);
