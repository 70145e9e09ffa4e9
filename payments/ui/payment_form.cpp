/*
 * Holds what the card and cash receipt forms share: the controls, the amounts, the choice of own
 * company, the customer lookup and the handling of approvals that could not be stored. A derived
 * form calls bindControls after its setupUi; ApplyHandOff then fills in the customer and amount
 * and loads the companies. Changes of company or customer are passed on through companyTaken and
 * customerTaken. CustomerPreset ties these paths together: while it is set, number changes cause
 * no lookup and a company change gives no office warning, until typing, focus or the first timer
 * tick clears it.
 */
#include "payments/ui/payment_form.h"

#include "core/db.h"
#include "core/helpers.h"
#include "core/won.h"
#include "payments/payment_customer.h"
#include "payments/payment_rules.h"
#include "payments/pos_util.h"
#include "payments/van_library.h"
#include "widgets/failure_box.h"
#include "widgets/key_router.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

using namespace payments;

// Closing just hides the dialog, so its result can still be read afterwards. The connection is
// held by reference and must outlive the form.
TPaymentForm::TPaymentForm(DbConnection& db, QWidget* parent) : QDialog(parent), db_(db) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

namespace {
// Gives null when the form has no child of that type and name. The code below uses many of these
// pointers unchecked, so a form's layout must keep the names.
template <class T>
T* control(QObject* form, const char* name) {
    return form->findChild<T*>(QString::fromLatin1(name));
}
}  // namespace

// Cannot run in the base constructor, because the controls do not exist until the derived form has
// called setupUi. Call it once: a second call would connect every signal twice.
void TPaymentForm::bindControls() {
    cbOffice = control<QComboBox>(this, "cbOffice");
    lbOfficeCode = control<QLabel>(this, "lbOfficeCode");
    lbRegOffice = control<QLabel>(this, "lbRegOffice");
    lbSUJNM = control<QLabel>(this, "lbSUJNM");
    lbSUJDRNO = control<QLabel>(this, "lbSUJDRNO");
    txtFSNum = control<QLineEdit>(this, "txtFSNum");
    txtFLNum = control<QLineEdit>(this, "txtFLNum");
    txtRegCName = control<QLineEdit>(this, "txtRegCName");
    dtPMI = control<QLineEdit>(this, "dtPMI");
    txtHP = control<QLineEdit>(this, "txtHP");
    txtTERMID = control<QLineEdit>(this, "txtTERMID");
    txtCARDNO = control<QLineEdit>(this, "txtCARDNO");
    txtCARD = control<QLineEdit>(this, "txtCARD");
    txtYHY = control<QLineEdit>(this, "txtYHY");
    txtYHM = control<QLineEdit>(this, "txtYHM");
    txtTOTALAMT = control<QLineEdit>(this, "txtTOTALAMT");
    txtMSAMT = control<QLineEdit>(this, "txtMSAMT");
    txtGGGAMT = control<QLineEdit>(this, "txtGGGAMT");
    txtTAXAMT = control<QLineEdit>(this, "txtTAXAMT");
    txtHBMONTH = control<QLineEdit>(this, "txtHBMONTH");
    txtSINO = control<QLineEdit>(this, "txtSINO");
    dtILJA = control<QDateEdit>(this, "dtILJA");
    cbTAXMJ = control<QCheckBox>(this, "cbTAXMJ");
    cbSI = control<QRadioButton>(this, "cbSI");
    cbCS = control<QRadioButton>(this, "cbCS");
    btnSIYC = control<QPushButton>(this, "btnSIYC");
    cxButton1 = control<QPushButton>(this, "cxButton1");
    btnOK = control<QPushButton>(this, "btnOK");
    btnEsc = control<QPushButton>(this, "btnEsc");
    txtMSG = control<QPlainTextEdit>(this, "txtMSG");

    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &TPaymentForm::timerTick);
    keys_ = new KeyRouter(this);

    dtILJA->setDate(Today());
    dtILJA->setDisplayFormat("yyyy-MM-dd");
    txtMSAMT->setEnabled(false);
    txtMSAMT->setReadOnly(true);
    txtGGGAMT->setReadOnly(true);
    txtTAXAMT->setReadOnly(true);
    txtSINO->setMaxLength(10);

    // currentIndexChanged fires for changes by code as well, so it loads the company; activated
    // fires for the user's choice alone, so it moves the focus.
    connect(cbOffice, &QComboBox::currentIndexChanged, this, &TPaymentForm::officeChanged);
    connect(cbOffice, &QComboBox::activated, this, &TPaymentForm::officeClicked);
    connect(txtFSNum, &QLineEdit::textChanged, this, &TPaymentForm::customerNumberChanged);
    connect(txtFLNum, &QLineEdit::textChanged, this, &TPaymentForm::customerNumberChanged);
    // textEdited does not fire for setText, so the numbers written by ApplyHandOff leave the
    // preset in force.
    connect(txtFSNum, &QLineEdit::textEdited, this, [this] { CustomerPreset = false; });
    connect(txtFLNum, &QLineEdit::textEdited, this, [this] { CustomerPreset = false; });
    keys_->onFocus({txtFSNum}, [this](QWidget*, bool in) {
        if (in) {
            txtMSG->clear();
            CustomerPreset = false;
        }
    });
    keys_->onFocus({txtFLNum}, [this](QWidget*, bool in) {
        if (in)
            CustomerPreset = false;
    });
    connect(txtTOTALAMT, &QLineEdit::textEdited, this, &TPaymentForm::recompute);
    connect(txtMSAMT, &QLineEdit::textEdited, this, &TPaymentForm::taxFreeEdited);
    connect(txtMSAMT, &QLineEdit::editingFinished, this, &TPaymentForm::taxFreeEdited);
    connect(cbTAXMJ, &QCheckBox::clicked, this, &TPaymentForm::applyTaxBox);
    connect(cbCS, &QRadioButton::toggled, this, &TPaymentForm::applyMode);
    connect(cxButton1, &QPushButton::clicked, this, &TPaymentForm::terminalOpening);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnEsc, &QPushButton::clicked, this, &QDialog::reject);
    applyMode();
    retryPending();
}

// If the companies cannot be read, the failure is shown and the list stays empty; officeChanged
// still runs, so the company fields are set from an empty line. Each item keeps its full line as
// data, which officeChanged reads back.
void TPaymentForm::FillOffices() {
    QStringList lines;
    try {
        lines = OwnCompanyLines(db_);
    } catch (...) {
        ShowCurrentFailure();
    }
    const QStringList shown = OwnCompanyShownTexts(lines);
    cbOffice->clear();
    for (int i = 0; i < lines.size(); ++i)
        cbOffice->addItem(shown[i], lines[i]);
    if (lines.isEmpty()) {
        officeChanged();
        return;
    }
    // The first item added to an empty combo box is selected at once, so setCurrentIndex(0) may
    // emit nothing; officeChanged is therefore called directly.
    FillingOffices = true;
    cbOffice->setCurrentIndex(0);
    officeChanged();
    FillingOffices = false;
}

// The preset flag must be set before the numbers, because setText triggers customerNumberChanged,
// which would otherwise look the customer up. The name and seller code follow the numbers, so the
// handed-over values win over a lookup. FillOffices comes last, when the fields that companyTaken
// may read are filled.
void TPaymentForm::ApplyHandOff(const PaymentHandOff& h) {
    CustomerPreset = h.customerPreset();
    ConsultCode = h.consultCode;
    txtFSNum->setText(h.customerPrefix);
    txtFLNum->setText(h.customerSequence);
    txtRegCName->setText(h.customerName);
    SellerCode = h.sellerCode;
    if (CustomerPreset)
        lbRegOffice->setText(h.registeredOffice);
    dtILJA->setDate(Today());
    if (h.saleDate.isValid())
        dtPMI->setText(DateText(h.saleDate));
    if (h.amount != 0) {
        setAmount(txtTOTALAMT, h.amount);
        recompute();
    }
    FillOffices();
}

qint64 TPaymentForm::amountOf(const QLineEdit* edit) { return Won::ParseOrZero(edit->text()).value(); }

void TPaymentForm::setAmount(QLineEdit* edit, qint64 value) { edit->setText(Won(value).text()); }

// The tax-free part is capped at the total: 8000 against 5000 counts as 5000. If VatOf gives 1000
// for 11000, a total of -11000 shows a tax of -1000 and a net of -10000.
void TPaymentForm::recompute() {
    // A cancelled (negative) total takes the VAT of its magnitude, negated,
    // as the request computes it.
    const qint64 t = total();
    const qint64 magnitude = t < 0 ? -t : t;
    const qint64 vat = (t < 0 ? -1 : 1) * VatOf(magnitude, qMin(qAbs(taxFree()), magnitude));
    setAmount(txtTAXAMT, vat);
    setAmount(txtGGGAMT, t - vat);
}

// Caps the tax-free amount at the total: 12000 typed against a total of 10000 becomes 10000, and
// the tax is worked out again.
void TPaymentForm::taxFreeEdited() {
    recompute();
    if (taxFree() > total()) {
        setAmount(txtMSAMT, total());
        recompute();
    }
}

// Ticking starts with the whole total as tax-free and lets the user lower it. The field must be
// enabled before setFocus, since a disabled widget cannot take the focus.
void TPaymentForm::applyTaxBox() {
    if (cbTAXMJ->isChecked()) {
        setAmount(txtMSAMT, total());
        recompute();
        txtMSAMT->setEnabled(true);
        txtMSAMT->setReadOnly(false);
        txtMSAMT->setFocus();
    } else {
        setAmount(txtMSAMT, 0);
        txtMSAMT->setEnabled(false);
        txtMSAMT->setReadOnly(true);
        recompute();
    }
}

bool TPaymentForm::isCancel() const { return cbCS->isChecked(); }

// Keeps the sign in step with the mode: 10000 becomes -10000 on switching to cancel and turns back
// on return, while 0 stays. The approval date and number are opened for cancellations and
// telephone requests. modeChanged runs last, so a derived form can build on these states.
void TPaymentForm::applyMode() {
    const bool cancel = isCancel();
    const qint64 t = total();
    if ((cancel && t > 0) || (!cancel && t < 0)) {
        setAmount(txtTOTALAMT, -t);
        recompute();
    }
    txtMSAMT->setEnabled(!cancel && cbTAXMJ->isChecked());
    txtGGGAMT->setEnabled(!cancel);
    txtTAXAMT->setEnabled(!cancel);
    dtILJA->setEnabled(cancel || telephoneMode());
    txtSINO->setEnabled(cancel || telephoneMode());
    modeChanged(cancel);
}

// The mode switch itself happens through cbCS, whose toggled signal runs applyMode; unlike
// clicked, it also fires for setChecked.
void TPaymentForm::toggleMode() {
    if (isCancel())
        cbSI->setChecked(true);
    else
        cbCS->setChecked(true);
}

// The labels are set before companyTaken because the card form's preview reads the company name
// from them.
void TPaymentForm::officeChanged() {
    currentLine_ = cbOffice->currentIndex() >= 0 ? cbOffice->currentData().toString() : QString();
    const OwnCompany c = OwnCompany::FromLine(currentLine_);
    txtTERMID->setText(c.terminal);
    lbSUJDRNO->setText(c.businessNumber);
    lbSUJNM->setText(c.name);
    lbOfficeCode->setText(c.officeCode);
    companyTaken(c);
    if (!CustomerPreset)
        workplaceWarning();
}

// Sends the user to the first customer field still blank, or to the card number when all are
// filled.
void TPaymentForm::officeClicked() {
    if (FillingOffices)
        return;
    if (txtFSNum->text().trimmed().isEmpty())
        txtFSNum->setFocus();
    else if (txtFLNum->text().trimmed().isEmpty())
        txtFLNum->setFocus();
    else if (txtRegCName->text().trimmed().isEmpty())
        txtRegCName->setFocus();
    else if (dtPMI->text().trimmed().isEmpty())
        dtPMI->setFocus();
    else
        txtCARDNO->setFocus();
}

// Stays silent while either office code is blank, as nothing can be compared yet.
void TPaymentForm::workplaceWarning() {
    const QString mine = lbOfficeCode->text(), theirs = lbRegOffice->text();
    if (!mine.isEmpty() && !theirs.isEmpty() && mine != theirs)
        ZRSys->Dlg->ErrorMsg("선택하신 자사와 고객의 등록된 사업장이 서로 다릅니다", "자사 불일치");
}

// Looks the customer up once the numbers have 3 and 4 characters, such as 123 and 4567. The sender
// check lets the focus jump ahead when the first part is completed, but not when the second is
// edited. A failed query leaves the customer fields as they were.
void TPaymentForm::customerNumberChanged() {
    if (CustomerPreset)
        return;
    if (sender() == txtFSNum && txtFSNum->text().size() == 3)
        txtFLNum->setFocus();
    if (txtFSNum->text().size() != 3 || txtFLNum->text().size() != 4)
        return;
    std::optional<PaymentCustomer> found;
    try {
        found = LookupPaymentCustomer(db_, txtFSNum->text() + txtFLNum->text());
    } catch (...) {
        ShowCurrentFailure();
        return;
    }
    if (const auto& c = found) {
        lbRegOffice->setText(c->officeCode);
        txtRegCName->setText(c->name);
        if (c->saleDate.isValid())
            dtPMI->setText(DateText(c->saleDate));
        txtHP->setText(c->phone);
        SellerCode = c->sellerCode;
        // Must follow the fields above, since the card form rebuilds its message from them.
        customerTaken();
        workplaceWarning();
    }
    txtCARDNO->setFocus();
}

// Qt holds back the resize event of a hidden widget until it is shown, so Timer1 exists by then.
// start() restarts a running timer, which puts the check one second after the latest resize.
void TPaymentForm::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    if (!OfficeCheckDone_)
        Timer1->start();
}

// Ends the preset period and makes the office check that officeChanged left out. The flag and the
// stop come before the warning, so no further tick can repeat it while the box is open.
void TPaymentForm::timerTick() {
    CustomerPreset = false;
    if (OfficeCheckDone_)
        return;
    OfficeCheckDone_ = true;
    Timer1->stop();
    workplaceWarning();
}

void TPaymentForm::terminalOpening() {
    QString error;
    VanLibrary* van = PaymentVanLibrary(&error);
    if (!van) {
        ZRSys->Dlg->ErrorMsg(error, "개시거래 오류");
        return;
    }
    // The terminal goes out padded to 8 characters with spaces on the right, the business number
    // to 10 with zeros on the left: 123456789 becomes 0123456789.
    const DownloadResult r = PosDownload(*van, PadRightSpace(txtTERMID->text().trimmed(), 8),
                                         PadLeftZero(lbSUJDRNO->text(), 10));
    if (r.code != 0)
        ZRSys->Dlg->ErrorMsg(VanErrorText(r.code), "개시거래 오류");
    else
        ZRSys->Dlg->InfoMsg(r.infoText, "정상승인");
}

// Three answers: true, false, or no value when the query failed. The failure has then been shown
// already, so callers just return.
std::optional<bool> TPaymentForm::anyTerminal() {
    try {
        return AnyOwnCompanyTerminal(db_);
    } catch (...) {
        ShowCurrentFailure();
        return std::nullopt;
    }
}

void TPaymentForm::appendMessage(const QString& line) { txtMSG->appendPlainText(line); }

// The approval stands at the VAN whether or not it was stored, so a failure names the approval
// number and says if the journal on this PC has it. The text goes to the message box and a dialog,
// so it remains readable after the dialog is closed.
void TPaymentForm::reportStore(const StoreResult& store, const QString& approvalNo) {
    if (store.stored) {
        if (!store.notice.isEmpty()) {
            appendMessage(store.notice);
            ZRSys->Dlg->InfoMsg(store.notice, "알림");
        }
        return;
    }
    const QString text = QStringLiteral("VAN 승인(승인번호 %1)은 되었으나 자료를 저장하지 못했습니다.\n%2\n%3")
                             .arg(approvalNo, store.journaled
                                                  ? QStringLiteral("승인 내용을 이 PC의 보관 목록에 남겼으며 "
                                                                   "다음 요청 때 다시 저장합니다.")
                                                  : QStringLiteral("보관 목록에도 남기지 못했습니다. 승인번호를 "
                                                                   "적어 두십시오."),
                                  store.error);
    appendMessage(text);
    ZRSys->Dlg->ErrorMsg(text, "저장 오류");
}

// Runs when a form binds its controls and before each request that passes its checks. An empty
// list can also mean the journal could not be read, so the problem text is looked at before
// leaving. Approvals still left get a line in the box; a journal error also gets a dialog.
void TPaymentForm::retryPending() {
    QString problem;
    if (PendingPayments(&problem).isEmpty()) {
        if (!problem.isEmpty())
            appendMessage(problem);
        return;
    }
    const RetryResult r = RetryPendingPayments(db_);
    if (r.left > 0)
        appendMessage(QStringLiteral("저장하지 못한 승인 %1건이 이 PC의 보관 목록에 남아 있습니다.").arg(r.left));
    if (!r.journalError.isEmpty()) {
        appendMessage(r.journalError);
        ZRSys->Dlg->ErrorMsg(r.journalError, "저장 오류");
    }
}
