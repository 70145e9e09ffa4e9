#include "reports/daily_summary.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/stream_query.h"
#include "core/won.h"
#include "schema/schema.h"

#include <QHash>
#include <cfenv>
#include <cmath>
#include <optional>

namespace {

constexpr int kCols = 23;

struct Block {
    QString group;
    QString cell[3][kCols];
};

qint64 num(const QString& t) {
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // Database numbers, never grouped; a numeric sum may read "1e+06".
    const double v = t.toDouble(&ok);
    return ok ? qint64(std::llround(v)) : 0;
}
bool emptyOrZero(const QString& t) { return t.isEmpty() || t == "0"; }

QString percentText(double percent) { return QString::number(percent, 'g', 12); }

// One grouped statement; calls `row` with the group and the statement's row.
template <typename F>
void eachGroupRow(DbConnection& db, const QString& sql, const QVector<QPair<QString, QVariant>>& params, F row) {
    StreamQuery q(db);
    q.sql(sql);
    for (const auto& p : params)
        q.bind(p.first, p.second);
    q.open();
    while (q.next())
        row(q);
}

// Ends a subquery that PostgreSQL is to keep apart from the statement
// around it.  It counts the groups of substr(고객번호, 1, 3) as many as the
// customer numbers and so sorts every row to group them (on disk, for the
// wide rows of the balance and the period's settled lines); grouping the
// columns of a subquery kept apart it counts few groups and groups them in
// a hash table.  SQLite needs nothing.
QString keptApart(const DbConnection& db) { return db.isPostgres() ? QString(" offset 0") : QString(); }

// PostgreSQL without JIT compilation for a statement, in a transaction of
// its own (the setting set back at done() if the caller has one open).  The
// balance's look-up of lines settled by the end date is costed for every
// customer though it runs for few, which takes the estimate past the JIT
// threshold; compiling then costs more than it saves.  Nothing on SQLite.
class WithoutJit {
public:
    explicit WithoutJit(DbConnection& db) : db_(db) {
        if (!db.isPostgres())
            return;
        tx_.emplace(db);
        Query q(db);
        q.sql("select current_setting('jit'), set_config('jit', :v, true)").bind("v", "off").open();
        q.first();
        before_ = q.text(0);
    }
    void done() {
        if (!tx_)
            return;
        Query q(db_);
        q.sql("select set_config('jit', :v, true)").bind("v", before_).open();
        tx_->commit();
        tx_.reset();
    }

private:
    DbConnection& db_;
    std::optional<Transaction> tx_;
    QString before_;
};

}  // namespace

QString AmountRateText(qint64 collected, qint64 expected) {
    if (expected == 0)
        return {};
    const double ratio = double(collected) / double(expected);
    std::fesetround(FE_TONEAREST);
    const double k = std::nearbyint(ratio * 10000.0);   // ties to even
    return percentText(k / 100.0);
}

QString CountRateText(qint64 collected, qint64 expected) {
    if (expected == 0)
        return {};
    const double ratio = double(collected) / double(expected);
    if (ratio == 0)
        return "0";
    const int digits = int(std::floor(std::log10(std::fabs(ratio))));
    const double scale = std::pow(10.0, 4 - digits);
    std::fesetround(FE_TONEAREST);
    return percentText(std::nearbyint(ratio * scale) / scale * 100.0);
}

int SummaryChannelColumn(const QString& code, SummaryVariant v) {
    if (code == "0000")
        return 4;
    if (v == SummaryVariant::Ordinary) {
        if (code == "0001")
            return 6;
        if (code == "0002" || code == "0004")
            return 8;
    } else {
        if (code == "0002")
            return 6;
        if (code == "0004")
            return 8;
    }
    if (code == "0005")
        return 10;
    return 12;
}

QList<ColumnSpec> SummaryColumns() {
    static const int widths[kCols] = {35, 95, 45, 60, 85, 45, 85, 45, 85, 45, 85, 45,
                                      85, 45, 85, 55, 35, 85, 30, 85, 30, 70, 30};
    QList<ColumnSpec> out;
    for (int c = 0; c < kCols; ++c) {
        // amounts and their counts; 완불 (16) counts only
        const bool amount = c == 1 || c == 3 || c == 4 || c == 14 || c == 17 || c == 19 || c == 21 ||
                            (c >= 6 && c <= 12 && c % 2 == 0);
        if (c == 0)
            out.append(ColumnSpec({}, ColumnKind::Text, widths[c]));
        else
            out.append(ColumnSpec({}, amount ? ColumnKind::Amount : ColumnKind::Number, widths[c], {}, true));
    }
    return out;
}

QVector<QStringList> SummaryTitles(SummaryVariant v) {
    QVector<QStringList> t(3, QStringList(QVector<QString>(kCols)));
    const bool other = v == SummaryVariant::Other;
    const QString ch = other ? "우체국" : "지로";
    const char* r0[] = {"번호", "판매금액", "매수", "계약금", "수금사항(예정)"};
    for (int c = 0; c < 5; ++c)
        t[0][c] = r0[c];
    t[0][14] = "예정수금계";
    t[0][15] = "예정매수";
    const QStringList r1{"", "실판매금액", "", "", "실수금 CMS", "매수", ch, "매수", "은행", "매수", "카드", "매수",
                         "기타", "매수", "실수금계", "매수", "완불", "반입액", "매수", "반반입액", "매수", "할인", "매수"};
    t[1] = r1;
    const QStringList r2{"", "잔액", "매수", "", "CMS수금율", "매수율", ch + "수금률", "매수율", "은행수금률", "매수율",
                         "카드수금률", "매수율", "기타수금률", "매수율", "실수금률", "매수율", "", "", "", "", "", "", ""};
    t[2] = r2;
    return t;
}

QStringList SummaryPhaseTexts() {
    return {"대표번호 추출 중입니다.....",
            "수금예정액을 산출 중입니다.....",
            "실제 수금된 내역을 추출 중입니다.....",
            "대표번호의 총금액을 추출 중입니다.....",
            "대표번호의 완불 내역을 조회 중입니다.....",
            "대표번호의 반입 내역을 조회 중입니다.....",
            "대표번호의 반반입 내역을 조회 중입니다.....",
            "대표번호의 할인 내역을 조회 중입니다.....",
            "실판매금액을 계산 중입니다.....",
            "기록이 없는 대표번호를 삭제 중입니다.....",
            "전체 합계를 계산 중입니다.....",
            "값을 포맷하는 중입니다....."};
}

namespace {
enum Phase { phGroups, phExpected, phCollected, phBalance, phPaid, phReturns, phDoubleReturns, phDiscounts,
             phRealSales, phEmpty, phTotals, phFormat };
using PhaseSink = std::function<void(const QString&)>;
void announce(const PhaseSink& sink, Phase p) {
    if (sink)
        sink(SummaryPhaseTexts().at(p));
}
}  // namespace

static DailySummary finishSummary(QVector<Block>& blocks, SummaryVariant v, const PhaseSink& phase) {
    // Real sales.
    announce(phase, phRealSales);
    for (Block& b : blocks) {
        for (QString* c : {&b.cell[0][1], &b.cell[1][17], &b.cell[1][19]})
            if (c->isEmpty())
                *c = "0";
        b.cell[1][1] = QString::number(num(b.cell[0][1]) - num(b.cell[1][17]) - num(b.cell[1][19]));
    }
    // Groups without any figure go, except the last.
    announce(phase, phEmpty);
    auto rowEmpty = [](const QString* row) {
        for (int c = 1; c < kCols; ++c)
            if (!emptyOrZero(row[c]))
                return false;
        return true;
    };
    for (int i = int(blocks.size()) - 2; i >= 0; --i)
        if (rowEmpty(blocks[i].cell[0]) && rowEmpty(blocks[i].cell[1]) && rowEmpty(blocks[i].cell[2]))
            blocks.remove(i);

    DailySummary out;
    out.titles = SummaryTitles(v);
    // Totals.
    announce(phase, phTotals);
    QString tot[3][kCols];
    for (int c = 1; c < kCols; ++c) {
        qint64 s[3] = {0, 0, 0};
        for (const Block& b : blocks)
            for (int r = 0; r < (c <= 3 ? 3 : 2); ++r)
                s[r] += num(b.cell[r][c]);
        tot[0][c] = QString::number(s[0]);
        tot[1][c] = QString::number(s[1]);
        if (c <= 3)
            tot[2][c] = QString::number(s[2]);
        else if (s[0] != 0)
            tot[2][c] = AmountRateText(s[1], s[0]);
    }
    // Formatting: amounts as Won, counts as numbers, rates as they are.
    announce(phase, phFormat);
    out.rows = RowTable(SummaryColumns(), 3);
    auto emitRows = [&](QString (*rows)[kCols]) {
        for (int r = 0; r < 3; ++r) {
            QList<QVariant> line;
            for (int c = 0; c < kCols; ++c) {
                const QString& t = rows[r][c];
                if (c == 0 || t.isEmpty() || (r == 2 && c >= 4))
                    line << t;
                else if (out.rows.columns[c].kind == ColumnKind::Amount)
                    line << WonCell(num(t));
                else
                    line << num(t);
            }
            out.rows.appendRow(line);
        }
    };
    for (Block& b : blocks)
        emitRows(b.cell);
    for (int c : {2, 3})
        tot[1][c].clear();
    for (int c = 16; c <= 22; ++c)
        tot[0][c].clear();
    emitRows(tot);
    return out;
}

// Passes 1 and 2: expected and collected amounts and counts per channel,
// with the collection rates.
static void readChannels(DbConnection& db, QVector<Block>& blocks, const QHash<QString, int>& at, SummaryVariant v,
                         const QVector<QPair<QString, QVariant>>& params, const QString& wH, const QString& gh,
                         const PhaseSink& phase) {
    const bool other = v == SummaryVariant::Other;
    auto block = [&](const QString& group) -> Block* {
        auto it = at.find(group);
        return it == at.end() ? nullptr : &blocks[*it];
    };
    for (int pass = 1; pass <= 2; ++pass) {
        announce(phase, pass == 1 ? phExpected : phCollected);
        const int R = pass - 1;
        const QString lines =
            pass == 1 ? "select " + gh + " as g, b.수금자코드 as c, h.금액 as a from 고객할부 h left join 고객 b "
                        "on b.고객번호 = h.고객번호 where h.예정일 between :f and :t" + wH
                      : "select " + gh + " as g, h.수금자코드 as c, " +
                            (other ? QString("h.납부금액") : QString("h.납부금액 + coalesce(h.수수료, 0)")) +
                            " as a from 고객할부 h where h.정리일자 between :f and :t" + wH;
        const QString sql = "select g, c, sum(a), count(*) from (" + lines + keptApart(db) + ") t group by g, c";
        QHash<int, std::pair<qint64, qint64>> totals;   // block index → amount, count
        eachGroupRow(db, sql, params, [&](StreamQuery& q) {
            Block* b = block(q.text(0));
            if (!b)
                return;
            const int c = SummaryChannelColumn(q.text(1), v);
            const bool several = c == 12 || (c == 8 && !other);
            const qint64 amount = q.number(2), count = q.number(3);
            if (several) {
                b->cell[R][c] = QString::number(num(b->cell[R][c]) + amount);
                b->cell[R][c + 1] = QString::number(num(b->cell[R][c + 1]) + count);
            } else {
                b->cell[R][c] = QString::number(amount);
                b->cell[R][c + 1] = QString::number(count);
            }
            auto& t = totals[int(b - blocks.data())];
            t.first += amount;
            t.second += count;
            if (pass == 2 && !emptyOrZero(b->cell[0][c])) {
                b->cell[2][c] = AmountRateText(num(b->cell[1][c]), num(b->cell[0][c]));
                b->cell[2][c + 1] = CountRateText(num(b->cell[1][c + 1]), num(b->cell[0][c + 1]));
            }
        });
        for (auto it = totals.begin(); it != totals.end(); ++it) {
            Block& b = blocks[it.key()];
            b.cell[R][14] = QString::number(it->first);
            b.cell[R][15] = QString::number(it->second);
            if (pass == 2 && !emptyOrZero(b.cell[0][14])) {
                b.cell[2][14] = AmountRateText(it->first, num(b.cell[0][14]));
                b.cell[2][15] = CountRateText(it->second, num(b.cell[0][15]));
            }
        }
    }
}

DailySummary RunDailySummary(DbConnection& db, const QDate& from, const QDate& to, SummaryVariant v,
                             const QString& officeCode, const PhaseSink& phase) {
    const bool other = v == SummaryVariant::Other;
    const QString office = other ? QString() : officeCode.trimmed();
    const QVector<QPair<QString, QVariant>> period{{":f", DateParam(from)}, {":t", DateParam(to)}};
    auto withOffice = [&](QVector<QPair<QString, QVariant>> p) {
        if (!office.isEmpty())
            p.append({":o", office});
        return p;
    };
    const QString wB = office.isEmpty() ? QString() : " and b.사업장코드 = :o";
    const QString wH = office.isEmpty() ? QString() : " and h.사업장코드 = :o";
    const QString g = "substr(b.고객번호, 1, 3)";
    const QString gh = "substr(h.고객번호, 1, 3)";

    QVector<Block> blocks;
    QHash<QString, int> at;
    announce(phase, phGroups);
    eachGroupRow(db,
                 "select g from (select " + g + " as g from 고객 b where 1 = 1" + wB + keptApart(db) +
                     ") t group by g order by g",
                 withOffice({}), [&](StreamQuery& q) {
                     at.insert(q.text(0), int(blocks.size()));
                     Block b;
                     b.group = q.text(0);
                     b.cell[0][0] = b.group;
                     b.cell[0][2] = "0";   // a count over no row
                     b.cell[0][12] = b.cell[0][13] = b.cell[1][12] = b.cell[1][13] = "0";
                     blocks.append(b);
                 });
    auto block = [&](const QString& group) -> Block* {
        auto it = at.find(group);
        return it == at.end() ? nullptr : &blocks[*it];
    };

    // The period's sales and the four figures read from the customers alone
    // (fully paid, returns, double returns, discounts) in one pass over the
    // customers that count for any of them: a group's figure is taken only
    // when some customer of the group counts for it, as if each had its own
    // statement.
    struct Side {
        QString select, where;
        int row, col;
        int values;   // 1: a count; 2: a sum and a count; 3: two sums and a count
    };
    const Side sides[] = {
        {"b.총금액|b.계약금", "b.접수일 between :f and :t", 0, 1, 3},
        {"", "b.반입일 is null and b.잔액 = 0 and b.완납일 between :f and :t", 1, 16, 1},
        {"b.총금액", "b.잔액 = 0 and b.반입일 between :f and :t", 1, 17, 2},
        {"b.반반입액", "b.반반입일 between :f and :t", 1, 19, 2},
        {"coalesce(b.할인액, 0) + coalesce(b.월정액2, 0)",
         "(b.할인액 <> 0 or b.월정액2 <> 0) and b.접수일 between :f and :t", 1, 21, 2},
    };
    QStringList columns{g}, any;
    for (const Side& s : sides) {
        if (!s.select.isEmpty())
            for (const QString& x : s.select.split('|'))
                columns << "sum(case when " + s.where + " then " + x + " end)";
        columns << "count(case when " + s.where + " then 1 end)";
        any << "(" + s.where + ")";
    }
    eachGroupRow(db,
                 "select " + columns.join(", ") + " from 고객 b where (" + any.join(" or ") + ")" + wB +
                     " group by " + g,
                 withOffice(period), [&](StreamQuery& q) {
                     Block* b = block(q.text(0));
                     if (!b)
                         return;
                     int c = 1;
                     for (const Side& s : sides) {
                         const int n = s.values;
                         if (q.number(c + n - 1) != 0) {
                             if (n == 3) {   // sales: sum, count, down payments
                                 b->cell[s.row][s.col] = q.text(c);
                                 b->cell[s.row][s.col + 1] = q.text(c + 2);
                                 b->cell[s.row][s.col + 2] = q.text(c + 1);
                             } else if (n == 2) {
                                 b->cell[s.row][s.col] = q.text(c);
                                 b->cell[s.row][s.col + 1] = q.text(c + 1);
                             } else {
                                 b->cell[s.row][s.col] = q.text(c);
                             }
                         }
                         c += n;
                     }
                 });
    readChannels(db, blocks, at, v, withOffice(period), wH, gh, phase);
    // The open balance at the end date: each customer's contract less what
    // was settled by then, a customer with no line settled by then counting
    // for nothing.  What was settled by then is the customer's totals (kept
    // with every line it changes) less the lines settled after the end date
    // and the few lines whose amounts the balance does not count, both read
    // through their indexes instead of every line.  Whether a line was
    // settled by then is looked up only for a customer whose settled amount
    // is nothing: without such a line the amount is nothing.
    announce(phase, phBalance);
    const QString settled = "(coalesce(b.수금액, 0) + coalesce(b.할인액, 0) + coalesce(b.추가, 0) - coalesce(e.w, 0))";
    const QString cb = "coalesce(b.계약금, 0) - coalesce(b.월정액2, 0) - " + settled;
    const QString line = "coalesce(납부금액, 0) + coalesce(수수료, 0) + coalesce(할인, 0) + coalesce(추가, 0)";
    {
        WithoutJit jitOff(db);
        eachGroupRow(
            db,
            "select g, sum(v), count(*) from (select " + g + " as g, case when " + settled +
                " = 0 and not exists (select 1 from 고객할부 h where h.고객번호 = b.고객번호 and h.정리일자 <= :t "
                "and (h.납부금액 <> 0 or h.수수료 = 0)) then null when b.반반입일 > :t then b.총금액 - " + cb +
                " when b.반입일 <= :t then 0 else b.총금액 - " +
                (other ? QString() : QString("coalesce(b.반반입액, 0) - ")) + cb +
                " end as v from 고객 b left join (select 고객번호, cast(sum(" + line + ") as bigint) as w "
                "from (select 고객번호, 납부금액, 수수료, 할인, 추가 from 고객할부 where 정리일자 > :t union all "
                "select 고객번호, 납부금액, 수수료, 할인, 추가 from 고객할부 where " +
                schema::UncountedLinesCondition() + " and (정리일자 > :t) is not true) l group by 고객번호) e "
                "on e.고객번호 = b.고객번호 where b.접수일 <= :t" + wB + keptApart(db) + ") t group by g",
            withOffice({{":t", DateParam(to)}}), [&](StreamQuery& q) {
                if (Block* b = block(q.text(0))) {
                    b->cell[2][1] = q.text(1);
                    b->cell[2][2] = q.text(2);
                }
            });
        jitOff.done();
    }
    // The figures read with the groups, announced in their order.
    for (const Phase p : {phPaid, phReturns, phDoubleReturns, phDiscounts})
        announce(phase, p);
    return finishSummary(blocks, v, phase);
}

QStringList SummaryPresetNames() {
    return {"당일", "당월", "1주일", "1개월", "2개월", "3개월", "4개월", "5개월", "6개월", "1년", "전월", "전전월", "3달전", "4달전"};
}

bool SummaryPreset(const QString& name, const QDate& currentTo, const QDate& today, QDate* from, QDate* to) {
    *to = today;
    if (name == "당일")
        *from = today;
    else if (name == "당월")
        *from = QDate(today.year(), today.month(), 1);
    else if (name == "1주일")
        *from = currentTo.addDays(-7);
    else if (name == "1년")
        *from = currentTo.addMonths(-12);
    else if (name.endsWith("개월") && name.size() == 3)
        *from = currentTo.addMonths(-name.left(1).toInt());
    else {
        static const QStringList ago{"전월", "전전월", "3달전", "4달전"};
        const int n = int(ago.indexOf(name)) + 1;
        if (n == 0)
            return false;
        const QDate first = QDate(today.year(), today.month(), 1).addMonths(-n);
        *from = first;
        *to = first.addMonths(1).addDays(-1);
    }
    return true;
}
