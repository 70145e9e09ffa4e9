/*
 * Builds a workbook through libxlsxwriter and puts it under the chosen name once it is complete.
 * The first addSheet(), called directly or by the first row or by close(), makes a temporary file,
 * the workbook and the formats its sheets share. Each row method writes at s_->row and moves it
 * on; rows of cells or values also raise s_->widths, which fitColumns() turns into column widths
 * when the next sheet starts or at close(). close() comes last: it ends the workbook and renames
 * the temporary over the target. Without it the destructor discards the temporary.
 */
#include "workbook/xlsx_writer.h"

#include "core/helpers.h"
#include "core/safe_files.h"
#include "core/won.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <algorithm>
#include <cstdio>
#include <string>
#include <xlsxwriter.h>

// Held behind a pointer, so that the header needs none of the library's types. book is set from
// the first addSheet() until close(), which is how the destructor recognises an unfinished file.
// The formats belong to the workbook and end with it. row counts from 0 and names the next row to
// write, so it is also the number of rows written.
struct XlsxWriterState {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* bold = nullptr;
    lxw_format* amount = nullptr;
    lxw_format* date = nullptr;
    lxw_format* band = nullptr;
    int row = 0;
    QVector<double> widths;   // of the current sheet, by column
    std::string utf8;         // the text of the cell being written
};

namespace {

// "Q1/Q2" becomes "Q1_Q2". The cut comes after the replacement and counts UTF-16 units; an empty
// name falls back to "Sheet1".
QString sheetName(const QString& name) {
    QString n = name;
    for (QChar c : {'[', ']', ':', '*', '?', '/', '\\'})
        n.replace(c, '_');
    n = n.left(31);
    return n.isEmpty() ? QStringLiteral("Sheet1") : n;
}

// Hangul, CJK and fullwidth forms. The halfwidth forms from U+FF61 are left out and count once.
// Each half of a surrogate pair also counts once, so a character beyond the BMP still adds 2.
bool wide(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFF60) || (u >= 0xFFE0 && u <= 0xFFE6);
}

// The width of a whole number shown "#,##0" ("-1,234,567": 10).
double groupedWidth(qint64 v) {
    // Negating the smallest qint64 would overflow, so one is added before the negation and given
    // back after it, in unsigned arithmetic.
    quint64 m = v < 0 ? quint64(-(v + 1)) + 1 : quint64(v);
    int digits = 1;
    while (m >= 10) {
        m /= 10;
        ++digits;
    }
    // For -1,234,567: 7 digits, (7 - 1) / 3 = 2 commas and 1 for the sign make 10.
    return double(digits + (digits - 1) / 3 + (v < 0 ? 1 : 0));
}

// The text as UTF-8 into out (its room kept from cell to cell), and its
// width as textWidth() gives it.
double utf8AndWidth(QStringView text, std::string& out) {
    out.clear();
    double w = 0;
    bool halves = false;
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        w += wide(ch) ? 2 : 1;
        if (u < 0x80) {
            out.push_back(char(u));
        } else if (u < 0x800) {
            out.push_back(char(0xC0 | (u >> 6)));
            out.push_back(char(0x80 | (u & 0x3F)));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            // A lone half has no UTF-8 form of its own, so nothing is written here; the whole text
            // is encoded again after the loop, replacing what out holds by then. The width is
            // already right.
            halves = true;
        } else {
            out.push_back(char(0xE0 | (u >> 12)));
            out.push_back(char(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(char(0x80 | (u & 0x3F)));
        }
    }
    if (halves) { // characters beyond the BMP: Qt's own encoder
        const QByteArray utf8 = text.toUtf8();
        out.assign(utf8.constData(), size_t(utf8.size()));
    }
    return w;
}

// A date written "yyyy-mm-dd" (blanks around it allowed).  False for
// anything else, which is then read the long way.
bool plainDate(QStringView text, QDate* date) {
    *date = IsoDate(text.trimmed());
    return date->isValid();
}

}  // namespace

// Touches no file; the first addSheet() does.
XlsxWriter::XlsxWriter(const QString& fileName) : fileName_(fileName), s_(std::make_unique<XlsxWriterState>()) {}

XlsxWriter::~XlsxWriter() {
    if (s_->book) {
        // Not closed: nothing under the target's name, no temporary left.
        workbook_close(s_->book);
        // Has to follow workbook_close(), which frees the workbook but also writes the file.
        QFile::remove(tempName_);
    }
}

double XlsxWriter::textWidth(const QString& text) {
    double w = 0;
    for (QChar c : text)
        w += wide(c) ? 2 : 1;
    return w;
}

QVector<XlsxWriter::Cell> XlsxWriter::columnKinds(const QStringList& titles, const QVector<QStringList>& rows) {
    // Takes "0", "12", "-50,000" and "1,070", but not "007", "1,07" or "1.5". As a number, "007"
    // would lose its zeros.
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]{0,2}(,[0-9]{3})+|[1-9][0-9]*)$"));
    static const QRegularExpression date(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The grid is as wide as its widest row. A column beyond the titles has an empty title and is
    // judged by its cells alone.
    int columns = int(titles.size());
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    QVector<Cell> kinds(columns, Cell::Text);
    for (int c = 0; c < columns; ++c) {
        QString title = c < titles.size() ? titles[c] : QString();
        title.remove(' ');
        // Titles are compared without blanks, so "고객 번호" counts as "고객번호". Such columns stay text
        // even if they hold only digits, because "#,##0" would show 12345 as 12,345. A title that
        // is exactly "번호" is exempt and is judged by its cells.
        const bool identifier = title != QStringLiteral("번호") &&
                                (title.contains(QStringLiteral("코드")) || title.contains(QStringLiteral("번호")) ||
                                 title.contains(QStringLiteral("전화")) || title.contains(QStringLiteral("휴대")) ||
                                 title.contains(QStringLiteral("주민")));
        if (identifier)
            continue;
        bool numbers = true, dates = true, filled = false;
        for (const QStringList& r : rows) {
            const QString cell = c < r.size() ? r[c].trimmed() : QString();
            if (cell.isEmpty())
                continue;
            filled = true;
            numbers = numbers && number.match(cell).hasMatch();
            // The pattern fixes the digits and hyphens, QDate checks the calendar: "2026-02-30"
            // passes the first and fails the second, which rules out dates for the whole column.
            dates = dates && date.match(cell).hasMatch() && QDate::fromString(cell, QStringLiteral("yyyy-MM-dd")).isValid();
            if (!numbers && !dates)
                break;
        }
        // With no filled cell both flags are still true and prove nothing, so the column stays
        // text.
        if (filled)
            kinds[c] = numbers ? Cell::Number : dates ? Cell::Date : Cell::Text;
    }
    return kinds;
}

bool XlsxWriter::addSheet(const QString& name) {
    // Later sheets reuse the workbook and its formats.
    if (!s_->book) {
        const QFileInfo target(fileName_);
        // Beside the target, so that the rename in close() stays within one file system. The
        // random part keeps two exports to the same name apart, as in ".list.xlsx.1f2e3d4c.tmp".
        tempName_ = target.absoluteDir().filePath("." + target.fileName() + "." +
                                                  QUuid::createUuid().toString(QUuid::Id128).left(8) + ".tmp");
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;   // rows go to disk as they are written
        // A named variable because options only points into it; the bytes must live until
        // workbook_new_opt() has run.
        QByteArray tmpdir = QDir::tempPath().toLocal8Bit();
        options.tmpdir = tmpdir.data();
        // Made here, readable by its owner only: the library then writes into
        // it (truncating keeps the mode) instead of making it with the umask's.
        QString why;
        if (!files::CreatePrivateFile(tempName_, &why)) {
            error_ = QString("엑셀 파일을 만들 수 없습니다: %1 (%2)").arg(fileName_, why);
            return false;
        }
        s_->book = workbook_new_opt(QFile::encodeName(tempName_).constData(), &options);
        if (!s_->book) {
            QFile::remove(tempName_);
            error_ = QString("엑셀 파일을 만들 수 없습니다: %1").arg(fileName_);
            return false;
        }
        s_->bold = workbook_add_format(s_->book);
        format_set_bold(s_->bold);
        s_->amount = workbook_add_format(s_->book);
        format_set_num_format(s_->amount, "#,##0");
        s_->date = workbook_add_format(s_->book);
        format_set_num_format(s_->date, "yyyy-mm-dd");
        s_->band = workbook_add_format(s_->book);
        format_set_bold(s_->band);
        format_set_align(s_->band, LXW_ALIGN_CENTER);
        format_set_border(s_->band, LXW_BORDER_THIN);
    }
    // The widths are known only after a sheet's last row, and have to be applied before sheet and
    // widths are reset for the new one.
    if (s_->sheet)
        fitColumns();
    s_->sheet = workbook_add_worksheet(s_->book, sheetName(name).toUtf8().constData());
    s_->row = 0;
    s_->widths.clear();
    // The library gives null for a name it refuses, for example one already used in this workbook.
    if (!s_->sheet) {
        error_ = QString("엑셀 시트를 만들 수 없습니다: %1").arg(name);
        return false;
    }
    return true;
}

int XlsxWriter::rowCount() const { return s_->row; }

void XlsxWriter::appendRow(const QStringList& cells, bool bold) { writeRow(cells, {}, bold); }

void XlsxWriter::appendRow(const QStringList& cells, const QVector<bool>& numeric) {
    QVector<Cell> kinds;
    for (bool n : numeric)
        kinds << (n ? Cell::Number : Cell::Text);
    writeRow(cells, kinds, false);
}

void XlsxWriter::appendRow(const QStringList& cells, const QVector<Cell>& kinds) { writeRow(cells, kinds, false); }

void XlsxWriter::writeRow(const QStringList& cells, const QVector<Cell>& kinds, bool bold) {
    // A row without a sheet starts one. If that fails the row is dropped, and only error() tells
    // the caller.
    if (!s_->sheet && !addSheet(QStringLiteral("Sheet1")))
        return;
    if (s_->widths.size() < cells.size())
        s_->widths.resize(cells.size());
    lxw_format* textFormat = bold ? s_->bold : nullptr;
    const lxw_row_t row = lxw_row_t(s_->row);
    for (int c = 0; c < cells.size(); ++c) {
        const QString& text = cells[c];
        const lxw_col_t col = lxw_col_t(c);
        // kinds may be shorter than the row, or empty; the cells beyond it are text.
        const Cell kind = c < kinds.size() ? kinds[c] : Cell::Text;
        if (kind == Cell::Number && !text.trimmed().isEmpty()) {
            // A text that Won::Parse() refuses falls through to the text branch below. What it
            // accepts is stored as a double, which is exact for whole numbers up to 2^53.
            if (const auto v = Won::Parse(text)) {
                s_->widths[c] = std::max(s_->widths[c], textWidth(text));
                worksheet_write_number(s_->sheet, row, col, double(v->value()), s_->amount);
                continue;
            }
        }
        if (kind == Cell::Date) {
            QDate d;
            if (!plainDate(text, &d))
                d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
            if (d.isValid()) {
                s_->widths[c] = std::max(s_->widths[c], textWidth(text));
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(s_->sheet, row, col, &dt, s_->date);
                continue;
            }
        }
        s_->widths[c] = std::max(s_->widths[c], utf8AndWidth(text, s_->utf8));
        if (!text.isEmpty())
            worksheet_write_string(s_->sheet, row, col, s_->utf8.c_str(), textFormat);
    }
    // Moves on even when every cell was empty, which leaves a blank row.
    ++s_->row;
}

void XlsxWriter::appendValues(const QList<QVariant>& cells) {
    if (!s_->sheet && !addSheet(QStringLiteral("Sheet1")))
        return;
    if (s_->widths.size() < cells.size())
        s_->widths.resize(cells.size());
    // Won is no built-in meta type, so its id is known only at run time and is looked up once. The
    // casts from constData() below rely on the type having been compared first.
    static const int wonType = QMetaType::fromType<Won>().id();
    const lxw_row_t row = lxw_row_t(s_->row);
    for (int c = 0; c < cells.size(); ++c) {
        const QVariant& v = cells[c];
        const int type = v.typeId();
        const lxw_col_t col = lxw_col_t(c);
        if (type == QMetaType::QString) {
            // Texts as they are, without a copy.
            const QString& text = *static_cast<const QString*>(v.constData());
            if (text.isEmpty())
                continue;
            s_->widths[c] = std::max(s_->widths[c], utf8AndWidth(text, s_->utf8));
            worksheet_write_string(s_->sheet, row, col, s_->utf8.c_str(), nullptr);
        } else if (type == wonType || type == QMetaType::Int || type == QMetaType::LongLong ||
                   type == QMetaType::UInt || type == QMetaType::ULongLong) {
            const qint64 amount = type == wonType                ? static_cast<const Won*>(v.constData())->value()
                                  : type == QMetaType::Int       ? *static_cast<const int*>(v.constData())
                                  : type == QMetaType::LongLong  ? *static_cast<const qlonglong*>(v.constData())
                                  : type == QMetaType::UInt      ? *static_cast<const uint*>(v.constData())
                                                                 : v.toLongLong();
            s_->widths[c] = std::max(s_->widths[c], groupedWidth(amount));
            worksheet_write_number(s_->sheet, row, col, double(amount), s_->amount);
        } else if (type == QMetaType::QDate && static_cast<const QDate*>(v.constData())->isValid()) {
            const QDate d = *static_cast<const QDate*>(v.constData());
            // The length of "yyyy-mm-dd".
            s_->widths[c] = std::max(s_->widths[c], 10.0);
            lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
            worksheet_write_datetime(s_->sheet, row, col, &dt, s_->date);
        } else {
            // An invalid QDate or an empty QVariant also ends here; its text is empty, so the cell
            // is left out.
            const QString text = v.toString();
            if (text.isEmpty())
                continue;
            s_->widths[c] = std::max(s_->widths[c], utf8AndWidth(text, s_->utf8));
            worksheet_write_string(s_->sheet, row, col, s_->utf8.c_str(), nullptr);
        }
    }
    ++s_->row;
}

void XlsxWriter::appendBandRow(const QVector<Band>& bands) {
    if (!s_->sheet && !addSheet(QStringLiteral("Sheet1")))
        return;
    // Bands lie side by side: spans 2, 1 and 3 cover columns 0-1, 2 and 3-5. Captions do not count
    // towards the column widths.
    int col = 0;
    for (const Band& b : bands) {
        const int span = std::max(1, b.span);
        const QByteArray text = b.caption.toUtf8();
        // The library refuses to merge a single cell, so a band of one column is written as a
        // plain cell.
        if (span == 1)
            worksheet_write_string(s_->sheet, lxw_row_t(s_->row), lxw_col_t(col), text.constData(), s_->band);
        else
            worksheet_merge_range(s_->sheet, lxw_row_t(s_->row), lxw_col_t(col), lxw_row_t(s_->row),
                                  lxw_col_t(col + span - 1), text.constData(), s_->band);
        col += span;
    }
    ++s_->row;
}

void XlsxWriter::freezeRows(int rows) {
    // Without a sheet this does nothing, so it has to come after addSheet() or the first row.
    if (s_->sheet)
        worksheet_freeze_panes(s_->sheet, lxw_row_t(rows), 0);
}

void XlsxWriter::fitColumns() {
    // Two units of margin, at most 80 in all: a text of width 10 gives 12, one of width 100 gives
    // 80.
    for (int c = 0; c < s_->widths.size(); ++c)
        worksheet_set_column(s_->sheet, lxw_col_t(c), lxw_col_t(c), std::min(s_->widths[c] + 2, 80.0), nullptr);
}

bool XlsxWriter::close() {
    // A workbook needs at least one sheet, so an export without rows still gets an empty "Sheet1".
    if (!s_->book && !addSheet(QStringLiteral("Sheet1")))
        return false;
    if (s_->sheet)
        fitColumns();
    const lxw_error rc = workbook_close(s_->book);
    // workbook_close() frees the workbook whether or not it succeeds. Cleared before the check,
    // the pointer cannot lead the destructor to close it again.
    s_->book = nullptr;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(tempName_);
        error_ = QString("엑셀 파일을 쓸 수 없습니다: %1 (%2)").arg(fileName_, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    // rename(2) replaces the target in one step.
    if (std::rename(QFile::encodeName(tempName_).constData(), QFile::encodeName(fileName_).constData()) != 0) {
        QFile::remove(tempName_);
        error_ = QString("엑셀 파일을 저장할 수 없습니다: %1").arg(fileName_);
        return false;
    }
    return true;
}
