/*
 * Keeps query rows in memory for a Qt table and lets the user move through them and tick boxes.
 * Rows are fitted to the field list, so fields have to be set before rows; a page reader can add
 * more as the view scrolls. When painting, the delegate asks the model for a cell's value,
 * alignment and Boolean role, and asks the grid which columns are fixed and which cell is current.
 * A click goes back into the model through setData, which takes it only while the model is
 * editable.
 */
#include "widgets/check_box_grid.h"

#include "core/db.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QWheelEvent>

// ------------------------------------------------------------ DataSetModel

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows are indexed by field position, so the old ones cannot outlive a change of fields; the
// dataset counts as closed until rows are set again.
void DataSetModel::setFields(const QVector<DataSetField>& fields) {
    beginResetModel();
    fields_ = fields;
    rows_.clear();
    open_ = false;
    endResetModel();
}

void DataSetModel::setRows(const QVector<QVector<QVariant>>& rows) {
    beginResetModel();
    // Drops the page reader of the previous rows, so setMoreRows has to be called after setRows,
    // not before.
    more_ = {};
    rows_ = rows;
    // Short rows are padded with nulls and long ones cut, so that value() and data() can index a
    // row by field column.
    for (auto& row : rows_)
        row.resize(fields_.size());
    open_ = true;
    endResetModel();
}

// Looks up each field's query column once, copies the whole query, then hands the rows to setRows,
// so the view sees a single reset.
void DataSetModel::load(const Query& query) {
    QVector<int> map;
    for (const DataSetField& f : fields_)
        map << query.columnIndex(f.name);
    QVector<QVector<QVariant>> rows;
    // Walking the query moves its cursor, hence the cast; the caller gets the query back standing
    // at its end.
    Query& q = const_cast<Query&>(query);
    for (q.first(); !q.eof(); q.next()) {
        QVector<QVariant> row;
        for (int i = 0; i < fields_.size(); ++i) {
            // A field without a column in the query gives null in each row instead of failing the
            // load.
            if (map[i] < 0) {
                row << QVariant();
            } else if (fields_[i].boolean) {
                const QVariant v = q.value(map[i]);
                // Only the exact text "True" counts as ticked. Null is kept apart from false
                // because the delegate draws it as a greyed box.
                row << (v.isNull() ? QVariant() : QVariant(q.text(map[i]) == QLatin1String("True")));
            } else {
                row << (q.value(map[i]).isNull() ? QVariant() : QVariant(q.text(map[i])));
            }
        }
        rows << row;
    }
    setRows(rows);
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const { return !parent.isValid() && more_; }

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !more_)
        return;
    QVector<QVector<QVariant>> page = more_();
    // An empty page means the end. Dropping the reader makes canFetchMore false, so the view stops
    // asking.
    if (page.isEmpty()) {
        more_ = {};
        return;
    }
    // The last index is inclusive: with 100 rows held and a page of 50, rows 100 to 149 are
    // announced. The page is read before this call because an empty insertion must not be
    // announced.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + page.size()) - 1);
    for (auto& row : page) {
        row.resize(fields_.size());
        rows_.append(std::move(row));
    }
    endInsertRows();
}

// Fields and the editable flag stay, so the same model can be loaded again without setting it up
// anew.
void DataSetModel::clear() {
    beginResetModel();
    more_ = {};
    rows_.clear();
    open_ = false;
    endResetModel();
}

// Ignores case and returns the first match, or -1, which value() turns into a null value.
int DataSetModel::fieldIndex(const QString& name) const {
    for (int i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DataSetModel::value(int row, const QString& field) const {
    const int c = fieldIndex(field);
    if (row < 0 || row >= rows_.size() || c < 0)
        return {};
    return rows_[row][c];
}

QString DataSetModel::text(int row, const QString& field) const { return value(row, field).toString(); }

int DataSetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int DataSetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(fields_.size()); }

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= fields_.size())
        return {};
    const DataSetField& f = fields_[index.column()];
    const QVariant& v = rows_[index.row()][index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // A Boolean cell has no display text; its value is read through EditRole.
        return f.boolean ? QVariant() : v;
    case Qt::EditRole:
        return v;
    case Qt::TextAlignmentRole:
        return int(f.alignment);
    case BooleanFieldRole:
        return f.boolean;
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Editing is switched for the whole model, not per field, and flags() reports the same switch
    // to the view.
    if (!editable_ || role != Qt::EditRole || !index.isValid() || index.row() >= rows_.size())
        return false;
    rows_[index.row()][index.column()] = value;
    emit dataChanged(index, index);
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= fields_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const DataSetField& f = fields_[section];
    if (role == Qt::DisplayRole)
        return f.title.isEmpty() ? f.name : f.title;
    if (role == Qt::TextAlignmentRole)
        return int(f.titleAlignment);
    return {};
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (editable_)
        f |= Qt::ItemIsEditable;
    return f;
}

// ------------------------------------------------------------ TWDBGrid

TWDBGrid::TWDBGrid(QWidget* parent) : QTableView(parent) {}

void TWDBGrid::wheelEvent(QWheelEvent* event) {
    // Accepted even when there is nothing to move, so the wheel does not go on to scroll a parent
    // widget.
    event->accept();
    QAbstractItemModel* m = model();
    if (!m || m->rowCount() == 0)
        return;
    // One notch is 120 units, positive when turned away from the user, which moves up. A delta of
    // -240 at row 5 gives -2 steps and row 7; qBound keeps the result inside the rows.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    QModelIndex cur = currentIndex();
    const int row = qBound(0, (cur.isValid() ? cur.row() : 0) - steps, m->rowCount() - 1);
    const int column = cur.isValid() ? cur.column() : 0;
    setCurrentIndex(m->index(row, column));
    scrollTo(currentIndex());
}

// ------------------------------------------------------------ TCheckBoxGrid

class CheckBoxGridDelegate : public QStyledItemDelegate {
public:
    explicit CheckBoxGridDelegate(TCheckBoxGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& pal = grid_->palette();
        const bool fixed = index.column() < grid_->fixedCols();
        // The grid runs without Qt selection, so the highlighted cell is the current index, and a
        // fixed column is not highlighted even if it holds it.
        const bool selected = !fixed && grid_->currentIndex() == index;
        QColor back = pal.color(QPalette::Base), fore = pal.color(QPalette::Text);
        if (fixed) {
            back = pal.color(QPalette::Button);
            fore = pal.color(QPalette::ButtonText);
        } else if (selected) {
            back = QColor(0, 0, 255);
            fore = Qt::white;
        }
        p->save();
        p->fillRect(option.rect, back);
        if (index.data(DataSetModel::BooleanFieldRole).toBool()) {
            // The box is a centred square as high as the cell less 2 pixels at top and bottom. A
            // cell of 64 by 18 at x 0 leaves 60 by 14, so the side is 14 and the left edge is 2 +
            // 23 = 25.
            QRect r = option.rect.adjusted(2, 2, -2, -2);
            const int side = r.height();
            r = QRect(r.left() + (r.width() - side) / 2, r.top(), side, side);
            QStyleOptionButton box;
            box.rect = r;
            box.state = QStyle::State_Enabled;
            const QVariant v = index.data(Qt::EditRole);
            box.state |= v.isNull() ? QStyle::State_NoChange : (v.toBool() ? QStyle::State_On : QStyle::State_Off);
            grid_->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, grid_);
        } else {
            p->setPen(fore);
            p->setFont(option.font);
            const QVariant a = index.data(Qt::TextAlignmentRole);
            const Qt::Alignment align = a.isValid() ? Qt::Alignment(a.toInt()) : (Qt::AlignLeft | Qt::AlignVCenter);
            p->drawText(option.rect.adjusted(2, 0, -2, 0), int(align), index.data(Qt::DisplayRole).toString());
        }
        p->restore();
    }

    // No text editor opens on a check box.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (index.data(DataSetModel::BooleanFieldRole).toBool())
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

private:
    TCheckBoxGrid* grid_;
};

TCheckBoxGrid::TCheckBoxGrid(QWidget* parent) : TWDBGrid(parent), delegate_(new CheckBoxGridDelegate(this)) {
    setItemDelegate(delegate_);
    verticalHeader()->hide();     // no record indicator
    verticalHeader()->setDefaultSectionSize(18);
    setSelectionMode(QAbstractItemView::NoSelection);
    // With no edit triggers a click does not toggle a check box either, as mouseReleaseEvent tests
    // for them. A screen that wants ticking sets other triggers and makes the model editable.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    horizontalHeader()->setHighlightSections(false);
}

void TCheckBoxGrid::setFixedCols(int count) {
    // The delegate reads this count at each paint, so a repaint is enough to recolour the columns.
    fixedCols_ = qMax(0, count);
    viewport()->update();
}

// Works only when the view's model is the DataSetModel itself, not a proxy over it. Call it after
// the fields are set; later field changes are not followed.
void TCheckBoxGrid::applyFieldWidths() {
    auto* m = qobject_cast<DataSetModel*>(model());
    if (!m)
        return;
    for (int i = 0; i < m->fields().size(); ++i) {
        const int w = m->fields()[i].width;
        setColumnHidden(i, w == 0);
        if (w > 0)
            setColumnWidth(i, w);
    }
}

void TCheckBoxGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex idx = indexAt(event->position().toPoint());
    // Remembered for the release, which counts as a click only on the same cell. Being persistent,
    // it follows the cell through row insertions and turns invalid on a model reset.
    pressed_ = idx;
    // A fixed cell skips the base handler so that the current cell stays where it is; the focus
    // the base would have given is therefore set by hand.
    if (idx.isValid() && !SelectCell(idx.column())) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    TWDBGrid::mousePressEvent(event);
}

void TCheckBoxGrid::mouseReleaseEvent(QMouseEvent* event) {
    TWDBGrid::mouseReleaseEvent(event);
    const QModelIndex idx = indexAt(event->position().toPoint());
    if (!idx.isValid() || idx != QModelIndex(pressed_) || !SelectCell(idx.column()))
        return;
    QAbstractItemModel* m = model();
    if (idx.data(DataSetModel::BooleanFieldRole).toBool() && editTriggers() != NoEditTriggers &&
        (m->flags(idx) & Qt::ItemIsEditable)) {
        // Null and false become true, true becomes false. If the model refuses the new value, null
        // is tried instead.
        const QVariant v = idx.data(Qt::EditRole);
        if (!m->setData(idx, v.isNull() ? true : !v.toBool(), Qt::EditRole))
            m->setData(idx, QVariant(), Qt::EditRole);
    }
    setCurrentIndex(idx);
    viewport()->update();
    // Sent last, so a listener already sees the toggled value and the new current cell. It is sent
    // for cells that cannot be toggled too.
    emit cellClicked(idx);
}

// Keeps keyboard moves out of the fixed columns: with one fixed column, a move that would land on
// column 0 lands on column 1 of the same row. If all columns are fixed, the current cell stays.
QModelIndex TCheckBoxGrid::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = TWDBGrid::moveCursor(action, modifiers);
    if (next.isValid() && !SelectCell(next.column())) {
        if (fixedCols_ < model()->columnCount())
            return model()->index(next.row(), fixedCols_);
        return currentIndex();
    }
    return next;
}
