// The daily business summary: per customer group (the first three
// characters of the customer number) the period's sales, the instalments
// expected and collected per collection channel with their rates, fully
// paid contracts, returns, double returns, discounts and the open balance,
// and a totals block.  Two variants: the ordinary run (with a workplace
// filter, fees counted as collected) and the "O" run (no filter, another
// channel mapping, fees not counted).
#pragma once

#include "core/row_table.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class DbConnection;

enum class SummaryVariant { Ordinary, Other };

struct DailySummary {
    QVector<QStringList> titles;   // the three title rows, 23 cells each
    // Three rows per group, then the three totals rows (SummaryColumns):
    // the group, amounts (Won) and counts, the third row of a group its
    // balance and count, then the rates as texts.
    RowTable rows;
};

// The channel column (4, 6, 8, 10 or 12) of a collection code.
int SummaryChannelColumn(const QString& code, SummaryVariant variant);

// The three title rows of the grid (column 6 names 지로 or 우체국 by variant).
QVector<QStringList> SummaryTitles(SummaryVariant variant);

// The 23 columns of the grid with their widths; they carry no titles (the
// three title rows stand in the grid).
QList<ColumnSpec> SummaryColumns();

// Runs the summary over `from`..`to` (both included); `officeCode` (empty:
// all) applies to the ordinary run only.  Sums are 64-bit.  `phase` (may be
// empty) hears the text of each phase as it begins (SummaryPhaseTexts, in
// that order).  Throws DbError.
DailySummary RunDailySummary(DbConnection& db, const QDate& from, const QDate& to, SummaryVariant variant,
                             const QString& officeCode, const std::function<void(const QString&)>& phase = {});
// The texts of the run's phases, in order: the groups with the sales, the
// expected and the collected instalments, the balance, fully paid, returns,
// double returns, discounts, real sales, removing empty groups, totals,
// formatting.
QStringList SummaryPhaseTexts();

// Rate texts: collected / expected as percent; the amount rate rounded to
// two decimals of a percent (ties to even), the count rate to five
// significant digits of the ratio.
QString AmountRateText(qint64 collected, qint64 expected);
QString CountRateText(qint64 collected, qint64 expected);

// The preset periods of the summary page: "당일", "당월", "1주일", "1개월".."6개월",
// "1년", "전월", "전전월", "3달전", "4달전".  The relative ones count back from
// `currentTo` (the "to" date shown before the choice); false for another name.
bool SummaryPreset(const QString& name, const QDate& currentTo, const QDate& today, QDate* from, QDate* to);
QStringList SummaryPresetNames();
