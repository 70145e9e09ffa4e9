/*
 * Shows a consultant's assigned customers for a chosen date and lets the user tick them as done,
 * sort them and save the ticks. The panel owns one WorkList; the table model only refers to it, so
 * each change to the list is followed by a model reset or a row update. Dates come from the
 * consultant's folder under the share folder, and choosing one loads its list and swaps the search
 * grid for this one. Unsaved ticks are asked about before a load replaces them. A double click
 * sends the customer out as a signal, which the owner of the panel acts on.
 */
#include "inquiry/ui/work_list_panel.h"

#include "core/safe_files.h"
#include "ui_view_custom_screen.h"
#include "widgets/msgbox.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

using namespace worklist;

namespace {

const QColor kDone(205, 232, 158), kNotDone(245, 220, 205), kHeader(128, 203, 246), kMarkCell(224, 224, 224);
const QString kAppCaption = QStringLiteral("고객 관리 3.0");

// A width of 0 hides the column in the grid, but its cells stay in the model.
struct Column {
    const char* caption;
    int width;
};
// The position in this table is the column number in a row's cells, so the order must match the
// assignment constants. The hidden office and seller codes are still read, by the name painting
// and by the double click.
constexpr Column kColumnsShown[kColumns] = {
    {"배당행No", 35}, {"관리", 50},     {"고객번호", 55}, {"성  명", 90},    {"주민번호", 90},  {"주 소", 0},
    {"수금액", 70},   {"잔  액", 70},   {"월약정액", 70}, {"판매일", 70},    {"예정일", 70},    {"납부일자", 70},
    {"납부회차", 60}, {"연체일수", 60}, {"담당명", 120},  {"담당코드", 0},   {"사업장코드", 0}, {"추가담당", 100},
    {"섭외자", 70},   {"구분", 0},      {"휴대폰", 80}};

// Column 0, the row number, is aligned right along with the numeric columns.
bool rightAligned(int column) { return column == 0 || IsNumericColumn(column); }

}  // namespace

// The rows of the work list as the grid shows them.
class WorkListModel : public QAbstractTableModel {
public:
    // Keeps a reference, so the list must outlive the model. The panel assigns new contents to the
    // same list object and never swaps the object itself.
    WorkListModel(const WorkList& list, QObject* parent) : QAbstractTableModel(parent), list_(list) {}
    // Called after the list was replaced or sorted. The views read everything again, and selection
    // and current cell are lost.
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // The whole row is announced, since the done mark also decides the colour of the other cells.
    void changed(int row) { emit dataChanged(index(row, 0), index(row, kColumns - 1)); }
    // Zero rows below a valid parent: the cells of a table have no children.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : list_.rowCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid())
            return {};
        const int c = index.column();
        switch (role) {
        case Qt::DisplayRole:
            // The done column gives a check state and no text; the other columns do the reverse.
            return c == assignment::Done ? QVariant() : QVariant(list_.row(index.row()).cells.value(c));
        case Qt::CheckStateRole:
            return c == assignment::Done ? QVariant(list_.row(index.row()).done ? Qt::Checked : Qt::Unchecked)
                                         : QVariant();
        case Qt::BackgroundRole:
            // No colour for the row number, so it keeps the grid's own background; the done column
            // is grey whatever its state.
            if (c == 0)
                return {};
            if (c == assignment::Done)
                return kMarkCell;
            return list_.row(index.row()).done ? kDone : kNotDone;
        case Qt::ForegroundRole:
            return QColor(Qt::black);
        case Qt::TextAlignmentRole:
            // The delegate below paints texts by rightAligned itself, so a change of alignment has
            // to go there as well.
            return int((rightAligned(c) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
        default:
            return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumns)
            return QString::fromUtf8(kColumnsShown[section].caption);
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        // Cells are deliberately not user checkable: ticking goes through the click and space bar
        // handlers, which also switch on saving. With the flag Qt would try to edit the check
        // state too.
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    const WorkList& list_;
};

namespace {

// Paints the cells: the check box of the done mark centred, the name over a
// band in the workplace colour, texts 2 pixels below the top, amounts 5
// pixels inside the right edge.
class WorkListDelegate : public QStyledItemDelegate {
public:
    WorkListDelegate(QColor oldOffice, QColor newOffice, QObject* parent)
        : QStyledItemDelegate(parent), old_(oldOffice), new_(newOffice) {}
    // Paints everything itself without the base class, so whatever is not drawn here, such as a
    // focus frame, does not appear.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int c = index.column();
        const bool selected = option.state & QStyle::State_Selected;
        // Paired with a restore on both ways out, so pen changes do not leak into the next cell.
        p->save();
        const QVariant bg = index.data(Qt::BackgroundRole);
        // The highlight wins over the done colours, and the office band below is skipped for the
        // same reason.
        if (selected)
            p->fillRect(option.rect, option.palette.highlight());
        else if (bg.isValid())
            p->fillRect(option.rect, bg.value<QColor>());
        if (c == assignment::Done) {
            QStyleOptionButton box;
            const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
            // Only the size of this rectangle is used. An indicator of 13 by 13 then starts 6
            // pixels left of and above the cell's centre.
            const QRect r = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, option.widget);
            box.rect = QRect(option.rect.center() - QPoint(r.width() / 2, r.height() / 2), r.size());
            box.state = QStyle::State_Enabled |
                        (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
            style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, p, option.widget);
            p->restore();
            return;
        }
        if (c == assignment::Name && !selected) {
            // Read from the hidden office column of the same row. An empty code counts as the old
            // office, like "0001"; any other code takes the new office colour.
            const QString office = index.sibling(index.row(), assignment::OfficeCode).data().toString().trimmed();
            const bool isNew = !office.isEmpty() && office != "0001";
            // The band covers the upper half only, 8 pixels of the default row, so the done colour
            // still shows beneath it.
            p->fillRect(QRect(option.rect.topLeft(), QSize(option.rect.width(), option.rect.height() / 2)),
                        isNew ? new_ : old_);
        }
        p->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
        const QString text = index.data().toString();
        if (rightAligned(c))
            p->drawText(option.rect.adjusted(0, 2, -5, 0), Qt::AlignRight | Qt::AlignTop, text);
        else
            p->drawText(option.rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        p->restore();
    }

private:
    QColor old_, new_;
};

// The space bar in the done column ticks the current row.
class SpaceTicks : public QObject {
public:
    // Owned by the grid and so deleted with it.
    SpaceTicks(QTableView* grid, std::function<void(int)> tick) : QObject(grid), grid_(grid), tick_(std::move(tick)) {}
    // Returning true swallows the space, which the table would otherwise use for its selection. In
    // other columns, or with no current cell, the key passes through.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Space)
            return false;
        const QModelIndex i = grid_->currentIndex();
        if (!i.isValid() || i.column() != assignment::Done)
            return false;
        tick_(i.row());
        return true;
    }

private:
    QTableView* grid_;
    std::function<void(int)> tick_;
};

void paintLegend(QLabel* label, const QString& text, const QColor& colour) {
    label->setText(text);
    // Room for a four-digit count is reserved, so a label first painted without one does not have
    // to widen when the count appears.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(text + "(0000)") + 8);
    // Without this the Window colour set below would not be painted.
    label->setAutoFillBackground(true);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
}

}  // namespace

// The model stores only a reference to list_. Saving is switched off last, because enableSave
// looks for the menu entry that setupGrid adds.
WorkListPanel::WorkListPanel(Ui::TfrmViewCustom& ui, WorkListSettings settings, QObject* parent)
    : QObject(parent), u_(ui), s_(std::move(settings)), model_(new WorkListModel(list_, this)),
      menu_(new QMenu(ui.sgBaedang)) {
    setupGrid();
    connectControls();
    enableSave(false);
}

void WorkListPanel::setupGrid() {
    QTableView* g = u_.sgBaedang;
    // The model has to be set before the column loop below: the header has no sections to hide or
    // size until then.
    g->setModel(model_);
    g->setItemDelegate(new WorkListDelegate(s_.oldOffice, s_.newOffice, g));
    g->verticalHeader()->hide();
    g->verticalHeader()->setDefaultSectionSize(17);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Single cells are selected, not rows; setDone works out the rows from them.
    g->setSelectionBehavior(QAbstractItemView::SelectItems);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setSectionsClickable(true);
    g->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    g->horizontalHeader()->setStyleSheet(
        QString("QHeaderView::section { background-color: %1; }").arg(kHeader.name()));
    for (int c = 0; c < kColumns; ++c) {
        if (kColumnsShown[c].width == 0)
            g->setColumnHidden(c, true);
        else
            g->setColumnWidth(c, kColumnsShown[c].width);
    }
    // Installed on the table itself, as key events go there and not to its viewport.
    g->installEventFilter(new SpaceTicks(g, [this](int row) { ToggleShareDone(row); }));
    menu_->setObjectName("pmBaedang");
    menu_->addAction(QStringLiteral("관리완료"), this, [this] { setDone(true); })->setObjectName("mnuDone");
    menu_->addAction(QStringLiteral("관리미완료"), this, [this] { setDone(false); })->setObjectName("mnuDoing");
    menu_->addAction(QStringLiteral("관리상황저장"), this, [this] { mnuSaveClick(); })->setObjectName("mnuSave");
    menu_->addSeparator();
    QAction* sms = menu_->addAction(QStringLiteral("문자발송"));
    sms->setObjectName("mnuSMSBaedang");
    sms->setEnabled(false);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QWidget::customContextMenuRequested, this,
            [this, g](const QPoint& p) { menu_->popup(g->viewport()->mapToGlobal(p)); });
}

void WorkListPanel::connectControls() {
    QTableView* g = u_.sgBaedang;
    // The toggle comes first so that the legend counts the new state. A click on any cell of a
    // filled list also enables saving.
    connect(g, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.column() == assignment::Done)
            ToggleShareDone(i.row());
        updateLegend();
        enableSave(list_.rowCount() > 0);
    });
    connect(g, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (!i.isValid() || i.row() >= list_.rowCount())
            return;
        const QStringList cells = list_.row(i.row()).cells;
        // Dashes are taken out of the number, so "12-345" is sent as "12345"; numbers() does the
        // same.
        emit openCustomer(QString(cells.value(assignment::CustomerNo)).remove('-').trimmed(),
                          cells.value(assignment::OfficeCode).trimmed(), cells.value(assignment::SellerCode).trimmed());
    });
    connect(g->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The row number column does not sort.
        if (c > 0)
            SortGridByColumn(c);
    });
    connect(u_.btnSaveShare, &QPushButton::clicked, this, [this] { mnuSaveClick(); });
    // Refreshes the choice of dates only; the rows already loaded stay until a date is opened.
    connect(u_.btnReLoadBaedang, &QPushButton::clicked, this, [this] { LoadShareDates(); });
    connect(u_.btnBaedang, &QToolButton::clicked, this, [this] { btnBaedangClick(); });
    // activated comes only from a choice by the user, not from setCurrentIndex, so refilling the
    // box never loads a list. setChecked emits no click either, hence the direct call.
    connect(u_.cbShareDate, qOverload<int>(&QComboBox::activated), this, [this] {
        u_.btnBaedang->setChecked(true);
        u_.btnUserSave->setEnabled(false);
        btnBaedangClick();
    });
}

// Returns the folder with a closing slash, or an empty string with the reason in *error, which
// must not be null. The consultant code goes before the user code, which serves only when the
// first is empty.
QString WorkListPanel::consultantFolder(QString* error) const {
    const QString code = s_.consultCode.isEmpty() ? s_.userCode : s_.consultCode;
    if (code.isEmpty()) {
        *error = QStringLiteral("상담코드가 없어서 배당파일을 불러올 수 없습니다");
        return {};
    }
    // The code becomes part of a path: nothing but a plain folder name.
    if (!ValidConsultantCode(code)) {
        *error = QStringLiteral("상담코드가 올바르지 않아 배당파일을 불러올 수 없습니다");
        return {};
    }
    // The share folder is used as it comes, so it has to end in a slash: "D:/data/" with code
    // "K12" gives "D:/data/Share/K12/". An empty one falls back to the current folder.
    QString share = s_.shareFolder ? s_.shareFolder() : QString();
    if (share.isEmpty())
        share = QDir::currentPath() + "/";
    return share + "Share/" + code + "/";
}

// Fills the date box without loading a list. With quiet set, each refusal ends silently and the
// box keeps its entries.
void WorkListPanel::LoadShareDates(bool quiet) {
    const QString share = s_.shareFolder ? s_.shareFolder() : QString();
    // Tells the user, then offers the folder chooser if there is one. The load is not tried again
    // afterwards.
    auto refuse = [&](const QString& text, bool error) {
        if (quiet)
            return;
        if (error)
            ZRSys->Dlg->ErrorMsg(text, kAppCaption);
        else
            ZRSys->Dlg->InfoMsg(text, kAppCaption);
        if (s_.chooseShareFolder)
            s_.chooseShareFolder();
    };
    if (share.isEmpty())
        return refuse("배당폴더 위치가 정해지지 않았습니다.\r\n배당폴더의 위치를 정해주세요", false);
    if (!QDir(share).exists())
        return refuse("배당폴더의 경로가 잘못 되었습니다.\r\n다시 설정해 주십시오", true);
    QString error;
    const QString folder = consultantFolder(&error);
    // A problem with the code is only reported: choosing another folder would not cure it.
    if (folder.isEmpty()) {
        if (!quiet)
            ZRSys->Dlg->ErrorMsg(error, kAppCaption);
        return;
    }
    files::MakePrivateFolder(folder);
    // Keeps the refill from sending index signals. The first date becomes current, but its list
    // waits for btnBaedangClick.
    const QSignalBlocker block(u_.cbShareDate);
    u_.cbShareDate->clear();
    u_.cbShareDate->addItems(ListDates(folder));
    if (u_.cbShareDate->count() > 0)
        u_.cbShareDate->setCurrentIndex(0);
}

// True means the ticks may go: none are unsaved, or the user answered Yes.
bool WorkListPanel::confirmDropTicks() {
    if (!list_.hasUnsavedChanges())
        return true;
    return ZRSys->Dlg->ConfirmMsg("저장하지 않은 관리상황이 있습니다.\r\n저장하지 않고 배당파일을 다시 불러올까요?",
                                  QStringLiteral("관리 저장")) == QMessageBox::Yes;
}

void WorkListPanel::btnBaedangClick() {
    const QString date = u_.cbShareDate->currentText();
    if (!confirmDropTicks()) {
        // The unsaved list stays, and so does its date.
        const QSignalBlocker block(u_.cbShareDate);
        // The box already shows the newly chosen date, so it is put back to the loaded one. With
        // list A open and B chosen, answering No returns it to A. If a refill dropped that date,
        // the box is left alone.
        const int loaded = u_.cbShareDate->findText(list_.loadedDate());
        if (loaded >= 0)
            u_.cbShareDate->setCurrentIndex(loaded);
        return;
    }
    u_.btnVisible->hide();
    u_.btnUserSave->setEnabled(false);
    paintLegend(u_.pnAddAgent, "관리완료", kDone);
    paintLegend(u_.pnOldCustom, "관리미완료", kNotDone);
    enableSave(false);
    // With no date chosen nothing is read, and the list already in memory is shown again.
    if (!date.isEmpty()) {
        QString error;
        const QString folder = consultantFolder(&error);
        if (folder.isEmpty()) {
            ZRSys->Dlg->ErrorMsg(error, kAppCaption);
            return;
        }
        // Loaded into a separate object, so rows of a failed read never mix with the old ones. On
        // failure the panel is left with an empty list and the visible grid does not change.
        WorkList fresh;
        if (!fresh.load(folder, date, &error)) {
            list_ = WorkList();
            model_->reset();
            ZRSys->Dlg->MsgBox(error, kAppCaption, QMessageBox::NoIcon, QMessageBox::Ok);
            return;
        }
        // Moved into the same member, which keeps the model's reference valid.
        list_ = std::move(fresh);
    }
    model_->reset();
    u_.cdbgSearchName->hide();
    u_.sgBaedang->show();
    if (!list_.loadedText().isEmpty())
        updateLegend();
    if (list_.rowCount() > 0)
        u_.sgBaedang->setFocus();
}

// The way back to the search result. Both views share the two legend labels, so texts and colours
// are set again; the work list and its ticks stay in memory.
void WorkListPanel::showSearchLegend() {
    paintLegend(u_.pnAddAgent, "추가판매자", s_.extraSeller);
    paintLegend(u_.pnOldCustom, "장기미납자", s_.longTerm);
    u_.sgBaedang->hide();
    u_.cdbgSearchName->show();
}

void WorkListPanel::updateLegend() {
    // Before anything was loaded the legend stays as it is. A loaded text without rows still gets
    // its counts, both 0.
    if (list_.rowCount() == 0 && list_.loadedText().isEmpty())
        return;
    const int done = list_.doneCount();
    paintLegend(u_.pnAddAgent, QString("관리완료(%1)").arg(done), kDone);
    // The second count is the remainder: 4 done out of 10 rows show as (4) and (6).
    paintLegend(u_.pnOldCustom, QString("관리미완료(%1)").arg(list_.rowCount() - done), kNotDone);
}

void WorkListPanel::enableSave(bool on) {
    u_.btnSaveShare->setEnabled(on);
    // The menu entry is found by its object name, so renaming it in setupGrid would cut it off
    // from the button.
    for (QAction* a : menu_->actions())
        if (a->objectName() == "mnuSave")
            a->setEnabled(on);
}

// Shared by the mouse and the space bar. A row outside the list is ignored.
void WorkListPanel::ToggleShareDone(int row) {
    if (row < 0 || row >= list_.rowCount())
        return;
    list_.toggle(row);
    model_->changed(row);
    enableSave(true);
}

void WorkListPanel::setDone(bool done) {
    const QModelIndexList selected = u_.sgBaedang->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    // Selected cells are reduced to one span from the first to the last row, and all of it is set.
    // Cells in rows 2, 3 and 7 therefore also change rows 4 to 6.
    int first = selected.first().row(), last = first;
    for (const QModelIndex& i : selected) {
        first = std::min(first, i.row());
        last = std::max(last, i.row());
    }
    list_.setDone(first, last, done);
    for (int row = first; row <= last; ++row)   // the selection stays
        model_->changed(row);
    enableSave(list_.rowCount() > 0);
}

// Reorders the list itself and not just the view, so row numbers held from before no longer fit,
// and numbers() follows the new order.
void WorkListPanel::SortGridByColumn(int column) {
    list_.sortByColumn(column);
    model_->reset();
}

void WorkListPanel::mnuSaveClick() {
    const QString date = u_.cbShareDate->currentIndex() >= 0 ? u_.cbShareDate->currentText() : QString();
    // The first try does not force. Only a Conflict answered with Yes repeats the save with the
    // flag set; any other answer ends without a further message. The closing line reports
    // whichever attempt came last.
    SaveResult r = list_.save(date);
    if (!r.value.emptyList)
        enableSave(false);
    if (r.status == Result::Status::Conflict) {
        if (ZRSys->Dlg->ConfirmMsg(r.message.text, r.message.caption) != QMessageBox::Yes)
            return;
        r = list_.save(date, true);
    }
    ZRSys->Dlg->ShowResult(r, QMessageBox::NoIcon, QMessageBox::NoIcon, QMessageBox::Critical);
}

// Numbers in the present grid order, done and not done alike, with duplicates kept. The screen's
// activeList passes them to the document tabs.
QStringList WorkListPanel::numbers() const {
    QStringList out;
    for (int i = 0; i < list_.rowCount(); ++i)
        out << QString(list_.row(i).cells.value(assignment::CustomerNo)).remove('-').trimmed();
    return out;
}
