/*
 * Finds a shared object with dlopen, resolves the exported function behind each VanFunction value,
 * and calls these through one uniform interface of byte strings in and byte strings out.
 * PaymentVanLibrary() hands out the library, loading it when needed; call() then lays out inputs
 * and outputs as one argument row, picks the matching prototype and packs the results into a
 * VanReply. The name, input count and output widths of a function come from separate switches that
 * have to agree with the prototypes in fdik_abi.h. Two static slots hold the state: the loaded
 * library, and an installed substitute that takes precedence.
 */
#include "payments/van_library.h"

#include "core/app_paths.h"
#include "payments/fdik_abi.h"
#include "payments/payment_settings.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <dlfcn.h>
#include <cstring>
#include <vector>

namespace payments {

namespace {

// Load() walks this list to resolve symbols, so a value left out here would keep a null slot in
// fn_ and call() would jump to it. The order is free because slots are indexed by the enum value.
// A new function also needs a larger fn_ array.
constexpr VanFunction kAll[] = {VanFunction::POSDownload,   VanFunction::CashReceiptAuth,
                                VanFunction::CashReceiptCancelEx, VanFunction::CreditAuth,
                                VanFunction::CreditCancel,  VanFunction::CreditTelAuth,
                                VanFunction::CreditTelCancel};

// Owns the library loaded from the setting. Returned by reference so that callers can fill or
// reset it; being a function-local static, it is destroyed at program exit, which closes the
// handle.
std::unique_ptr<LoadedVanLibrary>& loaded() {
    static std::unique_ptr<LoadedVanLibrary> lib;
    return lib;
}
// Borrowed pointer, never deleted here; null means that the loaded library is used.
VanLibrary*& installed() {
    static VanLibrary* lib = nullptr;
    return lib;
}

}  // namespace

// The string is the dlsym key as well as the name shown in the error message, so it must match the
// export exactly, suffixes such as _SimpleEx included.
const char* VanFunctionName(VanFunction f) {
    switch (f) {
    case VanFunction::POSDownload: return "FDIK_POSDownload";
    case VanFunction::CashReceiptAuth: return "FDIK_CashReceiptAuth";
    case VanFunction::CashReceiptCancelEx: return "FDIK_CashReceiptCancelEx";
    case VanFunction::CreditAuth: return "FDIK_CreditAuth_SimpleEx";
    case VanFunction::CreditCancel: return "FDIK_CreditCancel_SimpleEx";
    case VanFunction::CreditTelAuth: return "FDIK_CreditTelAuth_Simple";
    case VanFunction::CreditTelCancel: return "FDIK_CreditTelCancel_Simple";
    }
    return "";
}

// The count must equal the prototype's argument count minus the number of output widths.
// CreditAuth passes 37 arguments and has 23 widths, which leaves 14 inputs; any other figure would
// shift the outputs in call().
int VanInputCount(VanFunction f) {
    switch (f) {
    case VanFunction::POSDownload: return FDIK_DOWNLOAD_INPUTS;
    case VanFunction::CashReceiptAuth: return FDIK_CASH_AUTH_INPUTS;
    case VanFunction::CashReceiptCancelEx: return FDIK_CASH_CANCEL_INPUTS;
    case VanFunction::CreditAuth: return FDIK_CREDIT_AUTH_INPUTS;
    case VanFunction::CreditCancel: return FDIK_CREDIT_CANCEL_INPUTS;
    case VanFunction::CreditTelAuth:
    case VanFunction::CreditTelCancel: return FDIK_TEL_INPUTS;
    }
    return 0;
}

// Widths are in bytes without the terminator and stand in argument order. In the Korean code page
// a Hangul syllable takes two bytes, so a width of 40 holds at most 20 of them. The vectors are
// static, so the returned reference stays valid.
const QVector<int>& VanOutputWidths(VanFunction f) {
    static const QVector<int> download = {10, 10, 40, 20, 20, 30, 50, 20, 20};
    static const QVector<int> cash = {10, 10, 20, 10, 20, 40, 120};
    static const QVector<int> auth = {1600, 10, 10, 20, 20, 20, 10, 20, 40, 40, 10, 10,
                                      10,   10, 10, 30, 30, 20, 10, 10, 10, 120, 10};
    // Differs from the auth widths at index 4 (10 instead of 20) and index 16 (10 instead of 30).
    static const QVector<int> cancel = {1600, 10, 10, 20, 10, 20, 10, 20, 40, 40, 10, 10,
                                        10,   10, 10, 30, 10, 20, 10, 10, 10, 120, 10};
    // The same widths as cancel without its first (1600) and last (10) entries, so output i here
    // lines up with cancel output i + 1.
    static const QVector<int> tel = {10, 10, 20, 10, 20, 10, 20, 40, 40, 10, 10,
                                     10, 10, 10, 30, 10, 20, 10, 10, 10, 120};
    switch (f) {
    case VanFunction::POSDownload: return download;
    case VanFunction::CashReceiptAuth:
    case VanFunction::CashReceiptCancelEx: return cash;
    case VanFunction::CreditAuth: return auth;
    case VanFunction::CreditCancel: return cancel;
    case VanFunction::CreditTelAuth:
    case VanFunction::CreditTelCancel: return tel;
    }
    return download;
}

bool VanOutputsBlankFilled(VanFunction f) {
    return f == VanFunction::POSDownload || f == VanFunction::CashReceiptAuth ||
           f == VanFunction::CashReceiptCancelEx;
}

// When Qt offers no windows-949 converter this falls back to Latin-1, which keeps ASCII but cannot
// represent Hangul.
QByteArray ToCodePage(const QString& text) {
    QStringEncoder enc("windows-949");
    return enc.isValid() ? QByteArray(enc(text)) : text.toLatin1();
}

QString FromCodePage(const QByteArray& bytes) {
    QStringDecoder dec("windows-949");
    return dec.isValid() ? QString(dec(bytes)) : QString::fromLatin1(bytes);
}

// The bounds check lets callers read any index of a reply that call() refused, since such a reply
// has no outputs. Trimming also removes the blank fill of an output that the library left
// untouched.
QString VanReply::text(int i) const {
    return i >= 0 && i < outputs.size() ? FromCodePage(outputs[i]).trimmed() : QString();
}

QStringList LibraryCandidates(const QString& name) {
    if (name.contains('/'))
        return {name};
    // The program folder comes first, so a copy there wins over an installed one. No separator is
    // inserted, so AppPath() has to end with one.
    return {AppPath() + name, name};
}

QString SystemSearchDescription() {
    return QStringLiteral("시스템 라이브러리 경로(LD_LIBRARY_PATH, /etc/ld.so.cache, /lib, /usr/lib)");
}

LoadedVanLibrary::~LoadedVanLibrary() {
    if (handle_)
        dlclose(handle_);
}

std::unique_ptr<LoadedVanLibrary> LoadedVanLibrary::Load(const QString& name, QString* error) {
    QStringList looked;
    QString why;
    void* handle = nullptr;
    QString path;
    for (const QString& candidate : LibraryCandidates(name)) {
        // The bare name is the candidate that dlopen resolves through the system search path, so
        // the message describes that path instead of repeating the name.
        looked << (candidate == name && !name.contains('/') ? SystemSearchDescription() : candidate);
        // RTLD_NOW makes unresolved symbols fail here rather than in the middle of a payment;
        // RTLD_LOCAL keeps the library's symbols from serving objects loaded later.
        handle = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle) {
            path = candidate;
            break;
        }
        // dlerror() reports the latest failure and clears it, so it is read before the next
        // dlopen. With several candidates the message therefore ends with the reason for the last
        // one.
        const char* e = dlerror();
        why = e ? QString::fromLocal8Bit(e) : QString();
    }
    if (!handle) {
        if (error)
            *error = QStringLiteral("카드 VAN 라이브러리 %1 을(를) 찾을 수 없어 결제할 수 없습니다.\n"
                                    "찾아본 곳: %2\n"
                                    "설정: Environment.ini [VAN] VanLibrary\n(%3)")
                         .arg(name, looked.join(", "), why);
        return nullptr;
    }
    // From here the object owns the handle, so the early return on a missing symbol closes the
    // library through the destructor.
    std::unique_ptr<LoadedVanLibrary> lib(new LoadedVanLibrary);
    lib->handle_ = handle;
    lib->path_ = path;
    for (VanFunction f : kAll) {
        void* sym = dlsym(handle, VanFunctionName(f));
        if (!sym) {
            if (error)
                *error = QStringLiteral("카드 VAN 라이브러리 %1 에 함수 %2 이(가) 없어 결제할 수 없습니다.")
                             .arg(path, QString::fromLatin1(VanFunctionName(f)));
            return nullptr;
        }
        lib->fn_[int(f)] = sym;
    }
    return lib;
}

// Passes inputs and then outputs as one row of char pointers. A wrong input count gives code -1
// with no outputs, and the library is not called.
VanReply LoadedVanLibrary::call(VanFunction f, const QList<QByteArray>& inputs) {
    VanReply reply;
    if (inputs.size() != VanInputCount(f)) {
        reply.code = -1;
        return reply;
    }
    // Inputs as writable copies (the prototypes take char*), outputs one
    // byte longer than their width so that a library filling the whole
    // width still leaves a terminator.
    std::vector<std::vector<char>> bufs;
    for (const QByteArray& in : inputs) {
        // QByteArray's range excludes its terminator, so one is added; an empty input becomes a
        // single zero byte, not a null pointer.
        bufs.emplace_back(in.begin(), in.end());
        bufs.back().push_back('\0');
    }
    const QVector<int>& widths = VanOutputWidths(f);
    const char fill = VanOutputsBlankFilled(f) ? ' ' : '\0';
    for (int w : widths) {
        bufs.emplace_back(size_t(w) + 1, fill);
        bufs.back()[size_t(w)] = '\0';
    }
    std::vector<char*> a;
    for (auto& b : bufs)
        a.push_back(b.data());
    void* fn = fn_[int(f)];
    // The stored pointers carry no type, so each cast must name the prototype of that very export;
    // the compiler cannot notice a mismatch. The two phone calls share one prototype.
    switch (f) {
    case VanFunction::POSDownload:
        reply.code = reinterpret_cast<FDIK_POSDownload_fn>(fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8],
                                                               a[9], a[10], a[11], a[12], a[13], a[14]);
        break;
    case VanFunction::CashReceiptAuth:
        reply.code = reinterpret_cast<FDIK_CashReceiptAuth_fn>(fn)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
                                                                   a[8], a[9], a[10], a[11], a[12], a[13], a[14],
                                                                   a[15], a[16]);
        break;
    case VanFunction::CashReceiptCancelEx:
        reply.code = reinterpret_cast<FDIK_CashReceiptCancelEx_fn>(fn)(
            a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15],
            a[16], a[17], a[18], a[19], a[20]);
        break;
    case VanFunction::CreditAuth:
        reply.code = reinterpret_cast<FDIK_CreditAuth_SimpleEx_fn>(fn)(
            a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15],
            a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30],
            a[31], a[32], a[33], a[34], a[35], a[36]);
        break;
    case VanFunction::CreditCancel:
        reply.code = reinterpret_cast<FDIK_CreditCancel_SimpleEx_fn>(fn)(
            a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15],
            a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30],
            a[31], a[32], a[33], a[34], a[35], a[36], a[37], a[38], a[39]);
        break;
    case VanFunction::CreditTelAuth:
    case VanFunction::CreditTelCancel:
        reply.code = reinterpret_cast<FDIK_CreditTel_fn>(fn)(
            a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15],
            a[16], a[17], a[18], a[19], a[20], a[21], a[22], a[23], a[24], a[25], a[26], a[27], a[28], a[29], a[30],
            a[31], a[32]);
        break;
    }
    const size_t first = size_t(inputs.size());
    for (int i = 0; i < widths.size(); ++i) {
        const char* b = bufs[first + size_t(i)].data();
        // strnlen stops at the first zero byte or at the width. For a width of 10, "0000" and a
        // zero gives 4 bytes, ten filled bytes give 10, and an untouched blank-filled output gives
        // 10 blanks.
        reply.outputs << QByteArray(b, int(strnlen(b, size_t(widths[i]))));
    }
    return reply;
}

// The setting is read when a load is attempted, so a changed name takes effect after
// ResetPaymentVanLibrary(). The pointer returned is borrowed; error is left alone when a library
// is already at hand.
VanLibrary* PaymentVanLibrary(QString* error) {
    if (installed())
        return installed();
    if (!loaded())
        loaded() = LoadedVanLibrary::Load(PaymentSettings::Read().vanLibrary, error);
    return loaded().get();
}

// The caller keeps ownership and must pass nullptr before destroying its object.
void SetPaymentVanLibrary(VanLibrary* library) { installed() = library; }
// Closes the loaded library, so pointers obtained from it earlier must no longer be used. An
// installed substitute stays in place.
void ResetPaymentVanLibrary() { loaded().reset(); }

}  // namespace payments
