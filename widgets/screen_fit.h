#pragma once
// Screens that fit the desktop: long choice lists and wide panels do not
// stretch a screen past a 1366 px wide desktop.

class QComboBox;
class QScrollArea;
class QWidget;

// Every choice box under `root` asks for room for `chars` characters instead
// of its longest item (the open list still shows the items whole).
void LetChoiceBoxesShrink(QWidget* root, int chars = 24);

// The screen's own layout moves onto a panel that scrolls inside the screen,
// so the screen asks for little room and a small desktop scrolls it instead of
// cutting it off.  Does nothing to a screen without a layout.
void ScrollWhenTooSmall(QWidget* screen);

// `content` inside a frameless panel that scrolls when it is given less room
// than it asks for.
QScrollArea* ScrollingPanel(QWidget* content, QWidget* parent = nullptr);
