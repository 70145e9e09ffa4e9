// A rich-text document (a letter merged from a template) on the printing
// canvas: laid out in a page rectangle in tenths of a millimetre, one
// recorded item a page.  The font families of the designed letters are
// replaced by the installed ones (InstalledFamily).
#pragma once

#include "print/print_canvas.h"

// Lays a copy of the document out for pages of `pageRect` and draws its pages
// onto the canvas, each from a new page of the canvas.  The number of pages.
int PrintRichText(RecordingCanvas& canvas, const QTextDocument& document, const QRect& pageRect);

// A page rectangle given as the margins of a printer page in device pixels
// at `dpi` (left, top, right and bottom edges), in tenths of a millimetre.
QRect PixelMarginsToTenths(int left, int top, int right, int bottom, int dpi);
