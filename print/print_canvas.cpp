/*
 * Turns font names and point sizes into Qt fonts in canvas units, keeps drawn items page by page
 * and plays them back through a QPainter. RecordingCanvas fills a PrintDocument; RenderDocument
 * later walks its pages and hands each item to a PainterCanvas. Measuring and painting both go
 * through MakeFont, so a text placed with TextSize is painted in the very font it was measured in.
 * PainterCanvas works in canvas units and so depends on the window that RenderDocument sets up for
 * each page.
 */
#include "print/print_canvas.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>
#include <QTextDocument>

#include <cmath>

// Only the beginning of the trimmed name counts: "바탕체" and "바탕" both give NanumMyeongjo. An empty
// or unknown name falls through to NanumGothic.
QString InstalledFamily(const QString& family) {
    const QString f = family.trimmed();
    if (f.startsWith("OCR", Qt::CaseInsensitive))
        return "OCR B";
    if (f.startsWith("바탕") || f.startsWith("궁서") || f.startsWith("명조"))
        return "NanumMyeongjo";
    return "NanumGothic";
}

// Rounded to whole units: 10 points are 35.28 and give 35, 12 points are 42.33 and give 42.
int PointsToUnits(int points) { return qRound(points * 254.0 / 72.0); }

namespace {

// The OCR-B fonts of the designed forms keep the reader's pitch: 0.6 em, so
// that 12 points give ten characters an inch (2.54 mm).  The installed OCR B
// is wider per em; it is scaled as a whole (never narrowed) to that pitch.
double OcrScale(const QString& family) {
    // Measured once and then kept for whatever family is passed later; this holds because MakeFont
    // calls it for "OCR B" alone. At 1000 pixels an em, the pitch of 0.6 em is 600, so a digit 720
    // wide gives 600 / 720 = 0.833. A font that reports no width is left at its own size.
    static const double scale = [&] {
        QFont f(family);
        f.setPixelSize(1000);
        f.setHintingPreference(QFont::PreferNoHinting);
        const double advance = QFontMetricsF(f).horizontalAdvance(QChar('0'));
        return advance > 0 ? 600.0 / advance : 1.0;
    }();
    return scale;
}

}  // namespace

QFont MakeFont(const PrintFont& font) {
    const QString family = InstalledFamily(font.family);
    QFont f(family);
    const double scale = family == "OCR B" ? OcrScale(family) : 1.0;
    // With a scale of 0.833, 12 points go from 42 to 35 units, and a digit of 0.72 em then
    // advances 25.2 units, close to the 25.4 of ten characters an inch. The lower bound of 1 is
    // there because Qt needs a pixel size above zero.
    f.setPixelSize(qMax(1, int(std::lround(PointsToUnits(font.points) * scale))));
    f.setBold(font.bold);
    f.setUnderline(font.underline);
    if (font.widthPercent > 0 && font.widthPercent != 100)
        f.setStretch(font.widthPercent);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

// The height is that of the font, whatever the text holds: an empty text has width 0 but still a
// full line height.
QSizeF TextSize(const QString& text, const PrintFont& font) {
    QFontMetricsF m(MakeFont(font));
    return {m.horizontalAdvance(text), m.height()};
}

QVector<DrawnItem> PrintDocument::texts(int page) const {
    QVector<DrawnItem> out;
    if (page < 0 || page >= pages.size())
        return out;
    for (const DrawnItem& item : pages[page])
        if (item.kind == DrawnItem::Kind::Text)
            out.push_back(item);
    return out;
}

void RecordingCanvas::draw(const DrawnItem& item) {
    // pending_ starts true, so the first item opens page one before back() is read.
    if (pending_) {
        doc_.pages.push_back({});
        pending_ = false;
    }
    doc_.pages.back().push_back(item);
}

// Only sets the flag, so two calls with nothing drawn between them still begin a single page.
void RecordingCanvas::newPage() { pending_ = true; }

PainterCanvas::PainterCanvas(QPainter& painter, int deviceDpi) : p_(painter), dpi_(deviceDpi) {}

double PainterCanvas::penWidth(int pixels) const {
    // In canvas units, which the painter's window turns back into device pixels: 5 pixels at 600
    // dpi are 5 * 254 / 600 = 2.12 units. A width below 1 counts as 1 pixel.
    return qMax(1, pixels) * 254.0 / qMax(1, dpi_);
}

void PainterCanvas::draw(const DrawnItem& item) {
    p_.save();
    switch (item.kind) {
    case DrawnItem::Kind::Box: {
        QPen pen(item.colour, penWidth(item.penPixels), Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        p_.setPen(pen);
        p_.setBrush(Qt::NoBrush);
        p_.drawRect(item.rect);
        break;
    }
    case DrawnItem::Kind::FilledBox:
        p_.setPen(Qt::NoPen);
        p_.setBrush(item.colour);
        p_.drawRect(item.rect);
        break;
    case DrawnItem::Kind::Line: {
        QPen pen(item.colour, penWidth(item.penPixels), item.dashed ? Qt::DashLine : Qt::SolidLine,
                 Qt::FlatCap, Qt::BevelJoin);
        p_.setPen(pen);
        p_.drawLine(item.line);
        break;
    }
    case DrawnItem::Kind::Text: {
        p_.setFont(MakeFont(item.font));
        p_.setPen(item.font.colour);
        const QSizeF size = TextSize(item.text, item.font);
        // The extra unit each way and TextDontClip keep rounding from cutting the last glyph;
        // TextSingleLine keeps a line break in the text from starting a second line.
        p_.drawText(QRectF(item.at, size + QSizeF(1, 1)),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip | Qt::TextSingleLine, item.text);
        break;
    }
    case DrawnItem::Kind::RichText: {
        if (!item.rich)
            break;
        // The laid-out document is one tall strip with its pages below each other, so page 2 at a
        // height of 2770 starts at y = 5540. For a rect at (100, 100) the painter moves by (100,
        // -5440), which brings that page onto the rect. The clip is set after the move, in the
        // strip's coordinates, and hides the neighbouring pages; restore() below undoes both.
        const QRectF page(0, double(item.richPage) * item.rect.height(), item.rect.width(), item.rect.height());
        p_.translate(item.rect.topLeft() - page.topLeft());
        p_.setClipRect(page);
        const_cast<QTextDocument*>(item.rich.get())->drawContents(&p_, page);
        break;
    }
    }
    p_.restore();
}

bool RenderDocument(const PrintDocument& doc, QPagedPaintDevice* device) {
    QPainter painter;
    if (!painter.begin(device))
        return false;
    const int dpi = device->logicalDpiX();
    for (int i = 0; i < doc.pages.size(); ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only from the
        // second page on. When that fails, the sheets before it have already been painted.
        if (i > 0 && !device->newPage()) {
            painter.end();
            return false;
        }
        painter.resetTransform();
        // Stretches the 2100 by 2970 window over the whole paint area. The units are true tenths
        // of a millimetre only if that area is the full A4 sheet, which the callers see to with
        // setFullPage.
        painter.setViewport(0, 0, device->width(), device->height());
        painter.setWindow(0, 0, 2100, 2970);
        PainterCanvas canvas(painter, dpi);
        for (const DrawnItem& item : doc.pages[i])
            canvas.draw(item);
    }
    return painter.end();
}
