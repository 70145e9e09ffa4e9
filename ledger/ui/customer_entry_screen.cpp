/*
 * Builds the customer entry window from one model and four panels that share it, and connects
 * their signals to loading, clearing and mode changes. A load takes a number from the typed
 * fields, a list or a cursor, asks the model for the record and passes it to applyRecord, which
 * fills the fields, the model and the extra combos. Mode changes come back from the model as a
 * signal that opens or closes buttons and the sheet. When the program itself writes the number
 * fields, signal blockers or the model's skipNumberChange flag set the change apart from typing.
 */
#include "ledger/ui/customer_entry_screen.h"

#include "core/won.h"
#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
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

TfrmRNCustom::TfrmRNCustom(const DeskSession& session, QWidget* parent)
    : QWidget(parent),
      model_(std::make_unique<CustomerEntryModel>(CustomerEntryModel::Desk{
          session.db, session.grade, session.officeCode, session.qryCode, session.qryName})),
      CourierCustomerNo(model_->courierCustomerNoRef()),
      PickTarget(model_->pickTarget()),
      AddressLine(model_->addressLine()),
      ui_(std::make_unique<Ui::TfrmRNCustom>()),
      ctx_(session) {
    // Members are initialised in the order of their declaration, and three of them call into
    // model_, so model_ has to stay declared ahead of them.
    ConsultName = ctx_.userName;
    ConsultCode = ctx_.userCode;
    ui_->setupUi(this);
    // The desk's font: 돋움 9 pt, NanumGothic where 돋움 is not installed.
    QFont font;
    font.setFamilies({"돋움", "Dotum", "NanumGothic"});
    font.setPointSize(9);
    setFont(font);
    // The two widgets share the layout's free space 3 to 2: of 500 pixels about 300 go to sgHalbu
    // and 200 to pcGogaeg.
    if (auto* l = qobject_cast<QBoxLayout*>(ui_->pnLeft->layout())) {
        l->setStretchFactor(ui_->sgHalbu, 3);
        l->setStretchFactor(ui_->pcGogaeg, 2);
    }
    CustomerEntryModel& m = *model_;
    // The panels work on the widgets that setupUi has made, and SchedulePanel takes the contract
    // panel by reference, so contract_ is built before it.
    customer_ = new CustomerPanel(m, *ui_, this);
    contract_ = new ContractSheetPanel(m, *ui_, this);
    schedulePanel_ = new SchedulePanel(m, *ui_, this, *contract_);
    // The code is passed as a function and read when asked for, so the panel sees a later change
    // of ConsultCode.
    sideTabs_ = new SideTabsPanel(m, *ui_, this, [this] { return ConsultCode; });
    // These pointers refer to widgets the panels have made. They must be set before FormCreate,
    // whose ClearForm empties cbAgent and cbJepum.
    cbAgent = contract_->agentCombo();
    cbJepum = contract_->productCombo();
    txtCallNY = sideTabs_->callMemo();
    cbCall = sideTabs_->promiseTick();
    btnPaste = sideTabs_->pasteButton();
    pnInputCall = sideTabs_->callPanelButton();
    Panel7 = sideTabs_->callListCaption();
    Panel9 = sideTabs_->searchingNotice();
    // The signals are connected before FormCreate, so that choosing an office there already
    // reaches the handler that sets the label and the model's office code.
    connectHandlers();
    FormCreate();
}

TfrmRNCustom::~TfrmRNCustom() {
    // The panels and their key and focus handlers go before the model, so
    // that no focus leaving a control while the controls go reaches it; the
    // grids' cells are the model's: the views let go of them too.
    for (QObject* panel : std::initializer_list<QObject*>{customer_, contract_, schedulePanel_, sideTabs_})
        delete panel;
    // The remaining grid models are children of this widget and are deleted by the QWidget
    // destructor, after the members and with them model_ are gone. Detaching them keeps a late
    // repaint from reading freed cells.
    for (TextGridModel* m : findChildren<TextGridModel*>())
        m->setGrid(nullptr);
}

// These reach through the panels, so they can be used once the constructor has built those and
// until the destructor deletes them.
TextGridModel* TfrmRNCustom::halbuModel() const { return schedulePanel_->gridModel(); }
TextGridModel* TfrmRNCustom::sheetModel() const { return contract_->sheetModel(); }

void TfrmRNCustom::connectHandlers() {
    Ui::TfrmRNCustom& u = *ui_;
    connect(u.btnNew, &QPushButton::clicked, this, [this] { ActNewExecute(); });
    connect(u.btnExit, &QPushButton::clicked, this, [this] { close(); });
    connect(u.btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(u.btnModify, &QPushButton::clicked, this, [this] { ActModifyExecute(); });
    connect(u.btnDel, &QPushButton::clicked, this, [this] { btnDelClick(); });
    // This also runs when the program changes the selection, as LoadOfficeList and SelectOffice
    // do, and it then overwrites the model's office code. Loading code therefore sets the record's
    // code again after SelectOffice. A line with an empty field 15 gives 0002.
    connect(u.cbOffice, &QComboBox::currentIndexChanged, this, [this] {
        QString code = GetDelimitedField(ui_->cbOffice->currentText(), '|', 15).trimmed();
        if (code.isEmpty())
            code = "0002";
        ui_->lbRegOffice->setText(code);
        model_->setCustomerOfficeCode(code);
    });
    CustomerEntryModel* m = model_.get();
    // applyFields writes the record's own fee into txtFee; the next changed signal replaces it
    // with the model's current total.
    connect(m, &CustomerEntryModel::changed, this, [this] { ui_->txtFee->setText(Won(model_->feeTotal()).text()); });
    connect(m, &CustomerEntryModel::modeChanged, this, [this](CustomerEntryModel::Mode mode) { showMode(mode); });
    connect(customer_, &CustomerPanel::loadRequested, this, [this] { LoadCustomer(TypedOrPickList); });
    connect(customer_, &CustomerPanel::searchRowChosen, this, [this] { LoadCustomer(SearchList); });
    connect(customer_, &CustomerPanel::stepRequested, this, [this](bool byName, int d) { sbStep(byName, d); });
    connect(customer_, &CustomerPanel::newNumberStarted, this, [this] { startNewNumber(); });
    connect(customer_, &CustomerPanel::collectionRequested, this, [this] { ActIncomExecute(); });
    connect(customer_, &CustomerPanel::sequenceCompleted, contract_, &ContractSheetPanel::resetForNewNumber);
    connect(sideTabs_, &SideTabsPanel::courierRowChosen, this, [this](int row) { showCourierRow(row); });
}

void TfrmRNCustom::FormCreate() {
    Ui::TfrmRNCustom& u = *ui_;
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
    // applyFields selects the customer state by index in cbUserState, so the form is cleared after
    // the items above have been added.
    ClearForm();
    paintBackground(u.Panel2, kNumberBarColor);
    TextPickList* products = contract_->productList();
    products->gridModel()->refresh();
    // openProductList measures these columns. When fitColumns widens the two amount columns for a
    // larger font, the pop-up widens with them.
    setColumnWidths(products, {40, 115, 60, 100, 60});
    fitColumns(products, {2, 4}, "00,000,000");
    LoadOfficeList();
    // SelectOffice searches the lines that LoadOfficeList has just added. When none has the
    // session's office code, the first line stays selected.
    SelectOffice(ctx_.officeCode);
    SetHangulInput(this, true);
    model_->clearCourierList();
    model_->clearHistory();
    const int modifyPage = u.pcBuga->indexOf(u.tsModify);
    u.pcBuga->setTabVisible(modifyPage, model_->historyAllowed());
    u.tsModify->setEnabled(model_->historyAllowed());
    contract_->setSheetCell(sheet::SaleDate);
}

// Sets the starting state from the user's rights. showMode later changes Save, Modify, Delete and
// the sheet as customers come and go, while the collection buttons and the schedule grid get their
// state here. Modify starts enabled for all grades.
void TfrmRNCustom::applyRights() {
    Ui::TfrmRNCustom& u = *ui_;
    const CustomerEntryModel& m = *model_;
    u.btnNew->setEnabled(m.contractEditable());
    u.btnSave->setEnabled(m.contractEditable());
    setSheetEnabled(m.contractEditable());
    u.btnModify->setEnabled(true);
    u.btnDel->setEnabled(m.deleteAllowed());
    u.btnIncom->setEnabled(m.collectionAllowed());
    u.btnSaveHalbu->setEnabled(m.collectionAllowed());
    halbuModel()->setEditable(m.collectionAllowed());
}

void TfrmRNCustom::setSheetEnabled(bool on) { contract_->setEnabled(on); }

// Runs on the model's modeChanged signal. A mode sets just the controls it names: New leaves
// Modify and Delete as they were, and FreeNumber leaves the sheet as it was.
void TfrmRNCustom::showMode(CustomerEntryModel::Mode mode) {
    const CustomerEntryModel& m = *model_;
    switch (mode) {
    case CustomerEntryModel::Mode::New:
        // Save and the sheet for grades 1-4.
        if (!m.contractEditable())
            return;
        ui_->btnSave->setEnabled(true);
        setSheetEnabled(true);
        return;
    case CustomerEntryModel::Mode::Existing:
        // With Save off, the contract panel's step to Save or Modify puts the focus on Modify.
        ui_->btnSave->setEnabled(false);
        ui_->btnModify->setEnabled(true);
        ui_->btnDel->setEnabled(m.deleteAllowed());
        setSheetEnabled(m.contractEditable());
        return;
    case CustomerEntryModel::Mode::FreeNumber:
        // A number without a stored customer can be saved but not modified or deleted. The right
        // to save is tested here by grades 1, 2 and 4, and not by contractEditable() as in the New
        // mode.
        ui_->btnSave->setEnabled(m.gradeIn({1, 2, 4}));
        ui_->btnModify->setEnabled(false);
        ui_->btnDel->setEnabled(false);
        return;
    }
}

// ===================================================================== own companies

void TfrmRNCustom::LoadOfficeList() {
    ui_->cbOffice->clear();
    if (!model_->db())
        return;
    try {
        // prepend reverses the order: companies A, B and C are listed as C, B, A, so index 0
        // selects the last one the model returned.
        QStringList lines;
        for (const CompanyProfile& c : model_->ownCompanies())
            lines.prepend(c.fullLine());
        ui_->cbOffice->addItems(lines);
        if (!lines.isEmpty())
            ui_->cbOffice->setCurrentIndex(0);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
}

// Returns false and leaves the selection alone when no line carries the code. A line that is
// already current emits no signal, so the label and the model's code then stay as they are;
// callers that need a certain code set it themselves.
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
    // A full clear also drops the courier number, which ClearCustomerFields keeps.
    CourierCustomerNo.clear();
    // Applying a blank record would empty the number too, so it is read first and put back. The
    // blockers keep this from looking like typing. applyFields has blockers of its own, and those
    // restore the blocked state they found, so the signals stay off to the end of this function.
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text();
    applyRecord(CustomerRecord());
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    model_->clearContract();
    contract_->datePicker()->setDate(Today());
    SetHangulMode(this);
}

// Narrower than ClearForm: clearContract is not called, and the courier number and the date picker
// keep their values along with the typed number. The extra seller and product combos are emptied,
// since applyExtras gets a blank record.
void TfrmRNCustom::ClearCustomerFields() {
    Ui::TfrmRNCustom& u = *ui_;
    const QSignalBlocker b1(u.txtRegCFNum), b2(u.txtRegCLNum);
    const QString prefix = u.txtRegCFNum->text(), sequence = u.txtRegCLNum->text(), courier = CourierCustomerNo;
    const QDate picker = contract_->datePicker()->date();
    const CustomerRecord blank;
    applyFields(blank);
    model_->clearCustomer();
    applyExtras(blank);
    u.txtRegCFNum->setText(prefix);
    u.txtRegCLNum->setText(sequence);
    CourierCustomerNo = courier;
    contract_->datePicker()->setDate(picker);
}

// The mode is set last, so Save and the sheet open after the previous customer's fields have gone
// and the model has forgotten that customer.
void TfrmRNCustom::startNewNumber() {
    ClearCustomerFields();
    model_->forgetCustomer();
    model_->setMode(CustomerEntryModel::Mode::New);
}

// Everything a customer shows, from a record: a blank record empties the form.
void TfrmRNCustom::applyRecord(const CustomerRecord& r) {
    applyFields(r);
    model_->showRecord(r);
    applyExtras(r);
}

void TfrmRNCustom::applyFields(const CustomerRecord& r) {
    Ui::TfrmRNCustom& u = *ui_;
    {
        // A stored number has no separator: 1234567 gives 123 and 4567. The blockers last for this
        // inner block, so the fields below send their signals as usual.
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
    // One state value selects by index in two combos, so both must list the states in the same
    // order. State 3, for example, selects "3: 반품대기" in cbUserState.
    u.cbRegCState->setCurrentIndex(r.state);
    u.cbUserState->setCurrentIndex(r.state);
    u.cbDoWork->setCurrentIndex(r.work);
    u.cbCredit->setChecked(r.credit);
    u.cbDC->setChecked(r.noDiscountSlip);
    u.cbNew->setChecked(r.holdMailings);
    u.cbRule->setChecked(r.legal);
    u.txtRef->setPlainText(r.note);
    u.txtFee->setText(Won(r.fee).text());
    u.txtBI->setText(r.returnedAmount);
}

// The extra sellers and products of the contract, in their combos.
void TfrmRNCustom::applyExtras(const CustomerRecord& r) {
    Ui::TfrmRNCustom& u = *ui_;
    // Names and codes are refilled in step, so that an index means the same item in both combos.
    // The delete buttons of the contract panel depend on this.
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
    // The first item is shown when there is one; -1 leaves an empty combo without a selection.
    cbAgent->setCurrentIndex(cbAgent->count() ? 0 : -1);
    cbJepum->setCurrentIndex(cbJepum->count() ? 0 : -1);
}

// The order of the three groups must match the index of address, zipcode, areaCode and phone in
// CustomerRecord, since applyFields pairs them by position.
std::array<TfrmRNCustom::AddressFields, 3> TfrmRNCustom::addressFields() const {
    const Ui::TfrmRNCustom& u = *ui_;
    return {{{u.txtRegAdd1, u.txtRegZip1, u.txtRegDDD1, u.txtRegTel1},
             {u.txtRegAdd2, u.txtRegZip2, u.txtRegDDD2, u.txtRegTel2},
             {u.txtRegAdd3, u.txtRegZip3, u.txtRegDDD3, u.txtRegTel3}}};
}

void TfrmRNCustom::ActNewExecute() {
    ClearForm();
    model_->startNewCustomer();
    // ClearForm keeps the number on purpose, so the old sequence is removed separately while the
    // prefix stays for the next customer.
    ui_->txtRegCLNum->clear();
    if (ui_->txtRegCFNum->text().size() == 3) {
        // The handler is called directly, because an unchanged prefix sends no signal, and the
        // skip flag is lowered first so that it acts. If the sequence is filled in afterwards, the
        // focus goes to the name; if it is still empty, it goes back to the prefix.
        model_->skipNumberChange = false;
        customer_->txtRegCFNumChange();
        (ui_->txtRegCLNum->text().isEmpty() ? ui_->txtRegCFNum : ui_->txtRegCName)->setFocus();
    } else {
        ui_->txtRegCFNum->setFocus();
    }
}

// ===================================================================== numbers

QString TfrmRNCustom::number() const { return ui_->txtRegCFNum->text() + ui_->txtRegCLNum->text(); }

// ===================================================================== loading

void TfrmRNCustom::LoadCustomer(int source) {
    CustomerEntryModel& m = *model_;
    if (!m.db())
        return;
    // A typed number carries no office, so the search starts from the session's own. The other
    // sources overwrite this with the office of the chosen row.
    m.setCustomerOfficeCode(ctx_.officeCode);
    // Raised while a record is written into the number fields, so that the change is not handled
    // as typed digits.
    m.skipNumberChange = true;
    m.setFromOldData(false);
    QString no;
    bool typed = false;
    try {
        switch (source) {
        case TypedOrPickList: {
            const DataPickList* list = customer_->customerList();
            // An open customer list with a current row wins over the typed number. An empty office
            // code in that row is replaced by 0001 for the search.
            if (list->isVisible() && list->currentRow() >= 0) {
                no = list->text("고객번호");
                m.setCustomerOfficeCode(list->text("사업장코드").trimmed());
                SelectOffice(m.customerOfficeCode());
                if (m.customerOfficeCode().isEmpty())
                    m.setCustomerOfficeCode("0001");
            } else {
                no = number();
                typed = true;
            }
            break;
        }
        case FrameByNumber:
        case FrameByName: {
            CustomerCursor* cursor = m.cursor(source == FrameByName);
            // A missing, empty or exhausted cursor gives no number, and the customer on the screen
            // stays.
            if (!cursor || cursor->isEmpty() || cursor->eof())
                return;
            no = cursor->text("고객번호");
            m.setCustomerOfficeCode(cursor->text("사업장코드").trimmed());
            SelectOffice(m.customerOfficeCode());
            break;
        }
        case SearchList: {
            const auto pick = m.numberSearchPick(customer_->searchList()->currentGridRow());
            if (!pick)
                return;
            no = pick->number;
            m.setCustomerOfficeCode(pick->officeCode.isEmpty() ? QStringLiteral("0001") : pick->officeCode);
            SelectOffice(m.customerOfficeCode());
            m.setFromOldData(pick->stored);
            break;
        }
        default:
            return;
        }
        const auto record = m.findCustomer(no, typed);
        // An unknown number is offered as a free one. The mode is set, the old customer is
        // forgotten and the form is emptied; ClearForm leaves the number standing, and the focus
        // goes to the name to start the entry.
        if (!record) {
            m.setMode(CustomerEntryModel::Mode::FreeNumber);
            m.forgetCustomer();
            ClearForm();
            ui_->txtRegCName->setFocus();
            return;
        }
        m.setMode(CustomerEntryModel::Mode::Existing);
        m.setCustomerOfficeCode(record->officeCode);
        // Without an own-company line of the customer's workplace the
        // registered workplace is still the customer's, so that a schedule
        // saved from here keeps it.
        if (!SelectOffice(record->officeCode) && !record->officeCode.isEmpty())
            ui_->lbRegOffice->setText(record->officeCode);
        // SelectOffice may have run the cbOffice handler, which writes the model's code from the
        // chosen line. Setting the code again leaves the record's own in force.
        m.setCustomerOfficeCode(record->officeCode);
        applyRecord(*record);
        // Comes after applyRecord, because the model works out the overdue amount from the
        // customer it now holds.
        ComputeOverdue();
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
    }
    m.skipNumberChange = false;
}

// Expects a number as shown, with one separator after the prefix: 123-4567 gives 123 and 4567. The
// fields are then read as a typed number, provided the customer list is not open on a row, since
// that row would win.
void TfrmRNCustom::ShowCustomer(const QString& shownNumber) {
    ui_->txtRegCFNum->setText(shownNumber.left(3));
    ui_->txtRegCLNum->setText(shownNumber.mid(4, 4));
    LoadCustomer(TypedOrPickList);
}

void TfrmRNCustom::ComputeOverdue() { showResult(model_->computeOverdue()); }

void TfrmRNCustom::sbStep(bool byName, int direction) {
    // When the model reports no step, nothing is loaded and the customer on the screen stays.
    if (model_->stepCursor(byName, direction, number()))
        LoadCustomer(byName ? FrameByName : FrameByNumber);
}

void TfrmRNCustom::RefreshSharedCursors() { model_->refreshSharedCursors(); }

// The row of the courier-new list: its stored customer into the form, or an
// empty form for the blank row (or a customer gone meanwhile).
void TfrmRNCustom::showCourierRow(int row) {
    Ui::TfrmRNCustom& u = *ui_;
    CustomerEntryModel& m = *model_;
    if (!m.db())
        return;
    // The record is fetched before the form is touched, so a database error leaves the screen as
    // it was.
    std::optional<CustomerRecord> record;
    try {
        record = m.courierRowCustomer(row);
    } catch (const DbError& e) {
        ZRSys->Dlg->ShowError(e.message());
        return;
    }
    if (!record) {
        ActNewExecute();
        // ActNewExecute may have filled in a new number, while a blank row has to show none. The
        // fields are cleared with the flag raised, so that this starts no lookup or numbering.
        m.skipNumberChange = true;
        u.txtRegCLNum->clear();
        u.txtRegCFNum->clear();
        m.skipNumberChange = false;
        // The same form as the prefix, dash and sequence built below, here with both parts empty.
        CourierCustomerNo = "-";
        return;
    }
    // The form is reset first, and the flag is raised after that because ActNewExecute can lower
    // it. The office code is set on both sides of SelectOffice, as in LoadCustomer.
    ActNewExecute();
    m.skipNumberChange = true;
    m.setCustomerOfficeCode(record->officeCode);
    SelectOffice(record->officeCode);
    m.setCustomerOfficeCode(record->officeCode);
    applyRecord(*record);
    ComputeOverdue();
    m.setMode(CustomerEntryModel::Mode::Existing);
    u.btnSaveHalbu->setEnabled(m.collectionAllowed());
    m.skipNumberChange = false;
    // Set after the reset above, which empties it in ClearForm, and after applyRecord, which fills
    // the two fields it is built from, for example 123-4567.
    CourierCustomerNo = u.txtRegCFNum->text() + "-" + u.txtRegCLNum->text();
    u.txtRegCName->setFocus();
}

// ===================================================================== closing

void TfrmRNCustom::closeEvent(QCloseEvent* event) {
    // This comes before the pop-ups are hidden and the window goes, since both can move the focus,
    // and a sheet losing the focus would otherwise apply its leave step to the contract.
    contract_->setClosing();
    contract_->hideSheetLists();
    for (QWidget* w : std::initializer_list<QWidget*>{customer_->searchList(), customer_->customerList(),
                                                      customer_->zipList()})
        w->hide();
    // The callback is optional. It runs before the event is accepted, while the window and its
    // panels still exist.
    if (ctx_.closing)
        ctx_.closing(this);
    event->accept();
}

void TfrmRNCustom::resizeEvent(QResizeEvent* event) {
    // Qt also sends a resize event when a widget is first shown, so this sets the opening tab as
    // well as the one after a later change of size.
    QWidget::resizeEvent(event);
    // The side tabs return to "부가 정보" with the collection mode pressed.
    ui_->pcBuga->setCurrentWidget(ui_->tsSangse);
    ui_->btnInputIncom->setChecked(true);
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

// Most of these accessors return a base class of the panel's widget. That conversion needs the
// complete class, which is why the widget headers are included here.
QTableView* TfrmRNCustom::numberSearchList() const { return customer_->searchList(); }
TCheckBoxGrid* TfrmRNCustom::customerPickList() const { return customer_->customerList(); }
TCheckBoxGrid* TfrmRNCustom::zipPickList() const { return customer_->zipList(); }
TCheckBoxGrid* TfrmRNCustom::agentPickList() const { return contract_->agentList(); }
TCheckBoxGrid* TfrmRNCustom::contactPickList() const { return contract_->contactList(); }
QTableView* TfrmRNCustom::productPickList() const { return contract_->productList(); }
QDateEdit* TfrmRNCustom::datePicker() const { return contract_->datePicker(); }
QColor TfrmRNCustom::PaidColor() { return kPaidColor; }
