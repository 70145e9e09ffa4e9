// The desk session's colours as the screens paint them.
#pragma once

#include <QColor>

// A colour of DeskColours; `fallback` where the session has none.
inline QColor DeskColour(quint32 argb, const QColor& fallback = QColor()) {
    return argb ? QColor::fromRgba(argb) : fallback;
}
