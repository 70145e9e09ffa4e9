// Keys and focus changes of a panel's widgets, handed to the panel that owns
// them.  A panel registers the widgets whose keys it takes with one handler;
// a handler that returns true takes the key, otherwise it goes on to the
// widget.
#pragma once

#include <QHash>
#include <QObject>

#include <functional>
#include <initializer_list>

class QKeyEvent;
class QWidget;

class KeyRouter : public QObject {
public:
    using KeyHandler = std::function<bool(QWidget* widget, QKeyEvent* key)>;
    using FocusHandler = std::function<void(QWidget* widget, bool in)>;

    explicit KeyRouter(QObject* parent = nullptr) : QObject(parent) {}

    void onKeyPress(std::initializer_list<QWidget*> widgets, KeyHandler handler);
    void onKeyRelease(std::initializer_list<QWidget*> widgets, KeyHandler handler);
    void onFocus(std::initializer_list<QWidget*> widgets, FocusHandler handler);
    void onFocus(const QList<QWidget*>& widgets, FocusHandler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Handlers {
        KeyHandler press, release;
        FocusHandler focus;
    };
    Handlers& watch(QWidget* w);
    QHash<QObject*, Handlers> handlers_;
};
