/*
 * Measures the value-like texts of a table column and widens the column when they do not fit. One
 * function does this once; the other also ties it to the model's change signals. Fitting changes
 * only the view's widths, so it does not set those signals off again.
 */
#include "widgets/column_widths.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QRegularExpression>
#include <QStyle>
#include <QTableView>

namespace {

// Enough rows to see the longest value; a paged grid shows its first pages.
constexpr int kRowsLooked = 2000;

// Accepts "2024-01-31", "1,234" and "-5"; rejects an empty text and "A-1", since a digit must come
// first after an optional sign.
bool isValue(const QString& s) {
    static const QRegularExpression value(QStringLiteral("^[-+]?[0-9][0-9,./: -]*$"));
    return value.match(s.trimmed()).hasMatch();
}

}  // namespace

void FitValueColumns(QTableView* view) {
    QAbstractItemModel* m = view ? view->model() : nullptr;
    if (!m)
        return;
    // the delegate's margin on each side of the text, and the grid line
    const int margin = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 3;
    const int rows = qMin(m->rowCount(), kRowsLooked);
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view->isColumnHidden(c))
            continue;
        int widest = 0;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex i = m->index(r, c);
            const QString text = i.data(Qt::DisplayRole).toString();
            // Other texts are passed over without ruling out the column, so a mixed column is
            // still fitted to its values.
            if (!isValue(text))
                continue;
            const QVariant font = i.data(Qt::FontRole);
            const QFontMetrics fm(font.isValid() ? font.value<QFont>() : view->font());
            widest = qMax(widest, fm.horizontalAdvance(text));
        }
        // With a frame margin of 2 the total margin is 2 * 3 + 3 = 9, so a 60 pixel text needs 69.
        if (widest > 0 && view->columnWidth(c) < widest + margin)
            view->setColumnWidth(c, widest + margin);
    }
}

void KeepValueColumnsReadable(QTableView* view) {
    QAbstractItemModel* m = view ? view->model() : nullptr;
    if (!m)
        return;
    FitValueColumns(view);
    const QPointer<QTableView> v(view);
    const auto fit = [v] {
        if (v)
            FitValueColumns(v);
    };
    // once per model and grid
    const char* key = "vaveValueColumnsWatched";
    // The model carries the grid as a property, so a repeated call fits again but does not connect
    // a second time.
    if (m->property(key).value<QObject*>() == view)
        return;
    m->setProperty(key, QVariant::fromValue<QObject*>(view));
    // The view is the context object, so these connections end with it.
    QObject::connect(m, &QAbstractItemModel::modelReset, view, fit);
    QObject::connect(m, &QAbstractItemModel::layoutChanged, view, fit);
    QObject::connect(m, &QAbstractItemModel::rowsInserted, view, fit);
    QObject::connect(m, &QAbstractItemModel::dataChanged, view, fit);
}
