/*
 * Serves one cached set of keys, hosts and ports and refreshes it only when the ini file's path,
 * size or modification time differs from the last load. Library_Keys does that comparison under a
 * lock, narrows the file mode where needed and calls load, which starts from the built-in defaults
 * and overlays the values that pass their check. Callers get a copy, so they can wipe it after use
 * without harming the cache. The Builtin_ functions each take such a copy and pick an entry by
 * system name.
 */
#include "trovik/settings/keys.h"

#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/module.h"

#include <arpa/inet.h>
#include "core/ini/ini_file.h"
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik {

namespace {

// Built-in defaults, used where the keys file gives no value.  The sign pads
// of a deployment are loaded with the same master key.
constexpr const char* kDefaultMasterKey = "8B50B41F3893EE57";
constexpr const char* kDefaultPointsFileKey = "4E71C2A9D03B5F86";
constexpr const char* kDefaultVanPublicKey =
    "30818702818100B50EA1018814C86D51202A98A26CAC44EDE75FDF22581E54A4689149B6DA7C5BB6713AD66E"
    "35985796C793ABA38BA59E41A7346AA22A883AAD78675181C54CE5C61AD86B309E152806EB32E76DF8781B65"
    "203395C8FB35F54C4FE05BAEC113A69F633DBD3DAED992DE370F31D809B993B6FDC69D3D704E8CB58CB7A282"
    "ECF913020103";
constexpr const char* kDefaultRealPrimary = "203.0.113.71";
constexpr const char* kDefaultRealSecondary = "203.0.113.72";
constexpr const char* kDefaultTest = "127.0.0.1";

// Guards the cache below. The keys, path, size and time must change together, since the last three
// decide whether the first is still current.
std::mutex g_mutex;
LibraryKeys g_keys;
bool g_loaded = false;
struct timespec g_mtime {};
// -1 marks a missing file; a real file has a size of 0 or more, so its appearance or removal
// always shows as a change.
off_t g_size = -1;
std::filesystem::path g_path;

bool printable16(const std::string& v) {
    if (v.size() != 16)
        return false;
    for (char c : v)
        if (c < 0x21 || c > 0x7E)
            return false;
    return true;
}

bool hostOk(const std::string& v) {
    in_addr addr{};
    return v.size() <= 15 && inet_pton(AF_INET, v.c_str(), &addr) == 1;
}

bool publicKeyOk(const std::string& v) {
    if (v.size() != 276)
        return false;
    // 276 hexadecimal characters make exactly 138 bytes, so the length check above also keeps the
    // decoding inside this buffer. 0x30 is the DER tag of a SEQUENCE, with which an RSAPublicKey
    // begins.
    uint8_t der[138];
    return Hex_To_Bin(v, der) == 138 && der[0] == 0x30;
}

// copy returns the number of characters copied, at most 16, so the terminator lands at index 16 or
// earlier and stays within the 17 bytes.
void copy16(std::span<char, 17> out, const std::string& v) {
    out[v.copy(out.data(), 16)] = 0;
}

LibraryKeys load(const std::filesystem::path& file) {
    // The ports already hold their defaults from the struct. With the assignments below the set is
    // complete before the file is opened, so an unreadable file still yields usable values.
    LibraryKeys k;
    copy16(k.masterKey, kDefaultMasterKey);
    copy16(k.pointsFileKey, kDefaultPointsFileKey);
    k.vanPublicKeyHex = kDefaultVanPublicKey;
    k.realPrimaryHost = kDefaultRealPrimary;
    k.realSecondaryHost = kDefaultRealSecondary;
    k.testHost = kDefaultTest;
    auto bytes = ini::readFile(file);
    if (!bytes)
        return k;
    ini::Document doc(*bytes);
    // A malformed value is named in the log (never its content) and replaced
    // by the default.
    auto take = [&](const char* section, const char* key, auto valid, auto apply) {
        // An absent entry keeps its default silently; only one that is present but malformed is
        // logged.
        auto v = doc.get(section, key);
        if (!v)
            return;
        if (valid(*v))
            apply(*v);
        else
            Log_Text(-1, "(Error) Invalid %s in %s, default used", key, kKeysFileName);
    };
    take("Keys", "master_key", printable16, [&](const std::string& v) { copy16(k.masterKey, v); });
    take("Keys", "points_file_key", printable16, [&](const std::string& v) { copy16(k.pointsFileKey, v); });
    take("Keys", "van_public_key", publicKeyOk, [&](const std::string& v) { k.vanPublicKeyHex = v; });
    take("Hosts", "REAL_PRIMARY", hostOk, [&](const std::string& v) { k.realPrimaryHost = v; });
    take("Hosts", "REAL_SECONDARY", hostOk, [&](const std::string& v) { k.realSecondaryHost = v; });
    take("Hosts", "TEST", hostOk, [&](const std::string& v) { k.testHost = v; });
    // The order matters: the emptiness, length and digit tests run first, so std::stoi sees at
    // most 99999 and cannot throw. "0" and "65536" are refused, "65535" passes.
    auto portOk = [](const std::string& v) {
        return !v.empty() && v.size() <= 5 && Is_Digits(v) && std::stoi(v) > 0 && std::stoi(v) <= 65535;
    };
    take("Hosts", "REAL_PRIMARY_PORT", portOk, [&](const std::string& v) { k.realPrimaryPort = std::stoi(v); });
    take("Hosts", "REAL_SECONDARY_PORT", portOk, [&](const std::string& v) { k.realSecondaryPort = std::stoi(v); });
    take("Hosts", "TEST_PORT", portOk, [&](const std::string& v) { k.testPort = std::stoi(v); });
    take("Hosts", "TEST_SECONDARY_PORT", portOk, [&](const std::string& v) { k.testSecondaryPort = std::stoi(v); });
    return k;
}

}  // namespace

LibraryKeys Library_Keys() {
    std::filesystem::path file = Module_Folder() / kKeysFileName;
    struct stat st{};
    bool exists = ::stat(file.c_str(), &st) == 0;
    std::lock_guard lock(g_mutex);
    off_t size = exists ? st.st_size : -1;
    // The time is compared only when the file exists. While it stays missing, size and g_size are
    // both -1 and the cached defaults are returned without another load.
    if (!g_loaded || file != g_path || size != g_size || (exists && (st.st_mtim.tv_sec != g_mtime.tv_sec ||
                                                   st.st_mtim.tv_nsec != g_mtime.tv_nsec))) {
        // The keys are secrets: a file others may read is closed to them
        // (when it is ours) before it is read.
        if (exists && (st.st_mode & 077) && st.st_uid == ::geteuid() && ::chmod(file.c_str(), 0600) == 0) {
            Log_Text(0, "(Warning) %s was readable by others; its mode is now 0600 (Library_Keys)", kKeysFileName);
            ::stat(file.c_str(), &st);
        }
        // Loaded under the lock, so threads that notice the same change do not read the file
        // twice. Malformed entries are therefore logged once per change and not on each call.
        g_keys = load(file);
        g_loaded = true;
        g_path = file;
        g_size = size;
        g_mtime = exists ? st.st_mtim : timespec{};
    }
    return g_keys;
}

// Any name other than exactly "REAL" selects the test entry, here and in the three functions
// below.
std::string Builtin_Primary_Host(const std::string& system) {
    LibraryKeys k = Library_Keys();
    return system == "REAL" ? k.realPrimaryHost : k.testHost;
}

// TEST has a single host for both roles; its primary and secondary differ only in the port.
std::string Builtin_Secondary_Host(const std::string& system) {
    LibraryKeys k = Library_Keys();
    return system == "REAL" ? k.realSecondaryHost : k.testHost;
}

int Builtin_Primary_Port(const std::string& system) {
    LibraryKeys k = Library_Keys();
    return system == "REAL" ? k.realPrimaryPort : k.testPort;
}
int Builtin_Secondary_Port(const std::string& system) {
    LibraryKeys k = Library_Keys();
    return system == "REAL" ? k.realSecondaryPort : k.testSecondaryPort;
}

}  // namespace trovik
