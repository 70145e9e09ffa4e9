/*
 * Lays a notice out on a canvas, in tenths of a millimetre. DrawNoticeDocument records one page
 * per copy, and DrawNotice paints each page white and passes it to the letter, legal or form
 * layout by its kind. The layouts draw through a Pen, which adds the print offsets, so they can
 * give plain page positions. Paragraphs are broken by BreakParagraph with the same font that draws
 * them.
 */
#include "documents/notice_drawing.h"

#include "core/helpers.h"
#include "print/print_primitives.h"

namespace notice_draw {

void Pen::text(int x, int y, const QString& t, const QString& font, int size, bool bold, const QColor& colour,
               int width) const {
    PrintTextAt(c, x, y, t, font, colour, size, width, bold, o.left, o.top);
}

void Pen::box(int x1, int y1, int x2, int y2, const QString& t, int align, const QString& font, int size,
              bool bold) const {
    PrintBoxText(c, x1, y1, x2, y2, t, align, font, size, bold, o.left, o.top);
}

void Pen::line(int x1, int y1, int x2, int y2, int pixels, const QColor& colour, bool solid) const {
    PrintStyledLine(c, x1, y1, x2, y2, pixels, colour, solid, o.left, o.top);
}

int Pen::paragraph(int x, int y0, int pitch, int line, const QString& t, const QString& font, int size, bool bold,
                   int width, bool atBlanks) const {
    const QStringList lines = BreakParagraph(t, PrintFont{font, size, bold}, width, atBlanks);
    for (int i = 0; i < lines.size(); ++i)
        text(x, y0 + pitch * (line + i), lines[i], font, size, bold);
    return line + int(qMax<qsizetype>(1, lines.size())) - 1;
}

int Pen::after(int x, int xBefore, const QString& before, const QString& font, int size, bool bold) const {
    // Keeps a gap of 4 mm: a text at 300 that is 500 wide ends at 840 with the gap, so an x of 800
    // moves to 840 while 900 stays.
    const int end = xBefore + int(TextSize(before, PrintFont{font, size, bold}).width()) + 40;
    return qMax(x, end);
}

void SenderBlock(const Pen& p, const OwnCompany& k, int dx) {
    const QString f = QStringLiteral("맑은 고딕");
    p.text(340 + dx, 75, k.name, f, 10);
    p.text(340 + dx, 135, k.address, f, 10);
    p.text(340 + dx, 195, QStringLiteral("우 ") + k.zip, f, 10);
}

// The address and the zip both go by mailingIndex, so they belong together; dx moves the whole
// block sideways.
void RecipientBlock(const Pen& p, const NoticeCustomer& c, int dx) {
    const QString f = QStringLiteral("맑은 고딕");
    p.box(100 + dx, 520, 1865 + dx, 555, c.mailingAddress(), 2, f, 11);
    p.box(100 + dx, 585, 1865 + dx, 620, c.name.trimmed() + "(" + c.shownNumber() + ")  귀하", 2, f, 11);
    p.text(1478 + dx, 650, c.mailingZip(), f, 11);
}

}  // namespace notice_draw

using namespace notice_draw;

QStringList BreakParagraph(const QString& text, const PrintFont& font, int width, bool atBlanks) {
    QStringList lines;
    QString rest = text;
    auto wide = [&](const QString& t) { return TextSize(t, font).width() > width; };
    while (rest.size() > 1 && wide(rest)) {
        // Shorter lengths are not tried, so the width must have room for about 20 characters.
        int n = qMin(20, int(rest.size()));
        // Stops at the first length that is too wide. If that is 46, the line takes 45 characters
        // and the next begins with the 46th.
        while (n < rest.size() && !wide(rest.left(n)))
            ++n;
        if (atBlanks) {
            // With n at 46 and a blank as 43rd character, the line takes 42 characters. If no
            // blank turns up down to the 40th, n is kept and the cut falls inside the word.
            int m = n;
            while (m > 40 && rest[m - 1] != QLatin1Char(' '))
                --m;
            if (rest[m - 1] == QLatin1Char(' '))
                n = m;
        }
        // At least one character leaves `rest` in each turn, otherwise the loop would not end.
        n = qMax(2, n);
        lines << rest.left(n - 1);
        rest = rest.mid(n - 1);
    }
    lines << rest;
    return lines;
}

bool DrawNotice(PrintCanvas& canvas, const NoticeInput& input, const PrintOffsets& offsets, QString* error) {
    // Must come first, as it would cover anything drawn before it. It takes no offsets, so the
    // white area stays on the full sheet.
    PrintBox(canvas, 0, 0, 2100, 2970, true, Qt::white, 0, 0);
    const Pen p{canvas, offsets};
    const OwnCompany k = input.company.value_or(OwnCompany());
    // The range tests rely on the order of the kind values. A kind that fits none of them leaves
    // the white page and counts as success.
    if (input.kind >= kNoticeWelcome && input.kind <= kNoticeFinalDemand)
        return DrawLetter(p, input, k, error);
    if (input.kind == kNoticeCertified || input.kind == kNoticePaymentOrder)
        return DrawLegal(p, input, k, error);
    if (input.kind >= kNoticeRegister && input.kind <= kNoticeEnvelope)
        DrawForm(p, input, k);
    return true;
}

bool DrawNoticeDocument(const NoticeInput& input, const PrintOffsets& offsets, int copies, PrintDocument* out,
                        QString* error) {
    RecordingCanvas canvas;
    // Asking for 0 copies gives 1 page, asking for 250 gives 100.
    for (int i = 0; i < qBound(1, copies, 100); ++i) {
        canvas.newPage();
        // The pages recorded so far are dropped with the canvas, and `out` is not touched.
        if (!DrawNotice(canvas, input, offsets, error))
            return false;
    }
    *out = canvas.take();
    // Set after the assignment above, which replaces the whole document including its title.
    out->title = NoticeCaption(input.kind);
    return true;
}
