// A horizontal header with a row of bands above the column titles: each
// band is a caption over a run of columns that stand side by side on screen
// (the approval list's "전표정보" and "카드정보").  Columns in no band have
// an empty space above their title.
#pragma once

#include <QHeaderView>
#include <QList>
#include <QString>
#include <QVector>

class BandedHeader : public QHeaderView {
    Q_OBJECT

public:
    struct Band {
        QString caption;
        QList<int> columns;   // logical indexes, in their order on screen
    };

    explicit BandedHeader(QWidget* parent = nullptr);

    // Sets the bands and moves their columns on screen: the first band's
    // columns first, in the order given, then the next band's; columns in no
    // band follow in their own order.  Call after the model is set.
    void setBands(const QVector<Band>& bands);
    const QVector<Band>& bands() const { return bands_; }
    // The caption of the band over a column (logical index); empty for none.
    QString bandOf(int logicalIndex) const;
    // Where a band's caption is drawn, in the header's viewport; empty when
    // none of its columns is shown.
    QRect bandRect(int band) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int bandHeight() const;

    QVector<Band> bands_;
};
