// The fixed texts of the four bond notices: one line each, with its top-left
// corner in tenths of a millimetre and whether it is bold.  A line whose
// text is empty stands for the claim table (its y is the table's top), the
// bank line or the deadline line.
#pragma once

struct BondTextLine {
    int y;
    int x;
    bool bold;
    const char* text;
};

enum : int { kClaimTable = -1, kBankLine = -2, kDeadlineLine = -3 };

struct BondTextSlot {
    int y;
    int x;
    int what;    // kClaimTable, kBankLine or kDeadlineLine
};

// The lines of kind 0 to 3, ended by an entry with y 0.
extern const BondTextLine* const kBondTexts[4];
extern const BondTextSlot* const kBondSlots[4];
