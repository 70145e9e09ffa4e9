// AllocatePayments on a 60-line schedule (Google Benchmark).
#include "ledger/schedule_engine.h"
#include "ledger/schedule_grid.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace sched;

namespace {

// 60 lines of 83,300; the first `paidLines` carry their payment (giro with a
// fee on every third), so the payments cover them exactly.
TextGrid makeSchedule(int paidLines, qint64 extraPaid) {
    TextGrid g = MakeGrid();
    g.setRowCount(61);
    const QDate day(2024, 1, 31);
    for (int r = 1; r <= 60; ++r) {
        const bool paid = r <= paidLines;
        const qint64 fee = paid && r % 3 == 0 ? 300 : 0;
        g(r, No) = QString::number(r);
        g(r, Due) = day.addMonths(r - 1).toString("yyyy-MM-dd");
        g(r, Amount) = "83,300";
        g(r, PaidDate) = paid ? g.cell(r, Due) : QString();
        g(r, PostDate) = paid ? g.cell(r, Due) : QString();
        g(r, Paid) = paid ? QString::number(83300 - fee + (r == paidLines ? extraPaid : 0)) : "0";
        g(r, Discount) = "0";
        g(r, Extra) = "0";
        g(r, Collector) = paid ? "지로" : "";
        g(r, CollectorCode) = paid ? "0001" : "";
        g(r, Fee) = QString::number(fee);
        g(r, PaidMark) = FalseText();
        g(r, Closed) = FalseText();
    }
    return g;
}

// The same grid every time: payments cover 30 lines exactly, nothing splits.
void BM_AllocatePayments60(benchmark::State& state) {
    TextGrid g = makeSchedule(30, 0);
    for (auto _ : state) {
        Result r = ScheduleEngine::AllocatePayments(g, 1, 0);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AllocatePayments60);

// A payment that splits a line: the grid is copied back before each run
// (the copy is counted).
void BM_AllocatePayments60Split(benchmark::State& state) {
    const TextGrid original = makeSchedule(30, 40000);
    for (auto _ : state) {
        TextGrid g = original;
        Result r = ScheduleEngine::AllocatePayments(g, 1, 0);
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(g);
    }
}
BENCHMARK(BM_AllocatePayments60Split);

}  // namespace

BENCHMARK_MAIN();
