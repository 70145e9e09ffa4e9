// The library's log: one file per local day, TrvLog/trv_LOG.YYYYMMDD beside
// the library, mode 0600.  Each entry is appended with a single write under
// a process-wide lock, so entries from several threads never interleave.
//
// What an entry may hold: card numbers and identity numbers keyed on the pad
// only with their first six and last four digits visible (fewer for short
// numbers); track data, PIN blocks and digits, keys, key blocks, RSA blocks,
// signature and EMV data only as "*" of the same length or as their length.
// Write_Log does not parse what it is given: the caller passes a masked copy,
// made with the Mask_* helpers below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trovik {

enum LogType : int {
    kLogText = 1,        // "              [code] [text]"
    kLogSerialRecv = 2,  // "[Serial Recv] [count] [printable]" + hex line
    kLogSerialSend = 3,  // "[Serial Send] ..."
    kLogTcpRecv = 4,     // "[TCP/IP Recv] ..."
    kLogTcpSend = 5,     // "[TCP/IP Send] ..."
};

// The log switch LOG_FLAG: set by the settings readers and by the exports
// that take a log flag.  Callers test it before they log, except for the
// entries written whatever the switch (missing settings file, port that
// cannot be opened).  Write_Log itself writes unconditionally.
bool Log_Flag();
void Set_Log_Flag(bool on);

// One entry.  Type 1: data is the text (length bytes; a NUL ends it early).
// Types 2-5: a dump of length bytes, at most 2048 per entry; longer data is
// split over several entries.  The entry is dropped silently when the folder
// cannot be made or the file cannot be opened.
void Write_Log(int type, int code, const void* data, size_t length);
inline void Write_Log(int type, int code, std::string_view text) {
    Write_Log(type, code, text.data(), text.size());
}

// Type 1 entry formatted printf-style (the formatted text is cut at 4095
// bytes).  Log_Text writes whatever the switch; Log_Text_If only when it is on.
void Log_Text(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
void Log_Text_If(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A dump (types 2-5) when the switch is on.  Mask first.
void Log_Dump_If(int type, const void* data, size_t length);

// The path of today's log file (for tests and tools).
std::string Log_File_Path();

// ---- masking ----------------------------------------------------------------

// A card number or keyed identity number: the digits are masked with "*"
// except the first six and the last four when there are at least 16 digits;
// a shorter number keeps a quarter of its digits visible at each end (a
// 10-digit number shows 2 + 2).  Other characters stay as they are.
std::string Mask_Card_Number(std::string_view text);

// Every byte as "*" (track data, PIN blocks, keys, signature and EMV data).
std::string Mask_All(std::string_view text);

// "(N bytes)", for values logged by length alone.
std::string Masked_Length(size_t length);

// In a copy of a frame about to be dumped: the bytes [offset, offset+length)
// become "*" (clipped to the copy).
void Mask_Bytes(std::span<char> copy, size_t offset, size_t length);
// As Mask_Card_Number over the bytes [offset, offset+length) of a frame copy.
void Mask_Card_Bytes(std::span<char> copy, size_t offset, size_t length);

}  // namespace trovik
