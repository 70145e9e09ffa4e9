#include "ledger/schedule_engine.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/ledger_sql.h"
#include "ledger/schedule_grid.h"

#include <QSqlQuery>
#include <QVarLengthArray>
#include <utility>

using namespace sched;

namespace {

QString customerKey(const QString& number) {
    QString n = number;
    n.remove('-');
    return n.trimmed();
}

// A stored date as "yyyy-mm-dd": PostgreSQL gives a date, SQLite the text
// as it was bound (taken as it is when it already has that shape).
QString dateCell(const QVariant& v) {
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDate)
        return DateText(v.toDate());
    const QString t = v.toString();
    if (t.size() == 10 && t[4] == u'-' && t[7] == u'-') {
        bool digits = true;
        for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
            digits = digits && t[i] >= u'0' && t[i] <= u'9';
        if (digits && QDate(t.left(4).toInt(), t.mid(5, 2).toInt(), t.mid(8, 2).toInt()).isValid())
            return t;
    }
    const QDate d = TextDate(t.left(10));
    return d.isValid() ? DateText(d) : t;
}

QString amountCell(const QVariant& v) {
    if (v.isNull())
        return QStringLiteral("0");
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble();
        n = qint64(d < 0 ? d - 0.5 : d + 0.5);
    }
    return FormatWon(n);
}

QString markCell(const QVariant& v) {
    if (v.isNull())
        return FalseText();
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool() ? TrueText() : FalseText();
    const QString t = v.toString().trimmed();
    const bool on = !(t.isEmpty() || t == "0" || t.compare("false", Qt::CaseInsensitive) == 0);
    return on ? TrueText() : FalseText();
}

bool zeroOrEmpty(const QString& text) {
    const QStringView t = QStringView(text).trimmed();
    return t.isEmpty() || t == u"0";
}

// keys of the kept statements
constexpr int kLoadStatement = 1, kUpdateStatement = 2;

}  // namespace

// ------------------------------------------------------------------ load

LedgerResult ScheduleEngine::LoadSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo) {
    if (progress_)
        progress_(customerNo + "의 할부 내역을 조회 중입니다");
    const QString no = customerKey(customerNo);
    TextGrid fresh(std::max(grid.columnCount(), int(ColumnCount)), 1);
    if (grid.rowCount() > 0)
        fresh.setRow(0, grid.row(0));
    std::optional<qint64> version;
    QVector<StoredScheduleRow> stored;
    try {
        // the customer's row version comes with every row
        QSqlQuery& q = statements_.get(
            db, kLoadStatement,
            "select h.회수, h.예정일, h.금액, h.납부일자, h.정리일자, h.납부금액, h.할인, h.추가, "
            "d.담당명, h.수금자코드, h.납부, h.마감, h.수수료, "
            "(select c.행버전 from 고객 c where c.고객번호 = ?) as 행버전, "
            "h.id, h.사업장코드, h.통화여부, h.대기상태, h.발송상태, h.통화상태 "
            "from 고객할부 h left join 담당 d on d.담당코드 = h.수금자코드 "
            "where h.고객번호 = ? "
            "order by h.회수, h.납부, h.정리일자 nulls first, h.납부일자 nulls first, "
            "h.납부금액 desc nulls last, h.id");
        q.bindValue(0, no);
        q.bindValue(1, no);
        LedgerStatements::exec(q);
        QVector<QStringList> rows;
        bool versionRead = false;
        while (q.next()) {
            QStringList cells;
            cells.reserve(fresh.columnCount());
            for (int c = 0; c < fresh.columnCount(); ++c)
                cells << QString();
            const QVariant v = q.value(0);
            cells[No] = v.isNull() ? QString() : QString::number(v.toLongLong());
            cells[Due] = dateCell(q.value(1));
            cells[Amount] = amountCell(q.value(2));
            cells[PaidDate] = dateCell(q.value(3));
            cells[PostDate] = dateCell(q.value(4));
            cells[Paid] = amountCell(q.value(5));
            cells[Discount] = amountCell(q.value(6));
            cells[Extra] = amountCell(q.value(7));
            cells[Collector] = q.value(8).toString();
            cells[CollectorCode] = q.value(9).toString();
            cells[PaidMark] = markCell(q.value(10));
            cells[Closed] = markCell(q.value(11));
            cells[Fee] = amountCell(q.value(12));
            const QVariant columns[17] = {q.value(15), v,           q.value(1),  q.value(2),  q.value(3),
                                          q.value(4),  q.value(5),  q.value(6),  q.value(7),  q.value(9),
                                          q.value(16), q.value(17), q.value(18), q.value(19), q.value(10),
                                          q.value(11), q.value(12)};
            stored.append(StoredRow(q.value(14).toLongLong(), columns));
            if (!versionRead) {
                const QVariant ver = q.value(13);
                if (!ver.isNull())
                    version = ver.toLongLong();
                versionRead = true;
            }
            rows.append(cells);
        }
        q.finish();
        if (!versionRead)
            version = ReadRowVersion(db, no);
        fresh.setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            fresh.setRow(r + 1, rows[r]);
    } catch (const DbError& e) {
        return ServerFailure("할부 내역을 읽지 못했습니다", e.message());
    }
    if (fresh.columnCount() != grid.columnCount())
        grid.setColumnCount(fresh.columnCount());
    grid = fresh;
    setSeenVersion(no, version);
    loadedRows_ = std::move(stored);
    return LedgerResult::done();
}

// ------------------------------------------------------------ allocation

LedgerResult ScheduleEngine::AllocatePayments(TextGrid& grid, int firstRow, qint64 balance, int* split) {
    const int n = grid.rowCount();
    if (firstRow < 1)
        firstRow = 1;
    // Read everything first, so that a bad cell stops the step before any
    // cell has changed.
    QVarLengthArray<qint64, 128> amounts(n);
    qint64 paidTotal = 0, scheduleTotal = 0;
    QDate lastDue;
    bool appendNeeded = false;
    int splitRow = -1;
    qint64 splitCovered = 0;
    QVarLengthArray<bool, 128> covered(n);
    try {
        for (int r = 1; r < n; ++r) {
            const qint64 g = AmountAt(grid, r, Amount);
            amounts[r] = g;
            scheduleTotal += g;
            const qint64 p = AmountAt(grid, r, Paid);
            if (p != 0)
                paidTotal += p + AmountAt(grid, r, Discount) + AmountAt(grid, r, Extra) + AmountAt(grid, r, Fee);
        }
        qint64 f = paidTotal;
        for (int r = 1; r < n; ++r) {
            const qint64 g = amounts[r];
            covered[r] = false;
            if (f >= g) {
                covered[r] = true;
            } else if (f > 0) {
                splitRow = r;
                splitCovered = f;
            }
            f -= g;
        }
        const int lastRow = n - 1 + (splitRow > 0 ? 1 : 0);
        const qint64 owed = balance != 0 ? balance : scheduleTotal - paidTotal;
        appendNeeded = lastRow >= 1 && firstRow == lastRow && owed > 0;
        if (appendNeeded)
            lastDue = DateAt(grid, n - 1, Due);   // the remainder row of a split keeps this date
    } catch (const LedgerInputError& e) {
        return e.result();
    }

    if (split)
        *split = std::max(splitRow, 0);
    for (int r = firstRow; r < n; ++r)
        grid(r, PaidMark) = FalseText();
    for (int r = 1; r < n; ++r)
        if (covered[r])
            grid(r, PaidMark) = TrueText();
    if (splitRow > 0) {
        const int r = splitRow;
        const qint64 g = amounts[r];
        grid.insertRow(r + 1);
        grid(r + 1, No) = grid.cell(r, No);
        grid(r + 1, Due) = grid.cell(r, Due);
        grid(r + 1, Amount) = FormatAmount(g - splitCovered);
        grid(r + 1, Paid) = QStringLiteral("0");
        grid(r + 1, Discount) = QStringLiteral("0");
        grid(r + 1, Extra) = QStringLiteral("0");
        grid(r + 1, Closed) = TrueText();
        grid(r, Amount) = FormatAmount(splitCovered);
        grid(r, PaidMark) = TrueText();
    }
    if (appendNeeded) {
        AddGridRow(grid);
        const int r = grid.rowCount() - 1;
        grid(r, No) = QString::number(r);
        grid(r, Due) = lastDue.isValid() ? DateText(OneMonthAfter(lastDue)) : QString();
        grid(r, Paid) = QStringLiteral("0");
        grid(r, Discount) = QStringLiteral("0");
        grid(r, Extra) = QStringLiteral("0");
        grid(r, Fee) = QStringLiteral("0");
        grid(r, PaidMark) = FalseText();
    }
    for (int r = 1; r < grid.rowCount(); ++r) {
        if (zeroOrEmpty(grid.cell(r, Paid))) {
            if (!grid.cell(r, Collector).isEmpty())
                grid(r, Collector).clear();
            if (!grid.cell(r, CollectorCode).isEmpty())
                grid(r, CollectorCode).clear();
        }
    }
    return LedgerResult::done();
}

// ------------------------------------------------------------------ save

QVector<ScheduleLineValues> ScheduleEngine::ReadLines(const TextGrid& grid, int firstRow, ScheduleTotals* totals) {
    QVector<ScheduleLineValues> lines;
    ScheduleTotals t;
    lines.reserve(std::max(0, grid.rowCount() - firstRow));
    for (int r = std::max(firstRow, 1); r < grid.rowCount(); ++r) {
        ScheduleLineValues v;
        const QString no = grid.cell(r, No).trimmed();
        if (!no.isEmpty()) {
            bool ok = false;
            const qint64 k = no.toLongLong(&ok);
            if (!ok)
                throw LedgerInputError(QString("%1번째 줄의 회수 \"%2\"은(는) 숫자가 아닙니다.").arg(r).arg(no));
            v.no = k;
        }
        v.due = DateAt(grid, r, Due);
        v.paidDate = DateAt(grid, r, PaidDate);
        v.postDate = DateAt(grid, r, PostDate);
        v.amount = AmountAt(grid, r, Amount);
        v.paid = AmountAt(grid, r, Paid);
        v.discount = AmountAt(grid, r, Discount);
        v.extra = AmountAt(grid, r, Extra);
        v.fee = AmountAt(grid, r, Fee);
        v.collectorCode = grid.cell(r, CollectorCode).trimmed();
        v.paidMark = IsTrue(grid.cell(r, PaidMark));
        v.closed = IsTrue(grid.cell(r, Closed));
        t.amounts += v.amount;
        t.collected += v.paid + v.fee;
        t.discounts += v.discount;
        t.extras += v.extra;
        t.fees += v.fee;
        if (v.paidDate.isValid() && (!t.lastPaidDate.isValid() || v.paidDate > t.lastPaidDate))
            t.lastPaidDate = v.paidDate;
        lines.append(v);
    }
    if (totals)
        *totals = t;
    return lines;
}

void ScheduleEngine::FillEmptyCells(TextGrid& grid, int firstRow) {
    static const int amountColumns[] = {Amount, Paid, Discount, Extra, Fee};
    for (int r = std::max(firstRow, 1); r < grid.rowCount(); ++r) {
        for (int c : amountColumns)
            if (QStringView(grid.cell(r, c)).trimmed().isEmpty())
                grid(r, c) = QStringLiteral("0");
        for (int c : {int(PaidMark), int(Closed)})
            if (QStringView(grid.cell(r, c)).trimmed().isEmpty())
                grid(r, c) = FalseText();
    }
}

LedgerResult ScheduleEngine::SaveSchedule(DbConnection& db, TextGrid& grid, const QString& customerNo, int firstRow) {
    const QString no = customerKey(customerNo);
    if (firstRow < 1)
        firstRow = 1;
    ScheduleTotals totals;
    QVector<ScheduleLineValues> lines;
    try {
        lines = ReadLines(grid, firstRow, &totals);
    } catch (const LedgerInputError& e) {
        return e.result();
    }
    const std::optional<qint64> seen = seenVersion(no);
    if (!seen)
        return NoCustomerResult(no);
    try {
        Transaction tx(db);
        QSqlQuery& u = statements_.get(db, kUpdateStatement,
                                       "update 고객 set 잔액 = ?, 수금액 = ?, 할인액 = ?, 추가 = ?, 수수료 = ?, "
                                       "완납일 = ?, 행버전 = 행버전 + 1 where 고객번호 = ? and 행버전 = ?");
        u.bindValue(0, totals.balance());
        u.bindValue(1, totals.collected);
        u.bindValue(2, totals.discounts);
        u.bindValue(3, totals.extras);
        u.bindValue(4, totals.fees);
        u.bindValue(5, DateParam(totals.completionDate()));
        u.bindValue(6, no);
        u.bindValue(7, *seen);
        LedgerStatements::exec(u);
        if (u.numRowsAffected() != 1) {
            // nothing was written: end the transaction without spoiling a
            // caller's outer one
            const LedgerResult refused = ReadRowVersion(db, no) ? ConflictResult(no) : NoCustomerResult(no);
            tx.commit();
            return refused;
        }
        if (rowsHeld_ && seenCustomer_ == no)
            ReplaceKnownRows(db, no, ScheduleOfficeCode, lines, std::exchange(loadedRows_, {}));
        else
            ReplaceRows(db, no, ScheduleOfficeCode, lines, &statements_);
        loadedRows_.clear();
        tx.commit();
    } catch (const DbError& e) {
        return ServerFailure("할부 내역을 저장하지 못했습니다. 이전 내역이 그대로 남아 있습니다", e.message());
    }
    setSeenVersion(no, *seen + 1);
    FillEmptyCells(grid, firstRow);
    return LedgerResult::done();
}

// ------------------------------------------------------- versions, texts

std::optional<qint64> ScheduleEngine::ReadRowVersion(DbConnection& db, const QString& customerNo) {
    Query q(db);
    q.sql("select 행버전 from 고객 where 고객번호 = :no").bind("no", customerKey(customerNo)).open();
    if (!q.first())
        return std::nullopt;
    return q.number(0);
}

std::optional<qint64> ScheduleEngine::seenVersion(const QString& customerNo) const {
    return customerKey(customerNo) == seenCustomer_ ? seenVersion_ : std::nullopt;
}

void ScheduleEngine::setSeenVersion(const QString& customerNo, std::optional<qint64> version) {
    if (customerKey(customerNo) != seenCustomer_)
        loadedRows_.clear();
    seenCustomer_ = customerKey(customerNo);
    seenVersion_ = version;
}

LedgerResult ScheduleEngine::ConflictResult(const QString& customerNo) {
    return LedgerResult::conflict(
        QString("고객번호 %1 의 자료가 그 사이에 다른 곳에서 바뀌었습니다.\r\n"
                "저장하지 않았습니다. 고객을 다시 불러온 뒤 입력하십시오.")
            .arg(customerNo),
        NoticeCaption());
}

LedgerResult ScheduleEngine::NoCustomerResult(const QString& customerNo) {
    return LedgerResult::refused(
        QString("고객번호 %1 의 고객을 찾을 수 없습니다. 저장하지 않았습니다.").arg(customerNo), NoticeCaption());
}

LedgerResult ScheduleEngine::ServerFailure(const QString& what, const QString& serverMessage) {
    return LedgerResult::failed(what + ".\r\n" + serverMessage, QStringLiteral("Error"));
}
