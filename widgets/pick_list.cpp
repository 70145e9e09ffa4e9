/*
 * Turns keys and clicks in three floating widgets into picked, escaped and leftUpward signals, and
 * leaves other keys to the base classes. None of them hides itself on a signal; whoever receives
 * it has to close the list. The two lists read their current row from the view's current index,
 * while the date popup carries its choice as its own date.
 */
#include "widgets/pick_list.h"

#include "widgets/keys.h"
#include "widgets/text_grid_model.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Leaves the focus alone, unlike DatePickerPopup::openOver; a caller that wants keys in the list
// must set it.
void popUpWidget(QWidget* w, const QRect& geometry) {
    w->setGeometry(geometry);
    w->show();
    w->raise();
}

}  // namespace

// ===================================================================== DataPickList

DataPickList::DataPickList(const QString& name, const QString& dataset, const QVector<DataSetField>& fields,
                           QWidget* parent)
    : TCheckBoxGrid(parent), model_(new DataSetModel(this)) {
    setObjectName(name);
    model_->setObjectName(dataset);
    model_->setFields(fields);
    // An explicit hide keeps this child from appearing together with its parent.
    hide();
    setFixedCols(1);
    setModel(model_);
    applyFieldWidths();
    connect(this, &QTableView::doubleClicked, this, &DataPickList::picked);
}

void DataPickList::setRows(const QVector<QVector<QVariant>>& rows, DataSetModel::MoreRows more) {
    model_->setRows(rows);
    model_->setMoreRows(std::move(more));
    applyFieldWidths();
    // Column 1 is the first one past the fixed column.
    if (model_->rowCount())
        setCurrentIndex(model_->index(0, 1));
}

void DataPickList::popUp(const QRect& geometry) { popUpWidget(this, geometry); }

int DataPickList::currentRow() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

QString DataPickList::text(const QString& field) const {
    const int row = currentRow();
    return row < 0 ? QString() : model_->text(row, field);
}

void DataPickList::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc stop here, so the grid does not act on them as well.
    if (IsEnterKey(event)) {
        emit picked();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escaped();
        return;
    }
    TCheckBoxGrid::keyPressEvent(event);
}

void DataPickList::keyReleaseEvent(QKeyEvent* event) {
    TCheckBoxGrid::keyReleaseEvent(event);
    // The press has already moved the current row: Up from row 1 lands on row 0 and its release
    // leaves the list. Without a current row, row() is -1, so an empty list is left too.
    if (event->key() == Qt::Key_Up && currentIndex().row() <= 0)
        emit leftUpward();
}

// ===================================================================== TextPickList

TextPickList::TextPickList(const QString& name, TextGrid* grid, QWidget* parent)
    : QTableView(parent), model_(new TextGridModel(grid, true, this)) {
    setObjectName(name);
    hide();
    setModel(model_);
    const int rowHeight = 18;
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(rowHeight);
    verticalHeader()->setMinimumSectionSize(rowHeight);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setFixedHeight(rowHeight + 2);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

int TextPickList::currentGridRow() const {
    const QModelIndex i = currentIndex();
    // The header takes a row of the grid but none of the view, so the two row numbers differ and
    // the model translates.
    return i.isValid() ? model_->gridRow(i.row()) : -1;
}

void TextPickList::popUp(const QRect& geometry) { popUpWidget(this, geometry); }

void TextPickList::keyPressEvent(QKeyEvent* event) {
    emit keyTyped();
    if (IsEnterKey(event)) {
        emit picked();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escaped();
        return;
    }
    // In this mode Up from row 1 only moves to row 0, and a second press leaves. Returning here
    // keeps the base class from handling that press.
    if (leaveOnPress_ && event->key() == Qt::Key_Up && currentIndex().row() <= 0) {
        emit leftUpward();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TextPickList::keyReleaseEvent(QKeyEvent* event) {
    QTableView::keyReleaseEvent(event);
    // The two modes exclude each other, so one stroke of Up does not leave twice.
    if (!leaveOnPress_ && event->key() == Qt::Key_Up && currentIndex().row() <= 0)
        emit leftUpward();
}

// ===================================================================== DatePickerPopup

DatePickerPopup::DatePickerPopup(const QString& name, QWidget* parent) : QDateEdit(parent) {
    setObjectName(name);
    hide();
    // Must come before calendarWidget() below, which returns null while the calendar popup is off.
    setCalendarPopup(true);
    setDisplayFormat("yyyy-MM-dd");
    setFixedSize(110, 22);
    // The calendar closes first; the pick follows.
    connect(calendarWidget(), &QCalendarWidget::clicked, this,
            [this] { QTimer::singleShot(0, this, [this] { emit picked(); }); });
}

// The popup is centred on the cell's height: in a cell 18 high the 22-high editor starts (18 - 22)
// / 2 = -2, two pixels above the cell.
void DatePickerPopup::openOver(const QRect& cell, const QDate& date) {
    setDate(date);
    // Over the cell it fills, as a cell editor would stand (below it, it
    // would cover the next line's cell and hide which line it serves).
    move(cell.left(), cell.top() + (cell.height() - height()) / 2);
    show();
    raise();
    setFocus();
}

void DatePickerPopup::keyPressEvent(QKeyEvent* event) {
    if (IsEnterKey(event)) {
        emit picked();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        emit escaped();
        return;
    }
    QDateEdit::keyPressEvent(event);
}
