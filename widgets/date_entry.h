#pragma once
// Dates typed as digits.  Once installed, every date field of the desk takes a
// date typed as yyyymmdd or yyyy-mm-dd (the separators "-", "/" and "." are
// optional; a one-digit month or day is closed by its separator) wherever the
// cursor stands: the first digit starts a new date from the year, and the date
// is set when the day is complete, on Enter or when the field is left.
// Backspace takes the last digit back; Esc or any other key drops the typing.

class QApplication;

// Watches the key and focus events of every QDateEdit of the application;
// installing it again does nothing.
void AcceptTypedDates(QApplication* app);
