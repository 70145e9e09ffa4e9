#include "trovik/support/export_guard.h"

#include "trovik/support/log.h"

namespace trovik {

void Log_Export_Exception(const char* exportName, const char* what) noexcept {
    try {
        Log_Text(Code(Rc::Invalid), "(Error) exception ! (%s) [%s]", exportName ? exportName : "",
                 what ? what : "unknown exception");
    } catch (...) {
        // Nothing more can be done without memory for the entry.
    }
}

}  // namespace trovik
