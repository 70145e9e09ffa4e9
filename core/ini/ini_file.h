// INI-style settings files (sections in brackets, "key=value" lines) with the
// rules of the desk's settings: section and key names compare without regard
// to ASCII case, the first matching section and key win, values are trimmed,
// and writing a value keeps every other line of the file as it was.
//
// This unit has no Qt: the card-terminal library uses it too.  Values are byte
// strings; callers decide the text encoding.  A UTF-16 file (with its
// byte-order mark) is read as UTF-8 and written back as UTF-16.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// The text that a missing file, section or key reads as.
inline constexpr std::string_view kNull = "Null";

class Document {
public:
    Document() = default;
    explicit Document(std::string_view bytes);

    // The trimmed value, or nothing when the section or the key is missing.
    // A key that stands with nothing after "=" gives an empty value.
    std::optional<std::string> get(std::string_view section, std::string_view key) const;

    // Sets (or adds) the key in the first matching section, adding the section
    // at the end when there is none.  All other lines stay as they were.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // Removes the key from the first matching section; true when it was there.
    bool remove(std::string_view section, std::string_view key);

    // Keys of the first matching section, in file order.
    std::vector<std::string> keys(std::string_view section) const;
    bool hasSection(std::string_view section) const;

    std::string serialize() const;

private:
    struct Line {
        std::string text;            // the line as it stands, without its end
    };
    // Index of the header line of the first section named so, or -1.
    long findSection(std::string_view section) const;
    // Index of the first key line named so within the section whose header is
    // at `header`, or -1.
    long findKey(long header, std::string_view key) const;
    // One past the last line that belongs to the section at `header`.
    size_t sectionEnd(long header) const;

    enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };

    std::vector<Line> lines_;
    std::string eol_ = "\n";
    bool finalEol_ = true;
    Encoding encoding_ = Encoding::Utf8;
};

// The most a settings file may hold; a larger one is not read.
inline constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;

enum class FileStatus {
    Ok,
    Missing,       // no such file (or folder)
    Unreadable,    // there, but opening or reading it failed (`error` says why)
    NotRegular,    // a device, a pipe, a folder
    TooLarge,      // over the limit
    BadEncoding,   // UTF-16 cut short or with a broken pair, or NUL bytes
                   // without a UTF-16 byte-order mark
};

struct FileRead {
    FileStatus status = FileStatus::Missing;
    std::string bytes;   // the whole file when Ok
    int error = 0;       // errno for Unreadable
};

// Reads a whole settings file, at most `maxBytes` of it; never blocks on a
// pipe or reads a device without end.
FileRead readFileChecked(const std::filesystem::path& file, std::size_t maxBytes = kMaxFileBytes);

// Reads the whole file; nothing when it cannot be read (any status but Ok).
std::optional<std::string> readFile(const std::filesystem::path& file);

// Writes the bytes to a temporary file in the same folder, flushes it to disk
// and renames it over the target, so a reader sees either the old or the new
// file and never half of one.  A new file gets `newFileMode`; an existing one
// keeps its mode.  Creates missing parent folders.  A symbolic link is
// followed: the file it names is replaced and the link stays (false for a
// loop of links).
bool writeFileAtomic(const std::filesystem::path& file, std::string_view bytes,
                     unsigned newFileMode = 0644);

// One value of one file: the trimmed value, or "Null" when the file, the
// section or the key is missing.
std::string readValue(const std::filesystem::path& file, std::string_view section,
                      std::string_view key);

// Writes one value (creating file, section or key as needed); true on success.
// A file that is there but is not read (see FileStatus) is left as it is.
bool writeValue(const std::filesystem::path& file, std::string_view section,
                std::string_view key, std::string_view value, unsigned newFileMode = 0644);

// ASCII case-insensitive comparison; bytes above 0x7F compare exactly.
bool equalsNoCase(std::string_view a, std::string_view b);
std::string_view trim(std::string_view s);

}  // namespace ini
