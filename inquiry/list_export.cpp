#include "inquiry/list_export.h"

#include "core/helpers.h"
#include "workbook/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

const QStringList& ResultExportCaptions() {
    static const QStringList captions = {"No",       "고객성명", "고객번호",   "상태",         "접수일",
                                         "품목명",   "총금액",   "반입액",     "수수료",       "수금액",
                                         "할인액",   "잔액",     "판매자",     "직장명",       "전화번호",
                                         "주소",     "판매자코드", "제조회사", "수금일",       "추가담당",
                                         "추가담당코드", "추가판매자"};
    return captions;
}

QVector<QStringList> ResultExportRows(int rows, const std::function<QString(int, const QString&)>& text) {
    static const QStringList columns = {"고객성명", "고객번호", "상태",   "접수일",   "품목명",   "총금액",
                                        "반입액",   "수수료",   "수금액", "할인액",   "잔액",     "판매자",
                                        "직장명",   "전화번호", "주소",   "판매자코드", "제조회사", "수금일",
                                        "추가담당", "담당코드", "추가판매자"};
    static const QStringList amounts = {"총금액", "반입액", "수수료", "수금액", "할인액", "잔액"};
    QVector<QStringList> out;
    out.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList cells{QString::number(r + 1)};
        for (const QString& c : columns) {
            QString t = text(r, c);
            if (c == "고객번호") {
                t = t.trimmed();
                if (t.size() > 3)
                    t = t.left(3) + "-" + t.mid(3, 4);
            } else if (amounts.contains(c)) {
                const auto v = Won::Parse(t);
                t = v ? v->text() : t.trimmed();
            }
            cells << t;
        }
        out << cells;
    }
    return out;
}

QString ExportCellText(QString text) { return text.replace('=', '-'); }

bool WriteListWorkbook(const QString& path, const QString& sheet, const QStringList& captions,
                       const QVector<QStringList>& rows, QString* error) {
    XlsxWriter w(path);
    if (!w.addSheet(sheet)) {
        *error = w.error();
        return false;
    }
    auto clean = [](QStringList cells) {
        for (QString& c : cells)
            c = ExportCellText(c);
        return cells;
    };
    w.appendRow(clean(captions), true);
    // Amounts and counts go in as numbers, dates as dates; the rest as texts.
    const QVector<XlsxWriter::Cell> kinds = XlsxWriter::columnKinds(captions, rows);
    for (const QStringList& row : rows)
        w.appendRow(clean(row), kinds);
    w.freezeRows(1);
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
