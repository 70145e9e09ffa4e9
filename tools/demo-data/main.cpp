// vave-demo-data: fills a database with demo data.
//
//   vave-demo-data [--home DIR] [--customers N] [--months M] [--seed S] [--if-empty]
//                  [--no-data] [--setup [--van-library F] [--signpad-library F] [--web-office-library F]]
//
// --setup prepares the program folder for the demo desk (settings, share
// folder, Bank.txt, the stand-in web office's link key; see
// PrepareDemoFolder) and gives the own companies the demo link key;
// --no-data generates nothing (the set-up of an existing desk).
//
// The database is the one that DIR/Environment.ini names (the program folder
// by default), as the desk program opens it.  The generated logins and their
// passwords are printed once; nothing else keeps them in clear.
#include "core/app_paths.h"
#include "core/db.h"
#include "schema/schema.h"
#include "tools/demo-data/demo_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    DemoOptions options;
    bool ifEmpty = false, setup = false, noData = false;
    DemoFolderOptions folder;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "%s needs a value\n", qPrintable(a));
                std::exit(2);
            }
            return args[++i];
        };
        if (a == "--home")
            SetAppPath(value());
        else if (a == "--customers")
            options.customers = value().toInt();
        else if (a == "--months")
            options.months = value().toInt();
        else if (a == "--seed")
            options.seed = value().toUInt();
        else if (a == "--if-empty")
            ifEmpty = true;
        else if (a == "--no-data")
            noData = true;
        else if (a == "--setup")
            setup = true;
        else if (a == "--van-library")
            folder.vanLibrary = value();
        else if (a == "--signpad-library")
            folder.signPadLibrary = value();
        else if (a == "--web-office-library")
            folder.webOfficeLibrary = value();
        else {
            std::fprintf(stderr,
                         "usage: vave-demo-data [--home DIR] [--customers N] [--months M] [--seed S] [--if-empty]\n"
                         "                      [--no-data] [--setup [--van-library F] [--signpad-library F]\n"
                         "                      [--web-office-library F]]\n");
            return 2;
        }
    }
    QString error;
    if (setup && !PrepareDemoFolder(folder, &error)) {
        std::fprintf(stderr, "vave-demo-data: %s\n", qPrintable(error));
        return 1;
    }
    DbConnection db;
    if (!schema::OpenDatabase(db, &error)) {
        std::fprintf(stderr, "vave-demo-data: %s\n", qPrintable(error));
        return 1;
    }
    try {
        auto linkKey = [&] {
            if (setup && ApplyDemoLinkKey(db) > 0)
                std::printf("The own companies got the demo link key of the stand-in web office.\n");
        };
        if (noData) {
            linkKey();
            return 0;
        }
        Query q(db);
        q.sql("select count(*) from 권한").open();
        const bool hasMasters = q.number(0) > 0;
        if (ifEmpty && hasMasters) {
            std::printf("The database (%s) already holds data; nothing generated.\n", qPrintable(db.config().describe()));
            linkKey();
            return 0;
        }
        options.masterData = !hasMasters;
        options.progress = [](int done, int total) {
            std::fprintf(stderr, "\r%d / %d customers", done, total);
            if (done == total)
                std::fprintf(stderr, "\n");
        };
        QElapsedTimer timer;
        timer.start();
        DemoResult r = GenerateDemoData(db, options);
        const double seconds = timer.elapsed() / 1000.0;
        std::printf("Seeded %d customers with %lld instalment lines into %s in %.1f s.\n", r.customers,
                    static_cast<long long>(r.scheduleLines), qPrintable(db.config().describe()), seconds);
        for (const DemoLogin& l : r.logins)
            std::printf("Login: code %s, password %s (grade %d)\n", qPrintable(l.code), qPrintable(l.password), l.grade);
        linkKey();
    } catch (const DbError& e) {
        std::fprintf(stderr, "vave-demo-data: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
