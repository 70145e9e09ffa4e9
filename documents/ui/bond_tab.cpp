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

bool IsCaseDate(int column) { return column >= kServedCol && column <= kEnteredCol; }

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// The grid exactly as wide as its columns: the designed widths, a column of
// dates or amounts widened to its longest value in the grid's font (the
// desk's or a larger one), a pixel a column and 4; the rows as high as the
// font needs.
void SizeGrid(QTableView* view, const QVector<int>& widths, int rows) {
    for (int c = 0; c < widths.size(); ++c)
        view->setColumnWidth(c, widths[c]);
    FitValueColumns(view);
    int sum = 0;
    for (int c = 0; c < widths.size(); ++c)
        sum += view->columnWidth(c) + 1;
    view->setFixedWidth(sum + 4);
    view->verticalHeader()->setDefaultSectionSize(qMax(20, view->fontMetrics().height() + 4));
    const int header = view->horizontalHeader()->isVisible() ? view->horizontalHeader()->sizeHint().height() : 0;
    view->setFixedHeight(header + rows * view->verticalHeader()->defaultSectionSize() + 4);
}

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

QVariant RightAligned(bool right, int role) {
    if (right && role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

}  // namespace

BondTab::BondTab(DbConnection& db, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::BondTab>()), db_(db), keys_(new KeyRouter(this)),
      outputFactory_(PreviewOutputFactory()) {
    ui_->setupUi(this);
    setObjectName("tsBond");
    ui_->dtBond->setDate(Today());
    ui_->dtMoneyDelay->setDate(Today());
    for (int pct : {50, 75, 100, 120, 150, 180, 200})
        ui_->cboPreviewBondSize->addItem(QString::number(pct) + " %", pct);
    ui_->cboPreviewBondSize->setCurrentIndex(2);
    setUpGrids();
    connectControls();
    routeKeys();
    showRecord();
    applyZoom();
}

BondTab::~BondTab() {
    // the views outlive the grids the models read (the widget's children go
    // after the members)
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_, courtModel_})
        m->setGrid(nullptr);
}

void BondTab::setUpGrids() {
    cases_ = CaseGrid({});
    limitations_ = LimitationGrid({});
    costs_ = CostGrid({});
    automatic_ = EmptyAutomaticDelayGrid();
    manual_ = EmptyManualDelayGrid();
    courtRows_ = TextGrid(4, 2);
    courtRows_.setHeader({"지방", "지원", "법원", "주소"});

    casesModel_ = new TextGridModel(&cases_, true, this);
    casesModel_->setEditable(true);
    limitationsModel_ = new TextGridModel(&limitations_, false, this);
    limitationsModel_->setEditable(true);
    limitationsModel_->setReadOnlyCells({0, 100});
    costsModel_ = new TextGridModel(&costs_, true, this);
    costsModel_->setEditable(true);
    automaticModel_ = new TextGridModel(&automatic_, true, this);
    // figures stand right-aligned (the days as the design asks, the amounts
    // as their padded texts would in the designed fixed-width font)
    automaticModel_->setStyler([](int row, int column, int role) { return RightAligned(row > 0 && column > 0, role); });
    manualModel_ = new TextGridModel(&manual_, true, this);
    manualModel_->setStyler([](int row, int, int role) { return RightAligned(row > 0, role); });
    costsModel_->setStyler([](int row, int column, int role) { return RightAligned(row > 0 && column > 0, role); });
    courtModel_ = new TextGridModel(&courtRows_, true, this);
    // a longer date or amount typed or computed widens its column
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_}) {
        connect(m, &QAbstractItemModel::dataChanged, this, &BondTab::sizeGrids);
        connect(m, &QAbstractItemModel::modelReset, this, &BondTab::sizeGrids);
    }

    QFont gridFont(QStringLiteral("돋움"));
    gridFont.setPixelSize(13);
    MakeView(ui_->sgAccident, casesModel_, true)->setFont(gridFont);
    ui_->sgAccident->setItemDelegate(new CaseDelegate(
        [this](int modelRow, const QString& text) { showCourts(casesModel_->gridRow(modelRow), text); }, this));
    MakeView(ui_->sgNoEffect, limitationsModel_, false);
    MakeView(ui_->sgRuleMoney, costsModel_, true);
    MakeView(ui_->sgDelayAuto, automaticModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MakeView(ui_->sgDelayStick, manualModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);

    sgCourt_ = new QTableView(ui_->tsBondData);
    sgCourt_->setObjectName("sgCourt");
    MakeView(sgCourt_, courtModel_, true)->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCourt_->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (int c = 0; c < 4; ++c)
        sgCourt_->setColumnWidth(c, c == 3 ? 200 : 100);
    sgCourt_->resize(520, 260);
    sgCourt_->hide();

    dtSend_ = new QDateEdit(ui_->tsBondData);
    dtSend_->setObjectName("dtSend");
    dtSend_->setDisplayFormat("yyyy-MM-dd");
    dtSend_->setCalendarPopup(true);
    dtSend_->hide();

}

void BondTab::connectControls() {
    connect(ui_->btnSaveAccident, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(0); });
    connect(ui_->btnNoEffect, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(1); });
    connect(ui_->btnRuleMoney, &QPushButton::clicked, this, [this] { btnSaveAccidentClick(2); });
    connect(ui_->btnPrintBond, &QPushButton::clicked, this,
            [this] { btnPrintBondClick(activeList_ ? activeList_() : ActiveCustomerList()); });
    connect(casesModel_, &TextGridModel::cellEdited, this, &BondTab::caseEdited);
    connect(limitationsModel_, &TextGridModel::cellEdited, this, &BondTab::limitationEdited);
    connect(costsModel_, &TextGridModel::cellEdited, this, &BondTab::costEdited);
    connect(sgCourt_, &QTableView::doubleClicked, this, [this] { takeCourt(true); });
    for (QRadioButton* r : {ui_->rdBondInfo, ui_->rdBondLast, ui_->rdBondStop, ui_->rdBondDistress, ui_->rdStick,
                            ui_->rdDelayDate, ui_->rdSendDate, ui_->rdJudgDate})
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rdBondInfoClick();
        });
    connect(ui_->cbOfficeBond, &QComboBox::currentIndexChanged, this, [this](int index) {
        emit companyIndexChanged(index);
        rdBondInfoClick();
    });
    connect(ui_->dtBond, &QDateEdit::dateChanged, this, [this] { rdBondInfoClick(); });
    connect(ui_->dtMoneyDelay, &QDateEdit::dateChanged, this, [this] { dtMoneyDelayChange(); });
    connect(ui_->seMoneyRatio, &QDoubleSpinBox::valueChanged, this, [this] { dtMoneyDelayChange(); });
    connect(ui_->cboPreviewBondSize, &QComboBox::currentIndexChanged, this, [this] { applyZoom(); });
    // the company list and the deadline serve the notices: the data page
    // covers them
    connect(ui_->pcBond, &QTabWidget::currentChanged, this, [this](int page) {
        for (QWidget* w : {static_cast<QWidget*>(ui_->lbOfficeBond), static_cast<QWidget*>(ui_->cbOfficeBond),
                           static_cast<QWidget*>(ui_->lbBondDate), static_cast<QWidget*>(ui_->dtBond)})
            w->setVisible(page != 0);
    });
    emit ui_->pcBond->currentChanged(ui_->pcBond->currentIndex());
    connect(ui_->btnZoomInBond, &QToolButton::clicked, this, [this] {
        ui_->cboPreviewBondSize->setCurrentIndex(qMin(6, ui_->cboPreviewBondSize->currentIndex() + 1));
    });
    connect(ui_->btnZoomOutBond, &QToolButton::clicked, this, [this] {
        ui_->cboPreviewBondSize->setCurrentIndex(qMax(0, ui_->cboPreviewBondSize->currentIndex() - 1));
    });
}

// ------------------------------------------------------------ the host's part

bool BondTab::hasUnsavedEdits() const { return casesDirty_ || limitationsDirty_ || costsDirty_; }

void BondTab::discardEdits() { casesDirty_ = limitationsDirty_ = costsDirty_ = false; }

bool BondTab::maySwitchCustomer() {
    if (!hasUnsavedEdits())
        return true;
    QStringList parts;
    if (casesDirty_)
        parts << QStringLiteral("사건내역");
    if (limitationsDirty_)
        parts << QStringLiteral("시효 소멸 정보");
    if (costsDirty_)
        parts << QStringLiteral("법비용 내역");
    const auto answer = ZRSys->Dlg->ConfirmMsg(
        QStringLiteral("저장하지 않은 채권 정보가 있습니다 (%1). 저장하시겠습니까?").arg(parts.join(", ")),
        TZRDlgUtils::AppCaption(), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Cancel)
        return false;
    if (answer == QMessageBox::Yes)
        return saveDirty();
    casesDirty_ = limitationsDirty_ = costsDirty_ = false;
    return true;
}

bool BondTab::saveDirty() {
    if (casesDirty_)
        btnSaveAccidentClick(0);
    if (!casesDirty_ && limitationsDirty_)
        btnSaveAccidentClick(1);
    if (!casesDirty_ && !limitationsDirty_ && costsDirty_)
        btnSaveAccidentClick(2);
    return !hasUnsavedEdits();
}

bool BondTab::setShownCustomer(const QString& number) {
    if (!maySwitchCustomer())
        return false;
    shown_ = BondCustomerNumber(number);
    customer_.reset();
    record_ = BondRecord();
    record_.customer = shown_;
    showRecord();
    LoadBondData();
    return true;
}

void BondTab::setPrintOffsets(const PrintOffsets& offsets) {
    offsets_ = offsets;
    renderPreview();
}

void BondTab::setConsultantPhone(const QString& phone) {
    consultantPhone_ = phone.trimmed();
    renderPreview();
}

void BondTab::setActiveListProvider(std::function<ActiveCustomerList()> provider) {
    activeList_ = std::move(provider);
}

void BondTab::loadCompanies() {
    try {
        companies_ = LoadBondCompanies(db_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    QSignalBlocker block(ui_->cbOfficeBond);
    ui_->cbOfficeBond->clear();
    for (const BondCompany& c : companies_)
        ui_->cbOfficeBond->addItem(c.profileLine());
    ui_->cbOfficeBond->setCurrentIndex(companies_.isEmpty() ? -1 : 0);
    renderPreview();
}

void BondTab::setCompanyIndex(int index) {
    if (index >= 0 && index < ui_->cbOfficeBond->count() && index != ui_->cbOfficeBond->currentIndex())
        ui_->cbOfficeBond->setCurrentIndex(index);
}

// ------------------------------------------------------------ load and save

bool BondTab::LoadBondData() {
    if (shown_.isEmpty())
        return true;
    if (!maySwitchCustomer())
        return false;
    try {
        customer_ = LoadBondCustomer(db_, shown_);
        record_ = LoadBondRecord(db_, shown_);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return false;
    }
    {
        QSignalBlocker block(ui_->dtMoneyDelay);
        ui_->dtMoneyDelay->setDate(customer_ && customer_->firstUnpaidDue.isValid() ? customer_->firstUnpaidDue
                                                                                     : Today());
    }
    showRecord();
    return true;
}

void BondTab::showRecord() {
    loading_ = true;
    cases_ = CaseGrid(record_.cases);
    limitations_ = LimitationGrid(record_.limitations);
    costs_ = CostGrid(record_.costs);
    casesDirty_ = limitationsDirty_ = costsDirty_ = false;
    sgCourt_->hide();
    dtSend_->hide();
    refreshGrids();
    recomputeDelay();
    loading_ = false;
}

void BondTab::refreshGrids() {
    QSet<int> readOnly;
    for (int r = 0; r < costs_.rowCount(); ++r)
        readOnly << 100 * r;
    for (int c = 1; c < costs_.columnCount(); ++c)
        readOnly << c + 100 * kStageSumRow << c + 100 * kTotalRow;
    costsModel_->setReadOnlyCells(readOnly);
    for (TextGridModel* m : {casesModel_, limitationsModel_, costsModel_, automaticModel_, manualModel_})
        m->refresh();
    sizeGrids();
}

void BondTab::sizeGrids() {
    if (!sgCourt_)   // the grids are not set up yet
        return;
    SizeGrid(ui_->sgAccident, QVector<int>(std::begin(kCaseWidths), std::end(kCaseWidths)), cases_.rowCount() - 1);
    QVector<int> limitationWidths{100};
    for (int c = 1; c < limitations_.columnCount(); ++c)
        limitationWidths << 90;
    SizeGrid(ui_->sgNoEffect, limitationWidths, 2);
    QVector<int> costWidths{80};
    for (int c = 1; c < costs_.columnCount(); ++c)
        costWidths << 70;
    SizeGrid(ui_->sgRuleMoney, costWidths, 6);
    SizeGrid(ui_->sgDelayAuto, {80, 70, 70, 70}, 5);
    SizeGrid(ui_->sgDelayStick, {70, 70, 70, 60, 80}, 1);
}

void BondTab::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        sizeGrids();
}

void BondTab::btnSaveAccidentClick(int tag) {
    if (shown_.isEmpty())
        return;
    const QString office = customer_ ? customer_->office : QString();
    QString message;
    bool saved = false;
    switch (tag) {
    case 0: saved = SaveBondCases(db_, record_, office, CasesFromGrid(cases_), &message); break;
    case 1: saved = SaveBondLimitations(db_, record_, office, LimitationsFromGrid(limitations_), &message); break;
    case 2: {
        QVector<BondCostStage> stages;
        message = CostStagesFromGrid(costs_, &stages);
        if (message.isEmpty())
            saved = SaveBondCosts(db_, record_, office, stages, &message);
        break;
    }
    default: return;
    }
    if (!saved) {
        if (!message.isEmpty())
            ZRSys->Dlg->Warning(message);
        return;
    }
    // the grid shows what is stored now; the other grids keep their edits
    loading_ = true;
    if (tag == 0) {
        cases_ = CaseGrid(record_.cases);
        casesDirty_ = false;
    } else if (tag == 1) {
        limitations_ = LimitationGrid(record_.limitations);
        limitationsDirty_ = false;
    } else {
        costs_ = CostGrid(record_.costs);
        costsDirty_ = false;
    }
    refreshGrids();
    recomputeDelay();
    loading_ = false;
}

// ------------------------------------------------------------ editing

void BondTab::caseEdited(int row, int column, const QString& text) {
    if (loading_)
        return;
    casesDirty_ = true;
    if (IsCaseDate(column)) {
        const QString t = text.trimmed();
        if (t.size() == 6 || t.size() == 8)
            cases_.setCell(row, column, NormalizeDate(t));
        if (row == 1 && (column == kServedCol || column == kEnteredCol))
            recomputeDelay();
    }
    if (column == kCourtCol)
        showCourts(row);
    if (row == cases_.rowCount() - 1 && !CasesFromGrid(cases_).isEmpty())
        QTimer::singleShot(0, this, [this] {       // one empty row stays below the last case
            if (!CasesFromGrid(cases_).isEmpty() && CasesFromGrid(cases_).size() >= cases_.rowCount() - 1) {
                AddGridRow(cases_);
                refreshGrids();
            }
        });
    casesModel_->refresh();
}

void BondTab::limitationEdited(int row, int column, const QString& text) {
    if (loading_)
        return;
    limitationsDirty_ = true;
    const QString t = text.trimmed();
    if (t.size() == 6 || t.size() == 8)
        limitations_.setCell(row, column, NormalizeDate(t));
    limitationsModel_->refresh();
}

void BondTab::costEdited(int row, int column, const QString& text) {
    if (loading_ || row < kServiceRow || row > kOtherRow || column < 1)
        return;
    costsDirty_ = true;
    const auto amount = Won::Parse(text, Won::Empty::Zero);
    if (!amount) {
        ZRSys->Dlg->ShowError(QStringLiteral("금액이 아닙니다: ") + text.trimmed());
        costsModel_->refresh();
        return;
    }
    costs_.setCell(row, column, amount->text());
    QString message;
    if (!RecomputeCostSums(costs_, &message))
        ZRSys->Dlg->ShowError(message);
    costsModel_->refresh();
    recomputeDelay();
}

// Enter on a date cell: six or eight digits become a date and the cursor
// moves on; otherwise the picker opens over the cell.  False when the cell
// holds no date (the message was shown).
bool BondTab::enterOnDateCell(QTableView* view, TextGrid& grid, int row, int column) {
    const QString t = grid.cell(row, column).trimmed();
    if (t.size() == 6 || t.size() == 8) {
        const QString normal = NormalizeDate(t);
        if (!TextDate(normal).isValid()) {
            ZRSys->Dlg->ShowError(QStringLiteral("날짜가 아닙니다: ") + t);
            return false;
        }
        grid.setCell(row, column, normal);
        return true;
    }
    const QDate date = t.isEmpty() ? Today() : TextDate(t);
    if (!date.isValid()) {
        ZRSys->Dlg->ShowError(QStringLiteral("날짜가 아닙니다: ") + t);
        return false;
    }
    openPicker(view, row, column, date);
    return false;
}

void BondTab::openPicker(QTableView* view, int row, int column, const QDate& date) {
    auto* model = static_cast<TextGridModel*>(view->model());
    const QRect cell = view->visualRect(model->cellIndex(row, column));
    const QPoint at = view->viewport()->mapTo(ui_->tsBondData, cell.bottomLeft());
    pickerView_ = view;
    pickerRow_ = row;
    pickerColumn_ = column;
    dtSend_->setDate(date);
    dtSend_->move(at);
    dtSend_->show();
    dtSend_->raise();
    dtSend_->setFocus();
}

void BondTab::commitPicker() {
    if (!pickerView_)
        return;
    QTableView* view = pickerView_;
    pickerView_ = nullptr;
    dtSend_->hide();
    const QString text = DateText(dtSend_->date());
    if (view == ui_->sgAccident) {
        cases_.setCell(pickerRow_, pickerColumn_, text);
        casesDirty_ = true;
        if (pickerRow_ == 1 && (pickerColumn_ == kServedCol || pickerColumn_ == kEnteredCol))
            recomputeDelay();
        casesModel_->refresh();
        view->setCurrentIndex(casesModel_->cellIndex(pickerRow_, qMin(int(kOtherCol), pickerColumn_ + 1)));
        view->setFocus();
    } else {
        limitations_.setCell(pickerRow_, pickerColumn_, text);
        limitationsDirty_ = true;
        limitationsModel_->refresh();
        if (pickerRow_ == 0) {
            view->setCurrentIndex(limitationsModel_->cellIndex(1, pickerColumn_));
            view->setFocus();
        } else {
            ui_->btnNoEffect->setFocus();
        }
    }
}

void BondTab::showCourts(int row) { showCourts(row, cases_.cell(row, kCourtCol)); }

void BondTab::showCourts(int row, const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        sgCourt_->hide();
        return;
    }
    try {
        courts_ = FindCourts(db_, typed);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    courtRows_.setRowCount(1 + qMax(1, int(courts_.size())));
    for (int r = 1; r < courtRows_.rowCount(); ++r)
        courtRows_.setRow(r, QStringList(4, QString()));
    for (int i = 0; i < courts_.size(); ++i)
        courtRows_.setRow(i + 1, {courts_[i].region, courts_[i].branch, courts_[i].court, courts_[i].address});
    courtModel_->refresh();
    courtRow_ = row;
    const QRect cell = ui_->sgAccident->visualRect(casesModel_->cellIndex(row, kCourtCol));
    sgCourt_->move(ui_->sgAccident->viewport()->mapTo(ui_->tsBondData, cell.bottomLeft()));
    sgCourt_->resize(520, 260);
    sgCourt_->show();
    sgCourt_->raise();
    sgCourt_->setCurrentIndex(courtModel_->index(0, 0));
}

// Writes the court of the list's current row into the case row; `finish`
// hides the list and moves on to the service date.
void BondTab::takeCourt(bool finish) {
    const int i = sgCourt_->currentIndex().row();
    if (courtRow_ < 1 || courtRow_ >= cases_.rowCount())
        return;
    if (i >= 0 && i < courts_.size()) {
        cases_.setCell(courtRow_, kCourtCol, courts_[i].label());
        casesDirty_ = true;
        casesModel_->refresh();
    }
    if (finish) {
        sgCourt_->hide();
        ui_->sgAccident->setCurrentIndex(casesModel_->cellIndex(courtRow_, kServedCol));
        ui_->sgAccident->setFocus();
    }
}

// Each grid and list of the data page takes its own keys.
void BondTab::routeKeys() {
    keys_->onKeyPress({dtSend_}, [this](QWidget*, QKeyEvent* k) { return pickerKey(k); });
    keys_->onKeyPress({sgCourt_}, [this](QWidget*, QKeyEvent* k) {
        if (!isEnter(k))
            return false;
        takeCourt(true);
        return true;
    });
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
    takeCourt(false);
    if (leave) {
        sgCourt_->hide();
        ui_->sgAccident->setCurrentIndex(casesModel_->cellIndex(courtRow_, kCourtCol));
        ui_->sgAccident->setFocus();
    }
}

// The grid row and column of a grid's current cell (row -1 without one).
QPair<int, int> BondTab::currentCell(QTableView* view) const {
    const QModelIndex at = view->currentIndex();
    const auto* model = static_cast<TextGridModel*>(view->model());
    return {at.isValid() ? model->gridRow(at.row()) : -1, at.column()};
}

// The case grid: Down in the court column goes into the open court list;
// Enter looks the court up, reads a date or opens the picker, and walks the
// row and then the rows to the save button.
bool BondTab::caseKeyPress(QKeyEvent* k) {
    QTableView* view = ui_->sgAccident;
    const auto [row, column] = currentCell(view);
    if (k->key() == Qt::Key_Down && column == kCourtCol && sgCourt_->isVisible()) {
        sgCourt_->setFocus();     // an open editor commits its text on losing the focus
        return true;
    }
    // Enter in an open cell editor reaches the grid too once the editor has
    // let it pass: the editor's commit handles that cell
    if (!view->hasFocus() || !isEnter(k) || row < 0)
        return false;
    if (column == kCourtCol) {
        showCourts(row);
    } else if (IsCaseDate(column)) {
        if (enterOnDateCell(view, cases_, row, column)) {
            casesDirty_ = true;
            if (row == 1)
                recomputeDelay();
            casesModel_->refresh();
            view->setCurrentIndex(casesModel_->cellIndex(row, column + 1));
        }
    } else if (column < kOtherCol) {
        view->setCurrentIndex(casesModel_->cellIndex(row, column + 1));
    } else if (row < cases_.rowCount() - 1) {
        view->setCurrentIndex(casesModel_->cellIndex(row + 1, 0));
    } else {
        ui_->btnSaveAccident->setFocus();
    }
    return true;
}

// Leaving the court column hides the court list.
void BondTab::caseKeyRelease(QKeyEvent* k) {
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
    if (!view->hasFocus() || !isEnter(k) || row < 0 || column < 1)
        return false;
    if (enterOnDateCell(view, limitations_, row, column)) {
        limitationsDirty_ = true;
        limitationsModel_->refresh();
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
    if (!view->hasFocus() || !isEnter(k) || row < kServiceRow || row > kOtherRow || column < 1)
        return false;
    if (row < kOtherRow)
        view->setCurrentIndex(costsModel_->cellIndex(row + 1, column));
    else if (column < costs_.columnCount() - 1)
        view->setCurrentIndex(costsModel_->cellIndex(kServiceRow, column + 1));
    else {
        view->setCurrentIndex(costsModel_->cellIndex(kServiceRow, column));
        ui_->btnRuleMoney->setFocus();
    }
    return true;
}

// ------------------------------------------------------------ delay interest

void BondTab::recomputeDelay() {
    DelayInputs in;
    in.today = Today();
    if (customer_) {
        in.principal = customer_->balance;
        in.firstOverdue = customer_->firstUnpaidDue.isValid() ? customer_->firstUnpaidDue : in.today;
    } else {
        in.firstOverdue = in.today;
    }
    in.served = TextDate(cases_.cell(1, kServedCol).trimmed());
    in.judged = TextDate(cases_.cell(1, kEnteredCol).trimmed());
    in.hasCosts = CostTotal(costs_, &in.legalCosts);
    in.manualFrom = ui_->dtMoneyDelay->date();
    in.manualRate = RateUnits(ui_->seMoneyRatio->value());
    delay_ = ComputeDelay(in);
    if (shown_.isEmpty()) {
        automatic_ = EmptyAutomaticDelayGrid();
        manual_ = EmptyManualDelayGrid();
    } else {
        FillDelayGrids(delay_, automatic_, manual_);
    }
    automaticModel_->refresh();
    manualModel_->refresh();
    renderPreview();
}

void BondTab::dtMoneyDelayChange() { recomputeDelay(); }

// ------------------------------------------------------------ the notices

BondNoticeKind BondTab::noticeKind() const {
    return ui_->rdBondLast->isChecked()       ? BondNoticeKind::FinalDemand
           : ui_->rdBondStop->isChecked()     ? BondNoticeKind::DepositSeizure
           : ui_->rdBondDistress->isChecked() ? BondNoticeKind::Execution
                                              : BondNoticeKind::LegalProceedings;
}

DelayBasis BondTab::delayBasis() const {
    return ui_->rdDelayDate->isChecked()  ? DelayBasis::Overdue
           : ui_->rdSendDate->isChecked() ? DelayBasis::Served
           : ui_->rdJudgDate->isChecked() ? DelayBasis::Judged
                                          : DelayBasis::Manual;
}

BondCompany BondTab::company() const {
    const int i = ui_->cbOfficeBond->currentIndex();
    return i >= 0 && i < companies_.size() ? companies_[i] : BondCompany();
}

BondRunSettings BondTab::runSettings() const {
    BondRunSettings s;
    s.kind = noticeKind();
    s.basis = delayBasis();
    s.company = company();
    s.deadline = ui_->dtBond->date();
    s.manualRate = RateUnits(ui_->seMoneyRatio->value());
    s.consultantPhone = consultantPhone_;
    s.today = Today();
    return s;
}

std::optional<BondLetter> BondTab::shownLetter() const {
    if (shown_.isEmpty())
        return std::nullopt;
    BondCustomer c;
    if (customer_)
        c = *customer_;
    else
        c.number = shown_;
    return ComposeBondLetter(c, delay_, runSettings());
}

void BondTab::rdBondInfoClick() { renderPreview(); }

void BondTab::applyZoom() {
    const int index = ui_->cboPreviewBondSize->currentIndex();
    ui_->btnZoomInBond->setEnabled(index != 6);
    ui_->btnZoomOutBond->setEnabled(index != 0);
    ui_->sbBond->horizontalScrollBar()->setValue(0);
    ui_->sbBond->verticalScrollBar()->setValue(0);
    renderPreview();
}

void BondTab::renderPreview() {
    const int pct = ui_->cboPreviewBondSize->currentData().isValid() ? ui_->cboPreviewBondSize->currentData().toInt()
                                                                      : 100;
    const QSize size(pct * 800 / 100, pct * 1100 / 100);
    ui_->pnImgBond->setGeometry(QRect(QPoint(0, 0), size));
    ui_->imgPreviewBond->setGeometry(QRect(QPoint(0, 0), size));
    const auto letter = shownLetter();
    ui_->pnImgBond->setVisible(letter.has_value());
    if (!letter) {
        ui_->imgPreviewBond->clear();
        return;
    }
    const PrintDocument doc = BondNoticeDocument(*letter, offsets_, 1);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setViewport(0, 0, size.width(), size.height());
    painter.setWindow(0, 0, 2100, 2970);
    PainterCanvas canvas(painter, qRound(size.width() * 25.4 / 210.0));
    for (const DrawnItem& item : doc.pages.value(0))
        canvas.draw(item);
    painter.end();
    ui_->imgPreviewBond->setPixmap(QPixmap::fromImage(image));
}

void BondTab::btnPrintBondClick(const ActiveCustomerList& list) {
    const int copies = ui_->RxSpinEdit1->value();
    QVector<BondLetter> letters;
    if (ui_->cbSelPrintBond->isChecked()) {
        const auto letter = shownLetter();
        if (!letter) {
            ZRSys->Dlg->Warning(QStringLiteral("출력할 고객이 없습니다."));
            return;
        }
        letters << *letter;
    } else {
        try {
            letters = BondLettersForList(db_, list.numbers, runSettings());
        } catch (const DbError& e) {
            ZRSys->Dlg->ShowError(e.message());
            return;
        }
        if (letters.isEmpty()) {
            ZRSys->Dlg->Warning(QStringLiteral("출력할 고객이 없습니다."));
            return;
        }
    }
    if (!askAboutAddresses(&letters, ui_->cbSelPrintBond->isChecked()))
        return;
    for (const BondLetter& letter : letters) {      // one print job a customer
        auto output = outputFactory_(this);
        if (!output->print(BondNoticeDocument(letter, offsets_, copies))) {
            if (!output->error().isEmpty())
                ZRSys->Dlg->ShowError(output->error());
            return;
        }
    }
}

bool BondTab::askAboutAddresses(QVector<BondLetter>* letters, bool oneCustomer) {
    QVector<AddresslessCustomer> missing;
    for (const BondLetter& l : *letters)
        if (l.address.trimmed().isEmpty())
            missing.push_back({QString(l.customerNumber).remove('-'), l.customerNumber + " " + l.customerName.trimmed()});
    if (missing.isEmpty())
        return true;
    switch (AskAboutAddresses(missing, oneCustomer)) {
    case AddresslessAnswer::PrintAll:
        return true;
    case AddresslessAnswer::LeaveOut:
        letters->erase(std::remove_if(letters->begin(), letters->end(),
                                      [](const BondLetter& l) { return l.address.trimmed().isEmpty(); }),
                       letters->end());
        return !letters->isEmpty();
    case AddresslessAnswer::Stop:
        break;
    }
    return false;
}
