/*
 * Builds the conditions, codes and address choices that reports have in common, and sets up and
 * sorts text tables. Conditions are gathered as text with named parameters while their values wait
 * in a parallel list, so a caller puts the text into its statement and then binds the values to
 * the same query.
 */
#include "reports/report_filters.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/prefix_range.h"

#include <algorithm>

void WhereClause::add(const QString& condition, const QVector<QPair<QString, QVariant>>& values) {
    parts_ << condition;
    values_ += values;
}

// Without parts the keyword is dropped as well, so the result can be appended to a statement
// unconditionally.
QString WhereClause::text(const QString& keyword) const {
    return parts_.isEmpty() ? QString() : keyword + parts_.join(" and ");
}

void WhereClause::bindTo(Query& q) const {
    for (const auto& v : values_)
        q.bind(v.first, v.second);
}

bool NumberRange::isEmpty() const {
    return fromPrefix.trimmed().isEmpty() && fromSequence.trimmed().isEmpty() && toPrefix.trimmed().isEmpty() &&
           toSequence.trimmed().isEmpty();
}

// An untouched range adds nothing, equal ends become a prefix search, and otherwise each end adds
// its own bound. Blanks around the typed parts are ignored.
void AddNumberRange(WhereClause& where, const DbConnection& db, const QString& column, const NumberRange& range,
                    const QString& param) {
    const QString fs = range.fromPrefix.trimmed(), fl = range.fromSequence.trimmed();
    const QString ts = range.toPrefix.trimmed(), tl = range.toSequence.trimmed();
    if (range.isEmpty())
        return;
    const QString col = PrefixColumn(db, column);
    if (fs == ts && fl == tl) {
        const PrefixBounds b = PrefixBoundsOf(fs + fl);
        QVector<QPair<QString, QVariant>> v{{param + "_lo", b.low}};
        // The upper value is bound only when the prefix has an upper bound.
        if (b.bounded)
            v.append({param + "_hi", b.high});
        where.add(PrefixCondition(db, column, param, fs + fl), v);
        return;
    }
    // A missing sequence is filled to the edge of its prefix: from 123 to 125 becomes >= "1230000"
    // and <= "1259999". An end without a prefix sets no bound, even if a sequence was typed.
    if (!fs.isEmpty())
        where.add(QString("%1 >= :%2_from").arg(col, param), {{param + "_from", fs + (fl.isEmpty() ? "0000" : fl)}});
    if (!ts.isEmpty())
        where.add(QString("%1 <= :%2_to").arg(col, param), {{param + "_to", ts + (tl.isEmpty() ? "9999" : tl)}});
}

QString CompanyCodeOf(const QString& companyLine) {
    if (companyLine.trimmed() == "모두")
        return QString();
    return GetDelimitedField(companyLine, '|', 2);
}

// "name [A01]" gives "A01"; an item without an opening bracket gives an empty code, just like
// "모두".
QString ItemCodeOf(const QString& item) {
    if (item.trimmed() == "모두" || !item.contains('['))
        return QString();
    return ExtractBetween('[', ']', item).trimmed();
}

QString CustomerNumberText(const QString& number) {
    return number.size() == 7 ? number.left(3) + "-" + number.mid(3) : number;
}

QString CustomerNumberValue(const QString& shown) { return QString(shown).remove('-').trimmed(); }

// Only the first character of 우송지 decides, and a null one falls through to 주소3. MailingChoice
// makes the same choice on values already read, so both must stay in step.
QString MailingAddressSql(const QString& alias) {
    const QString a = alias.isEmpty() ? QString() : alias + ".";
    return QString("case substr(coalesce(%1우송지, ''), 1, 1) when '1' then %1주소1 when '2' then %1주소2 "
                   "else %1주소3 end")
        .arg(a);
}

QString MailingChoice(const QString& mailTo, const QString& a1, const QString& a2, const QString& a3) {
    if (mailTo.startsWith('1'))
        return a1;
    if (mailTo.startsWith('2'))
        return a2;
    return a3;
}

ReportTable MakeReportTable(const QStringList& titles, const QVector<int>& widths, const QVector<int>& amountColumns,
                            int fixedBottomRows) {
    ReportTable t;
    t.grid = TextGrid(int(titles.size()), 1);
    t.grid.setHeader(titles);
    t.widths = widths;
    t.amountColumns = amountColumns;
    t.fixedBottomRows = fixedBottomRows;
    return t;
}

namespace {

qint64 amountOf(const QString& text) { return Won::ParseOrZero(text).value(); }

}  // namespace

// Sorts the data rows by one column and turns the order round when they are already ascending, so
// repeated calls alternate. With 8 rows and 2 fixed at the bottom, rows 1 to 5 move; the title row
// 0 and the fixed rows stay.
void SortReportTable(ReportTable& table, int column) {
    TextGrid& g = table.grid;
    const int first = 1, last = g.rowCount() - 1 - table.fixedBottomRows;
    if (column < 0 || column >= g.columnCount() || last <= first)
        return;
    QVector<QStringList> rows;
    for (int r = first; r <= last; ++r)
        rows << g.row(r);
    const bool numeric = table.amountColumns.contains(column);
    auto less = [&](const QStringList& a, const QStringList& b) {
        // Amounts are compared as numbers; as text "1,000" would come before "900".
        if (numeric) {
            const qint64 x = amountOf(a[column]), y = amountOf(b[column]);
            if (x != y)
                return x < y;
        } else {
            const int c = QString::compare(a[column], b[column]);
            if (c != 0)
                return c < 0;
        }
        // Ties are settled by the whole row, so only identical rows compare equal and the result
        // does not depend on the earlier order.
        return a.join('\n') < b.join('\n');
    };
    // This has to be tested before the sort, after which it would always be true.
    const bool ascending = std::is_sorted(rows.begin(), rows.end(), less);
    std::stable_sort(rows.begin(), rows.end(), less);
    if (ascending)
        std::reverse(rows.begin(), rows.end());
    for (int i = 0; i < rows.size(); ++i)
        g.setRow(first + i, rows[i]);
}

