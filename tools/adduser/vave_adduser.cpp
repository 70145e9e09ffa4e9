// Gives a consultant a login on the desk's database (the one Environment.ini
// of the program folder or VAVE_HOME names): adds or updates the 상담 row and
// the 권한 row with the password's hash.  The password is read from standard
// input (one line), never from the command line.
//
//   echo 'secret' | vave-adduser 0002 홍길동 5
#include "core/app_paths.h"
#include "core/db.h"
#include "core/password.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: echo PASSWORD | %s CODE NAME GRADE\n", argv[0]);
        return 2;
    }
    const QString code = args[1].trimmed(), name = args[2].trimmed();
    bool ok = false;
    const int grade = args[3].toInt(&ok);
    if (code.isEmpty() || code.size() > 4 || !ok || grade < 1 || grade > 6) {
        std::fprintf(stderr, "CODE: 1-4 characters; GRADE: 1-6\n");
        return 2;
    }
    QTextStream in(stdin);
    const QString password = in.readLine().trimmed();
    if (password.isEmpty()) {
        std::fprintf(stderr, "no password on standard input\n");
        return 2;
    }
    QString error;
    const DbConfig config = DbConfig::fromSettings(&error);
    DbConnection db;
    if (error.isEmpty())
        db.open(config, &error);
    if (error.isEmpty())
        schema::Migrate(db, &error);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    try {
        Transaction t(db);
        Query q(db);
        q.sql("delete from 상담 where 상담코드 = :code").bind("code", code).exec();
        q.sql("insert into 상담 (상담코드, 상담자, 퇴사) values (:code, :name, :left)")
            .bind("code", code)
            .bind("name", name)
            .bind("left", false)
            .exec();
        q.sql("delete from 권한 where 담당코드 = :code").bind("code", code).exec();
        q.sql("insert into 권한 (담당코드, 비번, 등급) values (:code, :pw, :grade)")
            .bind("code", code)
            .bind("pw", HashPassword(password))
            .bind("grade", QString::number(grade))
            .exec();
        t.commit();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    std::printf("login %s (%s), grade %d: saved in %s\n", qPrintable(code), qPrintable(name), grade,
                qPrintable(config.describe()));
    return 0;
}
