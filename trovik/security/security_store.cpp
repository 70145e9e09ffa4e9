/*
 * Keeps typed values in an ini file and gives them to callers through a registry-like interface.
 * Read_Security_Registry and Write_Security_Registry check the arguments and types, then go
 * through Registry_Get and Registry_Set, where decode and encode translate between a RegistryValue
 * and its "type:data" text. A write takes a file lock, reads the whole document, changes one entry
 * and replaces the file; a read takes no lock. The path override is the one piece of state held in
 * memory, so a value written by another process is seen by the next read.
 */
#include "trovik/security/security_store.h"

#include "trovik/support/result_codes.h"

#include "trovik/support/fields.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include "core/ini/ini_file.h"
#include <mutex>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik {

namespace {

// Guards g_override and nothing else; access to the file itself is ordered by the lock file in
// Registry_Set.
std::mutex g_mutex;
std::filesystem::path g_override;

std::filesystem::path defaultPath() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    // A relative XDG_CONFIG_HOME is ignored, since it would make the store depend on the current
    // directory.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        // An empty HOME counts as missing. The password database is asked next, and /tmp is the
        // last resort.
        if (!home || !*home) {
            struct passwd* pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/tmp";
        }
        base = std::filesystem::path(home) / ".config";
    }
    return base / "trovik" / "van_pos_security.ini";
}

// Climbs to the nearest existing ancestor, then creates the missing folders from the top down as
// the recursion unwinds. Folders that already exist keep their mode.
bool makeFolders(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec))
        return true;
    if (!makeFolders(folder.parent_path()))
        return false;
    // EEXIST counts as success because another process may create the folder between the test
    // above and this call.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Decides whether a text can stand on an ini line as it is. Bytes from 0x80 up pass, so CP949 text
// stays readable; the unsigned loop variable matters here, as a signed char would make those bytes
// negative and fail the test.
bool plainText(std::string_view text) {
    if (text.empty())
        return true;
    if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t')
        return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Texts that would not survive the ini line go out in hexadecimal: "A B" becomes "sz:A B", but "
// AB" becomes "szhex:204142". A number is written from its decimal text without a check.
std::string encode(const RegistryValue& v) {
    switch (v.type) {
    case kRegDword: return "dword:" + v.data;
    case kRegBinary: return "binary:" + Bin_To_Hex(v.data.data(), v.data.size());
    default:
        if (plainText(v.data))
            return "sz:" + v.data;
        return "szhex:" + Bin_To_Hex(v.data.data(), v.data.size());
    }
}

std::optional<std::string> fromHex(std::string_view hex) {
    if (hex.size() % 2)
        return std::nullopt;
    std::string out(hex.size() / 2, '\0');
    // The converted count must match the expected size, so a partly converted text is refused
    // instead of being returned short.
    if (Hex_To_Bin(hex, std::span(reinterpret_cast<uint8_t*>(out.data()), out.size())) != int(out.size()))
        return std::nullopt;
    return out;
}

std::optional<RegistryValue> decode(std::string_view text) {
    // Splits at the first colon, so later ones belong to the data: "sz:12:30" yields the text
    // "12:30".
    size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    std::string_view type = text.substr(0, colon);
    std::string_view data = text.substr(colon + 1);
    RegistryValue v;
    if (ini::equalsNoCase(type, "dword")) {
        std::string s(data);
        char* end = nullptr;
        // strtoll reports overflow through errno and does not clear it on success, so an older
        // error would otherwise reject a good number.
        errno = 0;
        long long n = std::strtoll(s.c_str(), &end, 10);
        // An empty text needs its own test, because strtoll would return 0 with *end at the
        // terminator. Both signed and unsigned 32-bit spellings are accepted.
        if (s.empty() || *end || errno || n < INT32_MIN || n > UINT32_MAX)
            return std::nullopt;
        v.type = kRegDword;
        // Folds both spellings into the signed one: "4294967295" and "-1" both come back as "-1".
        v.data = std::to_string(int32_t(uint32_t(n)));
    } else if (ini::equalsNoCase(type, "sz")) {
        v.type = kRegSz;
        v.data = std::string(data);
    } else if (ini::equalsNoCase(type, "szhex") || ini::equalsNoCase(type, "binary")) {
        auto bytes = fromHex(data);
        if (!bytes)
            return std::nullopt;
        // A szhex entry comes back as an ordinary kRegSz, so callers cannot tell which spelling
        // the file used.
        v.type = ini::equalsNoCase(type, "binary") ? kRegBinary : kRegSz;
        v.data = std::move(*bytes);
    } else {
        return std::nullopt;
    }
    return v;
}

}  // namespace

std::filesystem::path Security_Store_Path() {
    std::lock_guard lock(g_mutex);
    return g_override.empty() ? defaultPath() : g_override;
}

void Set_Security_Store_Path(const std::filesystem::path& file) {
    std::lock_guard lock(g_mutex);
    g_override = file;
}

// A missing file, a missing entry and an entry that does not decode all give nullopt.
std::optional<RegistryValue> Registry_Get(std::string_view keyPath, std::string_view valueName) {
    auto bytes = ini::readFile(Security_Store_Path());
    if (!bytes)
        return std::nullopt;
    ini::Document doc(*bytes);
    auto text = doc.get(keyPath, valueName);
    if (!text)
        return std::nullopt;
    return decode(*text);
}

bool Registry_Set(std::string_view keyPath, std::string_view valueName, const RegistryValue& value) {
    // These characters would end a section header, a value name or a line early, and the entry
    // would be read back under another name or section.
    if (keyPath.empty() || valueName.empty() || keyPath.find_first_of("[]\r\n") != std::string_view::npos ||
        valueName.find_first_of("=\r\n") != std::string_view::npos)
        return false;
    std::filesystem::path file = Security_Store_Path();
    if (!makeFolders(file.parent_path()))
        return false;
    std::string lockName = file.string() + ".lock";
    // The lock sits on a companion file because the store itself is replaced on writing; a lock on
    // the old file would not hold back a writer that opens the new one.
    int lockFd = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    bool ok = false;
    if (::flock(lockFd, LOCK_EX) == 0) {
        // Reading must happen under the lock, or a change saved by another writer in between would
        // be overwritten. A file that cannot be read starts an empty document.
        ini::Document doc(ini::readFile(file).value_or(""));
        doc.set(keyPath, valueName, encode(value));
        ok = ini::writeFileAtomic(file, doc.serialize(), 0600);
        if (ok)
            ::chmod(file.c_str(), 0600);
        ::flock(lockFd, LOCK_UN);
    }
    ::close(lockFd);
    return ok;
}

namespace {
enum class Kind { Number, Bytes, Text, None };

// Names are matched exactly, including case and the blank in "COMPANY CODE".
Kind kindOf(std::string_view name) {
    if (name == "ERROR_CODE" || name == "KEY_VERSION")
        return Kind::Number;
    if (name == "CRYPT_KEY" || name == "CRYPT_DATA")
        return Kind::Bytes;
    for (const char* t : {"DATE_TIME", "CARD_NO", "COMPANY CODE", "INSTALLDATE", "SERIALNO", "VERSION", "BLOCK_CIPHER"})
        if (name == t)
            return Kind::Text;
    return Kind::None;
}
}  // namespace

int Read_Security_Registry(const char* keyPath, const char* valueName, std::span<char> out) {
    if (out.empty() || !keyPath || !valueName)
        return Code(Rc::Invalid);
    const size_t outSize = out.size();
    // Clearing comes before the name check and the lookup, so those failures leave an empty buffer
    // and not stale data.
    std::fill(out.begin(), out.end(), '\0');
    Kind kind = kindOf(valueName);
    if (kind == Kind::None)
        return Code(Rc::Invalid);
    auto v = Registry_Get(keyPath, valueName);
    if (!v)
        return Code(Rc::Invalid);
    switch (kind) {
    case Kind::Number:
        // The extra byte keeps a NUL after the decimal text: "-1" needs a buffer of 3.
        if (v->type != kRegDword || v->data.size() + 1 > outSize)
            return Code(Rc::Invalid);
        std::memcpy(out.data(), v->data.data(), v->data.size());
        // The size of a 32-bit number, not the length of the text: "12" also returns 4.
        return 4;
    case Kind::Bytes:
        // Bytes get no terminator, so a value may fill the buffer completely.
        if (v->type != kRegBinary || v->data.size() > outSize)
            return Code(Rc::Invalid);
        std::memcpy(out.data(), v->data.data(), v->data.size());
        return int(v->data.size());
    default:
        if (v->type != kRegSz || v->data.size() + 1 > outSize)
            return Code(Rc::Invalid);
        std::memcpy(out.data(), v->data.data(), v->data.size());
        return int(v->data.size());
    }
}

int Write_Security_Registry(const char* keyPath, const char* valueName, int type, const void* data,
                            int binaryLength) {
    if (!keyPath || !valueName || !data)
        return Code(Rc::Invalid);
    RegistryValue v;
    if (type == kRegDword) {
        v.type = kRegDword;
        // Passing through an integer normalises the text: "007" is stored as "7", and a text
        // without leading digits as "0".
        v.data = std::to_string(std::atoi(static_cast<const char*>(data)));
    } else {
        // A type other than kRegDword and kRegBinary is stored as text.
        v.type = type == kRegBinary ? kRegBinary : kRegSz;
        // Without a positive length the data is read up to its NUL, for kRegBinary as well.
        if (binaryLength >= 1)
            v.data.assign(static_cast<const char*>(data), size_t(binaryLength));
        else
            v.data = static_cast<const char*>(data);
    }
    return Registry_Set(keyPath, valueName, v) ? 1 : Code(Rc::Invalid);
}

}  // namespace trovik
