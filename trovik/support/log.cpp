/*
 * Formats log entries, appends them to the day's file and masks digits in copies of data. The text
 * and dump calls end in Write_Log, which reads the time once, builds the whole entry in one string
 * and hands it to writeEntry, where a mutex covers the folder check, the open and the append. The
 * file is opened and closed for each entry, so a new day simply means a new name. Write_Log does
 * no masking, so callers must apply the helpers first.
 */
#include "trovik/support/log.h"

#include "trovik/support/fields.h"
#include "trovik/support/module.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik {

namespace {

// Relaxed access is enough, since the flag publishes no other data.
std::atomic<bool> g_logFlag{false};
std::mutex g_writeMutex;

constexpr size_t kDumpChunk = 2048;

struct LocalNow {
    std::tm tm{};
    int millis = 0;
};

// One clock reading supplies date, time and milliseconds, so an entry begun just before midnight
// goes to the file of the day its prefix shows.
LocalNow localNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    LocalNow n;
    localtime_r(&t, &n.tm);
    n.millis = int(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return n;
}

std::string logFolder() { return (Module_Folder() / "TrvLog").string(); }

std::string fileFor(const std::tm& tm) {
    char name[64];
    std::snprintf(name, sizeof name, "trv_LOG.%04d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday);
    return logFolder() + "/" + name;
}

void writeEntry(const std::tm& tm, const std::string& entry) {
    std::lock_guard lock(g_writeMutex);
    std::string folder = logFolder();
    struct stat st{};
    if (::stat(folder.c_str(), &st) != 0) {
        // EEXIST means the folder appeared after the stat, which serves as well as making it here.
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return;
    } else if (!S_ISDIR(st.st_mode)) {
        return;
    } else if ((st.st_mode & 0077) != 0) {
        ::chmod(folder.c_str(), 0700);  // an installer's wider mode
    }
    // With O_NOFOLLOW the open fails when the file name is a symbolic link, and the entry is
    // dropped.
    int fd = ::open(fileFor(tm).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    // The mode passed to open counts only when the file is created, so an existing file with wider
    // rights is narrowed here.
    if (::fstat(fd, &st) == 0 && (st.st_mode & 0077) != 0)
        ::fchmod(fd, 0600);
    // One write per entry (O_APPEND), so even other processes appending to the
    // same file cannot split it; the mutex keeps this process's entries whole
    // should the kernel write only part of it.
    const char* p = entry.data();
    size_t left = entry.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    ::close(fd);
}

std::string timePrefix(const LocalNow& n) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d > ", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec,
                  n.millis);
    return buf;
}

const char* dumpHeader(int type) {
    switch (type) {
    case kLogSerialRecv: return "[Serial Recv]";
    case kLogSerialSend: return "[Serial Send]";
    case kLogTcpRecv: return "[TCP/IP Recv]";
    case kLogTcpSend: return "[TCP/IP Send]";
    default: return nullptr;
    }
}

void vlog(int code, const char* format, va_list args) {
    char text[4096];
    std::vsnprintf(text, sizeof text, format, args);
    Write_Log(kLogText, code, text, std::strlen(text));
}

}  // namespace

bool Log_Flag() { return g_logFlag.load(std::memory_order_relaxed); }
void Set_Log_Flag(bool on) { g_logFlag.store(on, std::memory_order_relaxed); }

std::string Log_File_Path() { return fileFor(localNow().tm); }

void Write_Log(int type, int code, const void* data, size_t length) {
    LocalNow now = localNow();
    std::string prefix = timePrefix(now);
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!bytes)
        length = 0;
    std::string entry;
    if (type == kLogText) {
        size_t n = 0;
        while (n < length && bytes[n] != 0)
            ++n;
        // Fourteen blanks stand in for a 13-character dump name and its space, so the code lines
        // up with the byte count of dump entries.
        char head[40];
        std::snprintf(head, sizeof head, "              [%-4d] [", code);
        entry.reserve(prefix.size() + n + 40);
        entry += prefix;
        entry += head;
        entry.append(reinterpret_cast<const char*>(bytes), n);
        entry += "]\n";
        writeEntry(now.tm, entry);
        return;
    }
    const char* name = dumpHeader(type);
    if (!name)
        return;
    // Data longer than 2048 bytes is split over several dumps of one entry.
    size_t offset = 0;
    // The body runs at least once, so empty data still leaves a dump with count 0. For 5000 bytes
    // the chunks are 2048, 2048 and 904.
    do {
        size_t chunk = std::min(kDumpChunk, length - offset);
        char head[48];
        std::snprintf(head, sizeof head, "%s [%-4d] [", name, int(chunk));
        entry += prefix;
        entry += head;
        for (size_t i = 0; i < chunk; ++i) {
            uint8_t b = bytes[offset + i];
            entry += (b >= 0x20 && b <= 0x7E) ? char(b) : '~';
        }
        entry += "]\n";
        // The time takes 15 characters, the name 13 and the count with its blanks 8, so 36 blanks
        // put the hex bracket right below the printable one.
        entry.append(36, ' ');
        entry += '[';
        Bin_To_Hex(chunk, bytes + offset, entry);
        entry += "]\n";
        offset += chunk;
    } while (offset < length);
    writeEntry(now.tm, entry);
}

void Log_Text(int code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    vlog(code, format, args);
    va_end(args);
}

void Log_Text_If(int code, const char* format, ...) {
    if (!Log_Flag())
        return;
    va_list args;
    va_start(args, format);
    vlog(code, format, args);
    va_end(args);
}

void Log_Dump_If(int type, const void* data, size_t length) {
    if (Log_Flag())
        Write_Log(type, 0, data, length);
}

// ---- masking ----------------------------------------------------------------

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Counts the digits first, because the total decides how many stay visible. Of 19 digits the first
// 6 and last 4 stay and 9 are masked; of 15, 15 / 4 = 3 stay at each end; below 4 the quarter is 0
// and all are masked.
void maskDigits(std::span<char> text) {
    const size_t n = text.size();
    size_t digits = 0;
    for (size_t i = 0; i < n; ++i)
        if (isDigit(text[i]))
            ++digits;
    size_t head = digits >= 16 ? 6 : digits / 4;
    size_t tail = digits >= 16 ? 4 : digits / 4;
    size_t seen = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!isDigit(text[i]))
            continue;
        if (seen >= head && seen < digits - tail)
            text[i] = '*';
        ++seen;
    }
}
}  // namespace

std::string Mask_Card_Number(std::string_view text) {
    std::string out(text);
    maskDigits(out);
    return out;
}

std::string Mask_All(std::string_view text) { return std::string(text.size(), '*'); }

std::string Masked_Length(size_t length) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "(%zu bytes)", length);
    return buf;
}

// The early return keeps copy.size() - offset from wrapping, and the minimum avoids the sum offset
// + length, which could overflow. In a 10-byte copy, offset 8 with length 5 masks 2 bytes.
void Mask_Bytes(std::span<char> copy, size_t offset, size_t length) {
    if (offset >= copy.size())
        return;
    const std::span<char> masked = copy.subspan(offset, std::min(length, copy.size() - offset));
    std::fill(masked.begin(), masked.end(), '*');
}

void Mask_Card_Bytes(std::span<char> copy, size_t offset, size_t length) {
    if (offset >= copy.size())
        return;
    maskDigits(copy.subspan(offset, std::min(length, copy.size() - offset)));
}

}  // namespace trovik
