/*
 * Plays the pad's side of a serial dialogue on a pseudo-terminal, with faults that can be injected
 * per command. start opens the terminal and a thread whose loop reads bytes, cuts them into frames
 * and picks a reply for each command; answer sends the acknowledgement and then sends the reply or
 * leaves it pending until its delay is over. Faults act at two points, on the acknowledgement in
 * answer and on the reply in sendReply. The configuration, the trace, the counters and the pending
 * reply are shared with the threads that use the object and are guarded by mutex_, while changed_
 * wakes those that wait for commands or escapes.
 */
#include "tools/signpad-sim/signpad_sim.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/provider.h>

namespace signpad {

namespace {

// STX and ETX enclose a frame and FS separates the fields in its body. ACK, NAK and ESC stand
// outside frames and are normally sent as runs of five.
constexpr char STX = 0x02;
constexpr char ETX = 0x03;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char ESC = 0x1B;
constexpr char FS = 0x1C;

// Serves both directions, name to fault and fault to name. A Fault value without an entry here
// cannot be parsed and is reported as "none".
const std::pair<Fault, const char*> kFaultNames[] = {
    {Fault::None, "none"},
    {Fault::Silence, "silence"},
    {Fault::Nak, "nak"},
    {Fault::EscAnswer, "esc-answer"},
    {Fault::TwoAck, "two-ack"},
    {Fault::EscRun, "esc-run"},
    {Fault::SingleEsc, "single-esc"},
    {Fault::BadLengthDigits, "bad-length"},
    {Fault::SplitChunks, "split"},
    {Fault::WrongCrc, "wrong-crc"},
    {Fault::OverLongLength, "over-long"},
    {Fault::Truncated, "truncated"},
};

// False also when the string ends before the range does, so the caller need not check the length
// first.
bool allDigits(const std::string& s, size_t from, size_t count)
{
    if (s.size() < from + count)
        return false;
    for (size_t i = from; i < from + count; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// SEED-ECB without padding over whole 16-byte blocks, on a private library
// context with the legacy provider (SEED lives there in OpenSSL 3).
std::string seedEncipher(const std::string& key, const std::string& data)
{
    // Built once, on the first call, and kept until the process ends. The default provider is
    // loaded by name because OpenSSL no longer loads it by itself once another provider has been
    // loaded into the context.
    static OSSL_LIB_CTX* ctx = [] {
        OSSL_LIB_CTX* c = OSSL_LIB_CTX_new();
        OSSL_PROVIDER_load(c, "legacy");
        OSSL_PROVIDER_load(c, "default");
        return c;
    }();
    std::string out(data.size(), '\0');
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(ctx, "SEED-ECB", nullptr);
    EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
    int len = 0;
    if (cipher && c && key.size() == 16 &&
        EVP_EncryptInit_ex2(c, cipher, reinterpret_cast<const unsigned char*>(key.data()),
                            nullptr, nullptr) == 1) {
        EVP_CIPHER_CTX_set_padding(c, 0);
        // Only whole blocks are enciphered and the tail is copied as it is: of 40 bytes, 32 are
        // enciphered and the last 8 stay unchanged. The result is as long as the input.
        size_t whole = data.size() / 16 * 16;
        EVP_EncryptUpdate(c, reinterpret_cast<unsigned char*>(out.data()), &len,
                          reinterpret_cast<const unsigned char*>(data.data()),
                          static_cast<int>(whole));
        out.replace(whole, std::string::npos, data.substr(whole));
    }
    EVP_CIPHER_CTX_free(c);
    EVP_CIPHER_free(cipher);
    return out;
}

}  // namespace

const char* faultName(Fault f)
{
    for (const auto& [fault, name] : kFaultNames)
        if (fault == f)
            return name;
    return "none";
}

// An unknown name returns false and leaves *out as it was.
bool parseFault(const std::string& name, Fault* out)
{
    for (const auto& [fault, text] : kFaultNames)
        if (name == text) {
            *out = fault;
            return true;
        }
    return false;
}

// CRC-16 with polynomial 0x1021, start value 0, high bit first and no final inversion. For the
// single byte 0x01 the register starts at 0x0100, reaches 0x8000 after seven shifts, and the
// eighth gives 0x1021. No input gives 0.
uint16_t Simulator::crc16(const uint8_t* data, size_t length)
{
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= static_cast<uint16_t>(data[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021)
                                 : static_cast<uint16_t>(crc << 1);
    }
    return crc;
}

// Layout: STX, four decimal length digits, a four-character command, the body, ETX and four
// upper-case hex digits of CRC. The length counts the whole frame, so the 14 is 1+4+4+1+4, and a
// body of 5 bytes gives "0019". A body may hold at most 9985 bytes, or the length no longer fits
// its four digits.
std::string Simulator::buildFrame(const std::string& command, const std::string& body)
{
    std::string frame;
    char length[8];
    std::snprintf(length, sizeof length, "%04zu", body.size() + 14);
    frame += STX;
    frame += length;
    frame += command;
    frame += body;
    frame += ETX;
    char crc[8];
    // Computed before the CRC digits are appended, so it covers STX through ETX.
    std::snprintf(crc, sizeof crc, "%04X",
                  crc16(reinterpret_cast<const uint8_t*>(frame.data()), frame.size()));
    frame += crc;
    return frame;
}

std::string Simulator::hex(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char two[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, "%02X", bytes[i]);
        if (i)
            out += ' ';
        out += two;
    }
    return out;
}

Simulator::Simulator(Config config) : config_(std::move(config)) {}

// The thread has to be joined first, since destroying a joinable std::thread ends the process.
Simulator::~Simulator() { stop(); }

// Must not be called while the thread is running; after stop it may be called again. On failure it
// returns false, and descriptors already opened are closed by stop or the destructor.
bool Simulator::start(std::string* error)
{
    struct termios raw {};
    // Raw mode keeps the line discipline from echoing bytes or treating control characters such as
    // 0x03 specially, so frames pass unchanged.
    cfmakeraw(&raw);
    cfsetispeed(&raw, B38400);
    cfsetospeed(&raw, B38400);
    char name[256] = {};
    if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
        if (error)
            *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // The slave side stays open here too. Otherwise the master would report a hang-up whenever the
    // host closes the device, and the pad could not wait quietly for the next one.
    slavePath_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    // Reads and writes must not block the thread; sendNow handles a full buffer by polling.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    if (pipe2(wakePipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error)
            *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (!config_.tracePath.empty()) {
        // The trace shows keys, keyed digits and PIN blocks in clear: owner only.
        int fd = ::open(config_.tracePath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        // Failing to open the trace file does not stop the simulator, it just runs without one.
        // The mode given to open counts only for a new file, so fchmod also narrows one that
        // already exists.
        if (fd >= 0) {
            ::fchmod(fd, 0600);
            traceFile_ = ::fdopen(fd, "w");
            if (!traceFile_)
                ::close(fd);
        }
    }
    started_ = std::chrono::steady_clock::now();
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

// May be called more than once. It joins the thread before closing anything, because the thread
// uses the descriptors and the trace file, and so it must not be called from that thread.
void Simulator::stop()
{
    if (thread_.joinable()) {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes the poll in run at once. The flag is set before this byte is written, so the
        // thread sees it on its next pass.
        char c = 'q';
        (void)!write(wakePipe_[1], &c, 1);
        thread_.join();
    }
    for (int* fd : {&master_, &slave_, &wakePipe_[0], &wakePipe_[1]})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    if (traceFile_) {
        std::fclose(traceFile_);
        traceFile_ = nullptr;
    }
}

// Takes effect with the next frame; a reply that is already pending keeps its old content. The
// trace path is kept because the file is opened only in start.
void Simulator::setConfig(const Config& config)
{
    std::lock_guard lock(mutex_);
    std::string trace = config_.tracePath;
    config_ = config;
    config_.tracePath = trace;
}

Config Simulator::config() const
{
    std::lock_guard lock(mutex_);
    return config_;
}

std::vector<TraceEntry> Simulator::trace() const
{
    std::lock_guard lock(mutex_);
    return trace_;
}

std::vector<uint8_t> Simulator::fromHost() const
{
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> all;
    for (const auto& e : trace_)
        if (e.fromHost)
            all.insert(all.end(), e.bytes.begin(), e.bytes.end());
    return all;
}

std::string Simulator::fromHostHex() const { return hex(fromHost()); }

std::vector<std::string> Simulator::commands() const
{
    std::lock_guard lock(mutex_);
    return commands_;
}

int Simulator::escapesReceived() const
{
    std::lock_guard lock(mutex_);
    return escapes_;
}

// Sets the counts back to zero, so later waits count from here. Lines already written to the trace
// file stay.
void Simulator::clearTrace()
{
    std::lock_guard lock(mutex_);
    trace_.clear();
    commands_.clear();
    escapes_ = 0;
}

// Counts commands since the last clearTrace and returns at once if there are enough already, or
// false on timeout. A command is counted before its CRC is checked and before it is answered, so
// true does not mean that the reply has been sent.
bool Simulator::waitForCommands(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return commands_.size() >= count; });
}

bool Simulator::waitForEscapes(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return escapes_ >= count; });
}

// Neighbouring chunks in the same direction are joined into one entry of trace_, while the file
// gets a line per call: a reply sent in three chunks is one entry but three lines.
void Simulator::record(bool fromHost, const uint8_t* data, size_t length)
{
    // Called with mutex_ held.
    if (!trace_.empty() && trace_.back().fromHost == fromHost)
        trace_.back().bytes.insert(trace_.back().bytes.end(), data, data + length);
    else
        trace_.push_back({fromHost, std::vector<uint8_t>(data, data + length)});
    if (traceFile_) {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - started_)
                      .count();
        std::fprintf(traceFile_, "%8lld %s %s\n", static_cast<long long>(ms),
                     fromHost ? "PC>PAD" : "PAD>PC",
                     hex(std::vector<uint8_t>(data, data + length)).c_str());
        std::fflush(traceFile_);
    }
    changed_.notify_all();
}

// The only thread that reads from or writes to the master side. Each pass waits for input for a
// short time, handles it, and then sends a pending reply whose time has come.
void Simulator::run()
{
    uint8_t buffer[4096];
    for (;;) {
        int waitMs = 20;
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                return;
            if (pendingActive_) {
                auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                pendingAt_ - std::chrono::steady_clock::now())
                                .count();
                // Sleeps no longer than the pending reply allows: 300 ms left gives 20, 7 ms left
                // gives 7, and an overdue reply gives 0.
                waitMs = static_cast<int>(std::max<long long>(0, std::min<long long>(left, 20)));
            }
        }
        struct pollfd fds[2] = {{master_, POLLIN, 0}, {wakePipe_[0], POLLIN, 0}};
        int n = poll(fds, 2, waitMs);
        // Input is handled before the due check below, so an ESC read in this pass still cancels a
        // reply that has just fallen due.
        if (n > 0 && (fds[0].revents & POLLIN)) {
            ssize_t got = read(master_, buffer, sizeof buffer);
            if (got > 0)
                handleInput(buffer, static_cast<size_t>(got));
        }
        // A reply the customer was keying is now due.
        std::string due;
        Fault dueFault = Fault::None;
        {
            std::lock_guard lock(mutex_);
            // The reply is copied under the lock and sent after its release, because sendReply and
            // sendNow take the same mutex.
            if (pendingActive_ && std::chrono::steady_clock::now() >= pendingAt_) {
                pendingActive_ = false;
                due = pendingReply_;
                dueFault = pendingFault_;
            }
        }
        if (!due.empty())
            sendReply(due, dueFault);
    }
}

// A read may end in the middle of a frame or hold several, so input_ keeps the unfinished rest
// between calls and the loop runs until no complete frame is left.
void Simulator::handleInput(const uint8_t* data, size_t length)
{
    {
        std::lock_guard lock(mutex_);
        record(true, data, length);
    }
    input_.append(reinterpret_cast<const char*>(data), length);
    for (;;) {
        // Bytes outside a frame: ESC drops whatever the pad was doing.
        size_t i = 0;
        // Escapes count byte by byte, so a run of five adds five. Other bytes before an STX are
        // dropped without an answer.
        while (i < input_.size() && input_[i] != STX) {
            if (input_[i] == ESC) {
                std::lock_guard lock(mutex_);
                ++escapes_;
                pendingActive_ = false;
                changed_.notify_all();
            }
            ++i;
        }
        input_.erase(0, i);
        if (input_.size() < 5)
            return;
        if (!allDigits(input_, 1, 4)) {
            // Drops just the STX and scans again, so a real frame that starts within the following
            // bytes is still found.
            input_.erase(0, 1);
            sendNow(std::string(5, NAK));
            continue;
        }
        size_t length = static_cast<size_t>(std::stoi(input_.substr(1, 4)));
        // 14 is the length of a frame with an empty body; anything shorter would break the fixed
        // offsets used in handleFrame.
        if (length < 14) {
            input_.erase(0, 1);
            sendNow(std::string(5, NAK));
            continue;
        }
        // Waits for the rest without a time limit. Until the announced length has arrived, further
        // bytes count as frame content, an ESC included.
        if (input_.size() < length)
            return;
        std::string frame = input_.substr(0, length);
        input_.erase(0, length);
        handleFrame(frame);
    }
}

// An entry for the command wins over "*", so "*" set to nak and D300 set to none spares D300
// alone. Reads config_ and is therefore called with mutex_ held.
Fault Simulator::faultFor(const std::string& command) const
{
    auto it = config_.faults.find(command);
    if (it != config_.faults.end())
        return it->second;
    it = config_.faults.find("*");
    return it != config_.faults.end() ? it->second : Fault::None;
}

void Simulator::handleFrame(const std::string& frame)
{
    std::string command = frame.substr(5, 4);
    Config cfg;
    Fault fault;
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(command);
        changed_.notify_all();
        // One copy of the settings and the fault is taken here, so the branches below can build
        // replies without holding the lock.
        cfg = config_;
        fault = faultFor(command);
    }
    // The CRC covers STX through ETX; a bad frame is refused.
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X",
                  crc16(reinterpret_cast<const uint8_t*>(frame.data()), frame.size() - 4));
    // The CRC digits are compared as upper-case text, so lower-case hex is refused. This NAK, like
    // the one for an unknown command, is sent whatever fault is configured.
    if (frame[frame.size() - 5] != ETX || frame.compare(frame.size() - 4, 4, crc) != 0) {
        sendNow(std::string(5, NAK));
        return;
    }
    const std::string fs(1, FS);
    if (command == "0800") {
        std::string body = fs + fs + fs + cfg.signKeyIndex + fs + cfg.capabilities + fs +
                           cfg.keyNumbers;
        // An empty value leaves out the separator as well, so the reply then has one field fewer.
        if (!cfg.signEnd.empty())
            body += fs + cfg.signEnd;
        answer(command, buildFrame("0810", body), fault, 0);
    } else if (command == "D300") {
        // A cancel takes the place of the reply frame: the acknowledgement still comes first and
        // the same key delay applies.
        if (cfg.customerCancels)
            answer(command, std::string(5, ESC), fault, cfg.keyDelayMs);
        else
            answer(command, buildFrame("D310", fs + cfg.keyedDigits + fs + fs + fs + fs),
                   fault, cfg.keyDelayMs);
    } else if (command == "P300") {
        std::string body = fs + cfg.pinKeyIndex + fs + cfg.pinBlock + fs + fs + fs;
        if (cfg.customerCancels)
            answer(command, std::string(5, ESC), fault, cfg.keyDelayMs);
        else
            answer(command, buildFrame("P310", body), fault, cfg.keyDelayMs);
    } else if (command == "S200" || command == "P200") {
        // Keeps the first two characters, so S200 is answered by S210 and P200 by P210.
        std::string reply = command.substr(0, 2) + "10";
        answer(command, buildFrame(reply, fs + fs + fs + fs + fs), fault, 0);
    } else if (command == "S100") {
        answer(command,
               buildFrame("S110", fs + fs + fs + cfg.padSignIndex + fs + cfg.padKeyBlock + fs),
               fault, 0);
    } else if (command == "P100") {
        answer(command,
               buildFrame("P110", fs + cfg.padPinIndex + fs + cfg.padKeyBlock + fs + fs + fs),
               fault, 0);
    } else if (command == "S300") {
        answer(command, signatureReply(), fault, 0);
    } else if (command == "S400") {
        std::string pen;
        if (cfg.penCancels) {
            pen = std::string(3, ESC);
        } else if (cfg.penPoints >= 0) {
            // Each point is three bytes: 0xFA, a value from 1 to 120 and a value from 0 to 31.
            // Point 0 gives FA 01 00 and point 121 gives FA 02 19. A count of 0 leaves only the
            // closing three bytes, and a negative count sends nothing after the acknowledgement.
            for (int i = 0; i < cfg.penPoints; ++i) {
                // Goes in ahead of the point with this index, that is, after that many points; an
                // index outside the range of points inserts nothing.
                if (i == cfg.penCorrectAfter)
                    pen += "\xFA\xFE\xFE";
                pen += static_cast<char>(0xFA);
                pen += static_cast<char>(1 + i % 120);
                pen += static_cast<char>(i % 32);
            }
            pen += "\xFA\xFF\xFF";
        }
        // The stream follows the ACK run like a reply the cardholder makes.
        answer(command, pen, fault, cfg.penDelayMs);
    } else if (command == "D800") {
        // The QR display is shown; nothing is answered.
    } else {
        sendNow(std::string(5, NAK));
    }
}

std::string Simulator::signatureReply() const
{
    Config cfg = config();
    const std::string fs(1, FS);
    std::string a(16, '\0');
    // XORs the two keys byte by byte. A key shorter than 16 bytes is repeated through the modulo,
    // but neither may be empty.
    for (size_t i = 0; i < 16; ++i)
        a[i] = static_cast<char>(cfg.sessionKey[i % cfg.sessionKey.size()] ^
                                 cfg.masterKey[i % cfg.masterKey.size()]);
    std::string image = seedEncipher(cfg.sessionKey.substr(0, 16), cfg.signatureImage);
    char n[8], m[8];
    // The image is binary and may contain the FS byte, so its length is written in front of it: 40
    // bytes give "0040".
    std::snprintf(n, sizeof n, "%04zu", image.size());
    std::snprintf(m, sizeof m, "%04zu", cfg.vanSignData.size());
    std::string body = fs + a + fs + n + image + fs + cfg.vanSignIndex + fs + cfg.vanSignKind +
                       m + cfg.vanSignData + fs;
    return buildFrame("S310", body);
}

// Silence, nak and esc-answer end the exchange here. The remaining faults are passed on with the
// reply, since they alter its bytes in sendReply.
void Simulator::answer(const std::string& command, const std::string& reply, Fault fault,
                       int delayMs)
{
    (void)command;
    switch (fault) {
    case Fault::Silence:
        return;
    case Fault::Nak:
        sendNow(std::string(5, NAK));
        return;
    case Fault::EscAnswer:
        sendNow(std::string(5, ESC));
        return;
    case Fault::TwoAck:
        // Still five bytes long, but only the first two are ACK; the reply follows as usual.
        sendNow(std::string{ACK, ACK, 0, 0, 0});
        break;
    default:
        sendNow(std::string(5, ACK));
        break;
    }
    if (reply.empty())
        return;
    if (delayMs == 0) {
        sendReply(reply, fault);
        return;
    }
    if (delayMs < 0)
        return;   // the customer never confirms
    // Locked only now, because sendNow and sendReply above take the mutex themselves. There is a
    // single pending slot: a later delayed reply replaces this one, an ESC cancels it, and a
    // command answered without delay leaves it in place.
    std::lock_guard lock(mutex_);
    pendingActive_ = true;
    pendingAt_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs);
    pendingReply_ = reply;
    pendingFault_ = fault;
}

// The reply must not be empty. It can also be an ESC run or a pen stream, so the faults that touch
// the length or the CRC first check for an STX.
void Simulator::sendReply(const std::string& reply, Fault fault)
{
    std::string bytes = reply;
    switch (fault) {
    case Fault::EscRun:
        sendNow(std::string(5, ESC));
        return;
    case Fault::SingleEsc:
        bytes[0] = ESC;
        break;
    case Fault::BadLengthDigits:
        // Replaces the third length digit, turning "0019" into "00x9"; the CRC is not computed
        // anew.
        if (bytes.size() > 3 && bytes[0] == STX)
            bytes[3] = 'x';
        break;
    case Fault::WrongCrc:
        // Writes "0000", or "FFFF" if the right CRC happens to be "0000", so the result is wrong
        // in either case.
        if (bytes[0] == STX)
            bytes.replace(bytes.size() - 4, 4, bytes.compare(bytes.size() - 4, 4, "0000") ? "0000" : "FFFF");
        break;
    case Fault::OverLongLength:
        // Announces more bytes than will follow, which leaves the host waiting for the rest of the
        // frame.
        if (bytes[0] == STX)
            bytes.replace(1, 4, "9999");
        break;
    case Fault::Truncated:
        bytes.resize(bytes.size() / 2);
        break;
    case Fault::SplitChunks: {
        Config cfg = config();
        // At least 1, as a step of 0 would never advance. With a step of 8, a reply of 20 bytes
        // goes out as 8, 8 and 4, with pauses between them that also hold up input and stop.
        size_t step = static_cast<size_t>(std::max(1, cfg.chunkBytes));
        for (size_t at = 0; at < bytes.size(); at += step) {
            if (at)
                std::this_thread::sleep_for(std::chrono::milliseconds(cfg.chunkPauseMs));
            sendNow(bytes.substr(at, step));
        }
        return;
    }
    default:
        break;
    }
    sendNow(bytes);
}

// Takes mutex_ for the trace, so callers must not hold it. The bytes are recorded before they are
// written and therefore appear in the trace even if the write fails.
void Simulator::sendNow(const std::string& bytes)
{
    if (bytes.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        record(false, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The terminal's buffer is full or a signal came in between: wait up to 10 ms for
            // room, then go on from the first unsent byte. After other errors the rest is dropped.
            struct pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
        } else {
            return;
        }
    }
}

}  // namespace signpad
