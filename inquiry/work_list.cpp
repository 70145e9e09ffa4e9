/*
 * Reads a consultant's day file into memory, lets its customers be ticked and sorted, and writes
 * the result back behind a backup. load() fills three parallel lists that share one index: lines_
 * (the text that gets saved), shown_ (the display cells) and done_ (the marks), so a change to a
 * row has to keep them in step. Ticks and sorts set dirty_; a successful load or save clears it.
 * save() relies on the folder, date and bytes that load() stored.
 */
#include "inquiry/work_list.h"

#include "core/safe_files.h"
#include "core/won.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace worklist {

using namespace assignment;

bool IsNumericColumn(int column) {
    return column == Collected || column == Balance || column == Monthly || column == PaidRound ||
           column == OverdueDays;
}

bool ValidConsultantCode(const QString& code) {
    static const QRegularExpression pattern("^[A-Za-z0-9]{1,4}$");
    return pattern.match(code).hasMatch();
}

QStringList ListDates(const QString& consultantFolder, int limit) {
    QStringList names = QDir(consultantFolder).entryList({"*.dat"}, QDir::Files, QDir::Name);
    QStringList dates;
    // The names come in ascending order and are walked from the back, so the newest date is first
    // as long as the names sort by date.
    for (auto it = names.crbegin(); it != names.crend() && dates.size() < limit; ++it)
        dates << it->left(it->size() - 4);
    return dates;
}

namespace {

QStringList cellsOf(const QString& line, int number) {
    QStringList cells = DecodeLine(line);
    // Short lines are padded and long ones cut, so a column below kColumns can be read without a
    // check. Cell 0 becomes the row number, which is not written back to the line.
    while (cells.size() < kColumns)
        cells << QString();
    cells = cells.mid(0, kColumns);
    cells[0] = QString::number(number);
    return cells;
}

qint64 numberOf(const QString& cell) { return Won::ParseOrZero(cell).value(); }   // empty or not a number: 0

bool readBytes(const QString& path, QByteArray* bytes, QString* problem = nullptr) {
    files::FileRead f = files::ReadFile(path, files::kWorkListBytes);
    if (problem)
        *problem = f.message;
    if (!f.ok())
        return false;
    *bytes = std::move(f.bytes);
    return true;
}

}  // namespace

bool WorkList::load(const QString& consultantFolder, const QString& date, QString* error) {
    const QString path = consultantFolder + date + ".dat";
    QByteArray bytes;
    if (!QFile::exists(path)) {
        *error = QStringLiteral("배당파일을 찾을 수 없습니다");
        return false;
    }
    if (!readBytes(path, &bytes, error))
        return false;
    // The members change from here on; both failures returned earlier, so a failed load leaves the
    // former list usable.
    folder_ = consultantFolder;
    date_ = date;
    loadedBytes_ = diskBytes_ = bytes;
    loadedText_ = DecodeText(bytes);
    lines_.clear();
    shown_.clear();
    done_.clear();
    for (const QString& raw : NonBlankLines(loadedText_)) {
        bool noDoneField = false;
        const QString line = NormaliseWorkLine(raw, &noDoneField);
        lines_ << line;
        shown_ << cellsOf(line, int(shown_.size()) + 1);
        done_ << IsDone(line, noDoneField);
    }
    dirty_ = false;
    return true;
}

Row WorkList::row(int index) const {
    Row r;
    if (index < 0 || index >= rowCount())
        return r;
    r.cells = shown_[index];
    r.done = done_[index];
    return r;
}

int WorkList::doneCount() const { return int(std::count(done_.begin(), done_.end(), true)); }

void WorkList::toggle(int index) {
    if (index < 0 || index >= rowCount())
        return;
    done_[index] = !done_[index];
    // The mark is held twice, in done_ for display and in the line for saving, so both change
    // together.
    lines_[index] = SetDoneMark(lines_[index], done_[index]);
    dirty_ = true;
}

void WorkList::setDone(int first, int last, bool done) {
    // Rows already in the wanted state are skipped, so a call that changes nothing leaves dirty_
    // alone. The range is cut to the list: -1 to 99 on 10 rows covers 0 to 9.
    for (int i = std::max(0, first); i <= last && i < rowCount(); ++i)
        if (done_[i] != done)
            toggle(i);
}

void WorkList::sortByColumn(int column) {
    if (column < 0 || column >= kColumns || rowCount() < 2)
        return;
    QCollator collator(QLocale(QLocale::Korean, QLocale::SouthKorea));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto less = [&](int a, int b) {
        if (column == Done) {
            if (done_[a] != done_[b])
                return !done_[a];
        } else if (IsNumericColumn(column)) {
            const qint64 x = numberOf(shown_[a][column]), y = numberOf(shown_[b][column]);
            if (x != y)
                return x < y;
        } else {
            const int c = collator.compare(shown_[a][column], shown_[b][column]);
            if (c != 0)
                return c < 0;
        }
        return collator.compare(lines_[a], lines_[b]) < 0;
    };
    // Row indexes are sorted, not the rows. Values standing 30, 10, 20 give the order 1, 2, 0,
    // which is ascending. On the next click the order is 0, 1, 2, so nothing would move, and it is
    // reversed to 2, 1, 0.
    std::vector<int> order(static_cast<size_t>(rowCount()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);
    if (std::is_sorted(order.begin(), order.end()))   // already ascending: descending
        std::reverse(order.begin(), order.end());
    QStringList lines;
    for (int i : order)
        lines << lines_[i];
    lines_ = lines;
    shown_.clear();
    done_.clear();
    for (const QString& line : lines_) {
        shown_ << cellsOf(line, int(shown_.size()) + 1);
        done_ << (DecodeLine(line).value(Done) == "1");
    }
    // The order is part of what save() writes, so a sort counts as an unsaved change.
    dirty_ = true;
}

QString WorkList::fileName() const { return folder_ + date_ + ".dat"; }

SaveResult WorkList::save(const QString& selectedDate, bool overwriteChanged) {
    const QString caption = QStringLiteral("관리 저장");
    if (lines_.isEmpty())
        return {Result::refused("저장할 내용이 없습니다. 파일을 다시 불러오십시오.", caption), {true}};
    if (selectedDate.isEmpty() || selectedDate != date_)
        return Result::refused("관리 저장에 실패하였습니다.", caption);
    QByteArray onDisk;
    const bool present = readBytes(fileName(), &onDisk);
    // A file that is gone or unreadable counts as changed too. The comparison uses diskBytes_,
    // because after a first save the disk holds this list's own output and not the loaded text.
    if ((!present || onDisk != diskBytes_) && !overwriteChanged)
        return Result::conflict("배당파일이 불러온 뒤에 다른 곳에서 바뀌었습니다.\r\n이 목록으로 덮어쓰시겠습니까?",
                                caption);
    QString error;
    // The backup first: whatever happens next, the text as loaded is kept.
    if (!WriteFileAtomically(BackupFileName(fileName()), loadedBytes_, &error))
        return Result::failed(error, caption);
    const QByteArray bytes = EncodeText(lines_);
    if (!WriteFileAtomically(fileName(), bytes, &error))
        return Result::failed(error, caption);
    // loadedBytes_ stays as it is, so a second save still backs up the text from the load.
    diskBytes_ = bytes;
    dirty_ = false;
    return Result::done();
}

}  // namespace worklist
