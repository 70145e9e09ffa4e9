// The web-office messaging service behind one C++ interface, and what the
// SMS screens share: the account of a request, the call-back numbers kept in
// Environment.ini [CALLNUM], the two XML requests and their replies, the
// cleaning of mobile numbers and the tag replacement of message templates.
//
// The outside library is loaded with dlopen by the name that Environment.ini
// [WEBOFFICE] Library gives (default libHiworksBillAPI.so), on first use:
// the desk runs without it and says so when a message is to be sent.  Its
// three C functions take zero-terminated texts in the Korean code page:
//   const char* HiworksBillAPI_GetParam(request, domain, link key, user id, partner id)
//   void HiworksBillAPI_SMSSearch(link key, user id, domain)
//   void HiworksBillAPI_WebSearch(link key, user id, domain)
//
// Settings in [WEBOFFICE]: Library, PartnerId (the partner code issued by
// the service) and JoinPage (the address of its sign-up page).
//
// The link key is a secret of the company: it is passed to the library and
// never written to a log, a journal or a message.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace payments {

struct WebOfficeAccount {
    QString domain;     // the group address of the company's office at the service
    QString linkKey;    // secret
    QString userId;
    QString partnerId;
    WebOfficeAccount trimmed() const;
};

struct WebOfficeSettings {
    QString library = QStringLiteral("libHiworksBillAPI.so");
    QString partnerId;
    QString joinPage = QStringLiteral("https://www.hiworks.com/");
    static WebOfficeSettings Read();
};

class WebOfficeLibrary {
public:
    virtual ~WebOfficeLibrary() = default;
    // The reply text; false with `error` when the library gave no reply.
    virtual bool getParam(const QString& request, const WebOfficeAccount& account, QString* reply,
                          QString* error) = 0;
    virtual void smsSearch(const WebOfficeAccount& account) = 0;
    virtual void webSearch(const WebOfficeAccount& account) = 0;
};

class LoadedWebOfficeLibrary : public WebOfficeLibrary {
public:
    ~LoadedWebOfficeLibrary() override;
    // Null with a message naming the file and where it looked.
    static std::unique_ptr<LoadedWebOfficeLibrary> Load(const QString& name, QString* error);
    bool getParam(const QString& request, const WebOfficeAccount& account, QString* reply, QString* error) override;
    void smsSearch(const WebOfficeAccount& account) override;
    void webSearch(const WebOfficeAccount& account) override;

private:
    LoadedWebOfficeLibrary() = default;
    void* handle_ = nullptr;
    void* getParam_ = nullptr;
    void* smsSearch_ = nullptr;
    void* webSearch_ = nullptr;
};

// The library of the SMS screens: loaded from the setting on first use and
// kept; null with the message to show when it cannot be loaded (tried again
// next time).  Tests may install their own.
WebOfficeLibrary* SmsWebOfficeLibrary(QString* error);
void ResetSmsWebOfficeLibrary();

// ------------------------------------------------------------ requests

// A text fit for an XML element: & < > " ' escaped.
QString XmlEscape(const QString& text);
// A text inside <![CDATA[ ... ]]>: every "]]>" of the text is split over two
// sections so that it arrives unchanged.
QString CdataSection(const QString& text);

// The sms_send request: call-back number and receiver escaped, the message
// in a CDATA section.  One line (the message keeps its own line breaks).
QString SmsSendRequest(const QString& callback, const QString& receiver, const QString& message);
QString RemainCheckRequest();

// The count between the first "<shared>" and the first "</shared>".
enum class RemainParse { Count, NoMarkers, NotANumber };
RemainParse ParseRemainingCount(const QString& reply, qint64* count);

// Whether the service accepted a message: the reply carries
// <result>OK</result>; otherwise `why` gets the service's <message> (or the
// reply itself, cut) for the user.
bool SmsAccepted(const QString& reply, QString* why);

// "잔여갯수": asks the service how many messages the account has left, after
// the pause the service asks for.  The count; -1 without a library or a
// reply, or when the reply holds no number between its markers; nothing when
// the reply has no markers (what is shown stays).
std::optional<qint64> QueryRemainingCount(WebOfficeLibrary* lib, const WebOfficeAccount& account);

// The pause before the first request of a button press (the service's pace).
void PauseBeforeWebOfficeRequest();

// Sends one message; the call-back number loses its "-".  True when the
// service accepted it; `why` says why not.
bool SendSms(WebOfficeLibrary& lib, const WebOfficeAccount& account, const QString& callback,
             const QString& receiver, const QString& message, QString* why);

// ------------------------------------------------------------ texts

// Without "-", "/" and "'"; blanks stay.
QString CleanPhoneNumber(const QString& text);
// Every occurrence of `tag` replaced by `value`, left to right; a value that
// holds the tag is not searched again.
QString ReplaceTag(const QString& text, const QString& tag, const QString& value);

// ------------------------------------------------------------ call-back numbers

// The numbers kept in Environment.ini [CALLNUM] ("count", then "0", "1", ...);
// a missing or bad count gives none.
QStringList LoadCallbackNumbers();
// Adds `text` (as typed) to `items` and to [CALLNUM] unless it is blank or
// already an item (compared exactly); at most 255 numbers are kept.  True
// when it was added.
bool AddCallbackNumber(QStringList& items, const QString& text);
constexpr int kMaxCallbackNumbers = 255;

}  // namespace payments
