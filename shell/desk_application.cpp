/*
 * Runs each event handler inside one catch-all, so an exception is shown and the event counts as
 * not handled.
 */
#include "shell/desk_application.h"

#include "widgets/date_entry.h"
#include "widgets/failure_box.h"

TDeskApplication::TDeskApplication(int& argc, char** argv) : QApplication(argc, argv) { AcceptTypedDates(this); }

bool TDeskApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentFailure();
        return false;
    }
}
