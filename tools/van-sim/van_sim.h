// A simulated VAN host on 127.0.0.1 for the card-terminal library's tests
// and demos.
//
// Per connection it sends the ENQ run, reads one request frame (checking its
// length and CRC), answers it by the script of that connection (ACK, ENQ
// runs, NAK runs, garbage, replies with a bad CRC, a withheld EOT, delays,
// silence, a hostile reply), and replies by request code: 021090 with its
// test-only RSA-1024 key (e = 3), 021091 with working keys enciphered under
// the session key it recovers from the 020091 RSA block, 021096, and
// approvals of credit (021010 / 043010) and cash receipt (021040 / 043040)
// requests, whose card field it deciphers with the card data key it issued
// (or was given).  Every byte in both directions is kept for the tests.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vansim {

struct Script {
    bool noEnq = false;          // "XXXXX" instead of the ENQ run
    int enqAnswers = 0;          // ENQ runs before the ACK
    int nakAnswers = 0;          // NAK runs instead of the ACK (the library resends)
    int garbageAnswers = 0;      // other bytes instead of the ACK
    int badCrcReplies = 0;       // replies with a wrong CRC before the good one
    bool withholdEot = false;    // no EOT after the library's ACK
    int eotDelayMs = 0;          // pause before the EOT
    bool silentAfterRequest = false;  // neither ACK nor reply
    int replyDelayMs = 0;        // pause before the reply
    std::string replyCode = "0000";   // the reply code of the answer
    std::string rawReply;        // sent as it stands in place of the built reply
};

struct Event {
    bool fromHost;
    std::string bytes;
};

class Host {
public:
    Host();
    ~Host();
    bool start();  // listens on 127.0.0.1, a free port
    void stop();
    int port() const { return port_; }

    void push(const Script& s);  // scripts for the next connections, in order

    // The key data of the host.
    std::string publicKeyDerHex() const;  // DER RSAPublicKey, for van_public_key
    std::string modulus() const;          // 128 bytes
    std::string cardDataKey;              // 16 bytes the host issues and deciphers with
    std::string pinWorkingKey = std::string("PINWORKINGKEY-16", 16);
    std::string signWorkingKey = std::string("SIGNWORKINGKEY16", 16);
    std::string keyIndex = "01";          // field 8 of 021090 ("0101" announces 256 bytes)

    // What the host saw.
    std::vector<Event> events() const;
    std::vector<std::string> requests() const;        // each accepted request frame
    std::vector<std::string> cardFields() const;      // deciphered card fields (kind letter first)
    std::vector<std::string> reversals() const;       // pending reversals carried by requests
    std::vector<std::string> cancels() const;         // 042099 frames
    std::vector<std::string> signBlocks() const;      // signature block of each request ("" without)
    // Fields 1-9 of each request as the host read them (field 3 deciphered).
    std::vector<std::vector<std::string>> requestFields() const;
    // What the points inquiry and the points replies carry (fields 9, 10).
    std::string pointsPhone = "01099998888";
    std::string pointsText = "PT100";
    std::string sessionKey() const;                   // recovered from 020091
    int connections() const;

    // A reply frame: STX, length, header, fields 1-17 joined by FS, ETX, CRC.
    static std::string buildReply(const std::string& typeCode, const std::string& tid,
                                  const std::string& replyCode, const std::vector<std::string>& fields);
    static std::string crcText(const std::string& bytes);

private:
    void run();
    void serve(int fd, const Script& s);
    std::string answer(const std::string& frame, const Script& s);
    void record(bool fromHost, const std::string& bytes);

    int listenFd_ = -1;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::deque<Script> scripts_;
    std::vector<Event> events_;
    std::vector<std::string> requests_, cardFields_, reversals_, cancels_, signs_;
    std::vector<std::vector<std::string>> fields_;
    std::string sessionKey_;
    int connections_ = 0;
    bool stopping_ = false;
    void* key_ = nullptr;  // EVP_PKEY
};

}  // namespace vansim
