// Advances paid to sellers (가불): the filtered list with its total, the
// entry of one advance and the printout.
#pragma once

#include "print/print_canvas.h"
#include "reports/report_filters.h"

#include <QDate>
#include <QString>
#include <QVector>

class DbConnection;

struct AdvanceFilter {
    enum class Dates { After, On, Before, Between };
    Dates dates = Dates::Between;
    QDate from, to;
    QString sellerCode;           // empty for every seller
    QString amountText;           // "" or "0": no amount condition
    bool atMost = true;           // "작은 금액"; false: "큰 금액" (at least)
};

struct AdvanceRow {
    QString sellerName, paidOn, content;
    qint64 amount = 0;
};

struct AdvanceResult {
    QVector<AdvanceRow> rows;
    qint64 total = 0;
};

// Throws DbError; a non-numeric amount text throws ConversionError.
AdvanceResult ListAdvances(DbConnection& db, const AdvanceFilter& filter);
ReportTable AdvancesTable(const AdvanceResult& result);

struct AdvanceEntry {
    QString sellerItem;           // the chosen item of the seller list
    QDate paidOn;                 // the "from" date of the page
    QString amountText, content, officeCode;
};
struct AdvanceSaveResult {
    bool saved = false;
    QString message;              // why nothing was saved
};
// Inserts one advance; nothing for "모두", an amount that is not a positive
// number, or a failing statement — each with its message.
AdvanceSaveResult SaveAdvance(DbConnection& db, const AdvanceEntry& entry);

// The header lines and the rows of the table as the page shows them, 50 a
// page.
struct AdvancePrintHeader {
    QString sellerText, periodText, amountText;   // amountText "" when none
};
QString AdvancePeriodText(const AdvanceFilter& filter);
PrintDocument AdvancesPrintout(const ReportTable& table, const AdvancePrintHeader& header, qint64 total);
