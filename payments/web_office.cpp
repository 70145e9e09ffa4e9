/*
 * Sends text messages and asks for the remaining message count through a shared object loaded on
 * demand. Requests are built as small XML documents, handed with the account to getParam(), and
 * the reply text is searched for a few markers rather than parsed as XML. SmsWebOfficeLibrary()
 * keeps the loaded library in a static slot, while QueryRemainingCount() and SendSms() take the
 * library from their caller. The remaining functions clean phone numbers, fill in text tags and
 * keep the list of call-back numbers in Environment.ini.
 */
#include "payments/web_office.h"

#include "core/app_paths.h"
#include "payments/pos_util.h"
#include "payments/van_library.h"

#include <QRegularExpression>
#include <QThread>
#include <dlfcn.h>

namespace payments {

namespace {

using GetParamFn = const char* (*)(const char*, const char*, const char*, const char*, const char*);
using SearchFn = void (*)(const char*, const char*, const char*);

std::unique_ptr<LoadedWebOfficeLibrary>& loaded() {
    static std::unique_ptr<LoadedWebOfficeLibrary> lib;
    return lib;
}

// An empty value and the literal "Null" both count as not set. The comparison is case-sensitive,
// so "null" would be taken as a real value.
QString setting(const QString& key, const QString& fallback) {
    const QString v = ReadPosIniValue("Environment.ini", "WEBOFFICE", key);
    return v == "Null" || v.isEmpty() ? fallback : v;
}

}  // namespace

WebOfficeAccount WebOfficeAccount::trimmed() const {
    return {domain.trimmed(), linkKey.trimmed(), userId.trimmed(), partnerId.trimmed()};
}

// The member defaults of WebOfficeSettings serve as fallbacks: each is passed in and comes back
// when the ini file has no usable value.
WebOfficeSettings WebOfficeSettings::Read() {
    WebOfficeSettings s;
    s.library = setting("Library", s.library);
    s.partnerId = setting("PartnerId", s.partnerId);
    s.joinPage = setting("JoinPage", s.joinPage);
    return s;
}

LoadedWebOfficeLibrary::~LoadedWebOfficeLibrary() {
    if (handle_)
        dlclose(handle_);
}

// Tries the same candidates as the card library. All three exports are required; if one is
// missing, the result is null and the destructor closes the handle that was already opened.
std::unique_ptr<LoadedWebOfficeLibrary> LoadedWebOfficeLibrary::Load(const QString& name, QString* error) {
    QStringList looked;
    QString why;
    void* handle = nullptr;
    for (const QString& candidate : LibraryCandidates(name)) {
        looked << (candidate == name && !name.contains('/') ? SystemSearchDescription() : candidate);
        handle = dlopen(candidate.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            break;
        const char* e = dlerror();
        why = e ? QString::fromLocal8Bit(e) : QString();
    }
    if (!handle) {
        if (error)
            *error = QStringLiteral("문자 서비스 라이브러리 %1 을(를) 찾을 수 없습니다.\n찾아본 곳: %2\n"
                                    "설정: Environment.ini [WEBOFFICE] Library\n(%3)")
                         .arg(name, looked.join(", "), why);
        return nullptr;
    }
    std::unique_ptr<LoadedWebOfficeLibrary> lib(new LoadedWebOfficeLibrary);
    lib->handle_ = handle;
    lib->getParam_ = dlsym(handle, "HiworksBillAPI_GetParam");
    lib->smsSearch_ = dlsym(handle, "HiworksBillAPI_SMSSearch");
    lib->webSearch_ = dlsym(handle, "HiworksBillAPI_WebSearch");
    if (!lib->getParam_ || !lib->smsSearch_ || !lib->webSearch_) {
        if (error)
            *error = QStringLiteral("문자 서비스 라이브러리 %1 에 필요한 함수가 없습니다.").arg(name);
        return nullptr;
    }
    return lib;
}

// Returns false when the library gives a null pointer; an empty reply still counts as success, and
// judging the content is left to the caller. A null reply pointer merely drops the text.
bool LoadedWebOfficeLibrary::getParam(const QString& request, const WebOfficeAccount& account, QString* reply,
                                      QString* error) {
    // Named arrays keep the converted bytes alive until the library call has returned.
    const QByteArray r = ToCodePage(request), d = ToCodePage(account.domain), k = ToCodePage(account.linkKey),
                     u = ToCodePage(account.userId), p = ToCodePage(account.partnerId);
    const char* out = reinterpret_cast<GetParamFn>(getParam_)(r.constData(), d.constData(), k.constData(),
                                                               u.constData(), p.constData());
    if (!out) {
        if (error)
            *error = QStringLiteral("문자 서비스에서 응답이 없습니다");
        return false;
    }
    // The text is copied into a QString at once, so nothing here depends on how long the library's
    // buffer lives. The buffer is not freed on this side.
    if (reply)
        *reply = FromCodePage(QByteArray(out));
    return true;
}

// The order is link key, user, domain, whereas getParam() passes the domain ahead of the key. All
// are plain char pointers, so a swap would compile unnoticed. The fields go out as given, without
// trimming.
void LoadedWebOfficeLibrary::smsSearch(const WebOfficeAccount& a) {
    const QByteArray k = ToCodePage(a.linkKey), u = ToCodePage(a.userId), d = ToCodePage(a.domain);
    reinterpret_cast<SearchFn>(smsSearch_)(k.constData(), u.constData(), d.constData());
}

void LoadedWebOfficeLibrary::webSearch(const WebOfficeAccount& a) {
    const QByteArray k = ToCodePage(a.linkKey), u = ToCodePage(a.userId), d = ToCodePage(a.domain);
    reinterpret_cast<SearchFn>(webSearch_)(k.constData(), u.constData(), d.constData());
}

// Returns a borrowed pointer. A failed load leaves the slot empty, so the next call reads the
// setting and tries again.
WebOfficeLibrary* SmsWebOfficeLibrary(QString* error) {
    if (!loaded())
        loaded() = LoadedWebOfficeLibrary::Load(WebOfficeSettings::Read().library, error);
    return loaded().get();
}

// Unloads the library; pointers handed out earlier become invalid.
void ResetSmsWebOfficeLibrary() { loaded().reset(); }

// ------------------------------------------------------------ requests

QString XmlEscape(const QString& text) { return text.toHtmlEscaped().replace('\'', "&apos;"); }

// A "]]>" inside the text would end the section early, so it is split over two sections. "a]]>b"
// becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which a parser joins back to the original.
QString CdataSection(const QString& text) {
    QString body = text;
    body.replace("]]>", "]]]]><![CDATA[>");
    return "<![CDATA[" + body + "]]>";
}

namespace {
QString wrap(const QString& inner) {
    return "<?xml version='1.0' encoding='UTF-8'?><HiworksBillData>" + inner + "</HiworksBillData>";
}
}  // namespace

QString SmsSendRequest(const QString& callback, const QString& receiver, const QString& message) {
    return wrap("<method>sms_send</method><sms_callback>" + XmlEscape(callback) + "</sms_callback><sms_receiver>" +
                XmlEscape(receiver) + "</sms_receiver><sms_send_msg>" + CdataSection(message) + "</sms_send_msg>");
}

QString RemainCheckRequest() { return wrap("<method>sms_remain_check</method>"); }

// Takes the number between the first markers; count is written on success alone. 8 is the length
// of "<shared>". In "<shared> 120 </shared>" p1 is 0 and p2 is 13, so the five characters " 120 "
// are cut out and give 120.
RemainParse ParseRemainingCount(const QString& reply, qint64* count) {
    const qsizetype p1 = reply.indexOf("<shared>");
    const qsizetype p2 = reply.indexOf("</shared>");
    // Also rejects a closing marker that stands before the end of the opening one. An empty pair
    // passes this test and ends as NotANumber.
    if (p1 < 0 || p2 < 0 || p1 + 8 > p2)
        return RemainParse::NoMarkers;
    bool ok = false;
    const qint64 n = reply.mid(p1 + 8, p2 - p1 - 8).trimmed().toLongLong(&ok);
    if (!ok)
        return RemainParse::NotANumber;
    if (count)
        *count = n;
    return RemainParse::Count;
}

// Accepted means a result element reading OK in any case; a reply without that element is a
// refusal. The reason is the message text if there is one, then a fixed text for a blank reply,
// else the first 80 characters of the reply.
bool SmsAccepted(const QString& reply, QString* why) {
    static const QRegularExpression result("<result>\\s*([^<]*)</result>");
    // The CDATA opening is optional, and the capture stops at the first "<" or "]", so a message
    // containing a bracket is cut there.
    static const QRegularExpression message("<message>(?:<!\\[CDATA\\[)?([^<\\]]*)");
    const auto m = result.match(reply);
    if (m.hasMatch() && m.captured(1).trimmed().compare("OK", Qt::CaseInsensitive) == 0)
        return true;
    if (why) {
        const auto mm = message.match(reply);
        *why = mm.hasMatch() && !mm.captured(1).trimmed().isEmpty() ? mm.captured(1).trimmed()
               : reply.trimmed().isEmpty()                           ? QStringLiteral("응답 없음")
                                                                     : reply.trimmed().left(80);
    }
    return false;
}

// Blocks the calling thread for 300 ms. QueryRemainingCount() does this itself; SendSms() does
// not.
void PauseBeforeWebOfficeRequest() { QThread::msleep(300); }

// Three outcomes: the count, nullopt when the reply has no usable markers, and -1 when there is no
// library, the call fails or the content is not a number. Callers must test for -1 before using
// the value as a count. The error text is dropped.
std::optional<qint64> QueryRemainingCount(WebOfficeLibrary* lib, const WebOfficeAccount& account) {
    PauseBeforeWebOfficeRequest();
    QString reply, error;
    if (!lib || !lib->getParam(RemainCheckRequest(), account.trimmed(), &reply, &error))
        return -1;
    qint64 n = 0;
    switch (ParseRemainingCount(reply, &n)) {
    case RemainParse::Count: return n;
    case RemainParse::NoMarkers: return std::nullopt;
    case RemainParse::NotANumber: break;
    }
    return -1;
}

// True means that the service answered OK, not merely that the call went through. Hyphens are
// removed from the call-back number ("12-34" is sent as "1234"), while the receiver is passed on
// as given. On failure, why is filled by getParam() or by SmsAccepted().
bool SendSms(WebOfficeLibrary& lib, const WebOfficeAccount& account, const QString& callback,
             const QString& receiver, const QString& message, QString* why) {
    QString cb = callback.trimmed();
    cb.remove('-');
    QString reply;
    if (!lib.getParam(SmsSendRequest(cb, receiver, message), account.trimmed(), &reply, why))
        return false;
    return SmsAccepted(reply, why);
}

// ------------------------------------------------------------ texts

QString CleanPhoneNumber(const QString& text) {
    QString s = text;
    s.remove('-');
    s.remove('/');
    s.remove('\'');
    return s;
}

QString ReplaceTag(const QString& text, const QString& tag, const QString& value) {
    // An empty tag would match at the same position forever, as from would not advance.
    if (tag.isEmpty())
        return text;
    QString out;
    qsizetype from = 0;
    // Searching resumes behind the tag in the source text, so inserted values are not scanned
    // again. "a#b#" with tag "#" and value "##" gives "a##b##" and ends.
    for (qsizetype at = text.indexOf(tag); at >= 0; at = text.indexOf(tag, from)) {
        out += text.mid(from, at - from) + value;
        from = at + tag.size();
    }
    return out + text.mid(from);
}

// ------------------------------------------------------------ call-back numbers

QStringList LoadCallbackNumbers() {
    bool ok = false;
    const int n = ReadIniValue("Environment.ini", "CALLNUM", "count").trimmed().toInt(&ok);
    QStringList items;
    if (!ok)
        return items;
    for (int i = 0; i < qMin(n, kMaxCallbackNumbers); ++i)
        items << ReadIniValue("Environment.ini", "CALLNUM", QString::number(i));
    return items;
}

// Refuses blank text, exact duplicates and a full list; "1-2" and "12" count as different. The
// list must be the complete one from LoadCallbackNumbers(), because its size decides the key: a
// third number writes count 3 and key "2", and a shorter list would overwrite a stored entry.
bool AddCallbackNumber(QStringList& items, const QString& text) {
    if (text.trimmed().isEmpty() || items.contains(text) || items.size() >= kMaxCallbackNumbers)
        return false;
    items << text;
    WriteIniValue("Environment.ini", "CALLNUM", "count", QString::number(items.size()));
    WriteIniValue("Environment.ini", "CALLNUM", QString::number(items.size() - 1), text);
    return true;
}

}  // namespace payments
