// Deployment secrets of the library: the master key shared with the sign pad,
// the points file key, the VAN's RSA public key and the built-in VAN hosts.
// They are read from TrovikKeys.ini beside the library (mode 0600, section
// [Keys]: master_key, points_file_key, van_public_key; section [Hosts]:
// REAL_PRIMARY, REAL_SECONDARY, TEST and the ports REAL_PRIMARY_PORT,
// REAL_SECONDARY_PORT, TEST_PORT, TEST_SECONDARY_PORT); a missing or malformed value takes
// the library's built-in default.  None of them is ever logged.
#pragma once

#include <cstdint>
#include <string>

namespace trovik {

inline constexpr const char* kKeysFileName = "TrovikKeys.ini";

struct LibraryKeys {
    char masterKey[17] = {};        // 16 characters
    char pointsFileKey[17] = {};    // 16 characters
    std::string vanPublicKeyHex;    // 276 hexadecimal characters (138-byte DER RSAPublicKey)
    std::string realPrimaryHost;    // dotted IPv4, at most 15 characters
    std::string realSecondaryHost;
    std::string testHost;           // TEST primary and secondary
    int realPrimaryPort = 10071;
    int realSecondaryPort = 10072;
    int testPort = 20071;
    int testSecondaryPort = 20072;
};

// The keys: the keys file's values where present and well formed, else the
// built-in defaults.  The file is read again when it changed.
LibraryKeys Library_Keys();

// Built-in hosts and ports of a system ("REAL" or "TEST").
std::string Builtin_Primary_Host(const std::string& system);
std::string Builtin_Secondary_Host(const std::string& system);
int Builtin_Primary_Port(const std::string& system);    // 10071 / 20071
int Builtin_Secondary_Port(const std::string& system);  // 10072 / 20072

}  // namespace trovik
