// The desk's print offsets: tenths of a millimetre added to every x and y of
// the documents that the inquiry screen draws, kept in user.dat [PrintSet]
// Left and Top.
#pragma once

#include <QString>

struct PrintOffsets {
    int left = 0;
    int top = 0;
    bool operator==(const PrintOffsets&) const = default;
};

inline constexpr int kPrintOffsetLimit = 500;   // ±50 mm

// The saved offsets; 0 for a missing or unreadable value; clamped to ±500.
PrintOffsets LoadPrintOffsets();

// Writes both offsets into user.dat of the program folder.  The file must
// exist (a desk without it keeps its printouts as they are): false when it
// is missing or cannot be written, or when a value lies outside ±500.
bool SavePrintOffsets(const PrintOffsets& offsets);
