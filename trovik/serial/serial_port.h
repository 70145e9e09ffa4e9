// The sign pad's serial port on POSIX termios, and the library-wide pad port
// state through which all pad traffic goes.
//
// SerialCommCls keeps the port's texts (port, baud, parity, data bits, stop
// bits) and runs one open port: raw mode, DTR raised while open, an exclusive
// open (TIOCEXCL and an flock on the device, so a second opener fails at
// once), and reads bounded like the pad expects: a read of n bytes ends when
// n bytes are in, when the total time (constant + 1 ms per byte asked for)
// has run out, or when no byte follows the last one within the read
// interval.
//
// One pad exchange at a time: an export that uses the pad holds a
// PortExchange for its whole run.  A second export that starts meanwhile is
// refused with -98 and the running exchange keeps its port; a mark left by
// an exchange that ended without closing the port is refused once and
// cleared.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <span>
#include <string>

namespace trovik {

class SerialCommCls {
public:
    // port: "COM<n>"; the device comes from Com_Device_Path(n).
    SerialCommCls(std::string port, std::string baud, std::string parity, std::string dataBits,
                  std::string stopBits);
    // Closes what is still open and clears Serial_Port_Used.
    ~SerialCommCls();
    SerialCommCls(const SerialCommCls&) = delete;
    SerialCommCls& operator=(const SerialCommCls&) = delete;

    // Opens and configures the port; 1, or 0 (logged whatever the switch).
    int Open_Com(int totalTimeoutMs, int readIntervalMs);
    // Time-outs, purge and line settings of an open port.
    void Set_Com_State(int totalTimeoutMs, int readIntervalMs);
    // Read_Com's answer on an error.
    static constexpr int kReadError = -1;
    // Reads up to buffer.size() (at most 3072) bytes: the number read, 0 when
    // the time-outs ran out with nothing received, kReadError on an error.
    int Read_Com(std::span<uint8_t> buffer);
    // Writes count bytes within 1000 ms: 1, or 0.
    int Write_Com(const void* data, int count);
    // Stops an open port: drops DTR and purges both directions.
    void Close_Com();
    // Closes the device.
    void Close_Com_Handles();

    bool isOpen() const { return open_.load(); }
    const std::string& portText() const { return port_; }
    const std::string& devicePath() const { return devicePath_; }
    int portNumber() const { return portNumber_; }
    // The line speed the port runs at (for checks), or kNoLineSpeed when not open.
    int lineSpeed() const;

    // The speed a baud text selects; 0 for a text not in the table (the
    // port keeps its speed).
    static int Baud_From_Text(const std::string& text);

    static constexpr int kMaxRead = 3072;

private:
    std::string port_, baud_, parity_, dataBits_, stopBits_;
    std::string devicePath_;
    int portNumber_ = 0;
    int fd_ = -1;
    std::atomic<bool> open_{false};
    int totalTimeoutMs_ = 0;
    int readIntervalMs_ = 0;
};

// ---- the library-wide pad port ---------------------------------------------

// 1 while a pad exchange holds the port open.
extern std::atomic<int> Comport_stat;
// The port-in-use mark: set by a successful Open_Com, cleared when the port
// object goes.
extern std::atomic<int> Serial_Port_Used;

// The port object, or none.  The pointer keeps the object alive for the
// holder while the close step forgets it.
std::shared_ptr<SerialCommCls> Pad_Port();

// The open step of every pad exchange: creates the port object "COM<n>" at
// 38400 8N1 and opens it with the given time-outs.  1, or 0 (the object is
// then gone).  A port still open from an earlier step of the same exchange
// is closed first.
int Open_Pad_Port(int signPort, int totalTimeoutMs, int readIntervalMs);
// The close step: Comport_stat 0; stops the port, waits 100 ms, closes it
// and destroys the object.
void Close_Signpad_Port();
// Destroys the port object after a failed open step (nothing to wait for).
void Drop_Pad_Port();

// Tests shorten the total read time-outs (constant and per-byte part) and
// the close step's pause to percent of their value; the pause allowed
// between bytes is kept.  100 is the normal timing.
void Set_Pad_Time_Scale(int percent);
int Pad_Time_Scale();

// The entry test: -98 (logged when the switch is on) when an exchange runs
// or a mark was left behind (which this refusal clears), else 0.
int Check_Port_In_Use(const char* logText = "Serial port is still used");

// Holds the pad (and VAN) exchange for an export's whole run.
class PortExchange {
public:
    PortExchange() = default;
    ~PortExchange() { release(); }
    PortExchange(const PortExchange&) = delete;
    PortExchange& operator=(const PortExchange&) = delete;

    // 0 when the exchange is now held; -98 (nothing held) as Check_Port_In_Use.
    int begin(const char* logText = "Serial port is still used");
    void release();
    bool held() const { return held_; }

private:
    bool held_ = false;
};

// True while some export holds the exchange (for checks).
bool Port_Exchange_Running();

}  // namespace trovik
