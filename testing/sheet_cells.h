// Test support: how a cell of a written .xlsx package is stored (its type
// and number format), read from the package parts themselves, since the
// workbook readers give back value texts only.  Header-only; the test links
// the workbook library.
#pragma once

#include "workbook/xlsx_zip.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace sheetcells {

inline QString PartText(const QString& file, const char* part) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = f.readAll();
    workbook::ZipArchive zip;
    if (!zip.open(data.constData(), size_t(data.size())))
        return {};
    const workbook::ZipArchive::Entry* e = zip.find(part);
    std::string out;
    QString error;
    if (!e || !zip.readEntry(*e, &out, &error))
        return {};
    return QString::fromStdString(out);
}

// A stored cell: "n" (number), "s"/"str"/"inlineStr" (text), "" when the cell
// is missing; `format` is its number format code ("General" when none).
struct StoredCell {
    QString type;
    QString format;
    bool bold = false;
};

// The cell at `ref` ("G2") of the first sheet.
inline StoredCell CellAt(const QString& file, const QString& ref) {
    const QString sheet = PartText(file, "xl/worksheets/sheet1.xml");
    const QRegularExpression cellRe("<c r=\"" + ref + "\"([^>]*)>");
    const auto m = cellRe.match(sheet);
    StoredCell out;
    if (!m.hasMatch())
        return out;
    const QString attrs = m.captured(1);
    const auto t = QRegularExpression("t=\"([^\"]+)\"").match(attrs);
    out.type = t.hasMatch() ? t.captured(1) : QStringLiteral("n");
    const auto s = QRegularExpression("s=\"([0-9]+)\"").match(attrs);
    const int style = s.hasMatch() ? s.captured(1).toInt() : 0;
    const QString styles = PartText(file, "xl/styles.xml");
    const QString xfs = styles.section("<cellXfs", 1).section("</cellXfs>", 0, 0);
    QStringList xf;
    auto it = QRegularExpression("<xf [^>]*>").globalMatch(xfs);
    while (it.hasNext())
        xf << it.next().captured(0);
    const QString myXf = xf.value(style);
    const int numFmt = QRegularExpression("numFmtId=\"([0-9]+)\"").match(myXf).captured(1).toInt();
    const int font = QRegularExpression("fontId=\"([0-9]+)\"").match(myXf).captured(1).toInt();
    if (numFmt == 0)
        out.format = "General";
    else if (numFmt == 3)
        out.format = "#,##0";
    else {
        const auto f = QRegularExpression(QString("<numFmt numFmtId=\"%1\" formatCode=\"([^\"]+)\"").arg(numFmt))
                           .match(styles);
        out.format = f.captured(1);
    }
    const QString fonts = styles.section("<fonts", 1).section("</fonts>", 0, 0);
    out.bold = fonts.split("<font>").value(font + 1).contains("<b/>");
    return out;
}

}  // namespace sheetcells
