// Screen tests: the cells of a table view whose text does not fit its column
// (the view would draw it elided, "1,200,…").
#pragma once

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QWidget>

// "row,column: text" of every visible cell whose text is wider than the room
// the item delegate gives it (the column less the style's text margins).
inline QStringList ClippedCells(const QTableView* view) {
    QStringList out;
    const QAbstractItemModel* m = view->model();
    if (!m)
        return out;
    const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    const QFontMetrics fm(view->font());
    for (int c = 0; c < m->columnCount(); ++c) {
        if (view->isColumnHidden(c) || view->columnWidth(c) == 0)
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->index(r, c).data(Qt::DisplayRole).toString();
            if (text.isEmpty() || text.contains('\n'))
                continue;
            if (fm.horizontalAdvance(text) > view->columnWidth(c) - 2 * margin)
                out << QString("%1,%2: %3").arg(r).arg(c).arg(text);
        }
    }
    return out;
}

// "a / b" for every pair of visible direct children of a widget that
// overlap (a layout gone wrong puts one control over another).
inline QStringList OverlappingChildren(const QWidget* parent) {
    QStringList out;
    QList<QWidget*> kids;
    for (QObject* o : parent->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && w->isVisible() && !w->isWindow())
            kids << w;
    for (int i = 0; i < kids.size(); ++i)
        for (int j = i + 1; j < kids.size(); ++j)
            if (kids[i]->geometry().intersects(kids[j]->geometry()))
                out << kids[i]->objectName() + " / " + kids[j]->objectName();
    return out;
}
