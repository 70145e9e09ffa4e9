// Texts in the double-byte code page of the giro service's files (CP949,
// through the codec "windows-949"): a Hangul syllable is two bytes.
#pragma once

#include <QByteArray>
#include <QString>

QByteArray ToCp949(const QString& text);
int Cp949Length(const QString& text);

// The text in exactly `bytes` bytes: cut after the last whole character that
// fits (never half a syllable), then filled with blanks.
QByteArray Cp949Field(const QString& text, int bytes);
