// The guard around every C export: an exception must not leave the library,
// where it would end the caller's process.  The export answers -1 and the
// log names the export and the exception (written whatever the log switch,
// as a fault of the library itself).
#pragma once

#include "trovik/support/result_codes.h"

#include <exception>

namespace trovik {

// The log entry of an exception caught at an export; never throws.
void Log_Export_Exception(const char* exportName, const char* what) noexcept;

template <class Body>
int Guard_Export(const char* exportName, Body&& body) noexcept {
    try {
        return body();
    } catch (const std::exception& e) {
        Log_Export_Exception(exportName, e.what());
    } catch (...) {
        Log_Export_Exception(exportName, nullptr);
    }
    return Code(Rc::Invalid);
}

}  // namespace trovik
