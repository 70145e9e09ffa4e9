// Keys that mean the same on every screen of the desk.
#pragma once

#include <QKeyEvent>

// Return and the keypad's Enter both confirm.
inline bool IsEnterKey(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }
