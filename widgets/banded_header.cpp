/*
 * Draws a horizontal table header in two rows, with captions over groups of columns above the
 * ordinary titles. setBands puts the columns of a group side by side, which lets bandRect describe
 * the group as one rectangle; sizeHint then doubles the height, paintSection keeps the titles in
 * the lower row and paintEvent fills the upper one. The columns must exist when setBands is
 * called, since indexes outside count() are not moved. Without bands it paints like a plain
 * QHeaderView.
 */
#include "widgets/banded_header.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>

#include <climits>

BandedHeader::BandedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
}

// Columns named in the bands move to the front in band order and the rest follow: with four
// columns and the bands {3, 1} and {0} the order becomes 3, 1, 0, 2.
void BandedHeader::setBands(const QVector<Band>& bands) {
    bands_ = bands;
    int place = 0;
    for (const Band& b : bands_)
        for (int column : b.columns)
            if (column >= 0 && column < count())
                moveSection(visualIndex(column), place++);
    updateGeometry();
    viewport()->update();
}

QString BandedHeader::bandOf(int logicalIndex) const {
    for (const Band& b : bands_)
        if (b.columns.contains(logicalIndex))
            return b.caption;
    return QString();
}

int BandedHeader::bandHeight() const { return QHeaderView::sizeHint().height(); }

QSize BandedHeader::sizeHint() const {
    QSize s = QHeaderView::sizeHint();
    if (!bands_.isEmpty())
        s.setHeight(s.height() * 2);
    return s;
}

// Spans the visible columns of the band: two at x 100 and 180, each 80 wide, give left 100 and
// width 160. If all are hidden, left stays at INT_MAX and the result is an empty rectangle, which
// paintEvent skips.
QRect BandedHeader::bandRect(int band) const {
    if (band < 0 || band >= bands_.size())
        return QRect();
    int left = INT_MAX, right = INT_MIN;
    for (int column : bands_[band].columns) {
        if (column < 0 || column >= count() || isSectionHidden(column))
            continue;
        const int x = sectionViewportPosition(column);
        left = qMin(left, x);
        right = qMax(right, x + sectionSize(column));
    }
    if (left >= right)
        return QRect();
    return QRect(left, 0, right - left, bandHeight());
}

void BandedHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    // The column title takes the lower row when there are bands.
    const QRect title = bands_.isEmpty() ? rect : rect.adjusted(0, rect.height() - bandHeight(), 0, 0);
    QHeaderView::paintSection(painter, title, logicalIndex);
}

void BandedHeader::paintEvent(QPaintEvent* e) {
    // The base class paints first, as it would otherwise cover the band cells.
    QHeaderView::paintEvent(e);
    if (bands_.isEmpty())
        return;
    QPainter p(viewport());
    for (int b = 0; b < bands_.size(); ++b) {
        const QRect r = bandRect(b);
        if (r.isEmpty())
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = b;
        opt.text = bands_[b].caption;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
    // Columns in no band: an empty cell above their title.
    for (int v = 0; v < count(); ++v) {
        const int column = logicalIndex(v);
        if (isSectionHidden(column) || !bandOf(column).isEmpty())
            continue;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(sectionViewportPosition(column), 0, sectionSize(column), bandHeight());
        opt.orientation = Qt::Horizontal;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}
