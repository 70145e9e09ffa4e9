// The writes and input aids of the shown customer (CustomerDetail).
#include "inquiry/ui/customer_detail.h"

#include "core/db.h"
#include "core/helpers.h"
#include "ledger/address_search.h"
#include "ledger/call_log.h"
#include "ledger/customer_numbers.h"
#include "ledger/resident_number.h"
#include "ui_view_custom_screen.h"
#include "widgets/check_box_grid.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"
#include "widgets/pick_list.h"
#include "widgets/text_grid_model.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>

namespace {

// Turns the message box into the question callback that the ledger classes take, so they can ask
// without knowing the screen. A result that is neither Yes nor No comes back as Cancel, even for a
// question that offered no Cancel button.
LedgerAsker boxAsker() {
    return [](const LedgerQuestion& q) {
        QMessageBox::StandardButtons b = QMessageBox::Yes | QMessageBox::No;
        if (q.withCancel)
            b |= QMessageBox::Cancel;
        const auto a = ZRSys->Dlg->ConfirmMsg(q.text, q.caption, b);
        return a == QMessageBox::Yes ? LedgerAnswer::Yes : a == QMessageBox::No ? LedgerAnswer::No : LedgerAnswer::Cancel;
    };
}

// Qt gives the main Enter key and the one on the number pad different codes, so both are compared.
bool isEnter(QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

}  // namespace

// Wires the note, gift and call editors to their save methods. The lambdas capture u, which is ui_
// itself and not a local copy, so they stay valid after this method returns. The connections have
// this object as their context and end with it.
void CustomerDetail::connectEditors() {
    auto& u = ui_;
    u.cmdSaveRef->setEnabled(true);
    u.btnPresentSave->setEnabled(true);
    u.cmdSaveCall->setEnabled(true);
    // An emptied note may be saved, so any change turns its button on. The gift's item and the
    // call text must hold more than blanks before their buttons go on.
    connect(u.txtRef, &QPlainTextEdit::textChanged, this, [&u] { u.cmdSaveRef->setEnabled(true); });
    connect(u.txtPresentPum, &QLineEdit::textChanged, this,
            [&u](const QString& t) { u.btnPresentSave->setEnabled(!t.trimmed().isEmpty()); });
    connect(u.txtCallNY, &QPlainTextEdit::textChanged, this,
            [&u] { u.cmdSaveCall->setEnabled(!u.txtCallNY->toPlainText().trimmed().isEmpty()); });
    // The numbers 2, 3 and 5 choose the branch in cmdSaveRefClick and have to stay in step with
    // it.
    connect(u.cmdSaveRef, &QPushButton::clicked, this, [this] { cmdSaveRefClick(2); });
    connect(u.btnPresentSave, &QPushButton::clicked, this, [this] { cmdSaveRefClick(3); });
    connect(u.cmdSaveCall, &QPushButton::clicked, this, [this] { cmdSaveRefClick(5); });
    // The button goes off before the write starts, so a second click can't start another save.
    // btnUserSaveClick turns it on again when the writer refuses the data.
    connect(u.btnUserSave, &QPushButton::clicked, this, [this, &u] {
        u.btnUserSave->setEnabled(false);
        btnUserSaveClick();
    });
    connect(u.btnDelete, &QPushButton::clicked, this, [this] { ActDeleteExecute(); });
    // sgCallClick counts rows from 1, as a grid whose header is row 0, while dbgPresentCellClick
    // counts from 0. Hence the + 1 for the calls only.
    connect(u.sgCall, &QTableView::clicked, this, [this](const QModelIndex& i) { sgCallClick(i.row() + 1); });
    connect(u.dbgPresent, &QTableView::clicked, this, [this](const QModelIndex& i) { dbgPresentCellClick(i.row()); });
    connect(u.btnCopy, &QPushButton::clicked, this, [&u] {
        QApplication::clipboard()->setText(u.txtCallNY->toPlainText());
        u.txtCallNY->setFocus();
        u.txtCallNY->selectAll();
    });
    connect(u.btnPaste, &QPushButton::clicked, this, [&u] {
        u.txtCallNY->setPlainText(QApplication::clipboard()->text());
        u.txtCallNY->setFocus();
        u.txtCallNY->selectAll();
    });
    // Enter walks the gift editor to its save button.
    keys_->onKeyPress({u.dtPresentSend, u.txtPresentPum, u.spPresentNum, u.txtPresentBigo},
                      [&u](QWidget* w, QKeyEvent* k) {
                          if (!isEnter(k))
                              return false;
                          // The order is date, item, quantity, note, button. Enter on the note
                          // only moves the focus to the button, so nothing is written until the
                          // button itself is pressed.
                          QWidget* next = w == u.dtPresentSend   ? static_cast<QWidget*>(u.txtPresentPum)
                                          : w == u.txtPresentPum ? static_cast<QWidget*>(u.spPresentNum)
                                          : w == u.spPresentNum  ? static_cast<QWidget*>(u.txtPresentBigo)
                                                                 : static_cast<QWidget*>(u.btnPresentSave);
                          next->setFocus();
                          return true;
                      });
}

// Common entry of the three save buttons. The shown number is read once here and passed down, and
// with no customer shown nothing is saved. A tag other than 2, 3 or 5 does nothing.
void CustomerDetail::cmdSaveRefClick(int tag) {
    const QString number = shownNumber();
    if (number.isEmpty())
        return;
    if (tag == 2)
        saveNote(number);
    else if (tag == 3)
        saveGift(number);
    else if (tag == 5)
        saveCall(number);
}

// Saves the note against the row version the screen holds. The writer gets the version by pointer,
// and whatever it leaves there goes back to the model, so the next save from this screen starts
// from that value.
void CustomerDetail::saveNote(const QString& number) {
    ui_.cmdSaveRef->setEnabled(false);
    qint64 version = model_->rowVersion();
    report(InquiryWriter(db_).SaveNote(number, ui_.txtRef->toPlainText(), &version));
    model_->setRowVersion(version);
    reloadLists();
}

// Saves the gift editor as one entry. Besides the edited fields it carries the date and row of the
// gift picked in the list, because the user may have changed the date in the editor since picking
// it.
void CustomerDetail::saveGift(const QString& number) {
    GiftEntry e;
    e.number = number;
    e.office = ui_.lbRegOffice->text();
    e.sendDate = ui_.dtPresentSend->date();
    e.item = ui_.txtPresentPum->text();
    e.note = ui_.txtPresentBigo->text();
    e.quantity = ui_.spPresentNum->value();
    e.pickedDate = model_->pickedGiftDate();
    e.pickedRow = ui_.seSendRow->value();
    const GiftOutcome out = InquiryWriter(db_).SaveGift(e, boxAsker());
    report(out);
    // Only a newly added gift empties the editor; otherwise the typed text stays for another try.
    // Clearing the item also turns btnPresentSave off through its textChanged handler.
    if (out.value.action == GiftSaved::Action::Added) {
        ui_.txtPresentPum->clear();
        ui_.txtPresentBigo->clear();
    }
    reloadLists();
}

// Saves the call text together with the call state and customer state. The outcome decides how
// much of the screen is renewed: a failure keeps the pick and dates, a state-only save stores just
// the new row version, and other saves reload the lists and start a fresh entry.
void CustomerDetail::saveCall(const QString& number) {
    // The default office is written into the label first, so the entry built below and later saves
    // from this screen use the same code.
    if (ui_.lbRegOffice->text().trimmed().isEmpty())
        ui_.lbRegOffice->setText(QStringLiteral("0002"));
    CallEntry e;
    e.customerNumber = number;
    e.officeCode = ui_.lbRegOffice->text();
    e.consultantCode = context_.userCode;
    e.text = ui_.txtCallNY->toPlainText();
    e.callDate = ui_.dtCallDate->date();
    // The time is passed only for a call picked from the list. Without a pick listedTime stays
    // unset, and the same holds for the promise date when cbCall is not ticked.
    if (model_->callPicked())
        e.listedTime = model_->pickedCallTime();
    if (ui_.cbCall->isChecked())
        e.promise = ui_.dtCallPromise->date();
    e.callState = ui_.cbCallState->currentIndex();
    e.customerState = ui_.cbUserState->currentIndex();
    e.seenVersion = model_->rowVersion();
    const CallSaveOutcome out = CallLog(db_).Save(e, boxAsker());
    // The cleaned text goes back into the editor before the outcome is checked, so the user sees
    // it after a failed save too.
    ui_.txtCallNY->setPlainText(out.value.cleanedText);
    if (!report(out))
        return;
    model_->setRowVersion(out.value.rowVersion);
    if (out.value.action == CallSaved::Action::StateOnly)
        return;
    // Only an inserted call empties the editor. After another action the text stays and is
    // selected at the end, so typing replaces it.
    if (out.value.action == CallSaved::Action::Inserted)
        ui_.txtCallNY->clear();
    reloadLists();
    reloadCalls();
    // One reading of the clock serves all three fields, so the date and the time can't fall on
    // different sides of midnight.
    const QDateTime now = Now();
    ui_.dtCallDate->setDate(now.date());
    ui_.dtCallTime->setDateTime(now);
    ui_.dtCallPromise->setDate(now.date());
    // Without this the next save would still carry the time of the call picked before.
    model_->dropCallPick();
    ui_.txtCallNY->setFocus();
    ui_.txtCallNY->selectAll();
}

// Loads a clicked call into the editor and makes it the model's pick, which saveCall reads later.
// Grid row 1 is call 0 of the model.
void CustomerDetail::sgCallClick(int gridRow) {
    // the empty row of a customer without calls picks nothing
    const InquiryCall* picked = model_->pickCall(gridRow - 1);
    if (!picked)
        return;
    const InquiryCall& c = *picked;
    // Without a promise the date field keeps its old value, which does no harm because saveCall
    // reads it only while cbCall is ticked.
    ui_.cbCall->setChecked(!c.promise.isEmpty());
    if (!c.promise.isEmpty())
        ui_.dtCallPromise->setDate(TextDate(c.promise));
    ui_.dtCallDate->setDate(TextDate(c.date));
    ui_.txtCallNY->setPlainText(c.content);
    ui_.txtCallNY->setFocus();
}

// Loads a clicked gift into the editor. The date is read from the model's pick, the same value
// saveGift later sends as pickedDate, and seSendRow keeps the gift's row number for that save. A
// quantity that is not a whole number shows as 0.
void CustomerDetail::dbgPresentCellClick(int row) {
    const GiftRow* picked = model_->pickGift(row);
    if (!picked)
        return;
    const GiftRow& g = *picked;
    ui_.dtPresentSend->setDate(model_->pickedGiftDate());
    ui_.txtPresentPum->setText(g.item);
    ui_.spPresentNum->setValue(g.quantity.toInt());
    ui_.txtPresentBigo->setText(g.note);
    ui_.seSendRow->setValue(g.row);
}

// Deletes the selected call after a question. The row counts from 1: with no selection row() is
// -1, which gives 0 and is turned away. The placeholder row of a customer without calls is row 1
// of 0 calls, so it is turned away as well.
void CustomerDetail::deleteCurrentCall() {
    const int row = ui_.sgCall->currentIndex().row() + 1;
    if (shownNumber().isEmpty() || row < 1 || row > model_->calls().size())
        return;
    if (ZRSys->Dlg->ConfirmMsg(QStringLiteral("이 통화 내역을 삭제하시겠습니까?"), QStringLiteral("통화 내역")) !=
        QMessageBox::Yes)
        return;
    // The call is copied out of the model, then named to the writer by customer, date, content and
    // time. The list is read again whether or not the delete succeeded.
    const InquiryCall c = model_->calls()[row - 1];
    report(InquiryWriter(db_).DeleteCall(shownNumber(), c.date, c.content, c.time));
    reloadCalls();
}

// Works like deleteCurrentCall but counts rows from 0, so -1 for no selection fails the row < 0
// test directly. Gifts are part of the lists that reloadLists reads, not of the calls.
void CustomerDetail::deleteCurrentGift() {
    const int row = ui_.dbgPresent->currentIndex().row();
    if (shownNumber().isEmpty() || row < 0 || row >= model_->gifts().size())
        return;
    if (ZRSys->Dlg->ConfirmMsg(QStringLiteral("이 사은품 내역을 삭제하시겠습니까?"), QStringLiteral("사은품 내역")) !=
        QMessageBox::Yes)
        return;
    report(InquiryWriter(db_).DeleteGift(shownNumber(), model_->gifts()[row]));
    reloadLists();
}

// Deletes the shown customer once both halves of the number are filled in. The writer gets the
// user's grade and the question callback, so any further question is asked from there. After a
// failure the screen stays as it was.
void CustomerDetail::ActDeleteExecute() {
    if (ui_.txtRegCFNum->text().trimmed().isEmpty() || ui_.txtRegCLNum->text().trimmed().isEmpty())
        return;
    const Result r =
        InquiryWriter(db_).DeleteCustomer(ui_.txtRegCFNum->text(), ui_.txtRegCLNum->text(), context_.grade, boxAsker());
    if (!report(r))
        return;
    // Nothing of the deleted customer stays on screen to be saved again.
    ui_.btnUserSave->setEnabled(false);
    ui_.btnDelete->setEnabled(false);
    model_->forgetDeleted();
    ClearCustomerDetail();
}

// Collects the editable fields into one record for UpdatePersonalData. Nothing is checked here.
// The number is the two trimmed halves joined, so "123" and "4567" give "1234567".
PersonalData CustomerDetail::personalData() const {
    PersonalData p;
    p.number = ui_.txtRegCFNum->text().trimmed() + ui_.txtRegCLNum->text().trimmed();
    p.name = ui_.txtRegCName->text();
    p.residentFront = ui_.txtRegFZumin->text();
    p.residentBack = ui_.txtRegLZumin->text();
    // Index i means the same address line in all four arrays, so zip code, area code and phone
    // stay with their address. Index 0 holds the fields numbered 1.
    const QLineEdit* adds[3] = {ui_.txtRegAdd1, ui_.txtRegAdd2, ui_.txtRegAdd3};
    const QLineEdit* zips[3] = {ui_.txtRegZip1, ui_.txtRegZip2, ui_.txtRegZip3};
    const QLineEdit* dds[3] = {ui_.txtRegDDD1, ui_.txtRegDDD2, ui_.txtRegDDD3};
    const QLineEdit* tels[3] = {ui_.txtRegTel1, ui_.txtRegTel2, ui_.txtRegTel3};
    for (int i = 0; i < 3; ++i) {
        p.address[i] = adds[i]->text();
        p.zipcode[i] = zips[i]->text();
        p.areaCode[i] = dds[i]->text();
        p.phone[i] = tels[i]->text();
    }
    p.mobile = ui_.txtRegCP->text();
    p.mobile2 = ui_.txtRegCP2->text();
    p.head = ui_.txtRegHozu->text();
    p.workplace = ui_.txtRegComp->text();
    p.mailTo = ui_.txtUsong->text();
    p.note = ui_.txtRef->toPlainText();
    // This code has no editor here: it is taken from the loaded summary and goes back with the
    // rest.
    p.canvasserCode = model_->summary().cell(2, 4);
    p.payerNumber = ui_.txtRegNabbuNum->text();
    p.registeredMail = ui_.txtRegBalsongNo->text();
    p.legal = ui_.cbRule->isChecked();
    p.noDiscountSlip = ui_.cbDC->isChecked();
    p.holdMailings = ui_.cbNew->isChecked();
    p.credit = ui_.cbCredit->isChecked();
    // State and work are the positions in their combo boxes, so reordering the items would change
    // the meaning of what is saved. With nothing selected the value is -1.
    p.state = ui_.cbRegCState->currentIndex();
    p.work = ui_.cbDoWork->currentIndex();
    return p;
}

// Writes the personal data against the held row version, as saveNote does. The new version is
// stored before the outcome is reported, so the model is up to date by the time a message box can
// appear.
void CustomerDetail::btnUserSaveClick() {
    if (ui_.txtRegCFNum->text().isEmpty() || ui_.txtRegCLNum->text().isEmpty()) {
        ZRSys->Dlg->MsgBox(InquiryWriter::MissingNumber(), TZRDlgUtils::AppCaption());
        return;
    }
    qint64 version = model_->rowVersion();
    const Result r = InquiryWriter(db_).UpdatePersonalData(personalData(), context_.grade, &version);
    model_->setRowVersion(version);
    if (!report(r) && r.status == Result::Status::Refused)
        ui_.btnUserSave->setEnabled(true);   // nothing was written: the user may correct and save
    emit saved();
}

// Enter in an address line looks up postal codes, and a pick from the list fills that line. The
// two handlers share only addressLine_, which holds 1 to 3 for the line being filled and 0 for
// none.
void CustomerDetail::connectAddresses() {
    QLineEdit* adds[3] = {ui_.txtRegAdd1, ui_.txtRegAdd2, ui_.txtRegAdd3};
    keys_->onKeyPress({adds[0], adds[1], adds[2]}, [this, adds](QWidget* w, QKeyEvent* k) {
        if (!isEnter(k))
            return false;
        const int line = w == adds[0] ? 1 : w == adds[1] ? 2 : 3;
        QLineEdit* zips[3] = {ui_.txtRegZip1, ui_.txtRegZip2, ui_.txtRegZip3};
        QLineEdit* tels[3] = {ui_.txtRegTel1, ui_.txtRegTel2, ui_.txtRegTel3};
        // Reset first, so that a pick can't land in the line of an earlier lookup when this one
        // ends early.
        addressLine_ = 0;
        const QString text = adds[line - 1]->text();
        const AddressEnter what = DecideAddressEnter(text, zips[line - 1]->text());
        if (text.isEmpty() || what == AddressEnter::Nothing) {
            ui_.cmdSearch->setFocus();
            return true;
        }
        addressLine_ = line;
        if (what == AddressEnter::GoToPhone) {
            tels[line - 1]->setFocus();
            return true;
        }
        QVector<PostRow> rows;
        try {
            rows = SearchPostalCodes(db_, text);
        } catch (const DbError& e) {
            ZRSys->Dlg->ErrorMsg(e.message(), QStringLiteral("Error"));
            return true;
        }
        // No match is not an error: the typed address stands and the focus goes on to the phone.
        if (rows.isEmpty()) {
            tels[line - 1]->setFocus();
            return true;
        }
        QVector<QVector<QVariant>> list;
        // The order of the values has to match the columns of cbgZip_, because the picked handler
        // reads them back by column name.
        for (const PostRow& r : rows)
            list.append({r.zipcode, r.sido, r.gugun, r.dongri, r.bunji, r.ddd});
        cbgZip_->setRows(list);
        // The list opens 3 pixels below the address line but starts at the left edge of the panel.
        // A line at y 200 that is 20 high puts it at y 223, in the coordinates of screen_.
        const QPoint at = adds[line - 1]->mapTo(screen_, QPoint(0, adds[line - 1]->height() + 3));
        cbgZip_->popUp(QRect(QPoint(ui_.pnlRegCustom->mapTo(screen_, QPoint(1, 0)).x(), at.y()), QSize(630, 148)));
        return true;
    });
    connect(cbgZip_, &DataPickList::picked, this, [this] {
        if (addressLine_ < 1 || addressLine_ > 3)
            return;
        QLineEdit* adds[3] = {ui_.txtRegAdd1, ui_.txtRegAdd2, ui_.txtRegAdd3};
        QLineEdit* zips[3] = {ui_.txtRegZip1, ui_.txtRegZip2, ui_.txtRegZip3};
        QLineEdit* dds[3] = {ui_.txtRegDDD1, ui_.txtRegDDD2, ui_.txtRegDDD3};
        const int i = addressLine_ - 1;
        zips[i]->setText(cbgZip_->text("우편번호"));
        adds[i]->setText(QStringList{cbgZip_->text("시도"), cbgZip_->text("구군"), cbgZip_->text("동"),
                                     cbgZip_->text("번지")}
                             .join(' '));
        dds[i]->setText(cbgZip_->text("ddd"));
        cbgZip_->hide();
        adds[i]->setFocus();
        // The cursor goes to the end with nothing selected, so the user can type the rest of the
        // address after the picked part.
        adds[i]->end(false);
        addressLine_ = 0;
    });
    connect(cbgZip_, &DataPickList::escaped, this, [this] { cbgZip_->hide(); });
}

// Checks the resident number on two paths: on Enter, and on key release as soon as a half is full.
// Either way a good number leads to the first address line and a bad one back to the front half.
void CustomerDetail::connectResident() {
    auto& u = ui_;
    keys_->onKeyPress({u.txtRegFZumin, u.txtRegLZumin}, [&u](QWidget* w, QKeyEvent* k) {
        if (!isEnter(k))
            return false;
        if (w == u.txtRegFZumin) {
            const QString t = u.txtRegFZumin->text().trimmed();
            const QString warning = t.isEmpty() ? QString() : BirthDateWarning(CheckBirthDate(t));
            if (!warning.isEmpty()) {
                ZRSys->Dlg->Warning(warning);
                u.txtRegFZumin->selectAll();
            } else {
                u.txtRegLZumin->setFocus();
            }
        } else {
            const QString back = u.txtRegLZumin->text().trimmed();
            // An empty back half is accepted, as is an empty front half above. A failed check here
            // only moves the focus back, while the key release handler also shows a message.
            if (back.isEmpty() || CheckResidentNumber(u.txtRegFZumin->text().trimmed() + back)) {
                u.txtRegAdd1->setFocus();
            } else {
                u.txtRegFZumin->setFocus();
                u.txtRegFZumin->selectAll();
            }
        }
        return true;
    });
    // Release is used because the field then already holds the typed character. Six characters in
    // front and seven behind make the 13 that are checked. The hasFocus test keeps a late release
    // from moving the focus again after it has left the front half.
    keys_->onKeyRelease({u.txtRegFZumin, u.txtRegLZumin}, [&u](QWidget* w, QKeyEvent*) {
        if (w == u.txtRegFZumin && u.txtRegFZumin->text().size() == 6 && u.txtRegFZumin->hasFocus()) {
            u.txtRegLZumin->setFocus();
        } else if (w == u.txtRegLZumin && u.txtRegLZumin->text().size() == 7) {
            if (CheckResidentNumber(u.txtRegFZumin->text().trimmed() + u.txtRegLZumin->text())) {
                u.txtRegAdd1->setFocus();
            } else {
                ZRSys->Dlg->MsgBox(QStringLiteral("주민등록번호가 잘못되었습니다."), QStringLiteral("확인"));
                u.txtRegFZumin->setFocus();
                u.txtRegFZumin->selectAll();
            }
        }
        return false;
    });
}
