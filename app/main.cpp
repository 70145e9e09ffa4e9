// The desk program: connects to the database that Environment.ini names,
// brings its schema up to date and opens the main window.
#include "app_paths.h"
#include "db.h"
#include "msgbox.h"
#include "schema.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstdio>
#include <cstdlib>

namespace {

// Qt aborts with a platform error when there is no display; say what to do.
bool haveDisplay() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return true;
    return qEnvironmentVariableIsSet("DISPLAY") || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
    if (!haveDisplay()) {
        std::fprintf(stderr,
                     "vave: no display (DISPLAY is not set).\n"
                     "Run it on a desktop, or under a virtual display:\n"
                     "  xvfb-run -a -s '-screen 0 1600x1000x24' %s\n",
                     argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("고객 관리 3.0"));

    QString error;
    DbConnection acSocket;
    if (!schema::OpenDatabase(acSocket, &error)) {
        ZRSys->Dlg->ShowError(error);
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("고객 관리 3.0"));
    window.setCentralWidget(new QLabel(QStringLiteral("연결됨: ") + acSocket.config().describe()));
    window.resize(800, 500);
    window.show();
    return app.exec();
}
