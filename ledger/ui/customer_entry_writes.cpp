// The writing half of the customer entry screen: the form to a record and
// back, saving a new customer, modifying and deleting.  The rules live in
// CustomerWriter, the saving state in the screen's model; this file moves
// values between them and the controls.
#include "ledger/ui/customer_entry_screen.h"

#include "core/won.h"
#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/courier_list.h"
#include "ledger/customer_numbers.h"
#include "ledger/ui/contract_sheet_panel.h"
#include "ledger/ui/customer_panel.h"
#include "ledger/ui/side_tabs_panel.h"
#include "widgets/msgbox.h"
#include "widgets/text_grid_model.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>


// F4 while the screen itself holds the focus saves a new customer.
void TfrmRNCustom::keyPressEvent(QKeyEvent* event) {
    // focusWidget() is the child of this screen that last took the focus. When that is a control,
    // F4 goes on to QWidget and nothing is saved from here.
    if (event->key() == Qt::Key_F4 && (focusWidget() == nullptr || focusWidget() == this)) {
        // btnSaveClick does not check the button itself, so the shortcut has to. With the button
        // off, F4 is still consumed by the return below and does not reach the base class.
        if (ui_->btnSave->isEnabled())
            btnSaveClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ===================================================================== form ↔ record

CustomerRecord TfrmRNCustom::collectRecord() const {
    const Ui::TfrmRNCustom& u = *ui_;
    CustomerRecord r;
    // Joined without the dash that afterModify puts in for display: prefix "123" and sequence
    // "0001" go in as "1230001".
    r.number = StoredCustomerNumber(u.txtRegCFNum->text() + u.txtRegCLNum->text());
    r.officeCode = model_->customerOfficeCode();
    r.name = u.txtRegCName->text();
    r.residentFront = u.txtRegFZumin->text();
    r.residentBack = u.txtRegLZumin->text();
    const auto lines = addressFields();
    // Index i means the same address line in the form and in all four arrays of the record, so the
    // order of addressFields() decides which line is stored where.
    for (int i = 0; i < 3; ++i) {
        r.address[i] = lines[i].address->text();
        r.zipcode[i] = lines[i].zip->text();
        r.areaCode[i] = lines[i].areaCode->text();
        r.phone[i] = lines[i].phone->text();
    }
    r.mobile = u.txtRegCP->text();
    r.mobile2 = u.txtRegCP2->text();
    r.head = u.txtRegHozu->text();
    r.workplace = u.txtRegComp->text();
    r.mailTo = u.txtUsong->text();
    r.payerNumber = u.txtRegNabbuNum->text();
    r.registeredMail = u.txtRegBalsongNo->text();
    // currentIndex() is -1 when nothing is chosen; qMax turns that into 0, so the record never
    // carries a negative state or work index.
    r.state = qMax(0, u.cbRegCState->currentIndex());
    r.work = qMax(0, u.cbDoWork->currentIndex());
    r.credit = u.cbCredit->isChecked();
    r.noDiscountSlip = u.cbDC->isChecked();
    r.holdMailings = u.cbNew->isChecked();
    r.legal = u.cbRule->isChecked();
    r.note = u.txtRef->toPlainText();
    // A fee text that does not parse falls back to the model's total instead of stopping the
    // write.
    const auto fee = Won::Parse(u.txtFee->text(), Won::Empty::Zero);
    r.fee = fee ? fee->value() : model_->feeTotal();
    model_->fillContract(r);
    // The code box and the name box are parallel lists matched by index, and the codes set the
    // length. With three codes and two names, the third code is kept with an empty name; a name
    // beyond the last code is dropped. The sellers below follow the same rule.
    for (int i = 0; i < u.cbJepumCode->count(); ++i)
        r.extraProducts.append({u.cbJepumCode->itemText(i), i < cbJepum->count() ? cbJepum->itemText(i) : QString()});
    for (int i = 0; i < u.cbAgentCode->count(); ++i)
        r.extraSellers.append({u.cbAgentCode->itemText(i), i < cbAgent->count() ? cbAgent->itemText(i) : QString()});
    return r;
}

// Qt clears isModified() on setText() and sets it on user edits, so a sequence the screen writes
// over a typed one counts as proposed again. An empty proposedSequence therefore marks a typed
// number.
EntryContext TfrmRNCustom::entryContext() const {
    EntryContext c;
    c.prefix = ui_->txtRegCFNum->text();
    c.sequence = ui_->txtRegCLNum->text();
    c.registeredOffice = ui_->lbRegOffice->text();
    c.customerOffice = model_->customerOfficeCode();
    // A sequence the user did not type (the screen proposed it) may move on
    // when another desk took it meanwhile.
    c.proposedSequence = ui_->txtRegCLNum->isModified() ? QString() : ui_->txtRegCLNum->text();
    c.userName = ConsultName;
    c.fullModify = model_->contractEditable();
    return c;
}

// What a write changed on the form besides the grids: the returned amount
// and the fee total.
void TfrmRNCustom::showWritten() {
    ui_->txtBI->setText(model_->sheet().txtBI);
    ui_->txtFee->setText(Won(model_->feeTotal()).text());
}

// ===================================================================== save, modify, delete

void TfrmRNCustom::btnSaveClick() {
    if (!model_->db())
        return;
    model_->skipNumberChange = false;
    // The form is read into the record and the context before saveNew starts, so the write works
    // on one snapshot of the controls.
    const SaveNewOutcome o = model_->saveNew(collectRecord(), entryContext());
    // A save can end as a modification of a customer. This is tested before ok() because
    // afterModify shows its own message and sets the focus for success and failure alike, and the
    // steps for a new customer below must not run.
    if (o.value.path == SaveNewDone::Path::CourierModified) {
        afterModify(o.value.modify);
        return;
    }
    // On failure the fields and the save button stay as they are, so the user can correct the
    // entry and save again.
    if (!o.ok()) {
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        if (o.value.focus == SaveNewDone::Focus::Office)
            ui_->cbOffice->setFocus();
        return;
    }
    showWritten();
    if (!o.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    RefreshSharedCursors();
    // Blocks a second click and also F4, which checks this same button.
    ui_->btnSave->setEnabled(false);
    ui_->btnNew->setFocus();
    // The prefix handler empties the customer fields and proposes the next
    // free number under the same prefix.
    customer_->txtRegCFNumChange();
}

// Drops the result of btnModifyClick; a caller that must know whether the write succeeded calls
// that one directly.
void TfrmRNCustom::ActModifyExecute() {
    model_->skipNumberChange = false;
    btnModifyClick();
}

// False means either no connection, which shows no message, or a failed write, which afterModify
// has already reported.
bool TfrmRNCustom::btnModifyClick() {
    if (!model_->db())
        return false;
    return afterModify(model_->modify(collectRecord(), entryContext()));
}

// Shared ending of btnModifyClick and of a save that became a modification. It returns true only
// when the write succeeded.
bool TfrmRNCustom::afterModify(const ModifyOutcome& o) {
    Ui::TfrmRNCustom& u = *ui_;
    if (!o.ok()) {
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        switch (o.value.focus) {
        case ModifyDone::Focus::PrefixField:
            u.txtRegCFNum->setFocus();
            break;
        case ModifyDone::Focus::PartialReturnAmount:
            // The cell is selected before the grid takes the focus, so the user lands on the
            // amount to correct.
            contract_->setSheetCell(sheet::PartialReturnAmount);
            u.sgUserNY->setFocus();
            break;
        case ModifyDone::Focus::None:
            break;
        }
        return false;
    }
    showWritten();
    if (!o.message.isEmpty())
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
    if (model_->contractEditable())
        ComputeOverdue();
    CourierRowRemoved = false;
    const QString shown = u.txtRegCFNum->text() + "-" + u.txtRegCLNum->text();
    // Both conditions are needed: the write took a row off the courier list, and the form still
    // shows the customer remembered in CourierCustomerNo, for example "123-0001". Otherwise the
    // focus moves as after an ordinary modification.
    if (o.value.courierRowRemoved > 0 && CourierCustomerNo == shown) {
        // Completed from the courier-new list: the next row comes up.
        const int next = courier::RowAfterRemoval(model_->courierList(), o.value.courierRowRemoved);
        // sgHTHDblClick takes no row argument, so the current cell is moved first. When next is 0
        // or less the selection is left alone.
        if (next > 0)
            u.sgHTH->setCurrentIndex(sideTabs_->courierModel()->cellIndex(next, 1));
        sgHTHDblClick();
        return true;
    }
    // The focus returns to where the next customer is picked: the courier list while btnInputNew
    // is checked, otherwise the number prefix.
    if (u.btnInputNew->isChecked())
        u.sgHTH->setFocus();
    else
        u.txtRegCFNum->setFocus();
    return true;
}

void TfrmRNCustom::btnDelClick() {
    if (!model_->db())
        return;
    // Handed to remove(), which puts its questions through it. Any result other than Yes counts as
    // No.
    auto ask = [](const LedgerQuestion& q) {
        return ZRSys->Dlg->MsgBox(q.text, q.caption, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No) ==
                       QMessageBox::Yes
                   ? LedgerAnswer::Yes
                   : LedgerAnswer::No;
    };
    const Result r = model_->remove(ui_->txtRegCFNum->text(), ui_->txtRegCLNum->text(), ask);
    if (!r.message.isEmpty())
        ZRSys->Dlg->MsgBox(r.message.text, r.message.caption, r.status == Result::Status::Failed
                                                                 ? QMessageBox::Critical
                                                                 : QMessageBox::NoIcon,
                           QMessageBox::Ok);
}
