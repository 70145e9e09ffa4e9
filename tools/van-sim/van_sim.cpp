#include <algorithm>
#include "tools/van-sim/van_sim.h"

#include "trovik/security/crypto.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <optional>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vansim {

namespace {

// A test-only RSA-1024 key with e = 3.  It protects nothing.
constexpr char kTestKeyPem[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIICdQIBADANBgkqhkiG9w0BAQEFAASCAl8wggJbAgEAAoGBAJYAKRaD/XtqCviu\n"
    "qJghELwUavMt5UllPnJjIRX/aI/ip+Sho9A2bmtnirmT4GgjhNe7GT4bMPsr6CdJ\n"
    "wY10JYJo/cC902QbYRvv2DtC6eeij+2ozCF8jbsPoJTc8MvN3KInU1on/YTCWTbj\n"
    "wW/BdzeZ8yDMyrKlmz2iCFzqsGMfAgEDAoGAZAAbZFf+Ukax+x8bEBYLKA2coh6Y\n"
    "25jUTEIWDqpFtUHFQxZtNXme8kUHJmKVmsJYj9IQ1BIgp3KaxNvWXk1uVetWDZ5h\n"
    "8yxt8daPENuf2y5GpeUH8kbE99xxHu0H3cGfV1AGpf5dsJQOvX+1eFevYJqmEv+C\n"
    "xxrBXZx3Hz1kqFsCQQDHo64J4mFUtrRMfd6DXZmGQRYeZiWu6Cgy3WNFHGENBw/h\n"
    "ci+XDfA+GsGmhhRuinFdMzLQq5gfaS4nEMo5/uKzAkEAwFj+Rl4WBAV84YPDdhyF\n"
    "VuTestoQY34fEhmDNEieHmaPTdcxk2MLpihY/asmz2W1VMbRfNrv3hADEETj1JqD\n"
    "5QJBAIUXyVvsQOMkeDL+lFeTu67WDr7uw8nwGsyTl4NoQLNaCpZMH7oJStQR1m8E\n"
    "DZ8G9j4iIeByZWpGHsS13Cap7HcCQQCAO1Qu6WQCrlNBAoJOva457enMkWBCVBS2\n"
    "u6zNhb6+7woz5Mu3l10ZcDtTx2807njjLzZTPJ/pYAIK2JfjEa1DAkAx+NlwT6eO\n"
    "O0La5k+slrYhTZK4WNR+3ZwirglP/S60huiYSVC52olzBkx/vWWZxiaUTHNRFTfn\n"
    "YDyVOz2NGOdG\n"
    "-----END PRIVATE KEY-----\n"
    ;

constexpr char STX = 0x02, ETX = 0x03, EOT = 0x04, ENQ = 0x05, ACK = 0x06, NAK = 0x15, FS = 0x1C, RS = 0x1E;

std::string run5(char c) { return std::string(5, c); }

bool readExact(int fd, char* out, size_t n, int ms) {
    size_t got = 0;
    while (got < n) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return false;
        ssize_t r = ::recv(fd, out + got, n - got, 0);
        if (r <= 0)
            return false;
        got += size_t(r);
    }
    return true;
}

std::string seed(const std::string& data, const std::string& key, bool encipher) {
    std::string buf = data;
    trovik::Seed_Ecb(std::span(reinterpret_cast<uint8_t*>(buf.data()), buf.size()), buf.size(), buf.size(),
                     std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(key.data()), 16), encipher ? 1 : 0);
    return buf;
}

// Strips the 0x80 padding of a deciphered card field.
std::string unpad(const std::string& s) {
    size_t end = s.find_last_not_of('\0');
    if (end == std::string::npos || uint8_t(s[end]) != 0x80)
        return s;
    return s.substr(0, end);
}

}  // namespace

Host::Host() {
    BIO* bio = BIO_new_mem_buf(kTestKeyPem, -1);
    key_ = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    cardDataKey = std::string("CARDDATAKEY-16BY", 16);
}

Host::~Host() {
    stop();
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

std::string Host::modulus() const {
    BIGNUM* n = nullptr;
    EVP_PKEY_get_bn_param(static_cast<EVP_PKEY*>(key_), OSSL_PKEY_PARAM_RSA_N, &n);
    std::string out(128, '\0');
    BN_bn2binpad(n, reinterpret_cast<unsigned char*>(out.data()), 128);
    BN_free(n);
    return out;
}

std::string Host::publicKeyDerHex() const {
    std::string der = std::string("\x30\x81\x87\x02\x81\x81\x00", 7) + modulus() + std::string("\x02\x01\x03", 3);
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : der) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

bool Host::start() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof sa;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(listenFd_, 8) != 0 || ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0)
        return false;
    port_ = ntohs(sa.sin_port);
    thread_ = std::thread([this] { run(); });
    return true;
}

void Host::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (listenFd_ >= 0)
        ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable())
        thread_.join();
    if (listenFd_ >= 0)
        ::close(listenFd_);
    listenFd_ = -1;
}

void Host::push(const Script& s) {
    std::lock_guard lock(mutex_);
    scripts_.push_back(s);
}

void Host::record(bool fromHost, const std::string& bytes) {
    std::lock_guard lock(mutex_);
    events_.push_back({fromHost, bytes});
}

void Host::run() {
    for (;;) {
        pollfd p{listenFd_, POLLIN, 0};
        int rc = ::poll(&p, 1, 100);
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
        }
        if (rc <= 0)
            continue;
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        Script s;
        {
            std::lock_guard lock(mutex_);
            ++connections_;
            if (!scripts_.empty()) {
                s = scripts_.front();
                scripts_.pop_front();
            }
        }
        serve(fd, s);
        ::close(fd);
    }
}

void Host::serve(int fd, const Script& s) {
    auto send = [&](const std::string& b) {
        record(true, b);
        ::send(fd, b.data(), b.size(), MSG_NOSIGNAL);
    };
    send(s.noEnq ? std::string("XXXXX") : run5(ENQ));
    if (s.noEnq)
        return;
    std::string frame;
    int nak = s.nakAnswers, garbage = s.garbageAnswers;
    for (;;) {
        char head[5];
        if (!readExact(fd, head, 5, 3000))
            return;
        int total = std::atoi(std::string(head + 1, 4).c_str());
        if (head[0] != STX || total < 10 || total > 2048)
            return;
        frame.assign(head, 5);
        frame.resize(size_t(total));
        if (!readExact(fd, frame.data() + 5, size_t(total - 5), 3000))
            return;
        record(false, frame);
        bool crcOk = frame[size_t(total - 5)] == ETX &&
                     crcText(frame.substr(0, size_t(total - 4))) == frame.substr(size_t(total - 4));
        if (s.silentAfterRequest) {
            if (crcOk)
                answer(frame, s);  // recorded, never answered
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 10000);  // until the terminal gives up
            return;
        }
        if (!crcOk) {
            send(run5(NAK));
            continue;
        }
        if (nak > 0) {
            --nak;
            send(run5(NAK));
            continue;
        }
        if (garbage > 0) {
            --garbage;
            send("ZZZZZ");
            continue;
        }
        break;
    }
    for (int i = 0; i < s.enqAnswers; ++i)
        send(run5(ENQ));
    send(run5(ACK));
    std::string reply = s.rawReply.empty() ? answer(frame, s) : s.rawReply;
    if (s.replyDelayMs > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(s.replyDelayMs));
    for (int bad = 0;; ++bad) {
        std::string out = reply;
        if (bad < s.badCrcReplies)
            out[out.size() - 1] = out.back() == '0' ? '1' : '0';
        send(out);
        char five[5];
        if (!readExact(fd, five, 5, 3000))
            return;
        record(false, std::string(five, 5));
        if (five[0] != NAK)
            break;
    }
    if (!s.withholdEot) {
        if (s.eotDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(s.eotDelayMs));
        send(run5(EOT));
    }
    else {
        char drain[16];
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) > 0)
            [[maybe_unused]] ssize_t r = ::recv(fd, drain, sizeof drain, 0);
    }
}

std::string Host::crcText(const std::string& bytes) {
    uint16_t crc = 0;
    for (unsigned char c : bytes) {
        crc ^= uint16_t(c << 8);
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
    }
    char out[8];
    std::snprintf(out, sizeof out, "%04X", crc);
    return out;
}

std::string Host::buildReply(const std::string& typeCode, const std::string& tid, const std::string& replyCode,
                             const std::vector<std::string>& fields) {
    std::string header = typeCode + "QX4M" + "POS0" + tid + "45PA0" + replyCode;
    header.resize(31, ' ');
    std::string body = header;
    for (size_t i = 0; i < 17; ++i)
        body += FS + (i < fields.size() ? fields[i] : std::string());
    body += ETX;
    char len[8];
    std::snprintf(len, sizeof len, "%04zu", body.size() + 5 + 4);
    std::string frame = std::string(1, STX) + len + body;
    return frame + crcText(frame);
}

namespace {

// The fields of a request frame, read by position where they are binary.
struct Parsed {
    std::string code, tid;
    std::vector<std::string> f;  // f[1]..f[9]
    char kind = 0;
    std::string cipher;
    std::string reversal;
    std::string sign;
};

bool takeText(const std::string& fr, size_t& pos, size_t end, std::string& out) {
    size_t fs = fr.find(FS, pos);
    if (fs == std::string::npos || fs >= end)
        return false;
    out = fr.substr(pos, fs - pos);
    pos = fs + 1;
    return true;
}

// Exactly n bytes (0: an empty field) and the FS after them.  The bytes are
// binary: an FS among them, the first one included, is data.
bool takeFixed(const std::string& fr, size_t& pos, size_t end, size_t n, std::string& out) {
    if (pos + n >= end || fr[pos + n] != FS)
        return false;
    out = fr.substr(pos, n);
    pos += n + 1;
    return true;
}

std::optional<Parsed> parse(const std::string& fr, const std::string& cardKey) {
    Parsed p;
    if (fr.size() < 45 || fr[36] != FS)
        return std::nullopt;
    p.code = fr.substr(5, 6);
    p.tid = fr.substr(19, 8);
    const size_t end = fr.size() - 5;  // the ETX
    size_t pos = 37;
    p.f.resize(10);
    if (!takeText(fr, pos, end, p.f[1]))
        return std::nullopt;
    // 020091: the pad's key index (two digits, never FS) and block, or nothing.
    if (p.code == "020091" ? !takeFixed(fr, pos, end, fr[pos] == FS ? 0 : 130, p.f[2])
                           : !takeText(fr, pos, end, p.f[2]))
        return std::nullopt;
    static const char* const kPlainCard[] = {"050057", "050058", "050059", "020030", "020031",
                                             "042031", "020032", "042032", "050030"};
    bool plainCard = false;
    for (const char* c : kPlainCard)
        plainCard = plainCard || p.code == c;
    if (fr[pos] == FS) {
        ++pos;
    } else if (plainCard) {
        if (!takeText(fr, pos, end, p.f[3]))
            return std::nullopt;
    } else if (p.code.substr(0, 2) == "02" || p.code.substr(0, 2) == "04" || p.code.substr(0, 2) == "01") {
        // Kind letter and cipher text: the length that is followed by FS
        // and deciphers to a properly padded text.
        p.kind = fr[pos];
        bool found = false;
        for (size_t n : {48u, 32u, 16u}) {
            if (pos + 1 + n < end && fr[pos + 1 + n] == FS) {
                std::string plain = seed(fr.substr(pos + 1, n), cardKey, false);
                if (unpad(plain).size() < plain.size() || n == 48) {
                    p.cipher = plain;
                    pos += n + 2;
                    found = true;
                    break;
                }
            }
        }
        if (!found)
            return std::nullopt;
        p.f[3] = std::string(1, p.kind) + unpad(p.cipher);
    }
    for (int i = 4; i <= 7; ++i)
        if (!takeText(fr, pos, end, p.f[size_t(i)]))
            return std::nullopt;
    if (p.code == "020091") {
        if (!takeFixed(fr, pos, end, 128, p.f[8]) ||
            !takeFixed(fr, pos, end, p.f[4] == "2" ? 128 : 0, p.f[9]))
            return std::nullopt;
    } else if (!takeText(fr, pos, end, p.f[8]) || !takeText(fr, pos, end, p.f[9])) {
        return std::nullopt;
    }
    if (fr.compare(pos, 4, "SIGN") == 0) {
        // "SIGN", key index, kind, four length digits and the data: by its
        // length; a caller's block (no such layout) up to the last FS.
        size_t stop = std::string::npos;
        if (pos + 12 <= end && std::all_of(fr.begin() + long(pos) + 8, fr.begin() + long(pos) + 12,
                                           [](char c) { return c >= '0' && c <= '9'; })) {
            size_t n = size_t(std::stoi(fr.substr(pos + 8, 4)));
            if (pos + 12 + n < end && fr[pos + 12 + n] == FS)
                stop = pos + 12 + n;
        }
        if (stop == std::string::npos)
            stop = fr.rfind(FS, end - 1);
        if (stop == std::string::npos || stop < pos)
            return std::nullopt;
        p.sign = fr.substr(pos, stop - pos);
        pos = stop + 1;
    }
    p.reversal = fr.substr(pos, end - pos);
    return p;
}

}  // namespace

std::string Host::answer(const std::string& frame, const Script& s) {
    std::string fr = frame;
    auto parsed = parse(fr, cardDataKey);
    if (!parsed)
        return buildReply("021099", "00000000", "9999", {});
    Parsed& p = *parsed;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(frame);
        if (!p.reversal.empty())
            reversals_.push_back(p.reversal);
        if (!p.f[3].empty() && p.kind)
            cardFields_.push_back(p.f[3]);
        if (p.code == "042099")
            cancels_.push_back(frame);
        signs_.push_back(p.sign);
        fields_.push_back(p.f);
    }
    const std::string& rc = s.replyCode;
    const std::string message = std::string("0000") + RS + (rc == "0000" ? "APPROVED" : "  REFUSED  BY   HOST");
    if (p.code == "020090") {
        std::string hosts(24, ' ');
        char port[8];
        std::snprintf(port, sizeof port, "%-6d", port_);
        hosts += std::string("127.0.0.1      ") + port + "127.0.0.1      " + port;
        std::string mod = modulus();
        if (keyIndex.size() == 4)
            mod += std::string(128, '\x5A');
        return buildReply("021090", p.tid, rc,
                          {p.tid, "0001", "TROVIK MART", "1 TEST-RO SEOUL", "02-123-4567", "KIM OWNER", "",
                           keyIndex, mod, std::string("AGENCY") + RS + "02-555-0000", hosts, "", "", "",
                           message, "", ""});
    }
    if (p.code == "020091") {
        // The session key: the RSA block raised to d, PKCS#1 type 2 inside.
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(static_cast<EVP_PKEY*>(key_), nullptr);
        unsigned char plain[128];
        size_t plainLen = sizeof plain;
        std::string session;
        if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
            EVP_PKEY_decrypt(ctx, plain, &plainLen, reinterpret_cast<const unsigned char*>(p.f[8].data()),
                             p.f[8].size()) > 0 &&
            plainLen == 16)
            session.assign(reinterpret_cast<char*>(plain), 16);
        EVP_PKEY_CTX_free(ctx);
        {
            std::lock_guard lock(mutex_);
            sessionKey_ = session;
        }
        if (session.size() != 16)
            return buildReply("021091", p.tid, "8001", {p.tid});
        return buildReply("021091", p.tid, rc,
                          {p.tid, "0001", "", "", "", "", "", seed(cardDataKey, session, true), "01",
                           seed(pinWorkingKey, session, true), "02" + seed(signWorkingKey, session, true), "", "",
                           "", message, "", ""});
    }
    if (p.code == "020096")
        return buildReply("021096", p.tid, rc, {p.tid, "", "", "", "", "", "", "SERVERCERT", "", "", "", "", "", "",
                                                 message, "", ""});
    if (p.code == "042099")
        return buildReply("043099", p.tid, rc, {p.tid, "", "", "", "", "", "", "", "", "", "", "", "", "",
                                                 message, "", ""});
    // The reply type: the request type with its third digit raised (0200 ->
    // 0210, 0420 -> 0430, 0100 -> 0110, 0500 -> 0510).
    std::string replyType = p.code;
    replyType[2] = char(replyType[2] + 1);
    const std::string lines = std::string("HEAD") + RS + "THANK YOU" + RS + "TROVIK MART";
    const std::string tcode = p.code.substr(4, 2);
    if (p.code == "050030")  // points inquiry: the number known for the card
        return buildReply(replyType, p.tid, rc, {p.tid, "", "", "", "", "", "", "", pointsPhone, pointsText, "",
                                                 "", "", "", message, "", ""});
    if (tcode == "30" || tcode == "31" || tcode == "32" || tcode == "33" || tcode == "34")
        return buildReply(replyType, p.tid, rc, {p.tid, p.f[2], "P1234567", "0100001234", "", "4518******1234",
                                                 "", "MEMBER", "", pointsText, "000000000100", "000000001000",
                                                 "000000000000", "000000000000", message, "S", lines});
    if (tcode == "41")
        return buildReply(replyType, p.tid, rc, {p.tid, p.f[2], "R1234567", "0100001234", "87654321", "", "", "",
                                                 "", pointsText, "000000000100", "", "", "", message, "S", lines});
    if (tcode == "15" || tcode == "57" || tcode == "58" || tcode == "59" || tcode == "78")
        return buildReply(replyType, p.tid, rc, {p.tid, "", "C1234567", "CHEQUE OK", "", "", "", "", "", "", "",
                                                 "", "", "", message, "", lines});
    if (p.code[4] >= 'A' && p.code[4] <= 'Z')  // partner kinds: partner data in field 14
        return buildReply(replyType, p.tid, rc, {p.tid, p.f[2], "A1234567", "45184412", "87654321",
                                                 "451844******1234", "TROVIK CARD", "M000111222", "", "", "", "",
                                                 "", "PARTNERDATA", message, "S", lines});
    if (tcode == "11")
        return buildReply(replyType, p.tid, rc, {p.tid, p.f[2], "A1234567", "45184412", "87654321",
                                                 "451844******1234", "TROVIK CARD", "M000111222", "", pointsText,
                                                 "0000000001", "000000000100", "", "", message, "S", lines});
    if (tcode == "40")
        return buildReply(replyType, p.tid, rc, {p.tid, p.f[2], "R1234567", "0100001234", "87654321", "", "", "",
                                                 "", "", "", "", "", "", message, "S", lines});
    return buildReply(replyType, p.tid, rc,
                      {p.tid, p.f[2], "A1234567", "45184412", "87654321", "451844******1234", "TROVIK CARD",
                       "M000111222", "", "", "0000000001", "", "", "", message, "S", lines});
}

std::vector<Event> Host::events() const { std::lock_guard lock(mutex_); return events_; }
std::vector<std::string> Host::requests() const { std::lock_guard lock(mutex_); return requests_; }
std::vector<std::string> Host::cardFields() const { std::lock_guard lock(mutex_); return cardFields_; }
std::vector<std::string> Host::reversals() const { std::lock_guard lock(mutex_); return reversals_; }
std::vector<std::string> Host::cancels() const { std::lock_guard lock(mutex_); return cancels_; }
std::vector<std::string> Host::signBlocks() const { std::lock_guard lock(mutex_); return signs_; }
std::vector<std::vector<std::string>> Host::requestFields() const { std::lock_guard lock(mutex_); return fields_; }
std::string Host::sessionKey() const { std::lock_guard lock(mutex_); return sessionKey_; }
int Host::connections() const { std::lock_guard lock(mutex_); return connections_; }

}  // namespace vansim
