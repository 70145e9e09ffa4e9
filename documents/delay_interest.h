// Delay damages (지연손해금) of a customer's claim: the principal (the
// customer's balance) at a yearly rate over the days since a start date, in
// whole won.  The automatic table takes the fixed rate of 20 % from three
// start dates (the first overdue due date, the service date and the judgement
// date of the first court case); the manual line takes the user's date and
// rate.  "Today" comes from the program clock (core/helpers.h).
#pragma once

#include "core/text_grid.h"

#include <QDate>
#include <QString>

// A yearly rate in ten-thousandths (0.2 → 2000), as the rate edit's value is
// a fraction with at most four decimals.
int RateUnits(double rate);
inline constexpr int kAutomaticRate = 2000;

// principal × rate × days / 365, exact, taken to the nearest whole won with
// an exact half going to the even won.  Never overflows for 64-bit amounts.
qint64 DelayDamages(qint64 principal, int rateUnits, qint64 days);

// Whole days from the start date to today; 0 for a start date in the future
// or no date.
qint64 DaysOverdue(const QDate& from, const QDate& today);
// A judgement counts its own day: days from it to today plus one; 0 when the
// judgement lies in the future or there is none.
qint64 DaysSinceJudgement(const QDate& judged, const QDate& today);

struct DelayColumn {
    bool computed = false;     // false: the column's start date is missing
    qint64 days = 0;
    qint64 damages = 0;
};

struct DelayInputs {
    qint64 principal = 0;
    QDate firstOverdue;        // due date of the first unpaid instalment
    QDate served;              // 송달일 of the first case
    QDate judged;              // 기재일 of the first case
    bool hasCosts = false;
    qint64 legalCosts = 0;     // the sum of every cost stage
    QDate manualFrom;          // the manual start date
    int manualRate = kAutomaticRate;
    QDate today;
};

struct DelayTable {
    qint64 principal = 0;
    DelayColumn overdue, served, judged, manual;
    bool hasCosts = false;
    qint64 legalCosts = 0;
    qint64 total(const DelayColumn& c) const { return principal + c.damages + legalCosts; }
};

DelayTable ComputeDelay(const DelayInputs& in);

// The two grids of the data page: sgDelayAuto (6 rows × 4 columns, row 0 and
// column 0 titles) and sgDelayStick (2 rows × 5 columns, row 0 titles).
TextGrid EmptyAutomaticDelayGrid();
TextGrid EmptyManualDelayGrid();
void FillDelayGrids(const DelayTable& table, TextGrid& automatic, TextGrid& manual);

// The claim of a bond letter, chosen by its basis.
enum class DelayBasis { Manual = 0, Overdue = 1, Served = 2, Judged = 3 };
struct DelayClaim {
    QString principal;         // "#,#0"
    QString damages;           // empty when the basis has no start date
    QString legalCosts;        // empty without costs
    qint64 principalValue = 0, damagesValue = 0, costsValue = 0;
};
DelayClaim ClaimFor(const DelayTable& table, DelayBasis basis);
