/*
 * Keeps the two print offsets in the settings: loading forces a value into the allowed range,
 * whereas saving refuses it.
 */
#include "print/print_offsets.h"

#include "core/app_paths.h"

#include <QFileInfo>

namespace {

int ReadOffset(const QString& key) {
    bool ok = false;
    // "900" is read as 500; a blank or "1.5" is no whole number and gives 0.
    const int v = ReadIniValue("user", "PrintSet", key).trimmed().toInt(&ok);
    return ok ? qBound(-kPrintOffsetLimit, v, kPrintOffsetLimit) : 0;
}

bool InRange(int v) { return v >= -kPrintOffsetLimit && v <= kPrintOffsetLimit; }

}  // namespace

PrintOffsets LoadPrintOffsets() { return {ReadOffset("Left"), ReadOffset("Top")}; }

bool SavePrintOffsets(const PrintOffsets& offsets) {
    // Both values are checked before the first write, so a refused pair changes neither.
    if (!InRange(offsets.left) || !InRange(offsets.top))
        return false;
    if (!QFileInfo::exists(ResolveIniFile("user")))
        return false;
    return WriteIniValue("user", "PrintSet", "Left", QString::number(offsets.left)) &&
           WriteIniValue("user", "PrintSet", "Top", QString::number(offsets.top));
}
