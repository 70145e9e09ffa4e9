/*
 * Runs the sign pad's serial line and sees to it that one exchange uses it at a time. An export
 * claims the exchange through PortExchange, Open_Pad_Port creates and opens the shared
 * SerialCommCls, Read_Com and Write_Com move bytes under their own deadlines, and
 * Close_Signpad_Port stops the line, pauses and releases the device. Two marks cooperate:
 * g_exchangeRunning says that an exchange is under way, while Serial_Port_Used says that a port
 * was opened and not yet cleaned up. Closing has two steps, Close_Com and then Close_Com_Handles,
 * because the first still needs the descriptor.
 */
#include "trovik/serial/serial_port.h"

#include "trovik/serial/line_speed.h"
#include "trovik/settings/settings.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/result_codes.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace trovik {

std::atomic<int> Comport_stat{0};
std::atomic<int> Serial_Port_Used{0};

namespace {

using Clock = std::chrono::steady_clock;

// Guards the g_port pointer, not the object behind it. Opening, closing and waiting happen outside
// the lock on a local shared_ptr, so a slow device does not hold up Pad_Port.
std::mutex g_portMutex;
std::shared_ptr<SerialCommCls> g_port;
// Set by PortExchange::begin and cleared by the release of the object that set it.
std::atomic<bool> g_exchangeRunning{false};
std::atomic<int> g_timeScale{100};

struct BaudEntry {
    const char* text;
    int speed;
};
// "28800" and "33600" run at 38400; the PCI texts select divisors.
constexpr BaudEntry kBaudTable[] = {
    {"300", 300},         {"600", 600},           {"1200", 1200},       {"2400", 2400},
    {"4800", 4800},       {"9600", 9600},         {"14400", 14400},     {"19200", 19200},
    {"28800", 38400},     {"33600", 38400},       {"38400", 38400},     {"56000", 56000},
    {"57600", 57600},     {"115200", 115200},     {"128000", 128000},   {"256000", 256000},
    {"PCI_9600", 1075},   {"PCI_19200", 2212},    {"PCI_38400", 4300},  {"PCI_57600", 6450},
    {"PCI_500K", 56000},
};

void logOpenError(int portNumber, int error)
{
    char text[80];
    Get_System_Error_Text(error, text);
    Log_Text(Code(Rc::PortOpen), "(Error) Open_Com CreateFile() Sign_Port=[%d], error_code=[%d], err_msg=[%s]!",
             portNumber, error, text);
}

// Rounds up to whole milliseconds: with 300 microseconds left the answer is 1, not 0. Rounding
// down would end a wait early, as callers take 0 to mean that the deadline has passed.
int millisecondsUntil(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    if (left <= 0)
        return 0;
    return static_cast<int>((left + 999) / 1000);
}

}  // namespace

// ---- SerialCommCls -----------------------------------------------------------

SerialCommCls::SerialCommCls(std::string port, std::string baud, std::string parity,
                             std::string dataBits, std::string stopBits)
    : port_(std::move(port)),
      baud_(std::move(baud)),
      parity_(std::move(parity)),
      dataBits_(std::move(dataBits)),
      stopBits_(std::move(stopBits))
{
    if (!port_.empty() && port_[0] == '/') {
        devicePath_ = port_;   // a device named directly (tools)
        return;
    }
    // "COM5" gives port number 5; a text without the prefix leaves the number at 0.
    if (port_.size() > 3 && (port_.compare(0, 3, "COM") == 0 || port_.compare(0, 3, "com") == 0))
        portNumber_ = std::atoi(port_.c_str() + 3);
    devicePath_ = Com_Device_Path(portNumber_);
}

SerialCommCls::~SerialCommCls()
{
    // Close_Com must come first, since it drops DTR and purges through the descriptor that the
    // next call closes.
    Close_Com();
    Close_Com_Handles();
    Serial_Port_Used = 0;
}

// The match is exact, so "PCI_9600" gives 1075 but "pci_9600" gives 0, which makes Set_Com_State
// skip the speed step.
int SerialCommCls::Baud_From_Text(const std::string& text)
{
    for (const auto& entry : kBaudTable)
        if (text == entry.text)
            return entry.speed;
    return 0;
}

int SerialCommCls::Open_Com(int totalTimeoutMs, int readIntervalMs)
{
    // On a reopen the old descriptor has to go first, because its flock would refuse the new one
    // even within the same process.
    if (fd_ >= 0)
        Close_Com_Handles();
    if (devicePath_.empty()) {
        logOpenError(portNumber_, ENOENT);
        return 0;
    }
    // O_NONBLOCK keeps open from waiting for a carrier and lets the read and write loops do their
    // waiting in poll. O_NOCTTY keeps the device from becoming the process's controlling terminal.
    int fd = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        logOpenError(portNumber_, errno);
        return 0;
    }
    // Without sharing: a second opener (this process or another) fails at once.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved before close can change it. A lock held elsewhere is reported as EBUSY,
        // which describes the port better than "try again".
        int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        logOpenError(portNumber_, error);
        return 0;
    }
    // The flock stops openers that also use flock; TIOCEXCL adds the kernel's refusal of further
    // ordinary opens. Its result is not checked.
    ioctl(fd, TIOCEXCL);
    fd_ = fd;
    open_ = true;
    // Needs fd_ and open_ set beforehand, as it returns at once on a closed port. A settings
    // failure is logged there, and the open still counts as successful.
    Set_Com_State(totalTimeoutMs, readIntervalMs);
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIS, &dtr);   // a pseudo-terminal has no modem lines
    Serial_Port_Used = 1;
    return 1;
}

void SerialCommCls::Set_Com_State(int totalTimeoutMs, int readIntervalMs)
{
    if (!open_ || fd_ < 0)
        return;
    totalTimeoutMs_ = totalTimeoutMs;
    readIntervalMs_ = readIntervalMs;
    // Discards bytes waiting in both directions, so calling this in the middle of an exchange
    // loses data.
    tcflush(fd_, TCIOFLUSH);

    struct termios tio {};
    // Changes are made on top of the current settings, so a parity, data bits or stop bits text
    // that is not recognised leaves that setting as the device had it.
    if (tcgetattr(fd_, &tio) != 0) {
        logOpenError(portNumber_, errno);
        return;
    }
    // Binary (raw) mode, no software or hardware flow control, receiver on.
    tio.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF | IXANY | INPCK);
    tio.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    tio.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
    if (parity_ == "None") {
        tio.c_cflag &= ~static_cast<tcflag_t>(PARENB | PARODD);
    } else if (parity_ == "Odd") {
        tio.c_cflag |= PARENB | PARODD;
        tio.c_iflag |= INPCK;
    } else if (parity_ == "Even") {
        tio.c_cflag |= PARENB;
        tio.c_cflag &= ~static_cast<tcflag_t>(PARODD);
        tio.c_iflag |= INPCK;
    }
    if (dataBits_ == "7 Bit" || dataBits_ == "8 Bit") {
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE);
        tio.c_cflag |= dataBits_ == "7 Bit" ? CS7 : CS8;
    }
    if (stopBits_ == "1 Bit")
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB);
    else if (stopBits_ == "1.5 Bit" || stopBits_ == "2 Bit")
        tio.c_cflag |= CSTOPB;   // termios has no one and a half stop bits
    // Reads never block in the driver: the time-outs are kept by Read_Com.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    bool ok = tcsetattr(fd_, TCSANOW, &tio) == 0;
    int error = ok ? 0 : errno;
    // The speed is a separate step because rates such as 56000 or 1075 have no termios constant.
    // It is skipped when tcsetattr failed or the baud text is unknown.
    if (int speed = Baud_From_Text(baud_); ok && speed > 0 && !Set_Line_Speed(fd_, speed)) {
        ok = false;
        error = errno;
    }
    if (!ok)
        logOpenError(portNumber_, error);   // the port stays open as it was
}

// Collects bytes until the count is reached, the total deadline passes or the line pauses too
// long. A time-out is not an error: the bytes received so far are returned, and a caller must
// compare the count with what it asked for.
int SerialCommCls::Read_Com(std::span<uint8_t> buffer)
{
    if (!open_ || fd_ < 0)
        return kReadError;
    if (buffer.empty())
        return 0;
    const int count = static_cast<int>(std::min<size_t>(buffer.size(), kMaxRead));
    uint8_t* const out = buffer.data();
    const int scale = g_timeScale.load();
    // One millisecond is added for each byte asked for: a time-out of 3000 and 16 bytes give 3016
    // ms, or 301 ms at a scale of 10 percent.
    const auto deadline =
        Clock::now() + std::chrono::milliseconds((totalTimeoutMs_ + count) * scale / 100);
    int got = 0;
    while (got < count) {
        int wait = millisecondsUntil(deadline);
        // The interval applies after the first byte, so a slow first answer has the whole total
        // time. With 400 ms left and an interval of 50, the wait is 50; an interval of 0 switches
        // this limit off.
        if (got > 0 && readIntervalMs_ > 0 && readIntervalMs_ < wait)
            wait = readIntervalMs_;   // the longest pause allowed between two bytes
        if (wait <= 0)
            break;
        struct pollfd p{fd_, POLLIN, 0};
        int n = ::poll(&p, 1, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return kReadError;
        }
        // Either the pause between bytes or the total time ran out; both end the read normally.
        if (n == 0)
            break;
        if (p.revents & (POLLERR | POLLNVAL))
            return kReadError;
        // Checked before POLLHUP, so bytes still buffered when the line hangs up are read first.
        if (p.revents & POLLIN) {
            ssize_t r = ::read(fd_, out + got, static_cast<size_t>(count - got));
            if (r > 0) {
                got += static_cast<int>(r);
                continue;
            }
            if (r < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            return got > 0 ? got : kReadError;   // the line hung up
        }
        // Bytes already received are handed over; if the line is still down, a later call with
        // nothing to read reports the error.
        if (p.revents & POLLHUP)
            return got > 0 ? got : kReadError;
    }
    return got;
}

// Writes first and waits for room when the driver takes nothing, continuing after partial writes.
// A result of 0 does not mean that nothing was sent: part of the data may already be on its way. A
// count of 0 succeeds.
int SerialCommCls::Write_Com(const void* data, int count)
{
    if (!open_ || fd_ < 0 || count < 0)
        return 0;
    const auto* bytes = static_cast<const unsigned char*>(data);
    // This limit is fixed; g_timeScale does not shorten it.
    const auto deadline = Clock::now() + std::chrono::milliseconds(1000);
    int done = 0;
    while (done < count) {
        ssize_t n = ::write(fd_, bytes + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR)
            return 0;
        int wait = millisecondsUntil(deadline);
        if (wait <= 0)
            return 0;
        struct pollfd p{fd_, POLLOUT, 0};
        // A poll interrupted by a signal returns -1 and goes round to another write attempt, still
        // bounded by the deadline.
        if (::poll(&p, 1, wait) == 0)
            return 0;
    }
    return 1;
}

void SerialCommCls::Close_Com()
{
    // The exchange lets one caller do the stop, so repeated calls are harmless. From here on
    // Read_Com and Write_Com refuse new calls, although the device stays open.
    if (!open_.exchange(false) || fd_ < 0)
        return;
    int dtr = TIOCM_DTR;
    ioctl(fd_, TIOCMBIC, &dtr);
    tcflush(fd_, TCIOFLUSH);
}

void SerialCommCls::Close_Com_Handles()
{
    open_ = false;
    if (fd_ < 0)
        return;
    // Exclusive mode and the lock are given up while the descriptor is still valid.
    ioctl(fd_, TIOCNXCL);
    flock(fd_, LOCK_UN);
    ::close(fd_);
    fd_ = -1;
}

int SerialCommCls::lineSpeed() const
{
    // Tests the descriptor and not open_, so the speed can still be read between Close_Com and
    // Close_Com_Handles.
    return fd_ >= 0 ? Get_Line_Speed(fd_) : kNoLineSpeed;
}

// ---- the library-wide pad port -------------------------------------------------

std::shared_ptr<SerialCommCls> Pad_Port()
{
    std::lock_guard lock(g_portMutex);
    return g_port;
}

// Works in three stages: take a port that is still open out of g_port and close it, provide an
// object, then open it without holding the mutex.
int Open_Pad_Port(int signPort, int totalTimeoutMs, int readIntervalMs)
{
    std::shared_ptr<SerialCommCls> stale;
    std::shared_ptr<SerialCommCls> port;
    {
        std::lock_guard lock(g_portMutex);
        // Moving the pointer out leaves g_port empty, which makes the later block create a fresh
        // object for signPort.
        if (g_port && g_port->isOpen())
            stale = std::move(g_port);
    }
    if (stale) {
        // Left open by an earlier step that did not close it: never two
        // handles on one port.
        stale->Close_Com();
        // This and the reset below must precede the new open: the destructor of the old object
        // clears Serial_Port_Used and would otherwise wipe the mark that the new Open_Com sets.
        stale->Close_Com_Handles();
        stale.reset();
    }
    {
        std::lock_guard lock(g_portMutex);
        if (!g_port) {
            char text[16];
            std::snprintf(text, sizeof text, "COM%d", signPort);
            g_port = std::make_shared<SerialCommCls>(text, "38400", "None", "8 Bit", "1 Bit");
        }
        port = g_port;
    }
    if (port->Open_Com(totalTimeoutMs, readIntervalMs) != 1)
        return 0;
    Comport_stat = 1;
    return 1;
}

void Close_Signpad_Port()
{
    Comport_stat = 0;
    std::shared_ptr<SerialCommCls> port = Pad_Port();
    if (!port)
        return;
    port->Close_Com();
    // DTR is already low here, and the pause keeps it low for a while before the device is
    // released. A scale of 25 shortens it to 25 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * g_timeScale.load() / 100));
    port->Close_Com_Handles();
    {
        std::lock_guard lock(g_portMutex);
        // Another thread may have installed a different port during the pause, so g_port is
        // forgotten only if it still is the object closed here.
        if (g_port == port)
            g_port.reset();
    }
    port.reset();
    // Cleared explicitly because another holder of the pointer may keep the object, and so its
    // destructor, waiting.
    Serial_Port_Used = 0;
}

void Drop_Pad_Port()
{
    Comport_stat = 0;
    std::shared_ptr<SerialCommCls> port;
    {
        std::lock_guard lock(g_portMutex);
        // Taking the pointer under the lock means that of two simultaneous callers one gets the
        // object and the other finds nothing to close.
        port = std::move(g_port);
    }
    if (port) {
        port->Close_Com();
        port->Close_Com_Handles();
    }
}

// Zero and negative values fall back to 100, so the scale cannot turn time-outs into zero or
// negative ones by its sign.
void Set_Pad_Time_Scale(int percent) { g_timeScale = percent > 0 ? percent : 100; }
int Pad_Time_Scale() { return g_timeScale.load(); }

int Check_Port_In_Use(const char* logText)
{
    // The order matters: while an exchange runs, the second test is not evaluated and the mark of
    // its open port stays untouched.
    if (g_exchangeRunning.load() || Serial_Port_Used.exchange(0) == 1) {
        if (Log_Flag())
            Log_Text(Code(Rc::PortInUse), "%s", logText);
        return Code(Rc::PortInUse);
    }
    return 0;
}

int PortExchange::begin(const char* logText)
{
    // A repeated begin on the same object succeeds without claiming again; one release then ends
    // the hold.
    if (held_)
        return 0;
    // Test and claim are one atomic step, so two exports starting together cannot both get the
    // exchange.
    if (g_exchangeRunning.exchange(true)) {
        // Another export runs: it keeps the port and its mark.
        if (Log_Flag())
            Log_Text(Code(Rc::PortInUse), "%s", logText);
        return Code(Rc::PortInUse);
    }
    held_ = true;
    // Looked at after the claim, when no other PortExchange can be running, so the mark cleared
    // here is a leftover. The first begin after such a leftover returns -98 and the next one can
    // succeed.
    if (Serial_Port_Used.exchange(0) == 1) {
        // Left behind by an exchange that ended without closing: refused once.
        if (Log_Flag())
            Log_Text(Code(Rc::PortInUse), "%s", logText);
        // Without this the refused object would keep the exchange until its destructor ran.
        release();
        return Code(Rc::PortInUse);
    }
    return 0;
}

void PortExchange::release()
{
    // The test keeps an object whose begin was refused from clearing the flag of the exchange that
    // is running; the destructor relies on it too.
    if (held_) {
        held_ = false;
        g_exchangeRunning = false;
    }
}

bool Port_Exchange_Running() { return g_exchangeRunning.load(); }

}  // namespace trovik
