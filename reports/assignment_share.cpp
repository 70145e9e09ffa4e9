/*
 * Keeps one pending text file per consultant in a share folder and later moves each into that
 * consultant's own folder under a dated name. The assigning functions build a file's whole content
 * in memory and pass it to writeLines, which replaces the file and notes the result in the
 * AssignOutcome. Completion and deletion find the files again by their name prefix, while the
 * counts go by consultant code. Nothing is held between calls: the folder itself is the state.
 */
#include "reports/assignment_share.h"

#include "core/safe_files.h"
#include "inquiry/assignment_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Reports through `out` as well as the return value: a failure clears ok and adds one line to the
// message, so a caller can carry on with the next consultant and still return every error.
bool writeLines(const QString& share, const QString& code, const QStringList& lines, AssignOutcome* out) {
    QString error;
    const QString path = assignment::PendingFileName(share, code);
    // An empty list gives an empty file (no line end at all).
    const QByteArray bytes = lines.isEmpty() ? QByteArray() : assignment::EncodeText(lines);
    if (!assignment::WriteFileAtomically(path, bytes, &error)) {
        out->ok = false;
        out->message += QString("%1 파일을 쓰지 못했습니다: %2\n").arg(path, error);
        return false;
    }
    ++out->filesWritten;
    return true;
}

AssignOutcome refused(const QString& message) {
    AssignOutcome o;
    o.ok = false;
    o.message = message;
    return o;
}

}  // namespace

// Dots, slashes and the empty code do not match, so a code can neither lead out of the share
// folder nor leave a file name with the bare prefix.
bool IsSafeConsultantCode(const QString& code) {
    static const QRegularExpression re("^[A-Za-z0-9_-]{1,20}$");
    return re.match(code).hasMatch();
}

// With blocks of 2 and 3 consultants a round is 6 rows: row 7 gives 7 % 6 = 1, then 1 / 2 = 0, so
// the first consultant gets rows 0, 1, 6 and 7. Consultants the rows do not reach keep an empty
// list.
QVector<QVector<int>> DealInBlocks(int rowCount, int consultants, int blockSize) {
    QVector<QVector<int>> out;
    if (blockSize < 1 || consultants < 1)
        return out;
    out.resize(consultants);
    for (int r = 0; r < rowCount; ++r)
        out[(r % (blockSize * consultants)) / blockSize].append(r);
    return out;
}

// Works on a copy, so the caller's cells keep their done mark; a row too short to have that cell
// is encoded as it is.
QString AssignmentLine(const QStringList& cells) {
    QStringList c = cells;
    if (c.size() > assignment::Done)
        c[assignment::Done] = QString();
    return assignment::EncodeLine(c);
}

AssignOutcome AssignInTurn(const QString& share, const QStringList& codes, const QVector<QStringList>& rows,
                           int blockSize) {
    if (codes.isEmpty())
        return refused("먼저 순차 배당할 상담원을 선택하세요.");
    if (blockSize < 1)
        return refused("배당수를 1 이상으로 정해 주세요.");
    // Every code is checked before the first write, so a refusal leaves all pending files as they
    // were.
    for (const QString& c : codes)
        if (!IsSafeConsultantCode(c.trimmed()))
            return refused(QString("상담코드 \"%1\"는 파일 이름으로 쓸 수 없습니다.").arg(c));
    // The checks above rule out the empty result, so deal has one entry per code and both can be
    // indexed by j.
    const QVector<QVector<int>> deal = DealInBlocks(int(rows.size()), int(codes.size()), blockSize);
    AssignOutcome out;
    for (int j = 0; j < codes.size(); ++j) {
        QStringList lines;
        for (int r : deal[j])
            lines << AssignmentLine(rows[r]);
        // A consultant without rows is written too, which empties a pending file left from before.
        // A failed write does not stop the others, so ok can be false while filesWritten is above
        // 0.
        writeLines(share, codes[j].trimmed(), lines, &out);
    }
    return out;
}

// Appending is done by reading the old lines and writing the whole file again with the new ones
// after them.
AssignOutcome AssignToOne(const QString& share, const QString& codeIn, const QVector<QStringList>& rows) {
    const QString code = codeIn.trimmed();
    if (!IsSafeConsultantCode(code))
        return refused(QString("상담코드 \"%1\"는 파일 이름으로 쓸 수 없습니다.").arg(codeIn));
    const QString path = assignment::PendingFileName(share, code);
    QStringList lines;
    // An existing file that cannot be read ends the call here; going on would replace its lines
    // with the new rows alone.
    if (QFileInfo::exists(path)) {
        QString text, error;
        if (!assignment::ReadFile(path, &text, &error))
            return refused(QString("%1 파일을 읽지 못했습니다: %2").arg(path, error));
        lines = text.split("\r\n");
        // Text ending in a line end splits into one empty string too many. Dropping it also turns
        // an empty file into no lines, so no separator is put before the first row.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        if (!lines.isEmpty() && !rows.isEmpty())
            lines << QString();   // one empty line between the old and the new
    }
    for (const QStringList& r : rows)
        lines << AssignmentLine(r);
    AssignOutcome out;
    writeLines(share, code, lines, &out);
    return out;
}

QStringList PendingFiles(const QString& share) {
    QDir dir(share);
    QStringList out;
    for (const QString& n : dir.entryList(QDir::Files, QDir::Name))
        if (n.startsWith("shr", Qt::CaseInsensitive))
            out << n;
    return out;
}

// Only a missing Share folder stops the whole run; a problem with one file is added to the message
// and the loop goes on.
AssignOutcome CompleteAssignments(const QString& share, const QDate& today) {
    AssignOutcome out;
    QDir dir(share);
    if (!files::MakePrivateFolder(dir.filePath("Share")))
        return refused(QString("%1Share 폴더를 만들지 못했습니다.").arg(share));
    for (const QString& name : PendingFiles(share)) {
        // Cuts off the three characters of the prefix that PendingFiles matched, in whatever case
        // they were written.
        const QString code = name.mid(3);
        if (!IsSafeConsultantCode(code)) {
            out.ok = false;
            out.message += QString("%1: 상담코드로 쓸 수 없는 이름입니다.\n").arg(name);
            continue;
        }
        if (!files::MakePrivateFolder(dir.filePath("Share/" + code))) {
            out.ok = false;
            out.message += QString("%1 폴더를 만들지 못했습니다.\n").arg(assignment::ConsultantFolder(share, code));
            continue;
        }
        const QString target = assignment::FinishedFileName(share, code, today);
        if (QFileInfo::exists(target)) {
            // Counted but not treated as an error: ok stays true.
            ++out.filesLeft;   // today's file stays as it is; the pending one waits
            continue;
        }
        // rename() never replaces an existing file, and is one step on the
        // same file system.
        if (!QFile::rename(dir.filePath(name), target)) {
            out.ok = false;
            out.message += QString("%1 파일을 옮기지 못했습니다.\n").arg(dir.filePath(name));
            continue;
        }
        ++out.filesMoved;
    }
    out.message = out.message.trimmed();
    return out;
}

AssignOutcome DeletePendingAssignments(const QString& share) {
    AssignOutcome out;
    QDir dir(share);
    const QStringList names = PendingFiles(share);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        QFile f(dir.filePath(*it));
        // A file that has disappeared since the listing counts as deleted.
        if (f.exists() && !f.remove()) {
            out.ok = false;
            out.message += QString("%1 파일을 지우지 못했습니다: %2\n").arg(f.fileName(), f.errorString());
        }
    }
    out.message = out.message.trimmed();
    return out;
}

// The keys are the trimmed codes, so repeated codes share one entry. An unsafe code or an
// unreadable file also shows as 0.
QMap<QString, int> PendingCounts(const QString& share, const QStringList& codes) {
    QMap<QString, int> out;
    for (const QString& c : codes) {
        const QString code = c.trimmed();
        int n = 0;
        if (IsSafeConsultantCode(code)) {
            QString text, error;
            const QString path = assignment::PendingFileName(share, code);
            if (QFileInfo::exists(path) && assignment::ReadFile(path, &text, &error))
                n = assignment::CountLines(text);
        }
        out.insert(code, n);
    }
    return out;
}
