/*
 * Sends a credit-card payment or its cancellation to the VAN library and can text the customer
 * afterwards. The base form supplies the controls, amounts and lookups; the constructor binds
 * those first, then adds key handling and the SMS panel. A request goes from the fields into a
 * CardPaymentRequest, through CheckCardRequest and then RunCardPayment, whose outcome is written
 * back to the amounts and the message box. The SMS preview is rebuilt when the company, total,
 * months or template changes or a customer is looked up, and sending takes it as it stands.
 */
#include "payments/ui/card_payment_form.h"

#include "core/helpers.h"
#include "payments/card_payment.h"
#include "payments/card_sms.h"
#include "payments/payment_settings.h"
#include "payments/van_library.h"
#include "payments/web_office.h"
#include "ui_card_payment_form.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

using namespace payments;

TCARDGJForm::TCARDGJForm(DbConnection& db, QWidget* parent) : TPaymentForm(db, parent), ui(new Ui::TCARDGJForm) {
    ui->setupUi(this);
    setFixedSize(size());
    // The controls are found by object name, so this must follow setupUi; the lines below use the
    // pointers it sets.
    bindControls();
    cbTelSI = ui->cbTelSI;
    cbSendSMS = ui->cbSendSMS;
    edtDomain = ui->edtDomain;
    edtLicense_id = ui->edtLicense_id;
    edtLicense_no = ui->edtLicense_no;
    edtSmsCallback = ui->edtSmsCallback;
    // Push buttons in a dialog are auto-default, so Enter in a field would press one; here Enter
    // belongs to enterKey, which moves the focus.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);
    txtCARDNO->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9-]{0,19}"), txtCARDNO));
    txtHBMONTH->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), txtHBMONTH));

    connect(btnSIYC, &QPushButton::clicked, this, &TCARDGJForm::btnSIYCClick);
    // applyMode comes second because it has the last word on what is enabled: in cancel mode it
    // disables the tax-free amount that applyTaxBox has just opened, and it opens the approval
    // date and number for a telephone request.
    for (QCheckBox* box : {cbTAXMJ, cbTelSI})
        connect(box, &QCheckBox::clicked, this, [this] {
            applyTaxBox();
            applyMode();
        });
    // Automatic moves along the card number and the validity.
    connect(txtCARDNO, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.trimmed().size() >= 16)
            txtYHY->setFocus();
    });
    connect(txtYHY, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 2)
            txtYHM->setFocus();
    });
    connect(txtYHM, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 2)
            txtTOTALAMT->setFocus();
    });
    keys_->onFocus({txtYHY, txtYHM}, [](QWidget* w, bool in) {
        if (in)
            static_cast<QLineEdit*>(w)->selectAll();
    });
    keys_->onFocus({txtCARDNO, txtYHY, txtYHM}, [this](QWidget* w, bool in) {
        if (!in)
            rebuildCardText();
        else if (w == txtCARDNO)
            txtCARDNO->setCursorPosition(0);
    });
    const QList<QWidget*> keyed = {txtCARDNO, txtYHY, txtYHM, txtTOTALAMT, txtMSAMT, txtHBMONTH, cbTAXMJ,
                                   cbTelSI, btnSIYC, cxButton1, btnOK, btnEsc, txtMSG};
    keys_->onKeyPress({this}, [this, keyed](QWidget* w, QKeyEvent* e) {
        // Keys that reach the form from a field outside the list (the
        // customer number, the company, ...) do nothing.
        QWidget* f = focusWidget();
        if (f && f != this && !keyed.contains(f))
            return false;
        return formKey(w, e) || enterKey(w, e);
    });
    for (QWidget* k : keyed)
        keys_->onKeyPress({k}, [this](QWidget* w, QKeyEvent* e) { return formKey(w, e) || enterKey(w, e); });
    bindSmsPanel();
}

TCARDGJForm::~TCARDGJForm() = default;

// The mobile goes in first: the base version ends in FillOffices, which reaches companyTaken and
// SendSMSChange, and the preview reads txtHP there.
void TCARDGJForm::ApplyHandOff(const PaymentHandOff& h) {
    txtHP->setText(h.mobile);
    TPaymentForm::ApplyHandOff(h);
}

void TCARDGJForm::companyTaken(const OwnCompany& c) {
    edtDomain->setText(c.groupAddress);
    edtLicense_id->setText(c.userId);
    edtLicense_no->setText(c.linkKey);
    edtSmsCallback->setText(c.phone);
    SendSMSChange();
}

void TCARDGJForm::customerTaken() { SendSMSChange(); }

// bindControls runs applyMode, which asks this before the constructor has set cbTelSI; the null
// check makes that first answer false.
bool TCARDGJForm::telephoneMode() const { return cbTelSI && cbTelSI->isChecked(); }

// Number 1234-5678-9012-3456 with year 27 and month 05 gives 1234567890123456=2705; 0x2d is the
// hyphen.
void TCARDGJForm::rebuildCardText() {
    txtCARD->setText(QString(txtCARDNO->text() + "=" + txtYHY->text() + txtYHM->text()).remove(QChar(0x2d)));
}

// Returns true when the key is used up here. F8 and F9 go through click(), which emits clicked so
// that the connected slots run, and which does nothing on a disabled button, so F9 is idle during
// a request.
bool TCARDGJForm::formKey(QWidget*, QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F1:
        toggleMode();
        return true;
    case Qt::Key_F8:
        cbTAXMJ->click();
        return true;
    case Qt::Key_F9:
        btnSIYC->click();
        return true;
    case Qt::Key_F11:
        reject();
        return true;
    default:
        return false;
    }
}

// Escape closes the form from the controls named here and is left unhandled on the others. Enter
// follows the order of entry: for an approval from the total to the months and then the request
// button, for a cancellation from the total to the approval date, which applyMode has enabled.
bool TCARDGJForm::enterKey(QWidget* w, QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (w == txtCARDNO || w == txtTOTALAMT || w == txtMSAMT || w == txtHBMONTH || w == cxButton1 || w == this) {
            reject();
            return true;
        }
        return false;
    }
    if (!IsEnterKey(e))
        return false;
    QWidget* next = nullptr;
    if (w == txtCARDNO && !txtCARDNO->text().trimmed().isEmpty())
        next = txtYHY;
    else if (w == txtTOTALAMT)
        next = isCancel() ? static_cast<QWidget*>(dtILJA) : txtHBMONTH;
    else if (w == txtMSAMT)
        next = txtHBMONTH;
    else if (w == txtHBMONTH)
        next = isCancel() ? static_cast<QWidget*>(dtILJA) : btnSIYC;
    else if (w == cxButton1)
        next = txtCARDNO;
    if (next)
        next->setFocus();
    return w == txtCARDNO || next;
}

// The checks that can refuse a request all return before the button is disabled and before
// RunCardPayment, so a refusal leaves the form ready for another try. CheckCardRequest also says
// which field should get the focus, if any.
void TCARDGJForm::btnSIYCClick() {
    txtMSG->clear();
    CardPaymentRequest req;
    req.cancel = isCancel();
    req.telephone = cbTelSI->isChecked();
    req.terminal = txtTERMID->text();
    req.cardNumber = txtCARDNO->text();
    req.year = txtYHY->text();
    req.month = txtYHM->text();
    // The card text is built here from what is typed, so the validity is
    // checked on every request.
    req.cardText.clear();
    req.total = total();
    req.taxFree = taxFree();
    req.months = txtHBMONTH->text().trimmed().toInt();
    req.approvalDate = dtILJA->date();
    req.approvalNo = txtSINO->text();
    req.officeCode = lbOfficeCode->text();
    req.customerNo = txtFSNum->text() + txtFLNum->text();
    req.consultCode = ConsultCode;
    req.sellerCode = SellerCode;
    const std::optional<bool> any = anyTerminal();
    if (!any)
        return;
    if (const auto fail = CheckCardRequest(req, *any)) {
        ZRSys->Dlg->ErrorMsg(fail->text, fail->caption);
        switch (fail->focus) {
        case CardFocus::Month: txtYHM->setFocus(); break;
        case CardFocus::ApprovalNo: txtSINO->setFocus(); break;
        case CardFocus::CardNumber: txtCARDNO->setFocus(); break;
        case CardFocus::None: break;
        }
        return;
    }
    txtCARD->setText(req.cardText);
    QString error;
    VanLibrary* van = PaymentVanLibrary(&error);
    if (!van) {
        ZRSys->Dlg->ErrorMsg(error, "카드 VAN 라이브러리 없음");
        return;
    }
    // Approvals still waiting to be stored are tried again before a new one can join them.
    retryPending();
    btnSIYC->setEnabled(false);
    const QString fallback = PaymentSettings::Read().defaultOfficeCode;
    const CardPaymentOutcome out = RunCardPayment(*van, db(), req, Now(), fallback);
    // A granted request shows the amount of its row, a refused one keeps the total on show.
    // setText does not emit textEdited, so recompute must be called to bring tax and net into
    // line.
    setAmount(txtTOTALAMT, out.code == 0 ? out.row.amount : total());
    recompute();
    // This replaces the whole box, so the lines from reportStore and the SMS have to be appended
    // after it.
    txtMSG->setPlainText(QString(out.message).replace("\r\n", "\n"));
    if (out.code == 0) {
        result_ = out.resultRows;
        if (lbOfficeCode->text().trimmed().isEmpty())
            lbOfficeCode->setText(out.row.officeCode);
        reportStore(out.store, out.row.approvalNo);
    }
    // The thank-you message follows a granted approval; whatever becomes of
    // it, the approval stands.
    if (out.code == 0 && !req.cancel && cbSendSMS->isChecked())
        btnSendSMSClick();
    btnSIYC->setEnabled(true);
}

// ------------------------------------------------------------ SMS panel

void TCARDGJForm::bindSmsPanel() {
    edtPartner_id = ui->edtPartner_id;
    cbCallCenter = ui->cbCallCenter;
    lbNum = ui->lbNum;
    SendSMS = ui->SendSMS;
    edtSendMsg = ui->edtSendMsg;
    btnSendSMS = ui->btnSendSMS;
    btnRemain = ui->btnRemain;
    btnCharge = ui->btnCharge;
    btnWeb = ui->btnWeb;
    btnJoin = ui->btnJoin;
    btnClear = ui->btnClear;
    panel_ = SmsPanel{edtDomain, edtLicense_no, edtLicense_id, edtPartner_id, edtSmsCallback, cbCallCenter, lbNum,
                      SendSMS, btnRemain, btnWeb, btnJoin, btnClear};
    callDate_ = Today();
    edtPartner_id->setText(WebOfficeSettings::Read().partnerId);
    // Both boxes are filled before the signals are connected, so SendSMSChange does not run yet
    // and the preview starts as the bare template.
    SendSMS->setPlainText(kDefaultCardSmsTemplate);
    edtSendMsg->setPlainText(kDefaultCardSmsTemplate);
    cbCallCenter->addItems(LoadCallbackNumbers());
    cbCallCenter->setCurrentIndex(-1);
    // This form offers no charging page.
    btnCharge->setEnabled(false);

    // textChanged also fires for setText, so a total written by setAmount, as after a change of
    // mode, reaches the preview too.
    connect(SendSMS, &QPlainTextEdit::textChanged, this, &TCARDGJForm::SendSMSChange);
    connect(txtTOTALAMT, &QLineEdit::textChanged, this, &TCARDGJForm::SendSMSChange);
    connect(txtHBMONTH, &QLineEdit::textChanged, this, &TCARDGJForm::SendSMSChange);
    connect(btnSendSMS, &QPushButton::clicked, this, &TCARDGJForm::btnSendSMSClick);
    panel_.bind(this);
    // The function keys work from the box as from the form's other boxes.
    keys_->onKeyPress({cbSendSMS}, [this](QWidget* w, QKeyEvent* e) { return formKey(w, e); });
}

// SendSMS is null until bindSmsPanel runs, while the base form's signals are connected earlier,
// hence the early return. The values are taken as the fields show them, and the whole preview is
// replaced each time.
void TCARDGJForm::SendSMSChange() {
    if (!SendSMS)
        return;
    CardSmsValues v;
    v.name = txtRegCName->text();
    v.customerNo = txtFSNum->text() + txtFLNum->text();
    v.mobile = txtHP->text();
    v.companyName = lbSUJNM->text();
    v.saleDate = dtPMI->text();
    v.total = txtTOTALAMT->text();
    v.months = txtHBMONTH->text();
    edtSendMsg->setPlainText(FillCardSmsTemplate(SendSMS->toPlainText(), v));
}

void TCARDGJForm::btnSendSMSClick() {
    CardSms sms;
    sms.account = panel_.account();
    sms.callback = edtSmsCallback->text();
    sms.receiver = txtHP->text();
    sms.message = edtSendMsg->toPlainText();   // as shown: the preview is not rebuilt here
    sms.officeCode = lbOfficeCode->text();
    sms.customerNo = txtFSNum->text() + txtFLNum->text();
    sms.logDate = callDate_;
    const QString stop = CardSmsRefusal(sms);
    if (!stop.isEmpty()) {
        appendMessage(stop);
        return;
    }
    WebOfficeLibrary* lib = SmsPanel::library();
    if (!lib) {
        appendMessage("문자 서비스 라이브러리가 없어 보내지 못했습니다");
        return;
    }
    // timerTick can open the warning about differing offices; stopping the timer holds that back
    // around the send. A resize starts it again while the check is still open.
    Timer1->stop();
    // Override cursors stack, so this needs exactly one restore; a return added in between would
    // leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    PauseBeforeWebOfficeRequest();
    const CardSmsResult r = SendCardSms(db(), *lib, sms);
    QApplication::restoreOverrideCursor();
    appendMessage(r.line);
}
