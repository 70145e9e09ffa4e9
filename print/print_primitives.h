// The drawing routines of the printed documents.  Positions are in tenths of
// a millimetre; every routine adds its offsets (the desk's print offsets, or 0)
// to x and y before drawing.
#pragma once

#include "print/print_canvas.h"

// round(dpi × tenths / 254), halves to even; the horizontal resolution serves
// both axes.
int TenthsToDevice(int dpi, int tenths);
double InchToPixel(int dpi, double inches);

// The rectangle from (x1, y1) to (x2, y2): an outline 5 device pixels wide in
// the colour, or filled with it and no outline.
void PrintBox(PrintCanvas& canvas, int x1, int y1, int x2, int y2, bool filled, const QColor& colour,
              int offsetX, int offsetY);

// The text with its top-left corner at (x, y).  Nothing for an empty text or
// one that trims to "-" or ")".  Underlined when it contains one of the
// notice phrases that the letters stress.
void PrintTextAt(PrintCanvas& canvas, int x, int y, const QString& text, const QString& fontName,
                 const QColor& colour, int size, int widthPercent, bool bold, int offsetX, int offsetY);

// The text in the box (not drawn), centred vertically; align 0 left (2 mm
// inside), 1 centred on the box's middle, 2 right (2 mm inside); any other
// value aligns left.  Black; underlined when it is exactly one of the legal
// notice titles.
void PrintBoxText(PrintCanvas& canvas, int x1, int y1, int x2, int y2, const QString& text, int align,
                  const QString& fontName, int size, bool bold, int offsetX, int offsetY);

// black: a solid black line 2 pixels wide; else a dashed grey line, 1 pixel
// wide for kind 1 and 2 pixels for any other kind.
void PrintLine(PrintCanvas& canvas, int x1, int y1, int x2, int y2, int kind, bool black, int offsetX,
               int offsetY);

void PrintStyledLine(PrintCanvas& canvas, int x1, int y1, int x2, int y2, int widthPixels,
                     const QColor& colour, bool solid, int offsetX, int offsetY);

// Texts that the primitives never print: empty, or "-" or ")" once trimmed.
bool IsBlankPrintText(const QString& text);
