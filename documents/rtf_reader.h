// Reads the rich-text (RTF) notice templates into a QTextDocument: groups,
// the font and colour tables, bold / italic / underline / size / colour runs,
// paragraphs with their alignment, line breaks, tabs, simple tables, "\'hh"
// bytes in the document's code page (CP949 for Korean templates) and "\uN"
// characters.  Destinations it does not know are skipped whole.
//
// Any input is safe: a file that is not RTF, unbalanced braces, nesting
// deeper than kRtfMaxDepth, a "\bin" longer than what is left, or a number
// too long for a control word gives false with the reason; the document is
// then left empty.
#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

inline constexpr int kRtfMaxDepth = 64;

bool ReadRtf(const QByteArray& rtf, QTextDocument* document, QString* error);

// Reads a template file; false with the message to show (naming the file).
bool ReadRtfFile(const QString& path, QTextDocument* document, QString* error);
