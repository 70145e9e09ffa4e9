/*
 * Lays out a copy of a QTextDocument in tenths of a millimetre and records one RichText item for
 * each page. The items share ownership of that copy, so the recording stays valid when the caller
 * changes or deletes its document. Paint device, fonts, page size and margin all affect the layout
 * and are set before the pages are counted.
 */
#include "print/print_rich_text.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

// A paint device of 254 dots an inch: one layout unit is a tenth of a
// millimetre, the canvas's unit.
QPaintDevice* TenthsDevice() {
    // 10000 dots a metre are 10 a millimetre. The image is static because the layout keeps the
    // pointer for as long as the recorded document lives; its 8 by 8 size plays no part.
    static QImage image = [] {
        QImage i(8, 8, QImage::Format_RGB32);
        i.setDotsPerMeterX(10000);
        i.setDotsPerMeterY(10000);
        return i;
    }();
    return &image;
}

void UseInstalledFamilies(QTextDocument& doc) {
    QFont base = doc.defaultFont();
    base.setFamilies({InstalledFamily(base.family())});
    doc.setDefaultFont(base);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Starts from the fragment's own format because setCharFormat replaces the whole
            // format: size, weight and colour would otherwise be lost.
            QTextCharFormat format = f.charFormat();
            const QStringList families = format.fontFamilies().toStringList();
            const QString family = families.isEmpty() ? base.family() : families.first();
            format.setFontFamilies(QStringList{InstalledFamily(family)});
            QTextCursor c(&doc);
            c.setPosition(f.position());
            c.setPosition(f.position() + f.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(format);
        }
}

}  // namespace

int PrintRichText(RecordingCanvas& canvas, const QTextDocument& document, const QRect& pageRect) {
    std::shared_ptr<QTextDocument> copy(document.clone());
    copy->documentLayout()->setPaintDevice(TenthsDevice());
    UseInstalledFamilies(*copy);
    copy->setPageSize(QSizeF(pageRect.width(), pageRect.height()));
    copy->setDocumentMargin(0);
    // Even an empty document gives one recorded page.
    const int pages = qMax(1, copy->pageCount());
    for (int i = 0; i < pages; ++i) {
        canvas.newPage();
        DrawnItem item;
        item.kind = DrawnItem::Kind::RichText;
        // The height must equal the page size set above, since PainterCanvas finds page i at i
        // times this height.
        item.rect = pageRect;
        item.rich = copy;
        item.richPage = i;
        canvas.draw(item);
    }
    return pages;
}

QRect PixelMarginsToTenths(int left, int top, int right, int bottom, int dpi) {
    // At 600 dpi, 236 pixels are 99.9 and give 100; a dpi below 1 counts as 1, which avoids a
    // division by zero.
    auto t = [dpi](int px) { return int(std::lround(px * 254.0 / qMax(1, dpi))); };
    return QRect(QPoint(t(left), t(top)), QPoint(t(right), t(bottom)));
}
