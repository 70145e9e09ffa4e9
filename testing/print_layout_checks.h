// Test support: where the texts of a recorded page stand, measured with the
// font metrics the page is printed with.  Header-only; the test links print.
#pragma once

#include "print/print_canvas.h"

#include <QRectF>
#include <QStringList>

namespace printchecks {

inline QRectF TextBox(const DrawnItem& t) { return QRectF(QPointF(t.at), TextSize(t.text, t.font)); }

inline QString Describe(const DrawnItem& t) {
    const QRectF b = TextBox(t);
    return QString("\"%1\" [%2..%3, %4..%5]").arg(t.text).arg(b.left()).arg(b.right()).arg(b.top()).arg(b.bottom());
}

// Pairs of texts on one line (their heights overlap) that stand closer than
// `gap` canvas units side by side, or on each other.
inline QStringList CrowdedTexts(const PrintPage& page, double gap) {
    QVector<DrawnItem> texts;
    for (const DrawnItem& it : page)
        if (it.kind == DrawnItem::Kind::Text)
            texts << it;
    QStringList out;
    for (int i = 0; i < texts.size(); ++i)
        for (int j = i + 1; j < texts.size(); ++j) {
            const QRectF a = TextBox(texts[i]), b = TextBox(texts[j]);
            if (a.bottom() <= b.top() || b.bottom() <= a.top())
                continue;
            if (a.right() + gap <= b.left() || b.right() + gap <= a.left())
                continue;
            out << Describe(texts[i]) + " / " + Describe(texts[j]);
        }
    return out;
}

// Texts that a vertical rule of the page runs through.
inline QStringList TextsCrossingRules(const PrintPage& page) {
    QStringList out;
    for (const DrawnItem& line : page) {
        if (line.kind != DrawnItem::Kind::Line || line.line.x1() != line.line.x2())
            continue;
        const double top = std::min(line.line.y1(), line.line.y2()), bottom = std::max(line.line.y1(), line.line.y2());
        for (const DrawnItem& t : page) {
            if (t.kind != DrawnItem::Kind::Text)
                continue;
            const QRectF b = TextBox(t);
            if (b.bottom() > top && b.top() < bottom && b.left() < line.line.x1() && b.right() > line.line.x1())
                out << Describe(t) + QString(" / rule at %1").arg(line.line.x1());
        }
    }
    return out;
}

}  // namespace printchecks
