// Logins of the consultants (table 권한): who may log in, with which
// password hash and grade.  Passwords are only ever stored as salted hashes
// and never read back for display.
#pragma once

#include "core/result.h"

#include <QString>
#include <QVector>

class DbConnection;

struct RightsRow {
    QString code;      // 상담.상담코드
    QString name;      // 상담.상담자
    QString grade;     // 권한.등급, empty without a login
    bool hasLogin = false;
};

class RightsStore {
public:
    explicit RightsStore(DbConnection& db) : db_(db) {}

    // Every consultant ordered by name, with the grade of the login if any.
    QVector<RightsRow> listing();
    // The combo's items: "상담자 [상담코드]" ordered by name.
    QStringList consultantItems();
    static QString itemText(const QString& name, const QString& code);
    // The code of a combo text: the last bracketed part, trimmed; empty
    // when the text holds no brackets.
    static QString codeOf(const QString& comboText);

    bool hasLogin(const QString& code);

    // A new login; the password is stored as the hash of its trimmed text.
    void insert(const QString& code, const QString& password, int grade);
    // Changes an existing login: a new password (hashed, as typed) when
    // `password` is not blank, else the old one stays; the grade.  Both
    // are refused (nothing changed) when no grade-1 login would be left.
    Result update(const QString& code, const QString& password, int grade);
    Result remove(const QString& code);

    static QString lastAdministratorDeleteMessage();
    static QString lastAdministratorDowngradeMessage();

private:
    // Grade-1 logins other than `code`.
    int otherAdministrators(const QString& code);
    bool isAdministrator(const QString& code);
    DbConnection& db_;
};
