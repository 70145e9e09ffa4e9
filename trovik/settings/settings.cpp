/*
 * Loads the settings file into the library-wide Settings object before a transaction and writes
 * back terminal openings and pending reversals. Both full readers go through fullRead, which picks
 * plain or per-terminal sections, deciphers the working keys with the master key and fills
 * Pending_Reversal(). After an opening, writeStart enciphers those keys again and stores them with
 * the hosts and merchant texts; its multi-terminal form needs the terminal ID left by the
 * preceding read. Writers load a fresh document, change it and replace the file while holding
 * g_writeMutex, which does not protect the Settings object itself.
 */
#include "trovik/settings/settings.h"

#include "trovik/security/crypto.h"
#include "trovik/settings/keys.h"
#include "trovik/settings/settings_file.h"
#include "trovik/support/cp949.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"
#include "trovik/support/result_codes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include "core/ini/ini_file.h"
#include <mutex>
#include <optional>
#include <openssl/crypto.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik {

namespace {

std::mutex g_writeMutex;  // one read-modify-write of the file at a time

constexpr const char* kConfig = "Config";
constexpr const char* kStartRequest = "020090";
// Layout of the record: system name 4 bytes, card data key 16, PIN key index 2, PIN working key
// 16, so 4 + 16 + 2 + 16 = 38. fullRead and writeStart must agree on these offsets.
constexpr size_t kKeyRecordSize = 38;

// A key's value cut to maxBytes (at a character boundary), or the default
// when the key is missing.
std::string value(const ini::Document& doc, std::string_view section, std::string_view key,
                  std::string_view fallback, size_t maxBytes) {
    auto v = doc.get(section, key);
    return Cp949_Cut(v ? std::string_view(*v) : fallback, maxBytes);
}

// C atoi: optional blanks and sign, then digits; anything else reads as 0.
int toInt(std::string_view text) {
    // The view need not end in a zero byte, which strtol requires, hence the copy. "12x" gives 12,
    // "" gives 0.
    std::string s(text);
    return int(std::strtol(s.c_str(), nullptr, 10));
}

bool yes(std::string_view first) { return !first.empty() && (first[0] == 'Y' || first[0] == 'y'); }

// substr from 0 does not throw on a short request; it simply yields a text that cannot match.
bool isStart(std::string_view request) { return request.substr(0, 6) == kStartRequest; }

// Values written into the file must not add lines or sections.
std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    return out;
}

// The terminal ID of a multi-terminal request: positions 7-14.  It names
// sections of the file, so it must be 8 printable characters that cannot
// close a section header or start a key.
std::optional<std::string> terminalId(std::string_view request) {
    // Positions count from 1, so 7-14 are indexes 6 to 13 and the request needs at least 14 bytes.
    if (request.size() < 14)
        return std::nullopt;
    std::string tid(request.substr(6, 8));
    for (char c : tid)
        if (c < 0x21 || c > 0x7E || c == '[' || c == ']' || c == '=' || c == ';' || c == '#')
            return std::nullopt;
    return tid;
}

// Steps shared by both full readers after the system and hosts.
struct FullRead {
    bool multi = false;
    std::string commSection = "CommInfo";
    std::string incompleteSection = "IncompleteInfo";
};

void readPending(const ini::Document& doc, const std::string& section) {
    PendingReversal& pending = Pending_Reversal();
    // Emptied first, so a section without a valid record cannot leave the reversal of an earlier
    // read or another terminal behind.
    pending = PendingReversal{};
    auto len = doc.get(section, "LEN");
    if (!len)
        return;
    int n = toInt(*len);
    if (n <= 0)
        return;
    std::string data = doc.get(section, "DATA").value_or("");
    // The whole record or nothing: a reversal sent with missing bytes would
    // reverse the wrong transaction.
    std::vector<uint8_t> bytes;
    // The buffer is sized only after the limit check, so a huge LEN in the file cannot cause a
    // huge allocation.
    if (size_t(n) <= 4096)
        bytes.resize(static_cast<size_t>(n));
    // Two hexadecimal characters make one byte: LEN=0003 needs at least 6 characters of DATA.
    // Characters beyond that are ignored, but a shortfall or a bad digit rejects the record. The
    // size tests come first because the view below relies on them.
    if (size_t(n) > 4096 || data.size() < size_t(n) * 2 ||
        Hex_To_Bin(std::string_view(data.data(), size_t(n) * 2), bytes) != n) {
        Log_Text(Code(Rc::Invalid), "(Error) Invalid pending reversal in [%s] ! (Read_Inifile)", section.c_str());
        return;
    }
    pending.length = n;
    pending.bytes = std::move(bytes);
}

int fullRead(std::string_view request, const FullRead& how) {
    Settings& s = Library_Settings();
    const bool start = isStart(request);
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc) {
        Log_Settings_Missing("Read_Inifile");
        return Code(Rc::SettingsFile);
    }
    std::string tid;
    // Settled before anything is cleared, so a refused terminal ID or a reached terminal limit
    // leaves the previous settings as they were.
    if (how.multi) {
        auto t = terminalId(request);
        if (!t) {
            Log_Text_If(Code(Rc::Invalid), "(Error) Invalid terminal ID ! (Read_Inifile_MultiUser)");
            return Code(Rc::Invalid);
        }
        tid = *t;
        // The limit applies only to the opening of a terminal that has no key block yet; one
        // opened before may be opened again. The raw lines are counted, so a plain [CommInfo]
        // header counts as well as the per-terminal ones.
        if (start && !doc->get(how.commSection, "HELMCORKEY")) {
            auto bytes = ini::readFile(Settings_File_Path()).value_or("");
            int count = 0;
            size_t pos = 0;
            while (pos < bytes.size()) {
                size_t nl = bytes.find('\n', pos);
                std::string_view line(bytes.data() + pos,
                                      (nl == std::string::npos ? bytes.size() : nl) - pos);
                if (line.find("CommInfo") != std::string_view::npos)
                    ++count;
                if (nl == std::string::npos)
                    break;
                pos = nl + 1;
            }
            // With 29 matching lines the opening goes on; with 30 it is refused.
            if (count >= 30)
                return Code(Rc::TooManyTerminals);
        }
    }

    // Clear what this read fills.
    s.hostPrimary.clear();
    s.hostSecondary.clear();
    s.portPrimary = s.portSecondary = 0;
    s.system.clear();
    // Old keys are wiped ahead of the checks below, so a read that fails further down cannot leave
    // an earlier terminal's keys in the settings.
    OPENSSL_cleanse(s.cardDataKey, sizeof s.cardDataKey);
    OPENSSL_cleanse(s.pinWorkingKey, sizeof s.pinWorkingKey);
    std::memset(s.pinKeyIndex, 0, sizeof s.pinKeyIndex);
    s.signErrMsg.clear();

    std::string system = value(*doc, kConfig, "TRV_SYSTEM", "", 4);
    if (system != "REAL" && system != "TEST") {
        Log_Text(Code(Rc::SettingsFile), "(Error) Invalid TRV_SYSTEM of %s ! (Read_Inifile) [%s]", kSettingsFileName,
                 Settings_File_Path().c_str());
        return Code(Rc::SettingsFile);
    }
    // From here system is exactly 4 characters long, which the 4-byte comparison with the key
    // record relies on.
    s.system = system;

    // A start request takes the built-in hosts and ports even if the file names others. Other
    // requests prefer the file's entries and fall back to the built-in ones one by one.
    if (start) {
        s.hostPrimary = Builtin_Primary_Host(system);
        s.hostSecondary = Builtin_Secondary_Host(system);
        s.portPrimary = Builtin_Primary_Port(system);
        s.portSecondary = Builtin_Secondary_Port(system);
    } else {
        s.hostPrimary = value(*doc, "CommInfo", "MSIP", Builtin_Primary_Host(system), 15);
        s.hostSecondary = value(*doc, "CommInfo", "MSIP2", Builtin_Secondary_Host(system), 15);
        s.portPrimary = toInt(value(*doc, "CommInfo", "MSPORT", std::to_string(Builtin_Primary_Port(system)), 5));
        s.portSecondary =
            toInt(value(*doc, "CommInfo", "MSPORT2", std::to_string(Builtin_Secondary_Port(system)), 5));
    }

    std::string signPort = value(*doc, kConfig, "SIGN_PORT", "0", 2);
    s.signPort = toInt(signPort);
    // Adds the missing entry to the file. The text "0" alone does not tell an absent key from a
    // written 0, hence the second lookup.
    if (how.multi && start && signPort == "0" && !doc->get(kConfig, "SIGN_PORT")) {
        std::lock_guard lock(g_writeMutex);
        // doc was read before the lock was taken, and writing it back could undo another writer's
        // change, so the file is loaded again. A failed write does not stop the read.
        if (auto fresh = Load_Settings_Document()) {
            fresh->set(kConfig, "SIGN_PORT", "0");
            Write_Settings_Document(*fresh);
        }
    }
    Set_Log_Flag(yes(value(*doc, kConfig, "LOG_FLAG", "N", 1)));
    // The multi-terminal reader leaves these pad settings untouched.
    if (!how.multi) {
        s.signAutoFlag = yes(value(*doc, kConfig, "SIGN_AUTO_FLAG", "N", 1)) ? 1 : 0;
        s.signSizeFlag = value(*doc, kConfig, "SIGN_SIZE_FLAG", "0", 1) == "1" ? 1 : 0;
        auto minCount = doc->get(kConfig, "SIGN_MIN_CNT");
        // A missing entry gives 20 and smaller numbers are raised to 10; text that is not a number
        // reads as 0 and so also becomes 10.
        s.signMinCount = std::max(10, minCount ? toInt(*minCount) : 20);
        auto timeout = doc->get(kConfig, "SIGN_TIMEOUT_FLAG");
        // The seconds are limited to 10-60 and then doubled: missing gives 30 and so 60, "5" gives
        // 20, "90" gives 120.
        s.waitCount = std::clamp(timeout ? toInt(*timeout) : 30, 10, 60) * 2;
    }
    // Only WARN, in any letter case, relaxes the check; a misspelt value keeps the refusal.
    s.vanKeyRefuse = !ini::equalsNoCase(value(*doc, kConfig, "VAN_KEY_CHECK", "REFUSE", 6), "WARN");
    s.posSecurityFlag = yes(value(*doc, kConfig, "POS_SECURITY_FLAG", "Y", 1)) ? 1 : 0;
    if (yes(value(*doc, kConfig, "ORVEL_POINT", "N", 1))) {
        // ORVEL_AUTO_INQ and the receipt flag count only while ORVEL_POINT is on; otherwise both
        // results are 0 whatever the file says.
        s.pointsMode = yes(value(*doc, kConfig, "ORVEL_AUTO_INQ", "N", 1)) ? 2 : 1;
        s.pointsReceiptFlag = yes(value(*doc, kConfig, "ORVEL_POINT_RECEIPT", "N", 1)) ? 1 : 0;
    } else {
        s.pointsMode = 0;
        s.pointsReceiptFlag = 0;
    }

    std::string keyText = value(*doc, how.commSection, "HELMCORKEY", "", 300);
    // A terminal that was not opened yet has no key block, so only the start request may go on
    // without one.
    if (keyText.empty() && !start)
        return Code(Rc::NoWorkingKey);
    uint8_t record[240] = {};
    bool haveKeys = false;
    if (!keyText.empty()) {
        int n = Decode_Key_Block(record, keyText.c_str());
        // A shorter result would leave part of the key fields at zero, and such keys must not be
        // used.
        if (n >= int(kKeyRecordSize)) {
            // The first 4 bytes name the system the keys were issued under. After TRV_SYSTEM is
            // switched, stored keys no longer match and the terminal has to be opened again; the
            // start request itself is let through.
            if (std::memcmp(record, system.data(), 4) != 0 && !start) {
                OPENSSL_cleanse(record, sizeof record);
                return Code(Rc::KeyBlockSystem);
            }
            haveKeys = true;
        } else if (!start) {
            // A key block that does not decode is no key: the terminal has to
            // be opened again.
            Log_Text_If(Code(Rc::NoWorkingKey), "(Error) Invalid HELMCORKEY ! (Read_Inifile)");
            return Code(Rc::NoWorkingKey);
        }
    }

    // Reached only once the key checks have passed; the returns above leave Pending_Reversal() as
    // it was.
    readPending(*doc, how.incompleteSection);

    // False only for a start request without a usable key block, which then continues with the
    // cleared keys.
    if (haveKeys) {
        LibraryKeys keys = Library_Keys();
        const std::span<const uint8_t, 16> master(reinterpret_cast<const uint8_t*>(keys.masterKey), 16);
        std::memcpy(s.cardDataKey, record + 4, 16);
        std::memcpy(s.pinKeyIndex, record + 20, 2);
        std::memcpy(s.pinWorkingKey, record + 22, 16);
        // Deciphers in place (last argument 0; writeStart passes 1 to encipher). Both calls run
        // before the results are checked, so the master key and the record are wiped on the
        // failure path too.
        int rc1 = Seed_Ecb(s.cardDataKey, 16, 16, master, 0);
        int rc2 = Seed_Ecb(s.pinWorkingKey, 16, 16, master, 0);
        OPENSSL_cleanse(keys.masterKey, sizeof keys.masterKey);
        OPENSSL_cleanse(record, sizeof record);
        if (rc1 < 0 || rc2 < 0) {
            // One key may have been deciphered and the other not, so neither is kept.
            OPENSSL_cleanse(s.cardDataKey, sizeof s.cardDataKey);
            OPENSSL_cleanse(s.pinWorkingKey, sizeof s.pinWorkingKey);
            Log_Text_If(Code(Rc::Cipher), "(Error) Seed_Ecb error ! (Read_Inifile)");
            return Code(Rc::Cipher);
        }
    }

    std::string message = value(*doc, kConfig, "SIGN_ERR_MSG", "", 1023);
    if (!message.empty())
        s.signErrMsg = Replace_Br(message);
    // Set only when the whole read succeeded; Write_Start_Info_MultiUser builds its section names
    // from it.
    if (how.multi)
        s.lastTid = tid;
    return 1;
}

// Stores the result of a terminal opening. It expects the clear working keys in the settings and
// leaves them enciphered there, so a second call without new clear keys would encipher them twice.
int writeStart(std::string_view block, bool multi) {
    // The last field starts at 205 and is 6 bytes long, so it ends at byte 210.
    if (block.size() < 210)
        return Code(Rc::Invalid);
    Settings& s = Library_Settings();
    std::string comm = "CommInfo", user = "UserInfo";
    if (multi) {
        // Without a preceding successful multi-terminal read there is no terminal to name the
        // sections after.
        if (s.lastTid.empty())
            return Code(Rc::Invalid);
        comm = s.lastTid + "_CommInfo";
        user = s.lastTid + "_UserInfo";
    }
    // from counts from 1 as in the description of the reply: field(25, 40, false) takes bytes
    // 25-64. Line breaks become blanks before trimming, so trailing ones are trimmed away too.
    auto field = [&](size_t from, size_t length, bool trim) {
        std::string v = oneLine(block.substr(from - 1, length));
        if (trim)
            while (!v.empty() && v.back() == ' ')
                v.pop_back();
        return v;
    };

    LibraryKeys keys = Library_Keys();
    const std::span<const uint8_t, 16> master(reinterpret_cast<const uint8_t*>(keys.masterKey), 16);
    // Works on the settings themselves, not on copies: even if a later step fails, they no longer
    // hold the clear keys.
    int rc1 = Seed_Ecb(s.cardDataKey, 16, 16, master, 1);
    int rc2 = Seed_Ecb(s.pinWorkingKey, 16, 16, master, 1);
    OPENSSL_cleanse(keys.masterKey, sizeof keys.masterKey);
    if (rc1 < 0 || rc2 < 0)
        return Code(Rc::Cipher);
    uint8_t record[kKeyRecordSize];
    // The blanks pad a system name shorter than 4 characters, so no uninitialised bytes enter the
    // record.
    std::memset(record, ' ', 4);
    std::memcpy(record, s.system.data(), std::min<size_t>(4, s.system.size()));
    std::memcpy(record + 4, s.cardDataKey, 16);
    std::memcpy(record + 20, s.pinKeyIndex, 2);
    std::memcpy(record + 22, s.pinWorkingKey, 16);
    char text[64];
    Encode_Key_Block(text, record);
    OPENSSL_cleanse(record, sizeof record);

    // Held from the load to the write, so a pending reversal written by another thread in between
    // is not lost. Write_Settings_Document takes no lock itself; callers that change the file have
    // to hold it, and must not take it twice.
    std::lock_guard lock(g_writeMutex);
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc)
        return Code(Rc::SettingsFile);
    // The single-terminal form trims trailing blanks and reads 6-byte ports; the multi-terminal
    // form keeps blanks and takes the first 5 bytes of each port.
    doc->set(comm, "MSIP", field(169, 15, !multi));
    doc->set(comm, "MSPORT", field(184, multi ? 5 : 6, !multi));
    doc->set(comm, "MSIP2", field(190, 15, !multi));
    doc->set(comm, "MSPORT2", field(205, multi ? 5 : 6, !multi));
    doc->set(comm, "HELMCORKEY", text);
    doc->set(user, "Merch_Name", field(1, 24, false));
    doc->set(user, "Merch_Addr", field(25, 40, false));
    doc->set(user, "Merch_Tel", field(65, 14, false));
    doc->set(user, "Owner_name", field(79, 12, false));
    doc->set(user, "Agency_name", field(91, 40, false));
    doc->set(user, "Agency_tel", field(131, 14, false));
    OPENSSL_cleanse(text, sizeof text);
    return Write_Settings_Document(*doc) ? 1 : Code(Rc::Invalid);
}

}  // namespace

// An empty optional means the file could not be read, which callers report as a missing settings
// file or, in Com_Device_Path, answer with a default.
std::optional<ini::Document> Load_Settings_Document() {
    auto bytes = ini::readFile(Settings_File_Path());
    if (!bytes)
        return std::nullopt;
    return ini::Document(*bytes);
}

bool Write_Settings_Document(const ini::Document& doc) {
    // The atomic writer keeps the mode of the file it replaces; an installer
    // may have left it readable by others, and it holds the key block.
    // Narrowed before the write, so the new contents never appear under the
    // wider mode.
    const std::filesystem::path file = Settings_File_Path();
    struct stat st{};
    // lstat looks at the name itself, so a symbolic link is not a regular file here and its
    // target's mode is not changed. 0177 covers every permission bit beyond owner read and write:
    // mode 0644 is narrowed, 0600 is left alone.
    if (::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0177) != 0)
        ::chmod(file.c_str(), 0600);
    return ini::writeFileAtomic(file, doc.serialize(), 0600);
}

void Log_Settings_Missing(const char* routine) {
    std::string path = Settings_File_Path().string();
    if (routine)
        Log_Text(Code(Rc::SettingsFile), "(Error) File does not exist %s ! (%s) [%s]", kSettingsFileName, routine,
                 path.c_str());
    else
        Log_Text(Code(Rc::SettingsFile), "(Error) File does not exist %s ! [%s]", kSettingsFileName, path.c_str());
}

std::filesystem::path Settings_File_Path() { return Module_Folder() / kSettingsFileName; }

// stat follows links, so a link to a regular file counts as existing; a directory of that name
// does not.
bool Settings_File_Exists() {
    struct stat st{};
    return ::stat(Settings_File_Path().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The one shared instance, created on first use. The reference carries no lock, so a read and a
// transaction must not overlap.
Settings& Library_Settings() {
    static Settings settings;
    return settings;
}

PendingReversal& Pending_Reversal() {
    static PendingReversal pending;
    return pending;
}

int Read_Signport_Ini() {
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc) {
        Log_Settings_Missing(nullptr);
        return Code(Rc::SettingsFile);
    }
    Settings& s = Library_Settings();
    // The default is -1 here but 0 in the full readers, so a caller of this function can tell a
    // missing entry from a configured 0. Two characters are kept, enough for "-1" or ports up to
    // 99.
    s.signPort = toInt(value(*doc, kConfig, "SIGN_PORT", "-1", 2));
    Set_Log_Flag(yes(value(*doc, kConfig, "LOG_FLAG", "N", 1)));
    return s.signPort;
}

int Read_Inifile(std::string_view request) { return fullRead(request, FullRead{}); }

int Read_Inifile_MultiUser(std::string_view request) {
    FullRead how;
    how.multi = true;
    // An ID that cannot name a section is not reported here: fullRead checks it again and returns
    // before the default sections would be used.
    if (auto tid = terminalId(request)) {
        how.commSection = *tid + "_CommInfo";
        how.incompleteSection = *tid + "_IncompleteInfo";
    }
    return fullRead(request, how);
}

int Write_Start_Info(std::string_view merchantBlock) { return writeStart(merchantBlock, false); }
int Write_Start_Info_MultiUser(std::string_view merchantBlock) { return writeStart(merchantBlock, true); }

int Write_Pending_Reversal(std::string_view tid, const uint8_t* record, int length) {
    // The six zeros take the place of a request code, which puts tid at positions 7-14 where
    // terminalId looks. An ID shorter than 8 characters is refused this way.
    if (!record || length <= 0 || (!tid.empty() && !terminalId("000000" + std::string(tid))))
        return Code(Rc::Invalid);
    std::string section = tid.empty() ? "IncompleteInfo" : std::string(tid) + "_IncompleteInfo";
    char len[16];
    // At least four digits: a record of 57 bytes gives "0057". Remove_Pending_Reversal compares
    // this text, so both must format it alike.
    std::snprintf(len, sizeof len, "%04d", length);
    std::lock_guard lock(g_writeMutex);
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc)
        return Code(Rc::SettingsFile);
    doc->set(section, "LEN", len);
    doc->set(section, "DATA", Bin_To_Hex(record, size_t(length)));
    return Write_Settings_Document(*doc) ? 1 : Code(Rc::Invalid);
}

int Remove_Pending_Reversal(std::string_view tid, const uint8_t* onlyRecord, int onlyLength) {
    if (!tid.empty() && !terminalId("000000" + std::string(tid)))
        return Code(Rc::Invalid);
    std::string section = tid.empty() ? "IncompleteInfo" : std::string(tid) + "_IncompleteInfo";
    std::lock_guard lock(g_writeMutex);
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc)
        return Code(Rc::SettingsFile);
    // Compared inside the lock, so a newer reversal stored since the caller's own was sent is not
    // deleted with it. The match is on the text: LEN=57 does not equal "0057".
    if (onlyRecord) {
        char len[16];
        std::snprintf(len, sizeof len, "%04d", onlyLength);
        if (doc->get(section, "LEN") != std::optional<std::string>(len) ||
            doc->get(section, "DATA") != std::optional<std::string>(Bin_To_Hex(onlyRecord, size_t(onlyLength))))
            return 1;  // another record: it stays
    }
    // Two separate statements, because joining the calls with || would skip the second once the
    // first had removed its key.
    bool a = doc->remove(section, "LEN");
    bool b = doc->remove(section, "DATA");
    // Nothing was stored, which counts as success, and the file is not rewritten.
    if (!a && !b)
        return 1;
    return Write_Settings_Document(*doc) ? 1 : Code(Rc::Invalid);
}

int Write_Default_Ini(const std::filesystem::path& file) {
    // [CONFIG] matches the Config section of the readers because names ignore case. The last line
    // has no line end.
    static constexpr char kDefault[] = "[CONFIG]\r\nTRV_SYSTEM=TEST\r\nSIGN_PORT=0\r\nLOG_FLAG=N";
    // Written under a temporary name and linked to the final one: link fails
    // when a file of that name appeared meanwhile, and a reader never sees a
    // half-written file.
    std::string tmp = (file.parent_path() / (file.filename().string() + ".XXXXXX")).string();
    // The temporary file lies in the target's own directory because a hard link cannot cross file
    // systems. mkstemp replaces the six X in place, so tmp holds the real name afterwards.
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return Code(Rc::Invalid);
    ::fchmod(fd, 0600);
    // Leaves out the terminating zero of the literal, which must not reach the file.
    size_t left = sizeof kDefault - 1;
    const char* p = kDefault;
    bool ok = true;
    while (left > 0) {
        // write may take only part of the data, so the loop continues from where it stopped; an
        // interrupted call is repeated.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The call stands before "&& ok" so that it runs even after a failed write; otherwise the
    // descriptor would stay open in the next line. Syncing before the link puts the contents on
    // disk before the final name appears.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    int rc = Code(Rc::Invalid);
    if (ok) {
        if (::link(tmp.c_str(), file.c_str()) == 0)
            rc = 1;
        else if (errno == EEXIST)
            rc = Code(Rc::SettingsExist);
    }
    ::unlink(tmp.c_str());
    // The temporary name has been removed on success and failure alike; after a successful link
    // the data lives on under the final name.
    return rc;
}

std::string Com_Device_Path(int comPort) {
    if (comPort < 1)
        return {};
    // COM ports count from 1 and ttyS devices from 0, so COM1 is /dev/ttyS0 and COM3 is
    // /dev/ttyS2.
    std::string fallback = "/dev/ttyS" + std::to_string(comPort - 1);
    std::optional<ini::Document> doc = Load_Settings_Document();
    if (!doc)
        return fallback;
    auto device = doc->get("Ports", "COM" + std::to_string(comPort));
    // An entry that is present but empty counts as missing and gives the default device.
    return device && !device->empty() ? *device : fallback;
}

}  // namespace trovik
