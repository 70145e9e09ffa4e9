/*
 * Shows a search result while it is still being read. run opens the statement, puts the first rows
 * into the grid and reads the rest in chunks from a timer; finishFill reads what is left in one
 * go. While rows are missing, a filter on the application also calls it on presses and keys, so
 * that a command finds the whole list. The delegate and the screen's other classes read cells
 * through text by column name. model_ is replaced by each run and is null before the first search
 * and after a failed one.
 */
#include "inquiry/ui/result_grid.h"

#include "core/db.h"
#include "core/helpers.h"
#include "widgets/check_box_grid.h"
#include "widgets/column_widths.h"
#include "inquiry/streamed_result_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Gives the position in the statement's columns, not the place on screen, which layoutColumns
// changes. An unknown name gives -1.
int col(const QString& name) { return int(SearchColumns().indexOf(name)); }

bool isAmount(int c) {
    static const QStringList amounts = {"총금액", "반입액", "수수료", "수금액", "할인액", "잔액", "월정액"};
    return c >= 0 && c < SearchColumns().size() && amounts.contains(SearchColumns()[c]);
}

// Paints a row by the customer: state 5 red, extra sellers silver (the upper
// half when the row is also red), the state cell's upper half in the colour
// of its workplace ("0001" or empty: the old one).
class ResultDelegate : public QStyledItemDelegate {
public:
    ResultDelegate(const ResultGrid* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}

    // Amounts "#,##0" on the right, the number as prefix-sequence.
    void initStyleOption(QStyleOptionViewItem* opt, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(opt, index);
        if (isAmount(index.column())) {
            // An empty amount is shown as zero, and text that can't be read as an amount stays as
            // it is.
            if (const auto v = Won::Parse(opt->text, Won::Empty::Zero))
                opt->text = v->text();
            opt->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        // "1234567" is shown as "123-4567". A number of another length is left alone.
        if (index.column() == col("고객번호") && opt->text.size() == 7)
            opt->text = opt->text.left(3) + "-" + opt->text.mid(3);
        if (index.column() == col("상태"))
            opt->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
        // The base class would paint this brush over the colours that paint has already laid down.
        // During a search only rows 0 to 49 are coloured, so later rows keep their brush.
        if (!owner_->searching() || index.row() < 50)
            opt->backgroundBrush = Qt::NoBrush;
    }

    // Lays the colours down first and lets the base class draw the text over them. Selected cells
    // get no colours, so the selection stays visible.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        const bool coloured = !owner_->searching() || row < 50;
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const bool selected = opt.state & QStyle::State_Selected;
        if (coloured && !selected) {
            const auto& c = owner_->colours();
            const bool red = owner_->text(row, "상태").trimmed() == QLatin1String("5");
            const QString extra = owner_->text(row, "추가담당").trimmed();
            const bool silver = extra == "True" || extra == "1" || extra.compare("true", Qt::CaseInsensitive) == 0;
            QRect upper = opt.rect;
            upper.setHeight(opt.rect.height() / 2);
            if (red)
                p->fillRect(opt.rect, c.longTerm);
            if (silver)
                p->fillRect(red ? upper : opt.rect, c.extraSeller);
            if (index.column() == col("상태")) {
                // White first, so that the red or silver of the row doesn't show in the lower half
                // of the state cell.
                p->fillRect(opt.rect, Qt::white);
                const QString office = owner_->text(row, "사업장코드").trimmed();
                p->fillRect(upper, office.isEmpty() || office == "0001" ? c.oldOffice : c.newOffice);
            }
        }
        QStyledItemDelegate::paint(p, option, index);
    }

private:
    const ResultGrid* owner_;
};

// The names are UTF-8 and must match SearchColumns exactly, because layoutColumns skips a name it
// can't find.
struct Shown {
    const char* name;
    int width;
};
// The columns in the grid's order with their widths (0 hides).
const Shown kShown[] = {{"고객성명", 95}, {"고객번호", 60}, {"상태", 30},      {"접수일", 75},   {"품목명", 120},
                        {"총금액", 60},   {"반입액", 60},   {"수수료", 60},    {"수금액", 60},   {"할인액", 60},
                        {"잔액", 60},     {"판매자", 95},   {"직장명", 130},   {"전화번호", 83}, {"주소", 350},
                        {"판매자코드", 0}, {"제조회사", 0}, {"수금일", 0},     {"추가담당", 0},  {"담당코드", 60},
                        {"추가판매자", 60}, {"보류", 0},    {"사업장코드", 0}, {"휴대폰", 80},   {"개월", 0},
                        {"월정액", 0},    {"순서", 0}};

}  // namespace

ResultGrid::ResultGrid(DbConnection& db, TCheckBoxGrid* grid, QObject* parent)
    : QObject(parent), db_(db), grid_(grid) {
    grid_->setItemDelegate(new ResultDelegate(this, grid_));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(false);
    grid_->setFixedCols(2);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->verticalHeader()->setMinimumWidth(40);
    // Mouse events arrive at the viewport and not at the grid, so the double click on a fixed
    // column has to be caught there.
    grid_->viewport()->installEventFilter(this);
}

// Replaces the shown result. The old one is dropped before the new statement is opened, so on
// false the grid is empty and error, if given, holds the message. The model reaches the grid only
// after it has opened.
bool ResultGrid::run(const SearchStatement& st, QString* error) {
    clear();
    auto* model = new StreamedResultModel(db_, this);
    try {
        model->open(st.select, SearchStatement::OrderKeys(), st.params, 200);
    } catch (const DbError& e) {
        delete model;
        if (error)
            *error = e.message();
        return false;
    }
    connect(model, &StreamedResultModel::failed, this, &ResultGrid::failed);
    model_ = model;
    grid_->setModel(model_);
    layoutColumns();
    // The state column is the first one after the two fixed columns, which can't be selected.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, col("상태")));
    // The rest in chunks from the event loop.
    qApp->installEventFilter(this);
    auto step = std::make_shared<std::function<void()>>();
    *step = [this, model, step] {
        // The timer may fire after clear or another run has deleted this model. The pointers are
        // compared first, so model is not touched in that case.
        if (model_ != model || !model->filling()) {
            qApp->removeEventFilter(this);
            return;
        }
        // The zero timer returns to the event loop between chunks, so the window can repaint and
        // take input. When readMore gives false no further step is planned.
        if (model->readMore(5000))
            QTimer::singleShot(0, this, *step);
        else
            qApp->removeEventFilter(this);
    };
    QTimer::singleShot(0, this, *step);
    return true;
}

// Blocks until all rows are in. It may be called without a result, and Qt ignores the removal of a
// filter that is not installed.
void ResultGrid::finishFill() {
    if (model_)
        model_->finish();
    qApp->removeEventFilter(this);
}

// Serves two installations: on the viewport for as long as the grid lives, and on the application
// while rows are being read.
bool ResultGrid::eventFilter(QObject* watched, QEvent* event) {
    // The name and the number are fixed columns, which the grid keeps out of
    // the selection; a double click on them opens their row all the same.
    if (watched == grid_->viewport() && event->type() == QEvent::MouseButtonDblClick && model_) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex at = grid_->indexAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && at.isValid() && !grid_->SelectCell(at.column())) {
            finishFill();
            // The cell at column fixedCols() stands in for the fixed one clicked, so listeners get
            // a selectable index of the same row. Returning true keeps the grid from handling the
            // click itself.
            const QModelIndex first = model_->index(at.row(), grid_->fixedCols());
            grid_->setCurrentIndex(first);
            emit grid_->doubleClicked(first);
            return true;
        }
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::Shortcut: {
        auto* w = qobject_cast<QWidget*>(watched);
        // Covers the grid, its viewport and other child widgets. An object that is not a widget
        // gives null here and counts as outside the grid.
        const bool inGrid = w && (w == grid_ || grid_->isAncestorOf(w));
        const bool moving = event->type() == QEvent::KeyPress && inGrid &&
                            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Return &&
                            static_cast<QKeyEvent*>(event)->key() != Qt::Key_Enter;
        if (!moving && !(inGrid && event->type() == QEvent::MouseButtonPress))
            finishFill();
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The grid lets go of the model before it is deleted, and the null pointer tells text, rowCount
// and a waiting timer step that there is no result.
void ResultGrid::clear() {
    qApp->removeEventFilter(this);
    grid_->setModel(nullptr);
    delete model_;
    model_ = nullptr;
}

void ResultGrid::layoutColumns() {
    QHeaderView* h = grid_->horizontalHeader();
    h->setSectionsClickable(false);
    for (int visual = 0; visual < int(std::size(kShown)); ++visual) {
        const int logical = col(QString::fromUtf8(kShown[visual].name));
        if (logical < 0)
            continue;
        // Places are filled from the left, so when every name is found a later move doesn't shift
        // a column already placed.
        const int from = h->visualIndex(logical);
        if (from != visual)
            h->moveSection(from, visual);
        grid_->setColumnHidden(logical, kShown[visual].width == 0);
        // Integer arithmetic: 60 becomes 75, and 95 becomes 118.
        if (kShown[visual].width > 0)
            grid_->setColumnWidth(logical, kShown[visual].width * 5 / 4);   // the widths are for a smaller font
    }
    KeepValueColumnsReadable(grid_);
}

bool ResultGrid::hasRows() const { return model_ && model_->rowCount() > 0; }
int ResultGrid::rowCount() const { return model_ ? model_->rowCount() : 0; }

// Returns an empty string without a result, for a row outside it and for an unknown column. A
// misspelt column name therefore reads as empty instead of failing.
QString ResultGrid::text(int row, const QString& column) const {
    const int c = col(column);
    if (!model_ || row < 0 || row >= model_->rowCount() || c < 0)
        return {};
    return model_->text(row, c);
}

// The row the user stands on, or nothing without a result or a current cell. Number and office
// code are trimmed for use as keys, while seller code and name stay as read.
std::optional<ResultRow> ResultGrid::current() const {
    const int row = grid_->currentIndex().row();
    if (!model_ || row < 0)
        return std::nullopt;
    return ResultRow{text(row, "고객번호").trimmed(), text(row, "사업장코드").trimmed(), text(row, "판매자코드"),
                     text(row, "고객성명")};
}

// Reads the result to its end first, so the list covers every row, in grid order and with repeated
// numbers kept.
QStringList ResultGrid::numbers() {
    QStringList out;
    if (!model_)
        return out;
    model_->finish();
    for (int r = 0; r < model_->rowCount(); ++r)
        out << text(r, "고객번호").trimmed();
    return out;
}
