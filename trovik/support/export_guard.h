// The guard around every C export: an exception must not leave the library,
// where it would end the caller's process.  The export answers -1 and the
// log names the export and the exception (written whatever the log switch,
// as a fault of the library itself).
#pragma once

#include "trovik/support/result_codes.h"

#include <cstddef>
#include <exception>
#include <span>

namespace trovik {

// The log entry of an exception caught at an export; never throws.
void Log_Export_Exception(const char* exportName, const char* what) noexcept;

// The caller's output buffer of the documented size as a span; empty when
// the caller passed none.
template <class T>
std::span<T> Caller_Output(T* output, size_t documentedSize) noexcept {
    return output ? std::span<T>(output, documentedSize) : std::span<T>();
}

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
