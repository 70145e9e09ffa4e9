// Showing one customer on the customer entry screen from elsewhere (the
// report window's lists, the documentation screenshots): the desk's screen
// host finds or creates the screen as its command does, and the screen
// loads the number.
#pragma once

#include <QString>

class ScreenHost;

// The number as shown, "123-0001".  False when the screen cannot be opened.
bool OpenCustomerInEntryScreen(ScreenHost& host, const QString& shownNumber);
