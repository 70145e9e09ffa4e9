/*
 * Runs the program's SQL on SQLite or PostgreSQL behind one set of classes. Settings become a
 * DbConfig, DbConnection opens it, and a Query takes a prepared DbStatement from the connection's
 * cache, binds its values, runs it and copies the rows out. Qt's drivers open the session and run
 * control statements, while prepared statements go straight to sqlite3 or libpq on the same
 * handle. Nested transactions share one depth counter with flags for a failed inner step and a
 * lost session. A lost PostgreSQL session is opened again only outside a transaction.
 */
#include "core/db.h"

#include "core/app_paths.h"
#include "core/desk_log.h"
#include "core/helpers.h"
#include "core/pg_text.h"
#include "core/sqlite_files.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <limits>
#include <libpq-fe.h>
#include <sqlite3.h>

namespace {

// Gives each DbConnection a name of its own. Qt keeps connections by name, and a second one under
// the same name would replace the first. The counter is atomic, so connections made in different
// threads get different numbers too.
QAtomicInt g_connectionSerial;

// The database's own message comes first; the text that Qt puts together is used only when that is
// empty.
QString sqlError(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// ReadIniValue gives "Null" for a missing file, section or key, and a key with nothing after "="
// counts as not set as well.
bool isNullSetting(const QString& v) { return v == "Null" || v.trimmed().isEmpty(); }

// Statements kept per connection; more distinct texts than this start over.
constexpr size_t kStatementCacheSize = 400;

// A value Qt's SQLite driver binds as Null: a null value, a null text or
// bytes, a date or time that is not valid.
bool liteNullValue(const QVariant& v) {
    if (v.isNull())
        return true;
    // In Qt 6 a QVariant that holds a null QString or an invalid date is not null itself, so the
    // value inside is asked as well.
    switch (v.metaType().id()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    default: return false;
    }
}

// A column's declared type as Qt's SQLite driver reads it.
bool liteBoolDeclared(sqlite3_stmt* st, int column) {
    // The declared type exists only for a column taken directly from a table; for an expression
    // SQLite gives null, and the column is then not Boolean.
    const char* t = sqlite3_column_decltype(st, column);
    return t && (qstricmp(t, "boolean") == 0 || qstricmp(t, "bool") == 0);
}

QString LostConnectionMessage() {
    return QStringLiteral("데이터 서버와의 연결이 끊어졌습니다. 마지막 작업은 실행되지 않았습니다.\r\n"
                          "다시 연결하니 그 작업을 다시 하십시오.");
}

// Used by failCommit alone. It sends the clerk to look first, since repeating work that was in
// fact committed would save it twice.
QString UnknownOutcomeMessage() {
    return QStringLiteral("데이터 서버와의 연결이 저장하는 도중에 끊어졌습니다. 마지막 작업이 저장되었는지 알 수 "
                          "없습니다.\r\n다시 연결하여 저장되었는지 확인하십시오.");
}

// ":a and :b or :a" → "$1 and $2 or $1"; each "?" is a parameter of its own.
// `params` gets the name of each $n in order (empty for a "?").  Quoted text
// and "::type" casts are left as they are.
QString numberedPlaceholders(const QString& sql, QStringList* params) {
    QString out;
    out.reserve(sql.size() + 8);
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside quotes everything is copied up to the same quote character. A doubled quote
        // closes the text and opens it again at the next character, so 'it''s :x' stays whole
        // without a case of its own.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            out += c;
        } else if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            // Both colons are taken in one step. Otherwise the second colon of "a::date" would
            // start a parameter named ":date".
            out += u"::";
            ++i;
        } else if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetterOrNumber() || sql[i + 1] == u'_')) {
            int j = i + 1;
            while (j < sql.size() && (sql[j].isLetterOrNumber() || sql[j] == u'_'))
                ++j;
            // The name is kept with its colon, the form in which DbStatement::bindValue looks it
            // up.
            const QString name = sql.mid(i, j - i);
            qsizetype k = params->indexOf(name);
            if (k < 0) {
                params->append(name);
                k = params->size() - 1;
            }
            out += u'$' + QString::number(k + 1);
            // The loop's own ++i then lands on the first character after the name.
            i = j - 1;
        } else if (c == u'?') {
            // The empty name cannot be found by name, so a "?" is bound by its position only.
            params->append(QString());
            out += u'$' + QString::number(params->size());
        } else {
            out += c;
        }
    }
    return out;
}

using namespace pgtext;

// "yyyy-MM-dd" of a date of the years 1000-9999 into `t`, as Qt's
// formatter writes it; false for other years.
bool isoDateBytes(const QDate& d, char (&t)[10]) {
    // Four digits are written for the year, hence the limits. An invalid date gives year 0 and is
    // refused by the same test. For 2024 the digits are 2024 / 1000 = 2, 20 % 10 = 0, 202 % 10 = 2
    // and 2024 % 10 = 4. The ten bytes have no closing NUL, so callers pass the length.
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    if (y < 1000 || y > 9999)
        return false;
    t[0] = char('0' + y / 1000), t[1] = char('0' + y / 100 % 10), t[2] = char('0' + y / 10 % 10);
    t[3] = char('0' + y % 10), t[4] = '-', t[5] = char('0' + m / 10), t[6] = char('0' + m % 10);
    t[7] = '-', t[8] = char('0' + day / 10), t[9] = char('0' + day % 10);
    return true;
}

// A value in PostgreSQL's text format.
QByteArray pgParamText(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return QByteArray::number(v.toLongLong());
    case QMetaType::QString:
        // The type was checked by the case, so the QString inside the variant can be read in place
        // without a copy.
        return static_cast<const QString*>(v.constData())->toUtf8();
    case QMetaType::QDate: {
        char t[10];
        if (isoDateBytes(v.toDate(), t))
            return QByteArray(t, 10);
        return v.toDate().toString("yyyy-MM-dd").toUtf8();
    }
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss.zzz").toUtf8();
    case QMetaType::QTime:
        return v.toTime().toString("HH:mm:ss.zzz").toUtf8();
    case QMetaType::Bool:
        // read as a Boolean, and as 1 or 0 where a number is meant
        return v.toBool() ? "1" : "0";
    case QMetaType::QByteArray:
        // This is the hex input form of bytea: a backslash, an x and two hex digits for each byte.
        return "\\x" + v.toByteArray().toHex();
    default:
        return v.toString().toUtf8();
    }
}

// The type Qt's PostgreSQL driver gives a column of the type `oid`.
QMetaType pgColumnType(Oid oid) {
    // Called for null fields, so that a null still carries the type of its column. An unknown type
    // counts as text.
    switch (oid) {
    case kBoolOid: return QMetaType::fromType<bool>();
    case kInt8Oid: return QMetaType::fromType<qlonglong>();
    case kInt2Oid: case kInt4Oid: case kOidOid: return QMetaType::fromType<int>();
    case kNumericOid: case kFloat4Oid: case kFloat8Oid: return QMetaType::fromType<double>();
    case kDateOid: return QMetaType::fromType<QDate>();
    case kTimeOid: case kTimeTzOid: return QMetaType::fromType<QTime>();
    case kTimestampOid: case kTimestampTzOid: return QMetaType::fromType<QDateTime>();
    case kByteaOid: return QMetaType::fromType<QByteArray>();
    default: return QMetaType::fromType<QString>();
    }
}

// A field in the server's text format (ISO dates: the Qt driver sets the
// date style when it connects) as the value Qt's driver gives.
QVariant pgFieldValue(const char* text, int length, Oid oid) {
    switch (oid) {
    case kBoolOid:
        return QVariant(text[0] == 't');
    case kInt8Oid:
        // Qt's driver gives a bigint that is not negative as unsigned
        if (length > 0 && text[0] == '-')
            return QVariant(qlonglong(QByteArray::fromRawData(text, length).toLongLong()));
        return QVariant(qulonglong(QByteArray::fromRawData(text, length).toULongLong()));
    case kInt2Oid:
    case kInt4Oid:
    case kOidOid:
        return QVariant(QByteArray::fromRawData(text, length).toInt());
    case kNumericOid:
    case kFloat4Oid:
    case kFloat8Oid: {
        // fromRawData only wraps the server's bytes, so it must not outlive the result; the number
        // is read from it at once. PostgreSQL spells the three special values out, and they are
        // matched before the general conversion.
        const QByteArray b = QByteArray::fromRawData(text, length);
        if (b == "NaN")
            return QVariant(qQNaN());
        if (b == "Infinity")
            return QVariant(qInf());
        if (b == "-Infinity")
            return QVariant(-qInf());
        return QVariant(b.toDouble());
    }
    case kDateOid:
        return QVariant(IsoDate(text, length));
    case kTimeOid:
    case kTimeTzOid:
        // Twelve characters are "HH:mm:ss.zzz". PostgreSQL may send six decimals, so
        // "12:34:56.789012" is cut to "12:34:56.789".
        return QVariant(QTime::fromString(QString::fromLatin1(text, qMin(length, 12)), Qt::ISODateWithMs));
    case kTimestampOid:
    case kTimestampTzOid: {
        QString t = QString::fromLatin1(text, length);
        // "+09" → "+09:00", which Qt reads
        if (t.size() > 3 && (t[t.size() - 3] == u'+' || t[t.size() - 3] == u'-'))
            t += u":00";
        const QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
        // A timestamp with time zone is turned into the desk's local time; one without a zone
        // keeps its clock reading.
        return QVariant(oid == kTimestampTzOid ? dt.toLocalTime() : dt);
    }
    case kByteaOid: {
        size_t n = 0;
        // libpq allocates the decoded bytes. They are copied into the QByteArray first and then
        // given back with PQfreemem.
        unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
        const QByteArray b(reinterpret_cast<const char*>(raw), qsizetype(n));
        PQfreemem(raw);
        return QVariant(b);
    }
    default:
        return QVariant(QString::fromUtf8(text, length));
    }
}

// The clerk's words for a failure of the kind `state` (PostgreSQL's
// SQLSTATE, or SQLite's result code as Qt reports it).
QString failureInWords(const QString& state, const QString& serverText) {
    const QString t = serverText.toLower();
    // Matches either a SQLSTATE or a part of SQLite's message. The message is needed because
    // SQLite's primary code 19 stands for all constraint failures and does not tell which kind it
    // was.
    auto is = [&](const char* pgState, const char* liteText) {
        return state == QLatin1String(pgState) || (liteText && t.contains(QLatin1String(liteText)));
    };
    // a message raised by the database's own rules (a trigger): written for
    // the reader, it is the words
    if (state == "P0001" || ((state == "19" || state == "1811") && !t.contains("constraint failed")))
        return serverText.trimmed();
    if (is("23505", "unique constraint failed"))
        return QStringLiteral("같은 값의 자료가 이미 있습니다.");
    if (is("23502", "not null constraint failed"))
        return QStringLiteral("꼭 있어야 할 값이 비어 있습니다.");
    if (is("23503", "foreign key constraint failed"))
        return QStringLiteral("관련된 다른 자료와 맞지 않아 처리하지 못했습니다.");
    // The general class comes after the three kinds above; tested earlier, it would swallow their
    // more exact words.
    if (state.startsWith("23") || t.contains("constraint failed"))
        return QStringLiteral("허용되지 않는 값이 있어 처리하지 못했습니다.");
    // These two codes have to be tested before the class "22" below for the same reason.
    if (state == "22001" || state == "22003")
        return QStringLiteral("입력한 값이 너무 길거나 큽니다.");
    if (state.startsWith("22") || t.contains("datatype mismatch"))
        return QStringLiteral("입력한 값의 형식이 맞지 않습니다.");
    if (DbError::IsRetryableState(state) || state == "6" || state == "55P03" || t.contains("database is locked"))
        return QStringLiteral("다른 사용자의 작업과 겹쳐 처리하지 못했습니다. 잠시 뒤에 다시 하십시오.");
    if (state == "25P02")
        return QStringLiteral("앞선 작업이 실패하여 이 작업을 하지 않았습니다.");
    if (state == "57014")
        return QStringLiteral("작업이 취소되었습니다.");
    if (state.startsWith("53") || state == "13" || t.contains("disk is full") || t.contains("no space"))
        return QStringLiteral("데이터를 저장할 디스크 공간이나 메모리가 부족합니다.");
    if (state == "8" || t.contains("readonly") || t.contains("read-only"))
        return QStringLiteral("데이터베이스에 쓸 수 없습니다 (읽기 전용).");
    if (state == "10" || state == "11" || state == "26" || state.startsWith("58") || state.startsWith("XX"))
        return QStringLiteral("데이터베이스 파일을 읽거나 쓰지 못했습니다.");
    // begin() recognises this case by a part of the sentence returned here, so a change of the
    // wording has to be made there too.
    if (state == "42P01" || state == "42703" || state == "42883" || t.contains("no such table") ||
        t.contains("no such column"))
        return QStringLiteral("데이터베이스의 구조가 이 프로그램과 맞지 않습니다 (표나 열이 없습니다).");
    if (state == "42501")
        return QStringLiteral("데이터베이스에서 이 작업을 할 권한이 없습니다.");
    return QStringLiteral("데이터베이스 작업을 하지 못했습니다.");
}

QString nulTextMessage() {
    return QStringLiteral("입력한 글자 가운데 저장할 수 없는 문자(NUL, 코드 0)가 있습니다. "
                          "그 문자를 지우고 다시 하십시오.");
}

}  // namespace

PGconn* PgHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    // The driver hands out its handle inside a QVariant. The type name is checked before the cast,
    // so a connection of the other engine gives null instead of a pointer of the wrong type.
    QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        return nullptr;
    // The variant stores the pointer itself, so constData() is the address of that pointer. The
    // session still belongs to Qt's driver: callers must not finish it, and it is gone once the
    // connection closes.
    return *static_cast<PGconn* const*>(handle.constData());
}

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    // The same check as in PgHandle: a PostgreSQL connection gives null here.
    QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

DbError StatementFailure(const QString& serverText, const QString& state, const QString& sql) {
    // The server's text up to its detail lines: "DETAIL:  Key (주민번호)=(...)".
    QString text = serverText;
    // The detail lines may quote values of the row, which belong neither in the log nor in the
    // message. Each marker found shortens the text, so the cut ends at the first of them whatever
    // their order.
    for (const char* cut : {"\nDETAIL:", "\nHINT:", "\nCONTEXT:"})
        if (const qsizetype at = text.indexOf(QLatin1String(cut)); at >= 0)
            text.truncate(at);
    // The log gets the server's text and the statement on one line; the clerk sees only the words
    // made below.
    DeskLog("DB", QString("%1%2 | %3").arg(state.isEmpty() ? QString() : "[" + state + "] ", text.trimmed(),
                                           sql.simplified()));
    QString words = failureInWords(state, text.trimmed());
    // A message raised by the database's own rules is shown as written, and a failure without a
    // state has no code to show.
    if (!state.isEmpty() && state != "P0001")
        words += QString(" (오류 코드 %1)").arg(state);
    return DbError(words, state);
}

void RefuseNulText(const QVariant& value) {
    // PostgreSQL cannot store a NUL in a text, and a parameter passed as a C string would end at
    // it. Refusing it before the run gives both engines the same rule. Values of other types pass
    // unchecked.
    if (value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw DbError(nulTextMessage());
}

void RefuseNulText(const QVariantList& values) {
    for (const QVariant& v : values)
        RefuseNulText(v);
}

// ---------------------------------------------------------------- DbConfig

DbConfig DbConfig::fromSettings(QString* error) {
    DbConfig c;
    const QString file = "Environment.ini";
    // A settings file that cannot be read gives "Null" for each key, and without an address that
    // would mean SQLite. The problem is therefore reported before any key is read.
    if (const QString problem = SettingsFileProblem(file); !problem.isEmpty()) {
        if (error)
            *error = problem;
        return c;
    }
    const QString ip = ReadIniValue(file, "SYSTEM", "DBSvrIP");
    const QString portText = ReadIniValue(file, "SYSTEM", "DBDSPort");
    const QString engine = ReadIniValue(file, "SYSTEM", "DBEngine");
    if (!isNullSetting(engine)) {
        if (engine.compare("SQLite", Qt::CaseInsensitive) == 0)
            c.engine = Engine::SQLite;
        else if (engine.compare("PostgreSQL", Qt::CaseInsensitive) == 0)
            c.engine = Engine::PostgreSQL;
        else if (error) {
            *error = QString("Environment.ini [SYSTEM] DBEngine=%1: SQLite 또는 PostgreSQL 이어야 합니다.")
                         .arg(engine);
            return c;
        }
    } else {
        // Without DBEngine the server address decides: one that is set means PostgreSQL, none
        // means SQLite.
        c.engine = isNullSetting(ip) ? Engine::SQLite : Engine::PostgreSQL;
    }
    c.host = ip == "Null" ? QString() : ip.trimmed();
    if (!isNullSetting(portText)) {
        bool ok = false;
        // toInt refuses text around the digits, and the range test leaves 1 to 65535.
        int port = portText.trimmed().toInt(&ok);
        if (!ok || port <= 0 || port > 65535) {
            if (error)
                *error = QString("Environment.ini [SYSTEM] DBDSPort=%1: 포트 번호가 아닙니다.").arg(portText);
            return c;
        }
        c.port = port;
    }
    // Turns "Null" and blank into an empty text, so the code below has one test for a setting that
    // is not there.
    auto opt = [&](const char* key) {
        QString v = ReadIniValue(file, "SYSTEM", key);
        return isNullSetting(v) ? QString() : v.trimmed();
    };
    // The default database name of DbConfig stands unless the setting gives another one.
    if (QString db = opt("DBName"); !db.isEmpty())
        c.database = db;
    c.user = opt("DBUser");
    c.service = opt("DBService");
    c.folder = opt("DBFolder");
    if (c.folder.isEmpty()) {
        // Only this default folder is marked to be created when it is missing; a folder named in
        // the settings does not get that mark here.
        c.folder = AppPath() + "data";
        c.createFolder = true;
    } else if (QDir::isRelativePath(c.folder)) {
        // A relative folder counts from the program folder, not from the directory the program was
        // started in.
        c.folder = AppPath() + c.folder;
    }
    // On success the error text is emptied, so a caller can tell the outcome by whether it is
    // empty.
    if (error)
        error->clear();
    return c;
}

// Reads a conninfo text of key=value parts divided by blanks, so a value must not contain a blank.
// Keys without a field of their own are passed on: "host=h sslmode=disable connect_timeout=3" sets
// host and leaves the options "sslmode=disable;connect_timeout=3".
DbConfig DbConfig::fromConnInfo(const QString& conninfo) {
    DbConfig c;
    c.engine = Engine::PostgreSQL;
    c.port = 5432;
    QStringList extra;
    for (const QString& part : conninfo.split(' ', Qt::SkipEmptyParts)) {
        int eq = part.indexOf('=');
        if (eq < 0)
            continue;
        // The split is at the first "=", so a value may itself contain one.
        QString k = part.left(eq), v = part.mid(eq + 1);
        if (k == "host")
            c.host = v;
        else if (k == "port")
            c.port = v.toInt();
        else if (k == "dbname")
            c.database = v;
        else if (k == "user")
            c.user = v;
        else if (k == "service")
            c.service = v;
        else
            extra << part;
    }
    // Qt's connect options are divided by semicolons, not by blanks.
    c.options = extra.join(';');
    return c;
}

QString DbConfig::describe() const {
    if (engine == Engine::SQLite)
        return QString("SQLite %1").arg(folder);
    return QString("PostgreSQL %1:%2/%3").arg(host.isEmpty() ? "(local)" : host).arg(port).arg(database);
}

// ------------------------------------------------------------ DbConnection

DbConnection::DbConnection() : name_(QString("vave-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1))) {}

DbConnection::~DbConnection() { close(); }

// The false keeps Qt from opening a closed connection behind the caller's back; opening again is
// the work of ensureConnected().
QSqlDatabase DbConnection::database() const { return QSqlDatabase::database(name_, false); }

bool DbConnection::isOpen() const {
    return QSqlDatabase::contains(name_) && database().isOpen();
}

// Closes what was open, then opens the configured engine. Any failure ends in close(), so a
// connection is either fully set up or not there at all. config_ is kept even after a failure,
// which lets ensureConnected() try the same settings again later.
bool DbConnection::open(const DbConfig& config, QString* error) {
    close();
    config_ = config;
    QString err;
    if (config.engine == DbConfig::Engine::SQLite) {
        QDir dir(config.folder);
        // An error text from the preparation stops the opening before SQLite could touch the
        // folder.
        err = PrepareSqliteFolder(config.folder, config.createFolder);
        if (err.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name_);
            db.setDatabaseName(dir.filePath("vave.db"));
            // A statement that meets a lock waits for up to 15 seconds before it fails as busy.
            db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=15000");
            if (!db.open()) {
                err = QString("SQLite 데이터베이스를 열 수 없습니다 (%1): %2")
                          .arg(dir.filePath("vave.db"), sqlError(db.lastError()));
            } else {
                try {
                    // Each schema is a file of its own beside vave.db. These names are what
                    // mapSql() writes into statements. A schema name cannot be a bound parameter
                    // and is put into the text; the path can be, so quotes in a folder name do no
                    // harm.
                    for (const char* schema : {"custom", "zip", "rule"}) {
                        QSqlQuery q(db);
                        q.prepare(QString("attach database :file as %1").arg(schema));
                        q.bindValue(":file", dir.filePath(QString(schema) + ".db"));
                        if (!q.exec())
                            throw DbError(sqlError(q.lastError()));
                    }
                    execute("pragma foreign_keys = off");
                    // A page cache of 32 MB for the ledger: a batch import
                    // changes many customers in one transaction, and a
                    // smaller cache spills changed pages to the file before
                    // the commit (a journal sync each time).
                    execute("pragma custom.cache_size = -32000");
                    // The ledger's rollback journal is kept between
                    // transactions (its header zeroed) instead of being
                    // created and deleted by each one: a commit then needs
                    // no sync of the folder, which more than doubles the
                    // rate of one-payment commits on a slow disk.  Atomic
                    // commits, across attached files too, stay as they are.
                    execute("pragma custom.journal_mode = persist");
                    err = CheckSqliteWritable(db, config.folder);
                } catch (const DbError& e) {
                    err = QString("SQLite 데이터베이스를 열 수 없습니다 (%1): %2").arg(config.folder, e.message());
                }
            }
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name_);
        if (!config.host.isEmpty())
            db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        if (!config.user.isEmpty())
            db.setUserName(config.user);
        // The options are collected as one list and joined with semicolons; the connection attempt
        // gives up after 5 seconds.
        QStringList opts;
        opts << "connect_timeout=5" << "application_name=고객관리";
        if (!config.service.isEmpty())
            opts << "service=" + config.service;
        if (!config.options.isEmpty())
            opts << config.options;
        db.setConnectOptions(opts.join(';'));
        if (!db.open()) {
            err = QString("데이터 서버에 연결할 수 없습니다: Environment.ini [SYSTEM] DBSvrIP=%1, DBDSPort=%2 "
                          "(데이터베이스 %3): %4")
                      .arg(config.host.isEmpty() ? "Null" : config.host)
                      .arg(config.port)
                      .arg(config.database, sqlError(db.lastError()));
        } else {
            try {
                // Lets statements name tables without a schema; PostgreSQL searches the schemas in
                // this order.
                execute("set search_path to custom, zip, rule, public");
                execute("set client_min_messages to warning");
            } catch (const DbError& e) {
                err = e.message();
            }
        }
    }
    if (!err.isEmpty()) {
        // Removes a session that opened but could not be set up, so isOpen() is false after a
        // failure.
        close();
        if (error)
            *error = err;
        return false;
    }
    if (error)
        error->clear();
    return true;
}

void DbConnection::Run(DbStatement& statement) { statement.connection().run(statement); }

void DbConnection::close() {
    // The statements go first: SQLite's handles have to be finalized before their database can
    // close, and PostgreSQL results are freed with them.
    dropStatements();
    if (!QSqlDatabase::contains(name_))
        return;
    {
        // The block ends the life of this QSqlDatabase copy before removeDatabase(), which needs
        // that no copy is left in use.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    // The next session starts with no transaction and no mark of the old failure.
    broken_ = false;
    depth_ = 0;
    failed_ = false;
    lost_ = false;
    savepoints_.clear();
}

void DbConnection::dropStatements() {
    // the server's statements end with the session
    statements_.clear();
}

bool DbConnection::connectionBroken() const {
    // SQLite has no server to lose, and a connection that was never added counts as closed, not as
    // broken.
    if (!isPostgres() || !QSqlDatabase::contains(name_))
        return false;
    // broken_ carries what failWith() learned from the server's error code, which may be earlier
    // than libpq's own status shows it.
    if (broken_)
        return true;
    PGconn* pg = PgHandle(database());
    return !pg || PQstatus(pg) == CONNECTION_BAD;
}

// A lost PostgreSQL connection (a restarted server, a dropped network, a
// terminated backend) is opened again with the same settings at the next use
// outside a transaction.  Inside the transaction it broke, nothing runs: the
// transaction is gone, and what it wrote is not written again.
void DbConnection::ensureConnected() {
    // Once the session is lost, each later use inside the same transaction fails the same way
    // until the outermost commit or rollback clears the mark.
    if (lost_ && depth_ > 0)
        throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
    const bool broken = connectionBroken();
    if (isOpen() && !broken)
        return;
    if (broken && depth_ > 0) {
        lost_ = true;
        // The prepared names existed only in the session that is gone.
        statements_.clear();
        throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
    }
    if (config_.engine == DbConfig::Engine::PostgreSQL && !config_.database.isEmpty() && depth_ == 0) {
        // A copy, because open() assigns config_ while it still reads its argument.
        const DbConfig config = config_;
        QString err;
        if (open(config, &err))
            return;
        throw DbError(err, DbError::LostConnectionState());
    }
    throw DbError("데이터 서버에 연결되어 있지 않습니다.");
}

void DbConnection::fail(const QSqlError& error, const QString& sql) {
    failWith(sqlError(error), error.nativeErrorCode(), sql);
}

void DbConnection::failPg(pg_result* result, const QString& sql) {
    // Takes over the result: its text and state are read first, then it is freed. failWith()
    // throws, so callers must not clear the result again after this call.
    PGconn* pg = PgHandle(database());
    const QString text = ServerText(result, pg);
    const QString code = ResultState(result);
    PQclear(result);
    failWith(text, code, sql);
}

// Ends in a throw on both paths, and callers rely on that to stop. A broken session becomes the
// lost-connection error with its own state; any other failure goes through StatementFailure().
void DbConnection::failWith(const QString& serverText, const QString& state, const QString& statementText) {
    // a copy: the statement may go with the cache below
    const QString sql = statementText;
    lastState_ = state;
    // the server ended the session (terminated backend, shutdown): libpq
    // may not have seen the socket close yet
    if (isPostgres() && (lastState_.startsWith("08") || lastState_ == "57P01" || lastState_ == "57P02" ||
                         lastState_ == "57P03"))
        broken_ = true;
    if (connectionBroken()) {
        lastState_ = DbError::LostConnectionState();
        // the cached statements went with the session
        statements_.clear();
        // The mark is needed only inside a transaction, whose earlier work is gone. Outside one,
        // the next use simply connects again.
        if (depth_ > 0)
            lost_ = true;
        DeskLog("DB", QString("[%1] %2 | %3").arg(lastState_, serverText, sql.simplified()));
        throw DbError(LostConnectionMessage(), lastState_);
    }
    throw StatementFailure(serverText, lastState_, sql);
}

// The connection went while the server had the COMMIT: the server may have
// committed before the answer was lost, so the work is neither reported as
// done nor as not done.  The next use connects again.
void DbConnection::failCommit(const QSqlError& error) {
    // Lets fail() do the logging and the sorting of the error, then changes only the
    // lost-connection case. Any other commit failure passes on as it is.
    try {
        fail(error, QStringLiteral("commit"));
    } catch (const DbError& e) {
        if (!e.connectionLost())
            throw;
        lastState_ = DbError::UnknownOutcomeState();
        throw DbError(UnknownOutcomeMessage(), lastState_);
    }
}

DbStatement& DbConnection::prepared(const QString& sql) {
    // Statements are kept by their exact SQL text. The returned reference stays good only while
    // the statement is in the cache, which is emptied when it is full, when the session is lost
    // and on close.
    ensureConnected();
    auto it = statements_.find(sql);
    if (it != statements_.end() && it->second->stale_) {
        // the server's plan no longer fits the tables: prepared again under
        // a new name (the old one goes with the session, or now when the
        // transaction can still take a statement)
        PGconn* pg = PgHandle(database());
        if (pg && PQtransactionStatus(pg) != PQTRANS_INERROR)
            PQclear(PQexec(pg, ("deallocate " + it->second->pgName_).constData()));
        statements_.erase(it);
        it = statements_.end();
    }
    // The same text gives the same object, so preparing it again ends a walk through its rows that
    // is still under way.
    if (it != statements_.end()) {
        // no value of the last run stays bound
        it->second->finish();
        it->second->resetValues();
        return *it->second;
    }
    PGconn* pg = isPostgres() ? PgHandle(database()) : nullptr;
    // In a failed PostgreSQL transaction the server refuses "deallocate", so the cache may grow
    // past its limit until that transaction ends.
    if (statements_.size() >= kStatementCacheSize && (!pg || PQtransactionStatus(pg) != PQTRANS_INERROR)) {
        if (pg) {
            // The names have to be freed on the server as well as here, or they would stay until
            // the session ends. On failure failPg() frees r and throws, so the clear below is for
            // success alone.
            PGresult* r = PQexec(pg, "deallocate all");
            const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
            if (!ok)
                failPg(r, "deallocate all");
            PQclear(r);
        }
        statements_.clear();
    }
    std::unique_ptr<DbStatement> st(new DbStatement(this, sql));
    if (pg) {
        // The serial only goes up, so a name is not used twice, even after the cache was emptied
        // or a stale statement was replaced.
        st->pgName_ = "vave_" + QByteArray::number(++statementSerial_);
        const QByteArray text = numberedPlaceholders(sql, &st->pgParams_).toUtf8();
        // No parameter types are given, so the server works them out from the statement.
        PGresult* r = PQprepare(pg, st->pgName_.constData(), text.constData(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            failPg(r, sql);
        PQclear(r);
        // One value for each $n; a name used twice in the text shares one place.
        st->pgValues_.resize(st->pgParams_.size());
    } else {
        sqlite3* lite = SqliteHandle(database());
        if (!lite)
            throw DbError("데이터 서버에 연결되어 있지 않습니다.");
        // The length passed below includes the NUL that closes the QByteArray, which SQLite allows
        // and can use to save a copy of the text. The persistent flag tells it that the statement
        // will be kept for long.
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(lite, text.constData(), int(text.size()) + 1, SQLITE_PREPARE_PERSISTENT,
                                          &st->lite_, &tail);
        if (rc != SQLITE_OK) {
            // The message is copied before anything else is done on the handle, since a later call
            // may replace it.
            const QString e = QString::fromUtf8(sqlite3_errmsg(lite));
            st.reset();
            failWith(e, QString::number(rc), sql);
        }
        if (!st->lite_) {
            // nothing but blanks or a comment: Qt's driver refuses it too
            st.reset();
            failWith(QStringLiteral("No query"), QString(), sql);
        }
        // SQLite compiles only the first statement and points tail at the rest. Blanks after it
        // are fine; anything else is refused, since it would otherwise be left out without a word.
        if (tail && QByteArray(tail).trimmed().size() > 0) {
            st.reset();
            failWith(QStringLiteral("Unable to execute multiple statements at a time"),
                     QString::number(SQLITE_MISUSE), sql);
        }
        st->liteValues_.resize(sqlite3_bind_parameter_count(st->lite_));
        st->liteTypes_.resize(sqlite3_column_count(st->lite_));
    }
    // The statement lives on the heap, so this reference stays right when the pointer moves into
    // the map.
    DbStatement& kept = *st;
    statements_[sql] = std::move(st);
    return kept;
}

// Ends all open walks but keeps the statements prepared. An unfinished SQLite read holds its lock
// on the file, and a PostgreSQL result holds its rows in memory.
void DbConnection::finishStatements() {
    for (auto& [sql, st] : statements_)
        if (st->isActive())
            st->finish();
}

void DbConnection::run(DbStatement& statement) {
    // A new run drops the earlier result first; SQLite also refuses to bind values to a statement
    // that is still in the middle of its rows.
    statement.finish();
    for (const QVariant& v : statement.lite_ ? statement.liteValues_ : statement.pgValues_)
        RefuseNulText(v);
    if (statement.lite_) {
        sqlite3_stmt* st = statement.lite_;
        sqlite3* lite = sqlite3_db_handle(st);
        int rc = SQLITE_OK;
        // SQLite counts parameters from 1 and the list from 0. The first value that cannot be
        // bound stops the loop, and its code is reported below.
        for (int k = 0; k < statement.liteValues_.size() && rc == SQLITE_OK; ++k)
            rc = statement.bindLite(k + 1, statement.liteValues_[k]);
        if (rc == SQLITE_OK) {
            // the first step now, as Qt's driver does: a failure (a busy
            // database, a constraint) is the run's
            rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                // The first row is fetched already. The mark makes the first next() hand it out
                // instead of stepping past it.
                statement.litePending_ = true;
                statement.takeLiteRow();
            } else if (rc == SQLITE_DONE) {
                // Without rows the statement is reset at once, which lets go of its lock; next()
                // then sees that it is no longer busy.
                sqlite3_reset(st);
            }
        }
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            // The text is taken before the reset, and the bindings are cleared so that the cached
            // statement keeps no values of the failed run.
            const QString e = QString::fromUtf8(sqlite3_errmsg(lite));
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            failWith(e, QString::number(rc), statement.sql());
        }
        // Active even without a row, so that columnCount() and columnName() can describe an empty
        // result.
        statement.liteActive_ = true;
        lastState_.clear();
        return;
    }
    PGconn* pg = PgHandle(database());
    if (!pg || connectionBroken())
        failWith("no connection", DbError::LostConnectionState(), statement.sql());
    const int n = int(statement.pgValues_.size());
    // texts owns the bytes and pointers only refers to them, so both have to live until the call
    // returns. Both have their full size from the start. A pointer left null is sent as SQL NULL.
    QVector<QByteArray> texts(n);
    QVector<const char*> pointers(n, nullptr);
    for (int k = 0; k < n; ++k) {
        const QVariant& v = statement.pgValues_[k];
        const int type = v.metaType().id();
        // An invalid date or timestamp has no text form and is sent as NULL, as on SQLite.
        if (v.isNull() || (type == QMetaType::QDate && !v.toDate().isValid()) ||
            (type == QMetaType::QDateTime && !v.toDateTime().isValid()))
            continue;
        texts[k] = pgParamText(v);
        pointers[k] = texts[k].constData();
    }
    // (a streamed read still open makes libpq refuse: "another command is
    // already in progress"; its rows are never dropped here)
    PGresult* r = PQexecPrepared(pg, statement.pgName_.constData(), n, pointers.constData(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // "cached plan must not change result type": a table of the
        // statement changed since it was prepared
        if (ResultState(r) == QLatin1String("0A000"))
            statement.stale_ = true;
        failPg(r, statement.sql());
    }
    // The statement owns the result from here on and frees it in finish(). Row -1 stands before
    // the first row.
    statement.result_ = r;
    statement.row_ = -1;
    lastState_.clear();
}

QString DbConnection::mapSql(const QString& sql) const {
    // The part in front keeps the match to a whole name: "db2.t" becomes "custom.t", while
    // "mydb2.t" and "x.db2.t" stay as they are. The plain search below spares most texts without
    // the prefix the cost of the expression.
    static const QRegularExpression db2(R"((?<![\w.])db2\.)");
    static const QRegularExpression zipcode(R"((?<![\w.])zipcode\.)");
    QString s = sql;
    if (s.contains("db2."))
        s.replace(db2, "custom.");
    if (s.contains("zipcode."))
        s.replace(zipcode, "zip.");
    return s;
}

void DbConnection::execute(const QString& sql) {
    ensureConnected();
    QSqlQuery q(database());
    if (!q.exec(sql)) {
        // The error is copied before finish(), which resets the query. The query is ended before
        // the throw, so it is not left open on the connection while the caller rolls back.
        const QSqlError e = q.lastError();
        q.finish();
        fail(e);
    }
}

void DbConnection::begin() {
    // An inner begin only counts; the real transaction is the outermost one. A step that fails at
    // an inner level therefore undoes the whole, unless beginSavepoint() made that level.
    if (depth_ > 0) {
        if (lost_)
            throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
        ++depth_;
        return;
    }
    // Before the depth is raised, because a lost session may be opened again only at depth 0.
    ensureConnected();
    depth_ = 1;
    failed_ = false;
    lost_ = false;
    savepoints_.clear();
    if (isPostgres()) {
        if (!database().transaction()) {
            // The depth goes back first, so that failWith() does not take the transaction for one
            // that had begun.
            depth_ = 0;
            fail(database().lastError());
        }
    } else {
        // Take the write lock of "custom" now: two desks that both read and
        // then write would otherwise meet a busy error at their first write.
        // Not "begin immediate": that puts all four attached files into a
        // write transaction, and SQLite then commits every transaction as a
        // multi-file one (a super-journal and about twice the syncs) even
        // when only one file changed.  A write statement that changes nothing
        // locks "custom" alone; "zip" and "rule" are locked when first written,
        // and a transaction that writes several files still commits them
        // atomically through the super-journal.
        try {
            execute("begin");
            try {
                // The condition holds for no row, so nothing is deleted, yet the statement takes
                // the lock. The handler below knows a missing table by a part of the sentence that
                // failureInWords() gives for it.
                execute("delete from custom.schema_version where 0 = 1");
            } catch (const DbError& e) {
                // before the first migration the lock comes with the first
                // write; a busy database is an error as before
                if (!e.message().contains("표나 열이 없습니다"))
                    throw;
            }
        } catch (...) {
            depth_ = 0;
            // A direct query whose outcome is not looked at: the begin itself may have failed, and
            // then there is nothing to roll back. The first error goes on to the caller.
            QSqlQuery q(database());
            q.exec("rollback");
            throw;
        }
    }
}

void DbConnection::beginImmediate() {
    if (depth_ > 0)
        throw DbError("an immediate transaction cannot nest");
    if (isPostgres()) {
        // An ordinary transaction does here, since the immediate form is SQLite's own.
        begin();
        return;
    }
    ensureConnected();
    execute("begin immediate");
    // Set only after the statement worked; if it throws, the depth stays 0 and no rollback is
    // owed.
    depth_ = 1;
    failed_ = false;
    lost_ = false;
    savepoints_.clear();
}

void DbConnection::beginSavepoint() {
    if (depth_ == 0) {
        // With no transaction open, this level is the transaction itself and gets no entry in
        // savepoints_; commit() and rollback() then treat it as a plain one.
        begin();
        return;
    }
    if (lost_)
        throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
    // A failed transaction can only be rolled back, so no further work is started in it.
    if (failed_)
        throw DbError("an inner step of the transaction failed; nothing was saved");
    // The name comes from the new level: at depth 1 it is vave_2, and the depth then becomes 2.
    // The entry keeps the level with the failure mark of that moment, for endSavepointLevel().
    execute(QString("savepoint vave_%1").arg(depth_ + 1));
    ++depth_;
    savepoints_.append({depth_, failed_});
}

// Ends the savepoint at the current level: released when `keep`, else
// rolled back to (its own changes undone, the outer transaction kept).
void DbConnection::endSavepointLevel(bool keep) {
    const QPair<int, bool> level = savepoints_.takeLast();
    const QString name = QString("vave_%1").arg(level.first);
    // The level is taken off before any statement runs, so it is gone even if the database then
    // reports an error.
    --depth_;
    if (lost_)
        return;
    if (!keep) {
        // Rolling back to a savepoint leaves it in place, so the release below is needed in this
        // case too.
        execute("rollback to savepoint " + name);
        // What failed inside the savepoint is undone, so the outer transaction gets back the mark
        // it had before.
        failed_ = level.second;
    }
    execute("release savepoint " + name);
}

void DbConnection::commit() {
    if (depth_ <= 0)
        throw DbError("commit without a transaction");
    // The last savepoint's level tells whether this commit ends a savepoint or a plain inner
    // level. After begin, beginSavepoint and begin the depth is 3 and the last savepoint is 2: the
    // first commit only counts down, the second releases vave_2 and the third commits.
    if (!savepoints_.isEmpty() && savepoints_.last().first == depth_) {
        if (failed_ || lost_) {
            endSavepointLevel(false);
            if (lost_)
                throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
            throw DbError("an inner step of the transaction failed; nothing was saved");
        }
        endSavepointLevel(true);
        return;
    }
    if (--depth_ > 0)
        return;
    if (lost_) {
        // The transaction ends here, so the mark is cleared and the next use may connect again.
        lost_ = false;
        throw DbError(LostConnectionMessage(), DbError::LostConnectionState());
    }
    if (failed_) {
        // The count is already 0 here and rollback() would return at once; with 1 it takes its
        // outermost path.
        depth_ = 1;
        rollback();
        throw DbError("an inner step of the transaction failed; nothing was saved");
    }
    if (isPostgres()) {
        if (!database().commit()) {
            // The error is copied before the rollback, which could replace it. A dead session gets
            // no rollback, since the server ends its transaction itself.
            const QSqlError e = database().lastError();
            if (!connectionBroken())
                database().rollback();
            failCommit(e);
        }
    } else {
        try {
            execute("commit");
        } catch (...) {
            try {
                // A commit that fails, for instance as busy, can leave SQLite's transaction open,
                // and the next begin would then be refused. An error of this rollback is dropped
                // so that the caller gets the commit's own error.
                execute("rollback");
            } catch (...) {
            }
            throw;
        }
    }
}

void DbConnection::rollback() {
    // Does nothing without a transaction. Errors of the database are kept inside this method, so
    // the destructor of Transaction can call it.
    if (depth_ <= 0)
        return;
    if (!savepoints_.isEmpty() && savepoints_.last().first == depth_) {
        try {
            endSavepointLevel(false);
        } catch (const DbError&) {
            // the savepoint could not be rolled back to: the whole
            // transaction must go
            failed_ = true;
        }
        return;
    }
    if (depth_ > 1) {
        // A plain inner level cannot be undone alone. It is marked instead: after begin, begin and
        // rollback, the outer commit rolls everything back and throws.
        --depth_;
        failed_ = true;
        return;
    }
    depth_ = 0;
    failed_ = false;
    savepoints_.clear();
    // The transaction went with its session, so there is nothing to send; clearing the mark allows
    // a new connection.
    if (lost_) {
        lost_ = false;
        return;
    }
    if (!isOpen() || connectionBroken())
        return;
    if (isPostgres()) {
        database().rollback();
    } else {
        QSqlQuery q(database());
        q.exec("rollback");
    }
}

// ------------------------------------------------------------- DbStatement

namespace {

// An integer in the server's text form; false when it is not one.
bool pgInteger(const char* t, int n, qint64* out) {
    // Twenty characters are the longest value of 64 bits with its sign, -9223372036854775808.
    if (n <= 0 || n > 20)
        return false;
    int i = 0;
    const bool negative = t[0] == '-';
    if (negative)
        i = 1;
    if (i >= n)
        return false;
    quint64 v = 0;
    for (; i < n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        // An overflow wraps round, and dividing back then does not give v. With v =
        // 1844674407370955161 and the digit 6 the sum is 2^64, which wraps to 0, and 0 / 10 is not
        // v.
        const quint64 next = v * 10 + quint64(t[i] - '0');
        if (next / 10 != v)
            return false;   // beyond 64 bits: the general reader
        v = next;
    }
    // The negative side reaches one further: 9223372036854775808 is accepted only with a minus.
    // Negating the unsigned value gives that lowest number without a signed overflow.
    if (negative ? v > quint64(std::numeric_limits<qint64>::max()) + 1 : v > quint64(std::numeric_limits<qint64>::max()))
        return false;
    *out = negative ? qint64(0 - v) : qint64(v);
    return true;
}

}  // namespace

// Only notes its origin; DbConnection::prepared() fills in the handle or the server name. From
// then on a set lite_ marks a SQLite statement, and the other methods choose their path by it.
DbStatement::DbStatement(DbConnection* connection, const QString& sql) : conn_(connection), sql_(sql) {}

DbStatement::~DbStatement() {
    // Frees the PostgreSQL result or resets the SQLite statement. The name prepared on the
    // PostgreSQL server is not freed here; DbConnection does that while it empties its cache, or
    // the session's end does.
    finish();
    if (lite_)
        sqlite3_finalize(lite_);
}

void DbStatement::resetValues() {
    // An empty variant is sent as NULL, so a parameter the next caller forgets to bind is NULL and
    // not the value of an earlier run.
    if (lite_) {
        for (QVariant& v : liteValues_)
            v = QVariant();
        return;
    }
    for (QVariant& v : pgValues_)
        v = QVariant();
}

QVariantList DbStatement::values() const {
    if (lite_)
        return QVariantList(liteValues_.begin(), liteValues_.end());
    return QVariantList(pgValues_.begin(), pgValues_.end());
}

// Binds as Qt's SQLite driver binds: texts and dates as texts (dates and
// times in ISO form), integers and Booleans as integers.
int DbStatement::bindLite(int index, const QVariant& value) {
    sqlite3_stmt* st = lite_;
    if (liteNullValue(value))
        return sqlite3_bind_null(st, index);
    switch (value.metaType().id()) {
    case QMetaType::QByteArray: {
        const QByteArray b = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. That is needed here and
        // below, because the local values are gone before the statement runs.
        return sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(st, index, value.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, index, value.toDouble());
    // An unsigned int may be above the largest int, so it takes the 64-bit call.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(st, index, value.toLongLong());
    case QMetaType::QDateTime: {
        const QString t = value.toDateTime().toString(Qt::ISODateWithMs);
        // The length is in bytes, two for each QChar: 23 characters are 46 bytes.
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QTime: {
        const QString t = value.toTime().toString(u"hh:mm:ss.zzz");
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QDate: {
        // "yyyy-MM-dd" without Qt's general formatter
        if (char t[10]; isoDateBytes(value.toDate(), t))
            return sqlite3_bind_text(st, index, t, 10, SQLITE_TRANSIENT);
        // Reached for years outside 1000 to 9999; invalid dates were bound as NULL above.
        const QString t = value.toString();
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    case QMetaType::QString: {
        const QString& t = *static_cast<const QString*>(value.constData());
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = value.toString();
        return sqlite3_bind_text16(st, index, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Positions count from 0, and one outside the statement is ignored. The value is only stored;
// run() sends it.
void DbStatement::bindValue(int position, const QVariant& value) {
    if (lite_) {
        if (position >= 0 && position < liteValues_.size())
            liteValues_[position] = value;
        return;
    }
    if (position >= 0 && position < pgValues_.size())
        pgValues_[position] = value;
}

void DbStatement::bindValue(const QString& name, const QVariant& value) {
    // Accepts the name with or without its colon.
    const QString n = name.startsWith(u':') ? name : ":" + name;
    if (lite_) {
        // a name the statement does not have binds nothing (as Qt's binding)
        const int k = sqlite3_bind_parameter_index(lite_, n.toUtf8().constData());
        // SQLite numbers parameters from 1 and gives 0 for a name it does not know.
        if (k > 0)
            liteValues_[k - 1] = value;
        return;
    }
    // a name the statement does not have binds nothing (as Qt's binding)
    const qsizetype k = pgParams_.indexOf(n);
    if (k >= 0)
        pgValues_[k] = value;
}

bool DbStatement::next() {
    if (lite_) {
        // Cleared first, so that value() and kind() give nothing once the walk has ended.
        liteRow_ = false;
        if (!liteActive_)
            return false;
        if (litePending_) {
            litePending_ = false;
            liteRow_ = true;
            return true;
        }
        // Stepping a statement that was reset would run it again from its first row.
        if (sqlite3_stmt_busy(lite_) == 0)
            return false;   // past the last row (reset there)
        const int rc = sqlite3_step(lite_);
        if (rc == SQLITE_ROW) {
            liteRow_ = true;
            takeLiteRow();
            return true;
        }
        if (rc == SQLITE_DONE) {
            sqlite3_reset(lite_);
            return false;
        }
        // a step that failed ends the walk like the last row: not a result
        sqlite3* lite = sqlite3_db_handle(lite_);
        // The message is copied before the reset, and the statement is marked inactive so that a
        // later next() does not go on.
        const QString e = QString::fromUtf8(sqlite3_errmsg(lite));
        sqlite3_reset(lite_);
        liteActive_ = false;
        throw StatementFailure(e, QString::number(rc), sql_);
    }
    // PostgreSQL's rows all arrived with the run, so only the row number moves. At the end it
    // stands one past the last row, where value() finds nothing.
    if (!result_ || row_ + 1 >= PQntuples(result_)) {
        if (result_)
            row_ = PQntuples(result_);
        return false;
    }
    ++row_;
    return true;
}

void DbStatement::takeLiteRow() {
    // a statement prepared again after a change of the schema may have
    // other columns
    const int n = sqlite3_column_count(lite_);
    if (liteTypes_.size() != n)
        liteTypes_.resize(n);
    // The types are noted before any value is read, because reading a number as text makes SQLite
    // convert the column, and its type is then no longer reliable.
    for (int i = 0; i < n; ++i)
        liteTypes_[i] = static_cast<signed char>(sqlite3_column_type(lite_, i));
}

QVariant DbStatement::value(int column) const {
    if (lite_) {
        // as Qt's SQLite driver gives the value
        if (!liteRow_ || column < 0 || column >= liteTypes_.size())
            return QVariant();
        switch (liteTypes_[column]) {
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(lite_, column)),
                                       sqlite3_column_bytes(lite_, column)));
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(lite_, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(lite_, column));
        case SQLITE_NULL:
            // A null is given the type QString whatever the column, since SQLite's types belong to
            // values and not to columns.
            return QVariant(QMetaType::fromType<QString>());
        default:
            // SQLite counts bytes, and dividing by the size of a QChar gives characters. The
            // QString is a copy and outlives the row.
            return QVariant(QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(lite_, column)),
                                    sqlite3_column_bytes16(lite_, column) / int(sizeof(QChar))));
        }
    }
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 || column >= PQnfields(result_))
        return QVariant();
    const Oid type = PQftype(result_, column);
    // An empty field and a null both have length 0 in libpq, so null has to be asked for
    // separately.
    if (PQgetisnull(result_, row_, column))
        return QVariant(pgColumnType(type));
    return pgFieldValue(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column), type);
}

// Tells a reader which direct path fits, without building a QVariant. On SQLite the answer may
// change from row to row; on PostgreSQL it follows the column's type except for null. A SQLite
// value is never Bool or Date here, so code behind those two kinds may use the PostgreSQL result
// directly.
DbStatement::Kind DbStatement::kind(int column) const {
    if (lite_) {
        if (!liteRow_ || column < 0 || column >= liteTypes_.size())
            return Kind::Null;
        switch (liteTypes_[column]) {
        case SQLITE_INTEGER: return Kind::Integer;
        case SQLITE_FLOAT: return Kind::Real;
        case SQLITE_NULL: return Kind::Null;
        case SQLITE_TEXT: return Kind::Text;
        default: return Kind::Other;
        }
    }
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column < 0 || column >= PQnfields(result_) ||
        PQgetisnull(result_, row_, column))
        return Kind::Null;
    switch (PQftype(result_, column)) {
    case kBoolOid: return Kind::Bool;
    case kInt8Oid: case kInt2Oid: case kInt4Oid: case kOidOid: return Kind::Integer;
    case kNumericOid: case kFloat4Oid: case kFloat8Oid: return Kind::Real;
    case kDateOid: return Kind::Date;
    case kTimeOid: case kTimeTzOid: case kTimestampOid: case kTimestampTzOid: case kByteaOid: return Kind::Other;
    default: return Kind::Text;
    }
}

qint64 DbStatement::integer(int column) const {
    switch (kind(column)) {
    case Kind::Null:
        return 0;
    case Kind::Integer:
        if (lite_)
            return sqlite3_column_int64(lite_, column);
        // Reads the digits straight from the result; what pgInteger() refuses goes on to the
        // general conversion at the end.
        if (qint64 n = 0; pgInteger(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column), &n))
            return n;
        break;
    case Kind::Bool:
        return PQgetvalue(result_, row_, column)[0] == 't' ? 1 : 0;
    default:
        break;
    }
    return value(column).toLongLong();
}

QString DbStatement::text(int column) const {
    const Kind k = kind(column);
    if (k == Kind::Text) {
        // the stored UTF-8 read by Qt's converter, not SQLite's (which
        // allocates a UTF-16 copy in the statement)
        if (lite_)
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(lite_, column)),
                                     sqlite3_column_bytes(lite_, column));
        return QString::fromUtf8(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    }
    if (k == Kind::Null)
        return QString();
    // Numbers, dates and the other kinds take the slower way through a QVariant.
    return value(column).toString();
}

QByteArrayView DbStatement::textBytes(int column) const {
    // The view points into the current row and owns nothing. It is good only until the next
    // next(), finish() or run, so a caller that keeps the text has to copy it. Values that are not
    // text give an empty view.
    if (kind(column) != Kind::Text)
        return {};
    if (lite_)
        return QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(lite_, column)),
                              sqlite3_column_bytes(lite_, column));
    return QByteArrayView(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
}

QDate DbStatement::date(int column) const {
    switch (kind(column)) {
    case Kind::Date:
        return IsoDate(PQgetvalue(result_, row_, column), PQgetlength(result_, row_, column));
    case Kind::Text: {
        const QByteArrayView b = textBytes(column);
        // SQLite keeps dates as texts. The first ten characters are the date, so
        // "2024-03-05T10:00:00" gives 2024-03-05.
        return IsoDate(b.first(std::min<qsizetype>(b.size(), 10)));
    }
    default:
        return QDate();
    }
}

// Releases the result but keeps the statement prepared and its values bound, so it can run again.
// Calling it twice does no harm.
void DbStatement::finish() {
    if (lite_) {
        if (liteActive_ || litePending_ || liteRow_)
            sqlite3_reset(lite_);
        liteActive_ = litePending_ = liteRow_ = false;
        return;
    }
    if (result_)
        PQclear(result_);
    result_ = nullptr;
    row_ = -1;
}

bool DbStatement::isActive() const { return lite_ ? liteActive_ : result_ != nullptr; }

int DbStatement::numRowsAffected() const {
    // SQLite keeps one count for the whole connection, that of its latest insert, update or
    // delete. It has to be read right after the run, before another statement changes it.
    if (lite_)
        return sqlite3_changes(sqlite3_db_handle(lite_));
    // libpq gives the count as text, empty for a command that has none, which becomes 0. Without a
    // result the answer is -1, so it has to be asked before finish().
    return result_ ? QByteArray(PQcmdTuples(result_)).toInt() : -1;
}

int DbStatement::columnCount() const {
    if (lite_)
        return liteActive_ ? sqlite3_column_count(lite_) : 0;
    return result_ ? PQnfields(result_) : 0;
}

QString DbStatement::columnName(int column) const {
    if (lite_) {
        // as Qt's SQLite driver names the field: without double quotes
        if (!liteActive_ || column < 0 || column >= sqlite3_column_count(lite_))
            return QString();
        return QString::fromUtf8(sqlite3_column_name(lite_, column)).remove(u'"');
    }
    return result_ ? QString::fromUtf8(PQfname(result_, column)) : QString();
}

bool DbStatement::isBoolColumn(int column) const {
    // SQLite stores Booleans as integers, so only the declared type of the column can tell them
    // apart.
    if (lite_)
        return liteActive_ && column >= 0 && column < sqlite3_column_count(lite_) && liteBoolDeclared(lite_, column);
    return result_ && PQftype(result_, column) == kBoolOid;
}

// ------------------------------------------------------------- parameters

QString LikeContains(const QString& text) {
    QString t = text;
    // The backslash has to be doubled first, or the ones put before % and _ would be doubled as
    // well. The text 50%_a becomes %50\%\_a%. SQLite has no escape character for LIKE by default,
    // so the statement has to name the backslash in an escape clause.
    t.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return "%" + t + "%";
}

QString LikeStartsWith(const QString& text) {
    QString t = text;
    // Escaped as in LikeContains(), but with no % in front, so the match is tied to the start.
    t.replace("\\", "\\\\").replace("%", "\\%").replace("_", "\\_");
    return t + "%";
}

QVariant DateParam(const QDate& date) {
    // An invalid date becomes a null that still has the type of a date.
    return date.isValid() ? QVariant(date) : QVariant(QMetaType::fromType<QDate>());
}

QVariant DateParam(const QString& text) {
    const QString t = text.trimmed();
    // Only the full form is taken: "2024-3-5" fails on its length and "2024-02-30" on the
    // calendar, and both give a null date.
    if (t.size() == 10 && t[4] == '-' && t[7] == '-') {
        QDate d = QDate::fromString(t, "yyyy-MM-dd");
        if (d.isValid())
            return d;
    }
    return QVariant(QMetaType::fromType<QDate>());
}

// A null QString would be bound as NULL on SQLite; the empty text keeps it a value. NullText() is
// there for a NULL that is meant.
QVariant TextParam(const QString& text) { return text.isNull() ? QVariant(QString("")) : QVariant(text); }

QVariant NullText() { return QVariant(QMetaType::fromType<QString>()); }

// ------------------------------------------------------------------ Query

Query::Query(DbConnection& connection) : conn_(&connection) {}

Query& Query::setDatabase(const QString& name) {
    database_ = name;
    return *this;
}

Query& Query::sql(const QString& text) {
    // A new text drops the rows and the bound values of the old one. The schema names are mapped
    // once here, so run() can use the text as it is.
    close();
    sql_ = conn_->mapSql(text);
    params_.clear();
    return *this;
}

void BindNamed(QVector<QPair<QString, QVariant>>& params, const QString& name, const QVariant& value) {
    const QString n = name.startsWith(':') ? name : ":" + name;
    // A name bound again replaces its value, so each name is in the list once.
    for (auto& p : params)
        if (p.first == n) {
            p.second = value;
            return;
        }
    params.append({n, value});
}

Query& Query::bind(const QString& name, const QVariant& value) {
    BindNamed(params_, name, value);
    return *this;
}

DbStatement& Query::run() {
    // prepared() gives the statement with no values, and all of params_ are bound anew. The values
    // stay in the Query, so it can run again after only one of them was changed.
    DbStatement& q = conn_->prepared(sql_);
    for (const auto& p : params_)
        q.bindValue(p.first, p.second);
    conn_->run(q);
    return q;
}

Query& Query::open() {
    // All rows are copied before the statement is released. Two Query objects with the same text
    // share one cached statement and would disturb each other if rows were read from it later.
    close();
    DbStatement& q = run();
    const int n = q.columnCount();
    // Names and Boolean marks are read before finish(), after which the statement no longer
    // answers for its columns.
    for (int i = 0; i < n; ++i) {
        columns_ << q.columnName(i);
        boolColumns_ << q.isBoolColumn(i);
    }
    try {
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            rows_.append(std::move(row));
        }
    } catch (const DbError&) {
        // a step that failed: not a result
        close();
        throw;
    }
    q.finish();
    // The position is on the first row at once, so a loop handles that row before it calls next().
    // With no rows, position 0 is already past the end and value() throws.
    pos_ = 0;
    return *this;
}

int Query::exec() {
    close();
    DbStatement& q = run();
    // The count is taken before finish() frees the result it comes from.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

void Query::close() {
    columns_.clear();
    boolColumns_.clear();
    rows_.clear();
    pos_ = 0;
}

bool Query::first() {
    pos_ = 0;
    return !rows_.isEmpty();
}

bool Query::next() {
    // Goes at most one past the last row and stays there, so prior() from there returns to the
    // last row.
    if (pos_ < rows_.size())
        ++pos_;
    return pos_ < rows_.size();
}

bool Query::prior() {
    if (pos_ <= 0)
        return false;
    --pos_;
    return true;
}

bool Query::seek(int row) {
    // A row outside the result leaves the position as it was.
    if (row < 0 || row >= rows_.size())
        return false;
    pos_ = row;
    return true;
}

int Query::columnIndex(const QString& name) const {
    // The comparison ignores case, since PostgreSQL turns unquoted names into small letters. Of
    // two columns with one name, the first is found.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Query::indexOf(const QString& name) const {
    int i = columnIndex(name);
    if (i < 0)
        throw DbError(QString("no column %1 in the result").arg(name));
    return i;
}

QVariant Query::value(int column) const {
    // Reading without a row, or from a column that is not there, throws instead of giving a null
    // that could pass for data.
    if (pos_ < 0 || pos_ >= rows_.size())
        throw DbError("no current row");
    if (column < 0 || column >= columns_.size())
        throw DbError(QString("no column %1 in the result").arg(column));
    return rows_[pos_][column];
}

QVariant Query::value(const QString& name) const { return value(indexOf(name)); }

QString ValueText(const QVariant& v, bool boolColumn) {
    if (v.isNull())
        return QString();
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        return v.toDate().toString("yyyy-MM-dd");
    case QMetaType::QDateTime:
        return v.toDateTime().toString("yyyy-MM-dd HH:mm:ss");
    case QMetaType::Bool:
        return v.toBool() ? "True" : "False";
    default:
        break;
    }
    // A Boolean of SQLite arrives as an integer; the column's mark turns 1 into "True" and 0 into
    // "False", as a PostgreSQL Boolean reads.
    if (boolColumn)
        return v.toLongLong() != 0 ? "True" : "False";
    return v.toString();
}

QString Query::asText(int column, const QVariant& v) const {
    return ValueText(v, column >= 0 && column < boolColumns_.size() && boolColumns_[column]);
}

QString Query::text(int column) const { return asText(column, value(column)); }
QString Query::text(const QString& name) const {
    int i = indexOf(name);
    return asText(i, value(i));
}

qint64 Query::number(int column) const {
    QVariant v = value(column);
    bool ok = false;
    qint64 n = v.toLongLong(&ok);
    if (ok)
        return n;
    double d = v.toDouble(&ok);
    // For texts that are no whole number. Half is added away from zero before the cast cuts the
    // decimals: "12.5" gives 13 and "-12.5" gives -13. A null or a text that is no number gives 0.
    return ok ? qint64(d < 0 ? d - 0.5 : d + 0.5) : 0;
}
qint64 Query::number(const QString& name) const { return number(indexOf(name)); }

double Query::real(const QString& name) const { return value(name).toDouble(); }

bool Query::boolean(const QString& name) const {
    QVariant v = value(name);
    if (v.isNull())
        return false;
    if (v.metaType().id() == QMetaType::Bool)
        return v.toBool();
    // For values that are not stored as Booleans: empty, "0" and "false" are false, and any other
    // text is true.
    QString t = v.toString().trimmed();
    return !(t.isEmpty() || t == "0" || t.compare("false", Qt::CaseInsensitive) == 0);
}

QDate Query::date(const QString& name) const {
    QVariant v = value(name);
    if (v.isNull())
        return QDate();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    // Ten characters are the date part, so a time after it is dropped.
    return QDate::fromString(v.toString().left(10), "yyyy-MM-dd");
}

bool Query::isNull(const QString& name) const { return value(name).isNull(); }

// ------------------------------------------------------------ Transaction

Transaction::Transaction(DbConnection& connection, Kind kind) : conn_(connection) {
    // If the start throws, the object was never made and its destructor does not run, so no level
    // is rolled back that was not begun.
    switch (kind) {
    case Kind::Nested: conn_.begin(); break;
    case Kind::Immediate: conn_.beginImmediate(); break;
    case Kind::Savepoint: conn_.beginSavepoint(); break;
    }
}

Transaction::~Transaction() {
    // Leaving the block without commit(), by a return or an exception, undoes this level.
    if (!done_)
        conn_.rollback();
}

void Transaction::commit() {
    // Set before the call, because a commit that fails has already ended its level. A rollback
    // from the destructor would then hit the level outside it.
    done_ = true;
    conn_.commit();
}

// ------------------------------------------------------------- BulkInsert

namespace {

// One value in COPY's text format.
void appendCopyValue(QByteArray& out, const QVariant& v) {
    if (v.isNull()) {
        // This is COPY's mark for null. A text with the same two characters has its backslash
        // doubled below and stays a text.
        out += "\\N";
        return;
    }
    QByteArray text;
    switch (v.metaType().id()) {
    case QMetaType::QDate:
        text = v.toDate().toString("yyyy-MM-dd").toUtf8();
        break;
    case QMetaType::Bool:
        text = v.toBool() ? "t" : "f";
        break;
    default:
        text = v.toString().toUtf8();
    }
    // Tab and newline divide fields and rows in COPY, so they are escaped inside a value. Going
    // byte by byte is right for UTF-8, whose multi-byte characters contain none of these four
    // bytes.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

}  // namespace

// The names go into the statement as they are, since identifiers cannot be bound, so they have to
// come from the program and not from entered text.
BulkInsert::BulkInsert(DbConnection& connection, const QString& table, const QStringList& columns)
    : conn_(connection), table_(table), columns_(columns) {}

BulkInsert::~BulkInsert() {
    // A destructor must not throw, so an error of this last flush is lost. A caller that needs to
    // know calls flush() first.
    try {
        flush();
    } catch (const DbError&) {
    }
}

void BulkInsert::add(const QVariantList& row) {
    // SQLite would keep the previous row's values in the columns a short row
    // leaves out; PostgreSQL refuses it.  Refuse it on both, before buffering.
    if (row.size() != columns_.size())
        throw DbError(QString("%1: a row of %2 values for %3 columns").arg(table_).arg(row.size()).arg(columns_.size()));
    RefuseNulText(row);
    pending_.append(row);
    // SQLite inserts each row at once, so a bad row fails in its own add(). PostgreSQL gathers
    // 5000 rows for one COPY, and an error shows only at the flush.
    if (pending_.size() >= (conn_.isPostgres() ? 5000 : 1))
        flush();
}

void BulkInsert::flush() {
    if (pending_.isEmpty())
        return;
    QVector<QVariantList> rows;
    // The rows are taken out before they are sent, so the destructor does not send a failed batch
    // a second time.
    rows.swap(pending_);
    if (!conn_.isPostgres()) {
        // Prepared at the first row and kept, so later rows only bind new values.
        if (!insert_) {
            insert_ = std::make_unique<QSqlQuery>(conn_.database());
            // For three columns this makes "?, " twice and then "?)", one place for each column.
            const QString sql = conn_.mapSql("insert into " + table_ + " (" + columns_.join(", ") + ") values (" +
                                              QString("?, ").repeated(columns_.size() - 1) + "?)");
            if (!insert_->prepare(sql)) {
                // The error is copied before the query it belongs to is deleted.
                const QSqlError e = insert_->lastError();
                insert_.reset();
                throw StatementFailure(sqlError(e), e.nativeErrorCode(), sql);
            }
        }
        for (const QVariantList& row : rows) {
            for (int i = 0; i < row.size(); ++i)
                insert_->bindValue(i, row[i]);
            if (!insert_->exec()) {
                const QSqlError e = insert_->lastError();
                throw StatementFailure(sqlError(e), e.nativeErrorCode(), insert_->lastQuery());
            }
        }
        return;
    }
    PGconn* pg = PgHandle(conn_.database());
    if (!pg)
        throw DbError(
            QString("no PostgreSQL connection handle (%1)").arg(conn_.database().driver()->handle().typeName()));
    const QByteArray copy = conn_.mapSql("copy " + table_ + " (" + columns_.join(", ") + ") from stdin").toUtf8();
    // The copy runs on the session of Qt's driver, so it is part of a transaction begun through
    // DbConnection.
    PGresult* res = PQexec(pg, copy.constData());
    if (PQresultStatus(res) != PGRES_COPY_IN) {
        // The failure is built while the result still exists, since its text and state are read
        // from there.
        const DbError e = StatementFailure(ServerText(res, pg), ResultState(res), QString::fromUtf8(copy));
        PQclear(res);
        throw e;
    }
    PQclear(res);
    QByteArray buf;
    buf.reserve(1 << 20);
    for (const QVariantList& row : rows) {
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                buf += '\t';
            appendCopyValue(buf, row[i]);
        }
        buf += '\n';
    }
    bool ok = PQputCopyData(pg, buf.constData(), int(buf.size())) == 1;
    // The end is sent even when the data failed; with an error text it makes the server give up
    // the copy. The earlier failure is joined last, so it cannot skip this call.
    ok = PQputCopyEnd(pg, ok ? nullptr : "write failed") == 1 && ok;
    // the server's context line of a failed copy quotes the row: only the
    // primary text is kept
    QString failure, state;
    // Results have to be read until there are none, or libpq would refuse the next command on this
    // session. The first failure is kept.
    while ((res = PQgetResult(pg)) != nullptr) {
        if (PQresultStatus(res) != PGRES_COMMAND_OK && failure.isEmpty()) {
            failure = ServerText(res, pg);
            state = ResultState(res);
        }
        PQclear(res);
    }
    if (!ok || !failure.isEmpty())
        throw StatementFailure(failure.isEmpty() ? ServerText(nullptr, pg) : failure, state, QString::fromUtf8(copy));
}

QString DbError::OutsideTheDataCause(const QString& state) {
    const QString lost = QStringLiteral("데이터 서버와의 연결이 끊어졌습니다");
    // The length tells the engines apart: a SQLSTATE has five characters, while SQLite's result
    // codes are shorter numbers. An empty answer means that the cause is not one of those listed
    // here.
    if (state.size() == 5) {   // PostgreSQL's SQLSTATE
        if (state.startsWith("08") || state.startsWith("57P0"))
            return lost;
        // Tested before the class "53", which would give the less exact words.
        if (state == "53100")
            return QStringLiteral("디스크 공간이 부족합니다");
        if (state.startsWith("53"))
            return QStringLiteral("데이터 서버의 자원(메모리, 연결 수)이 부족합니다");
        if (state.startsWith("58"))
            return QStringLiteral("데이터 서버에서 파일을 읽거나 쓰지 못했습니다");
        if (state == "25006")
            return QStringLiteral("데이터베이스가 읽기 전용입니다");
        return {};
    }
    // SQLite's result code; an extended code keeps the primary one in its low byte
    bool ok = false;
    // An extended code such as 778 is 3 * 256 + 10, and its low byte gives the primary code 10. A
    // state that is not a number is refused by ok.
    const int code = state.toInt(&ok) & 0xff;
    if (!ok)
        return {};
    switch (code) {
    case 13: return QStringLiteral("디스크 공간이 부족합니다");                      // SQLITE_FULL
    case 8: return QStringLiteral("데이터베이스가 읽기 전용입니다");                 // SQLITE_READONLY
    case 10: return QStringLiteral("데이터베이스 파일을 읽거나 쓰지 못했습니다");    // SQLITE_IOERR
    case 11:                                                                          // SQLITE_CORRUPT
    case 26: return QStringLiteral("데이터베이스 파일이 손상되었습니다");            // SQLITE_NOTADB
    case 14: return QStringLiteral("데이터베이스 파일을 열지 못했습니다");           // SQLITE_CANTOPEN
    default: return {};
    }
}
