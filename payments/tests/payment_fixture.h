// Shared by the payment tests: the stand-in VAN library named in
// Environment.ini, its journal in a file of the test's own, and a table that
// can be taken away and put back to make the data server refuse a write.
#pragma once

#include "core/app_paths.h"
#include "core/db.h"
#include "payments/van_library.h"
#include "schema/schema.h"
#include "testing/test_database.h"

#include <QFile>
#include <QTemporaryDir>

class StandInVan {
public:
    explicit StandInVan(TestDatabase& tdb) {
        WriteIniValue("Environment.ini", "VAN", "VanLibrary", QStringLiteral(VAN_STANDIN_PATH));
        WriteIniValue("Environment.ini", "VAN", "VanDeveloperCode", "DEV001");
        WriteIniValue("Environment.ini", "VAN", "VanMerchantInfo", "MINFO");
        qputenv("VAN_STANDIN_JOURNAL", journalPath().toLocal8Bit());
        qputenv("VAN_STANDIN_DATE", "250115");
        payments::ResetPaymentVanLibrary();
        (void)tdb;
    }
    QString journalPath() const { return dir_.filePath("journal.txt"); }
    // The journal's lines, and the inputs of one line as a list.
    QStringList lines() const {
        QFile f(journalPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList out = payments::FromCodePage(f.readAll()).split('\n', Qt::SkipEmptyParts);
        return out;
    }
    static QStringList args(const QString& line) {
        const QString a = line.section(" args=", 1);
        QStringList out = a.mid(1, a.size() - 2).split("][");
        return out;
    }
    void clear() { QFile::remove(journalPath()); }

private:
    QTemporaryDir dir_;
};

inline void DropTable(TestDatabase& tdb, const QString& name) {
    tdb.db().execute("drop table " + schema::FindTable(name)->qualified());
}

inline void RestoreTable(TestDatabase& tdb, const QString& name) {
    for (const QString& s : schema::CreateStatements(*schema::FindTable(name), tdb.isPostgres()))
        tdb.db().execute(s);
}

inline int CountRows(DbConnection& db, const QString& sql) {
    Query q(db);
    q.sql(sql).open();
    return q.first() ? int(q.number(0)) : -1;
}

// The rows of a query, one text a row with its columns joined by "|".
inline QStringList RowTexts(DbConnection& db, const QString& sql) {
    Query q(db);
    q.sql(sql).open();
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QStringList r;
        for (int c = 0; c < q.columnCount(); ++c)
            r << q.text(c);
        out << r.join('|');
    }
    return out;
}
