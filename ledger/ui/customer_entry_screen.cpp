#include "ledger/ui/customer_entry_screen.h"

#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/call_log.h"
#include "ledger/courier_list.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_stepping.h"
#include "ledger/schedule_grid.h"
#include "ledger/ui/contract_sheet_panel.h"
#include "ledger/ui/customer_panel.h"
#include "ledger/ui/entry_view_kit.h"
#include "ledger/ui/schedule_panel.h"
#include "ledger/ui/side_tabs_panel.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace entry_view;

// ===================================================================== creation

TfrmRNCustom::TfrmRNCustom(const RNCustomContext& context, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TfrmRNCustom>()), ctx_(context) {
    ui_->setupUi(this);
    // The desk's font: 돋움 9 pt, NanumGothic where 돋움 is not installed.
    QFont font;
    font.setFamilies({"돋움", "Dotum", "NanumGothic"});
    font.setPointSize(9);
    setFont(font);
    lbOfficeCode = new QLabel(this);
    lbOfficeCode->setObjectName("lbOfficeCode");
    lbOfficeCode->hide();
    if (auto* l = qobject_cast<QBoxLayout*>(ui_->pnLeft->layout())) {
        l->setStretchFactor(ui_->sgHalbu, 3);
        l->setStretchFactor(ui_->pcGogaeg, 2);
    }
    customer_ = new CustomerPanel(*this);
    contract_ = new ContractSheetPanel(*this);
    schedulePanel_ = new SchedulePanel(*this);
    sideTabs_ = new SideTabsPanel(*this);
    connectHandlers();
    FormCreate();
}

TfrmRNCustom::~TfrmRNCustom() {
    // The grids' cells are members of the screen: the views let go of them
    // before the members go.
    for (TextGridModel* m : findChildren<TextGridModel*>())
        m->setGrid(nullptr);
}

bool TfrmRNCustom::gradeIn(std::initializer_list<int> grades) const {
    for (int g : grades)
        if (g == ctx_.grade)
            return true;
    return false;
}

void TfrmRNCustom::connectHandlers() {
    Ui::TfrmRNCustom& u = *ui_;
    connect(u.btnNew, &QPushButton::clicked, this, [this] { ActNewExecute(); });
    connect(u.btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(u.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(u.btnModify, &QPushButton::clicked, this, [this] { ActModifyExecute(); });
    connect(u.btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    connect(u.cbOffice, &QComboBox::currentIndexChanged, this, [this] {
        QString code = GetDelimitedField(ui_->cbOffice->currentText(), '|', 15).trimmed();
        if (code.isEmpty())
            code = "0002";
        ui_->lbRegOffice->setText(code);
        CustomerOfficeCode = code;
    });
}

void TfrmRNCustom::FormCreate() {
    Ui::TfrmRNCustom& u = *ui_;
    lbOfficeCode->setText(ctx_.officeCode);
    entry_.ContractBefore = {QString(), "0", "0", "0", "0", "0"};
    paintBackground(u.pnNabbu, PaidColor());
    CourierRowRemoved = false;
    u.dtLast->setDate(Today());
    u.dtStart->setDate(QDate(Today().year(), Today().month(), 1));
    applyRights();
    u.dtCallDate->setDate(Today());
    u.dtCallTime->setTime(Now().time());
    u.dtCallPromise->setDate(Today());
    // The call panel labels the customer states with a list of its own.
    u.cbUserState->addItems({"0: 정상", "1: 보류 (발송가능)", "2: 보류", "3: 반품대기", "4: 연락불통",
                             "5: 장기미납설정", "6: 독촉대기", "7: 특수처리", "8: 회송처리"});
    ClearForm();
    paintBackground(u.Panel2, kNumberBarColor);
    jepum_ = headedGrid({"코드", "품  명", "금 액", "제조회사", "일시불"});
    TextPickList* products = contract_->productList();
    products->gridModel()->refresh();
    setColumnWidths(products, {40, 115, 60, 100, 60});
    fitColumns(products, {2, 4}, "00,000,000");
    LoadOfficeList();
    SelectOffice(lbOfficeCode->text());
    SetHangulInput(this, true);
    hth_ = courier::EmptyList();
    hthModel_->refresh();
    modify_ = modlog::HistoryGrid({});
    modifyModel_->refresh();
    const int modifyPage = u.pcBuga->indexOf(u.tsModify);
    u.pcBuga->setTabVisible(modifyPage, ctx_.grade != 3);
    u.tsModify->setEnabled(ctx_.grade != 3);
    contract_->setSheetCell(sheet::SaleDate);
}

void TfrmRNCustom::applyRights() {
    Ui::TfrmRNCustom& u = *ui_;
    u.btnNew->setEnabled(gradeIn({1, 2, 3, 4}));
    u.btnSave->setEnabled(gradeIn({1, 2, 3, 4}));
    setSheetEnabled(gradeIn({1, 2, 3, 4}));
    u.btnModify->setEnabled(true);
    u.btnDel->setEnabled(gradeIn({1, 2, 4}));
    u.btnIncom->setEnabled(gradeIn({1, 2}));
    u.btnSaveHalbu->setEnabled(gradeIn({1, 2}));
    halbuModel_->setEditable(gradeIn({1, 2}));
}

void TfrmRNCustom::setSheetEnabled(bool on) {
    Ui::TfrmRNCustom& u = *ui_;
    // The sheet stays readable: a user without the right sees it read-only.
    sheetModel_->setEditable(on);
    for (QWidget* w : std::initializer_list<QWidget*>{u.btnAddAgent, u.btnDelAgent, u.btnAddJepum, u.btnDelJepum,
                                                      cbAgent, cbJepum})
        w->setEnabled(on);
}

void TfrmRNCustom::prepareNewCustomer() {
    if (!gradeIn({1, 2, 3, 4}))
        return;
    ui_->btnSave->setEnabled(true);
    setSheetEnabled(true);
}

void TfrmRNCustom::showExisting() {
    saveKey_.clear();
    ui_->btnSave->setEnabled(false);
    ui_->btnModify->setEnabled(true);
    ui_->btnDel->setEnabled(gradeIn({1, 2, 4}));
    setSheetEnabled(gradeIn({1, 2, 3, 4}));
}

void TfrmRNCustom::showFreeNumber() {
    ui_->btnSave->setEnabled(gradeIn({1, 2, 4}));
    ui_->btnModify->setEnabled(false);
    ui_->btnDel->setEnabled(false);
}

// ===================================================================== own companies

void TfrmRNCustom::LoadOfficeList() {
    ui_->cbOffice->clear();
    if (!ctx_.db)
        return;
    try {
        Query q(*ctx_.db);
        q.sql("select * from 자사").open();
        static const int positions[] = {0, 1, 3, 2, 4, 5, 11, 12, 13, 7, 14, 15, 16, 17, 18, 10};
        QStringList lines;
        for (q.first(); !q.eof(); q.next()) {
            QStringList fields;
            for (int p : positions)
                fields << (p < q.columnCount() ? q.text(p) : QString());
            lines.prepend(fields.join(" | "));
        }
        ui_->cbOffice->addItems(lines);
        if (!lines.isEmpty())
            ui_->cbOffice->setCurrentIndex(0);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

bool TfrmRNCustom::SelectOffice(const QString& officeCode) {
    for (int i = 0; i < ui_->cbOffice->count(); ++i)
        if (GetDelimitedField(ui_->cbOffice->itemText(i), '|', 15).trimmed() == officeCode) {
            ui_->cbOffice->setCurrentIndex(i);
            return true;
        }
    return false;
}

// ===================================================================== clearing

void TfrmRNCustom::ClearForm() {
    Ui::TfrmRNCustom& u = *ui_;
    CourierCustomerNo.clear();
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    CustomerRecord blank;
    blank.sheet = TextGrid(10, 6);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text();
    applyRecord(blank);
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    sheet_.clear();
    contract_->datePicker()->setDate(Today());
    SetHangulMode(this);
    refreshGrids();
}

void TfrmRNCustom::ClearCustomerFields() {
    Ui::TfrmRNCustom& u = *ui_;
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text(), courier = CourierCustomerNo;
    const QDate picker = contract_->datePicker()->date();
    // A contract typed for the new customer stays; one of a loaded customer
    // never carries over to another number.
    const bool keepContract = loadedNumber_.isEmpty();
    const TextGrid cells = sheet_.grid();
    const QString returned = sheet_.txtBI;
    CustomerRecord blank;
    applyRecord(blank);
    if (keepContract) {
        sheet_.grid() = cells;
        sheet_.txtBI = returned;
        for (SheetCell c : {sheet::SellerName, sheet::SellerCode, sheet::CanvasserName, sheet::CanvasserCode})
            sheet_.setText(c, QString());
    } else {
        sheet_.clear();
    }
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    CourierCustomerNo = courier;
    contract_->datePicker()->setDate(picker);
    refreshGrids();
}

// Everything a customer shows, from a record: a blank record empties the form.
void TfrmRNCustom::applyRecord(const CustomerRecord& r) {
    Ui::TfrmRNCustom& u = *ui_;
    {
        const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
        u.txtRegCFNum->setText(r.number.left(3));
        u.txtRegCLNum->setText(r.number.mid(3, 4));
    }
    u.txtRegCName->setText(r.name);
    u.txtRegFZumin->setText(r.residentFront);
    u.txtRegLZumin->setText(r.residentBack);
    const auto lines = addressFields();
    for (int i = 0; i < 3; ++i) {
        lines[i].address->setText(r.address[i]);
        lines[i].zip->setText(r.zipcode[i]);
        lines[i].areaCode->setText(r.areaCode[i]);
        lines[i].phone->setText(r.phone[i]);
    }
    u.txtRegCP->setText(r.mobile);
    u.txtRegCP2->setText(r.mobile2);
    u.txtRegHozu->setText(r.head);
    u.txtRegComp->setText(r.workplace);
    u.txtUsong->setText(r.mailTo);
    u.txtRegNabbuNum->setText(r.payerNumber);
    u.txtRegBalsongNo->setText(r.registeredMail);
    u.cbRegCState->setCurrentIndex(r.state);
    u.cbUserState->setCurrentIndex(r.state);
    u.cbDoWork->setCurrentIndex(r.work);
    u.cbCredit->setChecked(r.credit);
    u.cbDC->setChecked(r.noDiscountSlip);
    u.cbNew->setChecked(r.holdMailings);
    u.cbRule->setChecked(r.legal);
    u.txtRef->setPlainText(r.note);
    u.txtFee->setText(FormatAmount(r.fee));
    u.txtBI->setText(r.returnedAmount);

    // Contract sheet: captions of a new sheet, the record's values.
    sheet_.clear();
    takeContract(r);
    entry_.feeTotal = r.fee;
    rowVersion_ = r.number.isEmpty() ? std::nullopt : std::optional<qint64>(r.rowVersion);
    loadedNumber_ = r.number;

    cbAgent->clear();
    u.cbAgentCode->clear();
    for (const ExtraItem& s : r.extraSellers) {
        cbAgent->addItem(s.name);
        u.cbAgentCode->addItem(s.code);
    }
    cbJepum->clear();
    u.cbJepumCode->clear();
    for (const ExtraItem& p : r.extraProducts) {
        cbJepum->addItem(p.name);
        u.cbJepumCode->addItem(p.code);
    }
    cbAgent->setCurrentIndex(cbAgent->count() ? 0 : -1);
    cbJepum->setCurrentIndex(cbJepum->count() ? 0 : -1);

    sangse_ = headedGrid({"", "작업일자", "작 업 상 황 판"}, qMax(2, int(r.status.size()) + 1));
    for (int i = 0; i < r.status.size(); ++i)
        sangse_.setRow(i + 1, {QString::number(i + 1), r.status[i].date, r.status[i].text});
    calls_ = CallListGrid(r.calls);
    presents_ = headedGrid({"No", "발송일", "품목", "수량", "비     고"}, qMax(2, int(r.presents.size()) + 1));
    for (int i = 0; i < r.presents.size(); ++i) {
        const PresentRow& p = r.presents[i];
        presents_.setRow(i + 1, {QString::number(i + 1), p.date, p.item, p.quantity, p.note});
    }
}

void TfrmRNCustom::takeContract(const CustomerRecord& r) {
    for (int row = 0; row < 6; ++row)
        for (int col : sheet::ValueColumns)
            sheet_.grid().setCell(row, col, r.sheet.cell(row, col));
    sheet_.txtBI = r.returnedAmount;
    schedule_ = r.schedule;
    schedule_.setHeader(sched::EntryHeader());
    entry_.ContractBefore = {r.contractBefore.receiptDate, r.contractBefore.total, r.contractBefore.downPayment,
                             r.contractBefore.months,      r.contractBefore.monthly, r.contractBefore.balance};
}

std::array<TfrmRNCustom::AddressFields, 3> TfrmRNCustom::addressFields() const {
    const Ui::TfrmRNCustom& u = *ui_;
    return {{{u.txtRegAdd1, u.txtRegZip1, u.txtRegDDD1, u.txtRegTel1},
             {u.txtRegAdd2, u.txtRegZip2, u.txtRegDDD2, u.txtRegTel2},
             {u.txtRegAdd3, u.txtRegZip3, u.txtRegDDD3, u.txtRegTel3}}};
}

void TfrmRNCustom::refreshGrids() {
    for (TextGridModel* m : {sheetModel_, halbuModel_, sangseModel_, callsModel_, presentsModel_})
        m->refresh();
    ui_->txtFee->setText(FormatAmount(entry_.feeTotal));
}

void TfrmRNCustom::ActNewExecute() {
    ClearForm();
    loadedNumber_.clear();
    saveKey_.clear();
    prepareNewCustomer();
    ui_->txtRegCLNum->clear();
    if (ui_->txtRegCFNum->text().size() == 3) {
        SkipNumberChange = false;
        customer_->txtRegCFNumChange();
        (ui_->txtRegCLNum->text().isEmpty() ? ui_->txtRegCFNum : ui_->txtRegCName)->setFocus();
    } else {
        ui_->txtRegCFNum->setFocus();
    }
}

// ===================================================================== numbers

// ===================================================================== numbers

QString TfrmRNCustom::number() const { return ui_->txtRegCFNum->text() + ui_->txtRegCLNum->text(); }

std::optional<qint64> TfrmRNCustom::versionForWrite() const {
    if (!rowVersion_)
        return std::nullopt;
    if (StoredCustomerNumber(number()) != loadedNumber_)
        return -1;
    return rowVersion_;
}

// ===================================================================== loading

void TfrmRNCustom::LoadCustomer(int source) {
    if (!ctx_.db)
        return;
    lbOfficeCode->setText(ctx_.officeCode);
    CustomerOfficeCode = ctx_.officeCode;
    SkipNumberChange = true;
    FromOldData = false;
    QString no;
    bool typed = false;
    try {
        switch (source) {
        case TypedOrPickList: {
            const DataPickList* list = customer_->customerList();
            if (list->isVisible() && list->currentRow() >= 0) {
                no = list->text("고객번호");
                CustomerOfficeCode = list->text("사업장코드").trimmed();
                SelectOffice(CustomerOfficeCode);
                if (CustomerOfficeCode.isEmpty())
                    CustomerOfficeCode = "0001";
            } else {
                no = number();
                typed = true;
            }
            break;
        }
        case FrameByNumber:
        case FrameByName: {
            CustomerCursor* cursor = source == FrameByNumber ? ctx_.qryCode : ctx_.qryName;
            if (!cursor || cursor->isEmpty() || cursor->eof())
                return;
            no = cursor->text("고객번호");
            CustomerOfficeCode = cursor->text("사업장코드").trimmed();
            SelectOffice(CustomerOfficeCode);
            break;
        }
        case SearchList: {
            const int row = customer_->searchList()->currentGridRow();
            if (row < 0)
                return;
            no = gogaek_.cell(row, 1);
            if (no.isEmpty())
                return;
            CustomerOfficeCode = gogaek_.cell(row, 8).trimmed();
            if (CustomerOfficeCode.isEmpty())
                CustomerOfficeCode = "0001";
            SelectOffice(CustomerOfficeCode);
            FromOldData = gogaek_.cell(row, 10) == "Old";
            break;
        }
        default:
            return;
        }
        if (typed) {
            if (!CustomerNumbers(*ctx_.db).find(no)) {
                showFreeNumber();
                loadedNumber_.clear();
                ClearForm();
                ui_->txtRegCName->setFocus();
                return;
            }
            FromOldData = true;
        }
        const auto record = LoadCustomerRecord(*ctx_.db, no);
        if (!record) {
            showFreeNumber();
            loadedNumber_.clear();
            ClearForm();
            ui_->txtRegCName->setFocus();
            return;
        }
        showExisting();
        CustomerOfficeCode = record->officeCode;
        // Without an own-company line of the customer's workplace the
        // registered workplace is still the customer's, so that a schedule
        // saved from here keeps it.
        if (!SelectOffice(CustomerOfficeCode) && !CustomerOfficeCode.isEmpty())
            ui_->lbRegOffice->setText(CustomerOfficeCode);
        CustomerOfficeCode = record->officeCode;
        applyRecord(*record);
        refreshGrids();
        ComputeOverdue();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    SkipNumberChange = false;
}

void TfrmRNCustom::ShowCustomer(const QString& shownNumber) {
    ui_->txtRegCFNum->setText(shownNumber.left(3));
    ui_->txtRegCLNum->setText(shownNumber.mid(4, 4));
    LoadCustomer(TypedOrPickList);
}

void TfrmRNCustom::ComputeOverdue() {
    showMessage(entry_.ComputeOverdue());
    sheetModel_->refresh();
    refreshGrids();
}

void TfrmRNCustom::sbStep(bool byName, int direction) {
    CustomerCursor* cursor = byName ? ctx_.qryName : ctx_.qryCode;
    if (!cursor)
        return;
    const auto stepped = StepCustomerCursor(*cursor, number(), direction);
    if (!stepped)
        return;
    CustomerOfficeCode = stepped->officeCode;
    LoadCustomer(byName ? FrameByName : FrameByNumber);
}

void TfrmRNCustom::RefreshSharedCursors() {
    if (ctx_.db && ctx_.qryCode && ctx_.qryName)
        RefreshCustomerCursors(*ctx_.db, *ctx_.qryCode, *ctx_.qryName, loadedNumber_);
}

// ===================================================================== messages

void TfrmRNCustom::showMessage(const Result& r) {
    ZRSys->Dlg->ShowResult(r);
}

LedgerAsker TfrmRNCustom::asker() {
    return [](const LedgerQuestion& q) {
        QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
        if (q.withCancel)
            buttons |= QMessageBox::Cancel;
        switch (ZRSys->Dlg->ConfirmMsg(q.text, q.caption, buttons)) {
        case QMessageBox::Yes:
            return LedgerAnswer::Yes;
        case QMessageBox::No:
            return LedgerAnswer::No;
        default:
            return LedgerAnswer::Cancel;
        }
    };
}

void TfrmRNCustom::closeEvent(QCloseEvent* event) {
    closing_ = true;
    contract_->hideSheetLists();
    for (QWidget* w : std::initializer_list<QWidget*>{customer_->searchList(), customer_->customerList(),
                                                      customer_->zipList()})
        w->hide();
    if (ctx_.closing)
        ctx_.closing(this);
    event->accept();
}

void TfrmRNCustom::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The side tabs return to "부가 정보" with the collection mode pressed.
    ui_->pcBuga->setCurrentWidget(ui_->tsSangse);
    ui_->btnInputIncom->setChecked(true);
}

// ===================================================================== picks

void TfrmRNCustom::setPickTarget(::PickTarget target) { PickTarget = target; }

namespace {

struct NamedPick {
    SheetCell cell;
    PickTarget target;
};
const NamedPick kNamedPicks[] = {{sheet::CollectorName, PickTarget::Collector},
                                 {sheet::SellerName, PickTarget::Seller},
                                 {sheet::ExtraSeller, PickTarget::ExtraSeller},
                                 {sheet::CanvasserName, PickTarget::Canvasser},
                                 {sheet::ProductName, PickTarget::Product},
                                 {sheet::ExtraProduct, PickTarget::ExtraProduct}};

}  // namespace

void TfrmRNCustom::setPickTarget(SheetCell cell) {
    pickCell_ = cell;
    PickTarget = PickTarget::SheetCell;
    for (const NamedPick& n : kNamedPicks)
        if (n.cell == cell)
            PickTarget = n.target;
}

SheetCell TfrmRNCustom::pickCell() const {
    for (const NamedPick& n : kNamedPicks)
        if (n.target == PickTarget)
            return n.cell;
    return pickCell_;
}

// ===================================================================== the panels' parts

void TfrmRNCustom::ActIncomExecute() { schedulePanel_->ActIncomExecute(); }
void TfrmRNCustom::ActSaveIncomExecute() { schedulePanel_->ActSaveIncomExecute(); }
void TfrmRNCustom::pnInputCallClick() { sideTabs_->pnInputCallClick(); }
void TfrmRNCustom::Panel7Click() { sideTabs_->Panel7Click(); }
void TfrmRNCustom::sgRepCallClick(int gridRow) { sideTabs_->sgRepCallClick(gridRow); }
void TfrmRNCustom::cmdSaveCallClick() { sideTabs_->cmdSaveCallClick(); }
void TfrmRNCustom::btnCopyClick() { sideTabs_->btnCopyClick(); }
void TfrmRNCustom::btnPasteClick() { sideTabs_->btnPasteClick(); }
void TfrmRNCustom::cmdSearchClick() { sideTabs_->cmdSearchClick(); }
void TfrmRNCustom::pcBugaChange() { sideTabs_->pcBugaChange(); }
void TfrmRNCustom::btnInputIncomClick() { sideTabs_->btnInputIncomClick(); }
void TfrmRNCustom::sgHTHDblClick() { sideTabs_->sgHTHDblClick(); }

QTableView* TfrmRNCustom::numberSearchList() const { return customer_->searchList(); }
TCheckBoxGrid* TfrmRNCustom::customerPickList() const { return customer_->customerList(); }
TCheckBoxGrid* TfrmRNCustom::zipPickList() const { return customer_->zipList(); }
TCheckBoxGrid* TfrmRNCustom::agentPickList() const { return contract_->agentList(); }
TCheckBoxGrid* TfrmRNCustom::contactPickList() const { return contract_->contactList(); }
QTableView* TfrmRNCustom::productPickList() const { return contract_->productList(); }
QDateEdit* TfrmRNCustom::datePicker() const { return contract_->datePicker(); }
QColor TfrmRNCustom::PaidColor() { return kPaidColor; }
