// Handing the arrears list to the SMS form.  The SMS form registers its
// opener here; until one is registered the arrears page builds the same
// records and tells the user that the form comes in a later version.
#pragma once

#include "reports/arrears_report.h"

#include <QStringList>
#include <QVector>
#include <functional>

class QWidget;

struct SmsHandOff {
    QVector<SmsRecord> records;   // one per listed customer, none chosen
    QStringList companyLines;     // own-company lines, in the form's order
    int chosenCompany = -1;       // the line of the default workplace, or -1
};

// Opens the SMS form owned by `owner` (modeless) with the records.
using SmsFormOpener = std::function<void(QWidget* owner, const SmsHandOff& handOff)>;
void SetSmsFormOpener(SmsFormOpener opener);
bool HasSmsFormOpener();
// False when no SMS form is registered.
bool OpenSmsForm(QWidget* owner, const SmsHandOff& handOff);
