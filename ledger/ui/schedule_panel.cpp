/*
 * Turns keys, double clicks, menu choices and picks on the schedule grid into calls on the
 * screen's collection entry, s_.entry_. Most of these calls answer with an EntryStep, and
 * applyEntryStep shows its message, refreshes the grids and moves the cursor or opens the picker
 * the step asks for. A picker's answer comes back through collectorPicked or datePicked and takes
 * the same path, so an entry runs as a chain of steps. Saving collects the form's fields and, when
 * it succeeds, writes the office and the new row version back to the screen.
 */
#include "ledger/ui/schedule_panel.h"

#include "ui_customer_entry_screen.h"

#include "core/helpers.h"
#include "ledger/schedule_grid.h"
#include "ledger/ui/contract_sheet_panel.h"
#include "ledger/ui/customer_entry_screen.h"
#include "ledger/ui/entry_view_kit.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QKeyEvent>
#include <QMenu>

using namespace entry_view;

SchedulePanel::SchedulePanel(TfrmRNCustom& screen)
    : QObject(&screen), s_(screen), u_(*screen.ui()), keys_(new KeyRouter(this)) {
    // buildGrid goes first because it sets s_.halbuModel_, which the menu and key handlers use
    // when they run.
    buildGrid();
    buildPaidMenu();
    keys_->onKeyPress({u_.sgHalbu}, [this](QWidget*, QKeyEvent* k) { return gridKey(k); });
    keys_->onFocus({u_.sgHalbu},
                   [this](QWidget* w, bool in) { focusColour(w, in, s_.palette().color(QPalette::Base)); });
    connect(u_.btnIncom, &QPushButton::clicked, this, [this] { ActIncomExecute(); });
    connect(u_.btnSaveHalbu, &QPushButton::clicked, this, [this] { ActSaveIncomExecute(); });
}

void SchedulePanel::buildGrid() {
    s_.schedule_ = CustomerRecord::EmptySchedule();
    // The model works on the screen's own schedule through this pointer, so code that changes
    // cells there has to refresh the model.
    auto* model = new TextGridModel(&s_.schedule_, true, &s_);
    s_.halbuModel_ = model;
    using namespace sched;
    // No and PaidMark are not in the list; the mark is changed through the paid menu instead.
    model->setEditableColumns({Due, Amount, PaidDate, PostDate, Paid, Discount, Extra, Collector, Fee});
    model->setStyler([this](int row, int column, int role) -> QVariant {
        if (row == 0)
            return {};
        // The row count is checked before the cell is read, so a row past the schedule's end just
        // gets no colour. The column is not looked at, which colours a paid row over its full
        // width.
        if (role == Qt::BackgroundRole && row < s_.schedule_.rowCount() &&
            IsTrue(s_.schedule_.cell(row, PaidMark)))
            return kPaidColor;
        if (role == Qt::TextAlignmentRole) {
            switch (column) {
            case Due: case PaidDate: case PostDate: case Collector:
                return int(Qt::AlignCenter);
            case No: case Amount: case Paid: case Discount: case Extra: case Fee:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                break;
            }
        }
        return {};
    });
    QTableView* g = u_.sgHalbu;
    setupGridView(g, model, {18, 70, 70, 70, 70, 70, 70, 70, 70, 0, 50, 0, 0});
    fitColumns(g, {No}, "000");
    fitColumns(g, {Due, PaidDate, PostDate}, "0000-00-00");
    fitColumns(g, {Amount, Paid}, "00,000,000");
    headerColour(g, kCaptionColor);
    g->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    // With an editor open the keys go to the editor and not to the grid, so the delegate gets the
    // same two actions that gridKey runs.
    g->setItemDelegate(new EnterDelegate(g, [this] { halbuConfirm(); }, [this] { ActSaveIncomExecute(); }));
    // Without this policy Qt does not emit customContextMenuRequested and the paid menu would not
    // open.
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QTableView::doubleClicked, this, [this] { halbuConfirm(); });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { halbuPaidMenu(p); });
}

void SchedulePanel::buildPaidMenu() {
    pmHalbu_ = new QMenu(&s_);
    pmHalbu_->setObjectName("pmHalbu");
    mnuNabbuOK_ = pmHalbu_->addAction("납부되었음");
    mnuNabbuOK_->setObjectName("mnuNabbuOK");
    mnuNabbuNo_ = pmHalbu_->addAction("납부되지 않았음");
    mnuNabbuNo_->setObjectName("mnuNabbuNo");
    for (QAction* a : {mnuNabbuOK_, mnuNabbuNo_})
        a->setCheckable(true);
    mnuNabbuNo_->setChecked(true);
    auto choose = [this](QAction* chosen) {
        QAction* other = chosen == mnuNabbuOK_ ? mnuNabbuNo_ : mnuNabbuOK_;
        // Qt has toggled the chosen action before triggered arrives, so picking the ticked entry
        // again unticks it and ticks the other one. setChecked does not emit triggered, so this
        // does not run choose a second time.
        other->setChecked(!chosen->isChecked());
        const QModelIndex cur = u_.sgHalbu->currentIndex();
        if (!cur.isValid())
            return;
        s_.entry_.setPaidMark(s_.halbuModel_->gridRow(cur.row()), mnuNabbuOK_->isChecked());
        s_.halbuModel_->refresh();
        u_.sgHalbu->setCurrentIndex(cur);
    };
    connect(mnuNabbuOK_, &QAction::triggered, this, [this, choose] { choose(mnuNabbuOK_); });
    connect(mnuNabbuNo_, &QAction::triggered, this, [this, choose] { choose(mnuNabbuNo_); });
}

bool SchedulePanel::gridKey(QKeyEvent* k) {
    const int key = k->key();
    if (IsEnterKey(k) || key == Qt::Key_F1) {
        halbuConfirm();
        return true;
    }
    if (key == Qt::Key_F4) {
        ActSaveIncomExecute();
        return true;
    }
    if (key == Qt::Key_Escape) {
        s_.contract_->datePicker()->hide();
        s_.contract_->agentList()->hide();
        return true;
    }
    if (emptyCurrentCell(u_.sgHalbu, key))
        return true;
    const QModelIndex cur = u_.sgHalbu->currentIndex();
    // Right on a Paid cell holding "0" clears the payment marks of that row; " 0 " counts too, an
    // empty cell does not. The method still returns false here, which leaves the key to the grid's
    // own handling.
    if (key == Qt::Key_Right && cur.isValid() && cur.column() == sched::Paid && s_.halbuModel_->isEditable() &&
        s_.schedule_.cell(s_.halbuModel_->gridRow(cur.row()), sched::Paid).trimmed() == "0") {
        s_.entry_.clearPaymentMarks(s_.halbuModel_->gridRow(cur.row()));
        s_.refreshGrids();
        u_.sgHalbu->setCurrentIndex(cur);
    }
    return false;
}

void SchedulePanel::ActIncomExecute() { applyEntryStep(s_.entry_.start()); }

void SchedulePanel::halbuConfirm() {
    if (!s_.halbuModel_->isEditable() || !s_.ctx_.db)
        return;
    const QModelIndex cur = u_.sgHalbu->currentIndex();
    if (!cur.isValid())
        return;
    // Set before confirm, because the step may open the date picker and that case of
    // applyEntryStep does not set the target itself.
    s_.setPickTarget(PickTarget::Schedule);
    applyEntryStep(s_.entry_.confirm(s_.halbuModel_->gridRow(cur.row()), cur.column(), *s_.ctx_.db));
}

void SchedulePanel::collectorPicked(const QString& code, const QString& name) {
    const QModelIndex g = u_.sgHalbu->currentIndex();
    if (g.isValid())
        applyEntryStep(s_.entry_.collectorPicked(s_.halbuModel_->gridRow(g.row()), code, name));
}

void SchedulePanel::datePicked(const QDate& date) {
    const QModelIndex g = u_.sgHalbu->currentIndex();
    if (g.isValid())
        applyEntryStep(s_.entry_.datePicked(s_.halbuModel_->gridRow(g.row()), g.column(), date));
    u_.sgHalbu->setFocus();
}

void SchedulePanel::applyEntryStep(const EntryStep& step) {
    s_.showMessage(step.result);
    QTableView* g = u_.sgHalbu;
    TextGridModel* m = s_.halbuModel_;
    const QModelIndex before = g->currentIndex();
    s_.refreshGrids();
    // A refresh can leave fewer rows, so the row is cut to the last one: from row 30 in a grid
    // that now has 12 rows the cursor goes to row 11. MoveRight below counts from this restored
    // cell.
    if (before.isValid())
        g->setCurrentIndex(m->index(qMin(before.row(), m->rowCount() - 1), before.column()));
    using N = EntryStep::Next;
    switch (step.next) {
    case N::Stay:
        break;
    case N::GoTo: {
        // A load has just refilled the grid: lay it out before scrolling,
        // or the line (the first unpaid one, far down a long schedule)
        // stays out of sight.
        g->doItemsLayout();
        const QModelIndex c = m->cellIndex(step.row, step.column);
        g->setCurrentIndex(c);
        g->scrollTo(c);
        g->setFocus();
        break;
    }
    case N::MoveRight: {
        const QModelIndex c = g->currentIndex();
        // Hidden columns are skipped: from column 3 with 4 hidden the cursor goes to 5. With no
        // visible column to the right it stays.
        int col = c.column() + 1;
        while (col < m->columnCount() && g->isColumnHidden(col))
            ++col;
        if (c.isValid() && col < m->columnCount())
            g->setCurrentIndex(m->index(c.row(), col));
        break;
    }
    case N::OpenDatePicker: {
        const QModelIndex c = m->cellIndex(step.row, step.column);
        // The cell becomes current first, as that may scroll the view and visualRect must give its
        // final place.
        g->setCurrentIndex(c);
        s_.contract_->openDatePicker(g, g->visualRect(c), step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    }
    case N::OpenAgentList:
        g->setCurrentIndex(m->cellIndex(step.row, step.column));
        s_.setPickTarget(PickTarget::Schedule);
        s_.contract_->openAgentList(2, QString());
        s_.contract_->agentList()->setFocus();
        break;
    case N::FocusSaveButton:
        u_.btnSaveHalbu->setFocus();
        break;
    }
    // With a grade other than 1 or 2 this disables the button.
    if (step.enableIncom)
        u_.btnIncom->setEnabled(s_.gradeIn({1, 2}));
}

void SchedulePanel::ActSaveIncomExecute() {
    // The grade is checked here as well, because F4 reaches this method without the button.
    if (!s_.ctx_.db || !s_.gradeIn({1, 2}))
        return;
    CollectionEntry::SaveInput in;
    in.firstNumber = u_.txtRegCFNum->text();
    in.lastNumber = u_.txtRegCLNum->text();
    in.customerName = u_.txtRegCName->text();
    in.regOffice = u_.lbRegOffice->text();
    in.officeCode = s_.lbOfficeCode->text();
    in.customerOfficeCode = s_.CustomerOfficeCode;
    in.seenVersion = s_.versionForWrite();
    CollectionEntry::SaveOutput out;
    const Result r = s_.entry_.save(*s_.ctx_.db, in, &out);
    // Done before the result is looked at, so the grid shows what the save left in the schedule
    // even after a failure.
    s_.refreshGrids();
    s_.showMessage(r);
    if (!r.ok()) {
        // The failure is recognised by its wording, so this text has to stay identical to the
        // message of the entry's save.
        if (r.message.text == "고객번호를 입력하십시오")
            u_.txtRegCFNum->setFocus();
        return;
    }
    u_.lbRegOffice->setText(out.regOffice);
    s_.CustomerOfficeCode = out.customerOfficeCode;
    // versionForWrite goes out with a save, so the new version must be kept for the next one.
    s_.rowVersion_ = out.rowVersion;
    u_.txtRegCFNum->setFocus();
    u_.txtRegCFNum->selectAll();
}

void SchedulePanel::halbuPaidMenu(const QPoint& pos) {
    const QModelIndex cur = u_.sgHalbu->indexAt(pos);
    if (!cur.isValid())
        return;
    u_.sgHalbu->setCurrentIndex(cur);
    const bool paid = sched::IsTrue(s_.schedule_.cell(s_.halbuModel_->gridRow(cur.row()), sched::PaidMark));
    // The ticks are set from the row before the menu opens; setChecked does not trigger the
    // actions, so nothing is written.
    mnuNabbuOK_->setChecked(paid);
    mnuNabbuNo_->setChecked(!paid);
    if (s_.halbuModel_->isEditable())
        pmHalbu_->popup(u_.sgHalbu->viewport()->mapToGlobal(pos));
}
