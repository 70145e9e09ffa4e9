// Giro slips, three a page (slots 888 tenths of a millimetre apart), each
// with its scan line in OCR-B, and the giro notice that lists them.
#pragma once

#include "documents/giro_notice.h"
#include "documents/slip_run.h"

class PrintCanvas;

struct GiroRun {
    PrintDocument document;
    GiroNotice notice;               // completed: header, one record a slip, trailer
    QVector<StatusLogRow> log;
    int slips = 0;
};

// Prepares the run: every customer read and every slip checked before any
// page is drawn.  False with the message when anything would not print;
// the run is then empty.  Throws DbError.
bool PrepareGiroRun(DbConnection& db, const SlipRunRequest& request, const GiroSettings& settings,
                    GiroRun* run, QString* message);

// One slip in slot 0, 1 or 2 of the page.
void DrawGiroSlip(PrintCanvas& canvas, int slot, const Slip& slip, const SlipCustomer& customer,
                  const QString& scanLine, const PrintOffsets& offsets);

// "일시불용" for the lump sum, else "12회중 3".
QString GiroSlipLabel(const Slip& slip);

// The log text of a giro run for the customer.
QString GiroLogText(const SlipCustomer& customer, const QDate& deadline);

// The records that "추가하기" adds for the shown customer: with one schedule
// row, the lump-sum record (deadline, the customer's lump-sum amount); with
// more, that lump-sum record unless the customer takes no lump-sum slip,
// then every row not paid (nor part paid) under its 회수.
QVector<GiroNoticeSlip> HandNoticeSlips(const SlipCustomer& customer, const QDate& deadline);

// Adds all of them or, when one cannot be written, none (false with the
// message naming the customer).
bool AddHandNoticeSlips(GiroNotice& notice, const QVector<GiroNoticeSlip>& slips, QString* message);
