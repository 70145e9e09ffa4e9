// Showing one customer on the customer entry screen from elsewhere (the
// report window's lists, the documentation screenshots): the frame finds or
// creates the screen, and the screen loads the number.
#pragma once

#include <QString>

// The number as shown, "123-0001".  False when the screen cannot be opened.
bool OpenCustomerInEntryScreen(const QString& shownNumber);
