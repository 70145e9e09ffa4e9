// A pair of small up and down arrow buttons stacked in one control (the
// spin buttons that step through customers).
#pragma once

#include <QWidget>

class QToolButton;

class TSpinButton : public QWidget {
    Q_OBJECT

public:
    explicit TSpinButton(QWidget* parent = nullptr);
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

signals:
    void upClick();
    void downClick();

private:
    QToolButton* up_;
    QToolButton* down_;
};
