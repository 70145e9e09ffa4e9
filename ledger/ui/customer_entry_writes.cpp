// The writing half of the customer entry screen: the form to a record and
// back, saving a new customer, modifying and deleting.  The rules live in
// CustomerWriter; this file moves values between it and the controls.
#include "ledger/ui/customer_entry_screen.h"

#include "ui_customer_entry_screen.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/write_keys.h"
#include "ledger/courier_list.h"
#include "ledger/customer_numbers.h"
#include "ledger/customer_writer.h"
#include "ledger/schedule_grid.h"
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
    if (event->key() == Qt::Key_F4 && (focusWidget() == nullptr || focusWidget() == this)) {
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
    r.number = StoredCustomerNumber(u.txtRegCFNum->text() + u.txtRegCLNum->text());
    r.officeCode = CustomerOfficeCode;
    r.name = u.txtRegCName->text();
    r.residentFront = u.txtRegFZumin->text();
    r.residentBack = u.txtRegLZumin->text();
    const auto lines = addressFields();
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
    r.state = qMax(0, u.cbRegCState->currentIndex());
    r.work = qMax(0, u.cbDoWork->currentIndex());
    r.credit = u.cbCredit->isChecked();
    r.noDiscountSlip = u.cbDC->isChecked();
    r.holdMailings = u.cbNew->isChecked();
    r.legal = u.cbRule->isChecked();
    r.note = u.txtRef->toPlainText();
    qint64 fee = 0;
    r.fee = TryAmountValue(u.txtFee->text(), &fee) ? fee : entry_.feeTotal;
    r.returnedAmount = sheet_.txtBI;
    r.rowVersion = versionForWrite().value_or(0);
    r.sheet = sheet_.grid();
    r.schedule = schedule_;
    for (int i = 0; i < u.cbJepumCode->count(); ++i)
        r.extraProducts.append({u.cbJepumCode->itemText(i), i < cbJepum->count() ? cbJepum->itemText(i) : QString()});
    for (int i = 0; i < u.cbAgentCode->count(); ++i)
        r.extraSellers.append({u.cbAgentCode->itemText(i), i < cbAgent->count() ? cbAgent->itemText(i) : QString()});
    const ContractValues& b = entry_.ContractBefore;
    r.contractBefore = {b.receiptDate, b.total, b.downPayment, b.months, b.monthly, b.balance};
    return r;
}

EntryContext TfrmRNCustom::entryContext() const {
    EntryContext c;
    c.prefix = ui_->txtRegCFNum->text();
    c.sequence = ui_->txtRegCLNum->text();
    c.registeredOffice = ui_->lbRegOffice->text();
    c.customerOffice = CustomerOfficeCode;
    // A sequence the user did not type (the screen proposed it) may move on
    // when another desk took it meanwhile.
    c.proposedSequence = ui_->txtRegCLNum->isModified() ? QString() : ui_->txtRegCLNum->text();
    c.userName = ConsultName;
    c.fullModify = sheetModel_->isEditable();
    return c;
}

// What a write changed on the form: the sheet's cells, the returned amount,
// the schedule as stored, the row version and the "before" values.
void TfrmRNCustom::takeWrittenRecord(const CustomerRecord& r) {
    takeContract(r);
    ui_->txtBI->setText(r.returnedAmount);
    entry_.feeTotal = r.fee;
    ui_->txtFee->setText(FormatAmount(r.fee));
    rowVersion_ = r.rowVersion;
    sheetModel_->refresh();
    halbuModel_->refresh();
}

// ===================================================================== save, modify, delete

void TfrmRNCustom::btnSaveClick() {
    if (!ctx_.db)
        return;
    SkipNumberChange = false;
    CustomerRecord form = collectRecord();
    if (saveKey_.isEmpty())
        saveKey_ = NewWriteKey();
    EntryContext context = entryContext();
    context.saveKey = saveKey_;
    const SaveNewOutcome o = CustomerWriter(*ctx_.db).SaveNew(form, context, &hth_);
    if (o.ok())
        saveKey_.clear();
    if (o.value.path == SaveNewDone::Path::CourierModified) {
        hthModel_->refresh();
        afterModify(form, o.value.modify);
        return;
    }
    if (!o.ok()) {
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        if (o.value.focus == SaveNewDone::Focus::Office)
            ui_->cbOffice->setFocus();
        return;
    }
    takeWrittenRecord(form);
    ZRSys->Dlg->ShowResult(o, QMessageBox::NoIcon);
    RefreshSharedCursors();
    ui_->btnSave->setEnabled(false);
    ui_->btnNew->setFocus();
    // The prefix handler empties the customer fields and proposes the next
    // free number under the same prefix.
    customer_->txtRegCFNumChange();
}

void TfrmRNCustom::ActModifyExecute() {
    SkipNumberChange = false;
    btnModifyClick();
}

bool TfrmRNCustom::btnModifyClick() {
    if (!ctx_.db)
        return false;
    CustomerRecord form = collectRecord();
    const ModifyOutcome o = CustomerWriter(*ctx_.db).Modify(form, entryContext(), &hth_);
    if (o.value.courierRowRemoved > 0)
        hthModel_->refresh();
    return afterModify(form, o);
}

bool TfrmRNCustom::afterModify(const CustomerRecord& form, const ModifyOutcome& o) {
    Ui::TfrmRNCustom& u = *ui_;
    if (!o.ok()) {
        ZRSys->Dlg->MsgBox(o.message.text, o.message.caption, QMessageBox::NoIcon, QMessageBox::Ok);
        switch (o.value.focus) {
        case ModifyDone::Focus::PrefixField:
            u.txtRegCFNum->setFocus();
            break;
        case ModifyDone::Focus::PartialReturnAmount:
            contract_->setSheetCell(sheet::PartialReturnAmount);
            u.sgUserNY->setFocus();
            break;
        case ModifyDone::Focus::None:
            break;
        }
        return false;
    }
    const bool full = sheetModel_->isEditable();
    takeWrittenRecord(form);
    ZRSys->Dlg->ShowResult(o, QMessageBox::NoIcon);
    if (full)
        ComputeOverdue();
    CourierRowRemoved = false;
    const QString shown = u.txtRegCFNum->text() + "-" + u.txtRegCLNum->text();
    if (o.value.courierRowRemoved > 0 && CourierCustomerNo == shown) {
        // Completed from the courier-new list: the next row comes up.
        const int next = courier::RowAfterRemoval(hth_, o.value.courierRowRemoved);
        if (next > 0)
            u.sgHTH->setCurrentIndex(hthModel_->cellIndex(next, 1));
        sgHTHDblClick();
        return true;
    }
    if (u.btnInputNew->isChecked())
        u.sgHTH->setFocus();
    else
        u.txtRegCFNum->setFocus();
    return true;
}

void TfrmRNCustom::btnDelClick() {
    if (!ctx_.db)
        return;
    // Another customer is on screen than the number names (typed over it and
    // not loaded): the question names no customer, so the user would answer
    // it for the one on screen.
    if (!loadedNumber_.isEmpty() && StoredCustomerNumber(number()) != loadedNumber_) {
        ZRSys->Dlg->MsgBox(QString("화면의 고객은 %1 입니다.\r\n고객번호 %2 의 고객을 불러온 뒤 삭제하십시오.")
                               .arg(DisplayCustomerNumber(loadedNumber_),
                                    DisplayCustomerNumber(StoredCustomerNumber(number()))),
                           NoticeCaption(), QMessageBox::NoIcon, QMessageBox::Ok);
        return;
    }
    auto ask = [](const LedgerQuestion& q) {
        return ZRSys->Dlg->MsgBox(q.text, q.caption, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No) ==
                       QMessageBox::Yes
                   ? LedgerAnswer::Yes
                   : LedgerAnswer::No;
    };
    const Result r = CustomerWriter(*ctx_.db).Delete(ui_->txtRegCFNum->text(), ui_->txtRegCLNum->text(), ask);
    if (ZRSys->Dlg->ShowResult(r, QMessageBox::NoIcon, QMessageBox::NoIcon, QMessageBox::Critical))
        RefreshSharedCursors();   // the deleted customer stays on view
}
