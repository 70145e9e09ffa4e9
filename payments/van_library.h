// The outside card VAN library behind one C++ interface.
//
// The library is loaded with dlopen by the name that Environment.ini [VAN]
// VanLibrary gives (default libfdikpos43.so), on the first payment attempt,
// not at start: the desk runs without it and says, when a payment is tried,
// that it is missing and where it looked.  Texts cross the interface as bytes
// in the Korean code page; outputs come back cut to their widths.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>
#include <memory>

namespace payments {

enum class VanFunction {
    POSDownload,
    CashReceiptAuth,
    CashReceiptCancelEx,
    CreditAuth,          // FDIK_CreditAuth_SimpleEx
    CreditCancel,        // FDIK_CreditCancel_SimpleEx
    CreditTelAuth,       // FDIK_CreditTelAuth_Simple
    CreditTelCancel,     // FDIK_CreditTelCancel_Simple
};

// The exported name of a function ("FDIK_CashReceiptAuth").
const char* VanFunctionName(VanFunction f);
// How many inputs a function takes, and the widths of its outputs.
int VanInputCount(VanFunction f);
const QVector<int>& VanOutputWidths(VanFunction f);
// Outputs handed in as runs of blanks (download and cash) or zero bytes
// (the credit calls).
bool VanOutputsBlankFilled(VanFunction f);

struct VanReply {
    int code = 0;                 // 0: success
    QList<QByteArray> outputs;    // raw bytes, at most the output's width
    // Output i decoded from the code page and trimmed; empty past the end.
    QString text(int i) const;
};

class VanLibrary {
public:
    virtual ~VanLibrary() = default;
    // Calls one function with exactly VanInputCount(f) inputs.
    virtual VanReply call(VanFunction f, const QList<QByteArray>& inputs) = 0;
};

// The library as a loaded shared object.
class LoadedVanLibrary : public VanLibrary {
public:
    ~LoadedVanLibrary() override;
    // Loads the library the name gives; null with a message naming the file
    // and every place it looked when it cannot.
    static std::unique_ptr<LoadedVanLibrary> Load(const QString& name, QString* error);
    VanReply call(VanFunction f, const QList<QByteArray>& inputs) override;
    QString path() const { return path_; }

private:
    LoadedVanLibrary() = default;
    void* handle_ = nullptr;
    void* fn_[7] = {};
    QString path_;
};

// Where a library given by `name` is looked for: a name with "/" is that
// file; a bare name is first the program folder, then the system's library
// search path.
QStringList LibraryCandidates(const QString& name);
QString SystemSearchDescription();

// The library of the payment forms: loaded from the setting on first use and
// kept.  Null with the message to show when it cannot be loaded (tried again
// at the next attempt).  Tests may install their own.
VanLibrary* PaymentVanLibrary(QString* error);
void SetPaymentVanLibrary(VanLibrary* library);   // nullptr: back to the setting
void ResetPaymentVanLibrary();                    // forget the loaded one

// Text <-> code page.
QByteArray ToCodePage(const QString& text);
QString FromCodePage(const QByteArray& bytes);

}  // namespace payments
