/*
 * Opens the SMS, card payment and cash receipt forms from the inquiry screen. Each click reads the
 * screen's fields or list rows at that moment into a hand-off record and passes it to the opening
 * function; when that returns false, a message says the form is not in this program.
 * ConnectHandOffs finds the popups by object name and skips those it doesn't find, so it has to
 * run after they exist; pmAgent, for one, is made in the ListCommands constructor.
 */
#include "inquiry/ui/hand_offs.h"

#include "core/helpers.h"
#include "core/text_grid.h"
#include "core/won.h"
#include "inquiry/ui/customer_detail.h"
#include "inquiry/ui/result_grid.h"
#include "inquiry/ui/view_custom_screen.h"
#include "inquiry/ui/work_list_panel.h"
#include "payments/handoff.h"
#include "payments/sms_handoff.h"
#include "ui_view_custom_screen.h"
#include "widgets/msgbox.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

void sayMissing(const QString& form) {
    ZRSys->Dlg->InfoMsg(QString("%1 화면이 이 프로그램에 들어 있지 않습니다.").arg(form), "고객 관리 3.0");
}

void openSms(const payments::SmsHandOff& h) {
    if (!payments::OpenSendSmsForm(h))
        sayMissing("문자 발송");
}

// Every row of the search result (the rest of a long result is read first).
QVector<payments::SmsTarget> resultTargets(ResultGrid& r) {
    r.finishFill();
    QVector<payments::SmsTarget> out;
    for (int row = 0; row < r.rowCount(); ++row) {
        payments::SmsTarget t;
        t.name = r.text(row, "고객성명");
        t.customerNo = r.text(row, "고객번호");
        t.mobile = r.text(row, "휴대폰");
        t.dueDate = r.text(row, "수금일");
        t.amount = r.text(row, "월정액");
        t.officeCode = r.text(row, "사업장코드");
        out << t;
    }
    return out;
}

// Every row of the assigned list, done or not; one empty row for an empty
// list.
QVector<payments::SmsTarget> assignedTargets(const WorkListPanel& panel) {
    QVector<payments::SmsTarget> out;
    const worklist::WorkList& list = panel.list();
    for (int i = 0; i < list.rowCount(); ++i) {
        // The cells are taken by position, so these numbers depend on the column order of the work
        // list. value() gives an empty string for a missing cell, so a short row loses fields
        // instead of failing.
        const QStringList c = list.row(i).cells;
        payments::SmsTarget t;
        t.name = c.value(3);
        t.customerNo = c.value(2);
        t.mobile = c.value(20);
        t.dueDate = c.value(10);
        t.amount = c.value(8);
        t.officeCode = c.value(16);
        out << t;
    }
    if (out.isEmpty())
        out << payments::SmsTarget{};
    return out;
}

// The shown customer with the first unpaid instalment: its due date and the
// scheduled amounts less the paid ones up to and including it.
payments::SmsTarget shownTarget(TfrmViewCustom& s) {
    Ui::TfrmViewCustom& u = *s.ui();
    payments::SmsTarget t;
    t.name = u.txtRegCName->text().trimmed();
    t.customerNo = u.txtRegCFNum->text() + u.txtRegCLNum->text();
    // The second mobile number is used only when the first is blank.
    t.mobile = u.txtRegCP->text().trimmed();
    if (t.mobile.isEmpty())
        t.mobile = u.txtRegCP2->text().trimmed();
    const TextGrid& g = s.detail()->schedule();
    qint64 scheduled = 0, paid = 0;
    // Row 0 is the header. Suppose the first instalment is 10,000 and paid, and the second is
    // 10,000 with 3,000 paid: the loop stops at the second row with 20,000 - 13,000 = 7,000 and
    // that row's due date. With every row paid, both fields stay unset.
    for (int row = 1; row < g.rowCount(); ++row) {
        scheduled += Won::ParseOrZero(g.cell(row, 2)).value();
        paid += Won::ParseOrZero(g.cell(row, 5)).value();
        // Only the exact text "True" counts as paid; any other spelling or an empty cell makes
        // this the open instalment.
        if (g.cell(row, 11) != QLatin1String("True")) {
            t.dueDate = g.cell(row, 1);
            t.amount = Won(scheduled - paid).text();
            break;
        }
    }
    t.officeCode = s.OfficeCode;
    return t;
}

// Fills the record shared by the card and cash receipt forms; only the card form gets a mobile
// number. Trimming decides which of the two mobile fields is used, but the chosen text is passed
// as typed.
payments::PaymentHandOff paymentHandOff(TfrmViewCustom& s, bool card) {
    Ui::TfrmViewCustom& u = *s.ui();
    payments::PaymentHandOff h;
    h.customerPrefix = u.txtRegCFNum->text();
    h.customerSequence = u.txtRegCLNum->text();
    h.customerName = u.txtRegCName->text();
    if (card)
        h.mobile = u.txtRegCP->text().trimmed().isEmpty() ? u.txtRegCP2->text() : u.txtRegCP->text();
    h.sellerCode = s.SellerCode;
    // The question is put to h itself, so the customer's fields have to be filled before this
    // line.
    if (h.customerPreset())
        h.registeredOffice = u.lbRegOffice->text();
    h.saleDate = TextDate(s.SaleDate);
    h.consultCode = s.UserCode;
    return h;
}

}  // namespace

// Call once for each screen, since a second call would add the menu entries and connections again.
// The screen is the context of every connection, so the captured reference is not used after the
// screen is gone.
void ConnectHandOffs(TfrmViewCustom& s) {
    Ui::TfrmViewCustom& u = *s.ui();
    QObject::connect(u.btnSendSMS, &QPushButton::clicked, &s, [&s] {
        openSms(payments::SmsHandOffForCustomer(shownTarget(s), s.OfficeCode, &s));
    });
    QObject::connect(u.btnCARD, &QPushButton::clicked, &s, [&s] {
        if (!payments::OpenCardPaymentForm(paymentHandOff(s, true)))
            sayMissing("카드결제");
    });
    QObject::connect(u.btnCASHYSJ, &QPushButton::clicked, &s, [&s] {
        if (!payments::OpenCashReceiptForm(paymentHandOff(s, false)))
            sayMissing("현금영수증");
    });
    if (auto* pmAgent = s.findChild<QMenu*>("pmAgent")) {
        QAction* a = pmAgent->addAction(QStringLiteral("문자발송"));
        a->setObjectName("mnuSMSJohoe");
        QObject::connect(a, &QAction::triggered, &s, [&s] {
            // A result without rows opens no form, unlike the assigned list, which then hands over
            // one empty row.
            if (s.results()->hasRows())
                openSms(payments::SmsHandOffForList(resultTargets(*s.results()), &s));
        });
    }
    if (WorkListPanel* panel = s.workList())
        if (QAction* a = panel->menu()->findChild<QAction*>("mnuSMSBaedang")) {
            // This entry already exists in the panel's menu and only needs enabling, while the
            // other two popups get a new one.
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, &s, [&s, panel] {
                openSms(payments::SmsHandOffForList(assignedTargets(*panel), &s));
            });
        }
    if (auto* pmCall = s.findChild<QMenu*>("pmCall")) {
        QAction* a = pmCall->addAction(QStringLiteral("문자 발송하기"));
        a->setObjectName("N5");
        QObject::connect(a, &QAction::triggered, &s, [&s] { openSms(payments::SmsHandOffEmpty(&s)); });
    }
}
