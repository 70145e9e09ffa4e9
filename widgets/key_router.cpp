/*
 * Installs one event filter on the registered widgets and looks up the handlers of the widget an
 * event was sent to. Registration goes through watch, which makes the entry in handlers_ that
 * eventFilter reads later. An entry leaves the table when its widget is destroyed.
 */
#include "widgets/key_router.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

KeyRouter::Handlers& KeyRouter::watch(QWidget* w) {
    if (!handlers_.contains(w)) {
        w->installEventFilter(this);
        // Entries are keyed by address, so a later widget at the same address would otherwise
        // inherit these handlers and get no filter of its own.
        connect(w, &QObject::destroyed, this, [this](QObject* o) { handlers_.remove(o); });
    }
    return handlers_[w];
}

void KeyRouter::onKeyPress(std::initializer_list<QWidget*> widgets, KeyHandler handler) {
    // Registering a widget again replaces this one handler and keeps its other two.
    for (QWidget* w : widgets)
        watch(w).press = handler;
}

void KeyRouter::onKeyRelease(std::initializer_list<QWidget*> widgets, KeyHandler handler) {
    for (QWidget* w : widgets)
        watch(w).release = handler;
}

void KeyRouter::onFocus(std::initializer_list<QWidget*> widgets, FocusHandler handler) {
    for (QWidget* w : widgets)
        watch(w).focus = handler;
}

void KeyRouter::onFocus(const QList<QWidget*>& widgets, FocusHandler handler) {
    for (QWidget* w : widgets)
        watch(w).focus = handler;
}

bool KeyRouter::eventFilter(QObject* watched, QEvent* event) {
    const auto it = handlers_.constFind(watched);
    if (it == handlers_.constEnd())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // A copy: a handler may register more widgets meanwhile.
    const Handlers h = *it;
    switch (event->type()) {
    case QEvent::KeyPress:
        return h.press && h.press(w, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        return h.release && h.release(w, static_cast<QKeyEvent*>(event));
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        if (h.focus)
            h.focus(w, event->type() == QEvent::FocusIn);
        // Focus changes are only observed: false lets the widget handle them too.
        return false;
    default:
        return false;
    }
}
