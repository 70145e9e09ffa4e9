// A failure that a screen's handler did not foresee, shown to the clerk
// instead of ending the program.
#pragma once

#include <QString>

// Call inside a catch block: shows the exception being handled in a message
// box (a data-server error's own words, among them the lost-connection
// message; any other failure as a general message) with `caption`, and
// writes it to the desk's log.  The screen stays as it is.
void ShowCurrentFailure(const QString& caption = QStringLiteral("Error"));
