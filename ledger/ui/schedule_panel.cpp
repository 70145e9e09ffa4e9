#include "ledger/ui/schedule_panel.h"

#include "ui_customer_entry_screen.h"

#include "core/helpers.h"
#include "ledger/schedule_grid.h"
#include "ledger/customer_entry_model.h"
#include "ledger/ui/contract_sheet_panel.h"
#include "ledger/ui/entry_view_kit.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QKeyEvent>
#include <QMenu>

using namespace entry_view;

SchedulePanel::SchedulePanel(CustomerEntryModel& model, Ui::TfrmRNCustom& ui, QWidget* host,
                             ContractSheetPanel& contract)
    : QObject(host), m_(model), u_(ui), host_(host), contract_(contract), keys_(new KeyRouter(this)) {
    buildGrid();
    buildPaidMenu();
    keys_->onKeyPress({u_.sgHalbu}, [this](QWidget*, QKeyEvent* k) { return gridKey(k); });
    keys_->onFocus({u_.sgHalbu},
                   [this](QWidget* w, bool in) { focusColour(w, in, host_->palette().color(QPalette::Base)); });
    connect(u_.btnIncom, &QPushButton::clicked, this, [this] { ActIncomExecute(); });
    connect(u_.btnSaveHalbu, &QPushButton::clicked, this, [this] { ActSaveIncomExecute(); });
    connect(&contract_, &ContractSheetPanel::scheduleCollectorPicked, this,
            [this](const QString& code, const QString& name) { collectorPicked(code, name); });
    connect(&contract_, &ContractSheetPanel::scheduleDatePicked, this, [this](const QDate& d) { datePicked(d); });
}

void SchedulePanel::buildGrid() {
    auto* model = new TextGridModel(&m_.schedule(), true, host_);
    halbuModel_ = model;
    connect(&m_, &CustomerEntryModel::changed, model, &TextGridModel::refresh);
    connect(&m_, &CustomerEntryModel::scheduleChanged, model, &TextGridModel::refresh);
    using namespace sched;
    model->setEditableColumns({Due, Amount, PaidDate, PostDate, Paid, Discount, Extra, Collector, Fee});
    model->setStyler([this](int row, int column, int role) -> QVariant {
        if (row == 0)
            return {};
        if (role == Qt::BackgroundRole && m_.paidMark(row))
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
    g->setItemDelegate(new EnterDelegate(g, [this] { halbuConfirm(); }, [this] { ActSaveIncomExecute(); }));
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(g, &QTableView::doubleClicked, this, [this] { halbuConfirm(); });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { halbuPaidMenu(p); });
}

void SchedulePanel::buildPaidMenu() {
    pmHalbu_ = new QMenu(host_);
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
        other->setChecked(!chosen->isChecked());
        const QModelIndex cur = u_.sgHalbu->currentIndex();
        if (!cur.isValid())
            return;
        m_.setPaidMark(halbuModel_->gridRow(cur.row()), mnuNabbuOK_->isChecked());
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
        contract_.datePicker()->hide();
        contract_.agentList()->hide();
        return true;
    }
    if (emptyCurrentCell(u_.sgHalbu, key))
        return true;
    const QModelIndex cur = u_.sgHalbu->currentIndex();
    if (key == Qt::Key_Right && cur.isValid() && cur.column() == sched::Paid && halbuModel_->isEditable() &&
        m_.schedule().cell(halbuModel_->gridRow(cur.row()), sched::Paid).trimmed() == "0") {
        m_.clearPaymentMarks(halbuModel_->gridRow(cur.row()));
        u_.sgHalbu->setCurrentIndex(cur);
    }
    return false;
}

void SchedulePanel::ActIncomExecute() {
    const QModelIndex before = u_.sgHalbu->currentIndex();
    applyEntryStep(m_.startCollection(), before);
}

void SchedulePanel::halbuConfirm() {
    if (!halbuModel_->isEditable() || !m_.db())
        return;
    const QModelIndex cur = u_.sgHalbu->currentIndex();
    if (!cur.isValid())
        return;
    m_.setPickTarget(PickTarget::Schedule);
    applyEntryStep(m_.confirmScheduleCell(halbuModel_->gridRow(cur.row()), cur.column()), cur);
}

void SchedulePanel::collectorPicked(const QString& code, const QString& name) {
    const QModelIndex g = u_.sgHalbu->currentIndex();
    if (g.isValid())
        applyEntryStep(m_.scheduleCollectorPicked(halbuModel_->gridRow(g.row()), code, name), g);
}

void SchedulePanel::datePicked(const QDate& date) {
    const QModelIndex g = u_.sgHalbu->currentIndex();
    if (g.isValid())
        applyEntryStep(m_.scheduleDatePicked(halbuModel_->gridRow(g.row()), g.column(), date), g);
    u_.sgHalbu->setFocus();
}

void SchedulePanel::applyEntryStep(const EntryStep& step, const QModelIndex& before) {
    showResult(step.result);
    QTableView* g = u_.sgHalbu;
    TextGridModel* m = halbuModel_;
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
        int col = c.column() + 1;
        while (col < m->columnCount() && g->isColumnHidden(col))
            ++col;
        if (c.isValid() && col < m->columnCount())
            g->setCurrentIndex(m->index(c.row(), col));
        break;
    }
    case N::OpenDatePicker: {
        const QModelIndex c = m->cellIndex(step.row, step.column);
        g->setCurrentIndex(c);
        contract_.openDatePicker(g, g->visualRect(c), step.pickerDate.isValid() ? step.pickerDate : Today());
        break;
    }
    case N::OpenAgentList:
        g->setCurrentIndex(m->cellIndex(step.row, step.column));
        m_.setPickTarget(PickTarget::Schedule);
        contract_.openAgentList(2, QString());
        contract_.agentList()->setFocus();
        break;
    case N::FocusSaveButton:
        u_.btnSaveHalbu->setFocus();
        break;
    }
    if (step.enableIncom)
        u_.btnIncom->setEnabled(m_.collectionAllowed());
}

void SchedulePanel::ActSaveIncomExecute() {
    if (!m_.db() || !m_.collectionAllowed())
        return;
    const CustomerEntryModel::ScheduleSave saved = m_.saveSchedule(
        u_.txtRegCFNum->text(), u_.txtRegCLNum->text(), u_.txtRegCName->text(), u_.lbRegOffice->text());
    showResult(saved.result);
    if (!saved.result.ok()) {
        if (saved.result.message.text == "고객번호를 입력하십시오")
            u_.txtRegCFNum->setFocus();
        return;
    }
    u_.lbRegOffice->setText(saved.regOffice);
    u_.txtRegCFNum->setFocus();
    u_.txtRegCFNum->selectAll();
}

void SchedulePanel::halbuPaidMenu(const QPoint& pos) {
    const QModelIndex cur = u_.sgHalbu->indexAt(pos);
    if (!cur.isValid())
        return;
    u_.sgHalbu->setCurrentIndex(cur);
    const bool paid = m_.paidMark(halbuModel_->gridRow(cur.row()));
    mnuNabbuOK_->setChecked(paid);
    mnuNabbuNo_->setChecked(!paid);
    if (halbuModel_->isEditable())
        pmHalbu_->popup(u_.sgHalbu->viewport()->mapToGlobal(pos));
}
