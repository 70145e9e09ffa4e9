// The area shared with the POS security module: a file-backed store that
// stands in for the registry area "SOFTWARE\VAN_POS_SECURITY".
//
// File: $XDG_CONFIG_HOME/trovik/van_pos_security.ini (or
// ~/.config/trovik/...), mode 0600, folder mode 0700.  One section per key
// path, written with backslashes as on the registry ("[SOFTWARE\VAN_POS_SECURITY\3300]");
// one line per value: "<value name>=<type>:<data>" with the types
//   dword:<decimal>     a 32-bit number
//   sz:<text>           a text (CP949 bytes, no CR/LF, no blank at either end)
//   szhex:<hex>         a text given as hexadecimal bytes (any bytes)
//   binary:<hex>        bytes
// Writers hold an exclusive lock on the file's ".lock" companion and replace
// the file atomically; the POS security module is expected to do the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

inline constexpr const char* kSecurityKeyPath = "SOFTWARE\\VAN_POS_SECURITY\\3300";
inline constexpr const char* kSecurityCompanyPath = "SOFTWARE\\VAN_POS_SECURITY\\COMPANY";

enum RegistryType : int { kRegSz = 1, kRegBinary = 3, kRegDword = 4 };

// Where the store lives; Set_Security_Store_Path overrides it (tests).
std::filesystem::path Security_Store_Path();
void Set_Security_Store_Path(const std::filesystem::path& file);

struct RegistryValue {
    RegistryType type = kRegSz;
    std::string data;  // text bytes, binary bytes, or the number as decimal text
};
std::optional<RegistryValue> Registry_Get(std::string_view keyPath, std::string_view valueName);
bool Registry_Set(std::string_view keyPath, std::string_view valueName, const RegistryValue& value);

// Reads a value into out (zero-filled first).  The value name
// decides the type: "ERROR_CODE" and "KEY_VERSION" are numbers (out gets the
// decimal text), "CRYPT_KEY" and "CRYPT_DATA" bytes, "DATE_TIME", "CARD_NO",
// "COMPANY CODE", "INSTALLDATE", "SERIALNO", "VERSION" and "BLOCK_CIPHER"
// texts; other names are not read.  The number of bytes read (4 for a number,
// the text length, the byte count), or -1 when the value is missing, of
// another type, or too large for out (a text needs room for its NUL).
int Read_Security_Registry(const char* keyPath, const char* valueName, std::span<char> out);

// Writes a value, creating the key when missing.  Type kRegDword: data is a
// decimal text.  Others: binaryLength bytes of data when binaryLength >= 1,
// else data is a NUL-terminated text.  1, or -1 when the write failed.
int Write_Security_Registry(const char* keyPath, const char* valueName, int type,
                            const void* data, int binaryLength);

}  // namespace trovik
