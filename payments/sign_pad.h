// Digits keyed on the sign pad, read through the card-terminal library's
// trv_PAD.  The library (Environment.ini [VAN] SignPadLibrary, default
// libtrovik.so) is loaded with dlopen on first use, as any point-of-sale
// caller loads it: it finds its TrovikCfg.ini and log folder beside its own
// file, and the desk starts and works without it until the pad is wanted.
// While trv_PAD runs, the library shows its own modal prompt.
#pragma once

#include <QString>

namespace payments {

struct SignPadRead {
    int code = 0;       // trv_PAD's result: 1 or more is success
    QString text;       // the characters keyed (empty when none)
    QString error;      // the library could not be loaded: why and where it looked
};

SignPadRead ReadSignPad(int waitSeconds);
void ResetSignPadLibrary();   // forget the loaded library (tests)

}  // namespace payments
