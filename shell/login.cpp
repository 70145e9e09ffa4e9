/*
 * Keeps the login dialog's remembered fields in Environment.ini and checks a code and password
 * against the database. A password is written to the file only through ProtectForUser and comes
 * back through UnprotectForUser. CheckLogin tests in order for a writable server, the password and
 * a grade from 1 to 6, then looks up the optional 상담 entry. The first failing test ends the check
 * with its own status, and a DbError on the way becomes Failure.
 */
#include "shell/login.h"

#include "core/app_paths.h"
#include "core/db.h"
#include "core/password.h"
#include "core/pos_ini.h"
#include "shell/secret_store.h"

namespace {
const QString kEnv = QStringLiteral("Environment.ini");
}

namespace {
// The values are read as the payment forms read theirs (blanks and control
// characters trimmed).  A missing key (read as "Null") shows as an empty
// field, so that the placeholder never reaches the file when the dialog
// writes its fields back.
QString fieldValue(const QString& section, const QString& key) {
    const QString v = ReadPosIniValue(kEnv, section, key);
    return v == "Null" ? QString() : v;
}
}  // namespace

LoginSettings LoginSettings::load() {
    LoginSettings s;
    s.serverIp = fieldValue("SYSTEM", "DBSvrIP");
    s.userId = fieldValue("SYSTEMLogin", "USERID");
    const QString stored = ReadPosIniValue(kEnv, "SYSTEMLogin", "USERPW");
    // A stored text that cannot be unprotected leaves the password empty, while the SAVEPW choice
    // is still read below.
    if (stored != "Null" && !stored.isEmpty()) {
        QString secret;
        if (UnprotectForUser(stored, &secret))
            s.password = secret;
    }
    // Only an exact "Y" counts; a missing key reads as "Null" and so means off.
    s.saveId = ReadPosIniValue(kEnv, "SYSTEMLogin", "SAVEID") == "Y";
    s.savePw = ReadPosIniValue(kEnv, "SYSTEMLogin", "SAVEPW") == "Y";
    return s;
}

bool LoginSettings::store(const QString& serverIp, const QString& userId, bool saveId, const QString& password,
                          bool savePw) {
    bool ok = WriteIniValue(kEnv, "SYSTEM", "DBSvrIP", serverIp.trimmed());
    // The write stands before "&& ok", so it still runs when an earlier one failed; the result is
    // true only if all five succeed.
    ok = WriteIniValue(kEnv, "SYSTEMLogin", "USERID", saveId ? userId.trimmed() : QString()) && ok;
    ok = WriteIniValue(kEnv, "SYSTEMLogin", "SAVEID", saveId ? "Y" : "N") && ok;
    QString protectedPw;
    if (savePw) {
        protectedPw = ProtectForUser(password.trimmed());
        // No key could be made: remember nothing rather than the clear text.
        if (protectedPw.isEmpty())
            savePw = false;
    }
    // Without savePw this writes an empty text over a password stored earlier. Both writes come
    // after the protection step because that step may turn savePw off.
    ok = WriteIniValue(kEnv, "SYSTEMLogin", "USERPW", protectedPw) && ok;
    ok = WriteIniValue(kEnv, "SYSTEMLogin", "SAVEPW", savePw ? "Y" : "N") && ok;
    return ok;
}

LoginResult CheckLogin(DbConnection& db, const QString& code, const QString& password) {
    LoginResult r;
    try {
        // A server that takes no writes (a standby, a database set read-only)
        // is named now rather than at the first save.
        if (db.isPostgres()) {
            Query ro(db);
            ro.sql("select current_setting('transaction_read_only')").open();
            if (ro.text(0) == "on") {
                r.status = LoginResult::Failure;
                r.message = "데이터베이스가 읽기 전용입니다: " + db.config().describe() +
                            "\n이 데이터 서버에는 저장할 수 없습니다. 관리자에게 문의하십시오.";
                return r;
            }
        }
        Query q(db);
        q.setDatabase("custom").sql("select 등급, 비번 from 권한 where 담당코드 = :code").bind("code", code).open();
        QString gradeText;
        bool matched = false;
        // The password is compared here rather than in the SQL because the stored text may be a
        // hash or still clear text.
        for (q.first(); !q.eof(); q.next()) {
            const QString stored = q.text("비번");
            const PasswordCheck check = VerifyPassword(stored, password);
            if (check == PasswordCheck::Mismatch)
                continue;
            // Replaces clear text or an outdated hash while the typed password is known to match.
            // The condition on the old value keeps a password changed in the meantime from being
            // overwritten.
            if (check == PasswordCheck::MatchLegacyClear || PasswordNeedsRehash(stored)) {
                Query u(db);
                u.setDatabase("custom")
                    .sql("update 권한 set 비번 = :hash where 담당코드 = :code and 비번 = :old")
                    .bind("hash", HashPassword(password))
                    .bind("code", code)
                    .bind("old", stored)
                    .exec();
            }
            gradeText = q.text("등급");
            matched = true;
            break;
        }
        if (!matched) {
            r.status = LoginResult::Mismatch;
            return r;
        }
        bool ok = false;
        const int grade = gradeText.trimmed().toInt(&ok);
        // " 3 " passes as 3; an empty text, "A" or "7" ends as BadGrade.
        if (!ok || grade < 1 || grade > 6) {
            r.status = LoginResult::BadGrade;
            r.message = QString("권한 등급이 올바르지 않습니다: 권한.등급 = \"%1\" (담당코드 %2).\n"
                                "등급은 1에서 6까지의 숫자여야 합니다. 관리자에게 문의하십시오.")
                            .arg(gradeText, code);
            return r;
        }
        r.grade = grade;
        Query c(db);
        c.setDatabase("custom").sql("select 상담자, 전화 from 상담 where 상담코드 = :code").bind("code", code).open();
        if (!c.isEmpty()) {
            r.consultName = c.text("상담자");
            r.consultPhone = c.text("전화");
        }
        r.status = LoginResult::Granted;
    } catch (const DbError& e) {
        // The grade may already be set when the 상담 query fails, so only the status tells whether
        // the login holds.
        r.status = LoginResult::Failure;
        r.message = e.message();
    }
    return r;
}

QString WrongPasswordMessage(int attempt) {
    // This only words the message; counting the attempts and ending the program are left to the
    // caller.
    if (attempt >= 3)
        return QStringLiteral("패스워드가 일치하지 않습니다. 3번 틀렸으므로 프로그램을 종료합니다.");
    return QStringLiteral("패스워드가 일치하지 않습니다. ") + QString::number(attempt) + QStringLiteral("번 틀렸습니다.");
}
