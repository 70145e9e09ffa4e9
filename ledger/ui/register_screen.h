// Registers the customer entry screen with the main frame under "RNCustom"
// (the program calls it before the frame opens any screen).
#pragma once

void RegisterCustomerEntryScreen();
