// The canvas that printed documents draw on.  Positions and sizes are in
// tenths of a millimetre from the top-left corner of the sheet (A4 is 2100 by
// 2970); pen widths are in device pixels, as the printed forms were designed
// for a 600-dpi printer.
//
// A document is drawn once onto a RecordingCanvas, which keeps what was drawn
// where, page by page.  The recording is then played onto a printer, the
// print preview or a PDF file (RenderDocument), and tests read it directly.
#pragma once

#include <QColor>
#include <QFont>
#include <QLine>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVector>

#include <memory>

class QPainter;
class QTextDocument;
class QPagedPaintDevice;

// A font as the documents name it: the family of the designed form ("바탕체",
// "OCR-B-1"), the size in points and the style.
struct PrintFont {
    QString family;
    int points = 10;
    bool bold = false;
    bool underline = false;
    int widthPercent = 100;     // below 100: a narrowed font
    QColor colour = Qt::black;
    bool operator==(const PrintFont&) const = default;
};

// The installed family that stands in for a family of the designed forms:
// the OCR-B fonts for the scan lines, NanumMyeongjo for the serif Korean
// fonts, NanumGothic for the others.
QString InstalledFamily(const QString& family);

// Points to canvas units: one point is 254/72 tenths of a millimetre.
int PointsToUnits(int points);

// The Qt font of a print font, sized in canvas units.  OCR-B keeps the
// reader's pitch of 0.6 em (12 points: ten characters an inch).
QFont MakeFont(const PrintFont& font);

// Width and height of a text in canvas units.
QSizeF TextSize(const QString& text, const PrintFont& font);

struct DrawnItem {
    enum class Kind { Box, FilledBox, Text, Line, RichText };
    Kind kind = Kind::Text;
    QRect rect;              // Box, FilledBox
    QLine line;              // Line
    QPoint at;               // Text: top-left corner
    QString text;            // Text
    PrintFont font;          // Text
    QColor colour = Qt::black;
    int penPixels = 1;       // Box, Line: width in device pixels
    bool dashed = false;     // Line
    // RichText: page `richPage` of a laid-out document, drawn into `rect`
    // (print_rich_text.h).
    std::shared_ptr<const QTextDocument> rich;
    int richPage = 0;
};

using PrintPage = QVector<DrawnItem>;

struct PrintDocument {
    QString title;
    QVector<PrintPage> pages;
    bool isEmpty() const { return pages.isEmpty(); }
    // Every text item of a page, in drawing order.
    QVector<DrawnItem> texts(int page) const;
};

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;
    virtual void draw(const DrawnItem& item) = 0;
};

// Keeps what is drawn.  A page begins with its first item: newPage() makes
// the next item begin a new page (so no page is ever empty).
class RecordingCanvas : public PrintCanvas {
public:
    void draw(const DrawnItem& item) override;
    void newPage();
    const PrintDocument& document() const { return doc_; }
    PrintDocument take() { return std::move(doc_); }
    int pageCount() const { return int(doc_.pages.size()); }

private:
    PrintDocument doc_;
    bool pending_ = true;    // the next item begins a page
};

// Draws onto a painter whose window is the sheet in tenths of a millimetre.
// The painter's pen, brush and font are as they were after every item.
class PainterCanvas : public PrintCanvas {
public:
    PainterCanvas(QPainter& painter, int deviceDpi);
    void draw(const DrawnItem& item) override;

private:
    double penWidth(int pixels) const;
    QPainter& p_;
    int dpi_;
};

// Plays a recorded document onto a printer or a PDF writer, one sheet a
// page; false when the device could not be painted on.
bool RenderDocument(const PrintDocument& doc, QPagedPaintDevice* device);
