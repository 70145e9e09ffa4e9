/*
 * Loads the sign pad library on first use, calls its trv_PAD and returns the result code with the
 * keyed text. ReadSignPad goes through load, which tries the candidate paths in turn and keeps the
 * first library that has the function. The handle and function pointer live in one static
 * PadLibrary until ResetSignPadLibrary or program exit closes it.
 */
#include "payments/sign_pad.h"

#include "payments/payment_settings.h"
#include "payments/van_library.h"

#include <dlfcn.h>
#include <cstring>

namespace payments {

namespace {

using TrvPad = int (*)(char* output, int waitSeconds);

struct PadLibrary {
    void* handle = nullptr;
    TrvPad pad = nullptr;
    ~PadLibrary() {
        if (handle)
            dlclose(handle);
    }
};

PadLibrary& library() {
    static PadLibrary lib;
    return lib;
}

// A set function pointer means loaded. A failed load leaves it null, so the next call reads the
// setting and searches again.
bool load(QString* error) {
    PadLibrary& lib = library();
    if (lib.pad)
        return true;
    const QString name = PaymentSettings::Read().signPadLibrary;
    QStringList looked;
    QString why;
    for (const QString& candidate : LibraryCandidates(name)) {
        // A bare name without "/" is left to the system's own search, so the error text describes
        // that search instead of repeating the name.
        looked << (candidate == name && !name.contains('/') ? SystemSearchDescription() : candidate);
        void* h = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            // dlerror may return null, and building a QString from it is avoided here. Each
            // failure overwrites `why`, so the message ends with the last candidate's reason.
            const char* e = dlerror();
            why = e ? QString::fromLocal8Bit(e) : QString();
            continue;
        }
        lib.pad = reinterpret_cast<TrvPad>(dlsym(h, "trv_PAD"));
        if (!lib.pad) {
            dlclose(h);
            why = QStringLiteral("trv_PAD 없음: ") + candidate;
            continue;
        }
        // Stored after the symbol is found, so that handle and pad are set together and a rejected
        // library, closed above, is not closed twice.
        lib.handle = h;
        return true;
    }
    *error = QStringLiteral("싸인패드 라이브러리 %1 을(를) 찾을 수 없습니다.\n찾아본 곳: %2\n"
                            "설정: Environment.ini [VAN] SignPadLibrary\n(%3)")
                 .arg(name, looked.join(", "), why);
    return false;
}

}  // namespace

SignPadRead ReadSignPad(int waitSeconds) {
    SignPadRead r;
    if (!load(&r.error)) {
        r.code = -1;
        return r;
    }
    // The buffer lives for the call; trv_PAD writes an empty text first.
    char buffer[2048];
    std::memset(buffer, 0, sizeof buffer);
    r.code = library().pad(buffer, waitSeconds);
    // Ends the text within the buffer even if the library filled its last byte, since QByteArray
    // reads up to the first zero.
    buffer[sizeof buffer - 1] = '\0';
    r.text = FromCodePage(QByteArray(buffer));
    return r;
}

void ResetSignPadLibrary() {
    PadLibrary& lib = library();
    if (lib.handle)
        dlclose(lib.handle);
    // Both are cleared: a kept handle would be closed again by the destructor, and a kept pad
    // would point into an unloaded library.
    lib.handle = nullptr;
    lib.pad = nullptr;
}

}  // namespace payments
