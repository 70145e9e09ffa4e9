// The greeting that the frame shows for a few seconds after the login, and
// the colour settings of user.dat [Color].
#pragma once

#include <QColor>
#include <QDate>
#include <QString>

struct GreetingTexts {
    QString line1;   // Label1
    QString line2;   // Label2: the date
    QString line3;   // Label3: a word for the weekday
};

GreetingTexts GreetingFor(const QDate& today);

// A [Color] value: a whole decimal number holding red in the low byte, green
// in the second and blue in the third.  False (and `out` unchanged) for
// anything else.
bool ColorFromSetting(const QString& value, QColor* out);
