// The one writer of .xlsx files that every export of the desk uses (result
// lists, call lists, report grids).  Cells are written row by row as texts
// (never taken as formulas), as numbers or as dates; a caption row may be bold, a band
// row may merge cells over the columns it heads, and the columns are fitted
// to their longest text when the sheet is finished.
//
// The file appears only when it is complete: the workbook is written to a
// temporary file beside the target and renamed over it at close(), so an
// aborted or failed export never leaves half a file under the chosen name.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <memory>

struct XlsxWriterState;

class XlsxWriter {
public:
    explicit XlsxWriter(const QString& fileName);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a worksheet (names are cut to Excel's 31 characters and its
    // forbidden characters replaced).  False with error() when the workbook
    // could not be started.
    bool addSheet(const QString& name);

    // One row of texts from column 0, at the next row of the sheet.
    void appendRow(const QStringList& cells, bool bold = false);
    // One row whose cells are numbers where `numeric` says so (amounts are
    // integers; they are shown with the "#,##0" format).
    void appendRow(const QStringList& cells, const QVector<bool>& numeric);
    // One row whose cells are written as their kind says: Number cells
    // ("1,234", "-50,000", "12") as numbers shown with "#,##0", Date cells
    // ("2026-12-18") as dates shown "yyyy-mm-dd".  A cell that does not read
    // as its kind is written as the text it is.
    enum class Cell { Text, Number, Date };
    void appendRow(const QStringList& cells, const QVector<Cell>& kinds);
    // One row of typed values, written as they are without reading any
    // text: a Won or a whole number as a number shown "#,##0", a QDate as a
    // date shown "yyyy-mm-dd", anything else as its text.
    void appendValues(const QList<QVariant>& cells);
    // A band row: each band spans `span` columns and is merged over them.
    struct Band {
        QString caption;
        int span = 1;
    };
    void appendBandRow(const QVector<Band>& bands);
    // Freezes the rows above `rows` (caption rows stay in sight).
    void freezeRows(int rows);
    int rowCount() const;

    // Fits the columns, writes the workbook and puts it under its name.
    // False with error() when it could not be written; the target is then
    // left as it was.
    bool close();
    QString error() const { return error_; }

    // The kind of each column of an exported grid, from its titles and its
    // data rows: a column whose every filled cell reads as a whole number
    // without a leading zero ("1,070", "-50,000", "3") holds numbers, one
    // whose every filled cell is a "yyyy-mm-dd" date holds dates; codes,
    // telephone, resident and customer numbers (by their titles) stay texts,
    // as does every other column.
    static QVector<Cell> columnKinds(const QStringList& titles, const QVector<QStringList>& rows);

    // The width Excel gives a text (a Hangul or other wide character counts
    // twice), in character units.
    static double textWidth(const QString& text);

private:
    void fitColumns();
    void writeRow(const QStringList& cells, const QVector<Cell>& kinds, bool bold);
    QString fileName_;
    QString tempName_;
    QString error_;
    std::unique_ptr<XlsxWriterState> s_;
};
