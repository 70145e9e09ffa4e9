/*
 * Issues or cancels a cash receipt through the VAN library, using the base form for amounts,
 * company, customer and storage messages. The identity number reaches txtCARDNO by typing, by a
 * swipe that enterKey cuts down, or from the sign pad. btnSIYCClick then checks terminal, amounts
 * and identity in that order, hands a CashReceiptRequest to RunCashReceipt and writes the outcome
 * back to the form. The result record changes when a request is granted and otherwise keeps its
 * last content.
 */
#include "payments/ui/cash_receipt_form.h"

#include "core/helpers.h"
#include "payments/card_payment.h"
#include "payments/cash_receipt.h"
#include "payments/sign_pad.h"
#include "payments/van_library.h"
#include "ui_cash_receipt_form.h"
#include "widgets/key_router.h"
#include "widgets/keys.h"
#include "widgets/msgbox.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace payments;

TCASHYSJForm::TCASHYSJForm(DbConnection& db, QWidget* parent)
    : TPaymentForm(db, parent), ui(new Ui::TCASHYSJForm) {
    ui->setupUi(this);
    setFixedSize(size());
    bindControls();
    cbGI = ui->cbGI;
    cbJC = ui->cbJC;
    rdCancel = ui->rdCancel;
    rdMiss = ui->rdMiss;
    rdEtc = ui->rdEtc;
    lbSDGB = ui->lbSDGB;
    lbVANMSG = ui->lbVANMSG;
    // The receipt request carries no validity and no months, so these shared fields just hold a
    // fixed 0.
    txtYHY->setText("0");
    txtYHM->setText("0");
    txtHBMONTH->setText("0");
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setAutoDefault(false);

    connect(btnSIYC, &QPushButton::clicked, this, &TCASHYSJForm::btnSIYCClick);
    connect(ui->btnInput, &QPushButton::clicked, this, &TCASHYSJForm::btnInputClick);
    const QList<QWidget*> keyed = {txtCARDNO, txtTOTALAMT, txtMSAMT, txtGGGAMT, txtTAXAMT, dtILJA, txtSINO,
                                   cbTAXMJ, btnSIYC, cxButton1, btnOK, btnEsc};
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
}

TCASHYSJForm::~TCASHYSJForm() = default;

bool TCASHYSJForm::formKey(QWidget*, QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_F1:
        toggleMode();
        return true;
    // Flips between the two: with cbGI checked it checks cbJC, otherwise it checks cbGI.
    case Qt::Key_F2:
        (cbGI->isChecked() ? cbJC : cbGI)->setChecked(true);
        return true;
    case Qt::Key_F6:
        btnInputClick();
        return true;
    case Qt::Key_F8:
        cbTAXMJ->click();
        return true;
    case Qt::Key_F9:
        btnSIYCClick();
        return true;
    case Qt::Key_F11:
        reject();
        return true;
    default:
        return false;
    }
}

// Escape closes the form from the controls named here. Enter is used up on the number, the total
// and cxButton1; elsewhere false is returned and the key is left to others.
bool TCASHYSJForm::enterKey(QWidget* w, QKeyEvent* e) {
    const bool esc = e->key() == Qt::Key_Escape;
    if (esc && (w == txtCARDNO || w == txtTOTALAMT || w == txtMSAMT || w == btnSIYC || w == cxButton1 || w == this)) {
        reject();
        return true;
    }
    if (!IsEnterKey(e))
        return false;
    if (w == txtCARDNO) {
        const QString t = txtCARDNO->text().trimmed();
        // A swipe delivers more than the number: 1234567890123456=2705 is cut at the equals sign
        // to 1234567890123456, which goes to both fields, since the request sends txtCARD as its
        // raw input. Without an equals sign Enter is swallowed and the focus stays.
        if (t.contains('=')) {
            txtCARDNO->setText(t.section('=', 0, 0));
            txtCARD->setText(t.section('=', 0, 0));
            txtTOTALAMT->setFocus();
        }
        return true;
    }
    if (w == txtTOTALAMT) {
        (dtILJA->isEnabled() ? static_cast<QWidget*>(dtILJA) : btnSIYC)->setFocus();
        return true;
    }
    if (w == cxButton1) {
        txtCARDNO->setFocus();
        return true;
    }
    return false;
}

// With neither rdMiss nor rdEtc checked the answer is 1, so rdCancel need not be read. The request
// carries this value for an issue as well as a cancellation.
int TCASHYSJForm::reason() const { return rdMiss->isChecked() ? 2 : rdEtc->isChecked() ? 3 : 1; }

// The old number stays in the field, selected, until the read returns. A code of 1 or more counts
// as success; for anything else the pad's own error text is shown, or the code when there is none.
void TCASHYSJForm::btnInputClick() {
    txtCARDNO->setFocus();
    txtCARDNO->selectAll();
    const SignPadRead r = ReadSignPad(30);
    if (r.code >= 1) {
        txtCARDNO->setText(r.text);
        return;
    }
    // A failed read leaves no number behind that a request could send.
    txtCARDNO->clear();
    txtMSG->setPlainText(r.error.isEmpty() ? QStringLiteral("싸인패드 입력 실패 (결과코드 %1)").arg(r.code) : r.error);
}

// Each check returns before the button is disabled, so a refused request can be corrected and sent
// again. When the chosen company has no terminal, anyTerminal decides which message fits: no
// company has one, or just this one lacks it.
void TCASHYSJForm::btnSIYCClick() {
    lbVANMSG->clear();
    txtMSG->clear();
    if (txtTERMID->text().trimmed().isEmpty()) {
        const std::optional<bool> any = anyTerminal();
        if (!any)
            return;
        if (!*any)
            ZRSys->Dlg->ErrorMsg(NoTerminalAnywhere().text, NoTerminalAnywhere().caption);
        else
            ZRSys->Dlg->ErrorMsg("단말기번호가 없으므로 발행 불가합니다", "개시거래 오류");
        return;
    }
    // A zero total ends the request without a message.
    if (total() == 0)
        return;
    if (!AmountInBound(total()) || !AmountInBound(taxFree())) {
        ZRSys->Dlg->ErrorMsg(AmountBoundText(), "결재 오류");
        txtTOTALAMT->setFocus();
        return;
    }
    if (txtCARDNO->text().trimmed().isEmpty()) {
        ZRSys->Dlg->ErrorMsg("신분확인번호(휴대폰, 카드 또는 사업자번호)를 입력하십시오.\n"
                             "싸인패드로 받으려면 F6을 누르십시오.",
                             "신분확인번호 없음");
        txtCARDNO->setFocus();
        return;
    }
    QString error;
    VanLibrary* van = PaymentVanLibrary(&error);
    if (!van) {
        ZRSys->Dlg->ErrorMsg(error, "카드 VAN 라이브러리 없음");
        return;
    }
    retryPending();
    btnSIYC->setEnabled(false);
    CashReceiptRequest req;
    req.cancel = isCancel();
    req.terminal = txtTERMID->text();
    req.identity = txtCARDNO->text();
    req.rawInput = txtCARD->text();
    req.business = cbJC->isChecked();
    req.amount = total();
    req.taxFree = taxFree();
    req.approvalDate = dtILJA->date();
    req.approvalNo = txtSINO->text();
    req.reason = reason();
    req.officeCode = lbOfficeCode->text();
    req.customerNo = txtFSNum->text() + txtFLNum->text();
    req.consultCode = ConsultCode;
    req.sellerCode = SellerCode;
    const CashReceiptOutcome out = RunCashReceipt(*van, db(), req, Now());
    setAmount(txtTOTALAMT, out.code == 0 ? out.row.amount : total());
    recompute();
    txtMSG->setPlainText(QString(out.message).replace("\r\n", "\n"));
    if (out.code == 0) {
        lbSDGB->setText(req.business ? "JC" : "GI");
        // Readers address the record by row number, so it gets its full 20 rows; those not set
        // here stay empty.
        result_ = QStringList(20);
        result_[6] = out.row.approvedAt;
        result_[7] = out.row.approvalNo;
        result_[16] = ReasonText(req.reason);
        reportStore(out.store, out.row.approvalNo);
    }
    btnSIYC->setEnabled(true);
}
