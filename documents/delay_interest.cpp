/*
 * Computes delay damages in integer arithmetic and lays them out for display. ComputeDelay turns
 * the start dates into day counts, has DelayDamages price each computed column, and returns a
 * DelayTable; FillDelayGrids formats that table as two grids, and ClaimFor picks one of its
 * columns for a letter. The functions keep no state, so both outputs agree as long as they are
 * given the same table.
 */
#include "documents/delay_interest.h"

#include "core/helpers.h"
#include "core/won.h"

#include <cmath>

// Rounds rather than truncates, as a decimal fraction times 10000 can land just below its whole
// number in binary.
int RateUnits(double rate) { return int(std::lround(rate * 10000.0)); }

qint64 DelayDamages(qint64 principal, int rateUnits, qint64 days) {
    const __int128 numerator = __int128(principal) * rateUnits * days;
    const __int128 denominator = __int128(365) * 10000;
    __int128 q = numerator / denominator;
    __int128 r = numerator % denominator;
    if (r < 0) {            // floor division for a negative principal
        r += denominator;
        --q;
    }
    const __int128 twice = 2 * r;
    // At 10 % for one day, 5475 won gives 5,475,000 / 3,650,000 = 1 remainder 1,825,000: an exact
    // half on an odd 1, so 2. For −5475 the floor step gives −2 with the same remainder, and the
    // even −2 stays.
    if (twice > denominator || (twice == denominator && q % 2 != 0))
        ++q;
    return qint64(q);
}

qint64 DaysOverdue(const QDate& from, const QDate& today) {
    if (!from.isValid() || !today.isValid())
        return 0;
    return qMax<qint64>(0, from.daysTo(today));
}

qint64 DaysSinceJudgement(const QDate& judged, const QDate& today) {
    // The future is ruled out before the plus one, which would otherwise turn a date three days
    // ahead into −2; a judgement of today counts 1.
    if (!judged.isValid() || !today.isValid() || judged > today)
        return 0;
    return judged.daysTo(today) + 1;
}

namespace {

DelayColumn Column(qint64 principal, int rate, bool computed, qint64 days) {
    DelayColumn c;
    c.computed = computed;
    if (computed) {
        c.days = days;
        c.damages = DelayDamages(principal, rate, days);
    }
    return c;
}

QString Padded(qint64 v) { return Won(v).padded(14); }

}  // namespace

DelayTable ComputeDelay(const DelayInputs& in) {
    DelayTable t;
    t.principal = in.principal;
    t.hasCosts = in.hasCosts;
    t.legalCosts = in.hasCosts ? in.legalCosts : 0;
    // This column and the manual one are computed even without a date, with 0 days and 0 won; the
    // two court columns stay uncomputed then.
    t.overdue = Column(in.principal, kAutomaticRate, true, DaysOverdue(in.firstOverdue, in.today));
    t.served = Column(in.principal, kAutomaticRate, in.served.isValid(), DaysOverdue(in.served, in.today));
    t.judged = Column(in.principal, kAutomaticRate, in.judged.isValid(), DaysSinceJudgement(in.judged, in.today));
    t.manual = Column(in.principal, in.manualRate, true, DaysOverdue(in.manualFrom, in.today));
    return t;
}

TextGrid EmptyAutomaticDelayGrid() {
    // The constructor takes columns first, setCell the row first.
    TextGrid g(4, 6);
    g.setRow(0, {"", "연체일 계산", "송달일 계산", "판결문 계산"});
    const char* titles[] = {"연체원금", "연체일수", "지연손해금", "법비용", "총청구금액"};
    for (int r = 1; r <= 5; ++r)
        g.setCell(r, 0, QString::fromUtf8(titles[r - 1]));
    return g;
}

TextGrid EmptyManualDelayGrid() {
    TextGrid g(5, 2);
    g.setRow(0, {"연체원금", "연체일수", "연체료", "법비용", "총청구금액"});
    return g;
}

void FillDelayGrids(const DelayTable& t, TextGrid& automatic, TextGrid& manual) {
    automatic = EmptyAutomaticDelayGrid();
    manual = EmptyManualDelayGrid();
    const QString principal = Won(t.principal).text();
    const QString costs = t.hasCosts ? Padded(t.legalCosts) : QString();
    const DelayColumn* columns[] = {&t.overdue, &t.served, &t.judged};
    for (int c = 1; c <= 3; ++c) {
        const DelayColumn& col = *columns[c - 1];
        automatic.setCell(1, c, principal);
        automatic.setCell(4, c, costs);
        if (col.computed) {
            automatic.setCell(2, c, QString::number(col.days));
            automatic.setCell(3, c, Padded(col.damages));
        }
        // Filled for an uncomputed column too: its damages are 0, leaving principal plus costs.
        automatic.setCell(5, c, Padded(t.total(col)));
    }
    manual.setRow(1, {principal, QString::number(t.manual.days), Padded(t.manual.damages), costs,
                      Padded(t.total(t.manual))});
}

DelayClaim ClaimFor(const DelayTable& t, DelayBasis basis) {
    const DelayColumn& c = basis == DelayBasis::Overdue  ? t.overdue
                           : basis == DelayBasis::Served ? t.served
                           : basis == DelayBasis::Judged ? t.judged
                                                         : t.manual;
    DelayClaim claim;
    claim.principalValue = t.principal;
    claim.principal = Won(t.principal).text();
    if (c.computed) {
        claim.damagesValue = c.damages;
        claim.damages = Won(c.damages).text();
    }
    if (t.hasCosts) {
        claim.costsValue = t.legalCosts;
        claim.legalCosts = Won(t.legalCosts).text();
    }
    return claim;
}
