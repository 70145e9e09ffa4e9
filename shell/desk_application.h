// The desk's application object.  An exception that a screen's handler lets
// through ends here, the one place at the event loop: the clerk sees its
// message (ShowCurrentFailure), the failure goes to the desk's log, and the
// desk keeps running instead of being ended by std::terminate.
#pragma once

#include <QApplication>

class TDeskApplication : public QApplication {
public:
    TDeskApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
