// The desk's own log file: vave.log in the program folder, readable by the
// desk's user only (created 0600; a looser file is tightened when written).
// It is where a failure's technical text goes (a failed statement's SQL and
// the server's message) while the clerk is told in words.  Callers never
// write bound values, passwords or a customer's data into it.
#pragma once

#include <QString>

QString DeskLogPath();
// Appends one entry, stamped with the date and time; line breaks inside the
// text become " | ".  A log that cannot be written is passed over silently:
// logging never stops the work it describes.
void DeskLog(const QString& topic, const QString& text);
