// The batch imports: files of banks, the giro service, card acquirers and
// couriers read into the database, and the returns clean-up.  Each job is a
// logic class without widgets: it reports progress through a callback and
// leaves what the result panel shows (title, lines, closing count) in an
// ImportOutcome.  The frame's actions (imports/ui) and the import-run tool
// run the same jobs.
//
// Money is posted once: every posted row is one transaction together with
// its entry in the import journal (가져오기기록), keyed by the row's natural
// key, so a file imported again, or an import run again after it was
// interrupted, posts only what is not posted yet.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class DbConnection;
class ScheduleEngine;

namespace imports {

enum class ImportKind { Cms, Ocr, Ncms, Card, Courier, Payer, Returns };

// "cms", "ocr", "ncms", "card", "courier", "payer", "returns"; false when
// the name is none of them.
bool KindFromName(const QString& name, ImportKind* kind);
QString KindName(ImportKind kind);
bool KindTakesFile(ImportKind kind);

// Progress of a walk: position of maximum.  Returning false stops the job
// after the row in hand (what is posted stays posted).
using Progress = std::function<bool(int position, int maximum)>;
// The result panel's lines as they become known, in their final order: a
// posted row's line once its chunk is committed.  Each call brings the
// lines that follow those of the call before.  The closing lines come only
// with the outcome.
using LinesShown = std::function<void(const QStringList& lines)>;

struct ImportContext {
    DbConnection& db;
    ScheduleEngine& engine;   // the one schedule engine of the program
    QString userCode;         // who ran the job (journal)
    QString officeCode;       // the default workplace (courier import)
    Progress progress;        // may be empty
    LinesShown shown = {};    // may be empty
};

struct ImportOutcome {
    QString title;            // Panel14's text; empty: left as it is
    bool hideTitle = false;   // the title panel is hidden
    QStringList lines;        // lbNoCustom, closing lines included
    QString closing;          // lbAlim's text; empty: lbAlim stays hidden
    int count = 0;            // rows processed (posted)
    int alreadyPosted = 0;    // rows the journal knew
    QString error;            // what ended the job early (reader, database); empty when none
    bool stopped = false;     // the progress callback stopped it
};

// Runs one job (`path` is ignored by the returns clean-up).
ImportOutcome RunImport(ImportKind kind, ImportContext& context, const QString& path);

}  // namespace imports
