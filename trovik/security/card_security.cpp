/*
 * Checks card fields that carry the marker "99" against entries of the shared security store, and
 * puts the enciphered data of those entries in front of a request frame. The two check functions
 * split a field, wait for the entry its slot names, compare the card number and leave their
 * verdict in a process-wide state string. Read_Card_Security later goes by those states to decide
 * which cards to collect, so the checks have to run before it and the states have to be cleared
 * between transactions. The registration functions keep the library's own values in the same
 * store.
 */
#include "trovik/security/card_security.h"

#include "trovik/security/security_store.h"
#include "trovik/settings/keys.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace trovik {

namespace {

// The three loops of waitForModule each use both values: with 50 attempts of 10 ms, an entry that
// does not arrive costs about 3 * 50 * 10 = 1500 ms of pauses.
int g_waitAttempts = 50;
int g_waitPauseMs = 10;

constexpr size_t kMaxCryptData = 32;
constexpr size_t kMaxCryptKey = 1024;
constexpr size_t kMaxFrame = 1024;
constexpr size_t kMaxEnvelope = 2048;
// The fixed part of the envelope: tag 6, length 4, key version 2 and four block lengths of 4
// characters, 6 + 4 + 2 + 16 = 28. It must change together with the head built in
// Read_Card_Security, or the size checks no longer match the bytes written.
constexpr size_t kEnvelopeHead = 28;

// A card field split: kind character, card number text, "=", marker (2),
// slot (2), further characters.
struct CardField {
    std::string number;
    std::string marker;
    std::string slot;
    std::string further;
};

// "A1234=99AB5678" gives number "1234", marker "99", slot "AB" and further "5678". The first "="
// ends the number. Only an empty field or a missing "=" fails; a field that stops early just
// leaves the later parts short or empty.
std::optional<CardField> split(std::string_view field) {
    if (field.size() < 1)
        return std::nullopt;
    std::string_view body = field.substr(1);
    size_t eq = body.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    CardField c;
    c.number = std::string(body.substr(0, eq));
    std::string_view after = body.substr(eq + 1);
    c.marker = std::string(after.substr(0, 2));
    // substr throws when its start lies past the end, which would happen here with a marker of
    // fewer than two characters.
    if (after.size() > 2)
        c.slot = std::string(after.substr(2, 2));
    if (after.size() > 4)
        c.further = std::string(after.substr(4, 16));
    return c;
}

// The slot names a key of the store: two letters or digits, nothing else.
bool slotOk(const std::string& slot) {
    // split can deliver a slot of no or one character. The slot becomes part of a key path, where
    // a backslash would lead to a different key.
    if (slot.size() != 2)
        return false;
    for (char ch : slot)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')))
            return false;
    return true;
}

std::string dataKey(const std::string& slot) {
    char key[128];
    std::snprintf(key, sizeof key, "%s\\DATA\\%s", kSecurityKeyPath, slot.c_str());
    return key;
}

int readValue(const std::string& key, const char* name, std::vector<char>& out, size_t size) {
    // The buffer is zeroed on each call, so nothing of the previously read value remains behind a
    // shorter one.
    out.assign(size, 0);
    return Read_Security_Registry(key.c_str(), name, out);
}

void pause() { std::this_thread::sleep_for(std::chrono::milliseconds(g_waitPauseMs)); }

// The module writes its entry while the caller waits: give it time.
void waitForModule(const std::string& key) {
    // Returns no result: a loop that runs out of attempts simply hands over to the next, and the
    // caller learns from its own read of the entry whether it is complete.
    std::vector<char> buf;
    for (int i = 0; i < g_waitAttempts && readValue(key, "DATE_TIME", buf, 11) < 0; ++i)
        pause();
    // A code other than "0" is polled again just like a missing one, so an entry that stays in
    // error uses up all the attempts of this loop.
    for (int i = 0; i < g_waitAttempts; ++i) {
        if (readValue(key, "ERROR_CODE", buf, 9) >= 0 && std::strcmp(buf.data(), "0") == 0)
            break;
        pause();
    }
    for (int i = 0; i < g_waitAttempts && readValue(key, "CRYPT_DATA", buf, 1024) < 0; ++i)
        pause();
}

// Steps 6-8 of the check: the entry is complete and names this card.  prefix:
// the card number text begins with CARD_NO; else the first 37 characters are
// equal.
bool entryMatches(const std::string& key, const std::string& number, bool prefix) {
    std::vector<char> buf;
    int rc = readValue(key, "ERROR_CODE", buf, 9);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security error_code err)");
        return false;
    }
    if (std::strcmp(buf.data(), "0") != 0) {
        Log_Text_If(rc, "card security read error_code error ! (card security error_code)");
        return false;
    }
    readValue(key, "DATE_TIME", buf, 11);
    rc = readValue(key, "CARD_NO", buf, 21);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security card_no)");
        return false;
    }
    std::string cardNo(buf.data());
    // In prefix mode an empty CARD_NO would otherwise match every card, because comparing zero
    // characters gives equality.
    if (cardNo.empty())
        return false;  // an empty entry names no card
    // With CARD_NO "123456" and number "1234567890" the prefix comparison matches, while strncmp
    // fails at the seventh character, '7' against the closing NUL. A number shorter than CARD_NO
    // fails both ways.
    bool same = prefix ? number.compare(0, cardNo.size(), cardNo) == 0
                       : std::strncmp(number.c_str(), cardNo.c_str(), 37) == 0;
    if (!same)
        Log_Text_If(rc, "card security card_check not equal ! (card security card_no)");
    return same;
}

// The values taken from one card's entry. Both stay empty for a card that is not collected, and
// Read_Card_Security then writes them as two "0000" lengths.
struct Blocks {
    std::string cryptData;
    std::string cryptKey;
};

// Reads the entry afresh and repeats the error code and card number tests, since the check kept
// only a state and the entry may have changed in between. It does not wait: a value that is
// missing now is a failure.
std::optional<Blocks> collect(std::string_view field) {
    auto c = split(field);
    if (!c || !slotOk(c->slot))
        return std::nullopt;
    std::string key = dataKey(c->slot);
    std::vector<char> buf;
    int rc = readValue(key, "ERROR_CODE", buf, 9);
    if (rc < 0 || std::strcmp(buf.data(), "0") != 0) {
        Log_Text_If(rc, "card security read error_code error ! (card security error_code)");
        return std::nullopt;
    }
    rc = readValue(key, "CARD_NO", buf, 21);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security card_no)");
        return std::nullopt;
    }
    if (buf[0] == 0 || std::strncmp(c->number.c_str(), buf.data(), 37) != 0) {
        Log_Text_If(rc, "card security card_check not equal ! (card security card_no)");
        return std::nullopt;
    }
    Blocks b;
    rc = readValue(key, "CRYPT_DATA", buf, 1024);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security crypt_data)");
        return std::nullopt;
    }
    // The returned count sets the length, not the first NUL, so zero bytes inside the block are
    // kept. The limit of 32 is tested later, in Read_Card_Security.
    b.cryptData.assign(buf.data(), size_t(rc));
    rc = readValue(key, "CRYPT_KEY", buf, 1024);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security crypt_key)");
        return std::nullopt;
    }
    b.cryptKey.assign(buf.data(), size_t(rc));
    // Only the presence of DATE_TIME counts; its text does not go into the blocks.
    rc = readValue(key, "DATE_TIME", buf, 11);
    if (rc < 0) {
        Log_Text_If(rc, "card security read error ! (card security date_time)");
        return std::nullopt;
    }
    return b;
}

}  // namespace

// One string for the whole process, handed out by reference, so a change by one caller is seen by
// the others. Nothing here locks it.
std::string& Card_Security_State() {
    static std::string state;
    return state;
}

std::string& Second_Card_Security_State() {
    static std::string state;
    return state;
}

// A "99" left over from an earlier transaction would make Read_Card_Security look for an entry
// that the current request never had checked.
void Clear_Card_Security_States() {
    Card_Security_State().clear();
    Second_Card_Security_State().clear();
}

void Set_Card_Check_Wait(int attempts, int pauseMs) {
    g_waitAttempts = attempts;
    g_waitPauseMs = pauseMs;
}

void Register_Pos_Security(const char* request, RegistrationExchange exchange) {
    char buf[32];
    // BLOCK_CIPHER doubles as the mark that the defaults are in place: once it reads "SEED", none
    // of the six values is written again.
    if (Read_Security_Registry(kSecurityKeyPath, "BLOCK_CIPHER", std::span(buf, 5)) < 0 ||
        std::strncmp(buf, "SEED", 4) != 0) {
        LibraryKeys keys = Library_Keys();
        uint8_t der[138];
        // The key is stored only when the hex text yields exactly 138 bytes; otherwise the other
        // five values are still written.
        if (Hex_To_Bin(keys.vanPublicKeyHex, der) == int(sizeof der))
            Write_Security_Registry(kSecurityKeyPath, "PUBLIC KEY", kRegBinary, der, sizeof der);
        Write_Security_Registry(kSecurityKeyPath, "KEY_LENGTH", kRegDword, "1024", 0);
        Write_Security_Registry(kSecurityKeyPath, "BLOCK_CIPHER", kRegSz, "SEED", 0);
        Write_Security_Registry(kSecurityKeyPath, "TID", kRegSz, "0000000000", 0);
        Write_Security_Registry(kSecurityKeyPath, "Data Option", kRegSz, "R", 0);
        Write_Security_Registry(kSecurityKeyPath, "Key Option", kRegDword, "1", 0);
    }
    char moduleSerial[17];
    Read_Security_Registry(kSecurityCompanyPath, "SERIALNO", moduleSerial);
    std::string_view req(request ? request : "");
    // This request type records the module's serial directly, without comparing it and without
    // running the exchange.
    if (req.substr(0, 6) == "020090") {
        Write_Security_Registry(kSecurityKeyPath, "SERIALNO", kRegSz, moduleSerial, 0);
        return;
    }
    char recorded[17];
    Read_Security_Registry(kSecurityKeyPath, "SERIALNO", recorded);
    if (std::strncmp(moduleSerial, recorded, 16) == 0)
        return;
    // The serial is recorded only after a successful exchange, so after a failure the two still
    // differ and the next call tries again.
    if (exchange && exchange(request) > 0)
        Write_Security_Registry(kSecurityKeyPath, "SERIALNO", kRegSz, moduleSerial, 0);
}

int Read_Company_Info(std::span<char> companyCode, std::span<char> installDate, std::span<char> serialNo,
                      std::span<char> version, std::span<char> keyVersion) {
    struct Item {
        const char* key;
        const char* name;
        std::span<char> out;
        size_t size;  // what is read at most, with the NUL
    } items[] = {
        {kSecurityCompanyPath, "COMPANY CODE", companyCode, 9},
        {kSecurityCompanyPath, "INSTALLDATE", installDate, 11},
        {kSecurityCompanyPath, "SERIALNO", serialNo, 17},
        {kSecurityCompanyPath, "VERSION", version, 11},
        {kSecurityKeyPath, "KEY_VERSION", keyVersion, 9},
    };
    for (const Item& item : items) {
        // The read is limited to the smaller of the item's size and the caller's span. The first
        // failure ends the loop, leaving the spans before it already filled.
        int rc = Read_Security_Registry(item.key, item.name, item.out.first(std::min(item.size, item.out.size())));
        if (rc < 0) {
            Log_Text_If(rc, "(Error) securityCompanyInfo error ! (%s)", item.name);
            return Code(Rc::Cipher);
        }
    }
    return 1;
}

int van_pos_security_reg_insert(const char* value, int length) {
    // Nothing to store counts as success, which is why the empty call from Register_Server_Cert
    // leaves the registry untouched.
    if (length <= 0 || !value)
        return 1;
    return Write_Security_Registry(kSecurityKeyPath, "SERVER CERT", kRegSz, value, length);
}

void Register_Server_Cert(const uint8_t* /*replyFrame*/, size_t /*length*/) {
    // The certificate slot is left as it is: the module does not read it.
    if (van_pos_security_reg_insert("", 0) < 0)
        Log_Text_If(-1, "(Error) van_pos_security_reg_insert error ! (HelmcorTran) [%d]", -1);
}

int Check_Card_Security(std::string_view cardField, std::string_view mode) {
    std::string& state = Card_Security_State();
    // Tested before the field is split, so a skipped or absent card succeeds even when its text
    // has no "=".
    if (cardField.empty() || cardField[0] == '@' || mode == "00") {
        state = "00";
        return 1;
    }
    auto c = split(cardField);
    if (!c) {
        state = "10";
        return Code(Rc::Cipher);
    }
    // Slot "12" has this meaning only when nothing follows it: "=9912" gives "9X", but "=99125" is
    // treated as an ordinary entry in slot "12".
    if (c->marker == "99" && c->slot == "12" && c->further.empty()) {
        state = "9X";
        return 1;
    }
    // A card without the marker is acceptable and returns 1, yet it gets the same "10" as a failed
    // check. Callers need the return value to tell the two apart.
    if (c->marker != "99") {
        state = "10";
        return 1;
    }
    if (!slotOk(c->slot)) {
        state = "10";
        return Code(Rc::Cipher);
    }
    std::string key = dataKey(c->slot);
    waitForModule(key);
    if (entryMatches(key, c->number, true)) {
        state = "99";
        return 1;
    }
    state = "10";
    return Code(Rc::Cipher);
}

int Check_Second_Card_Security(std::string_view cardField, std::string_view /*mode*/) {
    std::string& state = Second_Card_Security_State();
    // Set before any test, so each failure below leaves "00" rather than the "10" of the first
    // card. An absent field is also an error here, not a skip.
    state = "00";
    if (cardField.empty() || cardField[0] == '@')
        return Code(Rc::Cipher);
    auto c = split(cardField);
    if (!c)
        return Code(Rc::Cipher);
    if (c->marker == "99" && c->slot == "12" && c->further.empty()) {
        state = "9X";
        return 1;
    }
    if (c->marker != "99" || !slotOk(c->slot))
        return Code(Rc::Cipher);
    std::string key = dataKey(c->slot);
    waitForModule(key);
    if (entryMatches(key, c->number, false)) {
        state = "99";
        return 1;
    }
    return Code(Rc::Cipher);
}

int Read_Card_Security(std::span<uint8_t> frame, size_t frameLength, std::string_view cardField,
                       std::string_view secondCardField) {
    if (frameLength > kMaxFrame || frameLength > frame.size())
        return Code(Rc::Cipher);
    const size_t bufferSize = frame.size();
    const std::string& first = Card_Security_State();
    const std::string& second = Second_Card_Security_State();
    Blocks b[2];
    // States other than "99" leave the block empty; the envelope is still built, with zero
    // lengths.
    if (first == "99") {
        auto got = collect(cardField);
        if (!got)
            return Code(Rc::Cipher);
        b[0] = std::move(*got);
    }
    char keyVersion[16];
    if (Read_Security_Registry(kSecurityKeyPath, "KEY_VERSION", std::span(keyVersion, 9)) < 0) {
        std::strcpy(keyVersion, "01");
    } else {
        // Exactly two characters must result, since the fixed head size counts on them: "7"
        // becomes "07", while "100" is refused.
        if (!Is_Digit_String(keyVersion) || keyVersion[0] == 0)
            return Code(Rc::Cipher);
        int n = std::atoi(keyVersion);
        if (n < 0 || n > 99)
            return Code(Rc::Cipher);  // two digits in the envelope
        std::snprintf(keyVersion, sizeof keyVersion, "%02d", n);
    }
    // The second card takes the first position only when no state was recorded for the first card;
    // after "00", "10" or "9X" it stays in the second.
    if (second == "99") {
        auto got = collect(secondCardField);
        if (!got)
            return Code(Rc::Cipher);
        (first.empty() ? b[0] : b[1]) = std::move(*got);
    }
    size_t blocks = 0;
    for (const Blocks& x : b) {
        if (x.cryptData.size() > kMaxCryptData || x.cryptKey.size() > kMaxCryptKey)
            return Code(Rc::Cipher);
        blocks += x.cryptData.size() + x.cryptKey.size();
    }
    // For blocks of 32 and 256 bytes and a frame of 300 this is 28 + 288 + 300 = 616. The frame
    // has not been touched up to here, so each failure leaves it as it was.
    size_t total = kEnvelopeHead + blocks + frameLength;
    if (total > kMaxEnvelope || total > bufferSize)
        return Code(Rc::Cipher);
    std::string head = "TELMIK";
    char num[16];
    std::snprintf(num, sizeof num, "%04zu", blocks + frameLength + 10);
    head += num;
    head += keyVersion;
    // Each block is preceded by its length in four digits, data before key and first position
    // before second, so a reader can find the parts without separators.
    for (const Blocks& x : b) {
        for (const std::string* part : {&x.cryptData, &x.cryptKey}) {
            std::snprintf(num, sizeof num, "%04zu", part->size());
            head += num;
            head += *part;
        }
    }
    // The frame moves up first, because the head is written over its old place. The two ranges can
    // overlap, hence memmove.
    std::memmove(frame.data() + head.size(), frame.data(), frameLength);
    std::memcpy(frame.data(), head.data(), head.size());
    return int(total);
}

}  // namespace trovik
