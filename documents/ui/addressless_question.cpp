/*
 * Turns the dialog about missing addresses into one of three answers for the print run; for one
 * customer, anything but Yes stops it.
 */
#include "documents/ui/addressless_question.h"

#include "widgets/msgbox.h"

AddresslessAnswer AskAboutAddresses(const QVector<AddresslessCustomer>& missing, bool oneCustomer) {
    const QString caption = QStringLiteral("주소 없음");
    if (oneCustomer)
        return ZRSys->Dlg->ConfirmMsg(AddresslessWarning(missing, true), caption) == QMessageBox::Yes
                   ? AddresslessAnswer::PrintAll
                   : AddresslessAnswer::Stop;
    switch (ZRSys->Dlg->ConfirmMsg(AddresslessWarning(missing, false), caption,
                                   QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return AddresslessAnswer::PrintAll;
    case QMessageBox::No:
        return AddresslessAnswer::LeaveOut;
    // Cancel, like any answer besides Yes and No, stops the batch.
    default:
        return AddresslessAnswer::Stop;
    }
}
