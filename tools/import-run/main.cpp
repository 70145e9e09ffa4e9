// import-run: runs one batch import without the screen, for tests and
// reviews.
//
//   import-run --home DIR KIND [FILE]
//
// DIR is a program folder whose Environment.ini names the database; KIND is
// cms, ocr, ncms, card, courier, payer or returns (the returns clean-up
// takes no file).  Runs the job class of the frame's action and prints the
// result panel's lines and its closing count.  Options: --user CODE (the
// journal's user, default "import-run"), --office CODE (the default
// workplace of the courier import, else the workplace marked 기본).
#include "core/app_paths.h"
#include "core/db.h"
#include "imports/imports.h"
#include "ledger/schedule_engine.h"
#include "schema/schema.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

int usage() {
    std::fprintf(stderr, "usage: import-run --home DIR [--user CODE] [--office CODE] "
                         "{cms|ocr|ncms|card|courier|payer|returns} [FILE]\n");
    return 2;
}

QString defaultOffice(DbConnection& db) {
    Query q(db);
    q.sql("select 사업장코드 from 사업장 where 기본 = :t order by 사업장코드").bind("t", true).open();
    return q.isEmpty() ? QString() : q.text(0);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString user = "import-run", office, kindName, file;
    bool home = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if ((a == "--home" || a == "--user" || a == "--office") && i + 1 < args.size()) {
            const QString v = args[++i];
            if (a == "--home") {
                SetAppPath(v);
                home = true;
            } else if (a == "--user") {
                user = v;
            } else {
                office = v;
            }
        } else if (a.startsWith("--")) {
            return usage();
        } else if (kindName.isEmpty()) {
            kindName = a;
        } else if (file.isEmpty()) {
            file = a;
        } else {
            return usage();
        }
    }
    imports::ImportKind kind;
    if (!home || !imports::KindFromName(kindName, &kind) || (imports::KindTakesFile(kind) == file.isEmpty()))
        return usage();
    QString error;
    DbConnection db;
    if (!schema::OpenDatabase(db, &error)) {
        std::fprintf(stderr, "import-run: %s\n", qPrintable(error));
        return 1;
    }
    try {
        if (office.isEmpty())
            office = defaultOffice(db);
    } catch (const DbError& e) {
        std::fprintf(stderr, "import-run: %s\n", qPrintable(e.message()));
        return 1;
    }
    ScheduleEngine engine;
    imports::ImportContext context{db, engine, user, office, {}};
    const imports::ImportOutcome out = imports::RunImport(kind, context, file);
    engine.releaseStatements();
    if (!out.title.isEmpty())
        std::printf("[%s]\n", qPrintable(out.title));
    for (const QString& line : out.lines)
        std::printf("%s\n", qPrintable(line));
    if (!out.closing.isEmpty())
        std::printf("%s\n", qPrintable(out.closing));
    std::printf("posted %d, already posted %d\n", out.count, out.alreadyPosted);
    if (!out.error.isEmpty()) {
        std::fprintf(stderr, "import-run: %s\n", qPrintable(out.error));
        return 1;
    }
    return 0;
}
