// Enter in a field moves the focus on to the field (or button) the screen
// names, as the desk's filter bars did, instead of reaching the window: the
// search runs only when the user presses its button.  Return and the
// keypad's Enter both count; the key is taken.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <initializer_list>

class QWidget;

class EnterFocusChain : public QObject {
    Q_OBJECT

public:
    explicit EnterFocusChain(QObject* parent = nullptr) : QObject(parent) {}

    // Enter in each of `from` focuses `to` (a later call for the same field wins).
    void add(std::initializer_list<QWidget*> from, QWidget* to);
    void add(QWidget* from, QWidget* to) { add({from}, to); }
    // `shown` takes the place of `own` on the screen (own stays hidden):
    // Enter in `shown` moves on as it did in `own`, and a move to `own`
    // lands on `shown`.
    void substitute(QWidget* own, QWidget* shown);
    // Where Enter in `from` moves the focus (null: nowhere).
    QWidget* next(QWidget* from) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);
    QHash<QObject*, QPointer<QWidget>> next_;
    QHash<QObject*, QPointer<QWidget>> shown_;
};
