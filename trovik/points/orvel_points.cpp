/*
 * Keeps up to two phone numbers with a text per card in an enciphered file, and lets cardholder or
 * cashier pick the number that earns points. Each file operation loads the whole section into a
 * map; a change alters one entry and then replaces the file. The dialog shares its state between
 * the callers of its public methods and one reader thread that polls the pad: texts and button
 * state go under mutex_, flags and counters are atomics. An outcome is put in result_ before
 * close() signals the end, and finish() joins the reader before it touches the port. An approved
 * inquiry feeds the same file, so its number appears on a button in the next dialog for that card.
 */
#include "trovik/points/orvel_points.h"

#include "trovik/pad/pad_detail.h"
#include "trovik/pad/pad_protocol.h"
#include "trovik/security/crypto.h"
#include "trovik/serial/serial_port.h"
#include "trovik/settings/keys.h"
#include "trovik/settings/settings.h"
#include "trovik/support/cp949.h"
#include "trovik/support/fields.h"
#include "trovik/support/log.h"
#include "trovik/support/message_text.h"
#include "trovik/support/module.h"
#include "trovik/support/result_codes.h"
#include "trovik/van/van_decoders.h"
#include "trovik/van/van_message.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <openssl/crypto.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace trovik {

using pad_detail::digitsAt;
using pad_detail::digitsValue;
using pad_detail::sleepMs;

namespace {

constexpr const char* kSection = "OrvelPoint";

std::string pointsPath() { return (Module_Folder() / kPointsFileName).string(); }

// The span points into the caller's keys, so that object must outlive its use, and the caller
// wipes it afterwards.
std::span<const uint8_t, 16> pointsKey(LibraryKeys& keys)
{
    return std::span<const uint8_t, 16>(reinterpret_cast<const uint8_t*>(keys.pointsFileKey), 16);
}

std::string upperHex(const uint8_t* data, size_t n)
{
    std::string out;
    char h[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(h, sizeof h, "%02X", data[i]);
        out += h;
    }
    return out;
}

// The entries of the file's one section, or nullopt without the file.
bool readEntries(std::map<std::string, std::string>& entries)
{
    std::ifstream in(pointsPath(), std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // getline drops only the line feed; the carriage return that writeEntries puts before it
        // must go too, or the section name and the 96-character length check would not match.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inSection = line == std::string("[") + kSection + "]";
            continue;
        }
        // Lines outside the section or without "=" are skipped, and when a key occurs twice the
        // later line wins.
        size_t eq = line.find('=');
        if (inSection && eq != std::string::npos)
            entries[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return true;
}

// Replaces the file (mode 0600) with the entries: true when written.
bool writeEntries(const std::map<std::string, std::string>& entries)
{
    std::string text = std::string("[") + kSection + "]\r\n";
    for (const auto& [k, v] : entries)
        text += k + "=" + v + "\r\n";
    const std::string path = pointsPath();
    // The new text goes to a side file that is renamed over the old one only once it is complete,
    // so a failure on the way leaves the previous entries in place.
    const std::string tmp = path + ".tmp";
    // The mode given to open counts only when the file is created and is reduced by the umask;
    // fchmod sets 0600 on a leftover side file as well.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    // The call stands before "&& ok" here and in the next line so that it runs even after a failed
    // write; otherwise the descriptor would stay open.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

// v cut to the field's width (its span) at the start of the field.
void putField(std::span<uint8_t> field, std::string_view v)
{
    // Bytes behind a short value are left as they are, so the caller must hand in a zeroed record.
    // A value that fills the field has no NUL after it.
    std::memcpy(field.data(), v.data(), std::min(v.size(), field.size()));
}

std::string getField(const uint8_t* at, size_t width)
{
    size_t n = 0;
    while (n < width && at[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(at), n);
}

std::string trimRight(std::string_view v)
{
    while (!v.empty() && v.back() == ' ')
        v.remove_suffix(1);
    return std::string(v);
}

}  // namespace

std::string Points_Card_Text(std::string_view card)
{
    // Without "=" find returns npos, and substr then keeps the whole text.
    card = card.substr(0, card.find('='));
    std::string t = trimRight(card);
    // For example, "1234567890123456=2512" becomes "567890123456", while a 10-digit text gains two
    // blanks. Cards that agree in these 12 characters share one entry.
    if (t.size() <= 12)
        t.resize(12, ' ');
    else
        t = t.substr(t.size() - 12);
    return t;
}

std::string Points_Card_Key(std::string_view card)
{
    LibraryKeys keys = Library_Keys();
    // Points_Card_Text returns exactly 12 characters on both branches, which the fixed copy length
    // relies on; the last 4 bytes of the block start as zero.
    uint8_t block[16] = {};
    const std::string text = Points_Card_Text(card);
    std::memcpy(block, text.data(), 12);
    std::string key;
    // The same card text must give the same key each time, since the result is the lookup name in
    // the file. If enciphering fails the key stays empty, which Write_Orvel_File tests before
    // storing.
    if (Seed_Ecb(block, 12, 16, pointsKey(keys), 1) >= 0)
        key = upperHex(block, 16);
    OPENSSL_cleanse(block, sizeof block);
    OPENSSL_cleanse(keys.pointsFileKey, sizeof keys.pointsFileKey);
    OPENSSL_cleanse(keys.masterKey, sizeof keys.masterKey);
    return key;
}

int Read_Orvel_File(std::string_view card, PointsRecord& out)
{
    // Cleared first so that a missing file or entry leaves empty fields; the dialog's constructor
    // ignores the return code and depends on this.
    out = PointsRecord{};
    std::map<std::string, std::string> entries;
    if (!readEntries(entries))
        return Code(Rc::SettingsFile);
    auto it = entries.find(Points_Card_Key(card));
    // A record is 48 bytes, three cipher blocks, and therefore 96 hexadecimal characters; an entry
    // of another size counts as absent.
    if (it == entries.end() || it->second.size() != 96)
        return Code(Rc::Invalid);
    uint8_t rec[48];
    if (Hex_To_Bin(it->second, rec) != 48)
        return Code(Rc::Invalid);
    LibraryKeys keys = Library_Keys();
    int rc = Seed_Ecb(rec, 48, 48, pointsKey(keys), 0);
    OPENSSL_cleanse(keys.pointsFileKey, sizeof keys.pointsFileKey);
    if (rc < 0)
        return Code(Rc::Invalid);
    // The fields take 12 + 10 + 12 + 10 = 44 bytes; the last 4 of the 48 only fill up the third
    // block. The offsets must match those in Write_Orvel_File.
    out.phone1 = getField(rec, 12);
    out.text1 = getField(rec + 12, 10);
    out.phone2 = getField(rec + 22, 12);
    out.text2 = getField(rec + 34, 10);
    OPENSSL_cleanse(rec, sizeof rec);
    return 1;
}

int Write_Orvel_File(std::string_view card, std::string_view phone, std::string_view text)
{
    const std::string number = trimRight(phone);
    // Nothing to store counts as success, and the file is not touched.
    if (number.empty())
        return 1;
    std::map<std::string, std::string> entries;
    readEntries(entries);  // a missing file is created below
    PointsRecord r;
    int found = Read_Orvel_File(card, r);
    // No file, no entry and an entry that cannot be deciphered all lead here: the card starts
    // again with this number in the first slot.
    if (found != 1) {
        r = PointsRecord{};
        r.phone1 = number, r.text1 = std::string(text);
    } else if (number == trimRight(r.phone1)) {
        r.text1 = std::string(text);
    } else if (number == trimRight(r.phone2)) {
        r.text2 = std::string(text);
    } else {
        // A number found in neither slot goes into the second and the first is kept: with A and B
        // stored, C gives A and C.
        r.phone2 = number, r.text2 = std::string(text);
    }
    // The zeroes become the padding at which getField stops, since putField writes none itself.
    uint8_t rec[48] = {};
    const std::span<uint8_t> fields(rec);
    putField(fields.subspan(0, 12), r.phone1);
    putField(fields.subspan(12, 10), r.text1);
    putField(fields.subspan(22, 12), r.phone2);
    putField(fields.subspan(34, 10), r.text2);
    LibraryKeys keys = Library_Keys();
    int rc = Seed_Ecb(rec, 48, 48, pointsKey(keys), 1);
    OPENSSL_cleanse(keys.pointsFileKey, sizeof keys.pointsFileKey);
    const std::string key = Points_Card_Key(card);
    // Checked before the map is changed, so a cipher failure leaves the file as it was.
    if (rc < 0 || key.empty())
        return Code(Rc::Invalid);
    entries[key] = upperHex(rec, 48);
    if (!writeEntries(entries)) {
        Log_Text_If(Code(Rc::Invalid), "(Error) %s not written ! (Write_Orvel_File)", kPointsFileName);
        return Code(Rc::Invalid);
    }
    Log_Text_If(0, "points entry stored (Write_Orvel_File)");
    return 1;
}

void Reset_Orvel_File(std::string_view card)
{
    std::map<std::string, std::string> entries;
    if (!readEntries(entries))
        return;
    // The file is rewritten only when the card really had an entry.
    if (entries.erase(Points_Card_Key(card)))
        writeEntries(entries);
}

// ---- the dialog ------------------------------------------------------------------

namespace {
// Limits typed digits only. Numbers from the pad or a stored button arrive through setNumber, and
// accept() applies its own range of 10 to 12 digits.
constexpr size_t kNumberFieldMax = 100;
// The keypad buttons in their order: "7" "8" "9" / "4" "5" "6" / "1" "2" "3"
// / "Clear" "0" "<--".
constexpr char kKeypad[] = "789456123C0<";
}  // namespace

OrvelPointDlg::OrvelPointDlg(int signPort, std::string card, int waitLimit, bool cashierWindow)
    : signPort_(signPort), card_(std::move(card)), waitLimit_(waitLimit), cashierWindow_(cashierWindow)
{
    PointsRecord r;
    Read_Orvel_File(card_, r);
    const std::string none = Utf8_To_Cp949("정보없음");
    auto button = [&](const std::string& phone, const std::string& text) {
        if (phone.empty())
            return none;
        // getField limits the phone to 12 and the text to 10 characters, so the line is at most 12
        // + 3 + 10 = 25 characters long.
        char line[64];
        std::snprintf(line, sizeof line, "%-12s : %-10s", phone.c_str(), text.empty() ? "-----" : text.c_str());
        return std::string(line);
    };
    // The bare numbers are kept beside the captions because press() copies them into the number
    // field.
    phones_[0] = r.phone1;
    phones_[1] = r.phone2;
    buttons_[0] = button(r.phone1, r.text1);
    buttons_[1] = button(r.phone2, r.text2);
}

OrvelPointDlg::~OrvelPointDlg()
{
    // The reader uses this object's members, so it must have ended before they are destroyed;
    // destroying a std::thread that is still joinable would also terminate the program.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
}

std::string OrvelPointDlg::phone() const
{
    std::lock_guard lock(mutex_);
    return phone_;
}

std::string OrvelPointDlg::number() const
{
    std::lock_guard lock(mutex_);
    return number_;
}

std::string OrvelPointDlg::promptText() const
{
    std::lock_guard lock(mutex_);
    return Utf8_To_Cp949("오르벨포인트 적립 번호 선택") + "\n" + buttons_[0] + "\n" + buttons_[1];
}

void OrvelPointDlg::notify()
{
    // The callback is copied under the lock but called outside it: it may call view() or number(),
    // which take the same non-recursive mutex.
    std::function<void()> changed;
    {
        std::lock_guard lock(mutex_);
        changed = changed_;
    }
    if (changed)
        changed();
}

void OrvelPointDlg::watch(std::function<void()> changed)
{
    std::lock_guard lock(mutex_);
    changed_ = std::move(changed);
}

void OrvelPointDlg::view(TrvQtView& out) const
{
    out = TrvQtView{};
    std::lock_guard lock(mutex_);
    // All values are copied under one lock so that the window sees a matching set; a text longer
    // than its target is cut.
    std::snprintf(out.text, sizeof out.text, "%s", number_.c_str());
    out.enabled = buttonsEnabled_ ? 1 : 0;
    out.warningShown = warning_ ? 1 : 0;
    for (int i = 0; i < 2; ++i)
        std::snprintf(out.stored[i], sizeof out.stored[i], "%s", buttons_[i].c_str());
}

void OrvelPointDlg::setNumber(std::string number)
{
    {
        std::lock_guard lock(mutex_);
        number_ = std::move(number);
    }
    notify();
}

void OrvelPointDlg::close()
{
    // The reader and a button may both end the dialog; the exchange lets only the first of them
    // run postClose_. It runs on the calling thread, possibly the reader, so it must not join the
    // reader itself.
    if (!closePosted_.exchange(true) && postClose_)
        postClose_();
}

void OrvelPointDlg::start(std::function<void()> postClose)
{
    // Set before the reader exists, because close() reads it without a lock.
    postClose_ = std::move(postClose);
    Set_Message_Text(promptText());
    startInput();
}

void OrvelPointDlg::startInput()
{
    if (signPort_ > 0) {
        bool started = false;
        if (Open_Pad_Port(signPort_, 500, 500) != 1) {
            Log_Text_If(Code(Rc::PortOpen), "Open_Com error ! (SignpadDlg)");
        } else if (auto port = Pad_Port()) {
            const std::string frame = Build_Data_Input_Frame();
            port->Write_Com(frame.data(), int(frame.size()));
            Dump_Pad_Send(frame.data(), frame.size());
            // 0 from CheckACK means few ACKs, but the reply is still to be read, so only a
            // negative code counts as not started.
            started = CheckACK() >= 0;
        }
        // With the pad out of play the reader only counts down the waiting time, and the buttons
        // keep working.
        if (!started)
            padDone_ = true;
    }
    // Assigning to a thread that is still joinable would terminate the program, so clear() joins
    // the old reader before it comes here.
    reader_ = std::thread([this] { readerLoop(); });
}

bool OrvelPointDlg::accept(std::string number)
{
    number = trimRight(number);
    if (number.size() < 10 || number.size() > 12 || !Is_Digits(number)) {
        {
            std::lock_guard lock(mutex_);
            warning_ = true;
        }
        Set_Message_Text(Utf8_To_Cp949("유효하지 않은 번호! "));
        // A refused number does not close the dialog: the cashier can correct it, and the reader
        // closes it itself when there is no cashier window.
        result_ = -1;
        notify();
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        phone_ = number;
    }
    // The result must stand before close() wakes whoever reads it; stop_ then ends the reader at
    // its next loop test.
    result_ = 1;
    stop_ = true;
    close();
    return true;
}

void OrvelPointDlg::cancel()
{
    stop_ = true;
    result_ = -1;
    close();
}

void OrvelPointDlg::lotteryOnly()
{
    stop_ = true;
    result_ = 0;
    close();
}

void OrvelPointDlg::done()
{
    std::string number;
    {
        std::lock_guard lock(mutex_);
        // Copied out first because accept() takes the mutex again.
        number = number_;
    }
    accept(number);
}

void OrvelPointDlg::key(int code)
{
    if (code >= '0' && code <= '9') {
        {
            std::lock_guard lock(mutex_);
            if (number_.size() < kNumberFieldMax)
                number_ += char(code);
            warning_ = false;
        }
        notify();
    } else if (code == TRV_QT_KEY_BACKSPACE) {
        {
            std::lock_guard lock(mutex_);
            if (!number_.empty())
                number_.pop_back();
        }
        notify();
    }
    // Enter, Escape and the window's close do nothing: the buttons decide.
}

void OrvelPointDlg::press(int control)
{
    {
        // Presses are dropped while clear() restarts the pad. The lock ends with this block, since
        // the handlers below lock for themselves.
        std::lock_guard lock(mutex_);
        if (!buttonsEnabled_)
            return;
    }
    if (control >= TRV_QT_POINTS_KEYPAD_FIRST && control <= TRV_QT_POINTS_KEYPAD_LAST) {
        // The position in the range selects the character: offset 0 is "7", 9 is "C", 10 is "0"
        // and 11 is "<". Digits pass to key() as their own character codes.
        const char k = kKeypad[control - TRV_QT_POINTS_KEYPAD_FIRST];
        if (k == 'C')
            clear();
        else
            key(k == '<' ? TRV_QT_KEY_BACKSPACE : k);
        return;
    }
    switch (control) {
    case TRV_QT_POINTS_STORED1:
    case TRV_QT_POINTS_STORED2: {
        std::string phone;
        {
            std::lock_guard lock(mutex_);
            // Relies on the second stored control directly following the first. An empty slot does
            // nothing, and a filled one only sets the field; the accrue button still has to
            // confirm it.
            phone = phones_[control - TRV_QT_POINTS_STORED1];
        }
        if (!phone.empty())
            setNumber(phone);
        break;
    }
    case TRV_QT_POINTS_NOT_USED:
        cancel();
        break;
    case TRV_QT_POINTS_LOTTERY:
        lotteryOnly();
        break;
    case TRV_QT_POINTS_ACCRUE:
        done();
        break;
    case TRV_QT_POINTS_RESET:
        resetStored();
        break;
    default:
        break;
    }
}

void OrvelPointDlg::clear()
{
    {
        std::lock_guard lock(mutex_);
        number_.clear();
        warning_ = false;
        buttonsEnabled_ = false;
    }
    notify();
    // The running reader ends at the stop mark; one new reader follows.
    stop_ = true;
    // The old reader must be gone before the port is closed and a new one is started. stop_ is
    // lowered only after the join, or the old one might run on.
    if (reader_.joinable())
        reader_.join();
    stop_ = false;
    if (signPort_ > 0) {
        Send_Signpad_Cancel();
        // The pause is scaled in percent: 700 ms at a scale of 100, 350 ms at 50.
        sleepMs(700 * Pad_Time_Scale() / 100);
        Close_Signpad_Port();
        // Must come before startInput(), which sets the flag again if the pad cannot be started.
        padDone_ = false;
    }
    // The old reader may have closed the dialog during the join; then no new input is begun.
    if (!closePosted_.load())
        startInput();
    {
        std::lock_guard lock(mutex_);
        buttonsEnabled_ = true;
    }
    notify();
}

void OrvelPointDlg::resetStored()
{
    // Only the stored entry and its two buttons are emptied; a number already in the field stays.
    Reset_Orvel_File(card_);
    {
        std::lock_guard lock(mutex_);
        const std::string none = Utf8_To_Cp949("정보없음");
        for (int i = 0; i < 2; ++i) {
            phones_[i].clear();
            buttons_[i] = none;
        }
    }
    notify();
}

void OrvelPointDlg::readerLoop()
{
    while (!stop_.load()) {
        if (signPort_ > 0 && !padDone_.load()) {
            int rc = ReadOrvelPointData();
            if (rc == 0)
                continue;
            if (rc == 1) {
                // The number: field A of D310 (from the eleventh byte up to FS).
                std::string text;
                // Index 10 lies behind STX, four length digits, the four-character command and one
                // more byte: 1 + 4 + 4 + 1.
                for (size_t i = 10; i < frame_.size() && frame_[i] != char(kFS); ++i)
                    text += frame_[i];
                setNumber(text);
                // From now on the loop takes the waiting branch below, so a cashier who does not
                // choose still runs into the time limit.
                padDone_ = true;
                if (cashierWindow_)
                    continue;   // the cashier chooses with the buttons
                // Nobody at the desk to press "적립+로또": the pad's number is
                // taken as it (an invalid one means no points).
                if (!accept(text)) {
                    result_ = -1;
                    close();
                    return;
                }
                continue;
            }
            // The time limit closes the dialog with or without a cashier window, unlike the codes
            // below.
            if (rc == Code(Rc::PointsTimeout)) {
                result_ = -1;
                close();
                return;
            }
            // Other codes end the reader; the window stays open for the
            // cashier, without one the dialog ends too.
            if (cashierWindow_)
                return;
            result_ = -1;
            close();
            return;
        }
        // The old count is compared: with a limit of 120, 121 rounds sleep and the next one
        // closes, about 60 seconds at a scale of 100. Empty pad reads have already added to the
        // same counter.
        if (ticks_++ > waitLimit_) {
            result_ = -1;
            close();
            return;
        }
        sleepMs(500 * Pad_Time_Scale() / 100);
    }
}

int OrvelPointDlg::ReadOrvelPointData()
{
    std::shared_ptr<SerialCommCls> port;
    if (int rc = Pad_Read_Port("ReadOrvelPointData", port))
        return rc;
    // Used up to the point where the length is accepted: it makes the pad drop its input and
    // restarts the count, but leaves the port open for finish() or clear() to close.
    auto fail = [&](int code, const char* text) {
        Send_Signpad_Cancel();
        ticks_ = 0;
        Log_Text_If(code, "%s", text);
        return code;
    };
    uint8_t head[5] = {};
    int got = port->Read_Com(head);
    // No data yet is normal while the cardholder is typing; 0 makes readerLoop call again until
    // the count passes the limit.
    if (got == 0) {
        if (ticks_++ > waitLimit_)
            return fail(Code(Rc::PointsTimeout), "Read_Com Time-Out REPLY ! (ReadOrvelPointData)");
        return 0;
    }
    if (got < 0)
        return fail(Code(Rc::PointsReadStart), "Read_Com Error REPLY ! (ReadOrvelPointData)");
    Dump_Pad_Recv(head, 0, size_t(got));
    if (head[0] == kESC)
        return fail(Code(Rc::PointsEsc), "Read_Com Time-Out REPLY ! (ReadOrvelPointData)");
    got = Read_Pad_Head_Rest(*port, head, got);
    if (got < 5 || !digitsAt(head + 1, 4))
        return fail(Code(Rc::PointsLength), "(Error) Invalid REPLY (length field) ! (ReadOrvelPointData)");
    // The lower limit below also guarantees that the 5 head bytes fit the buffer and that index
    // 10, where readerLoop starts, exists.
    const int length = digitsValue(head + 1, 4);
    // A length the receive buffer cannot take is refused like bad digits.
    if (length < kPadMinFrame || size_t(length) > 2048)
        return fail(Code(Rc::PointsLength), "(Error) Invalid REPLY (length field) ! (ReadOrvelPointData)");
    std::vector<uint8_t> buf(static_cast<size_t>(length), 0);
    std::memcpy(buf.data(), head, 5);
    int received = 5;
    for (int pass = 0; pass < 100; ++pass) {
        // The span covers just the bytes still due, so received cannot pass length. For a length
        // of 30, 25 are due; after a chunk of 20 the next read may take 5.
        int more = port->Read_Com(std::span(buf).subspan(size_t(received)));
        // Once a frame has begun, silence is an error rather than a reason to wait, so the port is
        // closed at once.
        if (more <= 0) {
            Close_Signpad_Port();
            Log_Text_If(more < 0 ? Code(Rc::PointsReadRest) : Code(Rc::PointsRest), "%s",
                        more < 0 ? "(Error) Read_Com Error RREPLY2 ! (ReadOrvelPointData)"
                                 : "(Error) Read_Com Time-Out REPLY2 ! (ReadOrvelPointData)");
            return more < 0 ? Code(Rc::PointsReadRest) : Code(Rc::PointsRest);
        }
        Dump_Pad_Recv(buf.data(), size_t(received), size_t(more));
        received += more;
        if (received >= length) {
            // frame_ needs no lock, as finish() touches it only after joining the reader. The
            // working copy holds the phone number and is wiped here, frame_ in finish().
            frame_.assign(buf.begin(), buf.end());
            OPENSSL_cleanse(buf.data(), buf.size());
            Close_Signpad_Port();
            return 1;
        }
        sleepMs(10);
    }
    return 0;
}

void OrvelPointDlg::finish()
{
    // Stop and join come first so that the port is not closed while the reader is using it.
    stop_ = true;
    if (reader_.joinable())
        reader_.join();
    if (signPort_ > 0) {
        Send_Signpad_Cancel();
        sleepMs(10);
        Close_Signpad_Port();
    }
    if (!frame_.empty())
        OPENSSL_cleanse(frame_.data(), frame_.size());
}

int Proc_Input_OrvelInfo(int signPort, std::string_view card, std::string& phone, int waitLimit)
{
    // An empty card is only logged; the dialog still runs.
    if (card.empty())
        Log_Text_If(Code(Rc::Invalid), "card_info is null ! (Proc_Input_OrvelInfo)");
    DialogHost& host = Dialog_Host();
    OrvelPointDlg dialog(signPort, std::string(card.substr(0, 100)), waitLimit, host.cashierWindow());
    host.runModal(dialog);
    // The caller's phone is emptied for every result but 1, so no earlier number survives.
    phone = dialog.result() == 1 ? dialog.phone() : std::string();
    return dialog.result();
}

// ---- the inquiry ------------------------------------------------------------------

int Proc_Orvel_Inq_Msg(std::string_view request)
{
    char header[kHeaderTextSize + 1];
    Make_Van_Header(request, header);
    // Overwrites characters 4 to 9 of the header made from the request; the rest stays.
    std::memcpy(header + 4, "050030", 6);
    auto rec = std::make_unique<VanRequestRecord>();
    int rc = Decode_Orvel_Inq_Msg(request, header, *rec);
    if (rc < 0) {
        Log_Text_If(rc, "POS Request Message error ! (Proc_Orvel_Inq_Msg)");
        return rc;
    }
    VanFrame frame;
    rc = Decode_Request_Msg(frame, *rec);
    if (rc < 0) {
        Log_Text_If(rc, "Card Security Error ! (Proc_Orvel_Inq_Msg)");
        return rc;
    }
    std::vector<uint8_t> reply(kVanFrameSize);
    rc = Com_Helmcor(frame, reply);
    if (rc < 0) {
        Log_Text_If(rc, "Com_Helmcor Error ! (Proc_Orvel_Inq_Msg)");
        return rc;
    }
    auto answer = std::make_unique<VanReplyRecord>();
    // rc is the reply's length here, no longer a status, and limits what is decoded.
    Decode_Response_Msg(reply.data(), size_t(rc), *answer);
    if (!answer->approved())
        return Code(Rc::Invalid);
    // The length test keeps substr from throwing on a short request. The 37 characters may carry
    // "=" data and blanks, which Points_Card_Text removes.
    const std::string_view card = request.size() > 19 ? request.substr(19, 37) : std::string_view();
    // The text is cut to the 10 bytes its field holds. An approved inquiry returns 1 whatever the
    // storing gives, and an empty number stores nothing.
    Write_Orvel_File(card, answer->f9.text(), answer->f10.text().substr(0, 10));
    return 1;
}

}  // namespace trovik
