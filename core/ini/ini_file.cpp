/*
 * Reads, edits and rewrites INI text while holding it as a list of lines, so that an edit touches
 * one entry and comments and blank lines survive. readFileChecked vets the raw bytes, Document
 * decodes them to UTF-8 lines and remembers the encoding mark and line ending, and serialize puts
 * these back before writeFileAtomic replaces the file. Lookups go through findSection and then
 * findKey, which scan the lines afresh, so there is no index to keep in step. readValue and
 * writeValue run this whole path for a single key, and nothing is cached between calls.
 */
#include "core/ini/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {

namespace {

// Works without the locale and leaves bytes above 0x7F alone, so multi-byte UTF-8 characters are
// never altered by a comparison.
char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// "[name]" → name (trimmed); nothing when the line is not a section header.
std::optional<std::string_view> headerName(std::string_view line) {
    std::string_view t = trim(line);
    if (t.size() < 2 || t.front() != '[')
        return std::nullopt;
    // The first "]" ends the name and what follows it is ignored, so "[A] x" is section A. Blanks
    // before "[" are allowed because the line was trimmed.
    size_t close = t.find(']');
    if (close == std::string_view::npos)
        return std::nullopt;
    return trim(t.substr(1, close - 1));
}

// Comments are whole lines. A ";" or "#" later in a line belongs to the key or the value.
bool isComment(std::string_view line) {
    std::string_view t = trim(line);
    return !t.empty() && (t.front() == ';' || t.front() == '#');
}

// "key=value" → key (trimmed); nothing for other lines.
std::optional<std::string_view> keyOf(std::string_view line) {
    if (isComment(line))
        return std::nullopt;
    // The first "=" splits the line, so a value may itself contain "=".
    size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return trim(line.substr(0, eq));
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

// Reads bytes i and i + 1; the caller must make sure that both exist.
unsigned unitAt(std::string_view b, size_t i, bool bigEndian) {
    const unsigned char hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
    const unsigned char lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
    return (unsigned(hi) << 8) | lo;
}

// Picks the length by the size of the code point: U+AC00 falls in the three-byte case and gives EA
// B0 80. Surrogates are not checked here, so the caller has to sort them out first.
void appendUtf8(char32_t cp, std::string& out) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// UTF-16 code units (after the mark) to UTF-8; nothing when the units are
// cut short or a surrogate stands without its pair.
std::optional<std::string> utf16ToUtf8(std::string_view b, bool bigEndian) {
    if (b.size() % 2 != 0)
        return std::nullopt;
    std::string out;
    out.reserve(b.size());
    for (size_t i = 0; i < b.size(); i += 2) {
        const unsigned u = unitAt(b, i, bigEndian);
        // A low half met here has no high half before it, since a proper pair is consumed together
        // below.
        if (u >= 0xDC00 && u <= 0xDFFF)
            return std::nullopt;
        if (u >= 0xD800 && u <= 0xDBFF) {
            // i + 3 is the last byte of the low half; without it the pair is cut short.
            if (i + 3 >= b.size())
                return std::nullopt;
            const unsigned low = unitAt(b, i + 2, bigEndian);
            if (low < 0xDC00 || low > 0xDFFF)
                return std::nullopt;
            // Each half carries ten bits above 0x10000: D83D DE00 gives 0x10000 + 0xF400 + 0x200,
            // which is U+1F600.
            appendUtf8(char32_t(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)), out);
            // Skips the low half; the loop's own step then passes the high one.
            i += 2;
            continue;
        }
        appendUtf8(char32_t(u), out);
    }
    return out;
}

void appendUnit(unsigned u, bool bigEndian, std::string& out) {
    const char hi = char((u >> 8) & 0xFF), lo = char(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
}

// UTF-8 to UTF-16 with its mark; a byte that starts no valid sequence
// becomes U+FFFD.
std::string utf8ToUtf16(std::string_view s, bool bigEndian) {
    std::string out(bigEndian ? kUtf16BEBom : kUtf16LEBom);
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The high bits of the first byte give the length. 0 marks a continuation byte or another
        // byte that cannot start a sequence.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        // The length is tested before the loop, so a sequence cut off at the end is never read
        // past the text.
        bool ok = len > 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Steps on by a single byte after a bad sequence, so that a valid character right behind
        // the bad byte is still found.
        if (!ok || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            cp = 0xFFFD;
            len = 1;
        }
        if (cp >= 0x10000) {
            // The reverse of the pairing above: U+1F600 less 0x10000 is 0xF600, whose upper bits
            // give D83D and lower ten bits DE00.
            appendUnit(0xD800 + ((cp - 0x10000) >> 10), bigEndian, out);
            appendUnit(0xDC00 + ((cp - 0x10000) & 0x3FF), bigEndian, out);
        } else {
            appendUnit(unsigned(cp), bigEndian, out);
        }
        i += len;
    }
    return out;
}

bool startsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

// The file a chain of symbolic links ends at (the file itself when it is no
// link); nothing for a loop.
std::optional<std::filesystem::path> followLinks(std::filesystem::path p) {
    // The limit on hops is what ends a loop of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist also ends the chain and is returned, so a new file can be
        // created there, even through a link whose target is still missing.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return p;
        std::error_code ec;
        std::filesystem::path target = std::filesystem::read_symlink(p, ec);
        if (ec)
            return std::nullopt;
        // A relative target counts from the folder of the link, not from the working directory.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return std::nullopt;
}

}  // namespace

std::string_view trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// Whatever the encoding, the lines are kept as UTF-8 without the mark; encoding_ alone remembers
// what serialize must restore.
Document::Document(std::string_view raw) {
    std::string decoded;
    std::string_view bytes = raw;
    if (startsWith(raw, kUtf8Bom)) {
        encoding_ = Encoding::Utf8Bom;
        bytes.remove_prefix(kUtf8Bom.size());
    } else if (startsWith(raw, kUtf16LEBom) || startsWith(raw, kUtf16BEBom)) {
        const bool bigEndian = startsWith(raw, kUtf16BEBom);
        encoding_ = bigEndian ? Encoding::Utf16BE : Encoding::Utf16LE;
        // readFileChecked refuses broken UTF-16; here it reads as empty.
        decoded = utf16ToUtf8(raw.substr(2), bigEndian).value_or(std::string());
        bytes = decoded;
    }
    // One CRLF anywhere selects CRLF for all the lines that serialize writes, because the line
    // ends themselves are stripped below.
    if (bytes.find("\r\n") != std::string_view::npos)
        eol_ = "\r\n";
    // An empty text counts as ended, so lines added to a new document get a closing line end.
    finalEol_ = bytes.empty() || bytes.back() == '\n';
    size_t pos = 0;
    // A text that ends in "\n" stops here without adding an empty last line: "a\nb\n" gives two
    // lines.
    while (pos < bytes.size()) {
        size_t nl = bytes.find('\n', pos);
        std::string_view line = bytes.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines_.push_back({std::string(line)});
        if (nl == std::string_view::npos)
            break;
        pos = nl + 1;
    }
}

long Document::findSection(std::string_view section) const {
    std::string_view want = trim(section);
    for (size_t i = 0; i < lines_.size(); ++i) {
        auto name = headerName(lines_[i].text);
        if (name && equalsNoCase(*name, want))
            return long(i);
    }
    return -1;
}

// Needs the index of a real header; callers deal with -1 from findSection first. The section runs
// to the next header or to the end of the file.
size_t Document::sectionEnd(long header) const {
    size_t i = size_t(header) + 1;
    while (i < lines_.size() && !headerName(lines_[i].text))
        ++i;
    return i;
}

long Document::findKey(long header, std::string_view key) const {
    std::string_view want = trim(key);
    size_t end = sectionEnd(header);
    for (size_t i = size_t(header) + 1; i < end; ++i) {
        auto k = keyOf(lines_[i].text);
        if (k && equalsNoCase(*k, want))
            return long(i);
    }
    return -1;
}

std::optional<std::string> Document::get(std::string_view section, std::string_view key) const {
    long header = findSection(section);
    if (header < 0)
        return std::nullopt;
    long at = findKey(header, key);
    if (at < 0)
        return std::nullopt;
    const std::string& line = lines_[size_t(at)].text;
    // The "=" is certain to be there, since findKey returns only lines from which keyOf could take
    // a key.
    return std::string(trim(std::string_view(line).substr(line.find('=') + 1)));
}

bool Document::hasSection(std::string_view section) const { return findSection(section) >= 0; }

std::vector<std::string> Document::keys(std::string_view section) const {
    std::vector<std::string> out;
    long header = findSection(section);
    if (header < 0)
        return out;
    size_t end = sectionEnd(header);
    for (size_t i = size_t(header) + 1; i < end; ++i)
        if (auto k = keyOf(lines_[i].text))
            out.emplace_back(*k);
    return out;
}

void Document::set(std::string_view section, std::string_view key, std::string_view value) {
    // The key is trimmed but the value is written as given; blanks around it disappear when get
    // reads it back.
    std::string newLine = std::string(trim(key)) + "=" + std::string(value);
    long header = findSection(section);
    if (header < 0) {
        // Sets a new section off with one blank line, unless the file is empty or already ends in
        // a blank one.
        if (!lines_.empty() && !trim(lines_.back().text).empty())
            lines_.push_back({""});
        lines_.push_back({"[" + std::string(trim(section)) + "]"});
        lines_.push_back({newLine});
        finalEol_ = true;
        return;
    }
    long at = findKey(header, key);
    if (at >= 0) {
        // The whole line is replaced, so "Key = 5" set through "key" to 7 becomes "key=7", in the
        // caller's spelling.
        lines_[size_t(at)].text = newLine;
        return;
    }
    // After the section's last non-blank line, so blank separators stay below.
    size_t end = sectionEnd(header);
    // With the lines [A], x=1, a blank and [B], the end is 3 and steps back to 2, so the key lands
    // right under x=1. The lower limit keeps it below the header when the section holds nothing
    // but blanks.
    size_t insertAt = end;
    while (insertAt > size_t(header) + 1 && trim(lines_[insertAt - 1].text).empty())
        --insertAt;
    lines_.insert(lines_.begin() + long(insertAt), Line{newLine});
    // The new line became the last of the file, so it is given a line end even if the old last
    // line had none.
    if (insertAt == lines_.size() - 1)
        finalEol_ = true;
}

bool Document::remove(std::string_view section, std::string_view key) {
    long header = findSection(section);
    if (header < 0)
        return false;
    long at = findKey(header, key);
    if (at < 0)
        return false;
    // Takes out the first match only. If the section repeats the key, get finds the next one from
    // now on.
    lines_.erase(lines_.begin() + at);
    return true;
}

std::string Document::serialize() const {
    std::string out;
    if (encoding_ == Encoding::Utf8Bom)
        out = kUtf8Bom;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i].text;
        // Line ends stand between lines; the last line gets one only if finalEol_ says so.
        if (i + 1 < lines_.size() || finalEol_)
            out += eol_;
    }
    // The mark is added by utf8ToUtf16, while the UTF-8 one was put in front above.
    if (encoding_ == Encoding::Utf16LE || encoding_ == Encoding::Utf16BE)
        return utf8ToUtf16(out, encoding_ == Encoding::Utf16BE);
    return out;
}

FileRead readFileChecked(const std::filesystem::path& file, std::size_t maxBytes) {
    FileRead r;
    // Not blocking: a pipe without a writer must not hang the reader.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        r.error = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either.
        r.status = (errno == ENOENT || errno == ENOTDIR) ? FileStatus::Missing : FileStatus::Unreadable;
        return r;
    }
    struct stat st {};
    // Asks the open descriptor rather than the path, so the file that is checked is the very one
    // that is read.
    if (::fstat(fd, &st) != 0) {
        r.error = errno;
        r.status = FileStatus::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        r.status = FileStatus::NotRegular;
    } else if (std::size_t(st.st_size) > maxBytes) {
        r.status = FileStatus::TooLarge;
    } else {
        r.status = FileStatus::Ok;
        char buf[8192];
        for (;;) {
            const ssize_t n = ::read(fd, buf, sizeof buf);
            // A signal may interrupt the read before any data arrives; that is no failure, so it
            // is tried again.
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                r.error = errno;
                r.status = FileStatus::Unreadable;
                break;
            }
            if (n == 0)
                break;
            if (r.bytes.size() + size_t(n) > maxBytes) {   // grew while being read
                r.status = FileStatus::TooLarge;
                break;
            }
            r.bytes.append(buf, size_t(n));
        }
    }
    ::close(fd);
    if (r.status != FileStatus::Ok) {
        // Drops what was read before the failure, so a caller never sees part of a file.
        r.bytes.clear();
        return r;
    }
    const std::string_view b = r.bytes;
    if (startsWith(b, kUtf16LEBom) || startsWith(b, kUtf16BEBom)) {
        // The conversion serves only as a test here; bytes stay raw because Document decodes them
        // itself. UTF-16 is handled first since its ordinary text contains zero bytes, which the
        // NUL test below would refuse.
        if (!utf16ToUtf8(b.substr(2), startsWith(b, kUtf16BEBom)))
            r.status = FileStatus::BadEncoding;
    } else if (b.find('\0') != std::string_view::npos) {
        r.status = FileStatus::BadEncoding;
    }
    if (r.status != FileStatus::Ok)
        r.bytes.clear();
    return r;
}

std::optional<std::string> readFile(const std::filesystem::path& file) {
    FileRead r = readFileChecked(file);
    if (r.status != FileStatus::Ok)
        return std::nullopt;
    // The move is needed because a member of a local is not moved on return by itself; without it
    // the text would be copied.
    return std::move(r.bytes);
}

bool writeFileAtomic(const std::filesystem::path& named, std::string_view bytes, unsigned newFileMode) {
    // Renaming over a link would replace the link itself, so all further steps work on the file it
    // leads to.
    const std::optional<std::filesystem::path> resolved = followLinks(named);
    if (!resolved)
        return false;
    const std::filesystem::path& file = *resolved;
    std::error_code ec;
    // The result in ec is not looked at: if the folder is still missing, mkstemp fails below.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    mode_t mode = mode_t(newFileMode);
    struct stat st {};
    // Takes over the mode of an existing file, since the rename puts a new file in its place.
    if (::stat(file.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    // Stands beside the target because rename cannot cross file systems. mkstemp writes the chosen
    // name into the string, so tmp names the real file afterwards.
    std::string tmp = file.string() + ".tmpXXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        return false;
    ::fchmod(fd, mode);
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the pointer and the count move on by what
        // was taken.
        ssize_t w = ::write(fd, p, left);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        p += w;
        left -= size_t(w);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    // The target changes only at this step; a failure before it leaves the old file as it was.
    if (::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

std::string readValue(const std::filesystem::path& file, std::string_view section, std::string_view key) {
    auto bytes = readFile(file);
    if (!bytes)
        return std::string(kNull);
    auto v = Document(*bytes).get(section, key);
    // A key with nothing after "=" gives an empty text, but a stored value of "Null" looks the
    // same as a missing one. Document::get tells them apart.
    return v ? *v : std::string(kNull);
}

bool writeValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                std::string_view value, unsigned newFileMode) {
    // A file that is there but is not read is left alone: writing the one
    // key into an empty document would replace everything else it holds, and
    // a file in an encoding of its own would get lines in another.
    const FileRead r = readFileChecked(file);
    if (r.status != FileStatus::Ok && r.status != FileStatus::Missing)
        return false;
    std::error_code ec;
    // Looks once more before creating: if the file has appeared since, or its absence cannot be
    // confirmed, nothing is written.
    if (r.status == FileStatus::Missing && (std::filesystem::exists(file, ec) || ec))
        return false;
    // For a missing file the bytes are empty, so set builds the section and the key from nothing,
    // as UTF-8 with "\n" line ends.
    Document doc(r.bytes);
    doc.set(section, key, value);
    return writeFileAtomic(file, doc.serialize(), newFileMode);
}

}  // namespace ini
