// The drawn notices: every kind laid out on the printing canvas (A4, tenths
// of a millimetre, the desk's print offsets added to every position).
#pragma once

#include "documents/notice_compose.h"
#include "print/print_canvas.h"
#include "print/print_offsets.h"

class PrintCanvas;

// Draws the notice of `input.kind` as one page (a kind outside 0-9: nothing
// but the white page).  False with the message when a date the letter needs
// is no date; nothing should then be printed.
bool DrawNotice(PrintCanvas& canvas, const NoticeInput& input, const PrintOffsets& offsets, QString* error);

// The notice in `copies` pages (the copies of one print job).
bool DrawNoticeDocument(const NoticeInput& input, const PrintOffsets& offsets, int copies, PrintDocument* out,
                        QString* error);

// The lines of a paragraph broken against `width` (tenths of a millimetre),
// measured with the paragraph's font: the first line that would be wider is
// cut before its last character; `atBlanks` steps the cut back to the blank
// at or before it (not below the 40th character), and the next line begins
// with that blank.
QStringList BreakParagraph(const QString& text, const PrintFont& font, int width, bool atBlanks);

// Where the letters' blocks and layouts draw; shared by the three drawing
// files.
namespace notice_draw {

struct Pen {
    PrintCanvas& c;
    PrintOffsets o;
    void text(int x, int y, const QString& t, const QString& font, int size, bool bold = false,
              const QColor& colour = Qt::black, int width = 100) const;
    void box(int x1, int y1, int x2, int y2, const QString& t, int align, const QString& font, int size,
             bool bold = false) const;
    void line(int x1, int y1, int x2, int y2, int pixels, const QColor& colour, bool solid = true) const;
    // Prints the paragraph's lines from `line` on; the index of its last line.
    int paragraph(int x, int y0, int pitch, int line, const QString& t, const QString& font, int size, bool bold,
                  int width, bool atBlanks) const;
    // x for a text that follows `before` (drawn at `xBefore`) on the same
    // row: the layout's x, or further right when the first text reaches it.
    int after(int x, int xBefore, const QString& before, const QString& font, int size, bool bold) const;
};

void SenderBlock(const Pen& p, const OwnCompany& k, int dx);
void RecipientBlock(const Pen& p, const NoticeCustomer& c, int dx);
bool DrawLetter(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error);       // kinds 0-3
bool DrawLegal(const Pen& p, const NoticeInput& in, const OwnCompany& k, QString* error);        // kinds 4-5
void DrawForm(const Pen& p, const NoticeInput& in, const OwnCompany& k);                         // kinds 6-9

}  // namespace notice_draw
