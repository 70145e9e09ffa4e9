// Shared by the SMS tests: the stand-in web-office library named in
// Environment.ini, its journal in a file of the test's own.
#pragma once

#include "core/app_paths.h"
#include "payments/sms_sending.h"
#include "payments/van_library.h"
#include "payments/web_office.h"

#include <QFile>
#include <QTemporaryDir>

class StandInWebOffice {
public:
    StandInWebOffice() {
        WriteIniValue("Environment.ini", "WEBOFFICE", "Library", QStringLiteral(WEB_OFFICE_STANDIN_PATH));
        WriteIniValue("Environment.ini", "WEBOFFICE", "PartnerId", "P1234");
        qputenv("WEB_OFFICE_STANDIN_JOURNAL", journalPath().toLocal8Bit());
        qunsetenv("WEB_OFFICE_STANDIN_FAIL");
        payments::ResetSmsWebOfficeLibrary();
    }
    QString journalPath() const { return dir_.filePath("journal.txt"); }
    // The journal's lines, with their line breaks written back.
    QStringList lines() const {
        QFile f(journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out;
        for (const QString& l : payments::FromCodePage(f.readAll()).split('\n', Qt::SkipEmptyParts)) {
            QString s;
            for (int i = 0; i < l.size(); ++i) {
                if (l[i] == '\\' && i + 1 < l.size()) {
                    const QChar c = l[++i];
                    s += c == 'n' ? QChar('\n') : c == 'r' ? QChar('\r') : c;
                } else {
                    s += l[i];
                }
            }
            out << s;
        }
        return out;
    }
    static QString request(const QString& line) { return line.section(" request=", 1); }
    void clear() { QFile::remove(journalPath()); }

private:
    QTemporaryDir dir_;
};

// A target row due on 2025-01-20 for 30,000 at workplace 0001.
inline payments::SmsTarget TargetRow(bool selected, const QString& name, const QString& no, const QString& mobile) {
    payments::SmsTarget t;
    t.selected = selected;
    t.name = name;
    t.customerNo = no;
    t.mobile = mobile;
    t.dueDate = "2025-01-20";
    t.amount = "30000";
    t.officeCode = "0001";
    return t;
}
