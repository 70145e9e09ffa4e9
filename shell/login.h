// The login: what the login dialog remembers in Environment.ini, and the
// check of a user code and password against 권한.
#pragma once

#include <QString>

class DbConnection;

// Environment.ini [SYSTEM] DBSvrIP and [SYSTEMLogin] as the dialog shows them.
struct LoginSettings {
    QString serverIp;     // DBSvrIP as read (empty when missing)
    QString userId;       // USERID as read (empty when missing)
    QString password;     // USERPW opened for this OS user; empty when there is none
    bool saveId = false;  // SAVEID = "Y"
    bool savePw = false;  // SAVEPW = "Y"

    static LoginSettings load();
    // What one press of "로그인" writes: the server address and the user
    // code trimmed, the password trimmed and protected for this OS user only
    // (never in clear; empty when it is not remembered).  False when the
    // file could not be written; the login goes on regardless.
    static bool store(const QString& serverIp, const QString& userId, bool saveId, const QString& password,
                      bool savePw);
};

struct LoginResult {
    enum Status {
        Granted,
        Mismatch,     // unknown code or wrong password
        BadGrade,     // the row's 등급 is not a whole number 1-6
        Failure,      // the database could not be asked
    };
    Status status = Mismatch;
    int grade = 6;
    QString consultName;   // 상담.상담자, empty when the user has no 상담 row
    QString consultPhone;  // 상담.전화
    QString message;       // for BadGrade and Failure
};

// Checks one try.  `code` is compared as given (the caller trims it), the
// password exactly as typed.  A legacy clear password that matches, or a
// hash made with fewer iterations than new ones get, is replaced by a fresh
// hash on the spot.
LoginResult CheckLogin(DbConnection& db, const QString& code, const QString& password);

// "패스워드가 일치하지 않습니다. n번 틀렸습니다." for tries 1 and 2, the
// closing message for try 3.
QString WrongPasswordMessage(int attempt);
