/*
 * Gives behaviour to a set of widget pointers that the owning form fills in before it calls
 * bind(). The click handlers read the boxes at each click, so account changes made after bind()
 * count.
 */
#include "payments/ui/sms_panel.h"

#include "core/helpers.h"
#include "core/won.h"
#include "widgets/desktop_open.h"
#include "widgets/msgbox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

using namespace payments;

WebOfficeAccount SmsPanel::account() const {
    return WebOfficeAccount{edtDomain->text(), edtLicense_no->text(), edtLicense_id->text(), edtPartner_id->text()}
        .trimmed();
}

WebOfficeLibrary* SmsPanel::library() {
    QString error;
    WebOfficeLibrary* lib = SmsWebOfficeLibrary(&error);
    if (!lib)
        ZRSys->Dlg->ErrorMsg(error, "문자 서비스");
    return lib;
}

void SmsPanel::bind(QObject* form) const {
    // The handlers capture this copy, so they do not depend on the life of the SmsPanel that was
    // bound. Pointers set in it later do not reach them.
    const SmsPanel panel = *this;
    QObject::connect(btnRemain, &QPushButton::clicked, form, [panel] { panel.showRemaining(); });
    QObject::connect(btnClear, &QPushButton::clicked, SendSMS, &QPlainTextEdit::clear);
    QObject::connect(btnWeb, &QPushButton::clicked, form, [panel] {
        // With an empty domain the library is not even loaded, so no error box appears.
        if (WebOfficeLibrary* lib = panel.edtDomain->text().isEmpty() ? nullptr : library())
            lib->webSearch(panel.account());
    });
    QObject::connect(btnJoin, &QPushButton::clicked, form,
                     [] { OpenWithDesktop(QUrl(WebOfficeSettings::Read().joinPage)); });
    QObject::connect(cbCallCenter, &QComboBox::editTextChanged, edtSmsCallback, &QLineEdit::setText);
    QObject::connect(cbCallCenter->lineEdit(), &QLineEdit::returnPressed, form,
                     [panel] { panel.keepCallbackNumber(); });
}

void SmsPanel::showRemaining() const {
    if (edtDomain->text().isEmpty())
        return;
    if (const auto n = QueryRemainingCount(library(), account()))
        lbNum->setText(Won(*n).text());
}

void SmsPanel::keepCallbackNumber() const {
    QStringList items;
    for (int i = 0; i < cbCallCenter->count(); ++i)
        items << cbCallCenter->itemText(i);
    const QString text = cbCallCenter->currentText();
    if (AddCallbackNumber(items, text)) {
        // Adding an item can change the edit text; the blocked signals keep that from reaching
        // edtSmsCallback, and the typed text is put back.
        const QSignalBlocker block(cbCallCenter);
        cbCallCenter->addItem(text);
        cbCallCenter->setEditText(text);
    }
}
