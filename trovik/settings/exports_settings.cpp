// The settings exports of libtrovik.so.  None of them tests the port-in-use
// mark: they touch only the settings file.
#include "trovik/include/trovik.h"

#include "trovik/settings/settings.h"
#include "trovik/settings/settings_file.h"
#include "trovik/support/export_guard.h"
#include "trovik/support/log.h"
#include "trovik/support/popup.h"
#include "trovik/support/result_codes.h"

#include <cstring>
#include <optional>
#include <string>

using namespace trovik;

namespace {

// The settings file as a document; a missing file is logged (the caller
// then answers -33).
std::optional<ini::Document> load() {
    auto doc = Load_Settings_Document();
    if (!doc)
        Log_Settings_Missing(nullptr);
    return doc;
}

// Writes the document back (owner-only); a failure is logged under the
// export's name.
bool save(const ini::Document& doc, const char* exportName) {
    if (Write_Settings_Document(doc))
        return true;
    Log_Text(Code(Rc::Invalid), "(Error) File write error %s ! (%s) [%s]", kSettingsFileName, exportName,
             Settings_File_Path().c_str());
    return false;
}

// The first character of a stored value ("" for an empty value), or the
// default's when the key is missing.
std::string firstChar(const ini::Document& doc, const char* key, const char* fallback) {
    std::string v = doc.get("Config", key).value_or(fallback);
    return v.substr(0, 1);
}

}  // namespace

extern "C" {

static int trv_GET_SIGNPORT_unguarded(void) { return Read_Signport_Ini(); }

static int trv_SET_SIGNPORT_unguarded(int sign_port) {
    int rc = Read_Signport_Ini();
    if (rc < 0)
        return rc;
    Log_Text_If(0, "POS_RECV: sign_port=%d", sign_port);
    // The setting is read back by its first two digits: a port above 99
    // would come back as another port, so it is refused like a negative one.
    if (sign_port < 0 || sign_port > 99) {
        Show_Pad_Check_Message();
        return Code(Rc::Invalid);
    }
    auto doc = load();
    if (!doc)
        return Code(Rc::SettingsFile);
    doc->set("Config", "SIGN_PORT", std::to_string(sign_port));
    if (!save(*doc, "trv_SET_SIGNPORT"))
        return Code(Rc::Invalid);
    return 1;
}

// The documented size of trv_GET_Flag's and trv_SET_Flag's out.
constexpr size_t kFlagsOutSize = 4;

static int trv_GET_Flag_unguarded(std::span<char> out) {
    if (out.size() < kFlagsOutSize)
        return Code(Rc::Invalid);
    std::fill_n(out.begin(), kFlagsOutSize, '\0');
    auto doc = load();
    if (!doc)
        return Code(Rc::SettingsFile);
    std::string flags = firstChar(*doc, "LOG_FLAG", "N") + firstChar(*doc, "SIGN_AUTO_FLAG", "N") +
                        firstChar(*doc, "SIGN_SIZE_FLAG", "0");
    std::copy(flags.begin(), flags.end(), out.begin());
    return 1;
}

static int trv_SET_Flag_unguarded(const char* flags, std::span<char> out) {
    if (out.size() < kFlagsOutSize)
        return Code(Rc::Invalid);
    std::fill_n(out.begin(), kFlagsOutSize, '\0');
    auto doc = load();
    if (!doc)
        return Code(Rc::SettingsFile);
    static const char* const kKeys[3] = {"LOG_FLAG", "SIGN_AUTO_FLAG", "SIGN_SIZE_FLAG"};
    static const char* const kDefaults[3] = {"N", "N", "0"};
    std::string result;
    bool changed = false;
    bool ended = flags == nullptr;  // positions after the caller's text ends keep their values
    for (int i = 0; i < 3; ++i) {
        char c = ended ? '\0' : flags[i];
        if (c == '\0')
            ended = true;
        std::string next;
        if (i < 2 && (c == 'Y' || c == 'y' || c == 'N' || c == 'n'))
            next = (c == 'Y' || c == 'y') ? "Y" : "N";
        else if (i == 2 && (c == '0' || c == '1'))
            next = std::string(1, c);
        if (!next.empty()) {
            doc->set("Config", kKeys[i], next);
            changed = true;
            result += next;
        } else {
            result += firstChar(*doc, kKeys[i], kDefaults[i]);
        }
    }
    if (changed && !save(*doc, "trv_SET_Flag"))
        return Code(Rc::Invalid);
    std::copy(result.begin(), result.end(), out.begin());
    return 1;
}

static int trv_CREATE_INI_unguarded(void) {
    std::filesystem::path file = Settings_File_Path();
    int rc = Settings_File_Exists() ? Code(Rc::SettingsExist) : Write_Default_Ini(file);
    if (rc == Code(Rc::SettingsExist))
        Log_Text(Code(Rc::SettingsExist), "(Error) File exist (%s) ! [%s]", kSettingsFileName, file.c_str());
    else if (rc < 0)
        Log_Text(rc, "(Error) File create error (%s) ! [%s]", kSettingsFileName, file.c_str());
    return rc;
}

// The exports: each runs behind the guard, so no exception leaves the
// library.

TRV_API int trv_GET_SIGNPORT(void) {
    return Guard_Export("trv_GET_SIGNPORT", [&] { return trv_GET_SIGNPORT_unguarded(); });
}

TRV_API int trv_SET_SIGNPORT(int sign_port) {
    return Guard_Export("trv_SET_SIGNPORT", [&] { return trv_SET_SIGNPORT_unguarded(sign_port); });
}

TRV_API int trv_GET_Flag(char* out) {
    return Guard_Export("trv_GET_Flag", [&] { return trv_GET_Flag_unguarded(Caller_Output(out, kFlagsOutSize)); });
}

TRV_API int trv_SET_Flag(const char* flags, char* out) {
    return Guard_Export("trv_SET_Flag",
                        [&] { return trv_SET_Flag_unguarded(flags, Caller_Output(out, kFlagsOutSize)); });
}

TRV_API int trv_CREATE_INI(void) {
    return Guard_Export("trv_CREATE_INI", [&] { return trv_CREATE_INI_unguarded(); });
}

}  // extern "C"
