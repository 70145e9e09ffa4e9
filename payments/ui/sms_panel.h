// The SMS panel the card payment form and 문자발송 both carry: the
// web-office account boxes, the call-back number box with the numbers kept
// in Environment.ini, the remaining count ("잔여갯수") and the web office,
// sign-up and clear buttons.  Each form keeps its own sending and its own
// charging button; the rest of the panel works alike in both.
#pragma once

#include "payments/web_office.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;

struct SmsPanel {
    QLineEdit *edtDomain = nullptr, *edtLicense_no = nullptr, *edtLicense_id = nullptr, *edtPartner_id = nullptr,
              *edtSmsCallback = nullptr;
    QComboBox* cbCallCenter = nullptr;
    QLabel* lbNum = nullptr;
    QPlainTextEdit* SendSMS = nullptr;   // the template
    QPushButton *btnRemain = nullptr, *btnWeb = nullptr, *btnJoin = nullptr, *btnClear = nullptr;

    // The account the boxes name, trimmed.
    payments::WebOfficeAccount account() const;
    // The service's library; when it cannot be loaded the reason is shown
    // and the answer is null.
    static payments::WebOfficeLibrary* library();
    // Wires the remaining count, web office, sign-up and clear buttons and
    // the call-back box (what is typed is the call-back number; Enter keeps
    // a new number in the list).  `form` owns the connections.
    void bind(QObject* form) const;

private:
    void showRemaining() const;
    void keepCallbackNumber() const;
};
