// Demo data: workplaces, staff, products, own companies, postal codes and
// customers with contracts and instalment schedules in several states.
#pragma once

#include <QList>
#include <QString>
#include <functional>

class DbConnection;

struct DemoOptions {
    int customers = 200;
    unsigned seed = 20241217;
    int months = 0;              // instalment months of every contract; 0: a mix
    bool masterData = true;      // workplaces, staff, products ... (once per database)
    std::function<void(int done, int total)> progress;
};

struct DemoLogin {
    QString code;
    QString password;
    int grade;
};

struct DemoResult {
    int customers = 0;
    qint64 scheduleLines = 0;
    QList<DemoLogin> logins;     // the generated logins, passwords in clear (shown once)
};

// Fills the database; throws DbError on failure (nothing of the failed batch
// stays).  Customers get numbers after the highest existing one.
DemoResult GenerateDemoData(DbConnection& db, const DemoOptions& options);

// A valid resident registration number for the birth date and sex digit.
QString DemoResidentNumber(int year, int month, int day, int sexDigit, unsigned salt);

// The program folder of a demo desk (AppPath()), made ready so that the
// demo's screens find what they look for: the embedded engine when no
// settings exist, the stand-in card and web-office libraries when the
// settings name none, a share folder "share/" under the program folder with
// a sample Bank.txt, and a link key for the stand-in web office, made once
// at random and kept in Environment.ini ([WEBOFFICE] DemoLinkKey).  What
// is already set is left as it is.
struct DemoFolderOptions {
    QString vanLibrary, signPadLibrary, webOfficeLibrary;
};
bool PrepareDemoFolder(const DemoFolderOptions& options, QString* error);

// Gives the own companies that have a web-office account but no link key
// the demo link key of the settings; the number of rows changed.  Nothing
// when the settings hold no demo key.
int ApplyDemoLinkKey(DbConnection& db);
