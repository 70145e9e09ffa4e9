/*
 * Turns the texts of a search result or a call grid into typed tables and writes such a table to a
 * one-sheet workbook. The two table builders first fix a kind for each column, then convert each
 * text to a cell of that kind; an amount or number that does not parse stays a text, so nothing
 * typed is lost. WriteListWorkbook takes the finished table and replaces "=" in its captions and
 * text cells just before writing. NewExportFileName only composes a path for it.
 */
#include "inquiry/list_export.h"

#include "core/helpers.h"
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

// Caption c heads the field columns[c - 1] of ResultExportTable, so the two lists must keep the
// same order; 추가담당코드, for one, heads the field 담당코드.
const QStringList& ResultExportCaptions() {
    static const QStringList captions = {"No",       "고객성명", "고객번호",   "상태",         "접수일",
                                         "품목명",   "총금액",   "반입액",     "수수료",       "수금액",
                                         "할인액",   "잔액",     "판매자",     "직장명",       "전화번호",
                                         "주소",     "판매자코드", "제조회사", "수금일",       "추가담당",
                                         "추가담당코드", "추가판매자"};
    return captions;
}

RowTable ResultExportTable(int rows, const std::function<QString(int, const QString&)>& text) {
    // The names asked of `text`, one fewer than the captions because the running number has no
    // field. A name added here needs its caption at the same place, or every later column gets the
    // wrong heading and kind.
    static const QStringList columns = {"고객성명", "고객번호", "상태",   "접수일",   "품목명",   "총금액",
                                        "반입액",   "수수료",   "수금액", "할인액",   "잔액",     "판매자",
                                        "직장명",   "전화번호", "주소",   "판매자코드", "제조회사", "수금일",
                                        "추가담당", "담당코드", "추가판매자"};
    static const QStringList amounts = {"총금액", "반입액", "수수료", "수금액", "할인액", "잔액"};
    QList<ColumnSpec> specs;
    const QStringList& captions = ResultExportCaptions();
    for (int c = 0; c < captions.size(); ++c) {
        const QString field = c == 0 ? QString() : columns[c - 1];
        const ColumnKind kind = c == 0 || field == "수금일" ? ColumnKind::Number
                                : amounts.contains(field)  ? ColumnKind::Amount
                                : field == "접수일"        ? ColumnKind::Date
                                                           : ColumnKind::Text;
        specs.append(ColumnSpec(captions[c], kind));
    }
    RowTable t(specs);
    for (int r = 0; r < rows; ++r) {
        QList<QVariant> cells{r + 1};
        for (const QString& c : columns) {
            const QString v = text(r, c).trimmed();
            if (c == "고객번호") {
                // "1230001" becomes "123-0001". A text of three characters or fewer stays as it
                // is, and characters after the seventh are dropped.
                cells << (v.size() > 3 ? v.left(3) + "-" + v.mid(3, 4) : v);
            } else if (amounts.contains(c)) {
                const std::optional<Won> amount = Won::Parse(v);
                cells << (amount ? WonCell(*amount) : QVariant(v));
            } else if (c == "접수일") {
                cells << DateCell(v);
            } else if (c == "수금일") {
                bool day = false;
                // The flag tells an empty or non-numeric text from a real 0; such a text is kept
                // instead of becoming 0.
                const int n = v.toInt(&day);
                cells << (day ? QVariant(n) : QVariant(v));
            } else {
                cells << text(r, c);
            }
        }
        t.appendRow(cells);
    }
    return t;
}

RowTable CallExportTable(const QStringList& captions, const QVector<QStringList>& rows) {
    QList<ColumnSpec> specs;
    for (const QString& c : captions)
        specs.append(ColumnSpec(c, c == "No"                       ? ColumnKind::Number
                                   : c == "통화일자" || c == "약속일자" ? ColumnKind::Date
                                                                    : ColumnKind::Text));
    RowTable t(specs);
    for (const QStringList& row : rows) {
        QList<QVariant> cells;
        for (int c = 0; c < specs.size(); ++c) {
            // value() gives an empty text for a row shorter than the captions, so a short row
            // still fills all its columns.
            const QString v = row.value(c);
            bool whole = false;
            const int n = v.toInt(&whole);
            cells << (specs[c].kind == ColumnKind::Date     ? DateCell(v)
                      : specs[c].kind == ColumnKind::Number ? (whole ? QVariant(n) : QVariant(v))
                                                            : QVariant(v));
        }
        t.appendRow(cells);
    }
    return t;
}

QString ExportCellText(QString text) { return text.replace('=', '-'); }

bool WriteListWorkbook(const QString& path, const QString& sheet, const RowTable& list, QString* error) {
    XlsxWriter w(path);
    if (!w.addSheet(sheet)) {
        *error = w.error();
        return false;
    }
    QStringList captions = list.titles();
    for (QString& c : captions)
        c = ExportCellText(c);
    w.appendRow(captions, true);
    // Amounts and counts go in as numbers, dates as dates; the rest as texts.
    for (QList<QVariant> row : list.rows) {
        // `row` is a copy, so the caller's table keeps its "=". Cells that hold a number or date
        // are not texts and pass unchanged.
        for (QVariant& v : row)
            if (v.typeId() == QMetaType::QString)
                v = ExportCellText(v.toString());
        w.appendValues(row);
    }
    w.freezeRows(1);
    // Closing can fail as well, so success is reported only after it.
    if (!w.close()) {
        *error = w.error();
        return false;
    }
    return true;
}

QString NewExportFileName(const QString& stem) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    return QDir(folder).filePath(stem + "_" + Now().toString("yyyyMMdd_hhmmss") + ".xlsx");
}
