// A simulated sign pad on a pseudo-terminal.
//
// The simulator owns the master side of a pseudo-terminal; the library under
// test opens the slave side (devicePath()) as if it were the pad's COM port.
// It parses the frames it receives (STX, four length digits, command, fields,
// ETX, four CRC characters), answers every command the library sends with the
// ACK run and the reply the pad would give, and can be told to misbehave
// (faults) per command.  Every byte in both directions is kept in memory and,
// when a trace file is named, written to it as hexadecimal text.
//
// Use it in-process from tests (start() runs a thread) or through the
// signpad-sim program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace signpad {

// What the pad does wrong when it answers a command.
enum class Fault {
    None,
    Silence,          // no answer at all
    Nak,              // NAK run instead of the ACK run
    EscAnswer,        // ESC run instead of the ACK run
    TwoAck,           // only two ACK in the five answer bytes; the reply follows
    EscRun,           // ACK run, then three (five) ESC instead of the reply
    SingleEsc,        // ACK run, then one ESC followed by other bytes
    BadLengthDigits,  // reply whose length field is not four digits
    SplitChunks,      // reply written in small chunks with pauses (still valid)
    WrongCrc,         // reply with a wrong CRC (the library accepts it)
    OverLongLength,   // reply whose length field claims 9999 bytes
    Truncated,        // reply whose last bytes never come
};

// "none", "silence", "nak", "esc-answer", "two-ack", "esc-run", "single-esc",
// "bad-length", "split", "wrong-crc", "over-long", "truncated".
const char* faultName(Fault f);
bool parseFault(const std::string& name, Fault* out);

struct Config {
    // Status reply 0810: field C (sign key index), D (capability letters),
    // E (sign key number and PIN key number, two digits each), F (sign end).
    std::string signKeyIndex = "01";
    std::string capabilities = "YYY";
    std::string keyNumbers = "0101";
    std::string signEnd = "Y";

    // D310: the characters the customer keys, and how long that takes.  A
    // negative delay means the customer never confirms.
    std::string keyedDigits = "0123456789";
    int keyDelayMs = 50;
    // The customer touches cancel on the pad instead of keying (ESC run).
    bool customerCancels = false;

    // P310: PIN key index and the 16-byte PIN block.
    std::string pinKeyIndex = "01";
    std::string pinBlock = std::string("\x5A\x11\x22\x33\x44\x55\x66\x77\x88\x99\xAA\xBB\xCC\xDD\xEE\xFF", 16);

    // S310: the pad holds the same 16-character master key as the library;
    // field A carries the session key XOR the master key, field B the
    // signature image enciphered (SEED-ECB) under the session key.
    std::string masterKey = "0123456789ABCDEF";
    std::string sessionKey = "SESSIONKEY-16BYT";
    std::string signatureImage = std::string(32, '\x5A');   // multiple of 16 bytes
    std::string vanSignIndex = "07";
    std::string vanSignKind = "01";
    std::string vanSignData = "VANSIGNATUREDATA";

    // After S400 (signature input): the pen stream the cardholder draws,
    // penPoints points (0xFA x y) then the end marker 0xFA 0xFF 0xFF; or
    // the cancel run (three ESC) when penCancels.  penPoints < 0: nothing.
    int penPoints = 25;
    bool penCancels = false;
    int penCorrectAfter = -1;   // the correction key (0xFA 0xFE 0xFE) after that many points
    int penDelayMs = 20;

    // S110 / P110: the key index and 128-byte block the pad reports back.
    std::string padSignIndex = "02";
    std::string padPinIndex = "03";
    std::string padKeyBlock = std::string(128, '\x42');

    // Faults by command received ("0800", "D300", ...; "*" = every command).
    std::map<std::string, Fault> faults;
    int chunkBytes = 3;        // SplitChunks: bytes per chunk
    int chunkPauseMs = 20;     // SplitChunks: pause between chunks

    std::string tracePath;     // hexadecimal trace of both directions, or empty
};

struct TraceEntry {
    bool fromHost;             // true: PC to pad; false: pad to PC
    std::vector<uint8_t> bytes;
};

class Simulator {
public:
    explicit Simulator(Config config = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Opens the pseudo-terminal and starts the pad's thread.
    bool start(std::string* error = nullptr);
    void stop();

    // The slave side: the device the library opens.
    const std::string& devicePath() const { return slavePath_; }

    // Changes the behaviour of a running pad (thread-safe).
    void setConfig(const Config& config);
    Config config() const;

    // Everything seen so far, and helpers over it.
    std::vector<TraceEntry> trace() const;
    std::vector<uint8_t> fromHost() const;           // all bytes the PC sent
    std::string fromHostHex() const;                 // "02 30 30 ..."
    std::vector<std::string> commands() const;       // commands received, in order
    int escapesReceived() const;                     // ESC bytes the PC sent
    void clearTrace();

    // Blocks until `count` commands have been received or the time runs out.
    bool waitForCommands(size_t count, std::chrono::milliseconds timeout) const;
    // Blocks until `count` ESC bytes have been received or the time runs out.
    bool waitForEscapes(int count, std::chrono::milliseconds timeout) const;

    // Frame helpers shared with the tests.
    static uint16_t crc16(const uint8_t* data, size_t length);
    static std::string buildFrame(const std::string& command, const std::string& body);
    static std::string hex(const std::vector<uint8_t>& bytes);

private:
    void run();
    void handleInput(const uint8_t* data, size_t length);
    void handleFrame(const std::string& frame);
    void answer(const std::string& command, const std::string& reply, Fault fault,
                int delayMs);
    void sendNow(const std::string& bytes);
    void sendReply(const std::string& reply, Fault fault);
    void record(bool fromHost, const uint8_t* data, size_t length);
    Fault faultFor(const std::string& command) const;
    std::string signatureReply() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Config config_;
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::thread thread_;
    bool stopping_ = false;
    int wakePipe_[2] = {-1, -1};

    std::string input_;                      // bytes not yet part of a frame
    std::vector<TraceEntry> trace_;
    std::vector<std::string> commands_;
    int escapes_ = 0;
    FILE* traceFile_ = nullptr;
    std::chrono::steady_clock::time_point started_;

    // A reply that waits for the customer (D310, P310).
    bool pendingActive_ = false;
    std::chrono::steady_clock::time_point pendingAt_;
    std::string pendingReply_;
    Fault pendingFault_ = Fault::None;
};

}  // namespace signpad
