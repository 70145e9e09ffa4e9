/*
 * Builds DrawnItems from coordinates, texts and styles and hands them to a PrintCanvas, which
 * decides whether they are recorded or painted. The offsets are added once, where the item is
 * made; PrintLine therefore passes them on to PrintStyledLine untouched. The text routines drop
 * blank texts before anything is measured or drawn, and derive underlining from the wording
 * instead of taking it as a parameter.
 */
#include "print/print_primitives.h"

#include <cmath>

namespace {

const QColor kGrey(0x80, 0x80, 0x80);

// A phrase anywhere in the text is enough, and the whole text is then underlined. Blanks count:
// "납입 기한 :" without its last blank does not match.
bool StressedPhrase(const QString& text) {
    static const char* phrases[] = {"일시불 용지로", "5% 할인해", "입금 부탁 드립니다", "납입할 금액 : ",
                                    "납입 기한 : "};
    for (const char* p : phrases)
        if (text.contains(QString::fromUtf8(p)))
            return true;
    return false;
}

bool LegalTitle(const QString& text) {
    static const char* titles[] = {"법적 절차 진행 안내문", "강제집행 및 압류예정 통보",
                                   "은행예금 정지 및 압류집행 통보", "지급명령신청에 따른 최고장"};
    for (const char* t : titles)
        if (text == QString::fromUtf8(t))
            return true;
    return false;
}

}  // namespace

int TenthsToDevice(int dpi, int tenths) {
    // nearbyint follows the current rounding mode, by default halves to even: at 127 dpi, 1 tenth
    // is 0.5 and gives 0, while 3 tenths are 1.5 and give 2.
    return int(std::nearbyint(double(dpi) * tenths / 254.0));
}

double InchToPixel(int dpi, double inches) { return dpi * inches; }

bool IsBlankPrintText(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t == "-" || t == ")";
}

void PrintBox(PrintCanvas& canvas, int x1, int y1, int x2, int y2, bool filled, const QColor& colour,
              int offsetX, int offsetY) {
    DrawnItem item;
    item.kind = filled ? DrawnItem::Kind::FilledBox : DrawnItem::Kind::Box;
    // QRect counts both corners as inside, so x from 100 to 200 makes a width of 101.
    item.rect = QRect(QPoint(x1 + offsetX, y1 + offsetY), QPoint(x2 + offsetX, y2 + offsetY));
    item.colour = colour;
    item.penPixels = 5;
    canvas.draw(item);
}

void PrintTextAt(PrintCanvas& canvas, int x, int y, const QString& text, const QString& fontName,
                 const QColor& colour, int size, int widthPercent, bool bold, int offsetX, int offsetY) {
    if (IsBlankPrintText(text))
        return;
    DrawnItem item;
    item.kind = DrawnItem::Kind::Text;
    item.at = QPoint(x + offsetX, y + offsetY);
    item.text = text;
    // The values follow the field order of PrintFont, where underline stands between bold and the
    // width; a field added or moved there changes their meaning here.
    item.font = PrintFont{fontName, size, bold, StressedPhrase(text), widthPercent, colour};
    item.colour = colour;
    canvas.draw(item);
}

void PrintBoxText(PrintCanvas& canvas, int x1, int y1, int x2, int y2, const QString& text, int align,
                  const QString& fontName, int size, bool bold, int offsetX, int offsetY) {
    if (IsBlankPrintText(text))
        return;
    PrintFont font{fontName, size, bold, LegalTitle(text), 100, Qt::black};
    // The text must be measured with the same font that goes into the item, or centring and right
    // alignment drift. It is neither wrapped nor cut: a text wider than the box runs over its
    // edges.
    const QSizeF extent = TextSize(text, font);
    const int width = qRound(extent.width());
    const int height = qRound(extent.height());
    const int centreY = offsetY + (y1 + y2) / 2;
    int x;
    // For a box from x 100 to 500 and a text 120 wide, without offset: centred gives 300 - 60 =
    // 240, right gives 500 - 20 - 120 = 360, left gives 120.
    switch (align) {
    case 1: x = offsetX + (x1 + x2) / 2 - width / 2; break;
    case 2: x = x2 + offsetX - 20 - width; break;
    default: x = x1 + offsetX + 20; break;
    }
    DrawnItem item;
    item.kind = DrawnItem::Kind::Text;
    // Half the height goes above the middle: a box from y 200 to 260 and a text 40 high give 230 -
    // 20 = 210.
    item.at = QPoint(x, centreY - height / 2);
    item.text = text;
    item.font = font;
    canvas.draw(item);
}

void PrintLine(PrintCanvas& canvas, int x1, int y1, int x2, int y2, int kind, bool black, int offsetX,
               int offsetY) {
    // A black line ignores `kind`.
    if (black)
        PrintStyledLine(canvas, x1, y1, x2, y2, 2, Qt::black, true, offsetX, offsetY);
    else
        PrintStyledLine(canvas, x1, y1, x2, y2, kind == 1 ? 1 : 2, kGrey, false, offsetX, offsetY);
}

void PrintStyledLine(PrintCanvas& canvas, int x1, int y1, int x2, int y2, int widthPixels,
                     const QColor& colour, bool solid, int offsetX, int offsetY) {
    DrawnItem item;
    item.kind = DrawnItem::Kind::Line;
    item.line = QLine(x1 + offsetX, y1 + offsetY, x2 + offsetX, y2 + offsetY);
    item.colour = colour;
    // A width of 0 or less becomes 1, so the line stays visible.
    item.penPixels = qMax(1, widthPixels);
    item.dashed = !solid;
    canvas.draw(item);
}
