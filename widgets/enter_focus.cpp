/*
 * Moves the focus on Enter by looking up the field in a map, with an event filter on each field
 * that has an entry. A field without a live target lets Enter through.
 */
#include "widgets/enter_focus.h"

#include "widgets/keys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

void EnterFocusChain::watch(QWidget* w) {
    // An entry in next_ means the filter is installed, so callers must watch a widget before
    // writing its entry.
    if (next_.contains(w))
        return;
    w->installEventFilter(this);
    connect(w, &QObject::destroyed, this, [this](QObject* o) { next_.remove(o); });
}

void EnterFocusChain::add(std::initializer_list<QWidget*> from, QWidget* to) {
    for (QWidget* w : from) {
        if (!w)
            continue;
        watch(w);
        next_[w] = to;
    }
}

void EnterFocusChain::substitute(QWidget* own, QWidget* shown) {
    if (!own || !shown)
        return;
    shown_[own] = shown;
    // Copies the onward move only if it exists already, so add the hidden field's move before
    // substituting it.
    if (next_.contains(own)) {
        QWidget* to = next_.value(own);
        watch(shown);
        next_[shown] = to;
    }
}

QWidget* EnterFocusChain::next(QWidget* from) const {
    QWidget* to = next_.value(from);
    if (QWidget* shown = shown_.value(to))
        return shown;
    return to;
}

bool EnterFocusChain::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && IsEnterKey(static_cast<QKeyEvent*>(event))) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (QWidget* to = w ? next(w) : nullptr) {
            to->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
