// Keys that mean the same on every screen of the desk.
#pragma once

#include <QKeyEvent>

class QWidget;

// Return and the keypad's Enter both confirm.
inline bool IsEnterKey(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// Input-method hooks.  On Windows these switched the keyboard to Hangul; on
// Linux the desktop's input method (ibus, fcitx) keeps its own state per
// window and offers no switch to a program, so they do nothing.
inline void SetHangulInput(QWidget*, bool) {}
inline void SetHangulMode(QWidget*) {}
