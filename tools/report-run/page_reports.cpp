/*
 * Maps a report name and its text options to a filter, runs the matching query and hands the
 * result to the caller's print function one line at a time. The options shared by several reports,
 * such as the period, the codes and the number range, are parsed once before the name is looked at
 * branch by branch. Plain tables go through printTable and tables with grouped headings through
 * printBanded. A false result means the name is unknown; a bad date gives true with the error text
 * set, so a caller has to look at both.
 */
#include "tools/report-run/page_reports.h"

#include "core/db.h"
#include "core/helpers.h"
#include "reports/advances.h"
#include "reports/balances.h"
#include "reports/call_log_report.h"
#include "reports/discounts_income.h"
#include "reports/fees_ledger.h"
#include "reports/region_sales.h"
#include "reports/returns_report.h"
#include "reports/sales_by_seller.h"

QStringList PageReportFlags() { return {"--by-date", "--instalments", "--failed", "--no-period", "--promise"}; }

QString PageReportUsage() {
    return "  seller | advances | region | returns | double-returns | balances | discounts | income | calls |\n"
           "  fees | ledger | ledger-recent\n"
           "          [--from yyyy-mm-dd] [--to yyyy-mm-dd] [--office CODE] [--seller CODE] [--product CODE]\n"
           "          [--first NNN-NNNN] [--last NNN-NNNN] [--kind COLLECTOR] [--by-date] [--instalments]\n"
           "          [--failed] [--no-period] [--promise]\n";
}

namespace {

void printTable(const ReportTable& t, const std::function<void(const QStringList&)>& print) {
    print(t.titles());
    for (int r = 0; r < t.rowCount(); ++r)
        print(t.rowTexts(r));
}

// Prints two heading lines, the rows and a footer, so the output has the number of rows plus three
// lines, even for an empty table.
void printBanded(const BandedTable& t, const std::function<void(const QStringList&)>& print) {
    QStringList bands, captions;
    for (const BandedBand& b : t.bands) {
        bands << b.caption;
        // A band's caption stands over its first column and empty cells fill the rest, which keeps
        // the later bands aligned: a span of 4 gives the caption and three empty cells.
        for (int i = 1; i < b.span; ++i)
            bands << QString();
    }
    for (const BandedColumn& c : t.columns)
        captions << c.caption;
    print(bands);
    print(captions);
    for (int r = 0; r < t.rows.size(); ++r) {
        QStringList cells;
        for (int c = 0; c < t.columns.size(); ++c)
            cells << t.shown(r, c);
        print(cells);
    }
    print(t.footer());
}

// Splits both ends at the hyphen: "100-0000" becomes "100" and "0000". An option that was not
// given yields two empty parts, and a value without a hyphen leaves the second part empty.
NumberRange rangeOf(const QHash<QString, QString>& o) {
    const QString first = o.value("--first"), last = o.value("--last");
    return {first.section('-', 0, 0), first.section('-', 1, 1), last.section('-', 0, 0), last.section('-', 1, 1)};
}

}  // namespace

bool RunPageReport(DbConnection& db, const QString& name, const QHash<QString, QString>& o,
                   const std::function<void(const QStringList&)>& print, QString* error) {
    static const QStringList names{"seller",   "advances", "region", "returns", "double-returns", "balances",
                                   "discounts", "income",  "calls",  "fees",    "ledger",         "ledger-recent"};
    // Checked before the dates, so an unknown name returns false with the error text untouched,
    // whatever the other options hold.
    if (!names.contains(name))
        return false;
    const QDate today = Today();
    // Without options the period runs from the first of this month to today: on 2026-06-15 that is
    // 2026-06-01 to 2026-06-15.
    const QDate from = o.contains("--from") ? TextDate(o.value("--from")) : QDate(today.year(), today.month(), 1);
    const QDate to = o.contains("--to") ? TextDate(o.value("--to")) : today;
    // Both dates must be valid even when --no-period is given, and no query has run yet at this
    // point. The order of the two dates is not checked.
    if (!from.isValid() || !to.isValid()) {
        *error = "dates are written yyyy-mm-dd";
        return true;
    }
    const QString office = o.value("--office"), seller = o.value("--seller"), product = o.value("--product");
    const NumberRange numbers = rangeOf(o);
    if (name == "seller") {
        SellerSalesFilter f{office, seller, product, !o.contains("--no-period"), from, to, false, {}, {}};
        printTable(SellerSalesTable(RunSellerSales(db, f)), print);
    } else if (name == "advances") {
        AdvanceFilter f;
        f.from = from;
        f.to = to;
        f.sellerCode = seller;
        printTable(AdvancesTable(ListAdvances(db, f)), print);
    } else if (name == "region") {
        // The same flag goes to the query and to the table, so that the grouping and the columns
        // agree.
        const bool byDate = o.contains("--by-date");
        printTable(RegionSalesTable(RunRegionSales(db, {from, to, office, product, byDate}), byDate), print);
    } else if (name == "returns" || name == "double-returns") {
        ReturnsFilter f;
        // Both names share one filter and one table; only this flag tells them apart.
        f.doubleReturns = name == "double-returns";
        f.from = from;
        f.to = to;
        f.companyCode = office;
        f.sellerCode = seller;
        f.numbers = numbers;
        printTable(ReturnsTable(RunReturns(db, f), f.doubleReturns), print);
    } else if (name == "balances") {
        BalancesFilter f{from, to, office, seller, numbers, o.contains("--instalments")};
        printTable(BalancesTable(RunBalances(db, f), f.withInstalmentBalance), print);
    } else if (name == "discounts") {
        printTable(DiscountsTable(RunDiscounts(db, {from, to, office})), print);
    } else if (name == "income") {
        printTable(IncomeTable(RunIncome(db, {from, to, office, numbers, o.value("--kind")}, CollectionKinds(db))),
                  print);
    } else if (name == "calls") {
        CallLogFilter f{from, to, office, o.value("--consultant"), numbers, o.contains("--promise"), from, to};
        printTable(CallLogTable(RunCallLog(db, f)), print);
    } else if (name == "fees") {
        FeeFilter f{from, to, office, numbers, o.value("--kind"), o.contains("--failed")};
        printBanded(RunFees(db, f, CollectionKinds(db)), print);
    } else {
        // Only the two ledger names can get here, because the list above has refused unknown ones.
        // A name added to that list without a branch of its own would be run as a ledger.
        LedgerFilter f{seller, product, !o.contains("--no-period"), from, to, numbers};
        printBanded(name == "ledger" ? RunLedgerInstalments(db, f) : RunLedgerRecent(db, f), print);
    }
    return true;
}
