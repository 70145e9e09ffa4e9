/*
 * Lets the user edit a customer's court cases, limitation dates and costs, and previews and prints
 * the notices made from them. Widgets hand edits and choices to the BondModel; its signals then
 * refresh the grids and the preview, so the widgets keep no data of their own. A court list and a
 * date picker float over the data page and are shared by its cells. Unsaved edits are asked about
 * before another customer is shown or the data is loaded again.
 */
#include "documents/ui/bond_tab.h"

#include "core/db.h"
#include "core/helpers.h"
#include "documents/bond_grids.h"
#include "documents/notice_print.h"
#include "documents/ui/addressless_question.h"
#include "print/print_output.h"
#include "ui_bond_tab.h"
#include "widgets/column_widths.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

// The designed widths, the date and number columns widened to show a whole
// "yyyy-mm-dd" in the installed font.
const int kCaseWidths[] = {80, 92, 100, 200, 82, 88, 88, 70};

// Takes in each column from the first to the last date column, so the date columns must stay next
// to each other.
bool IsCaseDate(int column) { return column >= kServedCol && column <= kEnteredCol; }

// Qt reports the main key as Return and the keypad's as Enter; both count.
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The grid exactly as wide as its columns: the designed widths, a column of
// dates or amounts widened to its longest value in the grid's font (the
// desk's or a larger one), a pixel a column and 4; the rows as high as the
// font needs.
void SizeGrid(QTableView* view, const QVector<int>& widths, int rows) {
    // The designed widths go in first, because the fitting below starts from them; calling it
    // again after a value has become shorter lets the column shrink back.
    for (int c = 0; c < widths.size(); ++c)
        view->setColumnWidth(c, widths[c]);
    FitValueColumns(view);
    int sum = 0;
    for (int c = 0; c < widths.size(); ++c)
        sum += view->columnWidth(c) + 1;
    view->setFixedWidth(sum + 4);
    // Rows are never lower than 20 pixels; a font 24 pixels high gives 28.
    view->verticalHeader()->setDefaultSectionSize(qMax(20, view->fontMetrics().height() + 4));
    // A hidden header still has a size hint, so its height counts only while it is visible.
    const int header = view->horizontalHeader()->isVisible() ? view->horizontalHeader()->sizeHint().height() : 0;
    // `rows` leaves the header out. Five rows of 20 without a header make 104 pixels, the last 4
    // being the allowance that the width has too.
    view->setFixedHeight(header + rows * view->verticalHeader()->defaultSectionSize() + 4);
}

// Sets up what the grids have in common and returns the view, so that a caller can set its font or
// edit triggers in the same statement. The scroll bars are off, so a grid that SizeGrid does not
// make large enough would hide cells without any sign of it.
QTableView* MakeView(QTableView* view, TextGridModel* model, bool header) {
    view->setModel(model);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setVisible(header);
    view->verticalHeader()->setDefaultSectionSize(20);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    return view;
}

// The case grid's cell editor tells the tab every change of the court text,
// so that the court list follows the typing.
class CaseDelegate : public QStyledItemDelegate {
public:
    using Typed = std::function<void(int modelRow, const QString& text)>;
    CaseDelegate(Typed typed, QObject* parent) : QStyledItemDelegate(parent), typed_(std::move(typed)) {}
    // Only a line editor in the court column is watched. textEdited reports the user's typing but
    // not texts set by code, so filling the editor with the cell's value does not start a lookup.
    // The callback and the row are captured as copies, and the connection ends with the editor.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && index.column() == kCourtCol)
            QObject::connect(line, &QLineEdit::textEdited, line,
                             [typed = typed_, row = index.row()](const QString& text) { typed(row, text); });
        return editor;
    }

private:
    Typed typed_;
};

// The notice kinds and delay bases by their radio buttons.
QVector<QPair<QRadioButton*, BondNoticeKind>> KindRadios(const Ui::BondTab& u) {
    return {{u.rdBondInfo, BondNoticeKind::LegalProceedings}, {u.rdBondLast, BondNoticeKind::FinalDemand},
            {u.rdBondStop, BondNoticeKind::DepositSeizure}, {u.rdBondDistress, BondNoticeKind::Execution}};
}
QVector<QPair<QRadioButton*, DelayBasis>> BasisRadios(const Ui::BondTab& u) {
    return {{u.rdStick, DelayBasis::Manual}, {u.rdDelayDate, DelayBasis::Overdue}, {u.rdSendDate, DelayBasis::Served},
            {u.rdJudgDate, DelayBasis::Judged}};
}

// Each radio button sets its value when it is checked; the checked one sets
// it at once.
template <typename Value, typename Set>
void BindRadios(QObject* context, const QVector<QPair<QRadioButton*, Value>>& radios, Set set) {
    for (const auto& [radio, value] : radios) {
        // Hands over the button checked in the design, which would otherwise count only after the
        // user had changed it.
        if (radio->isChecked())
            set(value);
        // A change toggles two buttons, the one going off and the one going on; only the latter
        // sets the value.
        QObject::connect(radio, &QRadioButton::toggled, context, [set, value = value](bool on) {
            if (on)
                set(value);
        });
    }
}

// Answers only the alignment role, and only for cells that stand right; for the rest it returns an
// invalid QVariant.
QVariant RightAligned(bool right, int role) {
    if (right && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

}  // namespace

// The order matters. The grids come first because the later steps connect to their models and to
// the court list. The controls then give the model its starting values before connectModel lets
// the views listen. With the connections in place an empty customer number is shown, and applyZoom
// sets the zoom buttons and draws the first preview.
BondTab::BondTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::BondTab>()), model_(std::make_unique<BondModel>(db)),
      keys_(new KeyRouter(this)), outputFactory_(PreviewOutputFactory()) {
    ui_->setupUi(this);
    setObjectName("tsBond");
    ui_->dtBond->setDate(Today());
    ui_->dtMoneyDelay->setDate(Today());
    for (int pct : {50, 75, 100, 120, 150, 180, 200})
        ui_->cboPreviewBondSize->addItem(QString::number(pct) + " %", pct);
    // Index 2 is 100 %. The box has no connection yet, so this does not draw a preview.
    ui_->cboPreviewBondSize->setCurrentIndex(2);
    setUpGrids();
    connectControls();
    connectNoticeControls();
    connectModel();
    routeKeys();
    model_->show(QString());
    applyZoom();
}

BondTab::~BondTab() {
    // the views outlive the grids the models read (the widget's children go
    // after the members, the presentation model among them)
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_, courtModel_})
        m->setGrid(nullptr);
}

// Creates one table model for each grid of the BondModel, then the views on them, and last the two
// floating widgets. The second constructor argument is true for exactly those grids whose view
// shows a header; it has to agree with the header argument given to MakeView below.
void BondTab::setUpGrids() {
    BondModel& m = *model_;
    casesModel_ = new TextGridModel(m.gridForView(BondView::Cases), true, this);
    casesModel_->setEditable(true);
    limitationsModel_ = new TextGridModel(m.gridForView(BondView::Limitations), false, this);
    limitationsModel_->setEditable(true);
    // A cell is coded as column + 100 * row, so 0 and 100 are the first column of rows 0 and 1,
    // which hold no dates.
    limitationsModel_->setReadOnlyCells({0, 100});
    costsModel_ = new TextGridModel(m.gridForView(BondView::Costs), true, this);
    costsModel_->setEditable(true);
    automaticModel_ = new TextGridModel(m.gridForView(BondView::AutomaticDelay), true, this);
    // figures stand right-aligned (the days as the design asks, the amounts
    // as their padded texts would in the designed fixed-width font)
    automaticModel_->setStyler([](int row, int column, int role) { return RightAligned(row > 0 && column > 0, role); });
    manualModel_ = new TextGridModel(m.gridForView(BondView::ManualDelay), true, this);
    manualModel_->setStyler([](int row, int, int role) { return RightAligned(row > 0, role); });
    costsModel_->setStyler([](int row, int column, int role) { return RightAligned(row > 0 && column > 0, role); });
    courtModel_ = new TextGridModel(m.gridForView(BondView::Courts), true, this);
    // a longer date or amount typed or computed widens its column
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_}) {
        // The court list is not connected, since its widths are fixed further down.
        connect(m, &QAbstractItemModel::dataChanged, this, &BondTab::sizeGrids);
        connect(m, &QAbstractItemModel::modelReset, this, &BondTab::sizeGrids);
    }

    QFont gridFont(QStringLiteral("돋움"));
    gridFont.setPixelSize(13);
    MakeView(ui_->sgAccident, casesModel_, true)->setFont(gridFont);
    // The text travels along because the cell does not hold it until the editor commits. The
    // delegate knows view rows, and gridRow turns them into rows of the grid, which showCourts
    // expects.
    ui_->sgAccident->setItemDelegate(new CaseDelegate(
        [this](int modelRow, const QString& text) { showCourts(casesModel_->gridRow(modelRow), text); }, this));
    MakeView(ui_->sgNoEffect, limitationsModel_, false);
    MakeView(ui_->sgRuleMoney, costsModel_, true);
    MakeView(ui_->sgDelayAuto, automaticModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MakeView(ui_->sgDelayStick, manualModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // A child of the data page rather than of the grid, so that it can reach beyond the grid's
    // edges and be placed in page coordinates.
    sgCourt_ = new QTableView(ui_->tsBondData);
    sgCourt_->setObjectName("sgCourt");
    MakeView(sgCourt_, courtModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCourt_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Three columns of 100 and one of 200 make 500, which fits the list's width of 520.
    for (int c = 0; c < 4; ++c)
        sgCourt_->setColumnWidth(c, c == 3 ? 200 : 100);
    sgCourt_->resize(520, 260);
    sgCourt_->hide();

    // One hidden picker serves both the case and the limitation grid; openPicker notes which cell
    // it stands for.
    dtSend_ = new QDateEdit(ui_->tsBondData);
    dtSend_->setObjectName("dtSend");
    dtSend_->setDisplayFormat("yyyy-MM-dd");
    dtSend_->setCalendarPopup(true);
    dtSend_->hide();

}

void BondTab::connectControls() {
    // The numbers 0, 1 and 2 are cast to BondGrid when saving, so they must follow the order of
    // that enum.
    connect(ui_->btnSaveAccident, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(0); });
    connect(ui_->btnNoEffect, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(1); });
    connect(ui_->btnRuleMoney, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(2); });
    // The customer list is fetched at the click, so the print run gets the list as it is then;
    // without a provider it is empty.
    connect(ui_->btnPrintBond, &QPushButton::clicked, this,
            [this] { btnPrintBondClick(activeList_ ? activeList_() : ActiveCustomerList()); });
    connect(casesModel_, &TextGridModel::cellEdited, this, &BondTab::caseEdited);
    connect(limitationsModel_, &TextGridModel::cellEdited, model_.get(), &BondModel::limitationEdited);
    // An empty answer means that the model took the amount; otherwise the text is the message to
    // show.
    connect(costsModel_, &TextGridModel::cellEdited, this, [this](int row, int column, const QString& text) {
        const QString message = model_->costEdited(row, column, text);
        if (!message.isEmpty())
            ZRSys->Dlg->ShowError(message);
    });
    connect(sgCourt_, &QTableView::doubleClicked, this, [this] { takeCourt(true); });
    connect(ui_->cboPreviewBondSize, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    // the company list and the deadline serve the notices: the data page
    // covers them
    connect(ui_->pcBond, &QTabWidget::currentChanged, this, [this](int page) {
        // Page 0 is the data page.
        for (QWidget* w : {static_cast<QWidget*>(ui_->lbOfficeBond), static_cast<QWidget*>(ui_->cbOfficeBond),
                           static_cast<QWidget*>(ui_->lbBondDate), static_cast<QWidget*>(ui_->dtBond)})
            w->setVisible(page != 0);
    });
    // The tab widget does not signal the page it already shows, so the signal is sent by hand once
    // to set the first visibility.
    emit ui_->pcBond->currentChanged(ui_->pcBond->currentIndex());
    // Steps through the seven sizes filled in by the constructor, indexes 0 to 6, and stops at the
    // ends. The 6 stands in applyZoom as well, so a new size has to change both.
    connect(ui_->btnZoomInBond, &QToolButton::clicked, this, [this] {
        ui_->cboPreviewBondSize->setCurrentIndex(qMin(6, ui_->cboPreviewBondSize->currentIndex() + 1));
    });
    connect(ui_->btnZoomOutBond, &QToolButton::clicked, this, [this] {
        ui_->cboPreviewBondSize->setCurrentIndex(qMax(0, ui_->cboPreviewBondSize->currentIndex() - 1));
    });
}

// The notice's controls: the model takes them as they stand, then each change.
void BondTab::connectNoticeControls() {
    // Capturing the bare pointer is fine while the tab lives: the radio connections use the tab as
    // their context and end with it.
    BondModel* m = model_.get();
    BindRadios(this, KindRadios(*ui_), [m](BondNoticeKind kind) { m->setNoticeKind(kind); });
    BindRadios(this, BasisRadios(*ui_), [m](DelayBasis basis) { m->setDelayBasis(basis); });
    m->setDeadline(ui_->dtBond->date());
    m->setManual(ui_->dtMoneyDelay->date(), RateUnits(ui_->seMoneyRatio->value()));
    // The host hears of the change before the model takes it.
    connect(ui_->cbOfficeBond, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit companyIndexChanged(index);
        model_->setCompanyIndex(index);
    });
    connect(ui_->dtBond, &QDateEdit::dateChanged, m, &BondModel::setDeadline);
    connect(ui_->dtMoneyDelay, &QDateEdit::dateChanged, this, [this] { dtMoneyDelayChange(); });
    connect(ui_->seMoneyRatio, &QDoubleSpinBox::valueChanged, this, [this] { dtMoneyDelayChange(); });
}

// The views follow the model.
void BondTab::connectModel() {
    BondModel* m = model_.get();
    // Both floating widgets belong to a cell of the record shown before, so they close before the
    // grids are refilled.
    connect(m, &BondModel::recordShown, this, [this] {
        sgCourt_->hide();
        dtSend_->hide();
        refreshGrids();
    });
    connect(m, &BondModel::gridSaved, this, &BondTab::refreshGrids);
    connect(m, &BondModel::gridChanged, this, [this](BondGrid grid) { gridModel(grid)->refresh(); });
    connect(m, &BondModel::courtsChanged, courtModel_, &TextGridModel::refresh);
    connect(m, &BondModel::delayChanged, this, [this] {
        automaticModel_->refresh();
        manualModel_->refresh();
    });
    connect(m, &BondModel::letterChanged, this, &BondTab::renderPreview);
    connect(m, &BondModel::manualFromChanged, this, [this](const QDate& date) {
        // The date comes from the model. Unblocked, dateChanged would send it straight back
        // through dtMoneyDelayChange, as if the user had entered it.
        QSignalBlocker block(ui_->dtMoneyDelay);
        ui_->dtMoneyDelay->setDate(date);
    });
    connect(m, &BondModel::companiesChanged, this, [this] {
        // Clearing and refilling moves the current index, to -1 and then to 0. Unblocked, these
        // steps would overwrite the model's company index before it is read below, and the host
        // would be told of them too.
        QSignalBlocker block(ui_->cbOfficeBond);
        ui_->cbOfficeBond->clear();
        for (const BondCompany& c : model_->companies())
            ui_->cbOfficeBond->addItem(c.profileLine());
        ui_->cbOfficeBond->setCurrentIndex(model_->companyIndex());
    });
}

// Costs is what remains after the other two, so a new kind of grid needs a branch of its own here.
TextGridModel* BondTab::gridModel(BondGrid grid) const {
    return grid == BondGrid::Cases ? casesModel_ : grid == BondGrid::Limitations ? limitationsModel_ : costsModel_;
}

// ------------------------------------------------------------ the host's part

bool BondTab::hasUnsavedEdits() const { return model_->hasUnsavedEdits(); }

void BondTab::discardEdits() { model_->discardEdits(); }

// The model decides whether there is anything to ask and calls back with the question. Yes saves,
// No drops the edits and Cancel keeps them. A refusal, such as one from the save, is shown after
// the model has finished, and the result tells the caller whether to go on.
bool BondTab::maySwitchCustomer() {
    QString refusal;
    const bool may = model_->maySwitch(
        [](const QString& question) {
            const auto answer = ZRSys->Dlg->ConfirmMsg(question, TZRDlgUtils::AppCaption(),
                                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            return answer == QMessageBox::Cancel ? BondModel::UnsavedAnswer::Keep
                   : answer == QMessageBox::Yes  ? BondModel::UnsavedAnswer::Save
                                                 : BondModel::UnsavedAnswer::Drop;
        },
        &refusal);
    if (!refusal.isEmpty())
        ZRSys->Dlg->Warning(refusal);
    return may;
}

// Asks about unsaved edits while the old customer is still shown. False means that the switch was
// not made and the host should stay where it is. Once the model has switched the answer is true,
// even if loading then fails, as LoadBondData shows that error itself.
bool BondTab::setShownCustomer(const QString& number) {
    if (!maySwitchCustomer())
        return false;
    model_->show(number);
    LoadBondData();
    return true;
}

void BondTab::setPrintOffsets(const PrintOffsets& offsets) { model_->setPrintOffsets(offsets); }

void BondTab::setConsultantPhone(const QString& phone) { model_->setConsultantPhone(phone); }

void BondTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}

void BondTab::loadCompanies() {
    try {
        model_->loadCompanies();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

// Ignores indexes outside the list, -1 among them, and the one already chosen, so that a host
// answering companyIndexChanged with the same index ends the exchange.
void BondTab::setCompanyIndex(int index) {
    if (index >= 0 && index < ui_->cbOfficeBond->count() && index != ui_->cbOfficeBond->currentIndex())
        ui_->cbOfficeBond->setCurrentIndex(index);
}

// ------------------------------------------------------------ load and save

bool BondTab::LoadBondData() {
    if (!model_->isShown())
        return true;
    if (!maySwitchCustomer())
        return false;
    try {
        model_->load();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return false;
    }
    return true;
}

void BondTab::refreshGrids() {
    const TextGrid& costs = model_->costGrid();
    // Built anew each time because the number of stage columns can change. Cells are coded as
    // column + 100 * row: the first loop locks the label column of each row, the second the two
    // computed rows, so column 2 of the total row becomes 2 + 100 * kTotalRow. The code holds for
    // fewer than 100 columns.
    QSet<int> readOnly;
    for (int r = 0; r < costs.rowCount(); ++r)
        readOnly << 100 * r;
    for (int c = 1; c < costs.columnCount(); ++c)
        readOnly << c + 100 * kStageSumRow << c + 100 * kTotalRow;
    costsModel_->setReadOnlyCells(readOnly);
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_})
        m->refresh();
    sizeGrids();
}

// Measures the five grids again from the designed widths. It runs on every reset and data change
// of their models, so it must not change model data itself.
void BondTab::sizeGrids() {
    if (!sgCourt_)   // the grids are not set up yet
        return;
    // Row 0 of the case grid is the header, which SizeGrid adds by itself, hence one row less.
    SizeGrid(ui_->sgAccident, QVector<int>(std::begin(kCaseWidths), std::end(kCaseWidths)),
             model_->caseGrid().rowCount() - 1);
    QVector<int> limitationWidths{100};
    for (int c = 1; c < model_->limitationGrid().columnCount(); ++c)
        limitationWidths << 90;
    SizeGrid(ui_->sgNoEffect, limitationWidths, 2);
    QVector<int> costWidths{80};
    for (int c = 1; c < model_->costGrid().columnCount(); ++c)
        costWidths << 70;
    SizeGrid(ui_->sgRuleMoney, costWidths, 6);
    SizeGrid(ui_->sgDelayAuto, {80, 70, 70, 70}, 5);
    SizeGrid(ui_->sgDelayStick, {70, 70, 70, 60, 80}, 1);
}

// Widths and heights are measured in the grid's font, so a new font needs a new measurement. A
// font change that comes before the grids exist is turned away by the check in sizeGrids.
void BondTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        sizeGrids();
}

void BondTab::btnSaveAccidentClick(int tag) {
    // The tag is cast to BondGrid below, so a number outside the enum must not get through.
    if (tag < 0 || tag > 2)
        return;
    QString message;
    // A save can fail without a message, and then nothing is shown.
    if (!model_->save(BondGrid(tag), &message) && !message.isEmpty())
        ZRSys->Dlg->Warning(message);
}

// ------------------------------------------------------------ editing

void BondTab::caseEdited(int row, int column, const QString& text) {
    // The model decides whether the text is taken; if it is not, neither the court list nor the
    // spare row follows.
    const auto edit = model_->caseEdited(row, column, text);
    if (!edit.taken)
        return;
    if (column == kCourtCol)
        showCourts(row);
    if (edit.spareRowDue)   // once the cell editor has closed
        QTimer::singleShot(0, this, [this] { model_->keepSpareCaseRow(); });
}

// Enter on a date cell: six or eight digits become a date and the cursor
// moves on; otherwise the picker opens over the cell.  False when the cell
// holds no date (the message was shown).
bool BondTab::enterOnDateCell(QTableView* view, BondGrid grid, int row, int column) {
    const auto enter = model_->enterOnDate(grid, row, column);
    switch (enter.step) {
    case BondModel::DateEnter::Step::Taken:
        return true;
    case BondModel::DateEnter::Step::Pick:
        openPicker(view, row, column, enter.date);
        return false;
    case BondModel::DateEnter::Step::Refused:
        ZRSys->Dlg->ShowError(enter.message);
        return false;
    }
    return false;
}

// Remembers the cell in grid terms and puts the picker under its lower left corner. The static
// cast holds because MakeView gives each view a TextGridModel.
void BondTab::openPicker(QTableView* view, int row, int column, const QDate& date) {
    auto* model = static_cast<TextGridModel*>(view->model());
    const QRect cell = view->visualRect(model->cellIndex(row, column));
    // The cell's place is relative to the grid's viewport, while the picker is a child of the
    // page, so the point has to be translated.
    const QPoint at = view->viewport()->mapTo(ui_->tsBondData, cell.bottomLeft());
    pickerView_ = view;
    pickerRow_ = row;
    pickerColumn_ = column;
    dtSend_->setDate(date);
    dtSend_->move(at);
    dtSend_->show();
    dtSend_->raise();
    // With the focus, Enter and Escape reach pickerKey.
    dtSend_->setFocus();
}

// Writes the picked date into the remembered cell and moves on as Enter on a typed date would. An
// empty pickerView_ means that no picker is open.
void BondTab::commitPicker() {
    if (!pickerView_)
        return;
    QTableView* view = pickerView_;
    // Cleared before the picker is hidden and the date written, so that a second call set off by
    // either finds nothing to do.
    pickerView_ = nullptr;
    dtSend_->hide();
    if (view == ui_->sgAccident) {
        model_->datePicked(BondGrid::Cases, pickerRow_, pickerColumn_, dtSend_->date());
        // Moves one column on, but not past the last one.
        view->setCurrentIndex(casesModel_->cellIndex(pickerRow_, qMin(int(kOtherCol), pickerColumn_ + 1)));
        view->setFocus();
    } else {
        model_->datePicked(BondGrid::Limitations, pickerRow_, pickerColumn_, dtSend_->date());
        // From the first limitation row to the second in the same column, and from there to the
        // save button.
        if (pickerRow_ == 0) {
            view->setCurrentIndex(limitationsModel_->cellIndex(1, pickerColumn_));
            view->setFocus();
        } else {
            ui_->btnNoEffect->setFocus();
        }
    }
}

// Looks up the text the cell already holds; the other overload takes text still being typed.
void BondTab::showCourts(int row) { showCourts(row, model_->caseGrid().cell(row, kCourtCol)); }

// Looks up the courts matching the text and opens the list under the row's court cell, or hides it
// when none match. On a database error the message is shown and the list stays as it was.
void BondTab::showCourts(int row, const QString& text) {
    bool found = false;
    try {
        found = model_->lookUpCourts(row, text);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (!found) {
        sgCourt_->hide();
        return;
    }
    const QRect cell = ui_->sgAccident->visualRect(casesModel_->cellIndex(row, kCourtCol));
    sgCourt_->move(ui_->sgAccident->viewport()->mapTo(ui_->tsBondData, cell.bottomLeft()));
    sgCourt_->resize(520, 260);
    sgCourt_->show();
    sgCourt_->raise();
    // The first court becomes the current row, so Enter in the list has one to take at once.
    sgCourt_->setCurrentIndex(courtModel_->index(0, 0));
}

// Writes the court of the list's current row into the case row; `finish`
// hides the list and moves on to the service date.
void BondTab::takeCourt(bool finish) {
    // If the model takes no court, the list stays open and the cursor where it is.
    if (!model_->takeCourt(sgCourt_->currentIndex().row()))
        return;
    if (finish) {
        sgCourt_->hide();
        // courtRow() is the case row the list was opened for, which need not be the grid's current
        // one.
        ui_->sgAccident->setCurrentIndex(casesModel_->cellIndex(model_->courtRow(), kServedCol));
        ui_->sgAccident->setFocus();
    }
}

// Each grid and list of the data page takes its own keys.
void BondTab::routeKeys() {
    // A handler returns true when it has used the key up and false to let the widget have it as
    // well.
    keys_->onKeyPress({dtSend_}, [this](QWidget*, QKeyEvent* k) { return pickerKey(k); });
    keys_->onKeyPress({sgCourt_}, [this](QWidget*, QKeyEvent* k) {
        if (!isEnter(k))
            return false;
        takeCourt(true);
        return true;
    });
    // On the release the list has already moved its current row, so the handler reads the new
    // court; on the press it would still see the old one.
    keys_->onKeyRelease({sgCourt_}, [this](QWidget*, QKeyEvent* k) {
        courtListMoved(k);
        return false;
    });
    keys_->onKeyPress({ui_->sgAccident}, [this](QWidget*, QKeyEvent* k) { return caseKeyPress(k); });
    keys_->onKeyRelease({ui_->sgAccident}, [this](QWidget*, QKeyEvent* k) {
        caseKeyRelease(k);
        return false;
    });
    keys_->onKeyPress({ui_->sgNoEffect}, [this](QWidget*, QKeyEvent* k) { return limitationEnter(k); });
    keys_->onKeyPress({ui_->sgRuleMoney}, [this](QWidget*, QKeyEvent* k) { return costEnter(k); });
}

// Enter writes the picker's date into its cell, Escape drops it.
bool BondTab::pickerKey(QKeyEvent* k) {
    if (isEnter(k))
        commitPicker();
    else if (k->key() == Qt::Key_Escape) {
        // Forgetting the view is what drops the date: a later commitPicker finds no cell to write
        // to.
        pickerView_ = nullptr;
        dtSend_->hide();
    } else
        return false;
    return true;
}

// Moving in the court list writes its court into the case row; Up past its
// first row goes back to the court cell.
void BondTab::courtListMoved(QKeyEvent* k) {
    const bool leave = k->key() == Qt::Key_Up && sgCourt_->currentIndex().row() <= 0;
    // Written without finishing, so the list stays open and the user can go on to another court.
    takeCourt(false);
    if (leave) {
        sgCourt_->hide();
        ui_->sgAccident->setCurrentIndex(casesModel_->cellIndex(model_->courtRow(), kCourtCol));
        ui_->sgAccident->setFocus();
    }
}

// The grid row and column of a grid's current cell (row -1 without one).
QPair<int, int> BondTab::currentCell(QTableView* view) const {
    const QModelIndex at = view->currentIndex();
    const auto* model = static_cast<TextGridModel*>(view->model());
    // The view counts rows without the header, so the row is turned into a grid row; columns are
    // the same in both. Without a current cell the column is -1 as well.
    return {at.isValid() ? model->gridRow(at.row()) : -1, at.column()};
}

// The case grid: Down in the court column goes into the open court list;
// Enter looks the court up, reads a date or opens the picker, and walks the
// row and then the rows to the save button.
bool BondTab::caseKeyPress(QKeyEvent* k) {
    QTableView* view = ui_->sgAccident;
    const auto [row, column] = currentCell(view);
    // Comes before the focus check below because the cell editor, not the grid, may have the focus
    // while the list is open.
    if (k->key() == Qt::Key_Down && column == kCourtCol && sgCourt_->isVisible()) {
        sgCourt_->setFocus();     // an open editor commits its text on losing the focus
        return true;
    }
    // Enter in an open cell editor reaches the grid too once the editor has
    // let it pass: the editor's commit handles that cell
    if (!view->hasFocus() || !isEnter(k) || row < 0)
        return false;
    // Enter on a court only opens the list; taking a court there moves the cursor on to the
    // service date.
    if (column == kCourtCol) {
        showCourts(row);
    } else if (IsCaseDate(column)) {
        // The cursor moves only once the date has been read. After a message, or with the picker
        // open, it stays on the cell.
        if (enterOnDateCell(view, BondGrid::Cases, row, column))
            view->setCurrentIndex(casesModel_->cellIndex(row, column + 1));
    } else if (column < kOtherCol) {
        view->setCurrentIndex(casesModel_->cellIndex(row, column + 1));
    } else if (row < model_->caseGrid().rowCount() - 1) {
        // From the last column to the first of the next row; from the last row on to the save
        // button.
        view->setCurrentIndex(casesModel_->cellIndex(row + 1, 0));
    } else {
        ui_->btnSaveAccident->setFocus();
    }
    return true;
}

// Leaving the court column hides the court list.
void BondTab::caseKeyRelease(QKeyEvent* k) {
    // With the focus in the court list or a cell editor the list has to stay open, so nothing
    // happens here.
    if (!ui_->sgAccident->hasFocus())
        return;
    const int column = currentCell(ui_->sgAccident).second;
    if (k->key() == Qt::Key_Down && column == kCourtCol && sgCourt_->isVisible())
        sgCourt_->setFocus();
    else if (column != kCourtCol)
        sgCourt_->hide();
}

// The limitation grid: Enter on a date reads it (or opens the picker) and
// moves from the first row to the second, and from there to the save button.
bool BondTab::limitationEnter(QKeyEvent* k) {
    QTableView* view = ui_->sgNoEffect;
    const auto [row, column] = currentCell(view);
    // Column 0 holds labels, and keys on it go on to the grid.
    if (!view->hasFocus() || !isEnter(k) || row < 0 || column < 1)
        return false;
    if (enterOnDateCell(view, BondGrid::Limitations, row, column)) {
        // When no date was read the cursor stays, but the key still counts as used, so the grid
        // does not act on it too.
        if (row == 0)
            view->setCurrentIndex(limitationsModel_->cellIndex(1, column));
        else
            ui_->btnNoEffect->setFocus();
    }
    return true;
}

// The cost grid: Enter walks a stage's column down, then the next stage, and
// after the last to the save button.
bool BondTab::costEnter(QKeyEvent* k) {
    QTableView* view = ui_->sgRuleMoney;
    const auto [row, column] = currentCell(view);
    // Only the rows that are typed take part. On a label, a computed row or without a current
    // cell, Enter is left to the grid.
    if (!view->hasFocus() || !isEnter(k) || row < kServiceRow || row > kOtherRow || column < 1)
        return false;
    if (row < kOtherRow)
        view->setCurrentIndex(costsModel_->cellIndex(row + 1, column));
    else if (column < model_->costGrid().columnCount() - 1)
        view->setCurrentIndex(costsModel_->cellIndex(kServiceRow, column + 1));
    else {
        // The cursor goes back to the top of the last stage before the button takes the focus, so
        // coming back to the grid starts at the first amount there.
        view->setCurrentIndex(costsModel_->cellIndex(kServiceRow, column));
        ui_->btnRuleMoney->setFocus();
    }
    return true;
}

// ------------------------------------------------------------ the notices

void BondTab::dtMoneyDelayChange() {
    // The model takes date and rate together, so a change of either control sends both.
    model_->setManual(ui_->dtMoneyDelay->date(), RateUnits(ui_->seMoneyRatio->value()));
}

BondNoticeKind BondTab::noticeKind() const { return model_->noticeKind(); }

DelayBasis BondTab::delayBasis() const { return model_->delayBasis(); }

std::optional<BondLetter> BondTab::shownLetter() const { return model_->shownLetter(); }

void BondTab::rdBondInfoClick() { renderPreview(); }

void BondTab::applyZoom() {
    const int index = ui_->cboPreviewBondSize->currentIndex();
    // At either end of the sizes the matching button is switched off.
    ui_->btnZoomInBond->setEnabled(index != 6);
    ui_->btnZoomOutBond->setEnabled(index != 0);
    // Another size starts at the top left corner again, as the old scroll position would point to
    // a different part of the page.
    ui_->sbBond->horizontalScrollBar()->setValue(0);
    ui_->sbBond->verticalScrollBar()->setValue(0);
    renderPreview();
}

// Draws the first page of the shown letter into an image, using the same document as the print run
// but with one copy. Without a letter the page is hidden and cleared.
void BondTab::renderPreview() {
    const int pct = ui_->cboPreviewBondSize->currentData().isValid() ? ui_->cboPreviewBondSize->currentData().toInt()
                                                                      : 100;
    // 100 % is 800 by 1100 pixels, so 150 % gives 1200 by 1650.
    const QSize size(pct * 800 / 100, pct * 1100 / 100);
    ui_->pnImgBond->setGeometry(QRect(QPoint(0, 0), size));
    ui_->imgPreviewBond->setGeometry(QRect(QPoint(0, 0), size));
    const auto letter = model_->shownLetter();
    ui_->pnImgBond->setVisible(letter.has_value());
    if (!letter) {
        ui_->imgPreviewBond->clear();
        return;
    }
    const PrintDocument doc = model_->noticeDocument(*letter, 1);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setViewport(0, 0, size.width(), size.height());
    // The document is laid out in tenths of a millimetre on A4; window and viewport scale that to
    // the image, so items are drawn with their print coordinates.
    painter.setWindow(0, 0, 2100, 2970);
    // The canvas is given the resolution in dots per inch at which the image is 210 mm wide: 800 *
    // 25.4 / 210 is 96.8, rounded to 97.
    PainterCanvas canvas(painter, qRound(size.width() * 25.4 / 210.0));
    // value(0) gives an empty page when the document has none, and the preview stays white.
    for (const DrawnItem& item : doc.pages.value(0))
        canvas.draw(item);
    // The painter has to let go of the image before the image is turned into a pixmap.
    painter.end();
    ui_->imgPreviewBond->setPixmap(QPixmap::fromImage(image));
}

// Collects the letters, settles missing addresses and only then prints, so a refusal, a database
// error or Stop ends the run before its first job.
void BondTab::btnPrintBondClick(const ActiveCustomerList& list) {
    const int copies = ui_->RxSpinEdit1->value();
    const bool oneCustomer = ui_->cbSelPrintBond->isChecked();
    QVector<BondLetter> letters;
    QString refusal;
    try {
        letters = model_->lettersToPrint(oneCustomer, list.numbers, &refusal);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (letters.isEmpty()) {
        ZRSys->Dlg->Warning(refusal);
        return;
    }
    if (!askAboutAddresses(&letters, oneCustomer))
        return;
    for (const BondLetter& letter : letters) {      // one print job a customer
        auto output = outputFactory_(this);
        // A failed or cancelled job ends the whole run; customers already printed stay printed. An
        // output without an error text stops it silently.
        if (!output->print(model_->noticeDocument(letter, copies))) {
            if (!output->error().isEmpty())
                ZRSys->Dlg->ShowError(output->error());
            return;
        }
    }
}

// True means that printing may go on with what is left in `letters`, which LeaveOut shortens in
// place. An address of nothing but spaces counts as missing.
bool BondTab::askAboutAddresses(QVector<BondLetter>* letters, bool oneCustomer) {
    QVector<AddresslessCustomer> missing;
    for (const BondLetter& l : *letters)
        if (l.address.trimmed().isEmpty())
            missing.push_back({QString(l.customerNumber).remove('-'), l.customerNumber + " " + l.customerName.trimmed()});
    // AskAboutAddresses needs at least one customer, so a full set of addresses goes on without a
    // question.
    if (missing.isEmpty())
        return true;
    switch (AskAboutAddresses(missing, oneCustomer)) {
    case AddresslessAnswer::PrintAll:
        return true;
    case AddresslessAnswer::LeaveOut:
        // Uses the same test as the loop that collected `missing`, so exactly the customers named
        // in the question are left out.
        letters->erase(std::remove_if(letters->begin(), letters->end(),
                                      [](const BondLetter& l) { return l.address.trimmed().isEmpty(); }),
                       letters->end());
        // If no letter had an address nothing remains, and the run ends without a job.
        return !letters->isEmpty();
    case AddresslessAnswer::Stop:
        break;
    }
    return false;
}
